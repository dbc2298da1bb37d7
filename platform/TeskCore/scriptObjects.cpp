// Script objects: VBScript objects as objects of the engine (see
// scriptObjects.h).
#include "scriptObjects.h"

#include <dispex.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "comVariants.h"
#include "scriptTestItem.h"
#include "serviceObjects.h"

namespace teskcore {

namespace {

// IDispatchEx, through which the engine's class objects answer names.
const IID kDispatchEx = {0xa6ef9860, 0xc720, 0x11d0, {0x93, 0x37, 0x00, 0xa0, 0xc9, 0x0d, 0xca, 0xa9}};

std::mutex switchLock;
std::set<std::string> silentFailures;  // lower case

bool failsSilently(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = mzIIDS::foldCase(c);
    std::lock_guard<std::mutex> hold(switchLock);
    return silentFailures.count(folded) != 0;
}

std::wstring hexCode(HRESULT hr) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

class scriptObjectC;

// The live script objects: by the identity (IUnknown) of their VBScript
// object, and by their own address. A count reaches 0 under the lock, so
// that a lookup never revives an object being deleted.
std::mutex scriptRegistryLock;
std::map<IUnknown*, scriptObjectC*> byIdentity;
std::set<const void*> liveScriptObjects;

// One host with the code of a test; lives while a script object or a facade
// made for them needs it.
class scriptSessionC final : public comObjectFormI {
public:
    testedScriptC script;

    mzIUnknown* objectFor(IDispatch* dispatch) override;
    void holdForm() override { ++count_; }
    void releaseForm() override {
        if (--count_ == 0) delete this;
    }

private:
    std::atomic<long> count_{0};
};

class scriptObjectC final : public dispatchLikeI {
public:
    // Registered under the identity (the caller holds the lock).
    scriptObjectC(IDispatch* dispatch, IUnknown* identity, scriptSessionC* session)
        : dispatch_(dispatch), identity_(identity), session_(session) {
        dispatch_->AddRef();
        identity_->AddRef();
        session_->holdForm();
        byIdentity[identity_] = this;
        liveScriptObjects.insert(static_cast<mzIUnknown*>(this));
    }

    IDispatch* dispatch() const { return dispatch_; }

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName("mzIDispatch")) {
            storeObject(cell, this);
            return 0;
        }
        return 1;
    }
    int AddRef() override { return ++count_; }
    int Release() override {
        int n;
        {
            std::lock_guard<std::mutex> hold(scriptRegistryLock);
            n = --count_;
            if (n == 0) {
                byIdentity.erase(identity_);
                liveScriptObjects.erase(static_cast<mzIUnknown*>(this));
            }
        }
        if (n == 0) delete this;
        return n;
    }
    // Under the registry lock: one more reference for a lookup.
    void addRefLocked() { ++count_; }

    unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                          mzVariantCellS* result, mzIUnknown** exception) override {
        AddRef();  // alive, with its host, while the call runs
        const std::wstring method = cellText(name);
        const std::string operation = narrowText(method);
        callArgumentsC values(arguments);
        std::wstring text = std::to_wstring(flags);
        for (int i = 0; i < values.count(); ++i) {
            mzVarH value = values.copy(i);
            text += L"|" + scriptValueText(value);
            if (value) theVariantService()->release(&value);
        }
        journalCall(operation, static_cast<mzIUnknown*>(this), text, 0);
        unsigned rc = 0;
        if (!failsSilently(operation)) {
            std::wstring source, description;
            rc = call(method, flags, values, result, source, description);
            if (rc != 0) storeException(exception, source.empty() ? L"VBScript" : source, description);
        } else {
            rc = 1;
        }
        Release();
        return rc;
    }

