// A cylindrical face: origin, axis directions, radius, length and orientation.
#pragma once

#include "cadFace.h"

namespace TeskCadProxies {

class cadCylinderFaceC : public familyInterfaceT<cadCylinderFaceC, cadFaceC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual vectorC3d<double> GetOrigin() = 0;
    virtual vectorC3d<double> GetXDirection() = 0;
    virtual vectorC3d<double> GetYDirection() = 0;
    virtual vectorC3d<double> GetZDirection() = 0;
    virtual double GetRadius() = 0;
    virtual double GetLength() = 0;
    virtual int GetOrientation() = 0;
};

template <class T = cadCylinderFaceC>
class cadCylinderFaceVBST : public cadAxialFaceLevelT<cadFaceVBST<T>> {
public:
    using cadAxialFaceLevelT<cadFaceVBST<T>>::cadAxialFaceLevelT;
};

// Null for null, the native cylinder itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadCylinderFaceC> proxyFromDispatch<cadCylinderFaceC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
