// The one-method callback that names the next item of a selection
// workflow.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionWorkflowC : public familyInterfaceT<cadSelectionWorkflowC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC EvaluateNextWorkflowItem(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text,
                                                  mzComVariantC value) = 0;
};

template <class T = cadSelectionWorkflowC>
class cadSelectionWorkflowVBST : public T {
public:
    explicit cadSelectionWorkflowVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC EvaluateNextWorkflowItem(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text,
                                          mzComVariantC value) override {
        return forwardCall<mzComStringC>(dispatch_, "EvaluateNextWorkflowItem", variantFromProxy(query), text, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native workflow itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionWorkflowC> proxyFromDispatch<cadSelectionWorkflowC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
