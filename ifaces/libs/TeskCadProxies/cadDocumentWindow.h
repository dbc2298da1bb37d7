// A window that shows a document: the document, its active model
// representation, and activation.
#pragma once

#include "cadWindow.h"

namespace TeskCadProxies {

class cadDocumentWindowC : public familyInterfaceT<cadDocumentWindowC, cadWindowC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual ProxyPtrT<cadDocumentC> GetDocument() = 0;
    virtual ProxyPtrT<cadModelRepresentationC> GetActiveRepresentation() = 0;
    virtual int SetActiveRepresentation(ProxyPtrT<cadModelRepresentationC> representation) = 0;
    virtual int Activate() = 0;
};

// Inherits the window wrapper's constructors and its dispatch_; members reach dispatch_ through
// this-> because it belongs to a dependent base, which unqualified lookup in a template does not
// search.
template <class T = cadDocumentWindowC>
class cadDocumentWindowVBST : public cadWindowVBST<T> {
public:
    using cadWindowVBST<T>::cadWindowVBST;

    // The script's answer comes back as a variant, and proxyFromVariant turns it into a document
    // proxy.
    ProxyPtrT<cadDocumentC> GetDocument() override {
        return proxyFromVariant<cadDocumentC>(forwardCall<mzComVariantC>(this->dispatch_, "GetDocument"));
    }
    ProxyPtrT<cadModelRepresentationC> GetActiveRepresentation() override {
        return proxyFromVariant<cadModelRepresentationC>(
            forwardCall<mzComVariantC>(this->dispatch_, "GetActiveRepresentation"));
    }
    // The representation proxy goes to the script as a variant made by variantFromProxy; the
    // script's int answer is returned as it is.
    int SetActiveRepresentation(ProxyPtrT<cadModelRepresentationC> representation) override {
        return forwardCall<int>(this->dispatch_, "SetActiveRepresentation", variantFromProxy(representation));
    }
    int Activate() override { return forwardCall<int>(this->dispatch_, "Activate"); }
};

// Null for null, the native document window itself, else a new wrapper.
template <>
ProxyPtrT<cadDocumentWindowC> proxyFromDispatch<cadDocumentWindowC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
