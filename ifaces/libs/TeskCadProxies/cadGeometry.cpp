// The geometry class: method table, registrar and the converter that
// switches on the geometry kind.
#include "cadGeometry.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadGeometryC> registerCadGeometry;

}  // namespace

const proxyClassInfoS& cadGeometryC::classInfo() {
    typedef cadGeometryC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetGeometryType>("GetGeometryType", 0),
        familyMethod<&X::GetOwner>("GetOwner", 0),
        familyMethod<&X::GetItems>("GetItems", 0),
        familyMethod<&X::GetVertices>("GetVertices", 0),
        familyMethod<&X::GetEdges>("GetEdges", 0),
        familyMethod<&X::GetFaces>("GetFaces", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadGeometryC", methods);
    return info;
}

template <>
ProxyPtrT<cadGeometryC> proxyFromDispatch<cadGeometryC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadGeometryC> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    // A failed call leaves 0; a failed conversion leaves its error in the
    // thread's slot.
    int kind = 0;
    dispatchCallT<int()>(dispatch, mzComStringC("GetGeometryType"), 1, kind);
    if (kind == 1) return convertAs<cadGeometryC, cadModelRepresentationGeometryC>(dispatch);
    if (kind == 2) return convertAs<cadGeometryC, cadFeatureDefinitionGeometryC>(dispatch);
    result = new cadGeometryVBST<cadGeometryC>(dispatch);
    return result;
}

}  // namespace TeskCadProxies
