// Catalog classes of the stand-in created by class name:
// - "tvntools.config": a configuration file of sections and entries on a
//   real file. "SetConfigName" (path), "LoadConfig" (reads the file; fails
//   when it cannot be read), "SaveConfig" (writes it; fails when it cannot
//   be written), "EntryExists" (section, key: 1 or 0), "AddEntry" (section,
//   key, value text: writes or overwrites the entry), "GetEntry" (section,
//   key: the text; fails for a missing entry). The file is UTF-8 text,
//   "[section]" lines followed by "key=value" lines.
// - "tvntools.scriptmanager": the property "Modules" gives the process's
//   module table: "Load" (VBScript source, name) answers 1 and keeps the
//   module when the source compiles and runs, else 0; "Item" (name) gives
//   the module (fails for an unknown name). A module answers the property
//   "Name"; any other name called as a method runs the module's source in an
//   engine of its own (scriptHost.h) and then calls the function or sub of
//   that name with the arguments: its value is the call's result, a script
//   error fails the call with the script's description and line. Without a
//   script engine "Load" and the calls fail with a message naming it.
// - "comadapter.dspwrapper": wraps a COM IDispatch ("mzIComDispatchWrapper":
//   getWrappedDispatch, a reserved slot, setWrappedDispatch) and passes
//   calls by name to it (method, property get, property put). Arguments may
//   be ints, texts, objects (a wrapper passes its COM object) or empty; a
//   result that holds a COM object is wrapped in a new wrapper.
// Every call by name is journaled; the service switches make any fail.
#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comVariants.h"
#include "scriptTestItem.h"
#include "serviceObjects.h"
#include "tesk/scriptManagerExt.h"

namespace teskcore {

// The wrapper interface as its callers see it. External linkage: the
// callers are built in other modules.
struct comDispatchWrapperLikeI : mzIUnknown {
    virtual unsigned getWrappedDispatch(IDispatch** out) = 0;  // 3
    virtual unsigned reserved4() = 0;                          // 4
    virtual unsigned setWrappedDispatch(IDispatch* dispatch) = 0;  // 5
};

namespace {

unsigned noMember(const std::wstring& name, std::wstring& error) {
    error = L"no member " + name;
    return 1;
}

unsigned newResultObject(mzVariantCellS* result, serviceObjectC* object) {
    object->AddRef();
    unsigned rc = setResultObject(result, object);
    object->Release();
    return rc;
}

// ---------------------------------------------------------------------------
// "tvntools.config".

class configFileC final : public serviceObjectC {
public:
    configFileC() : serviceObjectC(L"tvntools.config", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        int n = arguments.count();
        std::wstring a, b, c;
        if (sameNoCase(name, L"SetConfigName") && n == 1 && arguments.text(0, a)) {
            path_ = a;
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"LoadConfig") && n == 0) {
            if (!load()) {
                error = L"cannot read '" + path_ + L"'";
                return 1;
            }
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"SaveConfig") && n == 0) {
            if (!save()) {
                error = L"cannot write '" + path_ + L"'";
                return 1;
            }
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"EntryExists") && n == 2 && arguments.text(0, a) && arguments.text(1, b))
            return setResultInt(result, find(a, b) ? 1 : 0);
        if (sameNoCase(name, L"GetEntry") && n == 2 && arguments.text(0, a) && arguments.text(1, b)) {
            if (std::wstring* value = find(a, b)) return setResultString(result, *value);
            error = L"no entry " + a + L"/" + b;
            return 1;
        }
        if (sameNoCase(name, L"AddEntry") && n == 3 && arguments.text(0, a) && arguments.text(1, b) &&
            arguments.text(2, c)) {
            if (std::wstring* value = find(a, b))
                *value = c;
            else
                section(a).emplace_back(b, c);
            return setResultInt(result, 1);
        }
        return noMember(name, error);
    }

private:
    typedef std::vector<std::pair<std::wstring, std::wstring>> entriesT;

    entriesT& section(const std::wstring& name) {
        for (auto& s : sections_)
            if (s.first == name) return s.second;
        sections_.emplace_back(name, entriesT());
        return sections_.back().second;
    }
    std::wstring* find(const std::wstring& sectionName, const std::wstring& key) {
        for (auto& s : sections_)
            if (s.first == sectionName)
                for (auto& e : s.second)
                    if (e.first == key) return &e.second;
        return nullptr;
    }

    bool load() {
        sections_.clear();
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (path_.empty() || file == INVALID_HANDLE_VALUE) return false;
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
        CloseHandle(file);
        std::wstring text = wideText(bytes);
        entriesT* current = nullptr;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            if (line.empty()) continue;
            if (line.front() == L'[' && line.back() == L']') {
                current = &section(line.substr(1, line.size() - 2));
            } else if (size_t eq = line.find(L'='); eq != std::wstring::npos) {
                if (!current) current = &section(L"");
                current->emplace_back(line.substr(0, eq), line.substr(eq + 1));
            }
        }
        return true;
    }

    bool save() const {
        if (path_.empty()) return false;
        std::wstring text;
        for (const auto& s : sections_) {
            text += L"[" + s.first + L"]\r\n";
            for (const auto& e : s.second) text += e.first + L"=" + e.second + L"\r\n";
        }
        std::string bytes = narrowText(text);
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size();
    }

    std::wstring path_;
    std::vector<std::pair<std::wstring, entriesT>> sections_;
};

