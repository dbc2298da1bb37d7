// A circular or elliptic arc: its origin, two axes, the start and end
// angles and the radius.
#pragma once

#include "cadEdge.h"

namespace TeskCadProxies {

class cadArcEdgeC : public familyInterfaceT<cadArcEdgeC, cadEdgeC> {
public:
    static const proxyClassInfoS& classInfo();

    proxyListT<cadVertexC> GetVertices() override { return proxyListT<cadVertexC>(); }
    virtual vectorC3d<double> GetOrigin() = 0;
    virtual vectorC3d<double> GetAxis1() = 0;
    virtual vectorC3d<double> GetAxis2() = 0;
    virtual double GetAngle1() = 0;
    virtual double GetAngle2() = 0;
    virtual double GetRadius() = 0;
};

template <class T = cadArcEdgeC>
class cadArcEdgeVBST : public cadEdgeVBST<T> {
public:
    using cadEdgeVBST<T>::cadEdgeVBST;

    vectorC3d<double> GetOrigin() override { return forwardVector(this->dispatch_, "GetOrigin"); }
    vectorC3d<double> GetAxis1() override { return forwardVector(this->dispatch_, "GetAxis1"); }
    vectorC3d<double> GetAxis2() override { return forwardVector(this->dispatch_, "GetAxis2"); }
    double GetAngle1() override { return forwardCall<double>(this->dispatch_, "GetAngle1"); }
    double GetAngle2() override { return forwardCall<double>(this->dispatch_, "GetAngle2"); }
    double GetRadius() override { return forwardCall<double>(this->dispatch_, "GetRadius"); }
};

// Null for null, the native arc edge itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadArcEdgeC> proxyFromDispatch<cadArcEdgeC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
