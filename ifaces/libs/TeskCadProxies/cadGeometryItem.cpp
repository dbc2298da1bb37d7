// The geometry item class: method table, registrar and the converter that
// switches on the item kind.
#include "cadGeometryItem.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadGeometryItemC> registerCadGeometryItem;

// The kinds the converter knows, in this order.
const typeRowS<cadGeometryItemC> itemKinds[] = {
    {"cadVertexC", &convertAs<cadGeometryItemC, cadVertexC>},
    {"cadEdgeC", &convertAs<cadGeometryItemC, cadEdgeC>},
    {"cadFaceC", &convertAs<cadGeometryItemC, cadFaceC>},
};

}  // namespace

const proxyClassInfoS& cadGeometryItemC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadGeometryItemC::GetGeometryItemType>("GetGeometryItemType", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadGeometryItemC", methods);
    return info;
}

template <>
ProxyPtrT<cadGeometryItemC> proxyFromDispatch<cadGeometryItemC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadGeometryItemC> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    const mzComStringC kind = askTypeName(dispatch, "GetGeometryItemType");
    for (const typeRowS<cadGeometryItemC>& row : itemKinds)
        if (kind == mzComStringC(row.typeName)) return row.convert(dispatch);
    return result;
}

}  // namespace TeskCadProxies
