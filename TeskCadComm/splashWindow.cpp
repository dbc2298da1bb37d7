/*
 * Shows a small pop-up button as a progress caption and updates it. No message loop serves the
 * window, so each change of caption is followed by an explicit foreground and repaint through
 * show.
 */
#include "splashWindow.h"

#include <string>

namespace TeskCadComm {

namespace {

const int kWidth = 150;
const int kHeight = 40;

}  // namespace

splashWindowC::splashWindowC(const mzComStringC& text) : window_(nullptr) {
    HWND over = GetForegroundWindow();
    if (!over) over = GetDesktopWindow();
    RECT area{0, 0, 0, 0};
    GetWindowRect(over, &area);
    // Centred on the reference window. For example, left 100 and width 800 give 100 + 400 - 75 =
    // 425; top 50 and height 600 give 50 + 300 - 20 = 330.
    int left = area.left + (area.right - area.left) / 2 - kWidth / 2;
    int top = area.top + (area.bottom - area.top) / 2 - kHeight / 2;
    std::wstring caption = text.toStdWString();
    window_ = CreateWindowExW(0, L"button", caption.c_str(), WS_POPUP | WS_VISIBLE | BS_FLAT, left, top, kWidth,
                              kHeight, GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
    addDot();
}

splashWindowC::~splashWindowC() {
    // A null handle means creation failed; every public member checks it first.
    if (!window_) return;
    ShowWindow(window_, SW_HIDE);
    DestroyWindow(window_);
}

void splashWindowC::setText(const mzComStringC& text) {
    if (!window_) return;
    std::wstring caption = text.toStdWString();
    SetWindowTextW(window_, caption.c_str());
    show();
}

void splashWindowC::addDot() {
    if (!window_) return;
    wchar_t caption[1024 + 2] = {};
    // The count of 1024 includes the terminator, so at most 1023 characters are read. This leaves
    // room in the 1026-element buffer for the dot and a new terminator.
    int length = GetWindowTextW(window_, caption, 1024);
    if (length < 0) length = 0;
    caption[length] = L'.';
    caption[length + 1] = L'\0';
    SetWindowTextW(window_, caption);
    show();
}

void splashWindowC::show() {
    SetForegroundWindow(window_);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace TeskCadComm
