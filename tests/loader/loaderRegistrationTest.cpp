// velarixboot.dll registered and unregistered through its exports: the keys
// of its registry script and type library, the Solid Edge add-in entries,
// the main add-in's per-user "AutoConnect" switched off only where the user
// has the main add-in's key, and left as it is by the unregistration; the
// button image in the library's resources.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

// Only the default value of this key and its subkeys are compared below; the type library key is
// checked for its "1.0" subkey, which the registration writes and the unregistration takes away.
const wchar_t* kClassKey = L"CLSID\\{06549BB2-AC05-47C1-BDF2-88D824473B40}";
const wchar_t* kTypeLibKey = L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}";
const wchar_t* kMainUserKey =
    L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}";

std::wstring libraryPath() { return registrytest::binPath(L"velarixboot.dll"); }

using registrytest::dump;
using registrytest::exists;

// The value starts at 99 so a read that fails, or finds a value that is not a DWORD, is not taken
// for the 0 the tests expect after a registration.
DWORD userAutoConnect() {
    DWORD value = 99, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, kMainUserKey, L"AutoConnect", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

template <class F>
F entry(HMODULE module, const char* name) {
    // The address passes through void* to become the requested function type; a missing export
    // stays null, which the callers check before calling.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct libraryS {
    // The library is loaded when the struct is made; LOAD_WITH_ALTERED_SEARCH_PATH lets the
    // library's own folder be searched for the libraries it depends on.
    HMODULE module = LoadLibraryExW(libraryPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ~libraryS() {
        // A failed load leaves module null, so there is nothing to free.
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
    // With the main add-in's user key deleted just before, the registration must not make that key
    // for the user.
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, kMainUserKey));

    // The dump is a text in the form of a registry file: a "[path]" line for each key and a
    // "name=value" line for each value, with "=" alone for the default value, as the fragments
    // below show.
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
    // Each fragment is searched on its own, so fragments may appear in any order, but the lines
    // inside one fragment must be adjacent.
    for (const auto& e : expected) EXPECT_NE(keys.find(e), std::wstring::npos) << testsupport::narrow(e) << "\n" << testsupport::narrow(keys);
    EXPECT_EQ(keys.find(L"ProgID"), std::wstring::npos);
    EXPECT_EQ(keys.find(L"AppID"), std::wstring::npos);
    size_t environments = 0;
    // Each environment subkey starts one "[...\Environment Categories\{id}]" line, so occurrences
    // are counted; searching again from at + 1 keeps one occurrence from being counted twice.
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
    // The user has the main add-in switched on, so a 0 read afterwards can only come from the
    // registration.
    DWORD on = 1;
    RegSetValueExW(user, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(user);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(userAutoConnect(), 0u);

    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0"));
    // Under this older user key the unregistration does not restore the value it switched off,
    // unlike the release keys in the next test.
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
    // 33 bytes reach the end of the IHDR chunk: an 8-byte signature, a 4-byte length, the 4-byte
    // type, 13 bytes of data and a 4-byte checksum.
    ASSERT_GE(SizeofResource(library.module, found), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(memcmp(bytes, signature, 8), 0);
    EXPECT_EQ(memcmp(bytes + 12, "IHDR", 4), 0);
    // PNG stores its integers big-endian, so the four bytes at an offset are combined with the
    // first byte highest; width sits at 16 and height at 20.
    auto big = [&](int at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    EXPECT_EQ(big(16), 16);
    EXPECT_EQ(big(20), 16);
    EXPECT_EQ(bytes[24], 8) << "8 bits a channel";
    EXPECT_EQ(bytes[25], 6) << "colour with alpha";
}

namespace {

const wchar_t* kReleases = L"SOFTWARE\\Siemens\\Solid Edge";
const wchar_t* kMainAddIn = L"{B6EB5901-E978-11D0-B9E9-080136230602}";

void setDword(const std::wstring& path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    // An ASSERT here ends only this helper when it fails; the test calling it goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void setText(const std::wstring& path, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating null: "kept" gives (4 + 1) * 2 = 10 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void makeKey(const std::wstring& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::wstring release(const wchar_t* version) { return std::wstring(kReleases) + L"\\" + version; }
// For example mainKeyOf(L"Version 226") is the release key, then "\AddIns\", then the main
// add-in's id.
std::wstring mainKeyOf(const wchar_t* version) { return release(version) + L"\\AddIns\\" + kMainAddIn; }

DWORD autoConnectOf(const std::wstring& path) {
    DWORD value = 99, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"AutoConnect", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

}  // namespace

// Current releases keep the user's add-in settings under a key of each
// release: the loader switches the main add-in off under every "Version *"
// key the user has (making the add-in's key there), touches no other key,
// and its unregistration leaves the user's keys as they were before.
TEST(LoaderRegistration, SwitchesTheMainAddInOffUnderEveryReleaseKeyAndTheUnregistrationTakesThatBack) {
    CoInitialize(nullptr);
    libraryS library;
    ASSERT_NE(library.module, nullptr);
    auto registerServer = entry<HRESULT(WINAPI*)()>(library.module, "DllRegisterServer");
    auto unregisterServer = entry<HRESULT(WINAPI*)()>(library.module, "DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);

    struct caseS {
        const char* name;
        // Captureless lambdas convert to this plain function pointer, so each case can keep its
        // own setup.
        void (*arrange)();
        std::vector<const wchar_t*> versions;  // the release keys that get the switch
    };
    const caseS cases[] = {
        {"no release key", [] {}, {}},
        {"an empty Version 226", [] { makeKey(release(L"Version 226")); }, {L"Version 226"}},
        {"Version 226 with other add-ins only",
         [] { setDword(release(L"Version 226") + L"\\AddIns\\{00000000-0000-0000-0000-000000000001}", L"AutoConnect", 1); },
         {L"Version 226"}},
        {"the main add-in on in two releases, beside keys of other kinds",
         [] {
             // Besides the switch, the main key holds "Other", which must still be there after
             // both registrations.
             setDword(mainKeyOf(L"Version 226"), L"AutoConnect", 1);
             setText(mainKeyOf(L"Version 226"), L"Other", L"kept");
             // A text value named AutoConnect: reading it as a DWORD at the check below gives 0
             // only if the registration wrote a DWORD in its place, and the unregistration must
             // bring the text back.
             setText(mainKeyOf(L"Version 225"), L"AutoConnect", L"an odd type");
             // "Settings" is not a "Version *" key, so no add-in key may appear under it.
             makeKey(release(L"Settings") + L"\\AddIns");
             makeKey(std::wstring(L"SOFTWARE\\Siemens\\Other Product\\Version 226"));
         },
         {L"Version 226", L"Version 225"}},
        {"the main add-in's key without a value", [] { setText(mainKeyOf(L"Version 226"), L"Other", L"kept"); },
         {L"Version 226"}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole tree is cleared before each case so no case sees keys left by another.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens");
        c.arrange();
        const std::wstring before = dump(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens");

        ASSERT_EQ(registerServer(), S_OK);
        for (const wchar_t* version : c.versions) EXPECT_EQ(autoConnectOf(mainKeyOf(version)), 0u) << testsupport::narrow(version);
        const std::wstring registered = dump(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens");
        EXPECT_FALSE(exists(HKEY_CURRENT_USER, release(L"Settings") + L"\\AddIns\\" + kMainAddIn));
        EXPECT_FALSE(exists(HKEY_CURRENT_USER, std::wstring(L"SOFTWARE\\Siemens\\Other Product\\Version 226\\AddIns")));
        // With no release key at all, the registration must not make the releases key either.
        if (c.versions.empty()) EXPECT_FALSE(exists(HKEY_CURRENT_USER, kReleases));

        ASSERT_EQ(registerServer(), S_OK);
        EXPECT_EQ(dump(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens"), registered) << "a second registration writes the same";

        ASSERT_EQ(unregisterServer(), S_OK);
        // The unregistration must restore the snapshot taken before the registration exactly: keys
        // it made are removed, and values it changed, including the text one, come back.
        EXPECT_EQ(dump(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens"), before)
            << testsupport::narrow(before) << "\n-- after --\n" << testsupport::narrow(dump(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens"));
    }

    // A value the user changed after the registration is theirs: the
    // unregistration leaves it, in the key it made.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens");
    makeKey(release(L"Version 226"));
    ASSERT_EQ(registerServer(), S_OK);
    // The user switches the add-in back on after the registration.
    setDword(mainKeyOf(L"Version 226"), L"AutoConnect", 1);
    ASSERT_EQ(unregisterServer(), S_OK);
    // The expected dump keeps the AddIns key and the main key the registration made, holding the
    // user's value 1.
    EXPECT_EQ(dump(HKEY_CURRENT_USER, release(L"Version 226")),
              L"[" + release(L"Version 226") + L"]\n[" + release(L"Version 226") + L"\\AddIns]\n[" +
                  mainKeyOf(L"Version 226") + L"]\nAutoConnect=dword:1\n");

    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Siemens");
    CoUninitialize();
}

namespace {

const wchar_t* kMainClassKey = L"CLSID\\{B6EB5901-E978-11D0-B9E9-080136230602}";

// The key is opened, never created, so this needs the main add-in's class key to exist.
void setClassValue(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kMainClassKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExW(key, L"AutoConnect", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// The main add-in's class key without its subkeys: its own values.
std::wstring mainClassValues() {
    const std::wstring all = dump(HKEY_CLASSES_ROOT, kMainClassKey);
    // The text is cut just after the newline ending the last value line, before the first "[" of a
    // subkey; a missing key dumps as empty, so this returns empty.
    return all.substr(0, all.find(L"\n[") == std::wstring::npos ? all.size() : all.find(L"\n[") + 1);
}

}  // namespace

// Per machine every user reads the main add-in's class value: registering
// the loader after the main add-in switches it to 0, and unregistering the
// loader puts back what was there.
TEST(LoaderRegistration, PerMachineSwitchesTheMainAddInsClassValueOffAndTheUnregistrationPutsItBack) {
    CoInitialize(nullptr);
    registrytest::keysAwayC settings(HKEY_CURRENT_USER, registrytest::userAddInSettingKeys());
    libraryS library;
    // Both libraries are loaded: this one is freed at the end of the test, the loader by its
    // struct's destructor.
    HMODULE main = LoadLibraryExW(registrytest::binPath(L"velarix.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(library.module && main);
    auto registerLoader = entry<HRESULT(WINAPI*)()>(library.module, "DllRegisterServer");
    auto unregisterLoader = entry<HRESULT(WINAPI*)()>(library.module, "DllUnregisterServer");
    auto registerMain = entry<HRESULT(WINAPI*)()>(main, "DllRegisterServer");
    auto unregisterMain = entry<HRESULT(WINAPI*)()>(main, "DllUnregisterServer");
    ASSERT_TRUE(registerLoader && unregisterLoader && registerMain && unregisterMain);

    const struct {
        const char* name;
        bool mainRegistered;
        void (*arrange)();
    } cases[] = {
        {"as the main add-in's registration wrote it", true, [] {}},
        {"the value removed", true,
         [] {
             HKEY key = nullptr;
             RegOpenKeyExW(HKEY_CLASSES_ROOT, kMainClassKey, 0, KEY_SET_VALUE, &key);
             RegDeleteValueW(key, L"AutoConnect");
             RegCloseKey(key);
         }},
        {"a value of another type", true, [] { setClassValue(REG_SZ, L"1", 4); }},
        {"the main add-in not registered", false, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the main add-in unregistered; the result is not checked, since it
        // may not be registered yet.
        unregisterMain();
        if (c.mainRegistered) ASSERT_EQ(registerMain(), S_OK);
        c.arrange();
        const std::wstring before = mainClassValues();
        // The class values are empty exactly when the class key is missing, so this proves the
        // case's setup took.
        ASSERT_EQ(c.mainRegistered, !before.empty());

        ASSERT_EQ(registerLoader(), S_OK);
        const std::wstring registered = mainClassValues();
        // The leading newline makes the match a whole value line, not the end of a longer name.
        if (c.mainRegistered) EXPECT_NE(registered.find(L"\nAutoConnect=dword:0\n"), std::wstring::npos) << testsupport::narrow(registered);
        EXPECT_EQ(exists(HKEY_CLASSES_ROOT, kMainClassKey), c.mainRegistered) << "the class key is never made";
        ASSERT_EQ(registerLoader(), S_OK);
        EXPECT_EQ(mainClassValues(), registered) << "a second registration writes the same";

        ASSERT_EQ(unregisterLoader(), S_OK);
        // The unregistration must give back whatever was there: dword 1, no value, or the text
        // value.
        EXPECT_EQ(mainClassValues(), before) << testsupport::narrow(before) << "\n-- after --\n"
                                             << testsupport::narrow(mainClassValues());
    }

    // A value set after the loader's registration is the administrator's:
    // the unregistration leaves it and its own notes go.
    unregisterMain();
    ASSERT_EQ(registerMain(), S_OK);
    const std::wstring registeredMain = mainClassValues();
    ASSERT_EQ(registerLoader(), S_OK);
    const DWORD two = 2;
    // The value is changed after the loader's registration, so the unregistration must leave it.
    setClassValue(REG_DWORD, &two, sizeof two);
    ASSERT_EQ(unregisterLoader(), S_OK);
    std::wstring expected = registeredMain;
    // 19 is the length of "AutoConnect=dword:1"; the expected text is the main add-in's own
    // registration with only that value changed, so any other value the loader wrote must be gone.
    expected.replace(expected.find(L"AutoConnect=dword:1"), 19, L"AutoConnect=dword:2");
    EXPECT_EQ(mainClassValues(), expected);

    unregisterMain();
    FreeLibrary(main);
    CoUninitialize();
}
