// The face class: method table, registrar and the converter that switches
// on the face kind.
#include "cadFace.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadFaceC> registerCadFace;

// The kinds the converter knows, in this order.
const typeRowS<cadFaceC> faceKinds[] = {
    {"cadPlaneFaceC", &convertAs<cadFaceC, cadPlaneFaceC>},
    {"cadCylinderFaceC", &convertAs<cadFaceC, cadCylinderFaceC>},
    {"cadConeFaceC", &convertAs<cadFaceC, cadConeFaceC>},
};

}  // namespace

const proxyClassInfoS& cadFaceC::classInfo() {
    typedef cadFaceC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetFaceType>("GetFaceType", 0),
        familyMethod<&X::GetEdges>("GetEdges", 0),
        familyMethod<&X::GetMesh>("GetMesh", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadGeometryItemC>("cadFaceC", methods);
    return info;
}

template <>
ProxyPtrT<cadFaceC> proxyFromDispatch<cadFaceC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadFaceC> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    const mzComStringC kind = askTypeName(dispatch, "GetFaceType");
    for (const typeRowS<cadFaceC>& row : faceKinds)
        if (kind == mzComStringC(row.typeName)) return row.convert(dispatch);
    return convertAs<cadFaceC, cadUnknownFaceC>(dispatch);
}

}  // namespace TeskCadProxies
