// Tells the test runner (cmake/wine-run.sh) that the program got to run: the
// runner names a file in VELARIX_RUN_STARTED and makes the start again only
// when the program wrote nothing and this file was never made, so that a
// program that crashed before its first output is reported, not restarted.
// It also makes the run's own temporary folder (VELARIX_RUN_TEMP) the
// program's TEMP and TMP, so that cases running side by side never meet in
// the temporary files the code under test writes.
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

bool useRunTemp() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableW(L"VELARIX_RUN_TEMP", path, DWORD(sizeof path / sizeof path[0]));
    if (n == 0 || n >= sizeof path / sizeof path[0]) return false;
    // Programs this one starts inherit TEMP and TMP.
    SetEnvironmentVariableW(L"VELARIX_RUN_TEMP", nullptr);
    return SetEnvironmentVariableW(L"TEMP", path) && SetEnvironmentVariableW(L"TMP", path);
}

// Made while the program's globals are made, before main.
const bool runStarted = markRunStarted();
const bool runTemp = useRunTemp();

}  // namespace

