/*
 * Gives each thread its own array of value cells, indexed by slots that a process-wide manager
 * hands out, each slot with its own destructor. A thread's array is made on its first access,
 * reached through one system TLS index and also entered in a map by thread identifier so that
 * other threads can destroy its values. Values are destroyed per slot, per thread, for all
 * threads, for the slots whose destructor lies in a given module, or when a thread is found to
 * have ended; in each case they are first collected into a pending list under the locks and the
 * destructors run after the locks are released. An array whose thread may still run is not deleted
 * but marked retired, and that thread discards it on its next access. A small owning thread-handle
 * class and liveness queries for threads and processes close the file.
 */
#include "threadSlots.h"

#include <process.h>

#include <stdexcept>

#include "moduleRegistry.h"

// A thread's cells, with what identifies the thread beyond its identifier
// (which the system reuses): its creation time.
struct mzTlsGlobal::threadCellsS {
    // Indexed by slot; may be shorter than the slot count until cellOf grows it.
    std::vector<void*> cells;
    DWORD threadId = 0;
    // Zero when the creation time could not be read.
    FILETIME created{};
    // Set when the manager forgot the thread while it may still run; the
    // thread then drops this array at its next access.
    volatile LONG retired = 0;
};

namespace {

// A zeroed time on failure, which then only matches another failed read.
FILETIME creationTimeOf(HANDLE thread) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return FILETIME{};
    return created;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The thread that registered under that identifier has ended: it cannot be
// opened, it has exited, or the identifier now belongs to a thread created
// at another time.
bool threadHasEnded(DWORD threadId, const FILETIME& created) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, threadId);
    if (!thread) return true;
    // A zero-timeout wait returns WAIT_OBJECT_0 only for a thread that has exited; a different
    // creation time means the identifier was reused by a newer thread.
    bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 || !sameTime(creationTimeOf(thread), created);
    CloseHandle(thread);
    return ended;
}

// Raised for an index beyond the destructor table or beyond a thread's cell array.
[[noreturn]] void throwBadSubscript() { throw std::out_of_range("invalid vector<T> subscript"); }

}  // namespace

mzTlsGlobal::mzTlsGlobal() : tlsIndex_(TlsAlloc()) {}

// Values go first, while the TLS index and destructor table still exist; retired arrays are
// deleted afterwards, since nothing here reaches them again.
mzTlsGlobal::~mzTlsGlobal() {
    destroyAllValues();
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        for (threadCellsS* cells : retired_) delete cells;
        retired_.clear();
    }
    if (tlsIndex_ != TLS_OUT_OF_INDEXES) TlsFree(tlsIndex_);
}

// Callers hold the thread lock, so the order is always thread lock before table lock, as in
// allocSlot.
mzTlsDestructorFn mzTlsGlobal::destructorAt(unsigned index) {
    rwSpinLockGuardC table(tableLock_, rwSpinLockGuardC::exclusive);
    if (index >= destructors_.size()) throwBadSubscript();
    return destructors_[index];
}

// Each taken value is paired with its slot's destructor at that moment and the cell is cleared, so
// a value is never destroyed twice.
void mzTlsGlobal::takeValues(threadCellsS& cells, pendingListT& pending) {
    for (unsigned index = 0; index < cells.cells.size(); ++index) {
        void* value = cells.cells[index];
        if (!value) continue;
        cells.cells[index] = nullptr;
        pending.push_back({destructorAt(index), value});
    }
}

// Takes the values of an array that the manager forgets, and frees it.
void mzTlsGlobal::releaseThread(threadCellsS* cells, pendingListT& pending) {
    takeValues(*cells, pending);
    delete cells;
}

// A value whose slot has no destructor is dropped without a call.
void mzTlsGlobal::runDestructors(pendingListT& pending) {
    for (const pendingS& item : pending)
        if (item.destructor) item.destructor(item.value);
    pending.clear();
}

