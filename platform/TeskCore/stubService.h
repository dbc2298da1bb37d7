// A service object whose operations beyond the three of mzIUnknown are not
// offered yet: every such call reports the service and operation number on
// stderr and the debugger output and answers 1 (failure).
#pragma once

#include "tesk/mzBase.h"

namespace teskcore {

// The object for the named service; one per name, living until the process ends.
mzIUnknown* stubService(const char* serviceName);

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

void reportMissing(const char* service, int slot);

}  // namespace teskcore
