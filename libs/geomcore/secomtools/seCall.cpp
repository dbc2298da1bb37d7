/*
 * Wraps late-bound COM calls for the CAD objects. Typed VARIANT builders prepare the arguments.
 * invoke passes them by dispatch id and turns a failed HRESULT into a thrown _com_error carrying
 * the callee's description. The to* converters and objectOf read the results back. doubleArrayC
 * and the arrayObject helpers own or read SAFEARRAYs, while the byName functions resolve a member
 * name first and report failure by HRESULT, false or null instead of throwing.
 */
#include "seCall.h"

#include <algorithm>

namespace seCom {

namespace {

// Only the type tag is set here. Each builder below writes the matching field straight after,
// because clearing the variant later reads that field according to this type.
_variant_t typed(VARTYPE vt) {
    _variant_t v;
    V_VT(&v) = vt;
    return v;
}

// The error info for a failed call: the EXCEPINFO's description when the
// callee filled one, else the thread's error info.
_com_error errorOf(HRESULT hr, EXCEPINFO& info) {
    // The deferred fill-in must run before any field is read. A DISP_E_EXCEPTION with a nonzero
    // scode is reported as that scode, e.g. DISP_E_EXCEPTION with scode E_INVALIDARG throws
    // E_INVALIDARG.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    if (hr == DISP_E_EXCEPTION && info.scode != 0) hr = info.scode;
    // When the callee supplied a text, a new IErrorInfo is built from it and all three EXCEPINFO
    // strings are freed. The _com_error then takes over the error object without adding a
    // reference.
    if (info.bstrDescription || info.bstrSource) {
        ICreateErrorInfo* create = nullptr;
        IErrorInfo* error = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
            create->SetDescription(info.bstrDescription);
            create->SetSource(info.bstrSource);
            create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error));
            create->Release();
        }
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        return _com_error(hr, error, false);
    }
    // The texts are the caller's to free, a help file without a description
    // as well.
    SysFreeString(info.bstrHelpFile);
    IErrorInfo* error = nullptr;
    // GetErrorInfo answers S_FALSE when the thread holds none; anything but S_OK leaves the error
    // null.
    if (GetErrorInfo(0, &error) != S_OK) error = nullptr;
    return _com_error(hr, error, false);
}

}  // namespace

_variant_t i2(short v) {
    _variant_t r = typed(VT_I2);
    V_I2(&r) = v;
    return r;
}
_variant_t i4(long v) {
    _variant_t r = typed(VT_I4);
    V_I4(&r) = v;
    return r;
}
_variant_t intArg(int v) {
    _variant_t r = typed(VT_INT);
    V_INT(&r) = v;
    return r;
}
_variant_t r4(float v) {
    _variant_t r = typed(VT_R4);
    V_R4(&r) = v;
    return r;
}
_variant_t r8(double v) {
    _variant_t r = typed(VT_R8);
    V_R8(&r) = v;
    return r;
}
// VARIANT_TRUE is -1, the automation form of true.
_variant_t vbool(bool v) {
    _variant_t r = typed(VT_BOOL);
    V_BOOL(&r) = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
// A null text becomes an empty BSTR, so the callee never sees a null VT_BSTR; the variant frees
// the string when it is cleared.
_variant_t bstr(const wchar_t* v) {
    _variant_t r = typed(VT_BSTR);
    V_BSTR(&r) = SysAllocString(v ? v : L"");
    return r;
}
// The variant takes its own reference, released when the variant is cleared, so the caller keeps
// its own.
_variant_t disp(IDispatch* v) {
    _variant_t r = typed(VT_DISPATCH);
    V_DISPATCH(&r) = v;
    if (v) v->AddRef();
    return r;
}
// VT_ERROR with DISP_E_PARAMNOTFOUND is the automation marker for an omitted optional argument.
_variant_t missing() {
    _variant_t r = typed(VT_ERROR);
    V_ERROR(&r) = DISP_E_PARAMNOTFOUND;
    return r;
}
// The array is copied into the variant, so the caller still owns and destroys its own. A null
// array gives a VT_ARRAY variant holding null, and a failed copy throws.
_variant_t arrayOf(SAFEARRAY* v) {
    _variant_t r = typed(VT_ARRAY | VT_R8);
    V_ARRAY(&r) = nullptr;
    if (v) check(SafeArrayCopy(v, &V_ARRAY(&r)));
    return r;
}
// The by-reference builders store the caller's pointer without owning it, so the storage it points
// to must outlive the call. The callee may write a new array or value through it.
_variant_t arrayRef(SAFEARRAY** v) {
    _variant_t r = typed(VT_ARRAY | VT_R8 | VT_BYREF);
    V_ARRAYREF(&r) = v;
    return r;
}
_variant_t longArrayRef(SAFEARRAY** v) {
    _variant_t r = typed(VT_ARRAY | VT_I4 | VT_BYREF);
    V_ARRAYREF(&r) = v;
    return r;
}
_variant_t objectArrayRef(SAFEARRAY** v) {
    _variant_t r = typed(VT_ARRAY | VT_DISPATCH | VT_BYREF);
    V_ARRAYREF(&r) = v;
    return r;
}
_variant_t doubleRef(double* v) {
    _variant_t r = typed(VT_R8 | VT_BYREF);
    V_R8REF(&r) = v;
    return r;
}
_variant_t longRef(long* v) {
    _variant_t r = typed(VT_I4 | VT_BYREF);
    V_I4REF(&r) = v;
    return r;
}
_variant_t variantRef(VARIANT* v) {
    _variant_t r = typed(VT_VARIANT | VT_BYREF);
    V_VARIANTREF(&r) = v;
    return r;
}

_variant_t boolRef(VARIANT_BOOL* v) {
    _variant_t r = typed(VT_BOOL | VT_BYREF);
    V_BOOLREF(&r) = v;
    return r;
}
_variant_t bstrRef(BSTR* v) {
    _variant_t r = typed(VT_BSTR | VT_BYREF);
    V_BSTRREF(&r) = v;
    return r;
}
// Builds a one-element, zero-based BSTR array. SafeArrayPutElement stores its own copy of the
// text, so the local BSTR is freed at once, and the array is destroyed if the store fails.
_variant_t textArray(const wchar_t* v) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 1);
    if (!a) throw _com_error(E_OUTOFMEMORY);
    long index = 0;
    BSTR text = SysAllocString(v ? v : L"");
    HRESULT hr = SafeArrayPutElement(a, &index, text);
    SysFreeString(text);
    if (FAILED(hr)) {
        SafeArrayDestroy(a);
        throw _com_error(hr);
    }
    _variant_t r = typed(VT_ARRAY | VT_BSTR);
    V_ARRAY(&r) = a;
    return r;
}

