// The one-method callback told when a selection query has finished. A
// selection context is one too (cadSelectionContextC derives from it), so a
// context can stand wherever such a callback is expected.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionQueryFinishedC : public familyInterfaceT<cadSelectionQueryFinishedC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int OnQueryFinished(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text, mzComVariantC value) = 0;
};

template <class T = cadSelectionQueryFinishedC>
class cadSelectionQueryFinishedVBST : public T {
public:
    explicit cadSelectionQueryFinishedVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int OnQueryFinished(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text, mzComVariantC value) override {
        return forwardCall<int>(dispatch_, "OnQueryFinished", variantFromProxy(query), text, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native callback (a native context among them) itself,
// else a new wrapper; no type is asked.
template <>
ProxyPtrT<cadSelectionQueryFinishedC> proxyFromDispatch<cadSelectionQueryFinishedC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
