// The core library loader: where it loads the catalog's libraries from, the
// module map that tries a library once, the fatal start-up message of a
// service accessor whose export does not bind, and the refusal to load from
// a directory that is not absolute.
#include "startupLoader.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "startupEnv.h"
#include "startupEnvInternal.h"
#include "startupFixtures.h"
#include "startupLoaderInternal.h"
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

// A fresh resolver (no start.env) and loader, with TARVENN naming catalog
// (nothing when catalog is null).
void freshLoader(const wchar_t* catalog) {
    resetStartupEnvForTesting(fixtureDir(L"loader-nostartenv") + L"\\lib.dll");
    SetEnvironmentVariableW(L"TARVENN_NOSTARTENV", L"1");
    if (catalog) mzSysTables::setOverride(L"TARVENN", catalog);
    resetStartupLoaderForTesting();
}

bool sameFile(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring loadedFrom(FARPROC modulePath) {
    return reinterpret_cast<modulePathF>(reinterpret_cast<void (*)()>(modulePath))();
}

std::string boxList(const testsupport::messageBoxCatcherC& catcher) {
    std::string out = "boxes:";
    for (const auto& box : catcher.boxes()) out += " [" + box.caption + ": " + box.text + "]";
    return out;
}

}  // namespace

// Every test starts with its own resolver and loader and leaves the process
// as it found it: no start.env switch, the same current directory.
class StartupLoader : public ::testing::Test {
protected:
    void SetUp() override { original_ = currentDirectory(); }
    void TearDown() override {
        SetCurrentDirectoryW(original_.c_str());
        SetEnvironmentVariableW(L"TARVENN_NOSTARTENV", nullptr);
        resetStartupLoaderForTesting();
        resetStartupEnvForTesting(std::wstring());
    }

private:
    std::wstring original_;
};

TEST_F(StartupLoader, LoadsTheCoreLibraryFromTheCatalogDirectoryAndKeepsTheCurrentDirectory) {
    std::wstring catalog = catalogWith(L"loader-catalog", {L"TeskCore.dll"});
    freshLoader(catalog.c_str());
    std::wstring elsewhere = fixtureDir(L"loader-cwd");
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));

    FARPROC modulePath = nullptr;
    ASSERT_TRUE(bindCoreExport("tcTestModulePath", &modulePath));
    ASSERT_NE(modulePath, nullptr);
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), catalog + L"\\bin\\x86\\64\\TeskCore.dll"))
        << narrow(loadedFrom(modulePath));
    EXPECT_TRUE(sameFile(currentDirectory(), elsewhere)) << narrow(currentDirectory());
    EXPECT_EQ(narrow(TeskStartupLoader::instance()->libraryDirectory()), narrow(catalog + L"/bin/x86/64"));

    // Another export of the same library binds from the same module.
    FARPROC liveStrings = nullptr;
    EXPECT_TRUE(bindModuleExport(L"TeskCore", "tcTestLiveStrings", &liveStrings));
    HMODULE a = nullptr, b = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(modulePath), &a);
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(liveStrings), &b);
    EXPECT_EQ(a, b);

    // A missing export fails alone; the library's other exports still bind.
    FARPROC missing = nullptr;
    EXPECT_FALSE(bindCoreExport("noSuchExport", &missing));
    EXPECT_EQ(missing, nullptr);
}

TEST_F(StartupLoader, ServiceAccessorBindsOnceAndHandsOutTheService) {
    std::wstring catalog = catalogWith(L"loader-service", {L"TeskCore.dll"});
    freshLoader(catalog.c_str());
    static coreServiceT<mzIUnknown> stringService("getStringService");
    testsupport::messageBoxCatcherC catcher;
    mzIUnknown* first = stringService.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stringService.get(), first);
    mzIUnknown* cell = nullptr;
    EXPECT_EQ(stringService.call([&](mzIUnknown* s) { return s->QueryInterface(mzIIDS("mzIUnknown"), &cell); }), 0u);
    EXPECT_EQ(cell, first);
    EXPECT_TRUE(catcher.boxes().empty()) << boxList(catcher);
}

