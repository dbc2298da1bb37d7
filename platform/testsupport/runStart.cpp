// Tells the test runner (cmake/wine-run.sh) that the program got to run: the
// runner names a file in VELARIX_RUN_STARTED and makes the start again only
// when the program wrote nothing and this file was never made, so that a
// program that crashed before its first output is reported, not restarted.
#include <windows.h>

namespace {

bool markRunStarted() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableW(L"VELARIX_RUN_STARTED", path, DWORD(sizeof path / sizeof path[0]));
    if (n == 0 || n >= sizeof path / sizeof path[0]) return false;
    // Programs this one starts are not the runner's.
    SetEnvironmentVariableW(L"VELARIX_RUN_STARTED", nullptr);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Made while the program's globals are made, before main.
const bool runStarted = markRunStarted();

}  // namespace

