#include "stubService.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace teskcore {

void reportMissing(const char* service, int slot) {
    char text[200];
    std::snprintf(text, sizeof text, "TeskCore stand-in: %s operation %d is not offered\n", service, slot);
    std::fputs(text, stderr);
    OutputDebugStringA(text);
}

namespace {

constexpr int kSlots = 128;

// The object layout the callers see: a vtable pointer, then our own data.
struct stubObject {
    const void* const* vtable;
    const char* name;
};

unsigned stubQueryInterface(stubObject* self, const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (id.equalsName("mzIUnknown")) {
        if (*cell) (*cell)->Release();
        *cell = reinterpret_cast<mzIUnknown*>(self);
        return 0;
    }
    return 1;
}
int stubAddRef(stubObject*) { return 1; }
int stubRelease(stubObject*) { return 1; }

template <int N>
unsigned stubOperation(stubObject* self) {
    reportMissing(self->name, N);
    return 1;
}

template <int... N>
std::array<const void*, kSlots> makeTable(std::integer_sequence<int, N...>) {
    return {reinterpret_cast<const void*>(&stubOperation<N>)...};
}

const std::array<const void*, kSlots>& stubTable() {
    static const std::array<const void*, kSlots> table = [] {
        auto t = makeTable(std::make_integer_sequence<int, kSlots>{});
        t[0] = reinterpret_cast<const void*>(&stubQueryInterface);
        t[1] = reinterpret_cast<const void*>(&stubAddRef);
        t[2] = reinterpret_cast<const void*>(&stubRelease);
        return t;
    }();
    return table;
}

}  // namespace

mzIUnknown* stubService(const char* serviceName) {
    static std::mutex lock;
    static std::map<std::string, stubObject*> objects;
    std::lock_guard<std::mutex> guard(lock);
    stubObject*& obj = objects[serviceName];
    if (!obj) obj = new stubObject{stubTable().data(), serviceName};
    return reinterpret_cast<mzIUnknown*>(obj);
}

}  // namespace teskcore
