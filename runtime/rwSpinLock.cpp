/*
 * A reader/writer lock on two interlocked words: a writer takes a 0-to-1 flag and then waits for
 * the reader count to drain, while a reader counts itself and backs out while the flag is set. The
 * guard packs the lock's address with held and mode bits.
 */
#include "rwSpinLock.h"

namespace {

bool takeFlag(volatile LONG* word) { return InterlockedCompareExchange(word, 1, 0) == 0; }

}  // namespace

void rwSpinLockC::acquireExclusive() {
    while (!takeFlag(&writer_)) Sleep(1);
    // Exchanging 0 for 0 reads the count atomically without changing it.
    while (InterlockedCompareExchange(&readers_, 0, 0) > 0) {
        // Let the readers finish: give the flag back while waiting.
        InterlockedExchange(&writer_, 0);
        Sleep(1);
        while (!takeFlag(&writer_)) Sleep(1);
    }
}

void rwSpinLockC::acquireShared() {
    InterlockedIncrement(&readers_);
    while (InterlockedCompareExchange(&writer_, 0, 0) > 0) {
        // Withdrawing the count lets a writer waiting on readers see zero.
        InterlockedDecrement(&readers_);
        Sleep(1);
        InterlockedIncrement(&readers_);
    }
}

void rwSpinLockC::releaseExclusive() { InterlockedExchange(&writer_, 0); }

void rwSpinLockC::releaseShared() { InterlockedDecrement(&readers_); }

rwSpinLockGuardC::rwSpinLockGuardC(rwSpinLockC& lock, modeE mode) : word_(reinterpret_cast<uintptr_t>(&lock)) {
    if (mode == exclusive) {
        lock.acquireExclusive();
        word_ |= exclusiveBit;
    } else {
        lock.acquireShared();
    }
    word_ |= heldBit;
}

void rwSpinLockGuardC::release() {
    if (!(word_ & heldBit)) return;
    word_ &= ~heldBit;
    // The lock's LONG members align it to at least 4 bytes, so both low bits of its address are
    // zero and masking them restores it.
    rwSpinLockC* lock = reinterpret_cast<rwSpinLockC*>(word_ & ~(heldBit | exclusiveBit));
    if (word_ & exclusiveBit)
        lock->releaseExclusive();
    else
        lock->releaseShared();
}
