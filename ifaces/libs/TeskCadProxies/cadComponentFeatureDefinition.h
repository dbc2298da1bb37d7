// A component: the model definition it refers to, the representation's
// name and its position.
#pragma once

#include "cadFeatureDefinition.h"

namespace TeskCadProxies {

// The feature type a script answers for this kind.
constexpr const char* componentFeatureType = "cadComponentFeatureDefinitionC";

class cadComponentFeatureDefinitionC
    : public familyInterfaceT<cadComponentFeatureDefinitionC, cadFeatureDefinitionC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual ProxyPtrT<cadModelDefinitionC> GetReferencedModel() = 0;
    virtual mzComStringC GetRepresentationName() = 0;
    virtual matrixC4x4<double> GetPosition() = 0;
};

template <class T = cadComponentFeatureDefinitionC>
class cadComponentFeatureDefinitionVBST : public cadFeatureDefinitionVBST<T> {
public:
    using cadFeatureDefinitionVBST<T>::cadFeatureDefinitionVBST;

    ProxyPtrT<cadModelDefinitionC> GetReferencedModel() override {
        return proxyFromVariant<cadModelDefinitionC>(
            forwardCall<mzComVariantC>(this->dispatch_, "GetReferencedModel"));
    }
    mzComStringC GetRepresentationName() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetRepresentationName");
    }
    matrixC4x4<double> GetPosition() override { return forwardMatrix(this->dispatch_, "GetPosition"); }
};

// Null for null, the native component itself; else the object must be a
// feature definition of this feature type (checked anew at every call), and a new
// wrapper is made.
template <>
ProxyPtrT<cadComponentFeatureDefinitionC> proxyFromDispatch<cadComponentFeatureDefinitionC>(
    const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
