// A test program that crashes at the first line of main the first time it is
// started and passes every later time: the runner has to report the crash,
// not start the program again into a pass. Its crash filter ends it without
// a word (as a crash reporter that only writes a dump does), so the crash
// writes nothing at all. Its starts are counted in the file named in
// VELARIX_CRASH_STARTS (before main, as the runner's start mark is made).
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI endQuietly(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

int countStart() {
    SetUnhandledExceptionFilter(&endQuietly);
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableW(L"VELARIX_CRASH_STARTS", path, DWORD(sizeof path / sizeof path[0]));
    if (n == 0 || n >= sizeof path / sizeof path[0]) return 0;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    DWORD written = 0;
    WriteFile(file, "s", 1, &written, nullptr);
    CloseHandle(file);
    return int(size.QuadPart);
}

const int earlierStarts = countStart();

}  // namespace

int main() {
    if (earlierStarts == 0) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    std::puts("[  PASSED  ] 1 test.");
    return 0;
}
