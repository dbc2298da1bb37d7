// Puts a function of a test's own in place of one that a loaded library
// imports from a system library, for the life of a guard: the library's
// import table then holds the replacement's address. A test watches with it
// which system function a library calls, or lets a system function answer
// as Windows does where Wine answers otherwise.
#pragma once

#include <windows.h>

#include <cstring>

namespace importpatch {

// The import table's slot of the function that the module imports by name
// from the library (any letter case); null when it imports no such function.
inline void** importSlot(HMODULE module, const char* library, const char* function) {
    if (!module) return nullptr;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
        if (!entry->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// The replacement in the module's slot for the guard's life; original() is
// the function the slot held (null when the module imports no such
// function, and nothing is replaced then).
class importPatchC {
public:
    importPatchC(HMODULE module, const char* library, const char* function, void* replacement)
        : slot_(importSlot(module, library, function)) {
        if (slot_) original_ = exchange(replacement);
    }
    ~importPatchC() {
        if (slot_) exchange(original_);
    }
    importPatchC(const importPatchC&) = delete;
    importPatchC& operator=(const importPatchC&) = delete;

    void* original() const { return original_; }

private:
    void* exchange(void* with) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
        void* held = *slot_;
        *slot_ = with;
        VirtualProtect(slot_, sizeof(void*), protection, &protection);
        return held;
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace importpatch
