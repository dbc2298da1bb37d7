// A plane: its normal, the two directions in it and its offset.
#pragma once

#include "cadFeatureDefinition.h"

namespace TeskCadProxies {

// The feature type a script answers for this kind.
constexpr const char* planeFeatureType = "cadPlaneFeatureDefinitionC";

class cadPlaneFeatureDefinitionC : public familyInterfaceT<cadPlaneFeatureDefinitionC, cadFeatureDefinitionC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual vectorC3d<double> GetNormal() = 0;
    virtual vectorC3d<double> GetUDirection() = 0;
    virtual vectorC3d<double> GetVDirection() = 0;
    virtual double GetOffset() = 0;
};

template <class T = cadPlaneFeatureDefinitionC>
class cadPlaneFeatureDefinitionVBST : public cadFeatureDefinitionVBST<T> {
public:
    using cadFeatureDefinitionVBST<T>::cadFeatureDefinitionVBST;

    vectorC3d<double> GetNormal() override { return forwardVector(this->dispatch_, "GetNormal"); }
    vectorC3d<double> GetUDirection() override { return forwardVector(this->dispatch_, "GetUDirection"); }
    vectorC3d<double> GetVDirection() override { return forwardVector(this->dispatch_, "GetVDirection"); }
    double GetOffset() override { return forwardCall<double>(this->dispatch_, "GetOffset"); }
};

// Null for null, the native plane itself; else the object must be a feature
// definition of this feature type (checked anew at every call), and a new
// wrapper is made.
template <>
ProxyPtrT<cadPlaneFeatureDefinitionC> proxyFromDispatch<cadPlaneFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