// Both locks are held exclusively, so no array is walked and no destructor read while the table
// grows. Free slots are reused last freed first: freeing 3 then 5 makes the next two calls return
// 5 and then 3.
unsigned mzTlsGlobal::allocSlot(mzTlsDestructorFn destructor) {
    rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
    rwSpinLockGuardC table(tableLock_, rwSpinLockGuardC::exclusive);
    unsigned index;
    if (!freeList_.empty()) {
        // Last freed, first reused.
        index = freeList_.back();
        freeList_.pop_back();
        if (index >= unsigned(slotCount_)) InterlockedExchange(&slotCount_, LONG(index + 1));
    } else {
        index = unsigned(slotCount_);
        atomicAdd(&slotCount_, 1);
    }
    // New table entries start as no destructor and not live.
    destructors_.resize(unsigned(slotCount_), nullptr);
    live_.resize(unsigned(slotCount_), false);
    destructors_[index] = destructor;
    live_[index] = true;
    return index;
}

// The array is sized to the current slot count; slots allocated later are added by cellOf. Each
// registration also sweeps all known threads, opening each one once.
mzTlsGlobal::threadCellsS* mzTlsGlobal::registerCurrentThread() {
    threadCellsS* cells = new threadCellsS();
    cells->cells.assign(unsigned(slotCount_), nullptr);
    cells->threadId = GetCurrentThreadId();
    cells->created = creationTimeOf(GetCurrentThread());
    TlsSetValue(tlsIndex_, cells);

    pendingListT pending;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        threadCellsS*& entry = threads_[cells->threadId];
        // An entry under the same identifier belongs to an ended thread whose
        // identifier the system gave to this one: its values are destroyed.
        if (entry) releaseThread(entry, pending);
        entry = cells;
    }
    runDestructors(pending);
    sweepDeadThreads();
    return cells;
}

// The address of the calling thread's cell for the slot, making or replacing the thread's array
// when needed.
void** mzTlsGlobal::cellOf(unsigned index) {
    threadCellsS* cells = static_cast<threadCellsS*>(TlsGetValue(tlsIndex_));
    // The compare-exchange writes 1 over 1, so it only reads the retired mark atomically.
    if (cells && atomicCompareExchangeInt(&cells->retired, 1, 1).exchanged) {
        // Forgotten by destroyAllValues: its values are gone; start afresh.
        {
            rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
            for (auto it = retired_.begin(); it != retired_.end(); ++it) {
                if (*it == cells) {
                    retired_.erase(it);
                    break;
                }
            }
        }
        // Out of retired_ and no longer in the thread map, the array has no other holder, so it is
        // deleted outside the lock.
        delete cells;
        cells = nullptr;
    }
    if (!cells) cells = registerCurrentThread();

    // Checked again under the lock, since another thread may resize while this one waited.
    const unsigned count = unsigned(slotCount_);
    if (cells->cells.size() < count) {
        // Other threads walk this array under the thread lock while they
        // destroy values, so it is grown only under that lock.
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        if (cells->cells.size() < count) cells->cells.resize(count, nullptr);
    }
    // An index at or beyond the slot count ends here.
    if (index >= cells->cells.size()) throwBadSubscript();
    return &cells->cells[index];
}

// Returns 1 for an index beyond the slot count and 0 otherwise; the slot stays allocated, and
// retired arrays are not visited because their values were already taken.
unsigned mzTlsGlobal::destroySlotValues(unsigned index) {
    if (index >= unsigned(slotCount_)) return 1;
    pendingListT pending;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        for (auto& [id, cells] : threads_) {
            if (cells->cells.size() <= index || !cells->cells[index]) continue;
            void* value = cells->cells[index];
            cells->cells[index] = nullptr;
            pending.push_back({destructorAt(index), value});
        }
    }
    runDestructors(pending);
    return 0;
}

