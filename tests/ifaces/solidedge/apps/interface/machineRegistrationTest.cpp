// Both libraries registered per machine as Windows shows the classes to an
// administrator who once registered for himself: every write goes to the
// machine's classes, none through HKEY_CLASSES_ROOT's merged view, and the
// loader's switch lands in the machine's class; and both registered and
// unregistered with no catalog anywhere: no box, everything written and
// taken back.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importPatchHelpers.h"
#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

using registrytest::dump;
using registrytest::kAddInCategory;
using registrytest::kLoaderClass;
using registrytest::kLoaderTypeLib;
using registrytest::kMainClass;
using registrytest::kMainTypeLib;
using registrytest::exists;
using registrytest::ownValues;
using registrytest::serverS;

const wchar_t kClassesKey[] = L"Software\\Classes\\";

// A key of the classes of either road, relative to HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
std::wstring inClasses(const wchar_t* key) { return kClassesKey + std::wstring(key); }

// The stand-in for Windows' merged view of HKEY_CLASSES_ROOT. On Windows,
// ending a redirection of HKEY_CLASSES_ROOT gives the merged view back; the
// libraries' own ending of one is therefore sent back to the view.
HKEY mergedView = nullptr;
decltype(&RegOverridePredefKey) systemOverridePredefKey = nullptr;

LONG WINAPI overrideBackToTheView(HKEY key, HKEY with) {
    if (key == HKEY_CLASSES_ROOT && !with) with = mergedView;
    return systemOverridePredefKey(key, with);
}

class mergedViewC {
public:
    explicit mergedViewC(HKEY view) {
        mergedView = view;
        RegOverridePredefKey(HKEY_CLASSES_ROOT, view);
    }
    ~mergedViewC() {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        mergedView = nullptr;
    }
    mergedViewC(const mergedViewC&) = delete;
    mergedViewC& operator=(const mergedViewC&) = delete;
};

}  // namespace

// HKEY_CLASSES_ROOT stands for the merged view: a key that holds the
// user's copies of the main class, of both type libraries, of the ProgID
// and of the category. A per-machine registration of both libraries writes
// everything under HKEY_LOCAL_MACHINE\Software\Classes and nothing into the
// view; the loader's switch lands in the machine's class and its
// unregistration puts it back.
TEST(MachineRegistration, BothLibrariesWriteTheMachinesClassesAndNothingThroughTheMergedView) {
    CoInitialize(nullptr);
    const wchar_t view[] = L"Software\\velarix merged view";
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, registrytest::libraryClassKeysBelow(kClassesKey));
    std::vector<std::wstring> userKeys = registrytest::userAddInSettingKeys();
    userKeys.push_back(view);
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userKeys);

    const std::wstring viewed = std::wstring(view) + L"\\";
    auto copy = [&](const std::wstring& key, const wchar_t* name, const wchar_t* text) {
        return registrytest::writeText(HKEY_CURRENT_USER, viewed + key, name, text);
    };
    ASSERT_TRUE(copy(kMainClass, nullptr, L"the user's copy"));
    ASSERT_TRUE(registrytest::writeDword(HKEY_CURRENT_USER, viewed + kMainClass, L"AutoConnect", 1));
    ASSERT_TRUE(copy(kMainClass + std::wstring(L"\\InprocServer32"), nullptr, L"C:\\Users\\me\\velarix.dll"));
    ASSERT_TRUE(copy(kLoaderClass, nullptr, L"the user's copy"));
    ASSERT_TRUE(copy(kMainTypeLib + std::wstring(L"\\1.0"), nullptr, L"the user's copy"));
    ASSERT_TRUE(copy(kLoaderTypeLib + std::wstring(L"\\1.0"), nullptr, L"the user's copy"));
    ASSERT_TRUE(copy(L"VelarixTesk.Addin", nullptr, L"the user's copy"));
    ASSERT_TRUE(copy(kAddInCategory, L"409", L"the user's copy"));
    const std::wstring viewBefore = dump(HKEY_CURRENT_USER, view);
    HKEY viewKey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, view, 0, KEY_ALL_ACCESS, &viewKey), ERROR_SUCCESS);
    {
        serverS main(L"velarix.dll"), loader(L"velarixboot.dll");
        ASSERT_TRUE(main.loaded() && loader.loaded());
        importpatch::importPatchC mainOverride(main.module, "advapi32.dll", "RegOverridePredefKey",
                                               reinterpret_cast<void*>(&overrideBackToTheView));
        importpatch::importPatchC loaderOverride(loader.module, "advapi32.dll", "RegOverridePredefKey",
                                                 reinterpret_cast<void*>(&overrideBackToTheView));
        ASSERT_TRUE(mainOverride.original() && loaderOverride.original());
        systemOverridePredefKey = reinterpret_cast<decltype(systemOverridePredefKey)>(mainOverride.original());
        const mergedViewC merged(viewKey);

        ASSERT_EQ(main.registerServer(), S_OK);
        const std::wstring mainAlone = ownValues(HKEY_LOCAL_MACHINE, inClasses(kMainClass));
        ASSERT_EQ(loader.registerServer(), S_OK);
        EXPECT_EQ(dump(HKEY_CURRENT_USER, view), viewBefore) << testsupport::narrow(dump(HKEY_CURRENT_USER, view));

        const struct {
            const wchar_t* key;
            std::wstring content;
        } expected[] = {
            {kMainClass, L"]\n=Tesk Addin Class\n"},
            {kMainClass, L"409=Tarvenn Solid Edge Interface 11.0.0 Build 194809\n"},
            {kMainClass, L"\nAutoConnect=dword:0\n"},
            {kMainClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {kMainClass, L"\\Environment Categories\\{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}]"},
            {kMainClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarix.dll") + L"\nThreadingModel=Apartment\n"},
            {L"VelarixTesk.Addin", L"\\CLSID]\n={B6EB5901-E978-11D0-B9E9-080136230602}\n"},
            {kMainTypeLib, L"\\1.0]\n=velarix 1.0-Typbibliothek\n"},
            {kLoaderClass, L"409=QuorvaneLoader\n"},
            {kLoaderClass, L"AutoConnect=dword:1\n"},
            {kLoaderClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {kLoaderClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarixboot.dll")},
            {kLoaderTypeLib, L"\\1.0]\n=velarixboot 1.0-Typbibliothek\n"},
            {kAddInCategory, L"409=Solid Edge Add-in\n"},
        };
        for (const auto& e : expected) {
            const std::wstring keys = dump(HKEY_LOCAL_MACHINE, inClasses(e.key));
            EXPECT_NE(keys.find(e.content), std::wstring::npos)
                << testsupport::narrow(e.key) << ": " << testsupport::narrow(e.content) << "\n" << testsupport::narrow(keys);
        }

        // The loader's unregistration puts the machine's class value back.
        ASSERT_EQ(loader.unregisterServer(), S_OK);
        EXPECT_EQ(ownValues(HKEY_LOCAL_MACHINE, inClasses(kMainClass)), mainAlone) << testsupport::narrow(mainAlone);
        EXPECT_NE(mainAlone.find(L"\nAutoConnect=dword:1\n"), std::wstring::npos) << testsupport::narrow(mainAlone);
        EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, inClasses(kLoaderClass)));
        EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, inClasses(kLoaderTypeLib)));
        ASSERT_EQ(main.unregisterServer(), S_OK);
        for (const std::wstring& key : registrytest::libraryClassKeys())
            if (key != kAddInCategory) {
                EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, kClassesKey + key)) << testsupport::narrow(key);
            }
        EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, inClasses(kAddInCategory))) << "the machine's category stays";
        EXPECT_EQ(dump(HKEY_CURRENT_USER, view), viewBefore) << testsupport::narrow(dump(HKEY_CURRENT_USER, view));
    }
    RegCloseKey(viewKey);
    CoUninitialize();
}

