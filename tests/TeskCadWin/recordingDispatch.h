// A COM object for the tests of calls by name: it answers the names it is
// given, records every name lookup and invocation (locale, flags, each
// argument's type and value, the named arguments) and answers with the
// result set for the name, or fails in the way set for it.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace wintest {

// A variant as "<type>:<value>", e.g. "VT_INT:1", "VT_BSTR:s", "VT_BOOL:-1".
inline std::string describe(const VARIANT& v) {
    // Each numeric case formats into this buffer and returns it as a std::string, so the caller
    // gets its own copy of the text.
    char text[128];
    switch (V_VT(&v)) {
    case VT_EMPTY:
        return "VT_EMPTY";
    case VT_INT:
        std::snprintf(text, sizeof text, "VT_INT:%d", V_INT(&v));
        return text;
    case VT_I4:
        // V_I4 is cast to long to match %ld, and the I2 and BOOL cases widen to int for %d.
        // VARIANT_TRUE is -1, so a true flag reads "VT_BOOL:-1".
        std::snprintf(text, sizeof text, "VT_I4:%ld", long(V_I4(&v)));
        return text;
    case VT_I2:
        std::snprintf(text, sizeof text, "VT_I2:%d", int(V_I2(&v)));
        return text;
    case VT_R8:
        // %g drops trailing zeros: 12.5 gives "VT_R8:12.5" and 5.0 gives "VT_R8:5".
        std::snprintf(text, sizeof text, "VT_R8:%g", V_R8(&v));
        return text;
    case VT_BOOL:
        std::snprintf(text, sizeof text, "VT_BOOL:%d", int(V_BOOL(&v)));
        return text;
    case VT_BSTR: {
        // A null BSTR gives just "VT_BSTR:". Otherwise each wide character is cast to char, so
        // L"s" gives "VT_BSTR:s".
        std::string s = "VT_BSTR:";
        if (V_BSTR(&v))
            for (const wchar_t* c = V_BSTR(&v); *c; ++c) s += char(*c);
        return s;
    }
    case VT_DISPATCH:
        std::snprintf(text, sizeof text, "VT_DISPATCH:%p", static_cast<void*>(V_DISPATCH(&v)));
        return text;
    default:
        // Any other type shows only its VARTYPE number; for example VT_UNKNOWN, which is 13, gives
        // "VT_13".
        std::snprintf(text, sizeof text, "VT_%d", int(V_VT(&v)));
        return text;
    }
}

// Lookups and invocations are only appended to lookupLocales_ and invocations_. The answers come
// from names_, results_ and failures_, which the test fills beforehand.
class recordingDispatchC : public IDispatch {
public:
    // With none, Invoke answers normally. withExceptionInfo fills the caller's EXCEPINFO and
    // returns DISP_E_EXCEPTION. throwing throws std::runtime_error out of Invoke.
    enum failureE { none, withExceptionInfo, throwing };

    // One entry per Invoke call. It is pushed before any failure is applied, so failing and
    // throwing calls are recorded too.
    struct invocationS {
        DISPID id;
        LCID locale;
        WORD flags;
        // IDispatch passes positional arguments last-first, so for a call f(a, b) arguments[0]
        // describes b.
        std::vector<std::string> arguments;  // as rgvarg holds them
        std::vector<DISPID> named;
        // These flags record whether the caller passed non-null result and EXCEPINFO pointers, not
        // what was written into them.
        bool receivedResult;
        bool receivedExceptionInfo;
    };

    recordingDispatchC() = default;
    ~recordingDispatchC() {
        // results_ owns its VARIANTs, so any BSTR or interface in them is released here.
        for (auto& entry : results_) VariantClear(&entry.second);
    }
    // Copying is deleted because a copy would clear the same stored VARIANTs a second time.
    recordingDispatchC(const recordingDispatchC&) = delete;
    recordingDispatchC& operator=(const recordingDispatchC&) = delete;

    // The object answers the name (any letter case) with the identifier.
    void answerName(const wchar_t* name, DISPID id) { names_[lowered(name)] = id; }
    // The invocation of the identifier gives a copy of the value.
    void setResult(DISPID id, const VARIANT& value) {
        // The copy is made before the old value is cleared. A new map entry is value-initialised,
        // so VT_EMPTY makes the VariantClear on it harmless.
        VARIANT copy;
        VariantInit(&copy);
        VariantCopy(&copy, const_cast<VARIANT*>(&value));
        VariantClear(&results_[id]);
        results_[id] = copy;
    }
    // A failure stays set until it is overwritten; setting none makes the identifier answer
    // normally again.
    void setFailure(DISPID id, failureE failure) { failures_[id] = failure; }
    // The size of the description a failing invocation leaves (characters).
    void setDescriptionLength(UINT length) { descriptionLength_ = length; }

