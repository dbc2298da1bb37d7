// The start-up window shown while the user application is announced: a
// 150 x 40 pixel pop-up push button owned by the desktop, centred on the
// foreground window (or the desktop when there is none), whose caption
// grows by one dot per completed step. No message loop runs for it; every
// change is painted at once. When the window cannot be created every
// operation does nothing.
#pragma once

#include <windows.h>

#include "mzComString.h"

namespace TeskCadComm {

class splashWindowC {
public:
    // Creates the window with the text as caption, then adds the first dot.
    explicit splashWindowC(const mzComStringC& text);
    // Hides and destroys the window.
    ~splashWindowC();
    splashWindowC(const splashWindowC&) = delete;
    splashWindowC& operator=(const splashWindowC&) = delete;

    // Sets the caption, brings the window to the front and repaints it.
    void setText(const mzComStringC& text);
    // Appends "." to the caption (read as at most 1024 characters), brings
    // the window to the front and repaints it.
    void addDot();

    HWND handle() const { return window_; }

private:
    void show();

    HWND window_;
};

}  // namespace TeskCadComm
