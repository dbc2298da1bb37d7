// The selection class: its record and converter.
#include "cadSelection.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadSelectionC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionC> proxyFromDispatch<cadSelectionC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionC, cadSelectionVBST<cadSelectionC>>(dispatch);
}

}  // namespace TeskCadProxies
