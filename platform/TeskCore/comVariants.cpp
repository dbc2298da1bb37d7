// The crossing of values and objects between the stand-in and COM (see
// comVariants.h).
#include "comVariants.h"

#include <mutex>
#include <vector>

#include "comObject.h"
#include "scriptObjects.h"
#include "serviceObjects.h"

namespace teskcore {

namespace {

// Asked of a COM object to learn whether it is one of the facades below;
// answered with the facade itself.
const IID kFacadeId = {0x6a1f3c52, 0x9d0e, 0x4b7a, {0x8e, 0x21, 0x5c, 0x37, 0xd4, 0x90, 0xa1, 0x6b}};

// A new value of the variant service holding the text (owned by the caller).
mzVarH newTextValue(const wchar_t* text) {
    // The cell starts with a null handle, so the handle read back afterwards is the value
    // setResultString stored; a null text is passed on as the empty string.
    mzVariantCellS cell{nullptr};
    setResultString(&cell, text ? text : L"");
    return cell.handle;
}

// Shared cleanup for handles that may still be null when a step before them failed.
void releaseComValue(mzVarH& value) {
    if (value) theVariantService()->release(&value);
}

// A list of the variant service from a one-dimensional array of VARIANTs
// (owned by the caller; null when the array has another form).
mzVarH listValue(SAFEARRAY* array, comObjectFormI* form) {
    // Only a one-dimensional array whose elements are VARIANTs becomes a list; an array of VT_I4,
    // or a two-dimensional one, gives null, and fromComVariant then returns 1.
    if (!array || SafeArrayGetDim(array) != 1) return nullptr;
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT) return nullptr;
    // The bounds are inclusive: a lower bound of 1 and an upper of 3 read elements 1, 2 and 3, in
    // that order.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    mzIVariantArrayService* lists = theVariantArrayService();
    mzVariantArrayCellS list{nullptr};
    if (lists->createEmpty(&list.handle) != 0) return nullptr;
    bool ok = true;
    // Stops at the first element that cannot be read, converted or appended; the element VARIANT
    // and the converted cell are cleared on every pass, failed or not.
    for (LONG i = low; ok && i <= high; ++i) {
        VARIANT element;
        VariantInit(&element);
        mzVariantCellS cell{nullptr};
        ok = SUCCEEDED(SafeArrayGetElement(array, &i, &element)) && fromComVariant(element, &cell, form) == 0 &&
             lists->append(list.handle, &cell) == 0;
        VariantClear(&element);
        releaseComValue(cell.handle);
    }
    // Only a list whose every element was converted becomes a value; the working list handle is
    // released either way.
    mzVarH out = nullptr;
    if (ok) theVariantService()->createList(&list, &out);
    lists->release(&list.handle);
    return out;
}

// A list value becomes a zero-based VARIANT array; a value that is not a list gives E_INVALIDARG
// and leaves out as the caller passed it.
HRESULT listVariant(mzVarH value, VARIANT* out, comObjectFormI* form) {
    mzVariantArrayCellS list{nullptr};
    if (theVariantService()->getList(value, &list) != 0) return E_INVALIDARG;
    mzIVariantArrayService* lists = theVariantArrayService();
    unsigned size = 0;
    lists->size(list.handle, &size);
    // A list of size 0 gives an empty vector, so the loop below does not run.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(size));
    HRESULT hr = array ? S_OK : E_OUTOFMEMORY;
    for (LONG i = 0; SUCCEEDED(hr) && i < LONG(size); ++i) {
        mzVarH element = nullptr;
        VARIANT v;
        VariantInit(&v);
        // Elements go through toComVariant, so a nested list becomes a nested array; v is cleared
        // after the put because SafeArrayPutElement stores its own copy.
        hr = lists->getElement(list.handle, int(i), &element) == 0 ? toComVariant(element, &v, form) : E_FAIL;
        if (SUCCEEDED(hr)) hr = SafeArrayPutElement(array, &i, &v);
        VariantClear(&v);
        releaseComValue(element);
    }
    lists->release(&list.handle);
    // On failure the partly filled array is destroyed and out is not set.
    if (FAILED(hr)) {
        if (array) SafeArrayDestroy(array);
        return hr;
    }
    V_VT(out) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(out) = array;
    return S_OK;
}

// The stand-in object a COM object stands for: the object of a facade, or
// what the form makes of any other COM object, without a form a new wrapper
// around it (one reference for the caller).
mzIUnknown* objectFor(IUnknown* unknown, comObjectFormI* form);

// A COM IDispatch over an object of the stand-in called by name. Names get
// their DISPIDs in the order they are first asked for; whether the object
// knows a name shows when it is called.
class comFacadeC final : public dispatchObjectC {
public:
    // The facade holds a reference to the object and, through holdForm, the form for as long as it
    // lives; the destructor gives both back.
    comFacadeC(mzIUnknown* object, comObjectFormI* form) : object_(object), form_(form) {
        object_->AddRef();
        if (form_) form_->holdForm();
    }