// ---------------------------------------------------------------------------
// "tvntools.scriptmanager".

struct moduleS {
    std::wstring name;
    std::wstring source;
};

std::mutex moduleLock;
std::vector<moduleS>& moduleTable() {
    static auto* table = new std::vector<moduleS>();  // lives until the process ends
    return *table;
}

class scriptModuleC final : public serviceObjectC {
public:
    explicit scriptModuleC(moduleS module) : serviceObjectC(L"tvntools.scriptmanager", false), module_(std::move(module)) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"Name") && (flags & 2) && arguments.count() == 0)
            return setResultString(result, module_.name);
        if (flags & 1) return runFunction(name, arguments, result, error);
        return noMember(name, error);
    }

private:
    // Runs the module's source in an engine of its own, then its function.
    unsigned runFunction(const std::wstring& name, const callArgumentsC& arguments, mzVariantCellS* result,
                         std::wstring& error) {
        testedScriptC script;
        std::vector<mzVarH> values;
        for (int i = 0; i < arguments.count(); ++i) values.push_back(arguments.copy(i));
        bool ok = script.ready() && script.host().run(module_.source) && script.host().call(name, values, result);
        for (mzVarH& value : values)
            if (value) theVariantService()->release(&value);
        if (!ok) error = script.host().error().text();
        return ok ? 0 : 1;
    }

    moduleS module_;
};

class scriptModulesC final : public serviceObjectC {
public:
    scriptModulesC() : serviceObjectC(L"tvntools.scriptmanager", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring source, moduleName;
        if (sameNoCase(name, L"Load") && arguments.count() == 2 && arguments.text(0, source) &&
            arguments.text(1, moduleName)) {
            if (moduleName.empty()) return setResultInt(result, 0);
            {
                // A module that does not compile and run is not kept.
                testedScriptC script;
                if (!script.ready()) {
                    error = script.host().error().text();
                    return 1;
                }
                if (!script.host().run(source)) return setResultInt(result, 0);
            }
            std::lock_guard<std::mutex> hold(moduleLock);
            bool replaced = false;
            for (moduleS& m : moduleTable())
                if (sameNoCase(m.name, moduleName.c_str())) {
                    m.source = source;
                    replaced = true;
                }
            if (!replaced) moduleTable().push_back({moduleName, source});
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"Item") && arguments.count() == 1 && arguments.text(0, moduleName)) {
            moduleS found;
            bool known = false;
            {
                std::lock_guard<std::mutex> hold(moduleLock);
                for (const moduleS& m : moduleTable())
                    if (sameNoCase(m.name, moduleName.c_str())) {
                        found = m;
                        known = true;
                    }
            }
            if (!known) {
                error = L"no module " + moduleName;
                return 1;
            }
            return newResultObject(result, new scriptModuleC(found));
        }
        return noMember(name, error);
    }
};

std::atomic<unsigned> loadPackageResult{0};

class scriptManagerC final : public serviceObjectC, public mzScriptMgrExtI {
public:
    scriptManagerC() : serviceObjectC(L"tvntools.scriptmanager", false) {}

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override { return serviceObjectC::QueryInterface(id, cell); }
    int AddRef() override { return serviceObjectC::AddRef(); }
    int Release() override { return serviceObjectC::Release(); }

    unsigned reserved3() override { return 1; }
    unsigned reserved4() override { return 1; }
    unsigned reserved5() override { return 1; }
    unsigned reserved6() override { return 1; }
    unsigned reserved7() override { return 1; }
    unsigned reserved8() override { return 1; }
    unsigned reserved9() override { return 1; }
    unsigned reserved10() override { return 1; }
    unsigned reserved11() override { return 1; }
    unsigned reserved12() override { return 1; }
    unsigned reserved13() override { return 1; }
    unsigned reserved14() override { return 1; }
    unsigned reserved15() override { return 1; }
    unsigned reserved16() override { return 1; }
    unsigned reserved17() override { return 1; }
    unsigned reserved18() override { return 1; }
    unsigned reserved19() override { return 1; }
    unsigned reserved20() override { return 1; }
    unsigned reserved21() override { return 1; }
    // Logs its three values and answers the test's result; the cells stay
    // as they are.
    unsigned loadPackage(int mode, const mzStringCellS* package, const mzStringCellS* extra, mzIUnknown**,
                         mzIUnknown**) override {
        unsigned rc = loadPackageResult.load();
        journalCall("loadPackage", static_cast<dispatchLikeI*>(this),
                    L"int:" + std::to_wstring(mode) + L"|" + cellText(package) + L"|" + cellText(extra), rc);
        return rc;
    }

protected:
    bool answersInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!id.equalsName("mzScriptMgrExtI")) return false;
        storeObject(cell, static_cast<mzScriptMgrExtI*>(this));
        return true;
    }
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"Modules") && (flags & 2) && arguments.count() == 0)
            return newResultObject(result, new scriptModulesC());
        return noMember(name, error);
    }
};

