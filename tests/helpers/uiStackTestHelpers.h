// Running part of a test on a thread with the stack of the CAD system's
// user-interface thread (1 MB reserved), so that a walk which recurses once
// per level of a deep tree shows its fault as an overflow there.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "raceTestHelpers.h"

namespace uistack {

// Runs f on a new thread that reserves a 1 MB stack and waits for it, for
// two minutes at most. Whether f returned: a stack overflow ends the process
// on Windows, and at least the thread elsewhere. A thread still running
// when the wait ends would go on with the caller's locals that f holds, so
// the process is ended then, with a line saying why.
inline bool runOnUiSizedStack(std::function<void()> f) {
    struct runS {
        std::function<void()> f;
        bool returned = false;
    };
    runS run{std::move(f)};
    HANDLE thread = CreateThread(
        nullptr, 1 << 20,
        [](LPVOID arg) -> DWORD {
            runS* r = static_cast<runS*>(arg);
            r->f();
            r->returned = true;
            return 0;
        },
        &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    EXPECT_NE(thread, nullptr);
    if (!thread) return false;
    constexpr DWORD kWaitMs = 120000;
    if (WaitForSingleObject(thread, kWaitMs) != WAIT_OBJECT_0)
        racetest::failAndEnd("the thread on the UI-sized stack did not end within 120 s");
    CloseHandle(thread);
    return run.returned;
}

}  // namespace uistack
