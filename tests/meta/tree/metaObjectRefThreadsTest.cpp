// Threads that write and read back trees with references, and the end of
// the process after them: a program whose threads did that must exit. The
// probe program (threadExit/treeThreadsProbe.cpp) is started again and
// again, each run bounded; one that does not end, or ends with a failed
// check or a crash, fails the case.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "raceTestHelpers.h"
#include "testSupport.h"

namespace {

std::wstring probeCommandLine(int roundsPerThread, int waves) {
    std::wstring path = L"Z:" + testsupport::widen(VELARIX_META_THREADS_PROBE_UNIX_PATH);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return L"\"" + path + L"\" " + std::to_wstring(roundsPerThread) + L" " + std::to_wstring(waves);
}

// The probe's exit code; a run still going after the bound is ended and
// reported as STILL_ACTIVE.
DWORD runProbe(const std::wstring& commandLine, DWORD boundMs) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return DWORD(-1);
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, boundMs) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
        code = STILL_ACTIVE;
    } else {
        GetExitCodeProcess(pi.hProcess, &code);
    }
    CloseHandle(pi.hProcess);
    return code;
}

}  // namespace

TEST(MetaReferenceThreads, AProgramWhoseThreadsWroteAndReadBackTreesWithReferencesExits) {
    racetest::watchdogC watchdog("the runs of the tree threads probe", 110000);
    const std::wstring commandLine = probeCommandLine(5, 4);
    // Six runs, each bounded so that all of them fit in the case's own time
    // limit however slow a loaded machine makes them.
    constexpr int kRuns = 6;
    constexpr DWORD kRunBoundMs = 17000;
    for (int run = 0; run < kRuns; ++run) {
        DWORD code = runProbe(commandLine, kRunBoundMs);
        ASSERT_NE(code, DWORD(STILL_ACTIVE)) << "run " << run << ": the program did not exit";
        ASSERT_EQ(code, 0u) << "run " << run << ": a check failed (1), a thread could not start (2), or it crashed";
    }
}