void check(HRESULT hr) {
    if (FAILED(hr)) throw _com_error(hr);
}

void needObject(const void* object) {
    if (!object) throw _com_error(E_POINTER);
}

// IDispatch::Invoke expects the arguments last first, so {a, b} is passed as rgvarg[0] = b and
// rgvarg[1] = a.
_variant_t invoke(IDispatch* object, DISPID id, WORD kind, const argsT& args, HRESULT* successCode) {
    needObject(object);
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // A property write must name its value with DISPID_PROPERTYPUT, and it is given no result
    // variant.
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    _variant_t result;
    EXCEPINFO info = {};
    UINT argError = 0;
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params,
                                (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? nullptr : &result, &info,
                                &argError);
    if (FAILED(hr)) throw errorOf(hr, info);
    // successCode receives the succeeding HRESULT, which may be S_FALSE or another non-failing
    // code.
    if (successCode) *successCode = hr;
    return result;
}

void put(IDispatch* object, DISPID id, const _variant_t& value) { invoke(object, id, DISPATCH_PROPERTYPUT, {value}); }
void putRef(IDispatch* object, DISPID id, const _variant_t& value) {
    invoke(object, id, DISPATCH_PROPERTYPUTREF, {value});
}

// A null object or a missing interface gives null; any other QueryInterface failure throws.
IUnknown* query(IUnknown* object, const IID& iid) {
    if (!object) return nullptr;
    IUnknown* out = nullptr;
    HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&out));
    if (hr == E_NOINTERFACE) return nullptr;
    check(hr);
    return out;
}

// The reference returned by query is adopted without another AddRef, and null stays null.
dispatchPtrT queryDispatch(IUnknown* object, const IID& iid) {
    IUnknown* found = query(object, iid);
    // The interfaces of the CAD system's objects are dispatch interfaces.
    return dispatchPtrT(static_cast<IDispatch*>(found), false);
}

