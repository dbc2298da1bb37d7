// The core library loader: where it loads the catalog's libraries from, the
// module map that tries a library once, the fatal start-up message of a
// service accessor whose export does not bind, and the refusal to load from
// a directory that is not absolute. Every case binds through copies of the
// start-up probe, each with a loader and tables of its own, as a library of
// the catalog has.
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "startupFixtures.h"
#include "startupLoader.h"
#include "testSupport.h"

using namespace startupfixtures;
using testsupport::narrow;

namespace {

typedef const wchar_t* (*modulePathF)();

// A catalog directory of its own: <scratch>\startup\<name> with the core
// library stand-in copied into bin\x86\64 under the given file names.
std::wstring catalogWith(const std::wstring& name, const std::vector<std::wstring>& libraryFiles) {
    std::wstring dir = fixtureDir(name);
    std::wstring bin = dir + L"\\bin\\x86\\64";
    makeDirectories(bin);
    std::wstring source = testsupport::tarvennBinDir() + L"\\TeskCore.dll";
    for (const auto& file : libraryFiles) CopyFileW(source.c_str(), (bin + L"\\" + file).c_str(), FALSE);
    return dir;
}

// A copy of the probe that reads no start.env (TARVENN_NOSTARTENV is 1
// while it lives) and whose override table names catalog as TARVENN
// (nothing when catalog is null).
class loaderProbeC {
public:
    explicit loaderProbeC(const wchar_t* catalog) : probe_(fixtureDir(L"loader-probes")) {
        if (catalog) probe_.setOverride(L"TARVENN", catalog);
    }
    const startupProbeC* operator->() const { return &probe_; }

private:
    envVarC noStartEnv_{L"TARVENN_NOSTARTENV", L"1"};
    startupProbeC probe_;
};

std::wstring loadedFrom(FARPROC modulePath) {
    return reinterpret_cast<modulePathF>(reinterpret_cast<void (*)()>(modulePath))();
}

std::string boxList(const testsupport::messageBoxCatcherC& catcher) {
    std::string out = "boxes:";
    for (const auto& box : catcher.boxes()) out += " [" + box.caption + ": " + box.text + "]";
    return out;
}

}  // namespace

// Every test leaves the process with the current directory it found.
class StartupLoader : public ::testing::Test {
private:
    currentDirectoryGuardC currentDirectory_;
};

TEST_F(StartupLoader, LoadsTheCoreLibraryFromTheCatalogDirectoryAndKeepsTheCurrentDirectory) {
    std::wstring catalog = catalogWith(L"loader-catalog", {L"TeskCore.dll"});
    loaderProbeC probe(catalog.c_str());
    ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
    std::wstring elsewhere = fixtureDir(L"loader-cwd");
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));

    FARPROC modulePath = nullptr;
    ASSERT_TRUE(probe->bindCoreExport("tcTestModulePath", &modulePath));
    ASSERT_NE(modulePath, nullptr);
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), catalog + L"\\bin\\x86\\64\\TeskCore.dll"))
        << narrow(loadedFrom(modulePath));
    EXPECT_TRUE(sameFile(currentDirectory(), elsewhere)) << narrow(currentDirectory());
    EXPECT_EQ(narrow(probe->libraryDirectory()), narrow(catalog + L"/bin/x86/64"));

    // Another export of the same library binds from the same module.
    FARPROC liveStrings = nullptr;
    EXPECT_TRUE(probe->bindModuleExport(L"TeskCore", "tcTestLiveStrings", &liveStrings));
    HMODULE a = nullptr, b = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(modulePath), &a);
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(liveStrings), &b);
    EXPECT_EQ(a, b);

    // A missing export fails alone; the library's other exports still bind.
    FARPROC missing = nullptr;
    EXPECT_FALSE(probe->bindCoreExport("noSuchExport", &missing));
    EXPECT_EQ(missing, nullptr);
}

TEST_F(StartupLoader, ServiceAccessorBindsOnceAndHandsOutTheService) {
    std::wstring catalog = catalogWith(L"loader-service", {L"TeskCore.dll"});
    loaderProbeC probe(catalog.c_str());
    ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
    testsupport::messageBoxCatcherC catcher;
    mzIUnknown* first = probe->serviceGet("getStringService");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(probe->serviceGet("getStringService"), first);
    int calls = 0;
    mzIUnknown* cell = nullptr;
    EXPECT_EQ(probe->serviceCall("getStringService", calls, cell), 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cell, first);
    EXPECT_TRUE(catcher.boxes().empty()) << boxList(catcher);
}

