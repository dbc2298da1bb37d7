// The arc edge class: method table, registrar and converter.
#include "cadArcEdge.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Namespace-scope registrar object, constructed during static initialization.
proxyAutoRegisterT<cadArcEdgeC> registerCadArcEdge;

}  // namespace

const proxyClassInfoS& cadArcEdgeC::classInfo() {
    typedef cadArcEdgeC X;
    // Each entry pairs a method with its script name and argument count; all six getters take
    // none.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetOrigin>("GetOrigin", 0),
        familyMethod<&X::GetAxis1>("GetAxis1", 0),
        familyMethod<&X::GetAxis2>("GetAxis2", 0),
        familyMethod<&X::GetAngle1>("GetAngle1", 0),
        familyMethod<&X::GetAngle2>("GetAngle2", 0),
        familyMethod<&X::GetRadius>("GetRadius", 0),
        familyTableEnd,
    };
    // Function-local static, so it is built once on the first call, with cadEdgeC as the family it
    // extends.
    static const proxyClassInfoS info = familyRecord<cadEdgeC>("cadArcEdgeC", methods);
    return info;
}

template <>
ProxyPtrT<cadArcEdgeC> proxyFromDispatch<cadArcEdgeC>(const mzIDispatchC& dispatch) {
    // This uses nativeOrWrap, not nativeOrTypedWrap, so a foreign dispatch is wrapped whatever its
    // type.
    return nativeOrWrap<cadArcEdgeC, cadArcEdgeVBST<cadArcEdgeC>>(dispatch);
}

}  // namespace TeskCadProxies
