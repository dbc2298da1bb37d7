// A window of the CAD system: its root, validity, closing, raising, type
// (1 a document window, 2 the application window), position and size.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadWindowC : public familyInterfaceT<cadWindowC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual ProxyPtrT<cadScriptingRootC> GetScriptingRoot() = 0;
    virtual bool IsValid() = 0;
    virtual int Close() = 0;
    virtual int Raise() = 0;
    virtual int GetWindowType() = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

template <class T = cadWindowC>
class cadWindowVBST : public T {
public:
    explicit cadWindowVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    ProxyPtrT<cadScriptingRootC> GetScriptingRoot() override {
        return proxyFromVariant<cadScriptingRootC>(forwardCall<mzComVariantC>(dispatch_, "GetScriptingRoot"));
    }
    bool IsValid() override { return forwardCall<bool>(dispatch_, "IsValid"); }
    int Close() override { return forwardCall<int>(dispatch_, "Close"); }
    int Raise() override { return forwardCall<int>(dispatch_, "Raise"); }
    int GetWindowType() override { return forwardCall<int>(dispatch_, "GetWindowType"); }
    int GetX() override { return forwardCall<int>(dispatch_, "GetX"); }
    int GetY() override { return forwardCall<int>(dispatch_, "GetY"); }
    int GetWidth() override { return forwardCall<int>(dispatch_, "GetWidth"); }
    int GetHeight() override { return forwardCall<int>(dispatch_, "GetHeight"); }

protected:
    mzIDispatchC dispatch_;
};

// Null for null; a native window of any of the three classes itself;
// otherwise "GetWindowType" picks the wrapper: 1 a document window, 2 the
// application window, anything else (a failed call or an answer that is no
// int included, its exception left in the thread's slot) a plain window.
template <>
ProxyPtrT<cadWindowC> proxyFromDispatch<cadWindowC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
