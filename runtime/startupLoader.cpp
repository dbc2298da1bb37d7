#include "startupLoader.h"

#include <cwctype>

#include "startupEnv.h"

namespace {

// Held for every bind, separate from the singleton so that it exists before
// the loader does.
lazyCriticalSectionC loaderLock;

std::wstring withBackslashes(std::wstring path) {
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// A drive path ("C:\...") or a network path ("\\server\..."). Anything else
// (an unexpanded "$TARVENN\...", a relative or drive-relative directory)
// would make the load depend on the current directory.
bool isAbsoluteDirectory(const std::wstring& dir) {
    if (dir.size() >= 3 && std::iswalpha(wint_t(dir[0])) && dir[1] == L':' && dir[2] == L'\\') return true;
    return dir.size() >= 3 && dir[0] == L'\\' && dir[1] == L'\\' && dir[2] != L'\\';
}

std::wstring currentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring dir(needed, L'\0');
    DWORD got = GetCurrentDirectoryW(needed, dir.data());
    if (got == 0 || got >= needed) return std::wstring();
    dir.resize(got);
    return dir;
}

}  // namespace

TeskStartupLoader::TeskStartupLoader() {
    directory_ = resolveLocal(L"$TARVENN/bin/x86/64", startupSourcesLoader);
}

HMODULE TeskStartupLoader::module(const std::wstring& name) {
    auto found = modules_.find(name);
    if (found != modules_.end()) return found->second;
    HMODULE handle = loadModule(name);
    modules_.emplace(name, handle);
    return handle;
}

HMODULE TeskStartupLoader::loadModule(const std::wstring& name) const {
    std::wstring dir = withBackslashes(directory_);
    if (name.empty() || !isAbsoluteDirectory(dir)) return nullptr;
    std::wstring file = name;
    if (!file.ends_with(L".dll")) file += L".dll";
    std::wstring path = withBackslashes(directory_ + L"/" + file);

    // The library directory is the current directory only for the load
    // itself, so that libraries the catalog loads while it starts are found
    // there too; the current directory is a setting of the whole process.
    // When the current directory cannot be saved it is not changed at all.
    std::wstring saved = currentDirectory();
    bool changed = !saved.empty() && SetCurrentDirectoryW(dir.c_str());
    HMODULE handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (changed) SetCurrentDirectoryW(saved.c_str());
    return handle;
}

bool bindModuleExport(const wchar_t* moduleName, const char* exportName, FARPROC* slot) {
    if (!moduleName) return false;
    lazyCriticalSectionLockC hold(loaderLock);
    if (!exportName) {
        HMODULE handle = TeskStartupLoader::instance()->loadModule(moduleName);
        return handle != nullptr;
    }
    if (!slot) return false;
    std::atomic_ref<FARPROC> bound(*slot);
    if (bound.load(std::memory_order_acquire)) return true;
    HMODULE handle = TeskStartupLoader::instance()->module(moduleName);
    if (!handle) return false;
    FARPROC function = GetProcAddress(handle, exportName);
    bound.store(function, std::memory_order_release);
    return function != nullptr;
}

bool bindCoreExport(const char* exportName, FARPROC* slot) {
    if (slot && std::atomic_ref<FARPROC>(*slot).load(std::memory_order_acquire)) return true;
    return bindModuleExport(L"TeskCore", exportName, slot);
}