// Returns 1 for an index never allocated or already freed. The index is put on the free list only
// after its values are destroyed, so a new owner cannot receive it while old values still run
// their destructors.
unsigned mzTlsGlobal::freeSlot(unsigned index) {
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        rwSpinLockGuardC table(tableLock_, rwSpinLockGuardC::exclusive);
        // Freeing an index twice would hand it to two owners later.
        if (index >= live_.size() || !live_[index]) return 1;
        live_[index] = false;
    }
    destroySlotValues(index);
    rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
    freeList_.push_back(index);
    return 0;
}

// The caller's own array is deleted at once; every other array is emptied, marked retired and kept
// for its thread to discard.
void mzTlsGlobal::destroyAllValues() {
    pendingListT pending;
    threadCellsS* own = static_cast<threadCellsS*>(TlsGetValue(tlsIndex_));
    bool ownForgotten = false;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        for (auto& [id, cells] : threads_) {
            if (cells == own) {
                releaseThread(cells, pending);
                ownForgotten = true;
            } else {
                // The thread may still run and hold the array in its TLS
                // value: empty it and let the thread drop it.
                takeValues(*cells, pending);
                InterlockedExchange(&cells->retired, 1);
                retired_.push_back(cells);
            }
        }
        threads_.clear();
    }
    // With its TLS value cleared, the calling thread registers afresh on its next access.
    if (ownForgotten) TlsSetValue(tlsIndex_, nullptr);
    runDestructors(pending);
}

// Only an array the map still holds for this thread is destroyed here; a retired or replaced one
// is just detached from TLS and left to the sweep or the manager's destructor.
void mzTlsGlobal::destroyCurrentThreadValues() {
    threadCellsS* own = static_cast<threadCellsS*>(TlsGetValue(tlsIndex_));
    if (!own) return;
    bool found = false;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        auto it = threads_.find(GetCurrentThreadId());
        if (it != threads_.end() && it->second == own) {
            threads_.erase(it);
            found = true;
        }
    }
    TlsSetValue(tlsIndex_, nullptr);
    if (!found) return;
    // Out of the map, the array is this thread's alone.
    pendingListT pending;
    takeValues(*own, pending);
    delete own;
    runDestructors(pending);
}

// Ended threads lose their values and arrays; retired arrays of ended threads are only deleted, as
// their values were taken when they were retired.
void mzTlsGlobal::sweepDeadThreads() {
    pendingListT pending;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (threadHasEnded(it->first, it->second->created)) {
                releaseThread(it->second, pending);
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (threadHasEnded((*it)->threadId, (*it)->created)) {
                delete *it;
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
    }
    runDestructors(pending);
}

// Destroys the values of every slot whose destructor lies in the module at modulePath; those slots
// stay allocated.
void mzTlsGlobal::cleanupModule(const std::wstring& modulePath) {
    std::vector<mzTlsDestructorFn> table;
    {
        rwSpinLockGuardC threads(threadLock_, rwSpinLockGuardC::exclusive);
        rwSpinLockGuardC tableHold(tableLock_, rwSpinLockGuardC::exclusive);
        table = destructors_;
    }
    // The module paths are looked up without the manager's locks.
    std::vector<unsigned> selected;
    for (unsigned index = 0; index < table.size(); ++index) {
        if (!table[index]) continue;
        if (moduleFilePathOf(reinterpret_cast<const void*>(table[index])) == modulePath) selected.push_back(index);
    }
    for (unsigned index : selected) destroySlotValues(index);
}

// ---------------------------------------------------------------------------
// Free forms.

unsigned mzTlsAlloc(mzTlsDestructorFn destructor) { return mzTlsGlobal::instance()->allocSlot(destructor); }
unsigned mzTlsFree(unsigned index) { return mzTlsGlobal::instance()->freeSlot(index); }
void** mzTlsValue(unsigned index) { return mzTlsGlobal::instance()->cellOf(index); }
unsigned mzTlsDestroySlotValues(unsigned index) { return mzTlsGlobal::instance()->destroySlotValues(index); }
void mzTlsDestroyAllValues() { mzTlsGlobal::instance()->destroyAllValues(); }
void mzTlsDestroyCurrentThreadValues() { mzTlsGlobal::instance()->destroyCurrentThreadValues(); }

// ---------------------------------------------------------------------------
// mzThreadC

namespace {

struct threadStartS {
    mzThreadC::startFn function;
    void* argument;
};

// The start block is freed before the function runs, and the function's result becomes the
// thread's exit code.
unsigned __stdcall threadTrampoline(void* block) {
    threadStartS* start = static_cast<threadStartS*>(block);
    mzThreadC::startFn function = start->function;
    void* argument = start->argument;
    GlobalFree(start);
    return function(argument);
}

// Null for a null source or a failed duplication.
HANDLE duplicateThreadHandle(HANDLE source) {
    HANDLE copy = nullptr;
    if (!source) return nullptr;
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, source, process, &copy, THREAD_ALL_ACCESS, FALSE, 0)) return nullptr;
    return copy;
}

}  // namespace

