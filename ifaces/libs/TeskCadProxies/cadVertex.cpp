// The vertex class: its record and converter.
#include "cadVertex.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadVertexC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadGeometryItemC>("cadVertexC", methods);
    return info;
}

template <>
ProxyPtrT<cadVertexC> proxyFromDispatch<cadVertexC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadVertexC, cadVertexVBST<cadVertexC>>(dispatch);
}

}  // namespace TeskCadProxies
