// Helpers of the tests of the value classes over the core library's services:
// the test instrumentation of the core library that serves them, and process
// environment variables set for the life of a guard.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "mzComPath.h"

namespace valuetest {

// The module holding a service object (its table of operations lies there).
inline HMODULE moduleOf(const void* object) {
    HMODULE module = nullptr;
    if (!object) return nullptr;
    const void* table = *static_cast<const void* const*>(object);
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(table), &module);
    return module;
}

template <class F>
F coreExport(const char* name) {
    HMODULE core = moduleOf(mzComPathService());
    FARPROC found = core ? GetProcAddress(core, name) : nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
}

// Live objects of a value service of the core library ("binary", "stream",
// "path", "file", "env", "textstream"); -1 without the instrumentation.
inline int liveValues(const char* kind) {
    auto fn = coreExport<int (*)(const char*)>("tcTestLiveValues");
    return fn ? fn(kind) : -1;
}

// Switches the path service's second interface on or off for the life of
// the guard.
class secondPathInterfaceC {
public:
    explicit secondPathInterfaceC(bool offered) {
        auto fn = coreExport<int (*)(int)>("tcTestOfferPathService2");
        available_ = fn != nullptr;
        if (fn) previous_ = fn(offered ? 1 : 0);
    }
    ~secondPathInterfaceC() {
        if (auto fn = coreExport<int (*)(int)>("tcTestOfferPathService2")) fn(previous_);
    }
    secondPathInterfaceC(const secondPathInterfaceC&) = delete;
    secondPathInterfaceC& operator=(const secondPathInterfaceC&) = delete;
    bool available() const { return available_; }

private:
    bool available_ = false;
    int previous_ = 1;
};

// Sets (or with a null value removes) an environment variable in the runtime
// library's table and the process environment alike, and puts the former
// value back at the end.
class envGuardC {
public:
    envGuardC(const wchar_t* name, const wchar_t* value) : name_(name) {
        if (const wchar_t* old = _wgetenv(name)) {
            hadValue_ = true;
            old_ = old;
        }
        set(value);
    }
    ~envGuardC() { set(hadValue_ ? old_.c_str() : nullptr); }
    envGuardC(const envGuardC&) = delete;
    envGuardC& operator=(const envGuardC&) = delete;

private:
    void set(const wchar_t* value) {
        _wputenv_s(name_.c_str(), value ? value : L"");
        SetEnvironmentVariableW(name_.c_str(), value);
    }
    std::wstring name_;
    std::wstring old_;
    bool hadValue_ = false;
};

inline std::string text(const mzComStringC& s) { return s.toStdString(); }

}  // namespace valuetest
