// The engine's resource and translation registries and its call log.
//
// The resource registry takes a module's bundle only when its three tables
// are well formed: every directory's children lie after it, are visited
// once and ordered by name hash; every name has a length, its code units and
// the hash the format fixes; every file's payload is there in full. The
// tables carry no sizes, so every read is first checked against the
// process's readable memory: a wild offset gives an error, never a crash.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "registries.h"
#include "services.h"

namespace teskcore {
namespace {

// ---------------------------------------------------------------------------
// The call log.

struct callS {
    const char* operation;
    const void* argument;
    std::wstring text;
    unsigned result;
};

std::mutex callLock;
std::deque<callS> registryCalls;  // push_back keeps the texts handed out in place

// ---------------------------------------------------------------------------
// Reading the tables.

// True when the n bytes at p lie in committed, readable memory.
bool readable(const void* p, size_t n) {
    if (!p) return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t end = at + n;
    if (end < at) return false;
    const DWORD readableProtection = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    do {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(info.Protect & readableProtection))
            return false;
        at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    } while (at < end);
    return true;
}

uint16_t read16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t read32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The name hash of the resource bundle format, over UTF-16 code units.
uint32_t nameHash(const std::u16string& name) {
    uint32_t h = 0;
    for (char16_t c : name) {
        h = (h << 4) + uint32_t(c);
        h ^= (h & 0xf0000000u) >> 23;
        h &= 0x0fffffffu;
    }
    return h;
}

const size_t kNodeSize = 14;
const uint16_t kDirectory = 2;
// More nodes than any module's bundle holds: a larger index is malformed.
const uint32_t kMaxNodes = 65536;

std::wstring widened(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Checks a bundle; empty when it is well formed, else what is wrong.
class bundleCheckC {
public:
    explicit bundleCheckC(const mzResourceBundleS* bundle) : bundle_(bundle) {}

    std::wstring run() {
        if (!bundle_ || !readable(bundle_, sizeof *bundle_)) return L"no readable bundle record";
        if (!bundle_->tree || !bundle_->names || !bundle_->payload) return L"a table is missing";
        if (bundle_->reserved) return L"the fourth field is not null";
        const unsigned char* root = node(0);
        if (!root) return L"the root node is not readable";
        if (read16(root + 4) != kDirectory) return L"the root node is not a directory";
        visited_.insert(0);
        std::vector<std::pair<uint32_t, std::wstring>> directories{{0u, L""}};
        // Breadth first: each directory's children are checked as a group.
        for (size_t d = 0; d < directories.size() && error_.empty(); ++d)
            checkDirectory(directories[d].first, directories[d].second, directories);
        return error_;
    }

private:
    const unsigned char* node(uint32_t index) {
        if (index >= kMaxNodes) return nullptr;
        const unsigned char* p = bundle_->tree + size_t(index) * kNodeSize;
        return readable(p, kNodeSize) ? p : nullptr;
    }

    bool fail(const std::wstring& what) {
        if (error_.empty()) error_ = what;
        return false;
    }

    // The name at offset, checked against its stored hash.
    bool readName(uint32_t offset, std::u16string& name, uint32_t& hash) {
        const unsigned char* p = bundle_->names + offset;
        if (!readable(p, 6)) return fail(L"a name offset lies outside the names");
        uint16_t length = read16(p);
        hash = read32(p + 2);
        if (length == 0) return fail(L"a name is empty");
        if (!readable(p + 6, size_t(length) * 2)) return fail(L"a name runs past the names");
        name.clear();
        for (uint16_t i = 0; i < length; ++i) name += char16_t(read16(p + 6 + 2 * i));
        if (nameHash(name) != hash) return fail(L"the name hash of \"" + widened(name) + L"\" is wrong");
        return true;
    }

    void checkDirectory(uint32_t index, const std::wstring& path,
                        std::vector<std::pair<uint32_t, std::wstring>>& directories) {
        const unsigned char* dir = node(index);
        uint32_t count = read32(dir + 6);
        uint32_t first = read32(dir + 10);
        if (count == 0) return;
        if (first <= index || first >= kMaxNodes || count > kMaxNodes - first)
            return void(fail(L"the children of \"" + path + L"/\" lie outside the tree"));
        uint32_t previousHash = 0;
        std::set<std::u16string> names;
        for (uint32_t i = first; i < first + count; ++i) {
            const unsigned char* child = node(i);
            if (!child) return void(fail(L"a node of \"" + path + L"/\" is not readable"));
            if (!visited_.insert(i).second) return void(fail(L"a node belongs to two directories"));
            std::u16string name;
            uint32_t hash = 0;
            if (!readName(read32(child), name, hash)) return;
            std::wstring childPath = path + L"/" + widened(name);
            if (i > first && hash < previousHash)
                return void(fail(L"the children of \"" + path + L"/\" are not ordered by name hash"));
            if (!names.insert(name).second) return void(fail(L"\"" + childPath + L"\" appears twice"));
            previousHash = hash;
            uint16_t flags = read16(child + 4);
            if (flags == kDirectory) {
                directories.emplace_back(i, childPath);
            } else if (flags == 0) {
                const unsigned char* data = bundle_->payload + read32(child + 10);
                if (!readable(data, 4) || !readable(data + 4, read32(data)))
                    return void(fail(L"the payload of \"" + childPath + L"\" is not there in full"));
            } else {
                return void(fail(L"\"" + childPath + L"\" has unknown flags"));
            }
        }
    }

    const mzResourceBundleS* bundle_;
    std::set<uint32_t> visited_;
    std::wstring error_;
};

// ---------------------------------------------------------------------------
// The registries.

class resourceRegistryC : public staticServiceT<mzIResourceRegistry> {
public:
    resourceRegistryC() : staticServiceT<mzIResourceRegistry>("mzIResourceRegistry") {}

    unsigned registerResource(const mzResourceBundleS* bundle) override {
        std::wstring problem = bundleCheckC(bundle).run();
        if (problem.empty()) {
            std::lock_guard<std::mutex> hold(lock_);
            if (!bundles_.insert(bundle).second) problem = L"already registered";
        }
        unsigned rc = problem.empty() ? 0 : 1;
        recordEngineCall("registerResource", bundle, problem, rc);
        return rc;
    }
    unsigned unregisterResource(const mzResourceBundleS* bundle) override {
        bool removed;
        {
            std::lock_guard<std::mutex> hold(lock_);
            removed = bundles_.erase(bundle) != 0;
        }
        unsigned rc = removed ? 0 : 1;
        recordEngineCall("unregisterResource", bundle, removed ? L"" : L"not registered", rc);
        return rc;
    }

private:
    std::mutex lock_;
    std::set<const mzResourceBundleS*> bundles_;
};

class translationRegistryC : public staticServiceT<mzITranslationRegistry> {
public:
    translationRegistryC() : staticServiceT<mzITranslationRegistry>("mzITranslationRegistry") {}

    // A domain registered again stays registered; an empty one is refused.
    unsigned registerDomain(const mzStringCellS* domain) override {
        std::wstring name = cellText(domain);
        unsigned rc = 1;
        if (!name.empty()) {
            std::lock_guard<std::mutex> hold(lock_);
            domains_.insert(name);
            rc = 0;
        }
        recordEngineCall("registerDomain", nullptr, name, rc);
        return rc;
    }

private:
    std::mutex lock_;
    std::set<std::wstring> domains_;
};

}  // namespace

mzIUnknown* theResourceRegistry() {
    static resourceRegistryC* instance = new resourceRegistryC();  // lives until the process ends
    return instance;
}

mzIUnknown* theTranslationRegistry() {
    static translationRegistryC* instance = new translationRegistryC();  // lives until the process ends
    return instance;
}

void recordEngineCall(const char* operation, const void* argument, const std::wstring& text, unsigned result) {
    std::lock_guard<std::mutex> hold(callLock);
    registryCalls.push_back({operation, argument, text, result});
}

}  // namespace teskcore

// Test exports of the engine's call log.
extern "C" {

__declspec(dllexport) int tcTestEngineCallCount() {
    std::lock_guard<std::mutex> hold(teskcore::callLock);
    return int(teskcore::registryCalls.size());
}

__declspec(dllexport) int tcTestEngineCall(int index, tcEngineCallS* out) {
    std::lock_guard<std::mutex> hold(teskcore::callLock);
    if (!out || index < 0 || size_t(index) >= teskcore::registryCalls.size()) return 1;
    const teskcore::callS& call = teskcore::registryCalls[size_t(index)];
    *out = {call.operation, call.argument, call.text.c_str(), call.result};
    return 0;
}

__declspec(dllexport) void tcTestEngineCallClear() {
    std::lock_guard<std::mutex> hold(teskcore::callLock);
    teskcore::registryCalls.clear();
}

}  // extern "C"
