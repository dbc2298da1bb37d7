/*
 * Maps code addresses to the file paths of the modules that contain them. modulesGlobal keeps
 * three maps under one lock: module base address to handle, handle to start, size and entry point,
 * and handle to file name. The file name of each module is fetched lazily, on the first lookup
 * that lands in it. A lookup that misses enumerates the process's modules once through refresh and
 * then retries without refreshing. The free functions copy a path into caller buffers, cache the
 * path of this library once, and cut the file name out of a path.
 */
#include "moduleRegistry.h"

#include <psapi.h>

#include <cwchar>
#include <vector>

namespace {
constexpr DWORD kModulePathCapacity = 2048;
}

std::wstring modulesGlobal::moduleFileName(const void* codeAddress, bool allowRefresh) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(codeAddress);
    lazyCriticalSectionLockC hold(lock_);

    // upper_bound gives the first module starting above the address, and the one before it has the
    // nearest start at or below it. For example, with starts 0x1000 and 0x5000, address 0x3000
    // picks 0x1000, and the size check then decides whether 0x3000 lies inside that module.
    auto found = addresses_.upper_bound(address);
    if (found != addresses_.begin()) {
        --found;
        HMODULE module = found->second;
        moduleInfoS info;
        auto known = infos_.find(module);
        if (known != infos_.end()) info = known->second;
        if (info.start <= address && address < info.start + info.size) {
            auto named = names_.find(module);
            if (named == names_.end()) {
                // The system is asked without holding the lock.
                hold.unlock();
                wchar_t buffer[kModulePathCapacity];
                // GetModuleFileNameW returns the characters copied without the terminator, and at
                // most the capacity when it truncates, so the length passed to the string never
                // exceeds the buffer.
                DWORD n = GetModuleFileNameW(module, buffer, kModulePathCapacity);
                std::wstring name(buffer, n < kModulePathCapacity ? n : kModulePathCapacity);
                hold.lock();
                // If another thread stored this module's name while the lock was released, emplace
                // inserts nothing and returns that thread's entry.
                named = names_.emplace(module, std::move(name)).first;
            }
            return named->second;
        }
    }

    // Without refresh a miss is final, so the retry below recurses only one level.
    if (!allowRefresh) return std::wstring();
    refresh();
    // The lock is released before the retry, which takes it again itself.
    hold.unlock();
    return moduleFileName(codeAddress, false);
}

void modulesGlobal::refresh() {
    HANDLE process = GetCurrentProcess();
    DWORD needed = 0;
    // The first call passes no array and only learns the byte count.
    if (!EnumProcessModules(process, nullptr, 0, &needed) || needed == 0) return;
    // Sixteen spare handles leave room for modules loaded between the two enumerations.
    std::vector<HMODULE> modules(needed / sizeof(HMODULE) + 16);
    DWORD capacity = DWORD(modules.size() * sizeof(HMODULE));
    if (!EnumProcessModules(process, modules.data(), capacity, &needed)) return;
    // When more modules appeared than fit, needed exceeds capacity and only the handles that fit
    // are kept.
    modules.resize((needed < capacity ? needed : capacity) / sizeof(HMODULE));

    for (HMODULE module : modules) {
        // A module already recorded keeps its first record.
        if (!module || infos_.count(module)) continue;
        MODULEINFO system{};
        if (!GetModuleInformation(process, module, &system, sizeof system)) continue;
        moduleInfoS info;
        info.start = reinterpret_cast<uintptr_t>(system.lpBaseOfDll);
        info.size = system.SizeOfImage;
        info.entryPoint = system.EntryPoint;
        infos_[module] = info;
        addresses_[info.start] = module;
    }
}

unsigned moduleFilePathOf(const void* codeAddress, wchar_t* buffer, size_t capacity) {
    // With no room even for a terminator the buffer is left untouched.
    if (!buffer || capacity == 0) return 1;
    buffer[0] = 0;
    std::wstring path = modulesGlobal::instance()->moduleFileName(codeAddress, true);
    // The path needs room for its terminator: a capacity of 2048 takes at most 2047 characters. On
    // failure the buffer holds the empty text written above.
    if (path.empty() || path.size() >= capacity) return 1;
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

std::wstring moduleFilePathOf(const void* codeAddress) {
    wchar_t buffer[kModulePathCapacity];
    moduleFilePathOf(codeAddress, buffer, kModulePathCapacity);
    return buffer;
}

const wchar_t* currentModuleFilePath() {
    static wchar_t path[kModulePathCapacity];
    static volatile LONG state = 0;  // 0 not computed, 1 being written, 2 ready
    // A compare-exchange of 2 with 2 serves as an atomic read: it succeeds only once the path is
    // published.
    if (atomicCompareExchangeInt(&state, 2, 2).exchanged) return path;

    // Every caller that finds the path unpublished computes it into its own buffer. Only the one
    // that moves the state from 0 to 1 copies it and publishes 2; the others discard theirs and
    // yield until 2 is set.
    wchar_t computed[kModulePathCapacity];
    moduleFilePathOf(reinterpret_cast<const void*>(&currentModuleFilePath), computed, kModulePathCapacity);
    if (atomicCompareExchangeInt(&state, 0, 1).exchanged) {
        std::wmemcpy(path, computed, kModulePathCapacity);
        atomicCompareExchangeInt(&state, 1, 2);
    } else {
        while (!atomicCompareExchangeInt(&state, 2, 2).exchanged) Sleep(0);
    }
    return path;
}

const wchar_t* fileNamePartOf(const wchar_t* path) {
    if (!path) return L"";
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    return name;
}

const wchar_t* currentModuleFileName() { return fileNamePartOf(currentModuleFilePath()); }

std::wstring hostExecutableFileName() {
    wchar_t buffer[kModulePathCapacity];
    DWORD n = GetModuleFileNameW(nullptr, buffer, kModulePathCapacity);
    // On truncation n equals the capacity, so the terminator goes into the last slot.
    buffer[n < kModulePathCapacity ? n : kModulePathCapacity - 1] = 0;
    // The file-name part is copied into the returned string before the local buffer goes away.
    return fileNamePartOf(buffer);
}

const wchar_t* osNameConstant() { return L"x86"; }
const wchar_t* osDllExtConstant() { return L"dll"; }
