// An imported body: the source file's name and format and its position.
#pragma once

#include "cadFeatureDefinition.h"

namespace TeskCadProxies {

// The feature type a script answers for this kind.
constexpr const char* importFeatureType = "cadImportFeatureDefinitionC";

class cadImportFeatureDefinitionC : public familyInterfaceT<cadImportFeatureDefinitionC, cadFeatureDefinitionC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetSourceFileName() = 0;
    virtual mzComStringC GetSourceFormat() = 0;
    virtual matrixC4x4<double> GetPosition() = 0;
};

template <class T = cadImportFeatureDefinitionC>
class cadImportFeatureDefinitionVBST : public cadFeatureDefinitionVBST<T> {
public:
    using cadFeatureDefinitionVBST<T>::cadFeatureDefinitionVBST;

    mzComStringC GetSourceFileName() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetSourceFileName");
    }
    mzComStringC GetSourceFormat() override { return forwardCall<mzComStringC>(this->dispatch_, "GetSourceFormat"); }
    matrixC4x4<double> GetPosition() override { return forwardMatrix(this->dispatch_, "GetPosition"); }
};

// Null for null, the native import itself; else the object must be a feature
// definition of this feature type (checked anew at every call), and a new
// wrapper is made.
template <>
ProxyPtrT<cadImportFeatureDefinitionC> proxyFromDispatch<cadImportFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
