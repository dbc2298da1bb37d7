// Lowest layer of the runtime: atomics, lazily created critical sections,
// the global cleanup list run at unload, process-wide singletons, the
// token lock and process/thread identifier wrappers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <set>
#include <typeinfo>

#include "baselog.h"

// ---------------------------------------------------------------------------
// Atomics. Each operation is one locked instruction and a full barrier.

struct atomicIntResultS {
    LONG value;      // the value found in the target
    bool exchanged;  // true when the target held the expected value
};

template <class P>
struct atomicPtrResultT {
    P* value;
    bool exchanged;
};

inline atomicIntResultS atomicCompareExchangeInt(volatile LONG* target, LONG expected, LONG desired) {
    LONG found = InterlockedCompareExchange(target, desired, expected);
    return {found, found == expected};
}

template <class P>
inline atomicPtrResultT<P> atomicCompareExchangePtr(P* volatile* target, P* expected, P* desired) {
    void* found = InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(target),
                                                    static_cast<void*>(desired), static_cast<void*>(expected));
    return {static_cast<P*>(found), found == static_cast<void*>(expected)};
}

// Adds n and returns the new value.
inline LONG atomicAdd(volatile LONG* counter, LONG n) { return InterlockedExchangeAdd(counter, n) + n; }
inline LONG64 atomicAdd64(volatile LONG64* counter, LONG64 n) { return InterlockedExchangeAdd64(counter, n) + n; }

// ---------------------------------------------------------------------------
// Identifier wrappers.

DWORD currentProcessId();
void currentProcessId(DWORD* out);
DWORD currentThreadId();
void currentThreadId(DWORD* out);

// ---------------------------------------------------------------------------
// A critical section that may live in zero-filled static storage: it counts
// as initialised only while its three check words hold its own address minus
// 64, its address and its address plus 64, and initialises itself on first
// enter. The constructor only zero-fills, so a static one is constant
// initialised and usable before any constructor of the library has run.
class lazyCriticalSectionC {
public:
    constexpr lazyCriticalSectionC() noexcept : section_{}, check_{0, 0, 0} {}
    ~lazyCriticalSectionC() { destroy(); }
    lazyCriticalSectionC(const lazyCriticalSectionC&) = delete;
    lazyCriticalSectionC& operator=(const lazyCriticalSectionC&) = delete;

    // Initialises the critical section on first use (safe when several
    // threads use a fresh lock at once), then enters it. Re-entrant.
    void enter();
    // Leaves only an initialised lock; otherwise does nothing.
    void leave();
    // Deletes the critical section and clears the check words of an
    // initialised lock; otherwise does nothing.
    void destroy();

    // Sets the check words without initialising the critical section (for a
    // lock initialised by other means), clears them, and tests them.
    void markInitialised();
    void reset();
    bool isInitialised() const;

private:
    CRITICAL_SECTION section_;
    volatile uintptr_t check_[3];
};

// Scoped hold of a lazyCriticalSectionC with a hold count: entered on
// construction, left once the count falls to 0. unlock() lets a holder
// release early (the destructor then does nothing); lock() takes it again.
class lazyCriticalSectionLockC {
public:
    explicit lazyCriticalSectionLockC(lazyCriticalSectionC& lock) : lock_(&lock), count_(0) {
        lock_->enter();
        count_ = 1;
    }
    ~lazyCriticalSectionLockC() { unlock(); }
    lazyCriticalSectionLockC(const lazyCriticalSectionLockC&) = delete;
    lazyCriticalSectionLockC& operator=(const lazyCriticalSectionLockC&) = delete;

    void unlock() {
        if (count_ > 0 && --count_ == 0) lock_->leave();
    }
    void lock() {
        if (count_ == 0) lock_->enter();
        ++count_;
    }
    int holdCount() const { return count_; }

private:
    lazyCriticalSectionC* lock_;
    int count_;
};

// ---------------------------------------------------------------------------
// Global cleanup list: callbacks with a priority, run at unload of the
// library by descending priority (equal priorities in no defined order).

typedef void (*globalCleanupFn)();

// Adds {priority, callback}; the first registration of the library also
// registers the unload runner. Waits (never loses the entry) when another
// thread holds the list. Returns 0 on success, 1 for a null callback or when
// no memory is left.
unsigned registerGlobalCleanup(globalCleanupFn callback, int priority);

// The unload runner: takes the list, runs every callback by descending
// priority (an exception thrown by one is dropped and the next one runs) and
// frees the list.
void runGlobalCleanups();

// Runs and removes the entries whose callbacks lie in the module holding
// codeAddress, then destroys the thread-local values of that module's slots.
void runModuleCleanups(const void* codeAddress);

// Takes the entries whose callback the filter accepts out of the list, puts
// the rest back and runs the taken ones like runGlobalCleanups.
void runSelectedGlobalCleanups(bool (*accept)(globalCleanupFn callback, void* context), void* context);

