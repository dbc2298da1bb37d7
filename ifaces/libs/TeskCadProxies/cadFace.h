// A face of the model's geometry: a plane, a cylinder, a cone or a face of
// any other kind, told by the class name its script answers to
// "GetFaceType"; it knows its edges and its mesh.
#pragma once

#include "cadGeometryItem.h"

namespace TeskCadProxies {

class cadFaceC : public familyInterfaceT<cadFaceC, cadGeometryItemC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetFaceType() = 0;
    virtual proxyListT<cadEdgeC> GetEdges() = 0;
    // The script's answer as it came.
    virtual mzComVariantC GetMesh() = 0;
};

// The face level of the four kinds' wrappers.
template <class T>
class cadFaceVBST : public cadGeometryItemVBST<T> {
public:
    using cadGeometryItemVBST<T>::cadGeometryItemVBST;

    mzComStringC GetGeometryItemType() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetGeometryItemType");
    }
    mzComStringC GetFaceType() override { return forwardCall<mzComStringC>(this->dispatch_, "GetFaceType"); }
    // Each element typed by its own edge kind; an element's failure ends the
    // operation.
    proxyListT<cadEdgeC> GetEdges() override { return forwardSizedProxyList<cadEdgeC>(this->dispatch_, "GetEdges"); }
    mzComVariantC GetMesh() override { return forwardCall<mzComVariantC>(this->dispatch_, "GetMesh"); }
};

// The forwarders the cylinder's and the cone's wrappers share: origin, the
// three directions, radius, length and orientation.
template <class Level>
class cadAxialFaceLevelT : public Level {
public:
    using Level::Level;

    vectorC3d<double> GetOrigin() override { return forwardVector(this->dispatch_, "GetOrigin"); }
    vectorC3d<double> GetXDirection() override { return forwardVector(this->dispatch_, "GetXDirection"); }
    vectorC3d<double> GetYDirection() override { return forwardVector(this->dispatch_, "GetYDirection"); }
    vectorC3d<double> GetZDirection() override { return forwardVector(this->dispatch_, "GetZDirection"); }
    double GetRadius() override { return forwardCall<double>(this->dispatch_, "GetRadius"); }
    double GetLength() override { return forwardCall<double>(this->dispatch_, "GetLength"); }
    int GetOrientation() override { return forwardCall<int>(this->dispatch_, "GetOrientation"); }
};

// Null for null, the native face itself, else the kind the object answers
// to "GetFaceType" ("cadPlaneFaceC", "cadCylinderFaceC", "cadConeFaceC",
// exactly) picks the kind's converter; any other answer, or none, gives an
// unknown face. Never throws for the type.
template <>
ProxyPtrT<cadFaceC> proxyFromDispatch<cadFaceC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
