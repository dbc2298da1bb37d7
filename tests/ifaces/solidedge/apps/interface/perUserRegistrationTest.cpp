// Both libraries installed for one user through DllInstall(..., "user"):
// everything goes into the user's classes, the loader's switch too,
// HKEY_LOCAL_MACHINE stays as it was, the unregistration takes back what
// the registration made; each road registers its type library with its own
// pair of functions; the per-user road leaves the scripts' machine blocks
// out; user's classes that cannot be made fail the installation before
// anything is written.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importPatchHelpers.h"
#include "registryTestHelpers.h"
#include "seAddInRegistration.h"
#include "testSupport.h"

namespace {

using registrytest::dump;
using registrytest::exists;
using registrytest::serverS;
using registrytest::ownValues;

const wchar_t kUserClasses[] = L"Software\\Classes\\";
const wchar_t kMachineClasses[] = L"Software\\Classes\\";
const wchar_t kHelpKey[] = L"SOFTWARE\\Microsoft\\Windows\\Help";

// What either library could write for the machine: its classes and the
// scripts' own machine key.
std::vector<std::wstring> machinePaths() {
    std::vector<std::wstring> paths = registrytest::libraryClassKeysBelow(kMachineClasses);
    paths.push_back(kHelpKey);
    return paths;
}

std::vector<std::wstring> userPaths() { return registrytest::libraryClassKeysBelow(kUserClasses); }

// The user's classes and the user's add-in settings, which the loader's
// registration switches.
std::vector<std::wstring> userPathsAndSettings() {
    std::vector<std::wstring> paths = userPaths();
    for (const std::wstring& key : registrytest::userAddInSettingKeys()) paths.push_back(key);
    return paths;
}

// Every listed key of HKEY_LOCAL_MACHINE with its content.
std::wstring machineKeys() {
    std::wstring out;
    for (const std::wstring& path : machinePaths()) out += dump(HKEY_LOCAL_MACHINE, path);
    return out;
}

std::wstring userKey(const wchar_t* path) { return kUserClasses + std::wstring(path); }

}  // namespace