// Compares COM identity: asking both objects for IUnknown gives equal pointers only for one
// object. Two nulls count as the same; a single null counts as different.
bool sameObject(IUnknown* a, IUnknown* b) {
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

// A VT_DISPATCH result gets its own reference, and VT_EMPTY or VT_NULL gives null. VT_UNKNOWN is
// asked for IDispatch, and any other type, e.g. VT_I4, throws DISP_E_TYPEMISMATCH.
dispatchPtrT objectOf(const _variant_t& result) {
    VARTYPE vt = V_VT(&result);
    if (vt == VT_DISPATCH) return dispatchPtrT(V_DISPATCH(&result));
    if (vt == VT_EMPTY || vt == VT_NULL) return {};
    if (vt == VT_UNKNOWN) return queryDispatch(V_UNKNOWN(&result), IID_IDispatch);
    throw _com_error(DISP_E_TYPEMISMATCH);
}

namespace {
// Converts with VariantChangeType and no flags, throwing on failure: the text "12" to VT_I4 gives
// 12, while "abc" throws.
_variant_t changed(const _variant_t& v, VARTYPE vt) {
    _variant_t r;
    check(VariantChangeType(&r, const_cast<_variant_t*>(&v), 0, vt));
    return r;
}
}  // namespace

long toLong(const _variant_t& v) {
    _variant_t r = changed(v, VT_I4);
    return V_I4(&r);
}
double toDouble(const _variant_t& v) {
    _variant_t r = changed(v, VT_R8);
    return V_R8(&r);
}
bool toBool(const _variant_t& v) {
    _variant_t r = changed(v, VT_BOOL);
    return V_BOOL(&r) != VARIANT_FALSE;
}
_bstr_t toText(const _variant_t& v) {
    _variant_t r = changed(v, VT_BSTR);
    // The copy (true) is needed because r frees its own BSTR on return.
    return _bstr_t(V_BSTR(&r), true);
}

// --- arrays -------------------------------------------------------------

doubleArrayC::doubleArrayC(std::initializer_list<double> values)
    : doubleArrayC(values.begin(), unsigned(values.size())) {}

// Creates a zero-based vector of count doubles, filled during one locked access; a count of 0
// gives an array whose size() is 0.
doubleArrayC::doubleArrayC(const double* values, unsigned count) {
    array_ = SafeArrayCreateVector(VT_R8, 0, count);
    if (!array_) throw _com_error(E_OUTOFMEMORY);
    double* data = nullptr;
    HRESULT hr = SafeArrayAccessData(array_, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) {
        // A constructor that raises runs no destructor: the array goes here.
        reset();
        check(hr);
    }
    std::copy(values, values + count, data);
    SafeArrayUnaccessData(array_);
}

doubleArrayC::~doubleArrayC() { reset(); }

void doubleArrayC::reset() {
    if (array_) SafeArrayDestroy(array_);
    array_ = nullptr;
}

// The size is upper - lower + 1, so bounds 0 and 2 give 3, and bounds 0 and -1 give 0.
long doubleArrayC::size() const {
    if (!array_) return 0;
    long lower = 0, upper = -1;
    check(SafeArrayGetLBound(array_, 1, &lower));
    check(SafeArrayGetUBound(array_, 1, &upper));
    return upper - lower + 1;
}

// i is an offset from the lower bound, so with lower bound 1, offset 0 reads element 1. Offsets
// outside 0..size()-1 throw E_INVALIDARG.
double doubleArrayC::at(long i) const {
    if (!array_) throw _com_error(E_FAIL);
    long lower = 0;
    check(SafeArrayGetLBound(array_, 1, &lower));
    if (i < 0 || i >= size()) throw _com_error(E_INVALIDARG);
    long index = lower + i;
    double v = 0;
    check(SafeArrayGetElement(array_, &index, &v));
    return v;
}

std::vector<double> doubleArrayC::values() const {
    std::vector<double> out;
    // Each element is read through at(), which fetches the bounds again for every element.
    for (long i = 0, n = size(); i < n; ++i) out.push_back(at(i));
    return out;
}

longArrayC::~longArrayC() {
    if (array_) SafeArrayDestroy(array_);
}

// --- arrays of objects ------------------------------------------------

dispatchPtrT arrayObject(SAFEARRAY* array, LONG index) {
    // index is an absolute SAFEARRAY index, not an offset. VARIANT elements go through objectOf,
    // and IDispatch or IUnknown elements arrive with a reference that is adopted. Any other
    // element type throws.
    if (!array) throw _com_error(E_POINTER);
    VARTYPE vt = VT_EMPTY;
    check(SafeArrayGetVartype(array, &vt));
    if (vt == VT_VARIANT) {
        _variant_t element;
        check(SafeArrayGetElement(array, &index, &element));
        return objectOf(element);
    }
    if (vt != VT_DISPATCH && vt != VT_UNKNOWN) throw _com_error(DISP_E_TYPEMISMATCH);
    IUnknown* element = nullptr;
    check(SafeArrayGetElement(array, &index, &element));
    if (vt == VT_DISPATCH) return dispatchPtrT(static_cast<IDispatch*>(element), false);
    // The element's reference is held before it is asked for its dispatch,
    // which may throw.
    _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>> held(element, false);
    return queryDispatch(held, IID_IDispatch);
}

// Every index from the lower to the upper bound is read, so a single non-object element makes the
// whole call throw; a null array gives an empty list.
std::vector<dispatchPtrT> arrayObjects(SAFEARRAY* array) {
    std::vector<dispatchPtrT> out;
    if (!array) return out;
    LONG lo = 0, hi = -1;
    check(SafeArrayGetLBound(array, 1, &lo));
    check(SafeArrayGetUBound(array, 1, &hi));
    for (LONG k = lo; k <= hi; ++k) out.push_back(arrayObject(array, k));
    return out;
}

// --- calls by name ------------------------------------------------------

namespace byName {

// Unlike seCom::invoke, this never throws for COM failures. A null object gives E_POINTER, and an
// unresolved name gives its HRESULT or DISP_E_UNKNOWNNAME.
HRESULT invoke(IDispatch* object, const wchar_t* name, WORD kind, const argsT& args, _variant_t* result) {
    if (!object) return E_POINTER;
    OLECHAR* names[1] = {const_cast<OLECHAR*>(name ? name : L"")};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr != S_OK) return FAILED(hr) ? hr : DISP_E_UNKNOWNNAME;
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    bool isPut = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (isPut) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    _variant_t answer;
    EXCEPINFO info = {};
    UINT argError = 0;
    try {
        // A C++ exception out of Invoke becomes DISP_E_EXCEPTION.
        hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params, isPut ? nullptr : &answer, &info,
                            &argError);
    } catch (...) {
        hr = DISP_E_EXCEPTION;
    }
    // The error texts are freed and dropped, so only the HRESULT reports the failure.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Only exactly S_OK fills result; S_FALSE returns its code and leaves result as it was.
    if (hr == S_OK && result) *result = answer;
    return hr;
}

