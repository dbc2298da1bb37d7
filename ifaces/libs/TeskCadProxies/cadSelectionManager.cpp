// The selection manager class: its record and converter.
#include "cadSelectionManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadSelectionManagerC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionManagerC> proxyFromDispatch<cadSelectionManagerC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionManagerC, cadSelectionManagerVBST<cadSelectionManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
