// Cancels the drag that runs on the display, from a thread of its own:
// Escape and the right button, again and again.
// Another program may hold the foreground and the mouse capture and take
// those for itself: after a few rounds Escape is also posted to the window
// that holds the capture of the drag's thread (the thread that made the
// canceller), until the drag has ended.
#pragma once

#include <windows.h>

#include <atomic>

#include "mouseDropTestHelpers.h"

namespace setoolstest {

struct dragCancellerS {
    std::atomic<bool> done{false};
    DWORD dragThread = GetCurrentThreadId();
    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<dragCancellerS*>(p);
        for (int i = 0; i < 240 && !self->done; ++i) {
            Sleep(200);
            if (i < 50) {
                keybd_event(VK_ESCAPE, 0, 0, 0);
                keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
                mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
            }
            Sleep(50);
            if (i < 50) mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
            if (i >= 10) mousedroptest::postEscapeToCaptureOf(self->dragThread);
        }
        return 0;
    }
};

}  // namespace setoolstest
