// One CAD document: its file name, auxiliary files, model definitions,
// modified state, and saving.
#pragma once

#include "cadModelDefinition.h"
#include "cadObject.h"

namespace TeskCadProxies {

class cadDocumentC : public familyInterfaceT<cadDocumentC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetFileName() = 0;
    virtual mzComVariantArrayC GetAuxiliaryFileNames() = 0;
    virtual ProxyPtrT<cadModelDefinitionC> GetRootModelDefinition() = 0;
    virtual ProxyPtrT<cadModelDefinitionC> GetModelDefinitionByName(mzComStringC name) = 0;
    virtual mzComVariantArrayC GetModelDefinitions() = 0;
    virtual bool IsModified() = 0;
    virtual int Save() = 0;
    // The file name goes as it is given.
    virtual int SaveAs(mzComStringC fileName) = 0;
};

template <class T = cadDocumentC>
class cadDocumentVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;

    mzComStringC GetFileName() override { return forwardCall<mzComStringC>(this->dispatch_, "GetFileName"); }
    mzComVariantArrayC GetAuxiliaryFileNames() override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetAuxiliaryFileNames");
    }
    ProxyPtrT<cadModelDefinitionC> GetRootModelDefinition() override {
        return proxyFromVariant<cadModelDefinitionC>(forwardCall<mzComVariantC>(this->dispatch_, "GetRootModelDefinition"));
    }
    ProxyPtrT<cadModelDefinitionC> GetModelDefinitionByName(mzComStringC name) override {
        return proxyFromVariant<cadModelDefinitionC>(
            forwardCall<mzComVariantC>(this->dispatch_, "GetModelDefinitionByName", name));
    }
    mzComVariantArrayC GetModelDefinitions() override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetModelDefinitions");
    }
    bool IsModified() override { return forwardCall<bool>(this->dispatch_, "IsModified"); }
    int Save() override { return forwardCall<int>(this->dispatch_, "Save"); }
    int SaveAs(mzComStringC fileName) override { return forwardCall<int>(this->dispatch_, "SaveAs", fileName); }
};

// Null for null, the native document itself, else a new wrapper when the
// object's type is exactly "cadDocumentC" ("Unknown Dispatch Type"
// otherwise).
template <>
ProxyPtrT<cadDocumentC> proxyFromDispatch<cadDocumentC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
