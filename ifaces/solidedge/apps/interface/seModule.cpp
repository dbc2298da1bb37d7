#include "seModule.h"

#include <string>

#include "TeskCadComm.h"
#include "atlcom.h"
#include "seAddIn.h"
#include "seAddInRegistration.h"

namespace {

// {ED5D5D50-C987-479F-AE1A-67C08C121E23}
const wchar_t kAppId[] = L"{ED5D5D50-C987-479F-AE1A-67C08C121E23}";
// {2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}
const GUID kLibId = {0x2CB4BD4A, 0x64BF, 0x46E4, {0xA5, 0xC1, 0x98, 0xD5, 0x8F, 0x5F, 0x6F, 0xAB}};

// The class factory's creation of the add-in object, behind the entry
// guard: a constructor that throws answers a failure and no object.
HRESULT createAddIn(REFIID iid, void** out) {
    if (out) *out = nullptr;
    return solidEdgeEntry("CreateInstance", [&] { return CSEAddIn::CreateInstance(iid, out); });
}

const ATL::atlObjectEntryS objectMap[] = {
    {&CLSID_SEAddIn, &createAddIn},
};

HMODULE thisModule() { return moduleOfAddress(reinterpret_cast<const void*>(&velarixCanUnloadNow)); }

// The registry script, then the type library (or the reverse on the way
// out).
HRESULT registerModule(bool doRegister) {
    return registerModuleResources(thisModule(), kLibId, kAppId, doRegister, ATL::AtlModule().perUser);
}

}  // namespace

ATL::CAtlModule& ATL::AtlModule() {
    static ATL::CAtlModule module;
    return module;
}

HRESULT velarixCanUnloadNow() { return ATL::AtlModule().GetLockCount() == 0 ? S_OK : S_FALSE; }

// The server's entry points run behind the entry guard: no exception leaves
// them towards OLE or the registration tool.
HRESULT velarixGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    return solidEdgeEntry("DllGetClassObject", [&] { return ATL::AtlGetClassObject(objectMap, 1, clsid, iid, out); });
}

HRESULT velarixRegisterServer() {
    return solidEdgeEntry("DllRegisterServer", [&]() -> HRESULT {
        const bool perUser = ATL::AtlModule().perUser;
        perUserClassesC classes(perUser);
        if (FAILED(classes.status())) return classes.status();
        HRESULT hr = registerModule(true);
        if (FAILED(hr)) return hr;
        if (!canCreateCategoriesManager()) return S_OK;
        const std::wstring description =
            L"Tarvenn Solid Edge Interface " + TeskCadComm::formatVersionText(11, 0, 0, 194809).toStdWString();
        registerSolidEdgeAddIn(CLSID_SEAddIn, 1, 1033, description.c_str(), 0, nullptr, 10, seEnvironmentCategories, 0,
                               perUser);
        return S_OK;
    });
}

HRESULT velarixUnregisterServer() {
    return solidEdgeEntry("DllUnregisterServer", [&]() -> HRESULT {
        const bool perUser = ATL::AtlModule().perUser;
        perUserClassesC classes(perUser);
        if (FAILED(classes.status())) return classes.status();
        unregisterSolidEdgeAddIn(CLSID_SEAddIn, 0, nullptr, 10, seEnvironmentCategories, perUser);
        return registerModule(false);
    });
}

HRESULT velarixInstall(BOOL install, const wchar_t* commandLine) {
    return solidEdgeEntry("DllInstall", [&]() -> HRESULT {
        if (isPerUserCommandLine(commandLine)) ATL::AtlModule().perUser = true;
        if (!install) return velarixUnregisterServer();
        HRESULT hr = velarixRegisterServer();
        if (FAILED(hr)) velarixUnregisterServer();
        return hr;
    });
}
