// An object to which a catalog dialog reports its notifications.
#pragma once

#include "cadProxyFamily.h"

namespace TeskCadProxies {

class cadDialogCallbackC : public familyInterfaceT<cadDialogCallbackC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    // Both objects are passed on as they are; what they are is the dialog's.
    virtual int OnNotify(mzIDispatchC first, mzIDispatchC second) = 0;
};

template <class T = cadDialogCallbackC>
class cadDialogCallbackVBST : public T {
public:
    explicit cadDialogCallbackVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int OnNotify(mzIDispatchC first, mzIDispatchC second) override {
        return forwardCall<int>(dispatch_, "OnNotify", first, second);
    }

protected:
    mzIDispatchC dispatch_;
};

// A native callback behind the dispatch is used itself; any other dispatch
// gets a new wrapper.
template <>
ProxyPtrT<cadDialogCallbackC> proxyFromDispatch<cadDialogCallbackC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
