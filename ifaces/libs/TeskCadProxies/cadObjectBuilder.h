// A builder the object factory calls to make an object.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadObjectBuilderC : public familyInterfaceT<cadObjectBuilderC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    // The new object; the answer must hold one.
    virtual mzIDispatchC Build() = 0;
};

template <class T = cadObjectBuilderC>
class cadObjectBuilderVBST : public T {
public:
    explicit cadObjectBuilderVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzIDispatchC Build() override { return forwardCall<mzIDispatchC>(dispatch_, "Build"); }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native builder itself, else a new wrapper: any object
// is taken as a builder, no type is asked.
template <>
ProxyPtrT<cadObjectBuilderC> proxyFromDispatch<cadObjectBuilderC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