// A silent registration (regsvr32 /s by a management tool, with no desktop
// a user sees) must not wait on a box: with no catalog anywhere (no
// start.env read, TARVENN naming an empty folder), each library registers
// and unregisters on both roads with S_OK, no box, and every entry written
// and taken back; the start-up message kept from the load is shown when
// Solid Edge asks for the class object. The thread has no COM either: the
// registration needs none.
TEST(RegistrationWithoutCatalog, EachLibraryRegistersAndUnregistersWithoutABoxOnBothRoads) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARVENN_NOSTARTENV", L"1"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARVENN", testsupport::scratchDir(L"registration-nocatalog").c_str()));
    std::vector<std::wstring> away = registrytest::libraryClassKeysBelow(kClassesKey);
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, away);
    std::vector<std::wstring> userKeys = registrytest::libraryClassKeysBelow(kClassesKey);
    for (const std::wstring& key : registrytest::userAddInSettingKeys()) userKeys.push_back(key);
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userKeys);

    const struct {
        const wchar_t* file;
        const wchar_t* classKey;
        std::wstring description;
    } libraries[] = {
        {L"velarix.dll", kMainClass, L"409=Tarvenn Solid Edge Interface 11.0.0 Build 194809\n"},
        {L"velarixboot.dll", kLoaderClass, L"409=QuorvaneLoader\n"},
    };
    for (const auto& library : libraries) {
        SCOPED_TRACE(testsupport::narrow(library.file));
        testsupport::messageBoxCatcherC boxes;
        serverS server(library.file);
        ASSERT_TRUE(server.loaded());
        EXPECT_EQ(GetModuleHandleW(L"TeskCore.dll"), nullptr) << "a catalog was found";

        const struct {
            const char* road;
            HKEY root;
            std::function<HRESULT()> doRegister, doUnregister;
        } roads[] = {
            {"per machine", HKEY_LOCAL_MACHINE, [&] { return server.registerServer(); },
             [&] { return server.unregisterServer(); }},
            {"per user", HKEY_CURRENT_USER, [&] { return server.install(TRUE, L"user"); },
             [&] { return server.install(FALSE, L"user"); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.road);
            const std::wstring classKey = inClasses(library.classKey);
            EXPECT_EQ(road.doRegister(), S_OK);
            const std::wstring written = dump(road.root, classKey);
            for (const std::wstring& content : {std::wstring(L"]\n=Tesk Addin Class\n"), library.description,
                                                std::wstring(L"\\Implemented Categories\\"),
                                                std::wstring(L"\\InprocServer32]\n=") + registrytest::binPath(library.file)})
                EXPECT_NE(written.find(content), std::wstring::npos)
                    << testsupport::narrow(content) << "\n" << testsupport::narrow(written);
            EXPECT_EQ(road.doUnregister(), S_OK);
            EXPECT_FALSE(exists(road.root, classKey));
            EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].caption << ": " << boxes.boxes()[0].text;
        }
    }
    // The main library's kept message, once Solid Edge asks it for its class.
    testsupport::messageBoxCatcherC boxes;
    serverS main(L"velarix.dll");
    ASSERT_TRUE(main.loaded());
    auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(main.module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    void* factory = nullptr;
    getClassObject(CLSID_NULL, IID_IClassFactory, &factory);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Fatal TESK Startup Error");
}
