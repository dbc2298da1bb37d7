/*
 * Tests rwSpinLockC and its guard: shared holds coexist, a writer waits until every reader leaves
 * and then shuts readers out, a guard releases at most once, and exclusive guards serialise
 * read-modify-write on four rttest::workerC threads.
 */
#include "rwSpinLock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baseRuntime.h"
#include "runtimeTestHelpers.h"

namespace {

TEST(RwSpinLock, WriterExcludesEveryoneAndWaitsForReaders) {
    rwSpinLockC lock;
    lock.acquireShared();
    lock.acquireShared();  // readers share
    EXPECT_EQ(lock.readers(), 2);

    rttest::eventC writing;
    rttest::workerC writer([&] {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        writing.set();
        Sleep(100);
    });
    // Two shared holds remain, so the writer must not set the event within 100 ms.
    EXPECT_FALSE(writing.wait(100)) << "a writer got in beside readers";
    lock.releaseShared();
    lock.releaseShared();
    ASSERT_TRUE(writing.wait(5000));

    // While the writer holds the lock a reader waits.
    DWORD start = GetTickCount();
    rwSpinLockGuardC reader(lock, rwSpinLockGuardC::shared);
    EXPECT_EQ(lock.writer(), 0);
    EXPECT_EQ(lock.readers(), 1);
    // The writer sleeps 100 ms after signalling, so this acquire waits for it; 20 ms leaves room
    // for coarse tick counts.
    EXPECT_GE(GetTickCount() - start, 20u);
}

TEST(RwSpinLock, GuardReleasesOnlyWhatItHolds) {
    rwSpinLockC lock;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::shared);
        EXPECT_TRUE(hold.held());
        hold.release();
        EXPECT_FALSE(hold.held());
        // A second release changes nothing: readers stays 0 rather than going below it.
        hold.release();
        EXPECT_EQ(lock.readers(), 0);
    }
    EXPECT_EQ(lock.readers(), 0);
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        EXPECT_EQ(lock.writer(), 1);
    }
    EXPECT_EQ(lock.writer(), 0);
    EXPECT_EQ(lock.readers(), 0);
}

TEST(RwSpinLock, ExclusiveHoldsSerialiseWriters) {
    rwSpinLockC lock;
    int counter = 0;
    {
        // Each workerC joins in its destructor, so leaving this block ends all four threads before
        // counter is read.
        std::vector<std::unique_ptr<rttest::workerC>> workers;
        for (int t = 0; t < 4; ++t)
            workers.push_back(std::make_unique<rttest::workerC>([&] {
                for (int i = 0; i < 50; ++i) {
                    rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
                    int seen = counter;
                    // Yielding between read and write makes lost increments likely unless the lock
                    // excludes; 4 threads × 50 = 200.
                    Sleep(0);
                    counter = seen + 1;
                }
            }));
    }
    EXPECT_EQ(counter, 200);
}

}  // namespace
