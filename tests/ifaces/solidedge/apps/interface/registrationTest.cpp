// velarix.dll registered and unregistered through its exports: the keys
// and values of the registry script, the type library and the Solid Edge
// add-in entries; the same dump after a second registration; what the
// unregistration removes and leaves; the per-user road of DllInstall.
// One case, so that nothing else of this program touches the keys while it
// runs.
#include <windows.h>
#include <ole2.h>

#include <string>

#include <gtest/gtest.h>

#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

const wchar_t* kClassKey = L"CLSID\\{B6EB5901-E978-11D0-B9E9-080136230602}";

// The full path is used twice: to load the library, and as the exact default value expected under
// InprocServer32, so the dump must hold this same string.
std::wstring libraryPath() { return registrytest::binPath(L"velarix.dll"); }

using registrytest::dump;
using registrytest::exists;

// Casts through void* to turn GetProcAddress's FARPROC into the typed export. A missing export
// gives null, and the assertion after the three lookups stops the case before any call.
template <class F>
F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

TEST(AddInRegistration, WritesTheScriptTheTypeLibraryAndTheSolidEdgeEntriesAndRemovesThem) {
    CoInitialize(nullptr);
    // With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own dependencies
    // resolve from its directory rather than the test executable's.
    HMODULE module = LoadLibraryExW(libraryPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    auto registerServer = entry<HRESULT(WINAPI*)()>(module, "DllRegisterServer");
    auto unregisterServer = entry<HRESULT(WINAPI*)()>(module, "DllUnregisterServer");
    auto install = entry<HRESULT(WINAPI*)(BOOL, LPCWSTR)>(module, "DllInstall");
    ASSERT_TRUE(registerServer && unregisterServer && install);

    // Exactly S_OK is required: S_FALSE or any other success code fails the case here.
    ASSERT_EQ(registerServer(), S_OK);
    // Kept to compare against the dump after the second registration.
    const std::wstring first = dump(HKEY_CLASSES_ROOT, kClassKey);
    // Each fragment is matched as a substring of the dump. A fragment ending in "]" matches a
    // subkey's header, and "=value" with no name is a key's default value.
    const std::wstring expected[] = {
        L"=Tesk Addin Class\n",
        L"409=Tarvenn Solid Edge Interface 11.0.0 Build 194809\n",
        L"AutoConnect=dword:1\n",
        L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]",
        L"\\InprocServer32]\n=" + libraryPath() + L"\nThreadingModel=Apartment\n",
        L"\\ProgID]\n=VelarixTesk.Addin\n",
        L"\\VersionIndependentProgID]\n=VelarixTesk.Addin\n",
        L"\\Programmable]",
    };
    for (const auto& text : expected) EXPECT_NE(first.find(text), std::wstring::npos) << testsupport::narrow(text);
    // Each category has to appear as its own subkey under Environment Categories of the class key.
    for (const wchar_t* category :
         {L"{26618396-09D6-11D1-BA07-080036230602}", L"{26618395-09D6-11D1-BA07-080036230602}",
          L"{08244193-B78D-11D2-9216-00C04F79BE98}", L"{8DBC3B5F-02D6-4241-BE96-B12EAF83FAE6}",
          L"{26618398-09D6-11D1-BA07-080036230602}", L"{7313526A-276F-11D4-B64E-00C04F79B2BF}",
          L"{26618394-09D6-11D1-BA07-080036230602}", L"{D9B0BB85-3A6C-4086-A0BB-88A1AAD57A58}",
          L"{2C3C2A72-3A4A-471D-98B5-E3A8CFA4A2BF}", L"{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}"})
        EXPECT_NE(first.find(std::wstring(L"\\Environment Categories\\") + category + L"]"), std::wstring::npos);
    // The ProgID key must point back to the same class id through its CLSID subkey.
    EXPECT_NE(dump(HKEY_CLASSES_ROOT, L"VelarixTesk.Addin").find(L"[VelarixTesk.Addin\\CLSID]\n=" +
                                                                 std::wstring(L"{B6EB5901-E978-11D0-B9E9-080136230602}")),
              std::wstring::npos);
    EXPECT_NE(dump(HKEY_CLASSES_ROOT, L"AppID\\velarix.DLL").find(L"AppID={ED5D5D50-C987-479F-AE1A-67C08C121E23}"),
              std::wstring::npos);
    EXPECT_NE(dump(HKEY_CLASSES_ROOT, L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}").find(L"=velarix 1.0-Typbibliothek"),
              std::wstring::npos);
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Help"));

    // Registering again must neither fail nor add or change anything, so the dump has to equal the
    // first one character for character.
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(dump(HKEY_CLASSES_ROOT, kClassKey), first) << "a second registration gives the same entries";

    ASSERT_EQ(unregisterServer(), S_OK);
    // Unregistration removes the class, ProgID, both AppID and TypeLib keys. It keeps the shared
    // parents AppID and CLSID, and the implemented category's Component Categories entry.
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"VelarixTesk.Addin"));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"AppID\\velarix.DLL"));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}"));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"AppID"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"Component Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}"));

    // "users" is no per-user command line; "User" is (any letter case).
    const std::wstring userClassKey = std::wstring(L"Software\\Classes\\") + kClassKey;
    // "users" is not taken as the per-user command line, so it registers in the machine-wide
    // classes and leaves HKEY_CURRENT_USER untouched.
    ASSERT_EQ(install(TRUE, L"users"), S_OK);
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, userClassKey));
    ASSERT_EQ(install(FALSE, L"users"), S_OK);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kClassKey));

    // "User" writes the same class key under HKEY_CURRENT_USER\Software\Classes, including the
    // AutoConnect value.
    ASSERT_EQ(install(TRUE, L"User"), S_OK);
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, userClassKey));
    EXPECT_NE(dump(HKEY_CURRENT_USER, userClassKey).find(L"AutoConnect=dword:1"), std::wstring::npos);
    ASSERT_EQ(install(FALSE, L"User"), S_OK);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, userClassKey));
    // The library is freed before COM is uninitialized, the reverse of the setup order.
    FreeLibrary(module);
    CoUninitialize();
}
