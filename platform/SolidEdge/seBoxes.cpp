/*
 * Installs a thread-local CBT hook that answers dialog boxes when they are activated and reports
 * them when they are destroyed. Each constructor saves the thread's current recorder and replaces
 * it; each destructor restores it, so recorders on one thread must be destroyed in reverse order
 * of creation. On activation, a dialog box not already tracked is read and remembered with its
 * default button, and a click on that button is posted. On destruction, the entry is removed, its
 * default button is read again, and the callback gets the record and the button.
 */
#include "seBoxes.h"

namespace sestandin {

namespace {

// Hook procedures receive no context pointer, so hookProc finds the thread's newest recorder here.
thread_local seBoxRecorderC* threadRecorder = nullptr;

}  // namespace

seBoxRecorderC::seBoxRecorderC(boxF onBox) : onBox_(std::move(onBox)), previous_(threadRecorder) {
    threadRecorder = this;
    hook_ = SetWindowsHookExW(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
}

seBoxRecorderC::~seBoxRecorderC() {
    if (hook_) UnhookWindowsHookEx(hook_);
    threadRecorder = previous_;
}

LRESULT CALLBACK seBoxRecorderC::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    seBoxRecorderC* self = threadRecorder;
    if (code == HCBT_ACTIVATE && self) {
        HWND box = reinterpret_cast<HWND>(wParam);
        bool open = false;
        for (const auto& o : self->open_) open = open || o.box == box;
        if (!open && shownbox::isDialogBox(box)) {
            LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
            // The high word is DC_HASDEFID only when the box has a default button; otherwise IDOK
            // is clicked.
            WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            self->open_.push_back({box, shownbox::readShownBox(box), id});
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
    }
    if (code == HCBT_DESTROYWND && self) {
        HWND gone = reinterpret_cast<HWND>(wParam);
        for (size_t i = 0; i < self->open_.size(); ++i) {
            if (self->open_[i].box != gone) continue;
            openS closing = self->open_[i];
            self->open_.erase(self->open_.begin() + std::ptrdiff_t(i));
            shownbox::readDefaultButton(gone, closing.shown);
            if (self->onBox_) self->onBox_(closing.shown, closing.button);
            break;
        }
    }
    // Passes the event on using the current recorder's hook handle, or a null handle when no
    // recorder is set.
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

}  // namespace sestandin
