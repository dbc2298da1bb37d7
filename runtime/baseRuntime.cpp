#include "baseRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "mzComEngine.h"

// ---------------------------------------------------------------------------
// Identifier wrappers.

DWORD currentProcessId() { return GetCurrentProcessId(); }
void currentProcessId(DWORD* out) {
    if (out) *out = GetCurrentProcessId();
}
DWORD currentThreadId() { return GetCurrentThreadId(); }
void currentThreadId(DWORD* out) {
    if (out) *out = GetCurrentThreadId();
}

// ---------------------------------------------------------------------------
// lazyCriticalSectionC

namespace {

// Serialises the first initialisation of every lazy lock of the library, so
// that two threads meeting at a fresh lock do not both initialise it. It is a
// plain word in zero-filled storage, usable before any constructor runs.
volatile LONG lazyInitFlag = 0;

void takeLazyInitFlag() {
    for (unsigned tries = 0; !atomicCompareExchangeInt(&lazyInitFlag, 0, 1).exchanged; ++tries)
        Sleep(tries < 64 ? 0 : 1);
}

void giveLazyInitFlag() { InterlockedExchange(&lazyInitFlag, 0); }

}  // namespace

bool lazyCriticalSectionC::isInitialised() const {
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    bool matched = check_[0] == self - 64 && check_[1] == self && check_[2] == self + 64;
    MemoryBarrier();
    return matched;
}

void lazyCriticalSectionC::markInitialised() {
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    MemoryBarrier();
    check_[0] = self - 64;
    check_[2] = self + 64;
    MemoryBarrier();
    // The middle word last: until it is written the lock does not match.
    check_[1] = self;
    MemoryBarrier();
}

void lazyCriticalSectionC::reset() {
    check_[1] = 0;
    MemoryBarrier();
    check_[0] = 0;
    check_[2] = 0;
    MemoryBarrier();
}

void lazyCriticalSectionC::enter() {
    if (!isInitialised()) {
        takeLazyInitFlag();
        if (!isInitialised()) {
            InitializeCriticalSection(&section_);
            markInitialised();
        }
        giveLazyInitFlag();
    }
    EnterCriticalSection(&section_);
}

void lazyCriticalSectionC::leave() {
    if (isInitialised()) LeaveCriticalSection(&section_);
}

void lazyCriticalSectionC::destroy() {
    // A lock that was never entered has its middle check word clear; telling
    // so needs no barrier (destroying a lock another thread still enters is
    // wrong anyway), and most locks of short-lived views are never entered.
    if (check_[1] != reinterpret_cast<uintptr_t>(this)) return;
    if (!isInitialised()) return;
    reset();
    DeleteCriticalSection(&section_);
}

// ---------------------------------------------------------------------------
// Global cleanup list.

namespace {

struct cleanupEntryS {
    int priority;
    globalCleanupFn callback;
};
typedef std::vector<cleanupEntryS> cleanupListT;

// The list pointer: null when there is no list, takenMark() while a thread
// changes or runs it. Holders of the list put it back; others wait.
cleanupListT* volatile cleanupList = nullptr;
volatile LONG unloadRunnerRegistered = 0;

cleanupListT* takenMark() { return reinterpret_cast<cleanupListT*>(uintptr_t(1)); }

cleanupListT* takeCleanupList() {
    for (unsigned tries = 0;; ++tries) {
        cleanupListT* current = atomicCompareExchangePtr(&cleanupList, takenMark(), takenMark()).value;
        if (current != takenMark() && atomicCompareExchangePtr(&cleanupList, current, takenMark()).exchanged)
            return current;
        Sleep(tries < 64 ? 0 : 1);
    }
}

void putCleanupList(cleanupListT* list) {
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&cleanupList), list);
}

void runCleanupEntries(cleanupListT& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const cleanupEntryS& a, const cleanupEntryS& b) { return a.priority > b.priority; });
    for (const cleanupEntryS& entry : entries) {
        try {
            entry.callback();
        } catch (...) {
            // A failing cleanup must not keep the others from running.
        }
    }
}

}  // namespace

