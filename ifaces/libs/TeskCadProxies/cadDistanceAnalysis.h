// The distance and the orthogonal distance between two selections.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadDistanceAnalysisC : public familyInterfaceT<cadDistanceAnalysisC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual double GetDistanceBetween(ProxyPtrT<cadSelectionC> first, ProxyPtrT<cadSelectionC> second) = 0;
    virtual double GetOrthogonalDistanceBetween(ProxyPtrT<cadSelectionC> first, ProxyPtrT<cadSelectionC> second) = 0;
};

// The wrapper derives from its template argument, which defaults to the interface, so a more
// derived interface can be given as T and reuse these forwarding overrides.
template <class T = cadDistanceAnalysisC>
class cadDistanceAnalysisVBST : public T {
public:
    explicit cadDistanceAnalysisVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    // Each selection proxy is turned into a variant by variantFromProxy, and the two go to the
    // script method of the same name in the given order.
    double GetDistanceBetween(ProxyPtrT<cadSelectionC> first, ProxyPtrT<cadSelectionC> second) override {
        return forwardCall<double>(dispatch_, "GetDistanceBetween", variantFromProxy(first), variantFromProxy(second));
    }
    double GetOrthogonalDistanceBetween(ProxyPtrT<cadSelectionC> first, ProxyPtrT<cadSelectionC> second) override {
        return forwardCall<double>(dispatch_, "GetOrthogonalDistanceBetween", variantFromProxy(first),
                                   variantFromProxy(second));
    }

protected:
    // The script object every call is forwarded to; GetDispatch hands out this same handle.
    mzIDispatchC dispatch_;
};

// Null for null, the native analysis itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadDistanceAnalysisC> proxyFromDispatch<cadDistanceAnalysisC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
