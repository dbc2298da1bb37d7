// Reader/writer spin lock of two 32-bit counters {readers; writer}, both 0
// when free. Waiting threads sleep 1 ms between tries. It can live in
// zero-filled static storage.
#pragma once

#include <windows.h>

#include <cstdint>

class rwSpinLockC {
public:
    constexpr rwSpinLockC() noexcept = default;
    rwSpinLockC(const rwSpinLockC&) = delete;
    rwSpinLockC& operator=(const rwSpinLockC&) = delete;

    // Takes the writer flag, then waits until no reader is counted (giving
    // the flag back while it waits).
    void acquireExclusive();
    // Counts one reader once no writer holds the flag.
    void acquireShared();
    void releaseExclusive();
    void releaseShared();

    LONG readers() const { return readers_; }
    LONG writer() const { return writer_; }

private:
    volatile LONG readers_ = 0;
    volatile LONG writer_ = 0;
};

// Holds an rwSpinLockC for a scope: the lock's address with a held bit (and a
// mode bit); releases only while the held bit is set.
class rwSpinLockGuardC {
public:
    enum modeE { shared = 0, exclusive = 1 };

    rwSpinLockGuardC(rwSpinLockC& lock, modeE mode);
    ~rwSpinLockGuardC() { release(); }
    rwSpinLockGuardC(const rwSpinLockGuardC&) = delete;
    rwSpinLockGuardC& operator=(const rwSpinLockGuardC&) = delete;

    void release();
    bool held() const { return (word_ & heldBit) != 0; }

private:
    static constexpr uintptr_t heldBit = 1;
    static constexpr uintptr_t exclusiveBit = 2;
    uintptr_t word_;
};
