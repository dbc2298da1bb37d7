// Message boxes shown on a thread, recorded and answered: while a recorder
// lives, every dialog box of the dialog class that becomes active on the
// creating thread is closed with its default button, so that a modal box
// never waits for a user, and handed to the recorder's callback as it goes
// (what the box showed: owner, caption, text, type bits; and the button it
// was closed with).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "standin/shownBox.h"

namespace sestandin {

class seBoxRecorderC {
public:
    typedef std::function<void(const shownbox::shownBoxS& box, int button)> boxF;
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
    struct openS {
        HWND box;
        shownbox::shownBoxS shown;
        int button;
    };
    std::vector<openS> open_;
};

}  // namespace sestandin
