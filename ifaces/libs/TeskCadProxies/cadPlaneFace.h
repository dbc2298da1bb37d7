// A planar face: its origin, normal and the two directions in the plane.
#pragma once

#include "cadFace.h"

namespace TeskCadProxies {

class cadPlaneFaceC : public familyInterfaceT<cadPlaneFaceC, cadFaceC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual vectorC3d<double> GetOrigin() = 0;
    virtual vectorC3d<double> GetNormal() = 0;
    virtual vectorC3d<double> GetUDirection() = 0;
    virtual vectorC3d<double> GetVDirection() = 0;
};

template <class T = cadPlaneFaceC>
class cadPlaneFaceVBST : public cadFaceVBST<T> {
public:
    using cadFaceVBST<T>::cadFaceVBST;

    vectorC3d<double> GetOrigin() override { return forwardVector(this->dispatch_, "GetOrigin"); }
    vectorC3d<double> GetNormal() override { return forwardVector(this->dispatch_, "GetNormal"); }
    vectorC3d<double> GetUDirection() override { return forwardVector(this->dispatch_, "GetUDirection"); }
    vectorC3d<double> GetVDirection() override { return forwardVector(this->dispatch_, "GetVDirection"); }
};

// Null for null, the native plane itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadPlaneFaceC> proxyFromDispatch<cadPlaneFaceC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
