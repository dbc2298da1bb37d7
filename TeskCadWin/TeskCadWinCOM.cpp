/*
 * Implements invokeHelperC. Arguments live in args as owned VARIANTs, last argument first. invoke
 * resolves the name with GetIDsOfNames, calls Invoke and stores the answer in result. takeResult
 * and queryResult then convert result to the caller's type. The header templates clear args,
 * append, invoke and finish in that order, and result keeps its value until the next invoke clears
 * it or the helper is destroyed. Conversion failures raise _com_error; the two convenience
 * functions catch it and return an empty string or 0.
 */
#include "TeskCadWinCOM.h"

#include "TeskCadCommLog.h"

namespace TeskCadWin {

namespace {

const char* const kSource = "TeskCadWin\\TeskCadWinCOM";
const char* const kInvokeSignature =
    "long __cdecl TeskCadWin::invokeHelperC::invoke(struct IDispatch *,class _bstr_t,const int &)";

// Frees what a failed Invoke left in the exception record.
void freeExceptionInfo(EXCEPINFO& info) {
    // SysFreeString accepts null, so fields that Invoke left unset need no check.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info.bstrSource = nullptr;
    info.bstrDescription = nullptr;
    info.bstrHelpFile = nullptr;
}

// A copy of the result changed to the type; _com_error when it does not
// change.
VARIANT changedResult(const VARIANT& result, VARTYPE type) {
    VARIANT changed;
    VariantInit(&changed);
    // changed owns the new value. For a string or object, the caller is the one who must release
    // it.
    HRESULT hr = VariantChangeType(&changed, const_cast<VARIANT*>(&result), 0, type);
    if (FAILED(hr)) _com_issue_error(hr);
    return changed;
}

}  // namespace

invokeHelperC::invokeHelperC() { VariantInit(&result); }

invokeHelperC::~invokeHelperC() {
    clearArguments();
    VariantClear(&result);
}

void invokeHelperC::clearArguments() {
    // VariantClear releases the strings and references each argument owns; clear then empties the
    // list while keeping its capacity.
    for (VARIANT& v : args) VariantClear(&v);
    args.clear();
}

void invokeHelperC::appendVariant(const VARIANT& value) {
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopy duplicates a BSTR and adds a reference to an interface, so each argument owns
    // its value independently of the caller's variant.
    HRESULT hr = VariantCopy(&copy, const_cast<VARIANT*>(&value));
    if (FAILED(hr)) _com_issue_error(hr);
    args.push_back(copy);
}

void invokeHelperC::addArgument(long value) { appendArgument(value); }

long invokeHelperC::invoke(IDispatch* object, const _bstr_t& name, const int& kind) {
    // The whole call runs inside logTracedCallT, which is given the frame data, and the lambda's
    // long becomes invoke's return value.
    return logTracedCallT(kSource, kInvokeSignature, __LINE__, "invoke(obj,fncName,fncType)", logLevelTrace, [&] {
        logChannelS& channel = codetrackChannel();
        if (logChannelAllows(channel, logLevelTrace))
            logChannelWrite(channel, unsigned(logLevelTrace), kSource, kInvokeSignature, __LINE__,
                            mzComStringC("Function Name:") + mzComStringC(name));
        if (!object) return long(E_POINTER);

        // An empty _bstr_t can hold a null pointer, so a literal empty string is passed instead;
        // GetIDsOfNames always receives a string.
        OLECHAR* names[1] = {name.length() ? static_cast<OLECHAR*>(name) : const_cast<OLECHAR*>(L"")};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        // Any lookup result other than S_OK, such as an unknown name, is returned as it is and
        // Invoke is never called.
        if (hr != S_OK) return long(hr);

        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{};
        // args is already last-first, which is the order DISPPARAMS expects, so it is passed
        // without reordering.
        parameters.rgvarg = args.empty() ? nullptr : args.data();
        parameters.cArgs = UINT(args.size());
        if (kind == kPropertyPut && !args.empty()) {
            // The value of a put is the first element, named; any further
            // elements are the property's index arguments.
            parameters.rgdispidNamedArgs = &putId;
            parameters.cNamedArgs = 1;
        }
        // The previous value is released before Invoke writes into result.
        VariantClear(&result);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        try {
            hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, WORD(kind), &parameters, &result, &exception,
                                &argumentError);
        } catch (...) {
            if (logChannelAllows(channel, logLevelTrace))
                logChannelWrite(channel, unsigned(logLevelTrace), kSource, kInvokeSignature, __LINE__,
                                mzComStringC("exception"));
            // A C++ exception thrown through Invoke is turned into DISP_E_EXCEPTION, after a trace
            // record when the channel allows it.
            hr = DISP_E_EXCEPTION;
        }
        // The record is freed on every path; its texts are never passed to the caller.
        freeExceptionInfo(exception);
        return long(hr);
    });
}

