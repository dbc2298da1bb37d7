/*
 * Checks the runtime's base layer. Singletons must be created once under concurrent first calls
 * and recover from a failed construction. Type names must lose their compiler decorations. The
 * tests also cover the atomic helpers, locks that work from zero-filled storage, a token lock, a
 * global cleanup list and the module registry's names and paths. Threads come from
 * rttest::workerC, and each block holding workers ends before its results are checked, while
 * rttest::eventC orders steps between threads. The cleanup and registry tests load a probe library
 * from rttest::probePath, call its exports, and read what its callbacks pass to recordPriority in
 * the shared recorded vector.
 */
#include "baseRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "moduleRegistry.h"
#include "runtimeTestHelpers.h"

namespace inner {
// A singleton in a named namespace, used to check that type names keep their namespace; the friend
// lets the base class construct it.
class nestedSingletonC : public singletonT<nestedSingletonC, 0> {
    friend class singletonT<nestedSingletonC, 0>;
};
}  // namespace inner

namespace {

// ---------------------------------------------------------------------------
// Singletons

class countedSingletonC : public singletonT<countedSingletonC, 12> {
    friend class singletonT<countedSingletonC, 12>;
    // The constructor counts itself and sleeps so the other seven callers arrive while
    // construction is still running.
    countedSingletonC() {
        atomicAdd(&constructed, 1);
        Sleep(100);  // keep the other callers waiting
    }
    ~countedSingletonC() { atomicAdd(&destroyed, 1); }

public:
    static inline volatile LONG constructed = 0;
    static inline volatile LONG destroyed = 0;
};

// go is set only after all eight workers exist, so their first calls overlap. All eight must see
// one instance built once, and a second destroyInstance must not run the destructor again.
TEST(Singleton, ConcurrentFirstCallsCreateOnceAndDestroyRunsOnce) {
    rttest::eventC go;
    countedSingletonC* seen[8] = {};
    {
        std::vector<std::unique_ptr<rttest::workerC>> workers;
        for (int i = 0; i < 8; ++i)
            workers.push_back(std::make_unique<rttest::workerC>([&, i] {
                go.wait();
                seen[i] = countedSingletonC::instance();
            }));
        go.set();
    }
    EXPECT_EQ(countedSingletonC::constructed, 1);
    ASSERT_NE(seen[0], nullptr);
    for (countedSingletonC* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(countedSingletonC::state(), countedSingletonC::ready);

    countedSingletonC::destroyInstance();
    countedSingletonC::destroyInstance();
    EXPECT_EQ(countedSingletonC::destroyed, 1);
    EXPECT_EQ(countedSingletonC::state(), countedSingletonC::absent);

    // Asked for again, it is created anew.
    EXPECT_NE(countedSingletonC::instance(), nullptr);
    EXPECT_EQ(countedSingletonC::constructed, 2);
}

class failingFirstSingletonC : public singletonT<failingFirstSingletonC, 13> {
    friend class singletonT<failingFirstSingletonC, 13>;
    failingFirstSingletonC() {
        // atomicAdd returns the value after the add, so 1 marks the first attempt only.
        if (atomicAdd(&attempts, 1) == 1) {
            if (firstEntered) firstEntered->set();
            // The first construction fails only once the waiter has made its
            // call (at most 30 s), and a quarter of a second after that: the
            // waiter, by then in its wait, must not come back meanwhile.
            waiterCalled = waiterCalling && waiterCalling->wait(30000);
            // back is set only when the waiter's instance() returns. Timing out after 250 ms shows
            // the waiter was still blocked. The flag starts true, so it turns false only through
            // this check.
            backDuringConstruction = waiterBack && waiterBack->wait(250);
            throw std::runtime_error("first construction fails");
        }
    }

public:
    static inline volatile LONG attempts = 0;
    static inline bool waiterCalled = false;
    static inline bool backDuringConstruction = true;
    static inline rttest::eventC* firstEntered = nullptr;
    static inline rttest::eventC* waiterCalling = nullptr;
    static inline rttest::eventC* waiterBack = nullptr;
};

// The first thread enters the constructor and sets entered. The waiter then sets calling and
// blocks in instance(). The constructor waits for calling, then 250 ms for back, and throws. The
// state must return to absent, so the waiter builds the singleton on a second attempt.
TEST(Singleton, ThrowingConstructorReturnsStateToAbsentAndWaitersCreateIt) {
    failingFirstSingletonC* fromWaiter = nullptr;
    bool threw = false;
    rttest::eventC entered, calling, back;
    failingFirstSingletonC::firstEntered = &entered;
    failingFirstSingletonC::waiterCalling = &calling;
    failingFirstSingletonC::waiterBack = &back;
    {
        rttest::workerC first([&] {
            try {
                failingFirstSingletonC::instance();
            } catch (const std::runtime_error&) {
                threw = true;
            }
        });
        // The waiter starts only once the first caller is inside the
        // constructor, however slowly the first thread was scheduled.
        ASSERT_TRUE(entered.wait(30000));
        rttest::workerC waiter([&] {
            calling.set();
            fromWaiter = failingFirstSingletonC::instance();
            back.set();
        });
        // The 10-second limit turns a waiter that never wakes into a failure instead of a hang.
        ASSERT_TRUE(waiter.join(10000)) << "a caller waits for ever after a failed construction";
    }
    EXPECT_TRUE(threw);
    EXPECT_TRUE(failingFirstSingletonC::waiterCalled);
    EXPECT_FALSE(failingFirstSingletonC::backDuringConstruction) << "the waiter came back while the construction ran";
    EXPECT_NE(fromWaiter, nullptr);
    EXPECT_EQ(failingFirstSingletonC::attempts, 2);
    EXPECT_EQ(failingFirstSingletonC::instance(), fromWaiter);
    // The statics outlive the test while the events are locals, so the pointers are cleared.
    failingFirstSingletonC::firstEntered = nullptr;
    failingFirstSingletonC::waiterCalling = nullptr;
    failingFirstSingletonC::waiterBack = nullptr;
}

class namedSingletonC : public singletonT<namedSingletonC, 0> {
    friend class singletonT<namedSingletonC, 0>;

public:
    static constexpr const char* singletonName = "declaredName";
};

// Length-prefixed names lose their length (13 letters in modulesGlobal). N...E names join their
// parts with ::, and _GLOBAL__N_1 becomes (anonymous namespace). MSVC's class and struct prefixes
// are dropped. A templated name, or a length running past the end, is kept as given.
TEST(Singleton, TypeNamesAreWrittenWithoutCompilerDecorations) {
    struct caseS {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"13modulesGlobal", "modulesGlobal"},
        {"N5inner16nestedSingletonCE", "inner::nestedSingletonC"},
        {"class modulesGlobal", "modulesGlobal"},
        {"struct recordS", "recordS"},
        {"N12_GLOBAL__N_117countedSingletonCE", "(anonymous namespace)::countedSingletonC"},
        {"St6vectorIiSaIiEE", "St6vectorIiSaIiEE"},  // not a plain class: kept
        {"99short", "99short"},                      // length past the end: kept
        {"", ""},
    };
    for (const caseS& c : cases) {
        char buffer[64];
        EXPECT_STREQ(demangleTypeName(c.raw, buffer, sizeof buffer), c.expected) << c.raw;
    }
    char small[6];
    // A buffer of 6 takes five characters plus the terminator, so the name is cut to modul.
    EXPECT_STREQ(demangleTypeName("13modulesGlobal", small, sizeof small), "modul");

    char buffer[64];
    EXPECT_STREQ(singletonTypeNameOf<modulesGlobal>(buffer, sizeof buffer), "modulesGlobal");
    EXPECT_STREQ(singletonTypeNameOf<inner::nestedSingletonC>(buffer, sizeof buffer), "inner::nestedSingletonC");
    // A declared singletonName takes the place of the type name.
    EXPECT_STREQ(singletonTypeNameOf<namedSingletonC>(buffer, sizeof buffer), "declaredName");
}

// ---------------------------------------------------------------------------
// Atomics

TEST(Atomics, CompareExchangeReportsFoundValueAndWhetherItExchanged) {
    volatile LONG word = 5;
    // The call returns the value it found and whether it swapped. Expecting 4 while 5 is there
    // leaves the word at 5; expecting 5 swaps in 9.
    atomicIntResultS miss = atomicCompareExchangeInt(&word, 4, 9);
    EXPECT_EQ(miss.value, 5);
    EXPECT_FALSE(miss.exchanged);
    EXPECT_EQ(word, 5);
    atomicIntResultS hit = atomicCompareExchangeInt(&word, 5, 9);
    EXPECT_EQ(hit.value, 5);
    EXPECT_TRUE(hit.exchanged);
    EXPECT_EQ(word, 9);

    int a = 0, b = 0;
    int* volatile pointer = &a;
    // pointer holds &a, so expecting &b misses and reports &a, while expecting &a swaps in &b.
    auto pmiss = atomicCompareExchangePtr(&pointer, &b, &b);
    EXPECT_EQ(pmiss.value, &a);
    EXPECT_FALSE(pmiss.exchanged);
    auto phit = atomicCompareExchangePtr(&pointer, &a, &b);
    EXPECT_TRUE(phit.exchanged);
    EXPECT_EQ(pointer, &b);

    volatile LONG counter = INT_MAX - 1;
    // atomicAdd returns the new value: INT_MAX - 1 plus 1 gives INT_MAX, then minus 10 gives
    // INT_MAX - 10. The 64-bit add works above the 32-bit range.
    EXPECT_EQ(atomicAdd(&counter, 1), INT_MAX);
    EXPECT_EQ(atomicAdd(&counter, -10), INT_MAX - 10);
    volatile LONG64 big = 0x100000000LL;
    EXPECT_EQ(atomicAdd64(&big, 5), 0x100000005LL);
}

// ---------------------------------------------------------------------------
// Lazy critical sections

// Zero-filled storage, as a static lock has before (or without) its
// constructor.
alignas(lazyCriticalSectionC) unsigned char zeroFilledLock[sizeof(lazyCriticalSectionC)];

// Another thread that tries to enter the lock.
class contenderC {
public:
    // The worker enters the lock, signals entered_ and leaves at once; gotIn reports whether that
    // signal came within the timeout. entered_ is declared before worker_, so it is built before
    // the thread starts and destroyed after worker_.
    explicit contenderC(lazyCriticalSectionC& lock)
        : worker_([this, &lock] {
              lock.enter();
              entered_.set();
              lock.leave();
          }) {}
    bool gotIn(DWORD timeoutMs) { return entered_.wait(timeoutMs); }

private:
    rttest::eventC entered_;
    rttest::workerC worker_;
};

TEST(LazyCriticalSection, ZeroFilledLockWorksWithoutConstructorAndIgnoresLeaveBeforeEnter) {
    lazyCriticalSectionC& lock = *reinterpret_cast<lazyCriticalSectionC*>(zeroFilledLock);
    const std::vector<unsigned char> zeros(sizeof zeroFilledLock, 0);

    EXPECT_FALSE(lock.isInitialised());
    // leave and destroy on a lock that was never entered must not write to it, which the byte
    // comparison with zeros checks.
    lock.leave();
    lock.destroy();
    EXPECT_EQ(std::memcmp(zeroFilledLock, zeros.data(), zeros.size()), 0) << "leave or destroy touched the lock";

    // The first enter initialises the lock. After two enters and one leave it is still held once,
    // so the contender stays out for 150 ms until the last leave.
    lock.enter();
    EXPECT_TRUE(lock.isInitialised());
    lock.enter();  // re-entrant
    lock.leave();
    {
        contenderC other(lock);
        EXPECT_FALSE(other.gotIn(150));
        lock.leave();
        EXPECT_TRUE(other.gotIn(5000));
    }

    // destroy returns the lock to uninitialised, and a second destroy or leave afterwards does no
    // harm.
    lock.destroy();
    EXPECT_FALSE(lock.isInitialised());
    lock.destroy();
    lock.leave();
}

TEST(LazyCriticalSection, FirstUseByManyThreadsAtOnceStillExcludes) {
    constexpr int threads = 8, rounds = 30, iterations = 20;
    for (int round = 0; round < rounds; ++round) {
        alignas(lazyCriticalSectionC) unsigned char storage[sizeof(lazyCriticalSectionC)];
        // The storage is zeroed each round, so every round repeats the lock's first use by several
        // threads at once.
        std::memset(storage, 0, sizeof storage);
        lazyCriticalSectionC& lock = *reinterpret_cast<lazyCriticalSectionC*>(storage);
        volatile int counter = 0;
        volatile LONG ready = 0;
        {
            std::vector<std::unique_ptr<rttest::workerC>> workers;
            for (int t = 0; t < threads; ++t)
                workers.push_back(std::make_unique<rttest::workerC>([&] {
                    atomicAdd(&ready, 1);
                    while (atomicAdd(&ready, 0) < threads) Sleep(0);
                    for (int i = 0; i < iterations; ++i) {
                        lock.enter();
                        // Reading, yielding and then writing would lose increments if two threads
                        // were inside together, so the total must be 8 × 20 = 160.
                        int seen = counter;
                        Sleep(0);
                        counter = seen + 1;
                        lock.leave();
                    }
                }));
        }
        ASSERT_EQ(counter, threads * iterations) << "round " << round;
        lock.destroy();
    }
}

TEST(LazyCriticalSection, ScopedHoldReleasesOnceAfterEarlyUnlock) {
    lazyCriticalSectionC lock;
    // The outer hold keeps the lock after the scoped hold ends. A contender that stays out
    // afterwards shows that the hold's destructor did not leave a second time after unlock.
    lock.enter();  // an outer hold that must survive the scoped one
    {
        lazyCriticalSectionLockC hold(lock);
        EXPECT_EQ(hold.holdCount(), 1);
        // unlock drops the count to 0, and the second unlock must do nothing.
        hold.unlock();
        EXPECT_EQ(hold.holdCount(), 0);
        hold.unlock();
    }
    {
        contenderC other(lock);
        EXPECT_FALSE(other.gotIn(150)) << "the scoped hold left the lock twice";
        lock.leave();
        EXPECT_TRUE(other.gotIn(5000));
    }
    {
        auto hold = std::make_unique<lazyCriticalSectionLockC>(lock);
        contenderC other(lock);
        EXPECT_FALSE(other.gotIn(150));
        // reset runs the hold's destructor, which must leave the lock and let the contender in.
        hold.reset();
        EXPECT_TRUE(other.gotIn(5000));
    }
}

// ---------------------------------------------------------------------------
// Token lock

TEST(TokenLock, TokensNestAndOthersWait) {
    tokenLockC lock;
    // Passing 0 asks for a new token (1 here). Passing its own token back nests the hold and
    // returns the same token.
    LONG shared = lock.acquireShared(0);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(lock.acquireShared(shared), shared);
    // The only shared holder may take it exclusively, and shared again.
    EXPECT_EQ(lock.acquireExclusive(shared), shared);
    EXPECT_EQ(lock.acquireExclusive(shared), shared);

    LONG other = 0;
    rttest::eventC got;
    rttest::workerC waiter([&] {
        other = lock.acquireShared(0);
        got.set();
    });
    EXPECT_FALSE(got.wait(100)) << "a new holder got past an exclusive holder";
    { tokenLockReleaserC release(lock, shared); }
    EXPECT_TRUE(got.wait(5000));
    EXPECT_EQ(other, 2);

    // Two shared holders: neither may take it exclusively until one leaves.
    LONG third = lock.acquireShared(0);
    // Tokens count up, so the third holder gets 3. It cannot take the lock exclusively while token
    // 2 still holds it shared.
    EXPECT_EQ(third, 3);
    rttest::eventC exclusive;
    rttest::workerC writer([&] {
        lock.acquireExclusive(third);
        exclusive.set();
    });
    EXPECT_FALSE(exclusive.wait(100));
    lock.releaseShared(other);
    EXPECT_TRUE(exclusive.wait(5000));
}

// ---------------------------------------------------------------------------
// Global cleanup list, watched through the unload probe.

std::vector<int> recorded;
void recordPriority(int priority) { recorded.push_back(priority); }

// These pointer types match the probe exports looked up below.
typedef void (*probeRecordFn)(int);
typedef void (*probeRegisterFn)(probeRecordFn, int);
typedef void (*probeConcurrentFn)(probeRecordFn, int, int);

TEST(GlobalCleanup, UnloadRunsByDescendingPriorityAndPastAThrowingCallback) {
    const std::vector<int> expected = {1000, 0, -5000, -18000, -30000, -50000, -100000, -1000001, INT_MIN};
    // Whichever throwAt is passed, registering runs nothing. Unloading the probe must run every
    // cleanup from the highest priority down to INT_MIN, with the same list each time.
    for (int throwAt : {1, 1000, -18000, -1000001}) {
        recorded.clear();
        HMODULE probe = LoadLibraryW(rttest::probePath().c_str());
        ASSERT_NE(probe, nullptr);
        auto registerCleanups = rttest::exportOf<probeRegisterFn>(probe, "probeRegisterCleanups");
        ASSERT_NE(registerCleanups, nullptr);
        registerCleanups(&recordPriority, throwAt);
        EXPECT_TRUE(recorded.empty());
        FreeLibrary(probe);
        EXPECT_EQ(recorded, expected) << "throwing at " << throwAt;
    }
}

TEST(GlobalCleanup, ConcurrentRegistrationsAreNotLost) {
    recorded.clear();
    HMODULE probe = LoadLibraryW(rttest::probePath().c_str());
    ASSERT_NE(probe, nullptr);
    auto registerConcurrently = rttest::exportOf<probeConcurrentFn>(probe, "probeRegisterConcurrently");
    ASSERT_NE(registerConcurrently, nullptr);
    // 8 threads registering 5000 entries each must give 40000 recorded calls at unload.
    registerConcurrently(&recordPriority, 8, 5000);
    FreeLibrary(probe);
    EXPECT_EQ(recorded.size(), 8u * 5000u);
}

TEST(GlobalCleanup, ModuleCleanupRunsThatModulesEntriesOnceAndRefusesNull) {
    recorded.clear();
    HMODULE probe = LoadLibraryW(rttest::probePath().c_str());
    ASSERT_NE(probe, nullptr);
    typedef void (*runOwnFn)(probeRecordFn);
    auto runOwn = rttest::exportOf<runOwnFn>(probe, "probeRunOwnModuleCleanups");
    ASSERT_NE(runOwn, nullptr);
    // The probe's own cleanups run at once in descending order, 22 then 11. After unload the list
    // is unchanged, so they ran only once.
    runOwn(&recordPriority);
    EXPECT_EQ(recorded, (std::vector<int>{22, 11}));
    FreeLibrary(probe);
    EXPECT_EQ(recorded, (std::vector<int>{22, 11})) << "module cleanups ran again at unload";

    // A null callback is refused with 1.
    EXPECT_EQ(registerGlobalCleanup(nullptr, 0), 1u);
}

// ---------------------------------------------------------------------------
// Module registry

TEST(ModuleRegistry, ModuleLoadedAfterFirstLookupIsFoundThroughRefresh) {
    wchar_t buffer[2048];
    // An address in this executable names the executable's path.
    ASSERT_EQ(moduleFilePathOf(reinterpret_cast<const void*>(&recordPriority), buffer, 2048), 0u);
    wchar_t exe[2048];
    GetModuleFileNameW(nullptr, exe, 2048);
    EXPECT_STREQ(buffer, exe);

    HMODULE probe = LoadLibraryW(rttest::probePath().c_str());
    ASSERT_NE(probe, nullptr);
    const void* inProbe = reinterpret_cast<const void*>(GetProcAddress(probe, "probeRegisterCleanups"));
    ASSERT_NE(inProbe, nullptr);
    wchar_t probeFile[2048];
    GetModuleFileNameW(probe, probeFile, 2048);
    ASSERT_EQ(moduleFilePathOf(inProbe, buffer, 2048), 0u);
    EXPECT_STREQ(buffer, probeFile);
    // The probe is loaded only now, after the lookups above, and its address must still resolve to
    // the probe's file.
    EXPECT_EQ(modulesGlobal::instance()->moduleFileName(inProbe, false), probeFile);

    // A buffer too small does not receive the path; an address in no module
    // gives an empty path.
    size_t length = wcslen(probeFile);
    // A length equal to wcslen leaves no room for the terminator, so the call returns 1 with an
    // empty buffer; one more character fits.
    EXPECT_EQ(moduleFilePathOf(inProbe, buffer, length), 1u);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(moduleFilePathOf(inProbe, buffer, length + 1), 0u);
    std::unique_ptr<int> heap(new int(0));
    // A heap address lies in no module, so both forms give an empty path.
    EXPECT_EQ(moduleFilePathOf(heap.get(), buffer, 2048), 1u);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(moduleFilePathOf(heap.get()), L"");
    FreeLibrary(probe);
}

TEST(ModuleRegistry, FileNamesAreTheTextAfterTheLastSeparatorOfEitherKind) {
    struct caseS {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\prog/inst\\velarix.dll", L"velarix.dll"},
        {L"C:/prog\\inst/velarix.dll", L"velarix.dll"},
        {L"\\\\server\\share/dir\\lib.dll", L"lib.dll"},
        {L"velarix.dll", L"velarix.dll"},
        {L"C:\\dir/", L""},
        {L"", L""},
    };
    // The name is whatever follows the last backslash or slash. A trailing separator leaves an
    // empty name.
    for (const caseS& c : cases) EXPECT_STREQ(fileNamePartOf(c.path), c.name) << testsupport::narrow(c.path);

    EXPECT_STREQ(currentModuleFileName(), L"runtime_tests.exe");
    EXPECT_EQ(hostExecutableFileName(), L"runtime_tests.exe");
    wchar_t exe[2048];
    GetModuleFileNameW(nullptr, exe, 2048);
    EXPECT_STREQ(currentModuleFilePath(), exe);

    // Inside a library the runtime names that library, loaded here through a
    // path with both separators.
    std::wstring mixed = rttest::probePath();
    // The last backslash of the probe's path becomes a slash, so the load path mixes both kinds.
    mixed[mixed.rfind(L'\\')] = L'/';
    HMODULE probe = LoadLibraryW(mixed.c_str());
    ASSERT_NE(probe, nullptr);
    typedef const wchar_t* (*textFn)();
    auto probeName = rttest::exportOf<textFn>(probe, "probeCurrentModuleFileName");
    auto probePathFn = rttest::exportOf<textFn>(probe, "probeCurrentModuleFilePath");
    ASSERT_NE(probeName, nullptr);
    // Asked from inside the probe, the current module is the probe itself, not the test
    // executable.
    EXPECT_STREQ(probeName(), L"runtime_unload_probe.dll");
    EXPECT_STREQ(fileNamePartOf(probePathFn()), L"runtime_unload_probe.dll");
    FreeLibrary(probe);
}

}  // namespace
