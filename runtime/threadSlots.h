// Thread-local slots: any number of per-thread pointer cells on top of one
// Windows TLS index, each slot with a destructor for the values it holds, and
// a small thread wrapper.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "baseRuntime.h"
#include "rwSpinLock.h"

typedef void (*mzTlsDestructorFn)(void* value);

// The slot manager. A thread's cell array is created at its first access and
// is destroyed (through the slots' destructors) when a slot is freed or
// cleared, when a later first access of another thread finds the thread
// ended, or at unload. Slot destructors are always called with no lock of the
// manager held, so they may use the manager themselves.
class mzTlsGlobal : public singletonT<mzTlsGlobal, (-2147483647 - 1)> {
    friend class singletonT<mzTlsGlobal, (-2147483647 - 1)>;

public:
    unsigned allocSlot(mzTlsDestructorFn destructor);
    // 0 on success; 1, with nothing changed, for an index that is not
    // allocated (never handed out, or already freed).
    unsigned freeSlot(unsigned index);
    // The calling thread's cell of the slot. Throws std::out_of_range
    // ("invalid vector<T> subscript") for an index never handed out.
    void** cellOf(unsigned index);

    // Destroys every thread's value of the slot; the slot stays allocated.
    // 1 for an index never handed out, else 0.
    unsigned destroySlotValues(unsigned index);
    // Destroys the values of all threads and forgets all threads.
    void destroyAllValues();
    // Destroys the calling thread's values and forgets the thread.
    void destroyCurrentThreadValues();
    // Destroys the values of threads that have ended.
    void sweepDeadThreads();
    // Destroys, in every thread, the values of the slots whose destructor lies
    // in the module with that file path; the slots stay allocated.
    void cleanupModule(const std::wstring& modulePath);

    // The number of slot indices handed out so far (never decreases).
    unsigned slotCount() const { return unsigned(slotCount_); }

private:
    struct threadCellsS;
    struct pendingS {
        mzTlsDestructorFn destructor;
        void* value;
    };
    typedef std::vector<pendingS> pendingListT;

    mzTlsGlobal();
    ~mzTlsGlobal();

    threadCellsS* registerCurrentThread();
    mzTlsDestructorFn destructorAt(unsigned index);
    void takeValues(threadCellsS& cells, pendingListT& pending);
    void releaseThread(threadCellsS* cells, pendingListT& pending);
    static void runDestructors(pendingListT& pending);

    DWORD tlsIndex_;
    volatile LONG slotCount_ = 0;
    rwSpinLockC tableLock_;
    std::vector<mzTlsDestructorFn> destructors_;
    std::vector<bool> live_;
    rwSpinLockC threadLock_;
    std::map<DWORD, threadCellsS*> threads_;
    std::vector<threadCellsS*> retired_;
    std::deque<unsigned> freeList_;
};

unsigned mzTlsAlloc(mzTlsDestructorFn destructor);
unsigned mzTlsFree(unsigned index);
void** mzTlsValue(unsigned index);
unsigned mzTlsDestroySlotValues(unsigned index);
void mzTlsDestroyAllValues();
void mzTlsDestroyCurrentThreadValues();

// A thread handle with its identifier. Each record owns its handle: copies
// duplicate it, the destructor closes it.
class mzThreadC {
public:
    typedef unsigned (*startFn)(void* argument);

    mzThreadC() = default;
    mzThreadC(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
    explicit mzThreadC(HANDLE handle) : handle_(handle), id_(0) {}
    mzThreadC(const mzThreadC& other);
    mzThreadC& operator=(const mzThreadC& other);
    ~mzThreadC() { close(); }

    // A record of the calling thread.
    static mzThreadC current();

    // Starts function(argument) on a new thread. False when the record
    // already holds a handle or the system cannot create the thread.
    bool start(startFn function, void* argument);
    bool isAlive() const;
    bool isCurrent() const;
    // Waits for the end of the thread, then closes the handle.
    bool wait(DWORD* exitCode = nullptr);
    // Only for a record with a handle and an identifier.
    bool terminate();
    void close();

    HANDLE handle() const { return handle_; }
    DWORD id() const { return id_; }

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

bool isCallingThread(DWORD threadId);
bool isThreadAlive(DWORD threadId);
bool isProcessAlive(DWORD processId);
