// The line edge class: method table, registrar and converter.
#include "cadLineEdge.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialization because it sits at namespace scope; nothing in this
// file refers to it again.
proxyAutoRegisterT<cadLineEdgeC> registerCadLineEdge;

}  // namespace

const proxyClassInfoS& cadLineEdgeC::classInfo() {
    typedef cadLineEdgeC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetEndPoint1>("GetEndPoint1", 0),
        familyMethod<&X::GetEndPoint2>("GetEndPoint2", 0),
        familyTableEnd,
    };
    // Only the two end-point methods are listed here. The record names cadEdgeC as parent, which
    // matches the class's base.
    static const proxyClassInfoS info = familyRecord<cadEdgeC>("cadLineEdgeC", methods);
    return info;
}

template <>
ProxyPtrT<cadLineEdgeC> proxyFromDispatch<cadLineEdgeC>(const mzIDispatchC& dispatch) {
    // No type name is passed, so any object that is not a native line edge is wrapped as one.
    return nativeOrWrap<cadLineEdgeC, cadLineEdgeVBST<cadLineEdgeC>>(dispatch);
}

}  // namespace TeskCadProxies
