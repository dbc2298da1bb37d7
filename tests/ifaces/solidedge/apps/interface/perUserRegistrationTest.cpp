// Both libraries installed for one user through DllInstall(..., "user"):
// everything goes into the user's classes, HKEY_LOCAL_MACHINE stays as it
// was, the unregistration takes the user's keys back; the per-user road
// takes the user's type-library functions and leaves the scripts' machine
// blocks out; a redirection of HKEY_CLASSES_ROOT that cannot be set up
// fails the installation before anything is written.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "registryTestHelpers.h"
#include "seAddInRegistration.h"
#include "testSupport.h"

namespace {

using registrytest::dump;
using registrytest::exists;

const wchar_t kUserClasses[] = L"Software\\Classes\\";
const wchar_t kMachineClasses[] = L"Software\\Classes\\";

// What either library, its type library or its category could write for
// the machine, relative to the machine's classes, and the scripts' own
// machine key.
const wchar_t* const kClassesOfTheLibraries[] = {
    L"CLSID\\{B6EB5901-E978-11D0-B9E9-080136230602}",
    L"CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}",
    L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}",
    L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}",
    L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}",
    L"AppID\\velarix.DLL",
    L"VelarixTesk.Addin",
    L"Component Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}",
};
const wchar_t kHelpKey[] = L"SOFTWARE\\Microsoft\\Windows\\Help";

std::vector<std::wstring> machinePaths() {
    std::vector<std::wstring> paths;
    for (const wchar_t* path : kClassesOfTheLibraries) paths.push_back(kMachineClasses + std::wstring(path));
    paths.push_back(kHelpKey);
    return paths;
}

std::vector<std::wstring> userPaths() {
    std::vector<std::wstring> paths;
    for (const wchar_t* path : kClassesOfTheLibraries) paths.push_back(kUserClasses + std::wstring(path));
    return paths;
}

// Every listed key of HKEY_LOCAL_MACHINE with its content.
std::wstring machineKeys() {
    std::wstring out;
    for (const std::wstring& path : machinePaths()) out += dump(HKEY_LOCAL_MACHINE, path);
    return out;
}

using installF = HRESULT(WINAPI*)(BOOL, LPCWSTR);

struct serverS {
    HMODULE module = nullptr;
    installF install = nullptr;
    explicit serverS(const wchar_t* file) {
        module = LoadLibraryExW(registrytest::binPath(file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) install = reinterpret_cast<installF>(reinterpret_cast<void*>(GetProcAddress(module, "DllInstall")));
    }
    ~serverS() {
        if (module) FreeLibrary(module);
    }
};

std::wstring userKey(const wchar_t* path) { return kUserClasses + std::wstring(path); }

}  // namespace

