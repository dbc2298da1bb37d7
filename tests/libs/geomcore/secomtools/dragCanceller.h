// Cancels the drag that runs on the display, from a thread of its own:
// Escape and the right button, again and again until the drag has ended.
#pragma once

#include <windows.h>

#include <atomic>

namespace setoolstest {

struct dragCancellerS {
    std::atomic<bool> done{false};
    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<dragCancellerS*>(p);
        for (int i = 0; i < 50 && !self->done; ++i) {
            Sleep(200);
            keybd_event(VK_ESCAPE, 0, 0, 0);
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
            mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
            Sleep(50);
            mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
        }
        return 0;
    }
};

}  // namespace setoolstest