// The copy gets its own handle to close; the identifier is copied even when duplication fails.
mzThreadC::mzThreadC(const mzThreadC& other) : handle_(duplicateThreadHandle(other.handle_)), id_(other.id_) {}

mzThreadC& mzThreadC::operator=(const mzThreadC& other) {
    if (this == &other) return *this;
    // The new handle is made before the old one is closed.
    HANDLE copy = duplicateThreadHandle(other.handle_);
    close();
    handle_ = copy;
    id_ = other.id_;
    return *this;
}

// GetCurrentThread is a pseudo-handle meaning "the calling thread"; duplicating it yields a real
// handle that keeps naming this thread from any other.
mzThreadC mzThreadC::current() { return mzThreadC(duplicateThreadHandle(GetCurrentThread()), GetCurrentThreadId()); }

// False when this object already holds a handle or no function is given. On success the
// zero-initialised block belongs to the new thread, which frees it; on failure it is freed here.
bool mzThreadC::start(startFn function, void* argument) {
    if (handle_ || !function) return false;
    threadStartS* block = static_cast<threadStartS*>(GlobalAlloc(GPTR, sizeof(threadStartS)));
    if (!block) return false;
    block->function = function;
    block->argument = argument;
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, &threadTrampoline, block, 0, &id);
    if (!handle) {
        GlobalFree(block);
        return false;
    }
    handle_ = reinterpret_cast<HANDLE>(handle);
    id_ = id;
    return true;
}

bool mzThreadC::isAlive() const {
    DWORD code = 0;
    return handle_ && GetExitCodeThread(handle_, &code) && code == STILL_ACTIVE;
}

bool mzThreadC::isCurrent() const { return isAlive() && id_ == GetCurrentThreadId(); }

// Waits without limit and then closes the handle, so start can be used again afterwards.
bool mzThreadC::wait(DWORD* exitCode) {
    if (!handle_) return false;
    WaitForSingleObject(handle_, INFINITE);
    if (exitCode) {
        DWORD code = 0;
        GetExitCodeThread(handle_, &code);
        *exitCode = code;
    }
    close();
    return true;
}

bool mzThreadC::terminate() {
    if (id_ == 0 || !handle_) return false;
    return TerminateThread(handle_, 0) != FALSE;
}

void mzThreadC::close() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

bool isCallingThread(DWORD threadId) { return threadId == GetCurrentThreadId(); }

// False when the thread cannot be opened, including for an identifier no longer in use.
bool isThreadAlive(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return false;
    DWORD code = 0;
    bool alive = GetExitCodeThread(thread, &code) && code == STILL_ACTIVE;
    CloseHandle(thread);
    return alive;
}

// False when the process cannot be opened with these access rights.
bool isProcessAlive(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_DUP_HANDLE, FALSE, processId);
    if (!process) return false;
    DWORD code = 0;
    bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}
