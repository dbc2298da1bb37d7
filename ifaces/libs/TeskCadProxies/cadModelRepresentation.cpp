// The model representation class: its record and converter.
#include "cadModelRepresentation.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadModelRepresentationC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadModelRepresentationC", methods);
    return info;
}

template <>
ProxyPtrT<cadModelRepresentationC> proxyFromDispatch<cadModelRepresentationC>(const mzIDispatchC& dispatch) {
    return nativeOrTypedWrap<cadModelRepresentationC, cadModelRepresentationVBST<cadModelRepresentationC>>(
        dispatch, "GetObjectType", "cadModelRepresentationC");
}

}  // namespace TeskCadProxies
