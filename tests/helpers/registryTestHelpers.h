// What the tests of the libraries' registration read: a library of the
// build's bin folder by its Windows path, every key below a registry key
// with its values as text, and whether a key exists.
#pragma once

#include <windows.h>

#include <string>

#include "testSupport.h"

namespace registrytest {

// The Windows path of a file of the build's bin folder (VELARIX_BIN_UNIX_DIR).
inline std::wstring binPath(const wchar_t* file) {
    std::wstring dir = L"Z:" + testsupport::widen(VELARIX_BIN_UNIX_DIR);
    for (auto& c : dir)
        if (c == L'/') c = L'\\';
    return dir + L"\\" + file;
}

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

inline bool exists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace registrytest
