#include "testSupport.h"

#include <algorithm>
#include <cstdio>

#include "standin/shownBox.h"

namespace testsupport {

namespace {

std::wstring fromUnixPath(const char* unixPath) {
    std::wstring w = L"Z:" + widen(unixPath);
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

thread_local messageBoxCatcherC* currentCatcher = nullptr;

// Caption and text as the system's narrow window texts give them.
std::string systemNarrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The run's own scratch folder when the test runner gives one (every case
// runs in a process of its own, side by side with others: each gets a
// folder of its own), else the build's.
std::wstring scratchBase() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableW(L"VELARIX_RUN_SCRATCH", path, DWORD(sizeof path / sizeof path[0]));
    if (n > 0 && n < sizeof path / sizeof path[0]) return path;
    return fromUnixPath(VELARIX_SCRATCH_UNIX_DIR);
}

}  // namespace

std::wstring tarvennDir() { return fromUnixPath(VELARIX_TARVENN_UNIX_DIR); }
std::wstring tarvennBinDir() { return tarvennDir() + L"\\bin\\x86\\64"; }

std::wstring scratchDir(const std::wstring& name) {
    std::wstring base = scratchBase();
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring dir = base + L"\\" + name;
    // Every level of a nested name ("road\\case").
    for (size_t at = dir.find(L'\\', base.size() + 1); at != std::wstring::npos; at = dir.find(L'\\', at + 1))
        CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::vector<std::wstring> filesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFileBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return "<missing>";
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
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

void messageBoxCatcherC::clear() {
    boxes_.clear();
    for (auto& o : open_) o.record = size_t(-1);
}

LRESULT CALLBACK messageBoxCatcherC::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    messageBoxCatcherC* self = currentCatcher;
    if (code == HCBT_DESTROYWND && self) {
        // A closing box has settled its default button.
        HWND gone = reinterpret_cast<HWND>(wParam);
        for (size_t i = 0; i < self->open_.size(); ++i) {
            if (self->open_[i].box != gone) continue;
            const size_t record = self->open_[i].record;
            if (record < self->boxes_.size()) {
                shownbox::shownBoxS shown;
                shown.type = self->boxes_[record].type;
                shownbox::readDefaultButton(gone, shown);
                self->boxes_[record].type = shown.type;
            }
            self->open_.erase(self->open_.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    if (code == HCBT_ACTIVATE && self) {
        HWND box = reinterpret_cast<HWND>(wParam);
        // A box can be activated more than once (focus moving between
        // processes on the shared display): record each box once.
        bool seen = false;
        for (const auto& o : self->open_)
            if (o.box == box) seen = true;
        // Only boxes of this thread: activation of another process's box on
        // the shared display can reach this hook too.
        bool ours = GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId();
        if (ours && !seen && shownbox::isDialogBox(box)) {
            self->open_.push_back({box, self->boxes_.size()});
            const shownbox::shownBoxS shown = shownbox::readShownBox(box);
            boxS rec;
            rec.caption = systemNarrow(shown.caption);
            rec.text = systemNarrow(shown.text);
            rec.owner = shown.owner;
            rec.type = shown.type;
            self->boxes_.push_back(rec);
            // IDOK for an OK box; the box's own cancel path closes the others.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

int answerWaitingCalls() {
    const DWORD thread = GetCurrentThreadId();
    int answered = 0;
    // The apartment's window is a message-only window of this class.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"OleMainThreadWndClass", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) {
        if (GetWindowThreadProcessId(window, nullptr) != thread) continue;
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
            ++answered;
        }
    }
    return answered;
}

}  // namespace testsupport
