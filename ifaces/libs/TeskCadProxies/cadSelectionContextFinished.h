// The one-method callback told when a selection context has finished.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionContextFinishedC : public familyInterfaceT<cadSelectionContextFinishedC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int OnContextFinished(ProxyPtrT<cadSelectionContextC> context, mzComStringC text,
                                  mzComVariantC value) = 0;
};

template <class T = cadSelectionContextFinishedC>
class cadSelectionContextFinishedVBST : public T {
public:
    explicit cadSelectionContextFinishedVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int OnContextFinished(ProxyPtrT<cadSelectionContextC> context, mzComStringC text, mzComVariantC value) override {
        return forwardCall<int>(dispatch_, "OnContextFinished", variantFromProxy(context), text, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native callback itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionContextFinishedC> proxyFromDispatch<cadSelectionContextFinishedC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
