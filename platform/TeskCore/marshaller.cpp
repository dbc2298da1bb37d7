// Calls carried to the thread an object belongs to: one queue per thread,
// served by that thread when it waits in the engine or for a carried call of
// its own. What the marshaller was asked is recorded for the tests.
#include "marshaller.h"
#include "services.h"

#include <windows.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace teskcore {

namespace {

struct jobS {
    mzIUnknown* target = nullptr;
    const mzStringCellS* name = nullptr;
    unsigned flags = 0;
    const mzVariantArrayCellS* arguments = nullptr;
    mzVariantCellS* result = nullptr;
    mzIUnknown** exception = nullptr;
    unsigned rc = 1;
    HANDLE done = nullptr;
};

struct threadQueueS {
    threadQueueS() : wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    std::mutex lock;
    std::deque<jobS*> jobs;
    HANDLE wake;  // auto-reset: set when a job is queued
};

// What the marshaller was asked, for the tests.
struct recordS {
    std::atomic<int> calls{0};      // invokeInThread calls
    std::atomic<int> lastFlags{-1}; // the flags of the last one
    std::atomic<int> carried{0};    // calls run by another thread's pump
    std::atomic<int> direct{0};     // calls for the calling thread itself
    std::atomic<int> refused{0};    // calls for a thread that does not exist or ended
    std::atomic<int> lastThread{0}; // the thread that ran the last call
};

recordS& marshalRecord() {
    static recordS* r = new recordS();  // lives until the process ends
    return *r;
}

std::mutex& registryLock() {
    static std::mutex* m = new std::mutex();
    return *m;
}

// The queue of a thread, made on first need and kept until the process ends.
std::shared_ptr<threadQueueS> queueOf(DWORD threadId) {
    static auto* queues = new std::map<DWORD, std::shared_ptr<threadQueueS>>();
    std::lock_guard<std::mutex> hold(registryLock());
    auto& q = (*queues)[threadId];
    if (!q) q = std::make_shared<threadQueueS>();
    return q;
}

void run(jobS& job) {
    marshalRecord().lastThread = int(GetCurrentThreadId());
    try {
        job.rc = static_cast<dispatchLikeI*>(job.target)
                     ->invokeByName(job.name, job.flags, job.arguments, job.result, job.exception);
    } catch (...) {
        job.rc = 1;
    }
}

// Runs every job queued for the thread.
void serveQueue(threadQueueS& q) {
    for (;;) {
        jobS* job = nullptr;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            if (q.jobs.empty()) return;
            job = q.jobs.front();
            q.jobs.pop_front();
        }
        run(*job);
        ++marshalRecord().carried;
        SetEvent(job->done);  // the caller owns the job; it is not touched after this
    }
}

bool sameMarshalName(const mzIIDS& id, const char* name) { return id.length == 0 && std::strncmp(id.name, name, 32) == 0; }

}  // namespace

unsigned marshallerC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (sameMarshalName(id, "mzIUnknown") || sameMarshalName(id, "mzISystemMarshaller") || sameMarshalName(id, "mzISystemMarshallerV5")) {
        if (*cell) (*cell)->Release();
        *cell = this;
        return 0;
    }
    return 1;
}

unsigned marshallerC::invokeInThread(uint64_t threadId, mzIUnknown* const* target, const mzStringCellS* name,
                                     unsigned flags, const mzVariantArrayCellS* arguments, mzVariantCellS* result,
                                     mzIUnknown** exception) {
    recordS& r = marshalRecord();
    ++r.calls;
    r.lastFlags = int(flags);
    if (!target || !*target || !name || !arguments || !result || !exception) return 1;

    jobS job;
    job.target = *target;
    job.name = name;
    job.flags = flags;
    job.arguments = arguments;
    job.result = result;
    job.exception = exception;

    const DWORD self = GetCurrentThreadId();
    if (threadId == self) {
        ++r.direct;
        run(job);
        return job.rc;
    }
    HANDLE owner = threadId > 0xFFFFFFFFull ? nullptr : OpenThread(SYNCHRONIZE, FALSE, DWORD(threadId));
    if (!owner) {
        ++r.refused;
        return 1;
    }
    job.target->AddRef();  // the target lives until the call has run
    job.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<threadQueueS> q = queueOf(DWORD(threadId));
    {
        std::lock_guard<std::mutex> hold(q->lock);
        q->jobs.push_back(&job);
    }
    SetEvent(q->wake);

    // While waiting, this thread serves calls carried to it, so that two
    // threads calling each other's objects do not block each other.
    std::shared_ptr<threadQueueS> mine = queueOf(self);
    HANDLE waits[3] = {job.done, owner, mine->wake};
    unsigned rc = 1;
    for (;;) {
        DWORD w = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        if (w == WAIT_OBJECT_0) {
            rc = job.rc;
            break;
        }
        if (w == WAIT_OBJECT_0 + 2) {
            serveQueue(*mine);
            continue;
        }
        // The owning thread ended (or the wait failed): a job it never took
        // fails; one it took has run to its end.
        bool removed = false;
        {
            std::lock_guard<std::mutex> hold(q->lock);
            for (auto it = q->jobs.begin(); it != q->jobs.end(); ++it) {
                if (*it == &job) {
                    q->jobs.erase(it);
                    removed = true;
                    break;
                }
            }
        }
        if (removed) {
            ++r.refused;
        } else if (WaitForSingleObject(job.done, 0) == WAIT_OBJECT_0) {
            rc = job.rc;
        }
        break;
    }
    CloseHandle(job.done);
    CloseHandle(owner);
    job.target->Release();
    return rc;
}

unsigned marshallerServe(unsigned milliseconds) {
    std::shared_ptr<threadQueueS> q = queueOf(GetCurrentThreadId());
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        serveQueue(*q);
        ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        WaitForSingleObject(q->wake, DWORD(end - now));
    }
    serveQueue(*q);
    return 0;
}

}  // namespace teskcore

// Test instrumentation of the marshaller: "calls", "lastFlags", "carried",
// "direct", "refused", "lastThread"; -1 for another name.
extern "C" __declspec(dllexport) int tcTestMarshallerRecord(const char* which) {
    using teskcore::marshalRecord;
    std::string w = which ? which : "";
    if (w == "calls") return marshalRecord().calls;
    if (w == "lastFlags") return marshalRecord().lastFlags;
    if (w == "carried") return marshalRecord().carried;
    if (w == "direct") return marshalRecord().direct;
    if (w == "refused") return marshalRecord().refused;
    if (w == "lastThread") return marshalRecord().lastThread;
    return -1;
}
