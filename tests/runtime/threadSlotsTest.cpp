/*
 * Tests the thread-slot manager (mzTls* functions and mzTlsGlobal) and the mzThreadC wrapper by
 * observing side effects from outside. Most slots are allocated with countingDestructor, so a test
 * snapshots destroyed() first and then checks how many values a free, clear, sweep or thread end
 * destroyed. Slots and the counter are process-wide and never reset between tests, so index checks
 * are relative to earlier allocations. rttest workers run lambdas on other threads, and rttest
 * events order the steps between them.
 */
#include "threadSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "runtimeTestHelpers.h"

namespace {

// Shared by every test; only differences from a snapshot are meaningful.
volatile LONG destroyedValues = 0;
// Counts before deleting, so the count covers every value the manager hands back, including ones
// that store() allocated on other threads.
void countingDestructor(void* value) {
    atomicAdd(&destroyedValues, 1);
    delete static_cast<int*>(value);
}
// Adding zero atomically is a plain read that still sees the other threads' increments.
LONG destroyed() { return atomicAdd(&destroyedValues, 0); }

// Puts a fresh heap int in the calling thread's cell; the slot's destructor must delete it later
// or it leaks.
void store(unsigned slot, int value) { *mzTlsValue(slot) = new int(value); }

// Example: if a, b, c are 5, 6, 7, freeing 6 then 7 makes the next allocations return 7, then 6,
// then 8, and slotCount becomes c+2 = 9.
TEST(ThreadSlots, FreedIndicesAreReusedLastFreedFirst) {
    unsigned a = mzTlsAlloc(&countingDestructor);
    unsigned b = mzTlsAlloc(&countingDestructor);
    unsigned c = mzTlsAlloc(&countingDestructor);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(mzTlsFree(b), 0u);
    EXPECT_EQ(mzTlsFree(c), 0u);
    EXPECT_EQ(mzTlsAlloc(&countingDestructor), c);
    EXPECT_EQ(mzTlsAlloc(&countingDestructor), b);
    EXPECT_EQ(mzTlsAlloc(&countingDestructor), c + 1);
    EXPECT_EQ(mzTlsGlobal::instance()->slotCount(), c + 2);
}

TEST(ThreadSlots, FreeingOrClearingDestroysEveryThreadsValueOnce) {
    // Runs the same scenario twice: once freeing the slot and once only clearing its values. Both
    // must destroy this thread's value and the paused worker's value.
    for (bool freeIt : {true, false}) {
        unsigned slot = mzTlsAlloc(&countingDestructor);
        LONG before = destroyed();
        store(slot, 1);
        rttest::eventC stored, checked;
        // Starts non-null, so a null result proves the worker read its cell after the clear.
        void* seenAfter = reinterpret_cast<void*>(1);
        rttest::workerC other([&] {
            store(slot, 2);
            stored.set();
            checked.wait();
            seenAfter = *mzTlsValue(slot);
        });
        ASSERT_TRUE(stored.wait());
        EXPECT_EQ(freeIt ? mzTlsFree(slot) : mzTlsDestroySlotValues(slot), 0u);
        EXPECT_EQ(destroyed(), before + 2);
        EXPECT_EQ(*mzTlsValue(slot), nullptr);
        checked.set();
        ASSERT_TRUE(other.join());
        EXPECT_EQ(seenAfter, nullptr);
        EXPECT_EQ(destroyed(), before + 2);
        if (!freeIt) {
            // Cleared, not freed: the slot is still in use.
            store(slot, 3);
            EXPECT_EQ(*static_cast<int*>(*mzTlsValue(slot)), 3);
            mzTlsFree(slot);
        }
    }
}

TEST(ThreadSlots, ValueOfAnEndedThreadIsDestroyedAtAnotherThreadsFirstAccess) {
    unsigned slot = mzTlsAlloc(&countingDestructor);
    // Registers this thread now, so its next access counts as a repeat access and does not sweep.
    mzTlsValue(slot);  // this thread is known before the other one ends
    LONG before = destroyed();
    { rttest::workerC ended([&] { store(slot, 1); }); }
    // Later accesses of a known thread do not sweep.
    mzTlsValue(slot);
    EXPECT_EQ(destroyed(), before);
    { rttest::workerC newcomer([&] { mzTlsValue(slot); }); }
    // The newcomer's first access sweeps the ended thread's value exactly once.
    EXPECT_EQ(destroyed(), before + 1);
}

struct reuseProbeS {
    DWORD targetId;
    unsigned slot;
    volatile LONG touched;
};

// Only the thread that received the ended thread's identifier touches the slot; the manager must
// notice it is a different thread and destroy the stale value.
DWORD WINAPI touchWhenReused(void* context) {
    reuseProbeS* probe = static_cast<reuseProbeS*>(context);
    if (GetCurrentThreadId() == probe->targetId) {
        mzTlsValue(probe->slot);
        InterlockedExchange(&probe->touched, 1);
    }
    return 0;
}

TEST(ThreadSlots, ValueOfAThreadWhoseIdentifierIsReusedIsDestroyed) {
    unsigned slot = mzTlsAlloc(&countingDestructor);
    mzTlsValue(slot);
    LONG before = destroyed();
    reuseProbeS probe{0, slot, 0};
    {
        rttest::workerC ended([&] { store(slot, 1); });
        probe.targetId = ended.id();
    }
    // Threads that use no slot, until the system hands out the ended
    // thread's identifier again; that thread then makes its first access.
    for (int i = 0; i < 3000 && !probe.touched; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, &touchWhenReused, &probe, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    // Identifier reuse is up to the system, so the case is skipped instead of failed.
    if (!probe.touched) GTEST_SKIP() << "the thread identifier was not reused";
    EXPECT_EQ(destroyed(), before + 1);
}

TEST(ThreadSlots, IndicesNotAllocatedAreRefused) {
    // Five past the current count, so this index was never allocated.
    unsigned never = mzTlsGlobal::instance()->slotCount() + 5;
    try {
        mzTlsValue(never);
        ADD_FAILURE() << "no error for an index never handed out";
    } catch (const std::out_of_range& error) {
        // The test expects the standard vector range error to pass out of mzTlsValue unchanged.
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    // Refusal is reported as 1 and success as 0.
    EXPECT_EQ(mzTlsDestroySlotValues(never), 1u);
    EXPECT_EQ(mzTlsFree(never), 1u);

    // A second free is refused, so the index is not handed out twice.
    unsigned slot = mzTlsAlloc(&countingDestructor);
    EXPECT_EQ(mzTlsFree(slot), 0u);
    EXPECT_EQ(mzTlsFree(slot), 1u);
    unsigned first = mzTlsAlloc(&countingDestructor);
    unsigned second = mzTlsAlloc(&countingDestructor);
    // If the double free had pushed the index twice, the second allocation would also return it.
    EXPECT_EQ(first, slot);
    EXPECT_NE(second, slot);
    EXPECT_LT(never, mzTlsGlobal::instance()->slotCount() + 5);
}

TEST(ThreadSlots, SlotAllocatedAfterFirstAccessIsReadableAndNull) {
    unsigned early = mzTlsAlloc(&countingDestructor);
    store(early, 1);
    unsigned late = mzTlsAlloc(&countingDestructor);
    // This thread's cell array predates the late slot, so reading it must grow the array and yield
    // null.
    EXPECT_EQ(*mzTlsValue(late), nullptr);
    EXPECT_EQ(*static_cast<int*>(*mzTlsValue(early)), 1);
}

unsigned reentrantSlot = 0;
// Uses every entry point from inside a destructor; if destructors ran while the manager's lock was
// held, the worker would hang.
void reentrantDestructor(void* value) {
    // A destructor that uses the slot manager itself.
    unsigned scratch = mzTlsAlloc(&countingDestructor);
    *mzTlsValue(scratch) = nullptr;
    mzTlsFree(scratch);
    mzTlsValue(reentrantSlot);
    delete static_cast<int*>(value);
}

TEST(ThreadSlots, DestructorsMayCallTheSlotManager) {
    reentrantSlot = mzTlsAlloc(&reentrantDestructor);
    rttest::workerC worker([&] {
        store(reentrantSlot, 1);
        // Each of the three destroy paths (by slot, by thread, by free) calls reentrantDestructor
        // once.
        mzTlsDestroySlotValues(reentrantSlot);
        store(reentrantSlot, 2);
        mzTlsDestroyCurrentThreadValues();
        store(reentrantSlot, 3);
        mzTlsFree(reentrantSlot);
    });
    // The timeout turns a deadlock into a failure instead of a hung run.
    EXPECT_TRUE(worker.join(10000)) << "a destructor waits for the slot manager's lock";
}

TEST(ThreadSlots, CellArraysGrowSafelyWhileOtherThreadsDestroyValues) {
    // Growers allocate slots and store a value in each, which grows their
    // cell arrays again and again; destroyers meanwhile walk those arrays,
    // taking every published value. Each value must be destroyed exactly once.
    constexpr int growers = 4, perGrower = 1500;
    // Destroyers read only entries below published[g], which is raised after the slot is written
    // and its value stored.
    std::vector<unsigned> allocated(growers * perGrower);
    volatile LONG published[growers] = {};
    volatile LONG growersDone = 0;
    LONG before = destroyed();
    {
        std::vector<std::unique_ptr<rttest::workerC>> workers;
        for (int g = 0; g < growers; ++g)
            workers.push_back(std::make_unique<rttest::workerC>([&, g] {
                for (int i = 0; i < perGrower; ++i) {
                    unsigned slot = mzTlsAlloc(&countingDestructor);
                    allocated[g * perGrower + i] = slot;
                    store(slot, i);
                    InterlockedExchange(&published[g], i + 1);
                }
                atomicAdd(&growersDone, 1);
            }));
        for (int d = 0; d < 2; ++d)
            workers.push_back(std::make_unique<rttest::workerC>([&] {
                // last is read before the pass, so one full pass still runs after every grower has
                // finished.
                for (bool last = false; !last;) {
                    last = atomicAdd(&growersDone, 0) == growers;
                    for (int g = 0; g < growers; ++g) {
                        LONG upTo = atomicAdd(&published[g], 0);
                        // Only the newest 64 per grower are revisited each pass; for example, upTo
                        // 100 sweeps indices 36 to 99.
                        for (LONG i = upTo > 64 ? upTo - 64 : 0; i < upTo; ++i)
                            mzTlsDestroySlotValues(allocated[g * perGrower + i]);
                    }
                }
            }));
        for (auto& worker : workers) ASSERT_TRUE(worker->join());
    }
    // Freeing destroys any value the destroyers missed, so the total must be exactly 4 × 1500 =
    // 6000.
    for (unsigned slot : allocated) mzTlsFree(slot);
    EXPECT_EQ(destroyed(), before + growers * perGrower);
}

TEST(ThreadSlots, CurrentThreadValuesAreDestroyedOnRequest) {
    unsigned slot = mzTlsAlloc(&countingDestructor);
    LONG before = destroyed();
    {
        // A thread that stored nothing has nothing to destroy.
        rttest::workerC unused([] { mzTlsDestroyCurrentThreadValues(); });
    }
    EXPECT_EQ(destroyed(), before);
    void* after = reinterpret_cast<void*>(1);
    {
        rttest::workerC user([&] {
            store(slot, 1);
            mzTlsDestroyCurrentThreadValues();
            // The value is gone but the slot is still allocated, so reading it yields null.
            after = *mzTlsValue(slot);
        });
    }
    EXPECT_EQ(destroyed(), before + 1);
    EXPECT_EQ(after, nullptr);
}

// The argument becomes the thread's exit code, which wait() reports.
unsigned exitWith(void* argument) { return unsigned(reinterpret_cast<uintptr_t>(argument)); }
unsigned waitForEvent(void* event) {
    static_cast<rttest::eventC*>(event)->wait();
    return 0;
}

TEST(ThreadWrapper, StartsWaitsAndTellsLiveness) {
    mzThreadC thread;
    // An unstarted record can be neither waited on nor terminated.
    EXPECT_FALSE(thread.wait());
    EXPECT_FALSE(thread.terminate());
    ASSERT_TRUE(thread.start(&exitWith, reinterpret_cast<void*>(uintptr_t(42))));
    EXPECT_FALSE(thread.start(&exitWith, nullptr)) << "a second thread on one record";
    DWORD code = 0;
    EXPECT_TRUE(thread.wait(&code));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(thread.isAlive());

    rttest::eventC release;
    mzThreadC running;
    ASSERT_TRUE(running.start(&waitForEvent, &release));
    EXPECT_TRUE(running.isAlive());
    EXPECT_FALSE(running.isCurrent());
    EXPECT_TRUE(isThreadAlive(running.id()));
    mzThreadC copy(running);
    // A copy holds a handle of its own to the same thread: the handles differ, but copy and
    // assignment keep the id and liveness.
    EXPECT_NE(copy.handle(), running.handle());
    EXPECT_TRUE(copy.isAlive());
    mzThreadC assigned;
    assigned = copy;
    EXPECT_EQ(assigned.id(), running.id());
    EXPECT_TRUE(assigned.isAlive());
    mzThreadC withoutId(nullptr);
    EXPECT_FALSE(withoutId.terminate());
    release.set();
    EXPECT_TRUE(running.wait());
    EXPECT_FALSE(copy.isAlive());

    mzThreadC self = mzThreadC::current();
    EXPECT_TRUE(self.isCurrent());
    EXPECT_TRUE(isCallingThread(GetCurrentThreadId()));
    EXPECT_FALSE(isThreadAlive(0xFFFFFFF0u));
    EXPECT_TRUE(isProcessAlive(GetCurrentProcessId()));
    EXPECT_FALSE(isProcessAlive(0xFFFFFFF0u));
}

}  // namespace
