// Reads and calls by name that report failure by their result (null, 0,
// false), as the occurrence and document services use them.
#pragma once

#include "TeskCadWinCOM.h"
#include "seCall.h"

namespace seByName {

inline seCom::dispatchPtrT object(IDispatch* o, const char* name) {
    if (!o) return {};
    TeskCadWin::invokeHelperC helper;
    IDispatch* out = nullptr;
    if (helper.getProperty(o, name, out) != 0) return {};
    return seCom::dispatchPtrT(out, false);
}

inline long count(IDispatch* o) {
    if (!o) return 0;
    TeskCadWin::invokeHelperC helper;
    long n = 0;
    if (helper.getProperty(o, "Count", n) != 0) return 0;
    return n;
}

inline seCom::dispatchPtrT item(IDispatch* collection, long index) {
    if (!collection) return {};
    TeskCadWin::invokeHelperC helper;
    IDispatch* out = nullptr;
    if (helper.callMethod(collection, "Item", out, index) != 0) return {};
    return seCom::dispatchPtrT(out, false);
}

// A Boolean property; false when it cannot be read.
inline bool flag(IDispatch* o, const char* name) {
    if (!o) return false;
    TeskCadWin::invokeHelperC helper;
    VARIANT v;
    VariantInit(&v);
    if (helper.getProperty(o, name, v) != 0) return false;
    bool result = false;
    if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BOOL))) result = V_BOOL(&v) != VARIANT_FALSE;
    VariantClear(&v);
    return result;
}

// A method without arguments; false when it failed.
inline bool callMethod(IDispatch* o, const char* name) {
    if (!o) return false;
    TeskCadWin::invokeHelperC helper;
    VARIANT v;
    VariantInit(&v);
    bool ok = helper.callMethod(o, name, v) == 0;
    VariantClear(&v);
    return ok;
}

// The same object: equal pointers or one COM identity.
inline bool sameObject(IUnknown* a, IUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    IUnknown* ia = nullptr;
    IUnknown* ib = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib));
    bool same = ia && ia == ib;
    if (ia) ia->Release();
    if (ib) ib->Release();
    return same;
}

}  // namespace seByName
