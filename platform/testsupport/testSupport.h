// Helpers for the test programs, which run under Wine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// The catalog directory laid out by the build (<build>/tarvenn) and its
// library directory (<build>/tarvenn/bin/x86/64), as Windows paths.
std::wstring tarvennDir();
std::wstring tarvennBinDir();

// A directory for files a test writes, created on demand: below the run's
// own folder that the test runner gives every case, else in the build tree.
std::wstring scratchDir(const std::wstring& name);

// Loads a library of the catalog directory by name ("TeskCore"), so that the
// libraries it imports are found beside it.
HMODULE loadTarvennLibrary(const wchar_t* name);

// The names of the files (not the folders) in the folder, sorted.
std::vector<std::wstring> filesIn(const std::wstring& folder);
// A file's bytes; "<missing>" when it cannot be opened.
std::string readFileBytes(const std::wstring& path);

std::string narrow(const std::wstring& w);
std::wstring widen(const std::string& s);

// Answers the calls of other apartments and programs that wait in the
// calling thread's queue (COM posts each to the apartment's own window,
// e.g. another program's drag reaching a drop target of this one) and
// dispatches nothing else; the number answered. A test that ends its
// apartment calls it first and pumps no message after OleUninitialize: a
// waiting call dispatched then finds no apartment and crashes inside COM.
int answerWaitingCalls();

// Catches every message box that the calling thread opens while the catcher
// lives, records its owner, caption, text and the type bits it shows
// (buttons, help button, icon, default button; see shownBox.h) and closes
// the box at once with its default button, so that no test ever waits on a
// visible box.
class messageBoxCatcherC {
public:
    struct boxS {
        std::string caption;
        std::string text;
        HWND owner = nullptr;
        UINT type = 0;
    };

    messageBoxCatcherC();
    ~messageBoxCatcherC();
    messageBoxCatcherC(const messageBoxCatcherC&) = delete;
    messageBoxCatcherC& operator=(const messageBoxCatcherC&) = delete;

    const std::vector<boxS>& boxes() const { return boxes_; }
    void clear();

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    messageBoxCatcherC* previous_ = nullptr;
    std::vector<boxS> boxes_;
    // The boxes open now, with the index of their record (none after clear).
    struct openS {
        HWND box;
        size_t record;
    };
    std::vector<openS> open_;
};

}  // namespace testsupport
