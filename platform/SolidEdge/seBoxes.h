// Message boxes shown on a thread, recorded and answered: while a recorder
// lives, every dialog box of the dialog class that becomes active on the
// creating thread is handed to the recorder's callback (caption, first
// static text, the button it is closed with) and closed with its default
// button, so that a modal box never waits for a user.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace sestandin {

class seBoxRecorderC {
public:
    typedef std::function<void(const std::wstring& caption, const std::wstring& text, int button)> boxF;
    // One recorder per thread at a time.
    explicit seBoxRecorderC(boxF onBox);
    ~seBoxRecorderC();
    seBoxRecorderC(const seBoxRecorderC&) = delete;
    seBoxRecorderC& operator=(const seBoxRecorderC&) = delete;

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    boxF onBox_;
    seBoxRecorderC* previous_ = nullptr;
};

}  // namespace sestandin
