// The one-method callback to which a selection filter leaves its decision.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionFilterCallbackC : public familyInterfaceT<cadSelectionFilterCallbackC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    // A script calling a native callback gets a cadExceptionC thrown here
    // as proxyExecuteExceptionC with its code, category and message.
    virtual bool Accepts(ProxyPtrT<cadSelectionC> selection, ProxyPtrT<cadSelectionQueryC> query,
                         mzComVariantC value) = 0;
};

// "Accepts" with the selection's and the query's objects (empty for null)
// and the value, the answer as a bool; for the filter and its callback.
bool forwardAccepts(const mzIDispatchC& target, const ProxyPtrT<cadSelectionC>& selection,
                    const ProxyPtrT<cadSelectionQueryC>& query, const mzComVariantC& value);

template <class T = cadSelectionFilterCallbackC>
class cadSelectionFilterCallbackVBST : public T {
public:
    explicit cadSelectionFilterCallbackVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    bool Accepts(ProxyPtrT<cadSelectionC> selection, ProxyPtrT<cadSelectionQueryC> query,
                 mzComVariantC value) override {
        return forwardAccepts(dispatch_, selection, query, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native callback itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionFilterCallbackC> proxyFromDispatch<cadSelectionFilterCallbackC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
