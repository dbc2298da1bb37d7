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
