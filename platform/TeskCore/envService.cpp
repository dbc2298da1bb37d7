// The environment service of the core library stand-in. A handle is a pointer
// to a heap snapshot of NAME=value entries; a null handle reads as an empty
// snapshot.
#include <windows.h>

#include <cwchar>
#include <utility>

#include "services.h"

namespace teskcore {

namespace {

struct tcEnv {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    tcEnv() { countValue(valueKindE::env, 1); }
    ~tcEnv() { countValue(valueKindE::env, -1); }
};

tcEnv* envOf(mzEnvH h) { return static_cast<tcEnv*>(h); }

// Reads "NAME=value" entries up to the empty entry that ends the block.
// Entries without a name ("=C:=C:\\x", the current directories of drives)
// and without "=" are no variables and are skipped.
void readBlock(const wchar_t* block, tcEnv* env) {
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
        const wchar_t* equals = wcschr(entry, L'=');
        if (!equals || equals == entry) continue;
        env->entries.emplace_back(std::wstring(entry, size_t(equals - entry)), std::wstring(equals + 1));
    }
}

struct envService final : staticServiceT<mzIEnvService> {
    envService() : staticServiceT("mzIEnvService") {}

    unsigned create(const wchar_t* block, mzEnvH* out) override {
        if (!out) return 1;
        tcEnv* env = new tcEnv;
        if (block) {
            readBlock(block, env);
        } else if (wchar_t* own = GetEnvironmentStringsW()) {
            readBlock(own, env);
            FreeEnvironmentStringsW(own);
        }
        *out = env;
        return 0;
    }
    unsigned release(mzEnvH h) override {
        delete envOf(h);
        return 0;
    }
    unsigned lookup(mzEnvH h, const mzStringCellS* name, mzStringCellS* value) override {
        tcEnv* env = envOf(h);
        if (!env || !value) return 1;
        std::wstring wanted = cellText(name);
        for (const auto& entry : env->entries) {
            if (CompareStringOrdinal(entry.first.c_str(), int(entry.first.size()), wanted.c_str(), int(wanted.size()),
                                     TRUE) == CSTR_EQUAL)
                return setCellText(value, entry.second);
        }
        return 1;
    }
    unsigned hasEntry(mzEnvH h, uint8_t nonEmpty, unsigned index, uint8_t* out) override {
        if (!out) return 1;
        tcEnv* env = envOf(h);
        bool has = env && index < env->entries.size() && (!nonEmpty || !env->entries[index].second.empty());
        *out = has ? 1 : 0;
        return 0;
    }
};

}  // namespace

mzIEnvService* theEnvService() {
    static envService service;
    return &service;
}

}  // namespace teskcore
