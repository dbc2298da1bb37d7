// An axis: a point on it and its direction.
#pragma once

#include "cadFeatureDefinition.h"

namespace TeskCadProxies {

// The feature type a script answers for this kind.
constexpr const char* axisFeatureType = "cadAxisFeatureDefinitionC";

class cadAxisFeatureDefinitionC : public familyInterfaceT<cadAxisFeatureDefinitionC, cadFeatureDefinitionC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual vectorC3d<double> GetPoint() = 0;
    virtual vectorC3d<double> GetDirection() = 0;
};

template <class T = cadAxisFeatureDefinitionC>
class cadAxisFeatureDefinitionVBST : public cadFeatureDefinitionVBST<T> {
public:
    using cadFeatureDefinitionVBST<T>::cadFeatureDefinitionVBST;

    vectorC3d<double> GetPoint() override { return forwardVector(this->dispatch_, "GetPoint"); }
    vectorC3d<double> GetDirection() override { return forwardVector(this->dispatch_, "GetDirection"); }
};

// Null for null, the native axis itself; else the object must be a feature
// definition of this feature type (checked anew at every call), and a new
// wrapper is made.
template <>
ProxyPtrT<cadAxisFeatureDefinitionC> proxyFromDispatch<cadAxisFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
