// The registry of the modules loaded in the process, and the file paths of
// code addresses, of this library and of the executable.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "baseRuntime.h"

// Modules known to the process, filled on demand. Entries are added, never
// removed: a module unloaded later stays known.
class modulesGlobal : public singletonT<modulesGlobal, 0> {
    friend class singletonT<modulesGlobal, 0>;

public:
    // The file path of the module that contains codeAddress, or an empty
    // string. With allowRefresh an address outside every known module makes
    // the registry enumerate the process's modules once and look again.
    std::wstring moduleFileName(const void* codeAddress, bool allowRefresh);

private:
    struct moduleInfoS {
        uintptr_t start = 0;
        uintptr_t size = 0;
        const void* entryPoint = nullptr;
    };

    modulesGlobal() = default;
    ~modulesGlobal() = default;
    void refresh();

    lazyCriticalSectionC lock_;
    std::map<uintptr_t, HMODULE> addresses_;
    std::map<HMODULE, moduleInfoS> infos_;
    std::map<HMODULE, std::wstring> names_;
};

// Module file path of codeAddress copied into buffer (callers pass 2048
// characters). Returns 0 on success; 1 when the address lies in no module or
// the buffer is too small, leaving an empty text (when capacity allows).
unsigned moduleFilePathOf(const void* codeAddress, wchar_t* buffer, size_t capacity);
std::wstring moduleFilePathOf(const void* codeAddress);

// File path of the module that holds the runtime (this library), computed on
// the first call and kept in a static buffer of 2048 characters.
const wchar_t* currentModuleFilePath();
// The part of currentModuleFilePath after its last slash or backslash.
const wchar_t* currentModuleFileName();
// The part of a path after its last slash or backslash (the whole path when
// it has neither); points into path.
const wchar_t* fileNamePartOf(const wchar_t* path);
// File name of the process's executable.
std::wstring hostExecutableFileName();

// Operating-system values of the start-up resolver: "x86" and "dll".
const wchar_t* osNameConstant();
const wchar_t* osDllExtConstant();