// Per user Windows shows the user's classes over the machine's, so the
// loader switches the main add-in's class value in the user's classes; its
// unregistration puts it back. The category key is the user's own when it
// was there before (here with a description of another LCID): only what
// the registration made of it goes again.
TEST(PerUserRegistration, BothLibrariesWriteOnlyTheUsersClassesAndTheUnregistrationTakesThemBack) {
    CoInitialize(nullptr);
    const std::wstring mainClass = userKey(registrytest::kMainClass);
    const std::wstring loaderClass = userKey(registrytest::kLoaderClass);
    const std::wstring category = userKey(registrytest::kAddInCategory);
    const struct {
        const char* name;
        const wchar_t* otherDescription;  // the category's description of LCID 0x407 before, or none
    } arrangements[] = {
        {"no category of the user's", nullptr},
        {"the user's category with a description of another LCID", L"Solid Edge-Zusatzprogramm"},
    };
    for (const auto& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.name);
        // The machine keys (the category and the scripts' key stay from
        // other registrations) and the user's are taken away for the case.
        registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, machinePaths());
        registrytest::keysAwayC user(HKEY_CURRENT_USER, userPathsAndSettings());
        ASSERT_EQ(machineKeys(), L"");
        if (arrangement.otherDescription)
            ASSERT_TRUE(registrytest::writeText(HKEY_CURRENT_USER, category, L"407", arrangement.otherDescription));
        const std::wstring categoryBefore = dump(HKEY_CURRENT_USER, category);

        serverS main(L"velarix.dll"), loader(L"velarixboot.dll");
        ASSERT_TRUE(main.loaded() && loader.loaded());

        ASSERT_EQ(main.install(TRUE, L"user"), S_OK);
        const std::wstring mainAlone = ownValues(HKEY_CURRENT_USER, mainClass);
        ASSERT_EQ(loader.install(TRUE, L"user"), S_OK);
        EXPECT_EQ(machineKeys(), L"") << testsupport::narrow(machineKeys());

        const struct {
            std::wstring key;
            std::wstring content;
        } expected[] = {
            {mainClass, L"]\n=Tesk Addin Class\n"},
            {mainClass, L"409=Tarvenn Solid Edge Interface 11.0.0 Build 194809\n"},
            {mainClass, L"\nAutoConnect=dword:0\n"},
            {mainClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {mainClass, L"\\Environment Categories\\{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}]"},
            {mainClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarix.dll") + L"\nThreadingModel=Apartment\n"},
            {mainClass, L"\\ProgID]\n=VelarixTesk.Addin\n"},
            {mainClass, L"\\Programmable]"},
            {userKey(L"VelarixTesk.Addin"), L"\\CLSID]\n={B6EB5901-E978-11D0-B9E9-080136230602}\n"},
            {userKey(L"AppID\\velarix.DLL"), L"AppID={ED5D5D50-C987-479F-AE1A-67C08C121E23}\n"},
            {userKey(L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}"), L"=velarix\n"},
            {userKey(registrytest::kMainTypeLib), L"\\1.0]\n=velarix 1.0-Typbibliothek\n"},
            {loaderClass, L"409=QuorvaneLoader\n"},
            {loaderClass, L"AutoConnect=dword:1\n"},
            {loaderClass, L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]"},
            {loaderClass, L"\\Environment Categories\\{26618396-09D6-11D1-BA07-080036230602}]"},
            {loaderClass, L"\\InprocServer32]\n=" + registrytest::binPath(L"velarixboot.dll")},
            {loaderClass, L"\\TypeLib]\n={C6EA3795-5F83-4378-8012-D3E40152B371}\n"},
            {userKey(registrytest::kLoaderTypeLib), L"\\1.0]\n=velarixboot 1.0-Typbibliothek\n"},
            {category, L"409=Solid Edge Add-in\n"},
        };
        for (const auto& e : expected) {
            const std::wstring keys = dump(HKEY_CURRENT_USER, e.key);
            EXPECT_NE(keys.find(e.content), std::wstring::npos)
                << testsupport::narrow(e.key) << ": " << testsupport::narrow(e.content) << "\n" << testsupport::narrow(keys);
        }
        if (arrangement.otherDescription) {
            EXPECT_NE(dump(HKEY_CURRENT_USER, category).find(std::wstring(L"407=") + arrangement.otherDescription),
                      std::wstring::npos);
        }
        size_t environments = 0;
        const std::wstring mainKeys = dump(HKEY_CURRENT_USER, mainClass);
        for (size_t at = mainKeys.find(L"\\Environment Categories\\"); at != std::wstring::npos;
             at = mainKeys.find(L"\\Environment Categories\\", at + 1))
            ++environments;
        EXPECT_EQ(environments, 10u);

        // The loader goes first: the main add-in's class has its own value
        // back; the category stays while the main add-in still implements
        // it, and what the registration made of it goes with it.
        ASSERT_EQ(loader.install(FALSE, L"user"), S_OK);
        EXPECT_FALSE(exists(HKEY_CURRENT_USER, loaderClass));
        EXPECT_EQ(ownValues(HKEY_CURRENT_USER, mainClass), mainAlone) << testsupport::narrow(mainAlone);
        EXPECT_NE(mainAlone.find(L"\nAutoConnect=dword:1\n"), std::wstring::npos) << testsupport::narrow(mainAlone);
        EXPECT_TRUE(exists(HKEY_CURRENT_USER, category));
        ASSERT_EQ(main.install(FALSE, L"user"), S_OK);
        for (const std::wstring& path : userPaths())
            if (path != category) {
                EXPECT_FALSE(exists(HKEY_CURRENT_USER, path)) << testsupport::narrow(path);
            }
        EXPECT_EQ(dump(HKEY_CURRENT_USER, category), categoryBefore) << testsupport::narrow(dump(HKEY_CURRENT_USER, category));
        EXPECT_TRUE(exists(HKEY_CURRENT_USER, userKey(L"CLSID")));
        EXPECT_EQ(machineKeys(), L"") << testsupport::narrow(machineKeys());
    }
    CoUninitialize();
}

namespace {

// The calls of the type-library functions that a library makes, by name;
// each is passed on to the system's function.
std::vector<std::string> typeLibraryCalls;
decltype(&RegisterTypeLib) systemRegisterTypeLib = nullptr;
decltype(&UnRegisterTypeLib) systemUnRegisterTypeLib = nullptr;
decltype(&RegisterTypeLibForUser) systemRegisterTypeLibForUser = nullptr;
decltype(&UnRegisterTypeLibForUser) systemUnRegisterTypeLibForUser = nullptr;

HRESULT WINAPI recordRegisterTypeLib(ITypeLib* library, OLECHAR* path, OLECHAR* help) {
    typeLibraryCalls.push_back("RegisterTypeLib");
    return systemRegisterTypeLib(library, path, help);
}
HRESULT WINAPI recordUnRegisterTypeLib(REFGUID id, WORD major, WORD minor, LCID lcid, SYSKIND kind) {
    typeLibraryCalls.push_back("UnRegisterTypeLib");
    return systemUnRegisterTypeLib(id, major, minor, lcid, kind);
}
HRESULT WINAPI recordRegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* help) {
    typeLibraryCalls.push_back("RegisterTypeLibForUser");
    return systemRegisterTypeLibForUser(library, path, help);
}
HRESULT WINAPI recordUnRegisterTypeLibForUser(REFGUID id, WORD major, WORD minor, LCID lcid, SYSKIND kind) {
    typeLibraryCalls.push_back("UnRegisterTypeLibForUser");
    return systemUnRegisterTypeLibForUser(id, major, minor, lcid, kind);
}

}  // namespace

