// The application window class: its empty method table, registrar and
// converter.
#include "cadApplicationWindow.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadApplicationWindowC> registerCadApplicationWindow;

}  // namespace

const proxyClassInfoS& cadApplicationWindowC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadWindowC>("cadApplicationWindowC", methods);
    return info;
}

template <>
ProxyPtrT<cadApplicationWindowC> proxyFromDispatch<cadApplicationWindowC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadApplicationWindowC, cadApplicationWindowVBST<cadApplicationWindowC>>(dispatch);
}

}  // namespace TeskCadProxies
