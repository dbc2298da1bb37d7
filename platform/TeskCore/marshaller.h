// The thread marshaller of the core library stand-in (class
// "mzISystemMarshaller", interfaces "mzISystemMarshaller" and
// "mzISystemMarshallerV5"): its flag, the entries registered with it, and
// calls carried to the thread an object belongs to.
//
// A carried call waits in the owning thread's queue until that thread
// serves it: in the engine's wait operation, or while it waits for a call
// of its own carried elsewhere. The calling thread waits until the call has
// run, or until the owning thread has ended (the call then fails with 1).
#pragma once

#include <atomic>
#include <cstdint>

#include "stubService.h"
#include "tesk/engineService.h"

namespace teskcore {

class marshallerC : public staticServiceT<mzISystemMarshallerV5> {
public:
    marshallerC() : staticServiceT<mzISystemMarshallerV5>("mzISystemMarshaller") {}

    // "mzIUnknown", "mzISystemMarshaller" and "mzISystemMarshallerV5".
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;

    unsigned registerEntry(const mzIIDS&, void*, void*) override { return ++entries, 0; }
    unsigned registerEntry2(const mzIIDS&, void*, void*) override { return ++entries, 0; }
    unsigned reserved5() override { return 1; }
    unsigned reserved6() override { return 1; }
    unsigned reserved7() override { return 1; }
    unsigned reserved8() override { return 1; }
    unsigned reserved9() override { return 1; }
    unsigned reserved10() override { return 1; }
    unsigned reserved11() override { return 1; }
    unsigned reserved12() override { return 1; }
    unsigned reserved13() override { return 1; }
    unsigned reserved14() override { return 1; }
    unsigned reserved15() override { return 1; }
    unsigned reserved16() override { return 1; }
    unsigned reserved17() override { return 1; }
    unsigned reserved18() override { return 1; }
    unsigned reserved19() override { return 1; }
    unsigned reserved20() override { return 1; }
    unsigned reserved21() override { return 1; }
    unsigned reserved22() override { return 1; }
    unsigned reserved23() override { return 1; }
    unsigned reserved24() override { return 1; }
    unsigned setFlag(int value) override {
        flag = value;
        return 0;
    }
    unsigned getFlag(int* out) override {
        if (!out) return 1;
        *out = flag;
        return 0;
    }
    unsigned reserved27() override { return 1; }
    unsigned reserved28() override { return 1; }
    unsigned reserved29() override { return 1; }
    unsigned invokeInThread(uint64_t threadId, mzIUnknown* const* target, const mzStringCellS* name, unsigned flags,
                            const mzVariantArrayCellS* arguments, mzVariantCellS* result,
                            mzIUnknown** exception) override;

    std::atomic<int> flag{0};
    std::atomic<int> entries{0};
};

// Serves the calls carried to the calling thread for the given time (the
// engine's wait operation); returns 0.
unsigned marshallerServe(unsigned milliseconds);

}  // namespace teskcore
