#include "seLoaderModule.h"

#include <string>

#include "seAddInRegistration.h"
#include "seLoaderAddIn.h"

namespace {

// {C6EA3795-5F83-4378-8012-D3E40152B371}
const GUID kLibId = {0xC6EA3795, 0x5F83, 0x4378, {0x80, 0x12, 0xD3, 0xE4, 0x01, 0x52, 0xB3, 0x71}};

const ATL::atlObjectEntryS objectMap[] = {
    {&CLSID_SEAddIn, &CSEAddIn::CreateInstance},
};

HRESULT registerModule(bool doRegister) {
    return registerModuleResources(moduleOfAddress(reinterpret_cast<const void*>(&loaderCanUnloadNow)), kLibId, nullptr,
                                   doRegister);
}

}  // namespace

ATL::CAtlModule& ATL::AtlModule() {
    static CvelarixModule module;
    return module;
}

void disableMainAddInAutoConnect() {
    const std::wstring name = std::wstring(L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 10") +
                              std::to_wstring(7) + L"\\AddIns\\" + loader::kMainAddInText;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    DWORD off = 0;
    RegSetValueExW(key, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);
}

HRESULT loaderCanUnloadNow() { return ATL::AtlModule().GetLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT loaderGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return ATL::AtlGetClassObject(objectMap, 1, clsid, iid, out);
}

HRESULT loaderRegisterServer() {
    perUserClassesC classes(ATL::AtlModule().perUser);
    HRESULT hr = registerModule(true);
    if (FAILED(hr)) return hr;
    if (!canCreateCategoriesManager()) return S_OK;
    registerSolidEdgeAddIn(CLSID_SEAddIn, 1, 1033, loader::kRegistryDescription, 0, nullptr, 10,
                           seEnvironmentCategories, 1033);
    disableMainAddInAutoConnect();
    return S_OK;
}

HRESULT loaderUnregisterServer() {
    perUserClassesC classes(ATL::AtlModule().perUser);
    unregisterSolidEdgeAddIn(CLSID_SEAddIn, 0, nullptr, 10, seEnvironmentCategories);
    return registerModule(false);
}

HRESULT loaderInstall(BOOL install, const wchar_t* commandLine) {
    if (isPerUserCommandLine(commandLine)) ATL::AtlModule().perUser = true;
    if (!install) return loaderUnregisterServer();
    HRESULT hr = loaderRegisterServer();
    if (FAILED(hr)) loaderUnregisterServer();
    return hr;
}
