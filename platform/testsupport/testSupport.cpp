#include "testSupport.h"

namespace testsupport {

namespace {

std::wstring fromUnixPath(const char* unixPath) {
    std::wstring w = L"Z:" + widen(unixPath);
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

thread_local messageBoxCatcherC* currentCatcher = nullptr;

std::string windowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string s(size_t(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

// The text of a message box is its static control with text (the icon's
// static control has none).
BOOL CALLBACK findText(HWND child, LPARAM param) {
    char cls[32] = {0};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0) {
        std::string t = windowText(child);
        auto* out = reinterpret_cast<std::string*>(param);
        if (!t.empty() && out->empty()) *out = t;
    }
    return TRUE;
}

}  // namespace

std::wstring tarvennDir() { return fromUnixPath(VELARIX_TARVENN_UNIX_DIR); }
std::wstring tarvennBinDir() { return tarvennDir() + L"\\bin\\x86\\64"; }

std::wstring scratchDir(const std::wstring& name) {
    std::wstring base = fromUnixPath(VELARIX_SCRATCH_UNIX_DIR);
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring dir = base + L"\\" + name;
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

HMODULE loadTarvennLibrary(const wchar_t* name) {
    std::wstring path = tarvennBinDir() + L"\\" + name + L".dll";
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::string narrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

messageBoxCatcherC::messageBoxCatcherC() {
    previous_ = currentCatcher;
    currentCatcher = this;
    hook_ = SetWindowsHookExA(WH_CBT, &messageBoxCatcherC::hookProc, nullptr, GetCurrentThreadId());
}

messageBoxCatcherC::~messageBoxCatcherC() {
    if (hook_) UnhookWindowsHookEx(hook_);
    currentCatcher = previous_;
}

LRESULT CALLBACK messageBoxCatcherC::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    messageBoxCatcherC* self = currentCatcher;
    if (code == HCBT_DESTROYWND && self) {
        HWND gone = reinterpret_cast<HWND>(wParam);
        for (size_t i = 0; i < self->seen_.size(); ++i)
            if (self->seen_[i] == gone) self->seen_.erase(self->seen_.begin() + std::ptrdiff_t(i));
    }
    if (code == HCBT_ACTIVATE && self) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[32] = {0};
        GetClassNameA(box, cls, sizeof cls);
        // A box can be activated more than once (focus moving between
        // processes on the shared display): record each box once.
        bool seen = false;
        for (HWND h : self->seen_)
            if (h == box) seen = true;
        // Only boxes of this thread: activation of another process's box on
        // the shared display can reach this hook too.
        bool ours = GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId();
        if (ours && !seen && lstrcmpA(cls, "#32770") == 0) {
            self->seen_.push_back(box);
            boxS rec;
            rec.caption = windowText(box);
            EnumChildWindows(box, &findText, reinterpret_cast<LPARAM>(&rec.text));
            self->boxes_.push_back(rec);
            // IDOK for an OK box; the box's own cancel path closes the others.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

}  // namespace testsupport
