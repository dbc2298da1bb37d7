// A straight edge between two end points.
#pragma once

#include "cadEdge.h"

namespace TeskCadProxies {

class cadLineEdgeC : public familyInterfaceT<cadLineEdgeC, cadEdgeC> {
public:
    static const proxyClassInfoS& classInfo();

    proxyListT<cadVertexC> GetVertices() override { return proxyListT<cadVertexC>(); }
    virtual vectorC3d<double> GetEndPoint1() = 0;
    virtual vectorC3d<double> GetEndPoint2() = 0;
};

template <class T = cadLineEdgeC>
class cadLineEdgeVBST : public cadEdgeVBST<T> {
public:
    using cadEdgeVBST<T>::cadEdgeVBST;

    vectorC3d<double> GetEndPoint1() override { return forwardVector(this->dispatch_, "GetEndPoint1"); }
    vectorC3d<double> GetEndPoint2() override { return forwardVector(this->dispatch_, "GetEndPoint2"); }
};

// Null for null, the native line edge itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadLineEdgeC> proxyFromDispatch<cadLineEdgeC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