TEST_F(StartupLoader, MissingCoreLibraryIsLookedForOnceAndEveryFailingAccessorCallShowsTheMessage) {
    std::wstring catalog = catalogWith(L"loader-missing", {});
    std::wstring bin = catalog + L"\\bin\\x86\\64";
    DeleteFileW((bin + L"\\TeskCore.dll").c_str());
    ASSERT_EQ(GetFileAttributesW((bin + L"\\TeskCore.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a copy left by an earlier run could not be removed";
    freshLoader(catalog.c_str());
    std::wstring before = currentDirectory();

    static coreServiceT<mzIUnknown> stringService("getStringService");
    static coreServiceT<mzIUnknown> variantService("getVariantService");
    static coreServiceT<mzIUnknown> logService("getLogService", true);
    testsupport::messageBoxCatcherC catcher;
    bool called = false;
    auto op = [&](mzIUnknown*) {
        called = true;
        return 0u;
    };
    EXPECT_EQ(stringService.call(op), 1u);
    EXPECT_EQ(stringService.get(), nullptr);
    EXPECT_EQ(variantService.call(op), 1u);
    EXPECT_EQ(logService.call(op), 1u);
    EXPECT_FALSE(called);
    ASSERT_EQ(catcher.boxes().size(), 3u) << boxList(catcher);
    const char* expected[] = {"Error Load Service:getStringService", "Error Load Service:getStringService",
                              "Error Load Service:getVariantService"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(catcher.boxes()[i].caption, "Fatal TESK Startup Error");
        EXPECT_EQ(catcher.boxes()[i].text, expected[i]);
    }
    EXPECT_TRUE(sameFile(currentDirectory(), before));

    // The failed load is remembered: the library appearing later is not
    // loaded by this loader.
    ASSERT_TRUE(CopyFileW((testsupport::tarvennBinDir() + L"\\TeskCore.dll").c_str(), (bin + L"\\TeskCore.dll").c_str(),
                          FALSE));
    FARPROC modulePath = nullptr;
    EXPECT_FALSE(bindCoreExport("tcTestModulePath", &modulePath));
    // A new loader finds it.
    resetStartupLoaderForTesting();
    EXPECT_TRUE(bindCoreExport("tcTestModulePath", &modulePath));
    EXPECT_EQ(stringService.call(op), 0u);
    EXPECT_TRUE(called);
}

TEST_F(StartupLoader, ExtensionIsAddedOnlyWhenTheNameDoesNotEndWithDll) {
    std::wstring catalog = catalogWith(L"loader-names", {L"probe.dll", L"upper.DLL.dll"});
    freshLoader(catalog.c_str());
    std::wstring bin = catalog + L"\\bin\\x86\\64\\";
    struct rowS {
        const wchar_t* module;
        std::wstring expectedFile;
    };
    for (const rowS& row : {rowS{L"probe.dll", L"probe.dll"}, rowS{L"probe", L"probe.dll"},
                            rowS{L"upper.DLL", L"upper.DLL.dll"}}) {
        FARPROC modulePath = nullptr;
        ASSERT_TRUE(bindModuleExport(row.module, "tcTestModulePath", &modulePath)) << narrow(row.module);
        EXPECT_TRUE(sameFile(loadedFrom(modulePath), bin + row.expectedFile)) << narrow(loadedFrom(modulePath));
    }
    // A null export name only tells whether the module loads.
    EXPECT_TRUE(bindModuleExport(L"probe", nullptr, nullptr));
    EXPECT_FALSE(bindModuleExport(L"absent", nullptr, nullptr));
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
    for (const wchar_t* tarvenn : {static_cast<const wchar_t*>(nullptr), L"relcat", L"C:relcat", L"\\relcat"}) {
        std::string which = tarvenn ? narrow(tarvenn) : "(unknown)";
        freshLoader(tarvenn);
        FARPROC modulePath = nullptr;
        EXPECT_FALSE(bindCoreExport("tcTestModulePath", &modulePath)) << which;
        EXPECT_EQ(modulePath, nullptr) << which;
        EXPECT_TRUE(sameFile(currentDirectory(), cwd)) << which;
    }
    EXPECT_EQ(narrow(TeskStartupLoader::instance()->libraryDirectory()), "\\relcat/bin/x86/64");
}

TEST_F(StartupLoader, BoundSlotIsReturnedWithoutFurtherSteps) {
    freshLoader(nullptr);
    FARPROC bound = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetCurrentThreadId));
    FARPROC slot = bound;
    EXPECT_TRUE(bindCoreExport("anything", &slot));
    EXPECT_TRUE(bindModuleExport(L"NoSuchModule", "anything", &slot));
    EXPECT_EQ(slot, bound);
    // The loader was never needed, so it was not created.
    EXPECT_EQ(TeskStartupLoader::state(), TeskStartupLoader::absent);
}

TEST_F(StartupLoader, ConcurrentBindsOfOneSlotAllSucceed) {
    std::wstring catalog = catalogWith(L"loader-threads", {L"TeskCore.dll"});
    freshLoader(catalog.c_str());
    FARPROC slot = nullptr;
    std::vector<int> results(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = bindCoreExport("tcTestModulePath", &slot) ? 1 : 0; });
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring found = fixtureDir(L"loader-encoding\\" + std::wstring(c.name, c.name + strlen(c.name)));
        ASSERT_TRUE(writeFile(found + L"\\start.env", c.bytes));
        resetStartupEnvForTesting(found + L"\\lib.dll");
        resetStartupLoaderForTesting();
        EXPECT_EQ(narrow(TeskStartupLoader::instance()->libraryDirectory()), narrow(c.catalog + L"/bin/x86/64"));
    }

    // The core library loads from the folder beyond the code page.
    resetStartupEnvForTesting(fixtureDir(L"loader-encoding\\UTF-8 without a mark") + L"\\lib.dll");
    resetStartupLoaderForTesting();
    FARPROC modulePath = nullptr;
    ASSERT_TRUE(bindCoreExport("tcTestModulePath", &modulePath));
    EXPECT_TRUE(sameFile(loadedFrom(modulePath), beyond + L"\\bin\\x86\\64\\TeskCore.dll"))
        << narrow(loadedFrom(modulePath));
}
