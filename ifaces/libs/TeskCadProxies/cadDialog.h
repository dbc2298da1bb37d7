// One dialog of the catalog's dialog manager: named properties, a
// configuration phase, locking the CAD user interface and showing the
// dialog. Implemented by the catalog; reached here through the wrapper.
#pragma once

#include "cadProxyFamily.h"

namespace TeskCadProxies {

class cadDialogC : public familyInterfaceT<cadDialogC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual bool CanLockUI() = 0;
    virtual int LockUI() = 0;
    virtual int UnlockUI() = 0;
    virtual bool CanShowModal() = 0;
    virtual bool CanShowModeless() = 0;
    virtual bool IsConfiguring() = 0;
    virtual int BeginConfigure() = 0;
    virtual int EndConfigure() = 0;
    virtual mzComVariantC GetProperty(mzComStringC name) = 0;
    virtual int SetProperty(mzComStringC name, mzComVariantC value) = 0;
    virtual int Show() = 0;
    virtual int ShowModal() = 0;
};

// The wrapper on a script dialog: each operation calls the method of the
// same name.
template <class T = cadDialogC>
class cadDialogVBST : public T {
public:
    explicit cadDialogVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    bool CanLockUI() override { return forwardCall<bool>(dispatch_, "CanLockUI"); }
    int LockUI() override { return forwardCall<int>(dispatch_, "LockUI"); }
    int UnlockUI() override { return forwardCall<int>(dispatch_, "UnlockUI"); }
    bool CanShowModal() override { return forwardCall<bool>(dispatch_, "CanShowModal"); }
    bool CanShowModeless() override { return forwardCall<bool>(dispatch_, "CanShowModeless"); }
    bool IsConfiguring() override { return forwardCall<bool>(dispatch_, "IsConfiguring"); }
    int BeginConfigure() override { return forwardCall<int>(dispatch_, "BeginConfigure"); }
    int EndConfigure() override { return forwardCall<int>(dispatch_, "EndConfigure"); }
    mzComVariantC GetProperty(mzComStringC name) override {
        return forwardCall<mzComVariantC>(dispatch_, "GetProperty", name);
    }
    int SetProperty(mzComStringC name, mzComVariantC value) override {
        return forwardCall<int>(dispatch_, "SetProperty", name, value);
    }
    int Show() override { return forwardCall<int>(dispatch_, "Show"); }
    int ShowModal() override { return forwardCall<int>(dispatch_, "ShowModal"); }

protected:
    mzIDispatchC dispatch_;
};

// Every dispatch but null gets a new wrapper, a native dialog's too.
template <>
ProxyPtrT<cadDialogC> proxyFromDispatch<cadDialogC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
