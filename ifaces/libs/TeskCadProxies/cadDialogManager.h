// The catalog's dialog manager ("iface.cadassistdlgmgr"): how many dialogs
// there are, their names, whether one exists, and creation of a dialog or a
// tool dialog by name.
#pragma once

#include "cadDialog.h"
#include "cadProxyFamily.h"

// The Windows headers make CreateDialog a macro; here it is the operation.
#ifdef CreateDialog
#undef CreateDialog
#endif

namespace TeskCadProxies {

class cadDialogManagerC : public familyInterfaceT<cadDialogManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int GetCountDialogs() = 0;
    virtual stringListT GetDialogNames() = 0;
    virtual bool HasDialog(mzComStringC name) = 0;
    virtual ProxyPtrT<cadDialogC> CreateDialog(mzComStringC name) = 0;
    virtual ProxyPtrT<cadDialogC> CreateToolDialog(mzComStringC name) = 0;
};

template <class T = cadDialogManagerC>
class cadDialogManagerVBST : public T {
public:
    explicit cadDialogManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    // On the engine component "iface.cadassistdlgmgr"; on a null dispatch
    // when it cannot be created (every call then fails).
    cadDialogManagerVBST() : dispatch_(createComponentDispatch(mzComStringC("iface.cadassistdlgmgr"))) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int GetCountDialogs() override { return forwardCall<int>(dispatch_, "GetCountDialogs"); }
    stringListT GetDialogNames() override { return forwardStringList(dispatch_, "GetDialogNames"); }
    bool HasDialog(mzComStringC name) override { return forwardCall<bool>(dispatch_, "HasDialog", name); }
    ProxyPtrT<cadDialogC> CreateDialog(mzComStringC name) override {
        return proxyFromVariant<cadDialogC>(forwardCall<mzComVariantC>(dispatch_, "CreateDialog", name));
    }
    ProxyPtrT<cadDialogC> CreateToolDialog(mzComStringC name) override {
        return proxyFromVariant<cadDialogC>(forwardCall<mzComVariantC>(dispatch_, "CreateToolDialog", name));
    }

protected:
    mzIDispatchC dispatch_;
};

// Every dispatch but null gets a new wrapper.
template <>
ProxyPtrT<cadDialogManagerC> proxyFromDispatch<cadDialogManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
