// What the library's process-lifetime service objects share: reference
// counting that does nothing, and the report of an operation that is not
// offered.
#pragma once

#include "tesk/mzBase.h"

namespace teskcore {

// Shared mzIUnknown behaviour of the library's process-lifetime service
// objects: they are never destroyed, so reference counting is a no-op.
template <class I>
struct staticServiceT : I {
    const char* serviceId;
    explicit staticServiceT(const char* id) : serviceId(id) {}
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName(serviceId)) {
            if (*cell) (*cell)->Release();
            *cell = this;
            return 0;
        }
        return 1;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
};

// Reports the service and operation number of a call that is not offered
// on stderr and the debugger output.
void reportMissing(const char* service, int slot);

}  // namespace teskcore
