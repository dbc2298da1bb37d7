// Fixture files and directories of the start-up resolver and loader tests.
#pragma once

#include <windows.h>

#include <string>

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

// Sets (or with a null value removes) a process environment variable for
// the life of the guard.
class envVarC {
public:
    envVarC(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~envVarC() { SetEnvironmentVariableW(name_.c_str(), nullptr); }
    envVarC(const envVarC&) = delete;
    envVarC& operator=(const envVarC&) = delete;

private:
    std::wstring name_;
};

}  // namespace startupfixtures
