// Calls of the CAD system's members.
//
// One layer over IDispatch::Invoke: a member is called as a method, read,
// written or written by reference, with its arguments in declaration order
// as typed VARIANTs (the helpers below make each kind). It has two forms:
//
// - By dispatch id (seCom::call, get, put, ...): a failing HRESULT raises
//   _com_error carrying the callee's description (from EXCEPINFO, or from
//   the thread's error info); a null object raises E_POINTER.
//
//     _variant_t r = seCom::get(doc, dispid::partDocument::Models);
//     seCom::call(app, dispid::application::DoIdle);
//
// - By name (seCom::byName): the name is looked up with GetIDsOfNames and
//   the member invoked with the system's default locale. Such a call reports
//   failure by its result only (false, 0, a null object; a null object
//   called is a failed call), and the caller's next call that needs the
//   result fails in its turn. Only an object result that cannot be asked
//   for its interface for another reason than E_NOINTERFACE raises.
//
//     seCom::dispatchPtrT occurrences = seCom::byName::getObject(doc, L"Occurrences");
//     for (long i = 1, n = seCom::byName::count(occurrences); i <= n; ++i) ...
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <comdef.h>

#include <initializer_list>
#include <utility>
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
_variant_t objectArrayRef(SAFEARRAY** v);  // VT_ARRAY|VT_DISPATCH|VT_BYREF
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

// A collection's Item (a method), called as Automation clients call it: as
// a method and a property read at once (itemKind). Every Item of the CAD
// system's collections is reached through itemAt or item (by name:
// byName::item).
inline constexpr WORD itemKind = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
inline dispatchPtrT itemAt(IDispatch* collection, DISPID id, const argsT& args) {
    return objectOf(invoke(collection, id, itemKind, args));
}
// Item 1-based by a Long, the collection's default member.
inline dispatchPtrT item(IDispatch* collection, long index) { return itemAt(collection, DISPID_VALUE, {i4(index)}); }

// The object asked for an interface: null for E_NOINTERFACE (or a null
// object), _com_error for any other failure. The result holds a reference.
IUnknown* query(IUnknown* object, const IID& iid);
dispatchPtrT queryDispatch(IUnknown* object, const IID& iid);

// The same object: equal pointers or one COM identity.
bool sameObject(IUnknown* a, IUnknown* b);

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

// Members called by name; see the head of this file.
namespace byName {

// The call's HRESULT: the lookup's when the name is not known, else the
// invocation's; E_POINTER for a null object, DISP_E_EXCEPTION when an
// exception escaped the object's Invoke. The result goes into result when
// it is given.
HRESULT invoke(IDispatch* object, const wchar_t* name, WORD kind, const argsT& args, _variant_t* result = nullptr);

// A read or a method call; true when it answered S_OK, with its result in
// out (any other answer, a success code too, is a failed call).
inline bool get(IDispatch* object, const wchar_t* name, _variant_t& out, const argsT& args = {}) {
    return invoke(object, name, DISPATCH_PROPERTYGET, args, &out) == S_OK;
}
inline bool call(IDispatch* object, const wchar_t* name, _variant_t& out, const argsT& args = {}) {
    return invoke(object, name, DISPATCH_METHOD, args, &out) == S_OK;
}
// A method call whose result is not wanted; true when it succeeded.
inline bool call(IDispatch* object, const wchar_t* name, const argsT& args = {}) {
    return invoke(object, name, DISPATCH_METHOD, args) == S_OK;
}
// A property write; true when it succeeded.
inline bool put(IDispatch* object, const wchar_t* name, const _variant_t& value) {
    return invoke(object, name, DISPATCH_PROPERTYPUT, {value}) == S_OK;
}

// The object a read or a method call answers: null when the call failed or
// answered no object; see objectOf for a result of another kind.
dispatchPtrT getObject(IDispatch* object, const wchar_t* name, const argsT& args = {});
dispatchPtrT callObject(IDispatch* object, const wchar_t* name, const argsT& args = {});

// A read as a number, Boolean or text: false (out unchanged) when the call
// failed or its result does not convert.
bool getLong(IDispatch* object, const wchar_t* name, long& out, const argsT& args = {});
bool getDouble(IDispatch* object, const wchar_t* name, double& out, const argsT& args = {});
bool getText(IDispatch* object, const wchar_t* name, _bstr_t& out, const argsT& args = {});

// A collection's "Count"; 0 when it cannot be read.
long count(IDispatch* collection);
// A collection's "Item" (called as itemAt calls it) with a 1-based index
// (VT_I4), or with the index as given; null when it fails.
dispatchPtrT item(IDispatch* collection, long index);
dispatchPtrT item(IDispatch* collection, const _variant_t& index);
// A Boolean property; false when it cannot be read.
bool flag(IDispatch* object, const wchar_t* name);

}  // namespace byName

// The object at index (as the array counts, its lower bound included) of an
// array of dispatches, unknowns or variants, with its own reference; null
// for an empty element. _com_error when the element cannot be read or the
// array holds something else (DISP_E_TYPEMISMATCH).
dispatchPtrT arrayObject(SAFEARRAY* array, LONG index);
// Every object of such an array, from its lower bound to its upper one;
// none without an array.
std::vector<dispatchPtrT> arrayObjects(SAFEARRAY* array);

// A safe array that is destroyed when the owner goes, unless it was handed
// over (to an out-argument, say) first.
struct safeArrayOwnerS {
    SAFEARRAY* array = nullptr;
    safeArrayOwnerS() = default;
    explicit safeArrayOwnerS(SAFEARRAY* a) : array(a) {}
    safeArrayOwnerS(const safeArrayOwnerS&) = delete;
    safeArrayOwnerS& operator=(const safeArrayOwnerS&) = delete;
    ~safeArrayOwnerS() {
        if (array) SafeArrayDestroy(array);
    }
    SAFEARRAY* handOver() { return std::exchange(array, nullptr); }
};

}  // namespace seCom