// ---------------------------------------------------------------------------
// Results.

void invokeHelperC::takeResult(long& out) {
    if (V_VT(&result) == VT_I4) {
        out = V_I4(&result);
        return;
    }
    // Any other type is converted. For example, a BSTR "42" becomes 42, while text that is not a
    // number raises _com_error.
    VARIANT changed = changedResult(result, VT_I4);
    out = V_I4(&changed);
}

void invokeHelperC::takeResult(int& out) {
    if (V_VT(&result) == VT_INT) {
        out = V_INT(&result);
        return;
    }
    VARIANT changed = changedResult(result, VT_INT);
    out = V_INT(&changed);
}

void invokeHelperC::takeResult(short& out) {
    if (V_VT(&result) == VT_I2) {
        out = V_I2(&result);
        return;
    }
    VARIANT changed = changedResult(result, VT_I2);
    out = V_I2(&changed);
}

void invokeHelperC::takeResult(_bstr_t& out) {
    if (V_VT(&result) == VT_BSTR) {
        // true copies the string, so result keeps its own copy and out owns another.
        out = _bstr_t(V_BSTR(&result), true);
        return;
    }
    VARIANT changed = changedResult(result, VT_BSTR);
    out = _bstr_t(V_BSTR(&changed), false);  // takes the changed copy's string
}

void invokeHelperC::takeResult(VARIANT& out) {
    // VariantCopy first clears what out held, which is why out must already be initialised.
    HRESULT hr = VariantCopy(&out, &result);
    if (FAILED(hr)) _com_issue_error(hr);
}

IUnknown* invokeHelperC::queryResult(const IID& iid) {
    // The pointer is asked only when there is one: a null dispatch answers
    // nothing.
    auto ask = [&](IUnknown* object, IUnknown*& found) -> HRESULT {
        found = nullptr;
        if (!object) return E_NOINTERFACE;
        void* answer = nullptr;
        HRESULT hr = object->QueryInterface(iid, &answer);
        if (SUCCEEDED(hr)) found = static_cast<IUnknown*>(answer);
        return hr;
    };
    IUnknown* found = nullptr;
    HRESULT hr;
    if (V_VT(&result) == VT_EMPTY) {
        // An empty result still returns null as success.
        hr = E_NOINTERFACE;  // no object at all
    } else if (V_VT(&result) == VT_DISPATCH || V_VT(&result) == VT_UNKNOWN) {
        hr = ask(V_VT(&result) == VT_DISPATCH ? V_DISPATCH(&result) : V_UNKNOWN(&result), found);
    } else {
        // The result is first changed to VT_DISPATCH and asked; only when that object lacks the
        // interface is it changed to VT_UNKNOWN and asked again. A change that fails raises
        // _com_error from changedResult.
        VARIANT changed = changedResult(result, VT_DISPATCH);
        hr = ask(V_DISPATCH(&changed), found);
        VariantClear(&changed);
        if (hr == E_NOINTERFACE) {
            changed = changedResult(result, VT_UNKNOWN);
            hr = ask(V_UNKNOWN(&changed), found);
            VariantClear(&changed);
        }
    }
    // A missing interface gives null without an error; every other failed HRESULT raises
    // _com_error.
    if (hr == E_NOINTERFACE) return nullptr;
    if (FAILED(hr)) _com_issue_error(hr);
    return found;
}

// ---------------------------------------------------------------------------
// Convenience functions.

_bstr_t getDispatchName(IDispatch* object) {
    if (!object) return _bstr_t(L"");
    try {
        invokeHelperC helper;
        _bstr_t name;
        // A nonzero status and a _com_error from converting "Name" both end in the empty string.
        if (helper.getProperty(object, L"Name", name) == 0) return name;
    } catch (const _com_error&) {
    }
    return _bstr_t(L"");
}

long getDispatchType(IDispatch* object) {
    if (!object) return 0;
    try {
        invokeHelperC helper;
        long type = 0;
        // As with the name, both failure routes give 0, so 0 cannot be told apart from a real type
        // 0.
        if (helper.getProperty(object, L"Type", type) == 0) return type;
    } catch (const _com_error&) {
    }
    return 0;
}

}  // namespace TeskCadWin