private:
    ~scriptObjectC() {
        dispatch_->Release();
        identity_->Release();
        session_->releaseForm();
    }

    unsigned call(const std::wstring& method, unsigned flags, const callArgumentsC& values, mzVariantCellS* result,
                  std::wstring& source, std::wstring& description) {
        DISPID id = DISPID_VALUE;
        if (!method.empty() && !memberId(method, id)) {
            description = L"Object doesn't support this property or method: '" + method + L"'";
            return 1;
        }
        const int n = values.count();
        std::vector<VARIANT> params;
        HRESULT hr = toComArguments(values, params, session_);
        if (FAILED(hr)) {
            description = L"an argument of " + method + L" has no script form";
            return 1;
        }
        DISPPARAMS list{params.empty() ? nullptr : params.data(), nullptr, UINT(n), 0};
        DISPID named = DISPID_PROPERTYPUT;
        WORD kind = WORD(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET));
        if (flags & 4) {
            // An object is set (Property Set), any other value let.
            const bool object = n > 0 && V_VT(&params[0]) == VT_DISPATCH && V_DISPATCH(&params[0]);
            kind = object ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
            list.rgdispidNamedArgs = &named;
            list.cNamedArgs = 1;
        } else if (kind == 0) {
            kind = DISPATCH_METHOD;
        }
        VARIANT answer;
        VariantInit(&answer);
        EXCEPINFO info{};
        scriptErrorS reported;
        session_->script.host().takeReported(reported);  // nothing left from before
        try {
            hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &list, (flags & 4) ? nullptr : &answer,
                                   &info, nullptr);
        } catch (...) {
            hr = E_UNEXPECTED;
        }
        for (VARIANT& v : params) VariantClear(&v);
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        if (info.bstrDescription) description.assign(info.bstrDescription, SysStringLen(info.bstrDescription));
        if (info.bstrSource) source.assign(info.bstrSource, SysStringLen(info.bstrSource));
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        if (FAILED(hr)) {
            VariantClear(&answer);
            // An error raised in the script is reported to the host.
            if (description.empty() && session_->script.host().takeReported(reported)) {
                description = reported.description;
                source = reported.source;
            }
            if (description.empty())
                description = (method.empty() ? std::wstring(L"the default member") : method) + L" failed (" +
                              hexCode(hr) + L")";
            return 1;
        }
        source.clear();
        description.clear();
        unsigned rc = 0;
        if (!(flags & 4) && result && fromComVariant(answer, result, session_) != 0) {
            description = L"the answer of " + method + L" has no form in the variant service";
            rc = 1;
        }
        VariantClear(&answer);
        return rc;
    }

    // The member's DISPID, any letter case: asked through IDispatchEx where
    // the object has it (the engine's class objects answer names only
    // there), else through GetIDsOfNames.
    bool memberId(const std::wstring& method, DISPID& id) {
        IDispatchEx* extended = nullptr;
        if (SUCCEEDED(dispatch_->QueryInterface(kDispatchEx, reinterpret_cast<void**>(&extended))) && extended) {
            BSTR name = SysAllocString(method.c_str());
            HRESULT hr = extended->GetDispID(name, fdexNameCaseInsensitive, &id);
            SysFreeString(name);
            extended->Release();
            if (SUCCEEDED(hr)) return true;
        }
        LPOLESTR names[] = {const_cast<LPOLESTR>(method.c_str())};
        return SUCCEEDED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    }

    std::atomic<int> count_{0};
    IDispatch* dispatch_;
    IUnknown* identity_;
    scriptSessionC* session_;
};

mzIUnknown* scriptSessionC::objectFor(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    IUnknown* identity = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity)
        return nullptr;
    mzIUnknown* out = nullptr;
    {
        std::lock_guard<std::mutex> hold(scriptRegistryLock);
        auto found = byIdentity.find(identity);
        scriptObjectC* object = found != byIdentity.end() ? found->second : new scriptObjectC(dispatch, identity, this);
        object->addRefLocked();
        out = object;
    }
    identity->Release();
    return out;
}

}  // namespace

unsigned newScriptObject(const std::wstring& code, const std::wstring& expression, mzIUnknown** out,
                         std::wstring& error) {
    if (!out) return 1;
    *out = nullptr;
    auto* session = new scriptSessionC();
    session->holdForm();
    scriptHostC& host = session->script.host();
    VARIANT value;
    VariantInit(&value);
    bool ok = session->script.ready() && host.run(code) && host.evaluateRaw(expression, &value);
    if (!ok) {
        error = host.error().text();
    } else if (V_VT(&value) != VT_DISPATCH || !V_DISPATCH(&value)) {
        error = L"the value of " + expression + L" is no VBScript object";
        ok = false;
    } else {
        *out = session->objectFor(V_DISPATCH(&value));
        ok = *out != nullptr;
        if (!ok) error = L"the value of " + expression + L" has no identity";
    }
    VariantClear(&value);
    session->releaseForm();
    return ok ? 0 : 1;
}

IDispatch* scriptObjectDispatch(mzIUnknown* object) {
    std::lock_guard<std::mutex> hold(scriptRegistryLock);
    if (!object || liveScriptObjects.count(object) == 0) return nullptr;
    IDispatch* dispatch = static_cast<scriptObjectC*>(object)->dispatch();
    dispatch->AddRef();
    return dispatch;
}

std::wstring scriptValueText(mzVarH value) {
    int kind = 0;
    if (value && theVariantService()->kind(value, &kind) == 0 && kind == 4) return L"string:" + valueText(value);
    return valueText(value);
}

}  // namespace teskcore

extern "C" {

// A new script object: the VBScript code runs in a host of its own, the
// expression (e.g. "New Dialog") gives the object. 0 and the object (one
// reference) in out; 1 and why not into the receiver (may be null).
__declspec(dllexport) int tcTestScriptObjectNew(const wchar_t* code, const wchar_t* expression, mzIUnknown** out,
                                                mzIWCharReceiver* error) {
    std::wstring problem;
    unsigned rc = teskcore::newScriptObject(code ? code : L"", expression ? expression : L"", out, problem);
    if (rc != 0 && error) error->receive(problem.c_str(), int(problem.size()));
    return int(rc);
}

// The named call of any script object (any letter case) fails from now on
// with 1 and no exception (1), or runs again (0); a null name makes every
// call run again.
__declspec(dllexport) void tcTestScriptObjectFailSilently(const char* name, int fail) {
    std::lock_guard<std::mutex> hold(teskcore::switchLock);
    if (!name) {
        teskcore::silentFailures.clear();
        return;
    }
    std::string folded = name;
    for (char& c : folded) c = mzIIDS::foldCase(c);
    if (fail)
        teskcore::silentFailures.insert(folded);
    else
        teskcore::silentFailures.erase(folded);
}

}  // extern "C"
