// A model definition: a model of a CAD document, root or embedded, with its
// model type, its document and its model representations; a new
// representation can be added from a family table.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadModelDefinitionC : public familyInterfaceT<cadModelDefinitionC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual bool IsRootModel() = 0;
    virtual bool IsEmbedded() = 0;
    virtual ProxyPtrT<cadDocumentC> GetDocument() = 0;
    // A code of the constant factory's model types.
    virtual int GetModelType() = 0;
    virtual mzComStringC GetDefaultRepresentationName() = 0;
    virtual ProxyPtrT<cadModelRepresentationC> GetDefaultRepresentation() = 0;
    virtual ProxyPtrT<cadModelRepresentationC> GetRepresentationByName(mzComStringC name) = 0;
    // The catalog's list as it came.
    virtual mzComVariantArrayC GetRepresentations() = 0;
    virtual mzComVariantArrayC GetRepresentationsFiltered(mzComStringC first, mzComStringC second,
                                                          mzComStringC third, int fourth, int fifth) = 0;
    virtual ProxyPtrT<cadModelRepresentationC> AddFamilyTableRepresentation(mzComStringC name,
                                                                            proxyListT<cadAttributeC> attributes,
                                                                            mzIDispatchC object) = 0;
};

// The model-definition level: its type is "cadModelDefinitionC" without a
// call; the ten operations are forwarded.
template <class T = cadModelDefinitionC>
class cadModelDefinitionVBST : public cadObjectVBST<T> {
public:
    using cadObjectVBST<T>::cadObjectVBST;

    mzComStringC GetObjectType() override { return mzComStringC("cadModelDefinitionC"); }
    bool IsRootModel() override { return forwardCall<bool>(this->dispatch_, "IsRootModel"); }
    bool IsEmbedded() override { return forwardCall<bool>(this->dispatch_, "IsEmbedded"); }
    ProxyPtrT<cadDocumentC> GetDocument() override {
        return proxyFromVariant<cadDocumentC>(forwardCall<mzComVariantC>(this->dispatch_, "GetDocument"));
    }
    int GetModelType() override { return forwardCall<int>(this->dispatch_, "GetModelType"); }
    mzComStringC GetDefaultRepresentationName() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetDefaultRepresentationName");
    }
    ProxyPtrT<cadModelRepresentationC> GetDefaultRepresentation() override {
        return representation(forwardCall<mzComVariantC>(this->dispatch_, "GetDefaultRepresentation"));
    }
    ProxyPtrT<cadModelRepresentationC> GetRepresentationByName(mzComStringC name) override {
        return representation(forwardCall<mzComVariantC>(this->dispatch_, "GetRepresentationByName", name));
    }
    mzComVariantArrayC GetRepresentations() override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetRepresentations");
    }
    mzComVariantArrayC GetRepresentationsFiltered(mzComStringC first, mzComStringC second, mzComStringC third,
                                                  int fourth, int fifth) override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetRepresentationsFiltered", first, second, third,
                                               fourth, fifth);
    }
    // The attributes as their dispatches, an empty value for a null one.
    ProxyPtrT<cadModelRepresentationC> AddFamilyTableRepresentation(mzComStringC name,
                                                                    proxyListT<cadAttributeC> attributes,
                                                                    mzIDispatchC object) override {
        mzComVariantArrayC list;
        list.resize(unsigned(attributes.size()));
        for (uint64_t i = 0; i < attributes.size(); ++i) list[int(i)] = variantFromProxy(attributes[i]);
        return representation(
            forwardCall<mzComVariantC>(this->dispatch_, "AddFamilyTableRepresentation", name, list, object));
    }

private:
    static ProxyPtrT<cadModelRepresentationC> representation(const mzComVariantC& answer) {
        return proxyFromVariant<cadModelRepresentationC>(answer);
    }
};

// Null for null, the native object itself, else a new wrapper when the
// object's type is exactly "cadModelDefinitionC" ("Unknown Dispatch Type"
// otherwise).
template <>
ProxyPtrT<cadModelDefinitionC> proxyFromDispatch<cadModelDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