// A user without administrator rights can register a type library only
// with the user's pair of functions (Wine's user pair does what the
// machine's does, so only the calls tell them apart): each road of each
// library calls its own pair and not the other.
TEST(PerUserRegistration, EachRoadRegistersItsTypeLibraryWithItsOwnPairOfFunctions) {
    CoInitialize(nullptr);
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, machinePaths());
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userPathsAndSettings());
    for (const wchar_t* file : {L"velarix.dll", L"velarixboot.dll"}) {
        SCOPED_TRACE(testsupport::narrow(file));
        serverS server(file);
        ASSERT_TRUE(server.loaded());
        using importpatch::importPatchC;
        importPatchC registerMachine(server.module, "oleaut32.dll", "RegisterTypeLib",
                                     reinterpret_cast<void*>(&recordRegisterTypeLib));
        importPatchC unregisterMachine(server.module, "oleaut32.dll", "UnRegisterTypeLib",
                                       reinterpret_cast<void*>(&recordUnRegisterTypeLib));
        importPatchC registerUser(server.module, "oleaut32.dll", "RegisterTypeLibForUser",
                                  reinterpret_cast<void*>(&recordRegisterTypeLibForUser));
        importPatchC unregisterUser(server.module, "oleaut32.dll", "UnRegisterTypeLibForUser",
                                    reinterpret_cast<void*>(&recordUnRegisterTypeLibForUser));
        ASSERT_TRUE(registerMachine.original() && unregisterMachine.original() && registerUser.original() &&
                    unregisterUser.original())
            << "the library imports both pairs";
        systemRegisterTypeLib = reinterpret_cast<decltype(systemRegisterTypeLib)>(registerMachine.original());
        systemUnRegisterTypeLib = reinterpret_cast<decltype(systemUnRegisterTypeLib)>(unregisterMachine.original());
        systemRegisterTypeLibForUser = reinterpret_cast<decltype(systemRegisterTypeLibForUser)>(registerUser.original());
        systemUnRegisterTypeLibForUser =
            reinterpret_cast<decltype(systemUnRegisterTypeLibForUser)>(unregisterUser.original());

        // The machine's road first (DllInstall with "user" switches the
        // library to the user's road for the rest of its life).
        typeLibraryCalls.clear();
        ASSERT_EQ(server.registerServer(), S_OK);
        ASSERT_EQ(server.unregisterServer(), S_OK);
        EXPECT_EQ(typeLibraryCalls, (std::vector<std::string>{"RegisterTypeLib", "UnRegisterTypeLib"}));
        typeLibraryCalls.clear();
        ASSERT_EQ(server.install(TRUE, L"user"), S_OK);
        ASSERT_EQ(server.install(FALSE, L"user"), S_OK);
        EXPECT_EQ(typeLibraryCalls, (std::vector<std::string>{"RegisterTypeLibForUser", "UnRegisterTypeLibForUser"}));
    }
    CoUninitialize();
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
TEST(PerUserRegistration, UsersClassesThatCannotBeMadeFailTheInstallationAndWriteNothing) {
    CoInitialize(nullptr);
    registrytest::keysAwayC machine(HKEY_LOCAL_MACHINE, machinePaths());
    registrytest::keysAwayC user(HKEY_CURRENT_USER, userPathsAndSettings());
    const wchar_t* volatileUser = L"Software\\velarix volatile user";
    RegDeleteTreeW(HKEY_CURRENT_USER, volatileUser);
    for (const wchar_t* file : {L"velarix.dll", L"velarixboot.dll"}) {
        SCOPED_TRACE(testsupport::narrow(file));
        serverS server(file);
        ASSERT_TRUE(server.loaded());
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
