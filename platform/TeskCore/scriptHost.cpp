// The script host over the system's VBScript engine (see scriptHost.h).
#include "scriptHost.h"

#include <cwctype>
#include <map>
#include <mutex>

#include "comObject.h"
#include "comVariants.h"
#include "serviceObjects.h"

namespace teskcore {

namespace {

// The engine's class "VBScript" and the interfaces of Active Scripting.
const CLSID kVbscriptClass = {0xb54f3741, 0x5b07, 0x11cf, {0xa4, 0xb0, 0x00, 0xaa, 0x00, 0x4a, 0x55, 0xe8}};
// The engine is asked for this interface when it is created, in open and in engineProblem.
const IID kActiveScript = {0xbb1a2ae1, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
const IID kActiveScriptSite = {0xdb01a1e3, 0xa42b, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
#ifdef _WIN64
// On _WIN64 builds the parse interface has a different identity than on 32-bit ones; open queries
// it under the one name kActiveScriptParse either way.
const IID kActiveScriptParse = {0xc7ef7658, 0xe1ee, 0x480e, {0x97, 0xea, 0xd5, 0x2c, 0xb4, 0xd7, 0x6d, 0x17}};
#else
const IID kActiveScriptParse = {0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
#endif

const wchar_t* const kEngineName = L"the VBScript engine (class \"VBScript\", {B54F3741-5B07-11CF-A4B0-00AA004A55E8})";

// The class the hosts create; a test can name another to stand for a
// machine without the engine.
std::mutex classLock;
// Shared by every host and guarded by classLock: tcTestScriptEngineClass writes it, and
// currentEngineClass reads a copy, so a change affects only hosts opened afterwards.
CLSID engineClass = kVbscriptClass;

CLSID currentEngineClass() {
    std::lock_guard<std::mutex> hold(classLock);
    return engineClass;
}

// The HRESULT is cast to unsigned and padded to eight upper-case digits, so 0x8000FFFF prints as
// "0x8000FFFF" and never as a negative number.
std::wstring hex(HRESULT hr) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The description an engine leaves out for some run-time errors.
std::wstring describedCode(HRESULT hr) {
    // Only a handful of codes get a text; any other code gives an empty string, and failed then
    // falls back to the source name and hex code.
    switch (hr) {
    case DISP_E_DIVBYZERO:
        return L"Division by zero";
    case DISP_E_OVERFLOW:
        return L"Overflow";
    case DISP_E_TYPEMISMATCH:
        return L"Type mismatch";
    case DISP_E_BADINDEX:
        return L"Subscript out of range";
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return L"Object doesn't support this property or method";
    default:
        return {};
    }
}

std::wstring missingEngine(HRESULT hr) {
    return std::wstring(kEngineName) + L" cannot be created on this machine (" + hex(hr) + L")";
}

// A null BSTR gives an empty text; the length comes from SysStringLen, so embedded nulls are kept.
std::wstring bstrText(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Takes over the texts of an EXCEPINFO (they are freed) into the error.
void takeException(EXCEPINFO& info, scriptErrorS& error) {
    // A deferred fill-in must run first, or the description and source may still be null.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    error.description = bstrText(info.bstrDescription);
    error.source = bstrText(info.bstrSource);
    // scode wins over wCode; a bare wCode of 11 becomes MAKE_HRESULT(1, FACILITY_CONTROL, 11),
    // which is 0x800A000B. With neither set, error.code keeps its earlier value.
    if (info.scode)
        error.code = info.scode;
    else if (info.wCode)
        error.code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    // Zeroing the record prevents a second take from freeing the texts again and makes the "has
    // thrown" test in failed see nothing.
    info = EXCEPINFO{};
}

}  // namespace

// The host's site: the locale, the named items and the capture of errors.
class scriptHostC::siteC final : public comObjectT<IActiveScriptSite, kActiveScriptSite> {
public:
    HRESULT STDMETHODCALLTYPE GetLCID(LCID* locale) override {
        if (!locale) return E_POINTER;
        *locale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    // Items are looked up without regard to letter case, through lessNoCaseS. Only the IUnknown is
    // handed out; a requested type info stays null while S_OK is still returned.
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** type) override {
        if (item) *item = nullptr;
        if (type) *type = nullptr;
        if (!name) return E_INVALIDARG;
        auto found = items_.find(name);
        if (found == items_.end()) return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            if (!item) return E_POINTER;
            *item = found->second;
            (*item)->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
    // Only the most recent report is kept. The engine's zero-based line becomes one-based, the
    // column is stored as given, and the cookie of the failing text is saved for failed.
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* reported) override {
        if (!reported) return E_POINTER;
        scriptErrorS error;
        EXCEPINFO info{};
        if (SUCCEEDED(reported->GetExceptionInfo(&info))) takeException(info, error);
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        if (SUCCEEDED(reported->GetSourcePosition(&context, &line, &column))) {
            error.line = unsigned(line) + 1;
            error.column = int(column);
            context_ = context;
        }
        BSTR text = nullptr;
        if (SUCCEEDED(reported->GetSourceLineText(&text))) error.sourceText = bstrText(text);
        SysFreeString(text);
        error_ = error;
        reported_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

    // The item under its name (a reference kept until releaseItems).
    void addItem(const std::wstring& name, IUnknown* item) {
        // The new item gains its reference before the old one is released, so adding the same
        // object again under its name cannot drop it to zero.
        item->AddRef();
        auto found = items_.find(name);
        if (found != items_.end()) {
            found->second->Release();
            found->second = item;
        } else {
            items_.emplace(name, item);
        }
    }
    // The map is emptied before any Release runs, so code reached from a Release finds no entries
    // of the items being let go.
    void releaseItems() {
        std::map<std::wstring, IUnknown*, lessNoCaseS> items;
        items.swap(items_);
        for (auto& entry : items) entry.second->Release();
    }

    // The error the engine reported since the last call and the cookie of
    // the text it is in (false: none).
    bool takeReported(scriptErrorS& error, DWORD* context = nullptr) {
        // The flag is cleared whether or not an error was waiting, so each report is taken once.
        bool was = reported_;
        if (was) error = error_;
        if (was && context) *context = context_;
        reported_ = false;
        return was;
    }

private:
    // Private, so a site ends only when its reference count runs out; every remaining item is
    // released then.
    ~siteC() override { releaseItems(); }

    struct lessNoCaseS {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
    };

    std::map<std::wstring, IUnknown*, lessNoCaseS> items_;
    bool reported_ = false;
    scriptErrorS error_;
    DWORD context_ = 0;
};

std::wstring scriptErrorS::text() const {
    std::wstring out = description;
    if (line > 0) {
        out += L" (line " + std::to_wstring(line);
        if (column >= 0) out += L", column " + std::to_wstring(column);
        out += L")";
    }
    return out;
}

scriptHostC::scriptHostC() = default;

scriptHostC::~scriptHostC() { close(); }

// COM is initialized only for this probe, and CoUninitialize runs only when that call succeeded. A
// thread already in the other apartment mode therefore keeps its state.
std::wstring scriptHostC::engineProblem() {
    IActiveScript* engine = nullptr;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID id = currentEngineClass();
    HRESULT hr =
        CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, kActiveScript, reinterpret_cast<void**>(&engine));
    if (engine) engine->Release();
    if (SUCCEEDED(init)) CoUninitialize();
    return SUCCEEDED(hr) ? std::wstring() : missingEngine(hr);
}

// Always returns false, so callers can write SUCCEEDED(hr) || failed(...). The result is built in
// error_ from three sources: the site's report, else the EXCEPINFO, else the what text plus the
// code.
bool scriptHostC::failed(HRESULT hr, EXCEPINFO* info, const std::wstring& what) {
    scriptErrorS thrown;
    bool hasThrown = info && (info->bstrDescription || info->bstrSource || info->scode || info->wCode);
    if (hasThrown) takeException(*info, thrown);
    // What the site saw comes first: it has the line and column.
    DWORD context = DWORD(texts_.size());
    if (!site_ || !site_->takeReported(error_, &context)) {
        error_ = thrown;
        if (!hasThrown) error_.description = what + L" (" + hex(hr) + L")";
    }
    // The code of the call that failed is used only when no other code was recorded.
    if (error_.code == S_OK) error_.code = hr;
    if (error_.description.empty()) error_.description = describedCode(error_.code);
    if (error_.description.empty())
        error_.description = (error_.source.empty() ? std::wstring(L"script error") : error_.source) + L" " +
                             hex(error_.code);
    // The failing line from the text parsed, when the engine does not give
    // it (the cookie of a text is its index).
    if (error_.sourceText.empty() && error_.line > 0 && context < texts_.size()) {
        const std::wstring& code = texts_[context];
        size_t start = 0;
        for (unsigned i = 1; i < error_.line && start != std::wstring::npos; ++i) {
            start = code.find(L'\n', start);
            if (start != std::wstring::npos) ++start;
        }
        if (start != std::wstring::npos) {
            size_t end = code.find_first_of(L"\r\n", start);
            error_.sourceText = code.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        }
    }
    return false;
}

// A failure of the host itself, not of a script.
bool scriptHostC::refused(HRESULT hr, const std::wstring& description) {
    // Any earlier line, column or source is cleared, so text() shows only this description.
    error_ = scriptErrorS{};
    error_.code = hr;
    error_.description = description;
    return false;
}

// Calling open again on an open host does nothing. comStarted_ records whether this host owes a
// CoUninitialize.
bool scriptHostC::open() {
    if (engine_) return true;
    error_ = scriptErrorS{};
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(init);  // else the thread is in the multithreaded apartment: used as it is
    HRESULT hr = CoCreateInstance(currentEngineClass(), nullptr, CLSCTX_INPROC_SERVER, kActiveScript,
                                  reinterpret_cast<void**>(&engine_));
    // close() here undoes the COM initialization before the refusal is recorded.
    if (FAILED(hr) || !engine_) {
        engine_ = nullptr;
        close();
        return refused(hr, missingEngine(hr));
    }
    site_ = new siteC();
    site_->AddRef();
    // The parser query, site, InitNew and started state must come in this order; the first failure
    // skips the rest.
    hr = engine_->QueryInterface(kActiveScriptParse, reinterpret_cast<void**>(&parser_));
    if (SUCCEEDED(hr)) hr = engine_->SetScriptSite(site_);
    if (SUCCEEDED(hr)) hr = parser_->InitNew();
    if (SUCCEEDED(hr)) hr = engine_->SetScriptState(SCRIPTSTATE_STARTED);
    if (FAILED(hr)) {
        failed(hr, nullptr, std::wstring(kEngineName) + L" does not start");
        // The error is copied aside across close() and then restored, so the caller sees why the
        // start failed.
        scriptErrorS error = error_;
        close();
        error_ = error;
        return false;
    }
    return true;
}

// COM objects are released before CoUninitialize, parser before engine, and engine before site.
// Clearing texts_ restarts the cookies at 0.
void scriptHostC::close() {
    if (parser_) {
        parser_->Release();
        parser_ = nullptr;
    }
    if (engine_) {
        // Close lets go of the site and of every named item the engine took.
        engine_->Close();
        engine_->Release();
        engine_ = nullptr;
    }
    if (site_) {
        site_->releaseItems();
        site_->Release();
        site_ = nullptr;
    }
    if (comStarted_) {
        CoUninitialize();
        comStarted_ = false;
    }
    texts_.clear();
}

// A name must start with a letter, may go on with letters, digits or '_', must be at most 255
// characters, and must be ASCII only. "my_Item1" passes, while "_x" and "é" are refused.
bool scriptHostC::validName(const std::wstring& name) {
    bool ok = !name.empty() && name.size() <= 255 && std::iswalpha(name[0]);
    for (wchar_t c : name) ok = ok && (std::iswalnum(c) || c == L'_') && c < 0x80;
    return ok || refused(E_INVALIDARG, L"\"" + name + L"\" is no name of a script item");
}

// Each call first opens the host if needed. The site keeps its own reference to the object so that
// GetItemInfo can hand it to the engine.
bool scriptHostC::addObject(const std::wstring& name, IDispatch* object) {
    if (!open() || !validName(name)) return false;
    if (!object) {
        // Nothing as a variable: a named item must be an object.
        mzVarH none = nullptr;
        // The null object goes through addItem's conversion and becomes a script variable unless
        // the converted value holds a dispatch pointer.
        theVariantService()->createObject(nullptr, &none);
        bool ok = addItem(name, none);
        theVariantService()->release(&none);
        return ok;
    }
    site_->addItem(name, object);
    HRESULT hr = engine_->AddNamedItem(name.c_str(), SCRIPTITEM_ISVISIBLE);
    return SUCCEEDED(hr) || failed(hr, nullptr, L"the item " + name + L" cannot be added");
}

// A value that converts to a non-null dispatch becomes a named item; any other value becomes a
// global variable.
bool scriptHostC::addItem(const std::wstring& name, mzVarH value) {
    if (!open() || !validName(name)) return false;
    VARIANT v;
    HRESULT hr = toComVariant(value, &v);
    if (FAILED(hr)) return refused(hr, L"the value of " + name + L" has no script form");
    if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v)) {
        bool ok = addObject(name, V_DISPATCH(&v));
        VariantClear(&v);
        return ok;
    }
    // A global variable, declared and then assigned through the script's
    // own dispatch.
    bool ok = parse(L"Dim " + name, false, nullptr);
    // The name is declared first with "Dim" so that the script's global dispatch knows an id for
    // it.
    IDispatch* globals = nullptr;
    if (ok) {
        hr = engine_->GetScriptDispatch(nullptr, &globals);
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
        if (SUCCEEDED(hr)) hr = globals->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{&v, &put, 1, 1};
        // An object value is assigned by reference (as Set would), and any other value by plain
        // property put.
        WORD kind = V_VT(&v) == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        if (SUCCEEDED(hr)) hr = globals->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, nullptr, nullptr, nullptr);
        if (globals) globals->Release();
        ok = SUCCEEDED(hr) || failed(hr, nullptr, L"the variable " + name + L" cannot be set");
    }
    VariantClear(&v);
    return ok;
}

// The cookie is the index of the text in texts_. Every text stays there until close, so failed can
// find a failing line by cookie.
bool scriptHostC::parse(const std::wstring& code, bool expression, VARIANT* value) {
    if (!open()) return false;
    DWORD cookie = DWORD(texts_.size());
    texts_.push_back(code);
    // Any report left over from an earlier text is dropped, so only this parse's error is seen.
    site_->takeReported(error_);  // nothing left from before
    EXCEPINFO info{};
    HRESULT hr;
    // An exception thrown out of the engine is turned into E_UNEXPECTED instead of leaving the
    // host.
    try {
        hr = parser_->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, cookie, 0,
                                      expression ? SCRIPTTEXT_ISEXPRESSION : 0, value, &info);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) return true;
    return failed(hr, &info, expression ? L"the expression cannot be evaluated" : L"the script cannot be run");
}

bool scriptHostC::run(const std::wstring& statements) { return parse(statements, false, nullptr); }

// A null result cell only checks that the expression evaluates; a value that cannot be converted
// is refused as a type mismatch.
bool scriptHostC::evaluate(const std::wstring& expression, mzVariantCellS* result) {
    VARIANT value;
    VariantInit(&value);
    if (!parse(expression, true, &value)) return false;
    bool ok = !result || fromComVariant(value, result) == 0;
    VariantClear(&value);
    return ok || refused(DISP_E_TYPEMISMATCH, L"the value of the expression has no form in the variant service");
}

bool scriptHostC::takeReported(scriptErrorS& error) { return site_ && site_->takeReported(error); }

// On success the caller owns the VARIANT and must clear it.
bool scriptHostC::evaluateRaw(const std::wstring& expression, VARIANT* value) {
    if (!value) return refused(E_POINTER, L"no place for the value of the expression");
    VariantInit(value);
    return parse(expression, true, value);
}

// The function is looked up by name on the script's global dispatch and invoked as a method, with
// no named arguments.
bool scriptHostC::call(const std::wstring& function, const std::vector<mzVarH>& arguments, mzVariantCellS* result) {
    if (!open()) return false;
    IDispatch* globals = nullptr;
    HRESULT hr = engine_->GetScriptDispatch(nullptr, &globals);
    if (FAILED(hr) || !globals) return refused(hr, L"the script's functions cannot be reached");
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(function.c_str())};
    if (FAILED(globals->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        globals->Release();
        return refused(DISP_E_UNKNOWNNAME, L"the script has no function " + function);
    }
    // DISPPARAMS hold the last argument first.
    std::vector<VARIANT> values(arguments.size());
    for (VARIANT& v : values) VariantInit(&v);
    // Arguments a, b, c are stored as values[2] = a, values[1] = b and values[0] = c. Conversion
    // stops at the first failure, and the rest stay VT_EMPTY for the clearing below.
    for (size_t i = 0; SUCCEEDED(hr) && i < arguments.size(); ++i)
        hr = toComVariant(arguments[i], &values[arguments.size() - 1 - i]);
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO info{};
    bool ok = SUCCEEDED(hr);
    if (!ok) {
        refused(hr, L"an argument of " + function + L" has no script form");
    } else {
        site_->takeReported(error_);
        DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, UINT(values.size()), 0};
        try {
            hr = globals->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &value, &info, nullptr);
        } catch (...) {
            hr = E_UNEXPECTED;
        }
        ok = SUCCEEDED(hr) || failed(hr, &info, L"the call of " + function + L" failed");
    }
    for (VARIANT& v : values) VariantClear(&v);
    globals->Release();
    // The return value is converted only after the call succeeded and a cell was given.
    if (ok && result && fromComVariant(value, result) != 0)
        ok = refused(DISP_E_TYPEMISMATCH, L"the value of " + function + L" has no form in the variant service");
    VariantClear(&value);
    return ok;
}

}  // namespace teskcore

extern "C" {

// The class id the script hosts create from now on, as "{...}" text; null
// for the VBScript engine again. A class that does not exist stands for a
// machine without the engine. 0, or 1 for a text that is no class id.
__declspec(dllexport) int tcTestScriptEngineClass(const wchar_t* classId) {
    CLSID id = teskcore::kVbscriptClass;
    // A null classId restores the VBScript class. Unparsable text returns 1 and leaves the class
    // unchanged.
    if (classId && FAILED(CLSIDFromString(classId, &id))) return 1;
    std::lock_guard<std::mutex> hold(teskcore::classLock);
    teskcore::engineClass = id;
    return 0;
}

// Why no script engine can be created (valid until the next call); null
// when one can.
__declspec(dllexport) const wchar_t* tcTestScriptEngineProblem() {
    // The text lives in this one static string, so the pointer is overwritten by the next call.
    static std::wstring problem;
    problem = teskcore::scriptHostC::engineProblem();
    return problem.empty() ? nullptr : problem.c_str();
}

}  // extern "C"
