// The registry of events by name; it also takes the option manager the CAD
// side uses.
#pragma once

#include "cadEvent.h"

namespace TeskCadProxies {

class cadEventManagerC : public familyInterfaceT<cadEventManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int GetCountEvents() = 0;
    // Native code only; scripts cannot call it by name.
    virtual mzComVariantArrayC GetEventNames() = 0;
    // The event of that name; the wrapper turns the script's variant answer into an event proxy
    // with proxyFromVariant.
    virtual ProxyPtrT<cadEventC> GetEvent(mzComStringC name) = 0;
    // The name comes first, then the event, matching the argument conversions in the method table.
    virtual int RegisterEvent(mzComStringC name, ProxyPtrT<cadEventC> event) = 0;
    virtual int UnregisterEvent(mzComStringC name) = 0;
    virtual int DisableEvent(mzComStringC name) = 0;
    virtual int EnableEvent(mzComStringC name) = 0;
    virtual int DisableAllEvents() = 0;
    virtual int EnableAllEvents() = 0;
    // Takes the option manager as a proxy; the wrapper passes it on as a variant.
    virtual int RegisterCadOptions(ProxyPtrT<cadOptionManagerC> options) = 0;
    virtual int UnregisterCadOptions() = 0;
};

// The wrapper: each override forwards to the script method of the same name, with its arguments in
// order, and it derives from T so that a derived interface can reuse it.
template <class T = cadEventManagerC>
class cadEventManagerVBST : public T {
public:
    explicit cadEventManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int GetCountEvents() override { return forwardCall<int>(dispatch_, "GetCountEvents"); }
    // The names come back as the script's variant array, unconverted, unlike the dialog manager's
    // string list.
    mzComVariantArrayC GetEventNames() override { return forwardCall<mzComVariantArrayC>(dispatch_, "GetEventNames"); }
    ProxyPtrT<cadEventC> GetEvent(mzComStringC name) override {
        return proxyFromVariant<cadEventC>(forwardCall<mzComVariantC>(dispatch_, "GetEvent", name));
    }
    // The event proxy is made into a variant by variantFromProxy before forwarding.
    int RegisterEvent(mzComStringC name, ProxyPtrT<cadEventC> event) override {
        return forwardCall<int>(dispatch_, "RegisterEvent", name, variantFromProxy(event));
    }
    int UnregisterEvent(mzComStringC name) override { return forwardCall<int>(dispatch_, "UnregisterEvent", name); }
    int DisableEvent(mzComStringC name) override { return forwardCall<int>(dispatch_, "DisableEvent", name); }
    int EnableEvent(mzComStringC name) override { return forwardCall<int>(dispatch_, "EnableEvent", name); }
    int DisableAllEvents() override { return forwardCall<int>(dispatch_, "DisableAllEvents"); }
    int EnableAllEvents() override { return forwardCall<int>(dispatch_, "EnableAllEvents"); }
    int RegisterCadOptions(ProxyPtrT<cadOptionManagerC> options) override {
        return forwardCall<int>(dispatch_, "RegisterCadOptions", variantFromProxy(options));
    }
    int UnregisterCadOptions() override { return forwardCall<int>(dispatch_, "UnregisterCadOptions"); }

protected:
    // The script object every call goes to; GetDispatch returns this same handle.
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadEventManagerC> proxyFromDispatch<cadEventManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