// A failed read gives null, but a read that yields a non-object value still throws from objectOf.
dispatchPtrT getObject(IDispatch* object, const wchar_t* name, const argsT& args) {
    _variant_t r;
    if (!get(object, name, r, args)) return {};
    return objectOf(r);
}

dispatchPtrT callObject(IDispatch* object, const wchar_t* name, const argsT& args) {
    _variant_t r;
    if (!call(object, name, r, args)) return {};
    return objectOf(r);
}

namespace {
// The result of a read changed to the type; false when either fails.
bool readAs(IDispatch* object, const wchar_t* name, const argsT& args, VARTYPE vt, _variant_t& out) {
    _variant_t r;
    if (!get(object, name, r, args)) return false;
    return SUCCEEDED(VariantChangeType(&out, &r, 0, vt));
}
}  // namespace

// out changes only on success, so the caller's default survives a failed read; a text "12" reads
// as 12.
bool getLong(IDispatch* object, const wchar_t* name, long& out, const argsT& args) {
    _variant_t r;
    if (!readAs(object, name, args, VT_I4, r)) return false;
    out = V_I4(&r);
    return true;
}

bool getDouble(IDispatch* object, const wchar_t* name, double& out, const argsT& args) {
    _variant_t r;
    if (!readAs(object, name, args, VT_R8, r)) return false;
    out = V_R8(&r);
    return true;
}

bool getText(IDispatch* object, const wchar_t* name, _bstr_t& out, const argsT& args) {
    _variant_t r;
    if (!readAs(object, name, args, VT_BSTR, r)) return false;
    out = _bstr_t(V_BSTR(&r), true);
    return true;
}

// An unreadable count gives 0, the same as an empty collection.
long count(IDispatch* collection) {
    long n = 0;
    return getLong(collection, L"Count", n) ? n : 0;
}

// The index is passed as VT_I4.
dispatchPtrT item(IDispatch* collection, long index) { return item(collection, i4(index)); }

// Only an S_OK result yields an object, and objectOf can still throw on a non-object result.
dispatchPtrT item(IDispatch* collection, const _variant_t& index) {
    _variant_t r;
    return invoke(collection, L"Item", itemKind, {index}, &r) == S_OK ? objectOf(r) : dispatchPtrT();
}

// Returns false both when the property reads false and when it cannot be read or converted.
bool flag(IDispatch* object, const wchar_t* name) {
    _variant_t r;
    if (!readAs(object, name, {}, VT_BOOL, r)) return false;
    return V_BOOL(&r) != VARIANT_FALSE;
}

}  // namespace byName

}  // namespace seCom
