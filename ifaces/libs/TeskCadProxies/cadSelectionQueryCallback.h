// The one-method callback a selection query hands itself and a value to;
// it answers a text.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionQueryCallbackC : public familyInterfaceT<cadSelectionQueryCallbackC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC Execute(ProxyPtrT<cadSelectionQueryC> query, mzComVariantC value) = 0;
};

template <class T = cadSelectionQueryCallbackC>
class cadSelectionQueryCallbackVBST : public T {
public:
    explicit cadSelectionQueryCallbackVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC Execute(ProxyPtrT<cadSelectionQueryC> query, mzComVariantC value) override {
        return forwardCall<mzComStringC>(dispatch_, "Execute", variantFromProxy(query), value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native callback itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionQueryCallbackC> proxyFromDispatch<cadSelectionQueryCallbackC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
