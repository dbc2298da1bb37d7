// Running part of a test on a thread with the stack of the CAD system's
// user-interface thread (1 MB reserved), so that a walk which recurses once
// per level of a deep tree shows its fault as an overflow there.
#pragma once

#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

namespace uistack {

// Runs f on a new thread that reserves a 1 MB stack and waits for it, for
// two minutes at most. Whether f returned: a stack overflow ends the process
// on Windows, and at least the thread elsewhere.
inline bool runOnUiSizedStack(std::function<void()> f) {
    struct runS {
        std::function<void()> f;
        bool returned = false;
    };
    // Held by the thread too: a thread still running when the wait ends
    // keeps it (it is left to the process).
    runS* run = new runS{std::move(f)};
    HANDLE thread = CreateThread(
        nullptr, 1 << 20,
        [](LPVOID arg) -> DWORD {
            runS* r = static_cast<runS*>(arg);
            r->f();
            r->returned = true;
            return 0;
        },
        run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    EXPECT_NE(thread, nullptr);
    if (!thread) {
        delete run;
        return false;
    }
    const bool ended = WaitForSingleObject(thread, 120000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the thread did not end";
    CloseHandle(thread);
    if (!ended) return false;
    const bool returned = run->returned;
    delete run;
    return returned;
}

}  // namespace uistack
