// The binary service of the core library stand-in. A handle is a pointer to a
// heap block of bytes; a null handle reads as an empty block.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "services.h"

namespace teskcore {

namespace {

// One live-object counter per value kind, indexed by the kind's integer value; countValue adjusts
// it and liveValueCount finds it by the entry at the same index in kindNames, so both arrays must
// follow the order of valueKindE.
std::atomic<int> liveCounts[int(valueKindE::kinds)];
const char* const kindNames[int(valueKindE::kinds)] = {"binary", "stream",  "path",        "file",  "env",
                                                       "textstream", "variant", "variantlist", "symbol"};

// The object a handle points to; its constructor and destructor move the binary counter, so the
// counter tracks blocks made through make or newBinary that are not yet deleted.
struct tcBinary {
    std::vector<uint8_t> bytes;
    explicit tcBinary(std::vector<uint8_t> b) : bytes(std::move(b)) { countValue(valueKindE::binary, 1); }
    ~tcBinary() { countValue(valueKindE::binary, -1); }
};

// Gives an empty vector for a null pointer or a zero count, else a copy of count bytes; null data
// with a nonzero count would also give empty here, so the callers reject that case first.
std::vector<uint8_t> bytesOf(const void* data, unsigned count) {
    if (!data || !count) return {};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + count);
}

// Returns 1 without allocating when out is null; otherwise writes the new block into *out without
// releasing whatever *out held before.
unsigned make(std::vector<uint8_t> bytes, mzBinH* out) {
    if (!out) return 1;
    *out = new tcBinary(std::move(bytes));
    return 0;
}

struct binaryService final : staticServiceT<mzIBinaryService> {
    binaryService() : staticServiceT("mzIBinaryService") {}

    unsigned createEmpty(mzBinH* out) override { return make({}, out); }
    // A null source copies as an empty block instead of failing.
    unsigned createCopy(mzBinH source, mzBinH* out) override {
        std::vector<uint8_t>* b = binaryBytes(source);
        return make(b ? *b : std::vector<uint8_t>(), out);
    }
    unsigned createFromBytes(const void* data, unsigned count, mzBinH* out) override {
        // Null data is accepted only with a zero count, which makes an empty block.
        if (!data && count) return 1;
        return make(bytesOf(data, count), out);
    }
    // Deleting a null pointer does nothing, so a second release through the same nulled cell
    // deletes nothing and still returns 0.
    unsigned release(mzBinH* handle) override {
        if (!handle) return 1;
        delete static_cast<tcBinary*>(*handle);
        *handle = nullptr;
        return 0;
    }
    // A null handle reports size 0 and returns 0.
    unsigned size(mzBinH h, unsigned* out) override {
        if (!out) return 1;
        std::vector<uint8_t>* b = binaryBytes(h);
        *out = b ? unsigned(b->size()) : 0u;
        return 0;
    }
    unsigned setData(mzBinH h, const void* data, unsigned count) override {
        std::vector<uint8_t>* b = binaryBytes(h);
        // Unlike the readers, a null handle fails here because there is no block to store into.
        if (!b || (!data && count)) return 1;
        // The source may lie inside the block itself: copy it out first.
        std::vector<uint8_t> fresh = bytesOf(data, count);
        // The old bytes end up in fresh and are freed when it leaves scope, after the copy has
        // been taken.
        b->swap(fresh);
        return 0;
    }
    unsigned data(mzBinH h, const void** out) override {
        if (!out) return 1;
        std::vector<uint8_t>* b = binaryBytes(h);
        *out = (b && !b->empty()) ? b->data() : nullptr;
        return 0;
    }
    unsigned unused10() override {
        reportMissing("mzIBinaryService", 10);
        return 1;
    }
    unsigned unused11() override {
        reportMissing("mzIBinaryService", 11);
        return 1;
    }
    // A null target fails, a null source empties the target, and assigning a block to itself
    // changes nothing.
    unsigned assign(mzBinH target, mzBinH source) override {
        std::vector<uint8_t>* t = binaryBytes(target);
        if (!t) return 1;
        if (target != source) {
            std::vector<uint8_t>* s = binaryBytes(source);
            *t = s ? *s : std::vector<uint8_t>();
        }
        return 0;
    }
};

}  // namespace

// Relaxed ordering suffices because the counters are plain tallies that publish no other data.
void countValue(valueKindE kind, int delta) { liveCounts[int(kind)].fetch_add(delta, std::memory_order_relaxed); }

// Matches the kind by exact, case-sensitive name; a null or unknown name reads 0, the same as a
// kind with no live objects.
int liveValueCount(const char* kind) {
    if (!kind) return 0;
    for (int i = 0; i < int(valueKindE::kinds); ++i)
        if (std::strcmp(kindNames[i], kind) == 0) return liveCounts[i].load();
    return 0;
}

// Null stays null; any other handle is taken to be a tcBinary.
std::vector<uint8_t>* binaryBytes(mzBinH h) { return h ? &static_cast<tcBinary*>(h)->bytes : nullptr; }

// Makes a block outside the service; it is counted like the service's own blocks and is freed
// through release.
mzBinH newBinary(std::vector<uint8_t> bytes) { return new tcBinary(std::move(bytes)); }

// Function-local static: a single service is built on the first call, and C++11 makes that
// initialisation thread-safe.
mzIBinaryService* theBinaryService() {
    static binaryService service;
    return &service;
}

}  // namespace teskcore

// Test instrumentation: the number of live objects of a value service.
extern "C" __declspec(dllexport) int tcTestLiveValues(const char* kind) { return teskcore::liveValueCount(kind); }
