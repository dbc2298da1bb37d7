// The unknown edge class: its record (no methods of its own), registrar and
// converter.
#include "cadUnknownEdge.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadUnknownEdgeC> registerCadUnknownEdge;

}  // namespace

const proxyClassInfoS& cadUnknownEdgeC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadEdgeC>("cadUnknownEdgeC", methods);
    return info;
}

template <>
ProxyPtrT<cadUnknownEdgeC> proxyFromDispatch<cadUnknownEdgeC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadUnknownEdgeC, cadUnknownEdgeVBST<cadUnknownEdgeC>>(dispatch);
}

}  // namespace TeskCadProxies
