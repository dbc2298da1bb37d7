#include "seLoaderModule.h"

#include <cwchar>
#include <string>
#include <vector>

#include "seAddInRegistration.h"
#include "seLoaderAddIn.h"

namespace {

// {C6EA3795-5F83-4378-8012-D3E40152B371}
const GUID kLibId = {0xC6EA3795, 0x5F83, 0x4378, {0x80, 0x12, 0xD3, 0xE4, 0x01, 0x52, 0xB3, 0x71}};

// The class factory's creation of the loader object, behind the entry
// guard: a constructor that throws answers a failure and no object.
HRESULT createLoader(REFIID iid, void** out) {
    if (out) *out = nullptr;
    return loader::entryGuard("CreateInstance", [&] { return CSEAddIn::CreateInstance(iid, out); });
}

const ATL::atlObjectEntryS objectMap[] = {
    {&CLSID_SEAddIn, &createLoader},
};

HMODULE thisModule() { return moduleOfAddress(reinterpret_cast<const void*>(&loaderCanUnloadNow)); }

}  // namespace

ATL::CAtlModule& ATL::AtlModule() {
    static CvelarixModule module;
    return module;
}

namespace {

// Current releases keep each user's add-in settings under a key of their
// own release: SOFTWARE\Siemens\Solid Edge\Version <major>\AddIns\{class}.
const wchar_t kReleasesKey[] = L"SOFTWARE\\Siemens\\Solid Edge";
const wchar_t kReleasePrefix[] = L"Version ";
const wchar_t kAutoConnect[] = L"AutoConnect";
// Beside the switched value: what the registration found there, so that the
// unregistration takes back what it wrote and nothing else.
const wchar_t kWroteValue[] = L"velarixboot wrote";
const wchar_t kFormerValue[] = L"velarixboot former AutoConnect";
enum wroteE : DWORD {
    wroteAddInsKey = 1,  // made "AddIns" and the add-in's key below it
    wroteAddInKey = 2,   // made the add-in's key
    wroteValue = 3,      // added "AutoConnect" to a key that had none
    replacedValue = 4,   // replaced "AutoConnect" (the former value kept)
};

// Every release key of the current user, "SOFTWARE\Siemens\Solid Edge\Version *".
std::vector<std::wstring> userReleaseKeys() {
    std::vector<std::wstring> keys;
    HKEY releases = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kReleasesKey, 0, KEY_READ, &releases) != ERROR_SUCCESS) return keys;
    const size_t prefix = wcslen(kReleasePrefix);
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        LSTATUS status = RegEnumKeyExW(releases, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        if (length >= prefix && _wcsnicmp(name, kReleasePrefix, prefix) == 0)
            keys.push_back(std::wstring(kReleasesKey) + L"\\" + name);
    }
    RegCloseKey(releases);
    return keys;
}