TEST_F(StartupLoader, MissingCoreLibraryIsLookedForOnceAndEveryFailingAccessorCallShowsTheMessage) {
    std::wstring catalog = catalogWith(L"loader-missing", {});
    std::wstring bin = catalog + L"\\bin\\x86\\64";
    DeleteFileW((bin + L"\\TeskCore.dll").c_str());
    ASSERT_EQ(GetFileAttributesW((bin + L"\\TeskCore.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a copy left by an earlier run could not be removed";
    std::wstring before = currentDirectory();
    testsupport::messageBoxCatcherC catcher;
    int calls = 0;
    mzIUnknown* cell = nullptr;
    {
        loaderProbeC probe(catalog.c_str());
        ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
        EXPECT_EQ(probe->serviceCall("getStringService", calls, cell), 1u);
        EXPECT_EQ(probe->serviceGet("getStringService"), nullptr);
        EXPECT_EQ(probe->serviceCall("getVariantService", calls, cell), 1u);
        EXPECT_EQ(probe->serviceCall("getLogService", calls, cell), 1u);
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(catcher.boxes().size(), 3u) << boxList(catcher);
        const char* expected[] = {"Error Load Service:getStringService", "Error Load Service:getStringService",
                                  "Error Load Service:getVariantService"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(catcher.boxes()[i].caption, "Fatal TESK Startup Error");
            EXPECT_EQ(catcher.boxes()[i].text, expected[i]);
        }
        EXPECT_TRUE(sameFile(currentDirectory(), before));

        // The failed load is remembered: the library appearing later is not
        // loaded by this loader, and the accessor tells it again.
        ASSERT_TRUE(CopyFileW((testsupport::tarvennBinDir() + L"\\TeskCore.dll").c_str(),
                              (bin + L"\\TeskCore.dll").c_str(), FALSE));
        FARPROC modulePath = nullptr;
        EXPECT_FALSE(probe->bindCoreExport("tcTestModulePath", &modulePath));
        EXPECT_EQ(probe->serviceCall("getStringService", calls, cell), 1u);
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(catcher.boxes().size(), 4u) << boxList(catcher);
        EXPECT_EQ(catcher.boxes()[3].text, "Error Load Service:getStringService");
    }
    // A library loaded later, with a loader of its own, finds it.
    loaderProbeC later(catalog.c_str());
    ASSERT_TRUE(later->loaded()) << narrow(later->path());
    FARPROC modulePath = nullptr;
    EXPECT_TRUE(later->bindCoreExport("tcTestModulePath", &modulePath));
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), bin + L"\\TeskCore.dll")) << narrow(loadedFrom(modulePath));
    EXPECT_EQ(later->serviceCall("getStringService", calls, cell), 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(catcher.boxes().size(), 4u) << boxList(catcher);
}

TEST_F(StartupLoader, ExtensionIsAddedOnlyWhenTheNameDoesNotEndWithDll) {
    std::wstring catalog = catalogWith(L"loader-names", {L"probe.dll", L"upper.DLL.dll"});
    loaderProbeC probe(catalog.c_str());
    ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
    std::wstring bin = catalog + L"\\bin\\x86\\64\\";
    struct rowS {
        const wchar_t* module;
        std::wstring expectedFile;
    };
    for (const rowS& row : {rowS{L"probe.dll", L"probe.dll"}, rowS{L"probe", L"probe.dll"},
                            rowS{L"upper.DLL", L"upper.DLL.dll"}}) {
        FARPROC modulePath = nullptr;
        ASSERT_TRUE(probe->bindModuleExport(row.module, "tcTestModulePath", &modulePath)) << narrow(row.module);
        EXPECT_TRUE(sameFile(loadedFrom(modulePath), bin + row.expectedFile)) << narrow(loadedFrom(modulePath));
    }
    // A null export name only tells whether the module loads.
    EXPECT_TRUE(probe->bindModuleExport(L"probe", nullptr, nullptr));
    EXPECT_FALSE(probe->bindModuleExport(L"absent", nullptr, nullptr));
}

TEST_F(StartupLoader, RefusesADirectoryThatIsNotAbsolute) {
    // A working directory that holds libraries under the unexpanded and the
    // relative catalog directory, also below the same directory again (where
    // the path lands once the current directory is the library directory):
    // loading from a relative directory would find them.
    std::wstring cwd = fixtureDir(L"loader-relative");
    for (const wchar_t* dir : {L"$TARVENN", L"relcat"}) {
        std::wstring inner = std::wstring(L"loader-relative\\") + dir;
        catalogWith(inner, {L"TeskCore.dll"});
        catalogWith(inner + L"\\bin\\x86\\64\\" + dir, {L"TeskCore.dll"});
    }
    ASSERT_TRUE(SetCurrentDirectoryW(cwd.c_str()));
    struct rowS {
        const wchar_t* tarvenn;  // null: no source knows it
        const char* directory;
    };
    for (const rowS& row : {rowS{nullptr, "$TARVENN/bin/x86/64"}, rowS{L"relcat", "relcat/bin/x86/64"},
                            rowS{L"C:relcat", "C:relcat/bin/x86/64"}, rowS{L"\\relcat", "\\relcat/bin/x86/64"}}) {
        SCOPED_TRACE(row.tarvenn ? narrow(row.tarvenn) : "(unknown)");
        loaderProbeC probe(row.tarvenn);
        ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
        FARPROC modulePath = nullptr;
        EXPECT_FALSE(probe->bindCoreExport("tcTestModulePath", &modulePath));
        EXPECT_EQ(modulePath, nullptr);
        EXPECT_TRUE(sameFile(currentDirectory(), cwd)) << narrow(currentDirectory());
        EXPECT_EQ(narrow(probe->libraryDirectory()), row.directory);
    }
}

TEST_F(StartupLoader, BoundSlotIsReturnedWithoutFurtherSteps) {
    loaderProbeC probe(nullptr);
    ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
    FARPROC bound = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetCurrentThreadId));
    FARPROC slot = bound;
    EXPECT_TRUE(probe->bindCoreExport("anything", &slot));
    EXPECT_TRUE(probe->bindModuleExport(L"NoSuchModule", "anything", &slot));
    EXPECT_EQ(slot, bound);
    // The loader was never needed, so it was not created.
    EXPECT_EQ(probe->loaderState(), TeskStartupLoader::absent);
    // An unbound slot makes it (and fails here, with no TARVENN).
    FARPROC unbound = nullptr;
    EXPECT_FALSE(probe->bindCoreExport("anything", &unbound));
    EXPECT_EQ(probe->loaderState(), TeskStartupLoader::ready);
}