// ---------------------------------------------------------------------------
// "comadapter.dspwrapper".

class dspWrapperC final : public serviceObjectC, public comDispatchWrapperLikeI {
public:
    dspWrapperC() : serviceObjectC(L"comadapter.dspwrapper", false) {}
    ~dspWrapperC() override {
        if (dispatch_) dispatch_->Release();
    }

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIComDispatchWrapper")) {
            storeObject(cell, static_cast<comDispatchWrapperLikeI*>(this));
            return 0;
        }
        return serviceObjectC::QueryInterface(id, cell);
    }
    int AddRef() override { return serviceObjectC::AddRef(); }
    int Release() override { return serviceObjectC::Release(); }

    unsigned getWrappedDispatch(IDispatch** out) override {
        if (!out) return 1;
        *out = dispatch_;
        if (dispatch_) dispatch_->AddRef();
        return 0;
    }
    unsigned reserved4() override { return 1; }
    unsigned setWrappedDispatch(IDispatch* dispatch) override {
        if (dispatch) dispatch->AddRef();
        if (dispatch_) dispatch_->Release();
        dispatch_ = dispatch;
        return 0;
    }

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (!dispatch_) {
            error = L"no COM object attached";
            return 1;
        }
        BSTR member = SysAllocString(name.c_str());
        DISPID id = 0;
        HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &id);
        SysFreeString(member);
        if (FAILED(hr)) {
            error = L"unknown member " + name;
            return 1;
        }
        int n = arguments.count();
        std::vector<VARIANT> values;
        hr = toComArguments(arguments, values);
        if (FAILED(hr)) {
            error = L"an argument of " + name + L" has no COM form";
            return 1;
        }
        DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, UINT(n), 0};
        DISPID named = DISPID_PROPERTYPUT;
        WORD kind = DISPATCH_METHOD;
        if (flags & 4) {
            kind = DISPATCH_PROPERTYPUT;
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        } else if (flags & 2) {
            kind = DISPATCH_PROPERTYGET;
        }
        VARIANT out;
        VariantInit(&out);
        EXCEPINFO info{};
        hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, (flags & 4) ? nullptr : &out, &info,
                               nullptr);
        for (VARIANT& v : values) VariantClear(&v);
        if (info.bstrSource) SysFreeString(info.bstrSource);
        if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
        if (FAILED(hr)) {
            error = L"the COM call of " + name + L" failed";
            if (info.bstrDescription) error += L": " + std::wstring(info.bstrDescription);
            if (info.bstrDescription) SysFreeString(info.bstrDescription);
            VariantClear(&out);
            return 1;
        }
        if (info.bstrDescription) SysFreeString(info.bstrDescription);
        unsigned rc = result ? fromComVariant(out, result) : 0;
        VariantClear(&out);
        return rc;
    }

private:
    IDispatch* dispatch_ = nullptr;
};

}  // namespace

mzIUnknown* newComDispatchWrapper(IDispatch* dispatch) {
    auto* wrapper = new dspWrapperC();
    wrapper->setWrappedDispatch(dispatch);
    return static_cast<serviceObjectC*>(wrapper);
}

IDispatch* wrappedDispatch(mzIUnknown* object) {
    mzIUnknown* wrapper = nullptr;
    IDispatch* inner = nullptr;
    if (object && object->QueryInterface(mzIIDS("mzIComDispatchWrapper"), &wrapper) == 0 && wrapper) {
        static_cast<comDispatchWrapperLikeI*>(wrapper)->getWrappedDispatch(&inner);
        wrapper->Release();
    }
    return inner;
}

mzIUnknown* newUiClassObject(const mzIIDS& classId) {
    if (classId.equalsName("tvntools.config")) return static_cast<serviceObjectC*>(new configFileC());
    if (classId.equalsName("tvntools.scriptmanager")) return static_cast<serviceObjectC*>(new scriptManagerC());
    if (classId.equalsName("comadapter.dspwrapper")) return static_cast<serviceObjectC*>(new dspWrapperC());
    return nullptr;
}

}  // namespace teskcore

// What the script manager's loadPackage answers from now on.
extern "C" __declspec(dllexport) void tcTestScriptManagerLoadResult(unsigned result) {
    teskcore::loadPackageResult = result;
}
