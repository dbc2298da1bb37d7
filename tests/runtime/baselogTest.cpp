/*
 * Tests the log that is written when the ENABLE_BASELOG environment variable names a file. Each
 * test points the variable at a fresh file named after the test, calls the logging functions, then
 * reads the file back as UTF-16LE lines and compares them with expected text built from
 * linePrefix. Messages, global cleanup notices and singleton records are all checked. Texts that
 * are too long must yield a LOG FAILURE line, and with the variable unset no file may appear.
 */
#include "baselog.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baseRuntime.h"
#include "runtimeTestHelpers.h"

// The friend declaration gives singletonT access to this class so it can create and destroy it;
// the -42 appears again as the bracketed number in the expected singleton records.
class baselogProbeSingletonC : public singletonT<baselogProbeSingletonC, -42> {
    friend class singletonT<baselogProbeSingletonC, -42>;
};

namespace {

// Writes the process and thread ids right-aligned in ten-wide fields, as the log does, so a
// process id of 1234 becomes "[      1234]". The default argument is evaluated at each call, so it
// uses the calling thread.
std::wstring linePrefix(DWORD threadId = GetCurrentThreadId()) {
    wchar_t prefix[32];
    std::swprintf(prefix, 32, L"[%10d][%10d] ", int(GetCurrentProcessId()), int(threadId));
    return prefix;
}

std::wstring executablePath() {
    wchar_t path[260];
    // The returned count excludes the terminator, so the string holds exactly the path.
    DWORD n = GetModuleFileNameW(nullptr, path, 260);
    return std::wstring(path, n);
}

class Baselog : public testing::Test {
protected:
    void SetUp() override {
        // Naming the file after the test keeps tests from reading each other's output, and
        // deleting it first means lines() and fileExists() see only this test's writes.
        path_ = testsupport::scratchDir(L"baselog") + L"\\" +
                testsupport::widen(testing::UnitTest::GetInstance()->current_test_info()->name()) + L".log";
        DeleteFileW(path_.c_str());
        SetEnvironmentVariableW(L"ENABLE_BASELOG", path_.c_str());
    }
    // Clearing the variable stops later code from logging into this test's file.
    void TearDown() override { SetEnvironmentVariableW(L"ENABLE_BASELOG", nullptr); }

