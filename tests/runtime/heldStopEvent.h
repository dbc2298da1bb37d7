// A server-state event that holds the last stop of its module in its
// serverDone while its handles are set: it sets entered and waits for letGo
// (four minutes at most, longer than a start or stop waits for another one).
// The handles stay the caller's. Used by the engine tests and by the unload
// probe, each for its own copy of the runtime.
#pragma once

#include <windows.h>

#include <atomic>

#include "mzComServerState.h"

class heldStopEventC : public mzComServerStateEventC {
public:
    heldStopEventC() : mzComServerStateEventC(0) { initIfServerRunning(); }
    heldStopEventC(HANDLE enteredEvent, HANDLE letGoEvent) : heldStopEventC() {
        entered = enteredEvent;
        letGo = letGoEvent;
    }
    unsigned serverDone() override {
        HANDLE signal = entered.load();
        HANDLE release = letGo.load();
        if (signal) SetEvent(signal);
        if (release) WaitForSingleObject(release, 240000);
        return 0;
    }
    std::atomic<HANDLE> entered{nullptr};
    std::atomic<HANDLE> letGo{nullptr};
};