unsigned registerGlobalCleanup(globalCleanupFn callback, int priority) {
    if (!callback) return 1;
    if (atomicCompareExchangeInt(&unloadRunnerRegistered, 0, 1).exchanged) std::atexit(&runGlobalCleanups);

    cleanupListT* list = takeCleanupList();
    unsigned result = 0;
    try {
        if (!list) list = new cleanupListT();
        list->push_back({priority, callback});
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    putCleanupList(list);
    return result;
}

void runGlobalCleanups() {
    cleanupListT* list = takeCleanupList();
    // Registrations made while the callbacks run start a new list.
    putCleanupList(nullptr);
    if (!list) return;
    runCleanupEntries(*list);
    delete list;
}

// The filter runs without holding the list (it may need singletons that
// register cleanups): the entries are taken out, filtered, and the kept ones
// are put back beside whatever was registered meanwhile.
void runSelectedGlobalCleanups(bool (*accept)(globalCleanupFn callback, void* context), void* context) {
    cleanupListT taken;
    {
        cleanupListT* list = takeCleanupList();
        if (list) taken.swap(*list);
        putCleanupList(list);
    }
    cleanupListT selected, kept;
    for (const cleanupEntryS& entry : taken) (accept(entry.callback, context) ? selected : kept).push_back(entry);
    if (!kept.empty()) {
        cleanupListT* list = takeCleanupList();
        try {
            if (!list) list = new cleanupListT();
            list->insert(list->end(), kept.begin(), kept.end());
        } catch (const std::bad_alloc&) {
        }
        putCleanupList(list);
    }
    runCleanupEntries(selected);
}

// ---------------------------------------------------------------------------
// Type names of singletons.

const char* demangleTypeName(const char* rawName, char* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return "";
    buffer[0] = 0;
    if (!rawName) return buffer;

    auto copyRaw = [&](const char* text) {
        size_t n = std::strlen(text);
        if (n >= capacity) n = capacity - 1;
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
        return buffer;
    };

    // MSVC: "class name" or "struct name".
    if (std::strncmp(rawName, "class ", 6) == 0) return copyRaw(rawName + 6);
    if (std::strncmp(rawName, "struct ", 7) == 0) return copyRaw(rawName + 7);

    // Itanium ABI: <length><name> or N<length><name>...E.
    const char* p = rawName;
    bool nested = false;
    if (*p == 'N') {
        nested = true;
        ++p;
    }
    if (*p < '1' || *p > '9') return copyRaw(rawName);

    size_t used = 0;
    while (*p >= '1' && *p <= '9') {
        size_t length = 0;
        while (*p >= '0' && *p <= '9') length = length * 10 + size_t(*p++ - '0');
        if (std::strlen(p) < length) return copyRaw(rawName);
        if (used != 0) {
            if (used + 2 >= capacity) break;
            buffer[used++] = ':';
            buffer[used++] = ':';
        }
        // GCC's name of an anonymous namespace.
        const bool anonymous = length == 12 && std::strncmp(p, "_GLOBAL__N_1", 12) == 0;
        const char* part = anonymous ? "(anonymous namespace)" : p;
        const size_t partLength = anonymous ? std::strlen(part) : length;
        size_t n = std::min(partLength, capacity - 1 - used);
        std::memcpy(buffer + used, part, n);
        used += n;
        p += length;
        if (!nested) break;
    }
    if ((nested && *p != 'E') || (!nested && *p != 0) || (nested && p[1] != 0)) return copyRaw(rawName);
    buffer[used] = 0;
    return buffer;
}

// ---------------------------------------------------------------------------
// tokenLockC

namespace {

// One millisecond between two tries, waited in the engine, which meanwhile
// serves the calls carried to this thread (a holder that waits for such a
// call before it lets go is then not locked out by this waiter). Without an
// engine the thread sleeps the millisecond.
void tokenLockWait() {
    if (mzComEngineWait(1) != 0) Sleep(1);
}

}  // namespace

LONG tokenLockC::acquireShared(LONG token) {
    for (;;) {
        {
            lazyCriticalSectionLockC hold(lock_);
            if (shared_.count(token)) return token;
            if (exclusive_.empty()) {
                LONG fresh = ++issued_;
                shared_.insert(fresh);
                return fresh;
            }
            if (exclusive_.size() == 1 && *exclusive_.begin() == token) {
                shared_.insert(token);
                return token;
            }
        }
        tokenLockWait();
    }
}

LONG tokenLockC::acquireExclusive(LONG token) {
    for (;;) {
        {
            lazyCriticalSectionLockC hold(lock_);
            if (exclusive_.count(token)) return token;
            if (exclusive_.empty() && shared_.empty()) {
                LONG fresh = ++issued_;
                exclusive_.insert(fresh);
                return fresh;
            }
            if (exclusive_.empty() && shared_.size() == 1 && *shared_.begin() == token) {
                exclusive_.insert(token);
                return token;
            }
        }
        tokenLockWait();
    }
}

void tokenLockC::releaseShared(LONG token) {
    lazyCriticalSectionLockC hold(lock_);
    shared_.erase(token);
}

void tokenLockC::releaseExclusive(LONG token) {
    lazyCriticalSectionLockC hold(lock_);
    exclusive_.erase(token);
}
