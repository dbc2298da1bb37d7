// One event: enabled or disabled, subscribed to, fired.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadEventC : public familyInterfaceT<cadEventC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual bool IsEnabled() = 0;
    virtual int Enable() = 0;
    virtual int Disable() = 0;
    virtual int GetCountSubscriptions() = 0;
    virtual int AddSubscription(mzIDispatchC subscriber, mzComStringC text) = 0;
    virtual int RemoveSubscription(int subscription) = 0;
};

template <class T = cadEventC>
class cadEventVBST : public T {
public:
    explicit cadEventVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    bool IsEnabled() override { return forwardCall<bool>(dispatch_, "IsEnabled"); }
    int Enable() override { return forwardCall<int>(dispatch_, "Enable"); }
    int Disable() override { return forwardCall<int>(dispatch_, "Disable"); }
    int GetCountSubscriptions() override { return forwardCall<int>(dispatch_, "GetCountSubscriptions"); }
    int AddSubscription(mzIDispatchC subscriber, mzComStringC text) override {
        return forwardCall<int>(dispatch_, "AddSubscription", subscriber, text);
    }
    int RemoveSubscription(int subscription) override {
        return forwardCall<int>(dispatch_, "RemoveSubscription", subscription);
    }
    // Fires the event: the event-argument object to the script object that
    // keeps the subscriptions. Native code only; scripts cannot call it by
    // name.
    virtual int NotifySubscribers(mzIDispatchC eventArguments) {
        return forwardCall<int>(dispatch_, "NotifySubscribers", eventArguments);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native event itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadEventC> proxyFromDispatch<cadEventC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
