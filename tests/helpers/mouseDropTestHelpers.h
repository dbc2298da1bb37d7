// Real mouse drags under the X server: a document view brought where drops
// land, and a driver that, from a thread of its own, holds the left button
// over the view while a drag runs on the test's thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

#include "seDrop.h"

namespace mousedroptest {

// The view's top window goes to the screen's lower right corner, above all
// others, away from where other test programs drop; the point to aim at is
// the middle of the view's visible part.
inline POINT showViewForDrops(HWND view) {
    HWND top = GetAncestor(view, GA_ROOT);
    SetWindowPos(top, HWND_TOPMOST, 880, 620, 380, 380, SWP_NOACTIVATE);
    RECT client{}, shown{};
    GetClientRect(top, &client);
    MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(view, &shown);
    IntersectRect(&shown, &shown, &client);
    return {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
}

// The mouse capture of a thread's input: a running drag holds it.
inline HWND captureOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

// Escape posted to the window that holds the thread's capture (a running
// drag's own window): it reaches the drag whatever program holds the
// foreground. Posted to that window, none is left over for the thread once
// its drag has gone.
inline void postEscapeToCaptureOf(DWORD thread) {
    if (HWND tracker = captureOf(thread)) {
        PostMessageW(tracker, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(tracker, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    }
}

// Drives the mouse for a drag that the thread which made the driver runs.
// The button events go wherever the display sends them, and another program
// may hold the foreground and the mouse capture: so the driver waits until
// the drag holds the capture (a press made before would be over before the
// drag looked), brings the view's window to the foreground, puts the pointer
// on the view and holds the left button down until the drag has ended.
// Should it still run after a few seconds, the driver cancels it with Escape
// and the right button, and at last with Escape posted to the window that
// holds the drag's capture, which no other program can take away: every
// drag ends.
struct mouseDriverS {
    std::atomic<bool> done{false};
    POINT centre{};
    HWND view = nullptr;
    // The drag did not end at the press: it was cancelled.
    std::atomic<bool> cancelled{false};
    DWORD dragThread = GetCurrentThreadId();

    static bool waitUntilDone(mouseDriverS* self, int milliseconds) {
        for (int waited = 0; waited < milliseconds && !self->done; waited += 20) Sleep(20);
        return self->done;
    }

    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<mouseDriverS*>(p);
        for (int waited = 0; waited < 10000 && !self->done && !captureOf(self->dragThread); waited += 20) Sleep(20);
        if (self->done) return 0;
        if (self->view) SetForegroundWindow(GetAncestor(self->view, GA_ROOT));
        SetCursorPos(self->centre.x + 1, self->centre.y);
        Sleep(100);
        SetCursorPos(self->centre.x, self->centre.y);
        Sleep(100);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        if (!waitUntilDone(self, 4000)) {
            self->cancelled = true;
            keybd_event(VK_ESCAPE, 0, 0, 0);
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
            mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
            waitUntilDone(self, 2000);
            mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
            // Until the drag has ended: it may have been held up in a call to
            // another program's drop target.
            for (int round = 0; round < 240 && !waitUntilDone(self, 250); ++round)
                postEscapeToCaptureOf(self->dragThread);
        }
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        return 0;
    }
};

// One drag with the mouse: in a turn with the display's pointer, the view is
// brought where drops land and drag (which runs the drag on this thread and
// returns when it has ended) is run with the driver at work. True when the
// drag had to be cancelled (the pressed button did not end it).
template <class F>
bool dragWithTheMouse(HWND view, F&& drag) {
    sestandin::pointerTurnC turn;
    // A button still down now is left over (its program is gone or did not
    // wait for its turn): the drag would take it for the user's press.
    for (auto button : {std::make_pair(VK_LBUTTON, MOUSEEVENTF_LEFTUP), std::make_pair(VK_RBUTTON, MOUSEEVENTF_RIGHTUP)})
        if (GetAsyncKeyState(button.first) & 0x8000) mouse_event(button.second, 0, 0, 0, 0);
    mouseDriverS driver;
    driver.view = view;
    driver.centre = showViewForDrops(view);
    SetCursorPos(driver.centre.x, driver.centre.y);
    HANDLE thread = CreateThread(nullptr, 0, mouseDriverS::run, &driver, 0, nullptr);
    if (!thread) return true;
    drag();
    driver.done = true;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return driver.cancelled;
}

}  // namespace mousedroptest
