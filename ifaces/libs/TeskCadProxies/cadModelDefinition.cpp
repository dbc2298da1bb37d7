// The model definition class: its record and converter.
#include "cadModelDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadModelDefinitionC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadModelDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadModelDefinitionC> proxyFromDispatch<cadModelDefinitionC>(const mzIDispatchC& dispatch) {
    return nativeOrTypedWrap<cadModelDefinitionC, cadModelDefinitionVBST<cadModelDefinitionC>>(
        dispatch, "GetObjectType", "cadModelDefinitionC");
}

}  // namespace TeskCadProxies