    bool fileExists() const { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::vector<unsigned char> bytes() const {
        std::ifstream in(testsupport::narrow(path_).c_str(), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The file as UTF-16LE lines, each without its "\n"; the text after the
    // last "\n" (which should be empty) is dropped.
    std::vector<std::wstring> lines() const {
        std::vector<unsigned char> raw = bytes();
        EXPECT_EQ(raw.size() % 2, 0u);
        std::wstring text;
        // Joins each byte pair little-endian, so the bytes 0x5B 0x00 become L'['; a trailing odd
        // byte is dropped, and the size check above reports it.
        for (size_t i = 0; i + 1 < raw.size(); i += 2) text += wchar_t(raw[i] | (raw[i + 1] << 8));
        EXPECT_TRUE(text.empty() || text.back() == L'\n') << "the last line is not ended";
        std::vector<std::wstring> result;
        size_t start = 0;
        // Splits on each "\n", so "a\nb\n" yields "a" and "b".
        for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            result.push_back(text.substr(start, end - start));
        return result;
    }

    std::wstring path_;
};

TEST_F(Baselog, LinesAreUtf16WithoutByteOrderMarkAndOverlongTextsFail) {
    EXPECT_TRUE(baselogEnabled());
    baselog_message(L"first line");
    std::vector<unsigned char> raw = bytes();
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw[0], '[');
    EXPECT_EQ(raw[1], 0);

    // A text of 4070 characters is logged whole, while one of 4071 is replaced by a LOG FAILURE
    // line.
    const std::wstring longest(4070, L'x');
    baselog_message(longest.c_str());
    baselog_message((longest + L"y").c_str());
    DWORD otherThread = 0;
    {
        rttest::workerC other([] { baselog_message(L"from another thread"); });
        // The worker's id is kept so the expected line can carry the other thread's prefix.
        otherThread = other.id();
    }
    baselog_global_cleanup(L"C:\\inst\\velarix.dll");
    // Both the deep path and the huge one produce a LOG FAILURE line followed by their record; the
    // huge record is cut to 1023 characters after the prefix.
    const std::wstring deep = L"C:\\" + std::wstring(296, L'd') + L"\\a.dll";
    baselog_global_cleanup(deep.c_str());
    const std::wstring huge = L"C:\\" + std::wstring(1100, L'h');
    baselog_global_cleanup(huge.c_str());

    const std::wstring cleanupText = L"[           ] GLOBAL CLEANUP OF      ";
    const std::vector<std::wstring> expected = {
        linePrefix() + L"first line",
        linePrefix() + longest,
        linePrefix() + L"baselog_message(): LOG FAILURE",
        linePrefix(otherThread) + L"from another thread",
        linePrefix() + cleanupText + L"C:\\inst\\velarix.dll",
        linePrefix() + L"baselog_global_cleanup(): LOG FAILURE",
        linePrefix() + cleanupText + deep,
        linePrefix() + L"baselog_global_cleanup(): LOG FAILURE",
        linePrefix() + (cleanupText + huge).substr(0, 1023),
    };
    EXPECT_EQ(lines(), expected);
}

typedef const wchar_t* (*textFn)();

TEST_F(Baselog, SingletonRecordsCarryPriorityTypeExecutableAndModule) {
    const std::wstring exe = executablePath();
    // Creating and destroying the probe gives three records (instantiated, destroying, destroyed),
    // each naming this executable and its module.
    baselogProbeSingletonC::instance();
    baselogProbeSingletonC::destroyInstance();

    // The probe library's module registry: created by the first path query,
    // destroyed when the library is unloaded.
    HMODULE probe = LoadLibraryW(rttest::probePath().c_str());
    ASSERT_NE(probe, nullptr);
    auto probePath = rttest::exportOf<textFn>(probe, "probeCurrentModuleFilePath");
    ASSERT_NE(probePath, nullptr);
    // The call creates the probe library's modulesGlobal at priority 0, and FreeLibrary destroys
    // it, so those records name the library.
    probePath();
    FreeLibrary(probe);

    const std::wstring inTests = L" [" + exe + L", runtime_tests.exe]";
    const std::wstring inProbe = L" [" + exe + L", runtime_unload_probe.dll]";
    const std::vector<std::wstring> expected = {
        linePrefix() + L"[        -42] SINGLETON INSTANTIATED baselogProbeSingletonC" + inTests,
        linePrefix() + L"[        -42] SINGLETON DESTROYING baselogProbeSingletonC" + inTests,
        linePrefix() + L"[        -42] SINGLETON DESTROYED    baselogProbeSingletonC" + inTests,
        linePrefix() + L"[          0] SINGLETON INSTANTIATED modulesGlobal" + inProbe,
        linePrefix() + L"[          0] SINGLETON DESTROYING modulesGlobal" + inProbe,
        linePrefix() + L"[          0] SINGLETON DESTROYED    modulesGlobal" + inProbe,
    };
    EXPECT_EQ(lines(), expected);
}

void someCallback() {}

TEST_F(Baselog, OverlongTypeNameIsReportedAndCut) {
    const std::string name(2048, 'n');
    // The lowest int is written as -2147483647 - 1 because 2147483648 is not an int literal. With
    // the 2048-character name, a failure line comes first and then a DESTROYED record whose name
    // is cut to 2047 characters.
    baselog_singleton_changed(name.c_str(), reinterpret_cast<const void*>(&someCallback), -2147483647 - 1, 7);
    const std::vector<std::wstring> expected = {
        linePrefix() + L"baselog_singleton_changed(): LOG FAILURE",
        linePrefix() + L"[-2147483648] SINGLETON DESTROYED    " + std::wstring(2047, L'n') + L" [" + executablePath() +
            L", runtime_tests.exe]",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(Baselog, WithoutTheVariableNothingIsWritten) {
    // This undoes what SetUp set, so none of the calls below, including the singleton ones, may
    // create the file.
    SetEnvironmentVariableW(L"ENABLE_BASELOG", nullptr);
    EXPECT_FALSE(baselogEnabled());
    baselog_message(L"text");
    baselog_global_cleanup(L"C:\\x.dll");
    baselog_singleton_changed("name", reinterpret_cast<const void*>(&someCallback), 0, 0);
    baselogProbeSingletonC::instance();
    baselogProbeSingletonC::destroyInstance();
    EXPECT_FALSE(fileExists());
}

}  // namespace