TEST_F(StartupLoader, ConcurrentBindsOfOneSlotAllSucceed) {
    std::wstring catalog = catalogWith(L"loader-threads", {L"TeskCore.dll"});
    loaderProbeC probe(catalog.c_str());
    ASSERT_TRUE(probe->loaded()) << narrow(probe->path());
    FARPROC slot = nullptr;
    std::vector<int> results(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = probe->bindCoreExport("tcTestModulePath", &slot) ? 1 : 0; });
    for (auto& t : threads) t.join();
    for (int r : results) EXPECT_EQ(r, 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(sameFile(loadedFrom(slot), catalog + L"\\bin\\x86\\64\\TeskCore.dll"));
}

namespace {

std::string utf16Of(const std::wstring& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char low = char(c & 0xFF), high = char((c >> 8) & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

}  // namespace

TEST_F(StartupLoader, StartEnvIsReadInTheEncodingItWasSavedIn) {
    // A catalog below a folder named "Łódź 測試", and one below "Café" for
    // 8-bit text that is no UTF-8.
    std::wstring beyond = catalogWith(L"loader-\u0141\u00f3d\u017a \u6e2c\u8a66", {L"TeskCore.dll"});
    std::wstring latin = catalogWith(L"loader-Caf\u00e9", {});
    std::string latinBytes;
    for (wchar_t c : latin) latinBytes += char(c);  // every character is below 256
    // The section header on the first line, where a mark read as text would
    // hide it.
    auto lines = [](const std::wstring& catalog) { return L"[environs]\r\nTARVENN=" + catalog + L"\r\n; saved\r\n"; };
    struct caseS {
        const char* name;
        std::string bytes;
        std::wstring catalog;
    };
    const caseS cases[] = {
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + narrow(lines(beyond)), beyond},
        {"UTF-8 without a mark", narrow(lines(beyond)), beyond},
        {"UTF-16 with its mark", utf16Of(lines(beyond), false), beyond},
        {"UTF-16 big-endian with its mark", utf16Of(lines(beyond), true), beyond},
        {"8-bit text", "[environs]\nTARVENN=" + latinBytes + "\n", latin},
    };
    // The start.env beside each library is read.
    envVarC readStartEnv(L"TARVENN_NOSTARTENV", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring found = fixtureDir(L"loader-encoding\\" + std::wstring(c.name, c.name + strlen(c.name)));
        ASSERT_TRUE(writeFile(found + L"\\start.env", c.bytes));
        startupProbeC probe(found);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        EXPECT_EQ(narrow(probe.libraryDirectory()), narrow(c.catalog + L"/bin/x86/64"));
    }

    // The core library loads from the folder beyond the code page.
    startupProbeC probe(fixtureDir(L"loader-encoding\\UTF-8 without a mark"));
    ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
    FARPROC modulePath = nullptr;
    ASSERT_TRUE(probe.bindCoreExport("tcTestModulePath", &modulePath));
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), beyond + L"\\bin\\x86\\64\\TeskCore.dll"))
        << narrow(loadedFrom(modulePath));
}

