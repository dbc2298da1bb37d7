// The manager of interactive selections of a CAD instance.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadSelectionManagerC : public familyInterfaceT<cadSelectionManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
};

template <class T = cadSelectionManagerC>
class cadSelectionManagerVBST : public T {
public:
    explicit cadSelectionManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    mzIDispatchC GetDispatch() override { return dispatch_; }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionManagerC> proxyFromDispatch<cadSelectionManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
