// Runs the CAD host stand-in (sehost.exe) and the system's regsvr32 from a
// test program in the test prefix, and reads the host's report back.
// VELARIX_BIN_UNIX_DIR names the folder of the built programs.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "testSupport.h"

namespace hosttest {

inline std::wstring binPath(const wchar_t* file) {
    std::wstring dir = L"Z:" + testsupport::widen(VELARIX_BIN_UNIX_DIR);
    for (auto& c : dir)
        if (c == L'/') c = L'\\';
    return dir + L"\\" + file;
}

// Starts a program; finish waits for it and closes the handle.
inline HANDLE start(const std::wstring& commandLine) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The exit code; a program still running after the timeout is ended with 99.
inline DWORD finish(HANDLE process, DWORD timeoutMs = 90000) {
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) TerminateProcess(process, 99);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

inline DWORD run(const std::wstring& commandLine, DWORD timeoutMs = 90000) {
    HANDLE process = start(commandLine);
    return process ? finish(process, timeoutMs) : DWORD(-1);
}

inline DWORD regsvr32(const wchar_t* library, bool unregister = false) {
    return run(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + binPath(library) + L"\"");
}

// The text as one argument of a command line: in double quotes, with the
// quotes and the backslashes before them escaped, so that the program's
// argument reads the text as it is.
inline std::wstring quotedArgument(const std::wstring& text) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

struct reportS {
    DWORD exitCode = 0;
    std::vector<std::string> lines;
    int find(const std::string& text, int from = 0) const {
        for (size_t i = size_t(from < 0 ? 0 : from); i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return int(i);
        return -1;
    }
    int count(const std::string& text, int from = 0, int to = -1) const {
        int n = 0;
        for (int i = from < 0 ? 0 : from; i < int(lines.size()) && (to < 0 || i < to); ++i)
            if (lines[size_t(i)].find(text) != std::string::npos) ++n;
        return n;
    }
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
};

// The report file of a run: name.txt in the scratch folder dir.
inline std::wstring reportFile(const wchar_t* dir, const char* name) {
    return testsupport::scratchDir(dir) + L"\\" + testsupport::widen(name) + L".txt";
}

inline reportS readReport(const std::wstring& file, DWORD exitCode) {
    reportS report;
    report.exitCode = exitCode;
    std::ifstream in(testsupport::narrow(file), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        report.lines.push_back(line);
    }
    return report;
}

// Runs sehost.exe with the options (without a running-object entry) and
// the steps, each step one argument; the report is written to a file of the
// folder named by dir.
inline reportS host(const wchar_t* dir, const char* name, const std::wstring& options,
                    const std::vector<std::wstring>& steps) {
    const std::wstring file = reportFile(dir, name);
    DeleteFileW(file.c_str());
    std::wstring cmd = L"\"" + binPath(L"sehost.exe") + L"\" --no-running-object " + options + L" --report \"" + file + L"\"";
    for (const auto& s : steps) cmd += L" " + quotedArgument(s);
    return readReport(file, run(cmd));
}

}  // namespace hosttest
