// What the tests of the libraries' registration read: a library of the
// build's bin folder by its Windows path, every key below a registry key
// with its values as text, and whether a key exists; the keys that either
// library writes into the classes of a road; a library's server entries;
// and a guard that takes keys away for a case and puts them back as they
// were.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "testSupport.h"

namespace registrytest {

#ifdef VELARIX_BIN_UNIX_DIR
// The Windows path of a file of the build's bin folder (VELARIX_BIN_UNIX_DIR,
// which the programs that load the built libraries are given).
inline std::wstring binPath(const wchar_t* file) {
    std::wstring dir = L"Z:" + testsupport::widen(VELARIX_BIN_UNIX_DIR);
    for (auto& c : dir)
        if (c == L'/') c = L'\\';
    return dir + L"\\" + file;
}
#endif

// Every key under root\path with its values, as text, subkeys in order:
// "[path]" then "name=value" lines (a DWORD as "dword:N").
inline std::wstring dump(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
    std::wstring out = L"[" + path + L"]\n";
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        BYTE data[2048];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        out += std::wstring(name) + L"=";
        if (type == REG_SZ) out += reinterpret_cast<const wchar_t*>(data);
        else if (type == REG_DWORD) out += L"dword:" + std::to_wstring(*reinterpret_cast<DWORD*>(data));
        out += L"\n";
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out += dump(root, path + L"\\" + name);
    }
    RegCloseKey(key);
    return out;
}

// The keys of both libraries' classes, type libraries and the add-ins'
// category, relative to the classes of a road.
inline constexpr wchar_t kMainClass[] = L"CLSID\\{B6EB5901-E978-11D0-B9E9-080136230602}";
inline constexpr wchar_t kLoaderClass[] = L"CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}";
inline constexpr wchar_t kMainTypeLib[] = L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}";
inline constexpr wchar_t kLoaderTypeLib[] = L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}";
inline constexpr wchar_t kAddInCategory[] = L"Component Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}";

// What either library, its type library or its category could write into
// the classes of a road, relative to them.
inline std::vector<std::wstring> libraryClassKeys() {
    return {
        kMainClass,
        kLoaderClass,
        kMainTypeLib,
        kLoaderTypeLib,
        L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}",
        L"AppID\\velarix.DLL",
        L"VelarixTesk.Addin",
        kAddInCategory,
    };
}

// The keys of the classes below root\prefix (a prefix ending in "\\").
inline std::vector<std::wstring> libraryClassKeysBelow(const std::wstring& prefix) {
    std::vector<std::wstring> paths;
    for (const std::wstring& key : libraryClassKeys()) paths.push_back(prefix + key);
    return paths;
}

#ifdef VELARIX_BIN_UNIX_DIR
// A library of the build's bin folder with its server entries, loaded for
// the life of the object.
struct serverS {
    using installF = HRESULT(WINAPI*)(BOOL, LPCWSTR);
    using entryF = HRESULT(WINAPI*)();
    HMODULE module = nullptr;
    installF install = nullptr;
    entryF registerServer = nullptr;
    entryF unregisterServer = nullptr;
    explicit serverS(const wchar_t* file) {
        module = LoadLibraryExW(binPath(file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) return;
        install = reinterpret_cast<installF>(reinterpret_cast<void*>(GetProcAddress(module, "DllInstall")));
        registerServer = reinterpret_cast<entryF>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
        unregisterServer =
            reinterpret_cast<entryF>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    }
    ~serverS() {
        if (module) FreeLibrary(module);
    }
    serverS(const serverS&) = delete;
    serverS& operator=(const serverS&) = delete;
    bool loaded() const { return install && registerServer && unregisterServer; }
};
#endif

// The main add-in's per-user settings that the loader's registration
// switches (the older releases' key and the current releases' keys).
inline std::vector<std::wstring> userAddInSettingKeys() {
    return {L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}",
            L"SOFTWARE\\Siemens"};
}

// The key's own values, without its subkeys.
inline std::wstring ownValues(HKEY root, const std::wstring& path) {
    const std::wstring all = dump(root, path);
    const size_t subkey = all.find(L"\n[");
    return subkey == std::wstring::npos ? all : all.substr(0, subkey + 1);
}

// A string or 32-bit value of the key, the key made when missing; false
// when the key cannot be made.
inline bool writeText(HKEY root, const std::wstring& path, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                          DWORD((lstrlenW(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

inline bool writeDword(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

inline bool exists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A key with its values (any type) and subkeys, as read from the registry.
struct savedKeyS {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::pair<DWORD, std::vector<BYTE>>>> values;
    std::vector<savedKeyS> subkeys;
};

inline bool save(HKEY root, const std::wstring& path, savedKeyS& saved) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        std::vector<BYTE> data(8192);
        DWORD size = DWORD(data.size());
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        data.resize(size);
        saved.values.push_back({name, {type, data}});
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        savedKeyS sub;
        sub.name = name;
        if (save(root, path + L"\\" + name, sub)) saved.subkeys.push_back(std::move(sub));
    }
    RegCloseKey(key);
    return true;
}

inline void restore(HKEY root, const std::wstring& path, const savedKeyS& saved) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const auto& value : saved.values)
        RegSetValueExW(key, value.first.c_str(), 0, value.second.first, value.second.second.data(),
                       DWORD(value.second.second.size()));
    RegCloseKey(key);
    for (const savedKeyS& sub : saved.subkeys) restore(root, path + L"\\" + sub.name, sub);
}

// Takes the keys away for the life of the guard (a key missing at the start
// stays missing) and then puts back each as it was, or deletes it when it
// was not there, whatever the case wrote meanwhile.
class keysAwayC {
public:
    keysAwayC(HKEY root, std::vector<std::wstring> paths) : root_(root) {
        for (std::wstring& path : paths) {
            keptS kept{std::move(path), {}, false};
            kept.present = save(root_, kept.path, kept.key);
            RegDeleteTreeW(root_, kept.path.c_str());
            RegDeleteKeyW(root_, kept.path.c_str());
            kept_.push_back(std::move(kept));
        }
    }
    ~keysAwayC() {
        for (const keptS& kept : kept_) {
            RegDeleteTreeW(root_, kept.path.c_str());
            RegDeleteKeyW(root_, kept.path.c_str());
            if (kept.present) restore(root_, kept.path, kept.key);
        }
    }
    keysAwayC(const keysAwayC&) = delete;
    keysAwayC& operator=(const keysAwayC&) = delete;

private:
    struct keptS {
        std::wstring path;
        savedKeyS key;
        bool present;
    };
    HKEY root_;
    std::vector<keptS> kept_;
};

}  // namespace registrytest