    mzIUnknown* object() const { return object_; }

    // Only the first name is looked up, without regard to case, and its DISPID is its position
    // plus 1: asking "Foo" then "bar" then "foo" gives 1, 2 and 1. Ids start at 1, so none equals
    // DISPID_VALUE.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        {
            std::lock_guard<std::mutex> hold(lock_);
            size_t i = 0;
            while (i < names_.size() && _wcsicmp(names_[i].c_str(), names[0]) != 0) ++i;
            if (i == names_.size()) names_.push_back(names[0]);
            ids[0] = DISPID(i + 1);
        }
        // Named arguments are not passed on.
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        // With more than one name the first still gets its id, but the call reports
        // DISP_E_UNKNOWNNAME for the rest.
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override {
        // The name is copied while the lock is held, because another thread's GetIDsOfNames can
        // grow names_ and move its strings.
        std::wstring name;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (id == DISPID_VALUE)
                name.clear();  // the default member: the call with the empty name
            else if (id < 1 || size_t(id) > names_.size())
                return DISP_E_MEMBERNOTFOUND;
            else
                name = names_[size_t(id - 1)];
        }
        // A C++ exception must not cross the COM boundary, so any throw from the call becomes
        // DISP_E_EXCEPTION with a generic description.
        try {
            return call(name, kind, params, result, info);
        } catch (...) {
            fail(info, L"the call of " + name + L" failed");
            return DISP_E_EXCEPTION;
        }
    }

private:
    HRESULT call(const std::wstring& name, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info) {
        // A putref is passed on as a put, and the method and get bits pass through as they are.
        unsigned flags = kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT);
        if (kind & DISPATCH_PROPERTYPUTREF) flags |= DISPATCH_PROPERTYPUT;
        mzIUnknown* callee = nullptr;
        // An object without the mzIDispatch interface answers every name as not found.
        if (object_->QueryInterface(mzIIDS("mzIDispatch"), &callee) != 0 || !callee) return DISP_E_MEMBERNOTFOUND;
        // DISPPARAMS hold the last argument first.
        mzIVariantArrayService* lists = theVariantArrayService();
        mzVariantArrayCellS list{nullptr};
        lists->createEmpty(&list.handle);
        HRESULT hr = S_OK;
        // Counting down from cArgs appends rgvarg[cArgs-1], the first argument, first: for f(a, b)
        // rgvarg holds {b, a} and the list becomes [a, b]. A failed conversion stops the loop and
        // skips the call.
        for (UINT i = params ? params->cArgs : 0; SUCCEEDED(hr) && i > 0; --i) {
            mzVariantCellS cell{nullptr};
            if (fromComVariant(params->rgvarg[i - 1], &cell, form_) != 0 || lists->append(list.handle, &cell) != 0)
                hr = DISP_E_TYPEMISMATCH;
            releaseComValue(cell.handle);
        }
        mzStringCellS method{nullptr};
        mzVariantCellS value{nullptr};
        mzIUnknown* exception = nullptr;
        if (SUCCEEDED(hr)) {
            setCellText(&method, name);
            // A failed call that left an exception object or a description is reported as
            // DISP_E_EXCEPTION; a bare failure is reported as an unknown member.
            if (static_cast<dispatchLikeI*>(callee)->invokeByName(&method, flags, &list, &value, &exception) != 0) {
                std::wstring description = exceptionDescription(exception);
                if (exception || !description.empty()) {
                    fail(info, description.empty() ? name + L" failed" : description);
                    hr = DISP_E_EXCEPTION;
                } else {
                    hr = DISP_E_MEMBERNOTFOUND;
                }
            } else if (result) {
                // The value is converted only when the COM caller asked for a result.
                hr = toComVariant(value.handle, result, form_);
            }
        }
        // Everything taken in call is released on every path, after the result has been converted.
        if (exception) exception->Release();
        releaseComValue(value.handle);
        if (method.handle) theStringService()->release(&method.handle);
        lists->release(&list.handle);
        callee->Release();
        return hr;
    }

    // The EXCEPINFO is zeroed before it is filled; its BSTR belongs to the COM caller.
    static void fail(EXCEPINFO* info, const std::wstring& description) {
        if (!info) return;
        *info = EXCEPINFO{};
        info->scode = E_FAIL;
        info->bstrDescription = SysAllocString(description.c_str());
    }

    ~comFacadeC() override {
        object_->Release();
        if (form_) form_->releaseForm();
    }
    // Lets objectFor recognise a facade by asking for kFacadeId.
    bool answers(REFIID id) const override { return id == kFacadeId; }

    mzIUnknown* object_;
    comObjectFormI* form_;
    std::mutex lock_;
    std::vector<std::wstring> names_;
};

