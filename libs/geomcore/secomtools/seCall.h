// Calls of the CAD system's members by dispatch id.
//
// One layer over IDispatch::Invoke: a member is called as a method, read,
// written or written by reference, with its arguments in declaration order
// as typed VARIANTs (the helpers below make each kind). A failing HRESULT
// raises _com_error carrying the callee's description (from EXCEPINFO, or
// from the thread's error info); a null object raises E_POINTER.
//
//   seVariantT r = seCom::get(doc, 24681);               // models
//   seCom::call(app, 94);                                // no arguments
//   seCom::call(face, 233, {seCom::i4(1), seCom::arrayRef(&params), seCom::arrayRef(&points)});
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <comdef.h>

#include <initializer_list>
#include <vector>

namespace seCom {

// A counted IDispatch pointer.
typedef _com_ptr_t<_com_IIID<IDispatch, &IID_IDispatch>> dispatchPtrT;

// Argument makers: the VARIANT type each one gives.
_variant_t i2(short v);                  // VT_I2
_variant_t i4(long v);                   // VT_I4
_variant_t intArg(int v);                // VT_INT
_variant_t r4(float v);                  // VT_R4
_variant_t r8(double v);                 // VT_R8
_variant_t vbool(bool v);                // VT_BOOL
_variant_t bstr(const wchar_t* v);       // VT_BSTR
_variant_t disp(IDispatch* v);           // VT_DISPATCH (a reference is added)
_variant_t missing();                    // VT_ERROR DISP_E_PARAMNOTFOUND
_variant_t arrayOf(SAFEARRAY* v);        // VT_ARRAY|VT_R8 by value (the array is copied)
_variant_t arrayRef(SAFEARRAY** v);      // VT_ARRAY|VT_R8|VT_BYREF
_variant_t longArrayRef(SAFEARRAY** v);  // VT_ARRAY|VT_I4|VT_BYREF
_variant_t doubleRef(double* v);         // VT_R8|VT_BYREF
_variant_t longRef(long* v);             // VT_I4|VT_BYREF
_variant_t variantRef(VARIANT* v);       // VT_VARIANT|VT_BYREF
_variant_t boolRef(VARIANT_BOOL* v);     // VT_BOOL|VT_BYREF
_variant_t bstrRef(BSTR* v);             // VT_BSTR|VT_BYREF
_variant_t textArray(const wchar_t* v);  // VT_ARRAY|VT_BSTR of one text

typedef std::vector<_variant_t> argsT;

// The member called with the arguments (declaration order); the result.
// A success code other than S_OK goes into successCode when it is given.
_variant_t invoke(IDispatch* object, DISPID id, WORD kind, const argsT& args, HRESULT* successCode = nullptr);

inline _variant_t call(IDispatch* object, DISPID id, const argsT& args = {}) {
    return invoke(object, id, DISPATCH_METHOD, args);
}
inline _variant_t get(IDispatch* object, DISPID id, const argsT& args = {}) {
    return invoke(object, id, DISPATCH_PROPERTYGET, args);
}
void put(IDispatch* object, DISPID id, const _variant_t& value);
void putRef(IDispatch* object, DISPID id, const _variant_t& value);

// The object a result holds: null for an empty or null result, E_NOINTERFACE
// of the query gives null, any other failure raises _com_error.
dispatchPtrT objectOf(const _variant_t& result);
inline dispatchPtrT getObject(IDispatch* object, DISPID id, const argsT& args = {}) {
    return objectOf(get(object, id, args));
}
inline dispatchPtrT callObject(IDispatch* object, DISPID id, const argsT& args = {}) {
    return objectOf(call(object, id, args));
}

// The object asked for an interface: null for E_NOINTERFACE (or a null
// object), _com_error for any other failure. The result holds a reference.
IUnknown* query(IUnknown* object, const IID& iid);
dispatchPtrT queryDispatch(IUnknown* object, const IID& iid);

// Raises _com_error with the HRESULT when it fails.
void check(HRESULT hr);
// Raises _com_error(E_POINTER) for a null object.
void needObject(const void* object);

// A result as a number, Boolean or text; _com_error when it does not convert.
long toLong(const _variant_t& v);
double toDouble(const _variant_t& v);
bool toBool(const _variant_t& v);
_bstr_t toText(const _variant_t& v);

// One-dimensional SAFEARRAYs of doubles held for a call: the array is
// destroyed with the holder.
class doubleArrayC {
public:
    doubleArrayC() = default;
    explicit doubleArrayC(std::initializer_list<double> values);
    doubleArrayC(const double* values, unsigned count);
    ~doubleArrayC();
    doubleArrayC(const doubleArrayC&) = delete;
    doubleArrayC& operator=(const doubleArrayC&) = delete;

    SAFEARRAY** ref() { return &array_; }
    SAFEARRAY* get() const { return array_; }
    // The elements from the lower bound on; empty without an array.
    std::vector<double> values() const;
    // Element i from the lower bound; _com_error(E_INVALIDARG) outside.
    double at(long i) const;
    long size() const;
    void reset();

private:
    SAFEARRAY* array_ = nullptr;
};

// The same for 32-bit integers (out arrays of the face and edge members).
class longArrayC {
public:
    longArrayC() = default;
    ~longArrayC();
    longArrayC(const longArrayC&) = delete;
    longArrayC& operator=(const longArrayC&) = delete;
    SAFEARRAY** ref() { return &array_; }

private:
    SAFEARRAY* array_ = nullptr;
};

}  // namespace seCom
