// Fixture files and directories of the start-up resolver and loader tests,
// and the start-up probe: a library linking the runtime that a test copies
// into a fixture directory and loads from there, so that the copy's
// resolver searches start.env from that directory and its loader binds from
// the catalog it resolves, each copy with tables and a loader of its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "runtimeTestHelpers.h"
#include "tesk/mzBase.h"
#include "testSupport.h"

namespace startupfixtures {

// Creates the directory and every missing one above it.
inline void makeDirectories(const std::wstring& dir) {
    for (size_t i = 3; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == L'\\' || dir[i] == L'/') CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
    }
}

// A fresh directory under the scratch directory of the build.
inline std::wstring fixtureDir(const std::wstring& relative) {
    std::wstring dir = testsupport::scratchDir(L"startup") + L"\\" + relative;
    makeDirectories(dir);
    return dir;
}

inline bool writeFile(const std::wstring& path, const std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == content.size();
}

inline std::wstring withSlashes(std::wstring path) {
    for (auto& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

inline std::wstring currentDirectory() {
    wchar_t buffer[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(DWORD(sizeof buffer / sizeof buffer[0]), buffer);
    return buffer;
}

inline bool sameFile(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Sets (or with a null value removes) a process environment variable for
// the life of the guard, and puts back what it held before.
class envVarC {
public:
    envVarC(const wchar_t* name, const wchar_t* value) : name_(name) {
        DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
        if (needed > 0) {
            previous_.resize(needed);
            DWORD got = GetEnvironmentVariableW(name, previous_.data(), needed);
            hadValue_ = got < needed;
            previous_.resize(hadValue_ ? got : 0);
        }
        SetEnvironmentVariableW(name, value);
    }
    ~envVarC() { SetEnvironmentVariableW(name_.c_str(), hadValue_ ? previous_.c_str() : nullptr); }
    envVarC(const envVarC&) = delete;
    envVarC& operator=(const envVarC&) = delete;

private:
    std::wstring name_;
    std::wstring previous_;
    bool hadValue_ = false;
};

// The process's current directory, put back when the guard ends.
class currentDirectoryGuardC {
public:
    currentDirectoryGuardC() : saved_(currentDirectory()) {}
    ~currentDirectoryGuardC() { SetCurrentDirectoryW(saved_.c_str()); }
    currentDirectoryGuardC(const currentDirectoryGuardC&) = delete;
    currentDirectoryGuardC& operator=(const currentDirectoryGuardC&) = delete;

private:
    std::wstring saved_;
};

// A copy of the start-up probe, loaded from the given directory for the
// life of the object, then unloaded and deleted. Its tables and its loader
// are made on its first lookup, so that environment variables a case sets
// before it builds the copy are the ones the copy reads. Each copy gets a
// file name of its own, so that the system never hands out a copy loaded
// earlier.
class startupProbeC {
public:
    explicit startupProbeC(const std::wstring& dir) {
        static std::atomic<unsigned> copies{0};
        path_ = dir + L"\\startupProbe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++copies) + L".dll";
        if (!CopyFileW(builtProbe().c_str(), path_.c_str(), FALSE)) return;
        copied_ = true;
        module_ = LoadLibraryW(path_.c_str());
    }
    ~startupProbeC() {
        if (module_) FreeLibrary(module_);
        if (copied_) DeleteFileW(path_.c_str());
    }
    startupProbeC(const startupProbeC&) = delete;
    startupProbeC& operator=(const startupProbeC&) = delete;

    // Whether the copy is loaded, and is the file this object placed (not
    // a module of the same name loaded before).
    bool loaded() const { return module_ && sameFile(modulePath(), path_); }
    const std::wstring& path() const { return path_; }
    std::wstring modulePath() const {
        wchar_t buffer[MAX_PATH * 4] = {};
        if (module_) GetModuleFileNameW(module_, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
        return buffer;
    }

    // The copy's resolveLocal.
    std::wstring resolve(const std::wstring& text, unsigned sources) const {
        auto f = exportOf<size_t (*)(const wchar_t*, unsigned, wchar_t*, size_t)>("probeResolveLocal");
        return f ? textOf([&](wchar_t* out, size_t capacity) { return f(text.c_str(), sources, out, capacity); })
                 : L"<no probe>";
    }
    // The copy's override and operating-system tables, wide and 8-bit.
    void setOverride(const wchar_t* name, const wchar_t* value) const { set("probeSetOverride", name, value); }
    void setOverride(const char* name, const char* value) const { set("probeSetOverrideA", name, value); }
    void setOsValue(const wchar_t* name, const wchar_t* value) const { set("probeSetOsValue", name, value); }
    void setOsValue(const char* name, const char* value) const { set("probeSetOsValueA", name, value); }

    // The copy's loader: its library directory (asking for it creates the
    // loader), its state word (0 while it was never made) and its binds.
    std::wstring libraryDirectory() const {
        auto f = exportOf<size_t (*)(wchar_t*, size_t)>("probeLibraryDirectory");
        return f ? textOf(f) : L"<no probe>";
    }
    long loaderState() const {
        auto f = exportOf<long (*)()>("probeLoaderState");
        return f ? f() : -1;
    }
    bool bindCoreExport(const char* exportName, FARPROC* slot) const {
        auto f = exportOf<int (*)(const char*, FARPROC*)>("probeBindCoreExport");
        return f && f(exportName, slot) != 0;
    }
    bool bindModuleExport(const wchar_t* module, const char* exportName, FARPROC* slot) const {
        auto f = exportOf<int (*)(const wchar_t*, const char*, FARPROC*)>("probeBindModuleExport");
        return f && f(module, exportName, slot) != 0;
    }

    // The copy's service accessor of "getStringService", "getVariantService"
    // or the quiet "getLogService": get answers the service; call runs an
    // operation (counted in calls) that asks the service for "mzIUnknown"
    // into queried, and answers the accessor's result.
    mzIUnknown* serviceGet(const char* exportName) const {
        auto f = exportOf<mzIUnknown* (*)(const char*)>("probeServiceGet");
        return f ? f(exportName) : nullptr;
    }
    unsigned serviceCall(const char* exportName, int& calls, mzIUnknown*& queried) const {
        auto f = exportOf<unsigned (*)(const char*, int*, mzIUnknown**)>("probeServiceCall");
        return f ? f(exportName, &calls, &queried) : 2u;
    }

private:
    static std::wstring builtProbe() { return rttest::libraryPath(VELARIX_STARTUP_PROBE_UNIX_PATH); }

    template <class F>
    F exportOf(const char* name) const {
        return module_ ? rttest::exportOf<F>(module_, name) : nullptr;
    }

    template <class NameT>
    void set(const char* exportName, const NameT* name, const NameT* value) const {
        if (auto f = exportOf<void (*)(const NameT*, const NameT*)>(exportName)) f(name, value);
    }

    // A text the copy writes into a buffer, asked again when it did not fit.
    template <class FillF>
    static std::wstring textOf(FillF fill) {
        std::wstring text(256, L'\0');
        size_t length = fill(text.data(), text.size() + 1);
        if (length > text.size()) {
            text.assign(length, L'\0');
            fill(text.data(), text.size() + 1);
        }
        text.resize(length);
        return text;
    }

    std::wstring path_;
    bool copied_ = false;
    HMODULE module_ = nullptr;
};

}  // namespace startupfixtures