mzIUnknown* objectFor(IUnknown* unknown, comObjectFormI* form) {
    comFacadeC* facade = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(kFacadeId, reinterpret_cast<void**>(&facade))) && facade) {
        mzIUnknown* object = facade->object();
        object->AddRef();
        facade->Release();
        return object;
    }
    IDispatch* dispatch = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return nullptr;
    mzIUnknown* made = nullptr;
    // The form hands back an object that already carries the caller's reference; a new wrapper
    // starts at count 0, so it is given that reference here.
    if (form) {
        made = form->objectFor(dispatch);
    } else {
        made = newComDispatchWrapper(dispatch);
        made->AddRef();
    }
    dispatch->Release();
    return made;
}

}  // namespace

// Empty when there is no exception, or when it does not answer mzIException.
std::wstring exceptionDescription(mzIUnknown* exception) {
    mzIUnknown* shape = nullptr;
    if (!exception || exception->QueryInterface(mzIIDS("mzIException"), &shape) != 0 || !shape) return {};
    mzStringCellS text{nullptr};
    static_cast<exceptionShapeI*>(shape)->getDescription(&text);
    std::wstring description = cellText(&text);
    if (text.handle) theStringService()->release(&text.handle);
    shape->Release();
    return description;
}

IDispatch* comFacadeFor(mzIUnknown* object, comObjectFormI* form) {
    if (!object) return nullptr;
    // The facade starts at count 0, so this AddRef is the caller's reference.
    IDispatch* facade = new comFacadeC(object, form);
    facade->AddRef();
    return facade;
}

