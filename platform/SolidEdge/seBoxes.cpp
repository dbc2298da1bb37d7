#include "seBoxes.h"

namespace sestandin {

namespace {

thread_local seBoxRecorderC* threadRecorder = nullptr;

std::wstring windowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring s(size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

BOOL CALLBACK findBoxText(HWND child, LPARAM param) {
    wchar_t cls[32] = {0};
    GetClassNameW(child, cls, 32);
    auto* out = reinterpret_cast<std::wstring*>(param);
    if (lstrcmpiW(cls, L"Static") == 0 && out->empty()) *out = windowText(child);
    return TRUE;
}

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
        wchar_t cls[32] = {0};
        GetClassNameW(box, cls, 32);
        if (lstrcmpW(cls, L"#32770") == 0) {
            std::wstring text;
            EnumChildWindows(box, findBoxText, reinterpret_cast<LPARAM>(&text));
            LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
            WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            if (self->onBox_) self->onBox_(windowText(box), text, id);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

}  // namespace sestandin
