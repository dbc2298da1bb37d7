// Late-bound calls of the loader on Solid Edge objects by dispatch id: a
// property read, a property write and the collection's item. A failing call
// or a missing object is thrown as a COM error carrying the HRESULT.
#pragma once

#include <windows.h>
#include <comdef.h>
#include <oaidl.h>

#include <string>
#include <utility>

#include "comEntryGuard.h"

namespace loader {

// A counted interface pointer: the reference is released with the holder.
template <class T>
class refT {
public:
    refT() = default;
    explicit refT(T* adopted) noexcept : p_(adopted) {}
    refT(const refT&) = delete;
    refT& operator=(const refT&) = delete;
    refT(refT&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    refT& operator=(refT&& other) noexcept {
        if (this != &other) reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~refT() { reset(); }

    void reset(T* adopted = nullptr) noexcept {
        if (p_) p_->Release();
        p_ = adopted;
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** putVoid() noexcept { return reinterpret_cast<void**>(put()); }

private:
    T* p_ = nullptr;
};

[[noreturn]] inline void raise(HRESULT hr) { throw _com_error(hr); }

// The loader's record of a failure that ended one of its entries. The loader
// keeps no log of its own: the record is a line of the system's debugger
// output, "velarixboot: exception in <entry>: <what it was>". Called from
// inside the guard's handler.
inline void recordEntryFailure(const char* entry) {
    const std::string line = std::string("velarixboot: exception in ") + entry + ": " + describeCurrentException() + "\n";
    OutputDebugStringA(line.c_str());
}

// Runs a method that Solid Edge calls into the loader, behind the COM entry
// guard both add-ins share: a COM error answers its HRESULT (E_FAIL for one
// that carries a success code), any other exception E_FAIL, each recorded;
// no exception leaves the method.
template <class F>
HRESULT entryGuard(const char* entry, F&& body) noexcept {
    return comEntryGuardT(body, [entry](HRESULT) { recordEntryFailure(entry); });
}

inline void check(HRESULT hr) {
    if (FAILED(hr)) raise(hr);
}

// Invokes the member; the arguments are in call order.
inline HRESULT invoke(IDispatch* object, DISPID id, WORD flags, VARIANT* args, UINT count, VARIANT* result) {
    if (!object) return E_POINTER;
    VARIANT reversed[4];
    for (UINT i = 0; i < count && i < 4; ++i) reversed[i] = args[count - 1 - i];
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed, nullptr, count, 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

// The value of a property (or the result of a method with the arguments).
inline _variant_t get(IDispatch* object, DISPID id, VARIANT* args = nullptr, UINT count = 0) {
    _variant_t result;
    check(invoke(object, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, count, &result));
    return result;
}

inline void put(IDispatch* object, DISPID id, const _variant_t& value) {
    VARIANT arg = value;
    check(invoke(object, id, DISPATCH_PROPERTYPUT, &arg, 1, nullptr));
}

// The object a property gives; a missing object is an E_POINTER error.
inline refT<IDispatch> getObject(IDispatch* object, DISPID id, VARIANT* args = nullptr, UINT count = 0) {
    _variant_t value = get(object, id, args, count);
    if (V_VT(&value) != VT_DISPATCH && V_VT(&value) != VT_UNKNOWN) check(VariantChangeType(&value, &value, 0, VT_DISPATCH));
    IUnknown* unknown = V_UNKNOWN(&value);
    if (!unknown) raise(E_POINTER);
    refT<IDispatch> out;
    check(unknown->QueryInterface(IID_IDispatch, out.putVoid()));
    return out;
}

inline long getLong(IDispatch* object, DISPID id) {
    _variant_t value = get(object, id);
    check(VariantChangeType(&value, &value, 0, VT_I4));
    return V_I4(&value);
}

inline bool getBool(IDispatch* object, DISPID id) {
    _variant_t value = get(object, id);
    check(VariantChangeType(&value, &value, 0, VT_BOOL));
    return V_BOOL(&value) != VARIANT_FALSE;
}

inline std::wstring getText(IDispatch* object, DISPID id) {
    _variant_t value = get(object, id);
    check(VariantChangeType(&value, &value, 0, VT_BSTR));
    BSTR text = V_BSTR(&value);
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

}  // namespace loader