HRESULT toComVariant(mzVarH value, VARIANT* out, comObjectFormI* form) {
    if (!out) return E_POINTER;
    // Initialising first means every early return leaves out as a valid VT_EMPTY; a null handle,
    // or one whose kind cannot be read, is S_OK with an empty VARIANT.
    VariantInit(out);
    mzIVariantService* variants = theVariantService();
    int kind = 0;
    if (!value || variants->kind(value, &kind) != 0) return S_OK;
    switch (kind) {
    case 0:
        return S_OK;
    case 1: {
        bool b = false;
        variants->getBool(value, &b);
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case 2:
        V_VT(out) = VT_I4;
        // The type is set before the read, so a failed read returns E_FAIL with out already marked
        // VT_I4.
        return variants->getInt(value, reinterpret_cast<int*>(&V_I4(out))) == 0 ? S_OK : E_FAIL;
    case 3:
        V_VT(out) = VT_R8;
        return variants->getDouble(value, &V_R8(out)) == 0 ? S_OK : E_FAIL;
    case 9: {
        // 64-bit integers as doubles: the scripts have no 64-bit type.
        int64_t n = 0;
        // Above 2^53 the double is not exact: 2^53 + 1 comes out as 2^53.
        variants->getInt64(value, &n);
        V_VT(out) = VT_R8;
        V_R8(out) = double(n);
        return S_OK;
    }
    case 4: {
        mzStringCellS text{nullptr};
        variants->getString(value, &text);
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = SysAllocString(cellText(&text).c_str());
        if (text.handle) theStringService()->release(&text.handle);
        return V_BSTR(out) ? S_OK : E_OUTOFMEMORY;
    }
    case 5:
        return listVariant(value, out, form);
    case 6: {
        mzIUnknown* object = nullptr;
        variants->getObject(value, &object);
        V_VT(out) = VT_DISPATCH;
        V_DISPATCH(out) = nullptr;
        if (!object) return S_OK;
        // A wrapper gives back the COM object it holds, then a script object's dispatch is tried,
        // and only then is a new facade made; the facade takes its own reference, so the one from
        // getObject is released here.
        IDispatch* inner = wrappedDispatch(object);
        if (!inner) inner = scriptObjectDispatch(object);
        V_DISPATCH(out) = inner ? inner : comFacadeFor(object, form);
        object->Release();
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toComArguments(const callArgumentsC& arguments, std::vector<VARIANT>& out, comObjectFormI* form) {
    const int n = arguments.count();
    // Every slot is initialised first, so clearing all of them on failure is valid even for slots
    // not yet filled.
    out.assign(static_cast<size_t>(n), VARIANT{});
    for (VARIANT& v : out) VariantInit(&v);
    HRESULT hr = S_OK;
    for (int i = 0; SUCCEEDED(hr) && i < n; ++i) {
        mzVarH value = arguments.copy(i);
        // Argument i goes to slot n-1-i: with three arguments, the first lands in out[2], as
        // DISPPARAMS expect.
        hr = toComVariant(value, &out[size_t(n - 1 - i)], form);
        if (value) theVariantService()->release(&value);
    }
    // A failure clears the VARIANTs already converted too, so the caller gets none half-filled.
    if (FAILED(hr))
        for (VARIANT& v : out) VariantClear(&v);
    return hr;
}

unsigned fromComVariant(const VARIANT& source, mzVariantCellS* result, comObjectFormI* form) {
    if (!result) return 1;
    VARIANT value;
    VariantInit(&value);
    // VariantCopyInd follows a VT_BYREF, so a by-reference argument is read as its value; the copy
    // is cleared at the end.
    if (FAILED(VariantCopyInd(&value, const_cast<VARIANT*>(&source)))) return 1;
    mzIVariantService* variants = theVariantService();
    mzVarH made = nullptr;
    VARIANT changed;
    VariantInit(&changed);
    switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_NULL:
        variants->createEmpty(&made);
        break;
    case VT_BOOL:
        variants->createBool(V_BOOL(&value) != VARIANT_FALSE, &made);
        break;
    case VT_BSTR:
        made = newTextValue(V_BSTR(&value));
        break;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
        // Integers as int while they fit, else as double.
        if (SUCCEEDED(VariantChangeType(&changed, &value, 0, VT_I4))) {
            int n = int(V_I4(&changed));
            variants->createInt(&n, &made);
            break;
        }
        [[fallthrough]];
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
        // changed is cleared before it is reused, whether the integer attempt failed or the case
        // was entered directly.
        VariantClear(&changed);
        if (SUCCEEDED(VariantChangeType(&changed, &value, 0, VT_R8))) variants->createDouble(&V_R8(&changed), &made);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* unknown = V_VT(&value) == VT_DISPATCH ? V_DISPATCH(&value) : V_UNKNOWN(&value);
        mzIUnknown* object = unknown ? objectFor(unknown, form) : nullptr;
        if (!unknown || object) variants->createObject(object, &made);
        if (object) object->Release();
        break;
    }
    default:
        // Arrays go through listValue, and any other type leaves made null, which returns 1 with
        // the cell untouched.
        if (V_VT(&value) & VT_ARRAY) made = listValue(V_ARRAY(&value), form);
        break;
    }
    VariantClear(&changed);
    VariantClear(&value);
    if (!made) return 1;
    // When the cell already holds a handle, the new value is assigned into it and then released,
    // and rc is the result of that assign; otherwise the cell takes over the new value and rc is
    // 0.
    unsigned rc = result->handle ? variants->assign(result->handle, made) : 0;
    if (result->handle)
        releaseComValue(made);
    else
        result->handle = made;
    return rc;
}

}  // namespace teskcore