// ---------------------------------------------------------------------------
// Process-wide singletons.
//
//   class mySingletonC : public singletonT<mySingletonC, -5000> {
//       friend class singletonT<mySingletonC, -5000>;
//       mySingletonC();
//       ~mySingletonC();
//   };
//   mySingletonC* p = mySingletonC::instance();
//
// The first caller creates the instance; concurrent callers poll every 50 ms
// until it is ready. The destroy callback is registered with the global
// cleanup list under the priority, so that it runs at unload; a singleton
// that uses another must have the higher priority. Creation and destruction
// are written to the baselog with the type name; a class may declare
// `static constexpr const char* singletonName` to set that name, otherwise
// the run-time type name is used with compiler decorations removed.

// "13modulesGlobal" -> "modulesGlobal", "N2ns5classE" -> "ns::class",
// "class modulesGlobal" -> "modulesGlobal"; anything else is kept as it is.
// The result is written into buffer (capacity characters, always ended).
const char* demangleTypeName(const char* rawName, char* buffer, size_t capacity);

template <class T>
inline const char* singletonTypeNameOf(char* buffer, size_t capacity) {
    if constexpr (requires { T::singletonName; }) {
        return T::singletonName;
    } else {
        return demangleTypeName(typeid(T).name(), buffer, capacity);
    }
}

template <class T, int Priority>
class singletonT {
public:
    static constexpr int singletonPriority = Priority;

    enum stateE : LONG { absent = 0, beingCreated = 1, ready = 2, beingDestroyed = 3 };

    // The one instance, created on first use. A constructor that throws
    // returns the state to absent and passes the exception on.
    static T* instance() {
        for (;;) {
            if (atomicCompareExchangeInt(&state_, ready, ready).exchanged) return instance_;
            if (atomicCompareExchangeInt(&state_, absent, beingCreated).exchanged) break;
            Sleep(50);
        }
        logChange(0);
        T* created = nullptr;
        try {
            created = new T();
        } catch (...) {
            atomicCompareExchangeInt(&state_, beingCreated, absent);
            throw;
        }
        instance_ = created;
        registerGlobalCleanup(&singletonT::destroyInstance, Priority);
        atomicCompareExchangeInt(&state_, beingCreated, ready);
        return created;
    }

    // The destroy callback: does its work only for a ready instance, so a
    // second call does nothing.
    static void destroyInstance() {
        if (!atomicCompareExchangeInt(&state_, ready, beingDestroyed).exchanged) return;
        logChange(1);
        T* doomed = instance_;
        instance_ = nullptr;
        delete doomed;
        atomicCompareExchangeInt(&state_, beingDestroyed, absent);
        logChange(2);
    }

    // The state word (absent, beingCreated, ready, beingDestroyed).
    static LONG state() { return atomicCompareExchangeInt(&state_, -1, -1).value; }

protected:
    singletonT() = default;
    ~singletonT() = default;
    singletonT(const singletonT&) = delete;
    singletonT& operator=(const singletonT&) = delete;

private:
    static void logChange(int event) {
        char name[256];
        baselog_singleton_changed(singletonTypeNameOf<T>(name, sizeof name),
                                  reinterpret_cast<const void*>(&singletonT::destroyInstance), Priority, event);
    }

    static inline volatile LONG state_ = absent;
    static inline T* instance_ = nullptr;
};

// ---------------------------------------------------------------------------
// Reader/writer lock keyed by holder tokens: a token that holds the lock
// exclusively may also take it shared, and the only shared holder may take it
// exclusively. Waiting polls every millisecond, in the engine's wait (which
// serves the calls carried to the waiting thread).
class tokenLockC {
public:
    tokenLockC() = default;
    tokenLockC(const tokenLockC&) = delete;
    tokenLockC& operator=(const tokenLockC&) = delete;

    // Return the token under which the caller now holds the lock (a new one
    // when the given token held nothing; pass 0 for none).
    LONG acquireShared(LONG token);
    LONG acquireExclusive(LONG token);
    void releaseShared(LONG token);
    void releaseExclusive(LONG token);

private:
    lazyCriticalSectionC lock_;
    LONG issued_ = 0;
    std::set<LONG> shared_;
    std::set<LONG> exclusive_;
};

// Releases the token from the exclusive, then from the shared holders when
// destroyed.
class tokenLockReleaserC {
public:
    tokenLockReleaserC(tokenLockC& lock, LONG token) : lock_(&lock), token_(token) {}
    ~tokenLockReleaserC() {
        lock_->releaseExclusive(token_);
        lock_->releaseShared(token_);
    }
    tokenLockReleaserC(const tokenLockReleaserC&) = delete;
    tokenLockReleaserC& operator=(const tokenLockReleaserC&) = delete;

private:
    tokenLockC* lock_;
    LONG token_;
};
