// The edge class: method table, registrar and the converter that switches
// on the edge kind.
#include "cadEdge.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadEdgeC> registerCadEdge;

// The kinds the converter knows, in this order.
const typeRowS<cadEdgeC> edgeKinds[] = {
    {"cadLineEdgeC", &convertAs<cadEdgeC, cadLineEdgeC>},
    {"cadArcEdgeC", &convertAs<cadEdgeC, cadArcEdgeC>},
};

}  // namespace

const proxyClassInfoS& cadEdgeC::classInfo() {
    typedef cadEdgeC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetEdgeType>("GetEdgeType", 0),
        familyMethod<&X::GetFaces>("GetFaces", 0),
        familyMethod<&X::GetVertices>("GetVertices", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadGeometryItemC>("cadEdgeC", methods);
    return info;
}

template <>
ProxyPtrT<cadEdgeC> proxyFromDispatch<cadEdgeC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadEdgeC> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    const mzComStringC kind = askTypeName(dispatch, "GetEdgeType");
    for (const typeRowS<cadEdgeC>& row : edgeKinds)
        if (kind == mzComStringC(row.typeName)) return row.convert(dispatch);
    return convertAs<cadEdgeC, cadUnknownEdgeC>(dispatch);
}

}  // namespace TeskCadProxies
