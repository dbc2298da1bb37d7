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

inline DWORD run(const std::wstring& commandLine, DWORD timeoutMs = 90000) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return DWORD(-1);
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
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

// Runs sehost.exe with the options (without a running-object entry) and
// the steps, each step one argument; the report is written to a file of the
// folder named by dir.
inline reportS host(const wchar_t* dir, const char* name, const std::wstring& options,
                    const std::vector<std::wstring>& steps) {
    const std::wstring file = testsupport::scratchDir(dir) + L"\\" + testsupport::widen(name) + L".txt";
    DeleteFileW(file.c_str());
    std::wstring cmd = L"\"" + binPath(L"sehost.exe") + L"\" --no-running-object " + options + L" --report \"" + file + L"\"";
    for (const auto& s : steps) cmd += L" " + quotedArgument(s);
    reportS report;
    report.exitCode = run(cmd);
    std::ifstream in(testsupport::narrow(file), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        report.lines.push_back(line);
    }
    return report;
}

}  // namespace hosttest