namespace {

// Text to and from the bytes of the given code page, whatever the
// process's own.
std::string inCodePage(UINT codePage, const std::wstring& text) {
    const int n = WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring fromCodePage(UINT codePage, const std::string& bytes) {
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

}  // namespace

// A start.env that Notepad saved as ANSI, and files whose encoding is
// broken or empty. The case runs with the ANSI code page 1252 (its ctest
// case sets LC_ALL=C.UTF-8, from which Wine takes the system's locale; a
// locale the machine lacks would leave Wine no file names beyond ASCII): an
// 8-bit file is read in that page, where the bytes 0x80 and 0x8A are "€"
// and "Š", not the control characters U+0080 and U+008A of the same codes.
// Each file lies in a folder of its own below one whose start.env defines
// ABOVE, so that a row also shows whether the search ended at its file.
TEST_F(StartupLoader, AnAnsiStartEnvIsReadInTheAnsiCodePageAndBrokenEncodingsHaveTheirOwnOutcome) {
    ASSERT_EQ(GetACP(), 1252u) << "the case needs the ANSI code page 1252 (LC_ALL=C.UTF-8 under Wine)";
    // A catalog below a folder named "Kat€log Šumava".
    const std::wstring ansiFolder = catalogWith(L"loader-ansi\\Kat\u20aclog \u0160umava", {L"TeskCore.dll"});
    const std::wstring parent = fixtureDir(L"loader-ansi");
    ASSERT_TRUE(writeFile(parent + L"\\start.env", "[environs]\nABOVE=1\n"));
    const std::string utf8 = narrow(ansiFolder);  // UTF-8 bytes of the path
    const std::string broken = utf8 + "\xC5";  // and a first byte of a character without its second
    struct resolvedS {
        const wchar_t* text;
        std::wstring expected;
    };
    struct rowS {
        const char* name;
        std::string bytes;
        std::vector<resolvedS> resolved;  // each with the start-up source alone
    };
    const std::wstring unchanged = L"$TARVENN";
    const rowS rows[] = {
        {"ANSI text naming a folder beyond ASCII", "[environs]\r\nTARVENN=" + inCodePage(1252, ansiFolder) + "\r\n",
         {{L"$TARVENN", ansiFolder}, {L"$ABOVE", L"$ABOVE"}}},
        // Not UTF-8, so 8-bit text: each byte as code page 1252 reads it.
        {"malformed UTF-8 without a mark", "[environs]\nTARVENN=" + broken + "\n",
         {{L"$TARVENN", fromCodePage(1252, broken)}}},
        // Marked as UTF-8: the broken sequence reads as U+FFFD, the rest as
        // written.
        {"malformed UTF-8 after its mark",
         "\xEF\xBB\xBF[environs]\nBROKEN=a\xC3(b\nTARVENN=" + utf8 + "\n",
         {{L"$BROKEN", L"a\uFFFD(b"}, {L"$TARVENN", ansiFolder}}},
        // UTF-16 with an odd last byte: that byte cannot form a character and
        // is dropped.
        {"UTF-16 of odd length", utf16Of(L"[environs]\r\nTARVENN=" + ansiFolder + L"\r\n", false) + "\x41",
         {{L"$TARVENN", ansiFolder}}},
        // A mark alone is an empty file: it is the nearest start.env, so the
        // search ends there, and it defines nothing.
        {"a UTF-8 mark alone", "\xEF\xBB\xBF", {{L"$TARVENN", unchanged}, {L"$ABOVE", L"$ABOVE"}}},
        {"a UTF-16 mark alone", "\xFF\xFE", {{L"$TARVENN", unchanged}, {L"$ABOVE", L"$ABOVE"}}},
    };
    envVarC readStartEnv(L"TARVENN_NOSTARTENV", nullptr);
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring dir = fixtureDir(L"loader-ansi\\" + testsupport::widen(row.name));
        ASSERT_TRUE(writeFile(dir + L"\\start.env", row.bytes));
        startupProbeC probe(dir);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        EXPECT_EQ(narrow(probe.resolve(L"$DirOfThisFile", 0x10)), narrow(withSlashes(dir))) << "the file was not the one read";
        for (const resolvedS& r : row.resolved)
            EXPECT_EQ(narrow(probe.resolve(r.text, 0x10)), narrow(r.expected)) << narrow(r.text);
    }

    // The core library loads from the folder that the ANSI file names.
    startupProbeC probe(fixtureDir(L"loader-ansi\\ANSI text naming a folder beyond ASCII"));
    ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
    EXPECT_EQ(narrow(probe.libraryDirectory()), narrow(ansiFolder + L"/bin/x86/64"));
    FARPROC modulePath = nullptr;
    ASSERT_TRUE(probe.bindCoreExport("tcTestModulePath", &modulePath));
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), ansiFolder + L"\\bin\\x86\\64\\TeskCore.dll"))
        << narrow(loadedFrom(modulePath));
}
