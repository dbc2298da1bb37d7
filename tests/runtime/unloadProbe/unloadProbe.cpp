// A small library that links the runtime and registers cleanups, so that a
// test program can watch what happens when it is unloaded: the cleanups of
// its own, and the engine binding of its own copy of the runtime.
#include <windows.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "baseRuntime.h"
#include "moduleRegistry.h"
#include "mzComEngine.h"
#include "mzComServerState.h"
#include "threadSlots.h"
#include "../heldStopEvent.h"

#define PROBE_EXPORT extern "C" __declspec(dllexport)

typedef void (*probeRecordFn)(int priority);

namespace {

probeRecordFn recorder = nullptr;
int throwingPriority = 1;  // no priority of the probe is 1

template <int Priority>
void recordCleanup() {
    if (recorder) recorder(Priority);
    if (Priority == throwingPriority) throw Priority;
}

void recordSlotValue(void* value) {
    if (recorder) recorder(INT_MIN);
    delete static_cast<int*>(value);
}

void recordConcurrent() {
    if (recorder) recorder(7);
}

}  // namespace

// Registers cleanups at 1000, 0, -5000, -18000, -30000, -50000, -100000 and
// -1000001 (in scrambled order) and stores a value in a thread-local slot, so
// that the slot manager (lowest priority) reports INT_MIN when it is
// destroyed. The cleanup at throwAt throws after recording.
PROBE_EXPORT void probeRegisterCleanups(probeRecordFn record, int throwAt) {
    recorder = record;
    throwingPriority = throwAt;
    registerGlobalCleanup(&recordCleanup<-50000>, -50000);
    registerGlobalCleanup(&recordCleanup<0>, 0);
    registerGlobalCleanup(&recordCleanup<-1000001>, -1000001);
    registerGlobalCleanup(&recordCleanup<-5000>, -5000);
    registerGlobalCleanup(&recordCleanup<1000>, 1000);
    registerGlobalCleanup(&recordCleanup<-100000>, -100000);
    registerGlobalCleanup(&recordCleanup<-18000>, -18000);
    registerGlobalCleanup(&recordCleanup<-30000>, -30000);
    unsigned slot = mzTlsAlloc(&recordSlotValue);
    *mzTlsValue(slot) = new int(1);
}

// Registers threads x each cleanups from that many threads at once; each
// reports 7 at unload.
PROBE_EXPORT void probeRegisterConcurrently(probeRecordFn record, int threads, int each) {
    recorder = record;
    volatile LONG go = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&go, each] {
            while (!go) Sleep(0);
            for (int i = 0; i < each; ++i) registerGlobalCleanup(&recordConcurrent, 7);
        });
    }
    InterlockedExchange(&go, 1);
    for (std::thread& worker : workers) worker.join();
}

// Creates the module registry of the probe (one baselog record) and returns
// the probe's own file path.
PROBE_EXPORT const wchar_t* probeCurrentModuleFilePath() { return currentModuleFilePath(); }
PROBE_EXPORT const wchar_t* probeCurrentModuleFileName() { return currentModuleFileName(); }

namespace {
template <int Tag>
void recordTag() {
    if (recorder) recorder(Tag);
}
}  // namespace

// Registers two cleanups and runs the cleanups of this library at once; they
// report 22 (priority 50) and 11 (priority 5) and do not run again at unload.
PROBE_EXPORT void probeRunOwnModuleCleanups(probeRecordFn record) {
    recorder = record;
    registerGlobalCleanup(&recordTag<11>, 5);
    registerGlobalCleanup(&recordTag<22>, 50);
    runModuleCleanups(reinterpret_cast<const void*>(&probeRunOwnModuleCleanups));
}

// ---------------------------------------------------------------------------
// The engine binding of the probe's own copy of the runtime. The core
// library is shared with the test program (it is never unloaded), so the
// test reads the engine's counters through its own copy.

namespace {

void callTheEngine() { mzComEngineWait(1); }

}  // namespace

// Binds the engine (the probe's start-up runs); 0 when it is bound.
PROBE_EXPORT unsigned probeBindEngine() {
    mzComPtrT<mzIComEngine> engine;
    return mzComGetEngineRemote(engine);
}

// Whether the probe is handed an engine now.
PROBE_EXPORT int probeHandedAnEngine() {
    mzComPtrT<mzIComEngine> engine;
    return mzComGetEngineRemote(engine) == 0 && engine ? 1 : 0;
}

PROBE_EXPORT unsigned probeStartServer(unsigned mode) { return mzComStartServer(mode); }
PROBE_EXPORT unsigned probeStopServer() { return mzComStopServer(); }

// From now on a stop that withdraws the probe's events holds in them: it
// sets entered and waits for letGo. The handles stay the caller's and must
// live until the probe is unloaded.
PROBE_EXPORT void probeHoldTheLastStop(HANDLE entered, HANDLE letGo) {
    static heldStopEventC held;
    held.entered = entered;
    held.letGo = letGo;
}

// Runs the probe's cleanups now, as its unload runs them.
PROBE_EXPORT void probeRunUnloadCleanups() { runGlobalCleanups(); }

// Registers a cleanup that calls the engine when the probe is unloaded.
PROBE_EXPORT void probeCallTheEngineAtUnload() { registerGlobalCleanup(&callTheEngine, 0); }
