// A drop made with the display's mouse onto a document's view of the CAD
// stand-in, for tests that start a drag on their own thread: the view's top
// window goes to the screen's lower right corner above all others (away from
// where other test programs drop), and a driver thread presses the left
// button over the middle of the view's visible part once the drag runs.
// Callers hold sestandin::pointerTurnC while they drive the pointer.
#pragma once

#include <windows.h>

#include <atomic>

namespace mousedrop {

// Moves the view's top window to the lower right corner, topmost; the
// middle of the view's visible part in screen coordinates.
inline POINT placeViewForDrop(HWND view) {
    HWND top = GetAncestor(view, GA_ROOT);
    SetWindowPos(top, HWND_TOPMOST, 880, 620, 380, 380, SWP_NOACTIVATE);
    RECT client{}, shown{};
    GetClientRect(top, &client);
    MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(view, &shown);
    IntersectRect(&shown, &shown, &client);
    return {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
}

// Presses and holds the left button a moment after the drag has started,
// then, should the drag still run after a few seconds, cancels it with
// Escape and the right button; lets go of every button at the end.
struct mouseDriverS {
    std::atomic<bool> done{false};
    POINT centre{};
    bool cancelled = false;

    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<mouseDriverS*>(p);
        Sleep(300);
        SetCursorPos(self->centre.x + 1, self->centre.y);
        Sleep(100);
        SetCursorPos(self->centre.x, self->centre.y);
        Sleep(300);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        for (int i = 0; i < 40 && !self->done; ++i) Sleep(100);
        if (!self->done) {
            self->cancelled = true;
            keybd_event(VK_ESCAPE, 0, 0, 0);
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
            mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
            for (int i = 0; i < 30 && !self->done; ++i) Sleep(100);
            mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
        }
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        return 0;
    }
};

}  // namespace mousedrop
