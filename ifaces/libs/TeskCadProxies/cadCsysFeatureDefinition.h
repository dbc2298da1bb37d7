// A coordinate system: its position.
#pragma once

#include "cadFeatureDefinition.h"

namespace TeskCadProxies {

// The feature type a script answers for this kind.
constexpr const char* csysFeatureType = "cadCsysFeatureDefinitionC";

class cadCsysFeatureDefinitionC : public familyInterfaceT<cadCsysFeatureDefinitionC, cadFeatureDefinitionC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual matrixC4x4<double> GetPosition() = 0;
};

template <class T = cadCsysFeatureDefinitionC>
class cadCsysFeatureDefinitionVBST : public cadFeatureDefinitionVBST<T> {
public:
    using cadFeatureDefinitionVBST<T>::cadFeatureDefinitionVBST;

    matrixC4x4<double> GetPosition() override { return forwardMatrix(this->dispatch_, "GetPosition"); }
};

// Null for null, the native coordinate system itself; else the object must be a feature
// definition of this feature type (checked anew at every call), and a new
// wrapper is made.
template <>
ProxyPtrT<cadCsysFeatureDefinitionC> proxyFromDispatch<cadCsysFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
