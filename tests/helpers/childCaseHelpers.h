// Runs the test case now running once more in a child process of the same
// test program, with extra environment variables, and reports how the child
// ended and what it wrote. A case that has to watch a whole process (its
// exit, its libraries' detach) plays both parts: the child part when its
// role variable is set, the parent part, which starts the children, else.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "testSupport.h"

namespace childcase {

// The value of the process's environment variable ("" when it is not set).
inline std::wstring environmentValue(const wchar_t* name) {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

struct childRunS {
    bool started = false;  // CreateProcess succeeded
    bool ended = false;    // within the bound (else it was ended)
    DWORD exitCode = DWORD(-1);
    std::string output;  // what it wrote to its standard output and error
};

namespace detail {

inline std::wstring upperName(const std::wstring& entry) {
    std::wstring name = entry.substr(0, entry.find(L'=', 1));
    for (wchar_t& c : name) c = wchar_t(std::towupper(wint_t(c)));
    return name;
}

// This process's environment with the variables set (replacing those of the
// same name), sorted by name as the system keeps an environment block.
inline std::vector<wchar_t> environmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* at = block; *at; at += wcslen(at) + 1) entries.emplace_back(at);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& variable : variables) {
        const std::wstring entry = variable.first + L"=" + variable.second;
        const std::wstring name = upperName(entry);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) { return upperName(e) == name; }),
                      entries.end());
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) { return upperName(a) < upperName(b); });
    std::vector<wchar_t> block;
    for (const auto& entry : entries) block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    block.push_back(L'\0');
    return block;
}

}  // namespace detail

// Runs this test program with "--gtest_filter=" the case now running and
// the variables added to its environment; its output goes to a file of the
// scratch folder. A child still running after the bound is ended (ended
// false); the bound leaves a case that runs a few children time to say so
// before its own time limit.
inline childRunS runThisCaseInAChild(const std::vector<std::pair<std::wstring, std::wstring>>& variables,
                                     DWORD boundMs = 30000) {
    childRunS run;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return run;
    wchar_t program[MAX_PATH * 2] = {};
    if (GetModuleFileNameW(nullptr, program, DWORD(sizeof program / sizeof program[0])) == 0) return run;

    static LONG children = 0;
    const std::wstring outputFile = testsupport::scratchDir(L"child-cases") + L"\\child-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(InterlockedIncrement(&children)) + L".txt";
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return run;

    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=" +
                               testsupport::widen(std::string(info->test_suite_name()) + "." + info->name());
    std::vector<wchar_t> environment = detail::environmentWith(variables);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    run.started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                 environment.data(), nullptr, &startup, &process) != 0;
    CloseHandle(output);
    if (run.started) {
        CloseHandle(process.hThread);
        run.ended = WaitForSingleObject(process.hProcess, boundMs) == WAIT_OBJECT_0;
        if (!run.ended) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 30000);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
    }
    run.output = testsupport::readFileBytes(outputFile);
    DeleteFileW(outputFile.c_str());
    return run;
}

}  // namespace childcase
