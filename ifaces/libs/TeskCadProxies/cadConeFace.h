// A conical face: the cylinder's values and the cone's angle.
#pragma once

#include "cadFace.h"

namespace TeskCadProxies {

class cadConeFaceC : public familyInterfaceT<cadConeFaceC, cadFaceC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual vectorC3d<double> GetOrigin() = 0;
    virtual vectorC3d<double> GetXDirection() = 0;
    virtual vectorC3d<double> GetYDirection() = 0;
    virtual vectorC3d<double> GetZDirection() = 0;
    virtual double GetRadius() = 0;
    virtual double GetLength() = 0;
    virtual double GetAngle() = 0;
    virtual int GetOrientation() = 0;
};

template <class T = cadConeFaceC>
class cadConeFaceVBST : public cadAxialFaceLevelT<cadFaceVBST<T>> {
public:
    using cadAxialFaceLevelT<cadFaceVBST<T>>::cadAxialFaceLevelT;

    double GetAngle() override { return forwardCall<double>(this->dispatch_, "GetAngle"); }
};

// Null for null, the native cone itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadConeFaceC> proxyFromDispatch<cadConeFaceC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
