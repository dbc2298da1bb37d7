// One interactive selection.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionC : public familyInterfaceT<cadSelectionC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
};

template <class T = cadSelectionC>
class cadSelectionVBST : public T {
public:
    explicit cadSelectionVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    mzIDispatchC GetDispatch() override { return dispatch_; }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native selection itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionC> proxyFromDispatch<cadSelectionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