    const std::vector<LCID>& lookupLocales() const { return lookupLocales_; }
    const std::vector<invocationS>& invocations() const { return invocations_; }
    // A test compares this count before and after a call to check that each AddRef had its
    // Release.
    LONG references() const { return count_; }

    // IUnknown: the object lives on the test's stack; the count is only
    // watched.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // A null out pointer is refused before anything is written.
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown and IDispatch both yield the same IDispatch pointer, so identity comparisons
        // between them hold.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    // Release only decrements. The object is never deleted here, even when the count reaches 0.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count_)); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // Reporting no type information leaves GetIDsOfNames as the only way to find identifiers.
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        // The locale is recorded before the arguments are checked, so rejected lookups also appear
        // in lookupLocales().
        lookupLocales_.push_back(locale);
        // Only single-name lookups are accepted; asking for a member name together with argument
        // names gives E_INVALIDARG.
        if (!names || !ids || count != 1) return E_INVALIDARG;
        auto found = names_.find(lowered(names[0]));
        if (found == names_.end()) {
            // An unknown name sets DISPID_UNKNOWN in ids[0] as well as returning
            // DISP_E_UNKNOWNNAME.
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = found->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        invocationS call{id, locale, flags, {}, {}, result != nullptr, exception != nullptr};
        if (parameters) {
            for (UINT i = 0; i < parameters->cArgs; ++i) call.arguments.push_back(describe(parameters->rgvarg[i]));
            for (UINT i = 0; i < parameters->cNamedArgs; ++i) call.named.push_back(parameters->rgdispidNamedArgs[i]);
        }
        invocations_.push_back(call);
        // count() is checked first so that operator[] does not insert entries for identifiers that
        // have no failure set.
        failureE failure = failures_.count(id) ? failures_[id] : none;
        if (failure == throwing) throw std::runtime_error("the object failed");
        if (failure == withExceptionInfo) {
            // Without an EXCEPINFO the caller gets only DISP_E_EXCEPTION. When one is given, the
            // three BSTRs pass to the caller, who must free them.
            if (exception) {
                exception->bstrSource = SysAllocString(L"Recorder");
                // SysAllocStringLen with a null source leaves the characters unset. wmemset fills
                // them, so the default length 16 gives sixteen 'x' characters.
                exception->bstrDescription = SysAllocStringLen(nullptr, descriptionLength_);
                if (exception->bstrDescription) wmemset(exception->bstrDescription, L'x', descriptionLength_);
                exception->bstrHelpFile = SysAllocString(L"recorder.hlp");
                exception->scode = E_FAIL;
            }
            return DISP_E_EXCEPTION;
        }
        // VariantCopy frees the destination first, so the caller's result must be initialised.
        // With no result set, S_OK leaves *result untouched.
        if (result) {
            auto found = results_.find(id);
            if (found != results_.end()) return VariantCopy(result, &found->second);
        }
        return S_OK;
    }

private:
    static std::wstring lowered(const wchar_t* text) {
        // A null name becomes an empty key. Each character is lowered with towlower, so lookups
        // ignore letter case.
        std::wstring s = text ? text : L"";
        for (wchar_t& c : s) c = wchar_t(towlower(c));
        return s;
    }

    // The count is volatile LONG as the Interlocked functions require.
    volatile LONG count_ = 0;
    std::map<std::wstring, DISPID> names_;
    std::map<DISPID, VARIANT> results_;
    std::map<DISPID, failureE> failures_;
    // Used only when a withExceptionInfo failure fills an EXCEPINFO; it defaults to 16 characters.
    UINT descriptionLength_ = 16;
    std::vector<LCID> lookupLocales_;
    std::vector<invocationS> invocations_;
};

// An object that answers IUnknown only.
class plainUnknownC : public IUnknown {
public:
    // Only IUnknown is answered. A caller asking this object for IDispatch gets E_NOINTERFACE,
    // which lets tests pass an object that cannot be called by name.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count_)); }
    LONG references() const { return count_; }

private:
    volatile LONG count_ = 0;
};

}  // namespace wintest