TEST(PerUserRegistration, BothLibrariesWriteOnlyTheUsersClassesAndTheUnregistrationTakesThemBack) {
    CoInitialize(nullptr);
    // The machine keys (the category and the scripts' key stay from other
    // registrations) and the user's are taken away for the case.
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, machinePaths());
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userPaths());
    ASSERT_EQ(machineKeys(), L"");
    {
        serverS main(L"velarix.dll"), loader(L"velarixboot.dll");
        ASSERT_TRUE(main.install && loader.install);

        ASSERT_EQ(main.install(TRUE, L"user"), S_OK);
        ASSERT_EQ(loader.install(TRUE, L"user"), S_OK);
        EXPECT_EQ(machineKeys(), L"") << testsupport::narrow(machineKeys());

        const std::wstring mainClass = userKey(L"CLSID\\{B6EB5901-E978-11D0-B9E9-080136230602}");
        const std::wstring loaderClass = userKey(L"CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}");
        const std::wstring category = userKey(L"Component Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}");
        const struct {
            std::wstring key;
            std::wstring content;
        } expected[] = {
            {mainClass, L"]\n=Tesk Addin Class\n"},
            {mainClass, L"409=Tarvenn Solid Edge Interface 11.0.0 Build 194809\n"},
            {mainClass, L"AutoConnect=dword:1\n"},
            {mainClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {mainClass, L"\\Environment Categories\\{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}]"},
            {mainClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarix.dll") + L"\nThreadingModel=Apartment\n"},
            {mainClass, L"\\ProgID]\n=VelarixTesk.Addin\n"},
            {mainClass, L"\\Programmable]"},
            {userKey(L"VelarixTesk.Addin"), L"\\CLSID]\n={B6EB5901-E978-11D0-B9E9-080136230602}\n"},
            {userKey(L"AppID\\velarix.DLL"), L"AppID={ED5D5D50-C987-479F-AE1A-67C08C121E23}\n"},
            {userKey(L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}"), L"=velarix\n"},
            {userKey(L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}"), L"\\1.0]\n=velarix 1.0-Typbibliothek\n"},
            {loaderClass, L"409=QuorvaneLoader\n"},
            {loaderClass, L"AutoConnect=dword:1\n"},
            {loaderClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {loaderClass, L"\\Environment Categories\\{26618396-09D6-11D1-BA07-080036230602}]"},
            {loaderClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarixboot.dll")},
            {loaderClass, L"\\TypeLib]\n={C6EA3795-5F83-4378-8012-D3E40152B371}\n"},
            {userKey(L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}"), L"\\1.0]\n=velarixboot 1.0-Typbibliothek\n"},
            {category, L"409=Solid Edge Add-in\n"},
        };
        for (const auto& e : expected) {
            const std::wstring keys = dump(HKEY_CURRENT_USER, e.key);
            EXPECT_NE(keys.find(e.content), std::wstring::npos)
                << testsupport::narrow(e.key) << ": " << testsupport::narrow(e.content) << "\n" << testsupport::narrow(keys);
        }
        size_t environments = 0;
        const std::wstring mainKeys = dump(HKEY_CURRENT_USER, mainClass);
        for (size_t at = mainKeys.find(L"\\Environment Categories\\"); at != std::wstring::npos;
             at = mainKeys.find(L"\\Environment Categories\\", at + 1))
            ++environments;
        EXPECT_EQ(environments, 10u);

        // The loader goes first; the category stays while the main add-in
        // still implements it, and goes with it.
        ASSERT_EQ(loader.install(FALSE, L"user"), S_OK);
        EXPECT_FALSE(exists(HKEY_CURRENT_USER, loaderClass));
        EXPECT_TRUE(exists(HKEY_CURRENT_USER, category));
        ASSERT_EQ(main.install(FALSE, L"user"), S_OK);
        for (const std::wstring& path : userPaths())
            EXPECT_FALSE(exists(HKEY_CURRENT_USER, path)) << testsupport::narrow(path);
        EXPECT_TRUE(exists(HKEY_CURRENT_USER, userKey(L"CLSID")));
        EXPECT_EQ(machineKeys(), L"") << testsupport::narrow(machineKeys());
    }
    CoUninitialize();
}

TEST(PerUserRegistration, EachRoadTakesItsOwnPairOfTypeLibraryFunctions) {
    const typeLibraryFunctionsS user = typeLibraryFunctions(true);
    EXPECT_TRUE(user.registerLibrary == &RegisterTypeLibForUser);
    EXPECT_TRUE(user.unregisterLibrary == &UnRegisterTypeLibForUser);

    const typeLibraryFunctionsS machine = typeLibraryFunctions(false);
    EXPECT_TRUE(machine.registerLibrary == &RegisterTypeLib);
    EXPECT_TRUE(machine.unregisterLibrary == &UnRegisterTypeLib);
}

TEST(PerUserRegistration, TheUsersScriptLosesItsMachineBlocksAndNothingElse) {
    const struct {
        const char* name;
        std::wstring script;
        std::wstring expected;
    } cases[] = {
        {"a class block, then the machine's", L"HKCR\n{\n\tNoRemove CLSID\n}\nHKLM\n{\n\tNoRemove SOFTWARE { Help }\n}\n",
         L"HKCR\n{\n\tNoRemove CLSID\n}\n"},
        {"the machine's first, by its long name, any letter case", L"hkey_local_machine { A { B } }\nHKCU { C }",
         L"\nHKCU { C }"},
        {"quoted braces and names stay inside their block",
         L"HKCR { '{B6EB5901}' = s 'a } b' { val x = s '}''{' } }HKLM { 'HKLM' = s '}' }HKCR { 'HKLM' }",
         L"HKCR { '{B6EB5901}' = s 'a } b' { val x = s '}''{' } }HKCR { 'HKLM' }"},
        {"no machine block", L"HKCR { X = s 'HKLM' }", L"HKCR { X = s 'HKLM' }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptWithoutMachineKeys(c.script), c.expected) << c.name;
}

// The user's hive stands in for one in which the user's classes cannot be
// made: HKEY_CURRENT_USER is redirected to a volatile key, below which no
// lasting key may be created.
TEST(PerUserRegistration, AClassesRedirectionThatCannotBeSetUpFailsTheInstallationAndWritesNothing) {
    CoInitialize(nullptr);
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, machinePaths());
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userPaths());
    const wchar_t* volatileUser = L"Software\\velarix volatile user";
    RegDeleteTreeW(HKEY_CURRENT_USER, volatileUser);
    for (const wchar_t* file : {L"velarix.dll", L"velarixboot.dll"}) {
        SCOPED_TRACE(testsupport::narrow(file));
        serverS server(file);
        ASSERT_TRUE(server.install);
        HKEY hive = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, volatileUser, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &hive, nullptr),
                  ERROR_SUCCESS);
        struct redirectedUserS {
            HKEY hive;
            explicit redirectedUserS(HKEY to) : hive(to) { RegOverridePredefKey(HKEY_CURRENT_USER, hive); }
            ~redirectedUserS() {
                RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
                RegCloseKey(hive);
            }
        };
        HRESULT installed = S_OK, removed = S_OK;
        {
            redirectedUserS redirected(hive);
            installed = server.install(TRUE, L"user");
            removed = server.install(FALSE, L"user");
        }
        EXPECT_EQ(installed, HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
        EXPECT_EQ(removed, HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
        EXPECT_EQ(dump(HKEY_CURRENT_USER, volatileUser), L"[" + std::wstring(volatileUser) + L"]\n");
        EXPECT_EQ(machineKeys(), L"") << testsupport::narrow(machineKeys());
        for (const std::wstring& path : userPaths())
            EXPECT_FALSE(exists(HKEY_CURRENT_USER, path)) << testsupport::narrow(path);
        RegDeleteTreeW(HKEY_CURRENT_USER, volatileUser);
        RegDeleteKeyW(HKEY_CURRENT_USER, volatileUser);
    }
    CoUninitialize();
}
