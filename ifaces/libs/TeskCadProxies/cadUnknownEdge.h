// An edge of any kind but a line or an arc: only the edge operations.
#pragma once

#include "cadEdge.h"

namespace TeskCadProxies {

class cadUnknownEdgeC : public familyInterfaceT<cadUnknownEdgeC, cadEdgeC> {
public:
    static const proxyClassInfoS& classInfo();

    proxyListT<cadVertexC> GetVertices() override { return proxyListT<cadVertexC>(); }
};

template <class T = cadUnknownEdgeC>
class cadUnknownEdgeVBST : public cadEdgeVBST<T> {
public:
    using cadEdgeVBST<T>::cadEdgeVBST;
};

// Null for null, the native unknown edge itself, else a new wrapper; no type
// is asked.
template <>
ProxyPtrT<cadUnknownEdgeC> proxyFromDispatch<cadUnknownEdgeC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
