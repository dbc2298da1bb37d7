// velarixboot.dll registered and unregistered through its exports: the keys
// of its registry script and type library, the Solid Edge add-in entries,
// the main add-in's per-user "AutoConnect" switched off only where the user
// has the main add-in's key, and left as it is by the unregistration; the
// button image in the library's resources.
#include <windows.h>
#include <ole2.h>

#include <string>

#include <gtest/gtest.h>

#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

const wchar_t* kClassKey = L"CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}";
const wchar_t* kTypeLibKey = L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}";
const wchar_t* kMainUserKey =
    L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}";

std::wstring libraryPath() { return registrytest::binPath(L"velarixboot.dll"); }

using registrytest::dump;
using registrytest::exists;

DWORD userAutoConnect() {
    DWORD value = 99, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, kMainUserKey, L"AutoConnect", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

template <class F>
F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct libraryS {
    HMODULE module = LoadLibraryExW(libraryPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ~libraryS() {
        if (module) FreeLibrary(module);
    }
};

}  // namespace

TEST(LoaderRegistration, WritesItsKeysSwitchesTheMainAddInOffForTheUserAndUnregistersWithoutTouchingIt) {
    CoInitialize(nullptr);
    libraryS library;
    ASSERT_NE(library.module, nullptr);
    auto registerServer = entry<HRESULT(WINAPI*)()>(library.module, "DllRegisterServer");
    auto unregisterServer = entry<HRESULT(WINAPI*)()>(library.module, "DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);

    // A user without the main add-in's key keeps their settings untouched.
    RegDeleteKeyW(HKEY_CURRENT_USER, kMainUserKey);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, kMainUserKey));

    const std::wstring keys = dump(HKEY_CLASSES_ROOT, kClassKey);
    const std::wstring path = libraryPath();
    const std::wstring expected[] = {
        L"[CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}]\n=Tesk Addin Class\n",
        L"409=QuorvaneLoader\n",
        L"AutoConnect=dword:1\n",
        L"\\InprocServer32]\n=" + path + L"\nThreadingModel=Apartment\n",
        L"\\Programmable]\n",
        L"\\TypeLib]\n={C6EA3795-5F83-4378-8012-D3E40152B371}\n",
        L"\\Version]\n=1.0\n",
        L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}]\n",
        L"\\Environment Categories\\{26618396-09D6-11D1-BA07-080036230602}]\n",
        L"\\Environment Categories\\{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}]\n",
    };
    for (const auto& e : expected) EXPECT_NE(keys.find(e), std::wstring::npos) << testsupport::narrow(e) << "\n" << testsupport::narrow(keys);
    EXPECT_EQ(keys.find(L"ProgID"), std::wstring::npos);
    EXPECT_EQ(keys.find(L"AppID"), std::wstring::npos);
    size_t environments = 0;
    for (size_t at = keys.find(L"\\Environment Categories\\"); at != std::wstring::npos;
         at = keys.find(L"\\Environment Categories\\", at + 1))
        ++environments;
    EXPECT_EQ(environments, 10u);
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0"));
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Help"));
    EXPECT_NE(dump(HKEY_CLASSES_ROOT, L"Component Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}")
                  .find(L"409=Solid Edge Add-in"),
              std::wstring::npos);

    // With the main add-in's key the user's automatic connection goes off;
    // the unregistration leaves it so.
    HKEY user = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMainUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user, nullptr),
              ERROR_SUCCESS);
    DWORD on = 1;
    RegSetValueExW(user, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(user);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(userAutoConnect(), 0u);

    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0"));
    EXPECT_EQ(userAutoConnect(), 0u);
    RegDeleteKeyW(HKEY_CURRENT_USER, kMainUserKey);
    CoUninitialize();
}

TEST(LoaderRegistration, TheButtonImageIsA16By16PngWithAlpha) {
    libraryS library;
    ASSERT_NE(library.module, nullptr);
    HRSRC found = FindResourceW(library.module, MAKEINTRESOURCEW(135), L"PNG");
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(library.module, found)));
    ASSERT_GE(SizeofResource(library.module, found), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(memcmp(bytes, signature, 8), 0);
    EXPECT_EQ(memcmp(bytes + 12, "IHDR", 4), 0);
    auto big = [&](int at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    EXPECT_EQ(big(16), 16);
    EXPECT_EQ(big(20), 16);
    EXPECT_EQ(bytes[24], 8) << "8 bits a channel";
    EXPECT_EQ(bytes[25], 6) << "colour with alpha";
}