void writeDword(HKEY key, const wchar_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Copies a value of any type from one name to another within the key.
bool copyValue(HKEY key, const wchar_t* from, const wchar_t* to) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, from, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    std::vector<BYTE> data(size ? size : 1);
    if (RegQueryValueExW(key, from, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    return RegSetValueExW(key, to, 0, type, data.data(), size) == ERROR_SUCCESS;
}

bool hasValue(HKEY key, const wchar_t* name) {
    return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool keyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Deletes the key when it holds neither values nor subkeys.
void deleteWhenEmpty(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD subkeys = 1, values = 1;
    LSTATUS status =
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

// "AutoConnect" 0 in the open key, with a note beside it of what was there
// before: made is what a key made for the switch notes (0 for a key that
// was there). A second switch keeps the first one's note.
void switchOff(HKEY key, DWORD made) {
    DWORD wrote = 0;
    if (!readRegistryDword(key, kWroteValue, wrote)) {
        if (made)
            wrote = made;
        else
            wrote = copyValue(key, kAutoConnect, kFormerValue) ? replacedValue : wroteValue;
        writeDword(key, kWroteValue, wrote);
    }
    writeDword(key, kAutoConnect, 0);
}

// Takes back what switchOff wrote into the open key and answers its note (0
// when there is none). An "AutoConnect" that is no longer 0 was set by
// someone else since and stays.
DWORD restoreSwitch(HKEY key) {
    DWORD wrote = 0, now = 1;
    if (!readRegistryDword(key, kWroteValue, wrote)) return 0;
    if (readRegistryDword(key, kAutoConnect, now) && now == 0) {
        if (!(wrote == replacedValue && hasValue(key, kFormerValue) && copyValue(key, kFormerValue, kAutoConnect)))
            RegDeleteValueW(key, kAutoConnect);
    }
    RegDeleteValueW(key, kFormerValue);
    RegDeleteValueW(key, kWroteValue);
    return wrote;
}

// "AutoConnect" 0 for the main add-in under the release key, the add-in's
// key made when missing.
void switchOffInRelease(const std::wstring& release) {
    const std::wstring addIns = release + L"\\AddIns";
    const bool hadAddIns = keyExists(addIns);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (addIns + L"\\" + loader::kMainAddInText).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    DWORD made = 0;
    if (disposition == REG_CREATED_NEW_KEY) made = hadAddIns ? wroteAddInKey : wroteAddInsKey;
    switchOff(key, made);
    RegCloseKey(key);
}

// Takes back what switchOffInRelease wrote, with the keys it made once they
// are empty.
void restoreInRelease(const std::wstring& release) {
    const std::wstring addIns = release + L"\\AddIns";
    const std::wstring path = addIns + L"\\" + loader::kMainAddInText;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    const DWORD wrote = restoreSwitch(key);
    RegCloseKey(key);
    if (wrote == wroteAddInKey || wrote == wroteAddInsKey) deleteWhenEmpty(path);
    if (wrote == wroteAddInsKey) deleteWhenEmpty(addIns);
}

// The main add-in's class key in the classes of the road, where its
// registration writes "AutoConnect" 1; opened, never made.
HKEY openMainClass(HKEY classes) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(L"CLSID\\") + loader::kMainAddInText;
    if (!classes || RegOpenKeyExW(classes, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

void disableMainAddInAutoConnect() {
    const std::wstring name = std::wstring(L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 10") +
                              std::to_wstring(7) + L"\\AddIns\\" + loader::kMainAddInText;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        DWORD off = 0;
        RegSetValueExW(key, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
        RegCloseKey(key);
    }
    for (const std::wstring& release : userReleaseKeys()) switchOffInRelease(release);
}

void restoreMainAddInAutoConnect() {
    for (const std::wstring& release : userReleaseKeys()) restoreInRelease(release);
}

void disableMainAddInAutoConnectInClasses(HKEY classes) {
    if (HKEY key = openMainClass(classes)) {
        switchOff(key, 0);
        RegCloseKey(key);
    }
}

void restoreMainAddInAutoConnectInClasses(HKEY classes) {
    if (HKEY key = openMainClass(classes)) {
        restoreSwitch(key);
        RegCloseKey(key);
    }
}

HRESULT loaderCanUnloadNow() { return ATL::AtlModule().GetLockCount() == 0 ? S_OK : S_FALSE; }

// The server's entry points run behind the entry guard: no exception leaves
// them towards OLE or the registration tool.
HRESULT loaderGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    return loader::entryGuard("DllGetClassObject", [&] { return ATL::AtlGetClassObject(objectMap, 1, clsid, iid, out); });
}

// A registration writes the classes of its road (the machine's, or the
// user's after DllInstall with "user"), where the main add-in's class is
// switched off too: per user Windows shows the user's class over the
// machine's.
HRESULT loaderRegisterServer() {
    return loader::entryGuard("DllRegisterServer", [&]() -> HRESULT {
        const classesRootC classes(ATL::AtlModule().perUser);
        HRESULT hr = registerModuleResources(thisModule(), kLibId, nullptr, true, classes);
        if (FAILED(hr)) return hr;
        hr = registerSolidEdgeAddIn(CLSID_SEAddIn, 1, 1033, loader::kRegistryDescription, 0, nullptr, 10,
                                    seEnvironmentCategories, 1033, classes);
        if (FAILED(hr)) return hr;
        disableMainAddInAutoConnect();
        disableMainAddInAutoConnectInClasses(classes.get());
        return S_OK;
    });
}

HRESULT loaderUnregisterServer() {
    return loader::entryGuard("DllUnregisterServer", [&]() -> HRESULT {
        const classesRootC classes(ATL::AtlModule().perUser);
        if (FAILED(classes.status())) return classes.status();
        unregisterSolidEdgeAddIn(CLSID_SEAddIn, 0, nullptr, 10, seEnvironmentCategories, classes);
        restoreMainAddInAutoConnect();
        restoreMainAddInAutoConnectInClasses(classes.get());
        return registerModuleResources(thisModule(), kLibId, nullptr, false, classes);
    });
}

HRESULT loaderInstall(BOOL install, const wchar_t* commandLine) {
    return loader::entryGuard("DllInstall", [&]() -> HRESULT {
        if (isPerUserCommandLine(commandLine)) ATL::AtlModule().perUser = true;
        if (!install) return loaderUnregisterServer();
        HRESULT hr = loaderRegisterServer();
        if (FAILED(hr)) loaderUnregisterServer();
        return hr;
    });
}
