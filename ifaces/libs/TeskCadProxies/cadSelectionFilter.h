// A selection filter: a name, and the callback through which it decides
// whether a selection is accepted for a selection query. Both live in the
// catalog's object.
#pragma once

#include "cadProxyDecls.h"
#include "cadSelectionFilterCallback.h"

namespace TeskCadProxies {

class cadSelectionFilterC : public familyInterfaceT<cadSelectionFilterC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetName() = 0;
    virtual int SetName(const mzComStringC& name) = 0;
    virtual ProxyPtrT<cadSelectionFilterCallbackC> GetFilterCallback() = 0;
    virtual int SetFilterCallback(ProxyPtrT<cadSelectionFilterCallbackC> callback) = 0;
    // Whether the selection is accepted for the query; the value is the
    // catalog's and goes on unchanged.
    virtual bool Accepts(ProxyPtrT<cadSelectionC> selection, ProxyPtrT<cadSelectionQueryC> query,
                         mzComVariantC value) = 0;
};

template <class T = cadSelectionFilterC>
class cadSelectionFilterVBST : public T {
public:
    explicit cadSelectionFilterVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    int SetName(const mzComStringC& name) override { return forwardCall<int>(dispatch_, "SetName", name); }
    ProxyPtrT<cadSelectionFilterCallbackC> GetFilterCallback() override {
        return forwardProxy<cadSelectionFilterCallbackC>(dispatch_, "GetFilterCallback");
    }
    int SetFilterCallback(ProxyPtrT<cadSelectionFilterCallbackC> callback) override {
        return forwardCall<int>(dispatch_, "SetFilterCallback", variantFromProxy(callback));
    }
    bool Accepts(ProxyPtrT<cadSelectionC> selection, ProxyPtrT<cadSelectionQueryC> query,
                 mzComVariantC value) override {
        return forwardAccepts(dispatch_, selection, query, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native filter itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionFilterC> proxyFromDispatch<cadSelectionFilterC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
