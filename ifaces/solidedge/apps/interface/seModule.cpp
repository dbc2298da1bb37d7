#include "seModule.h"

#include <cwchar>
#include <string>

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

// The add-in's description, made without the catalog's core library: a
// registration needs no catalog.
std::wstring addInDescription() {
    wchar_t version[64] = {0};
    std::swprintf(version, 64, L"%d.%d.%d Build %d", 11, 0, 0, 194809);
    return std::wstring(L"Tarvenn Solid Edge Interface ") + version;
}

// Runs a registration entry behind the COM entry guard. A registration
// needs no catalog, and neither does the record of its failure: it is a line
// of the system's debugger output, "velarix: exception in <entry>: <what it
// was>", never a record through the catalog's log, whose core library a
// registration without a catalog would look for and, not finding it, show
// its start-up message for.
template <class F>
HRESULT registrationEntry(const char* entry, F&& body) noexcept {
    return comEntryGuardT(body, [entry](HRESULT) {
        const std::string line = std::string("velarix: exception in ") + entry + ": " + describeCurrentException() + "\n";
        OutputDebugStringA(line.c_str());
    });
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

// A registration writes the classes of its road (the machine's, or the
// user's after DllInstall with "user"): the registry script and the type
// library first, then the Solid Edge entries (the reverse on the way out).
HRESULT velarixRegisterServer() {
    return registrationEntry("DllRegisterServer", [&]() -> HRESULT {
        const classesRootC classes(ATL::AtlModule().perUser);
        const HRESULT hr = registerModuleResources(thisModule(), kLibId, kAppId, true, classes);
        if (FAILED(hr)) return hr;
        const std::wstring description = addInDescription();
        return registerSolidEdgeAddIn(CLSID_SEAddIn, 1, 1033, description.c_str(), 0, nullptr, 10,
                                      seEnvironmentCategories, 0, classes);
    });
}

HRESULT velarixUnregisterServer() {
    return registrationEntry("DllUnregisterServer", [&]() -> HRESULT {
        const classesRootC classes(ATL::AtlModule().perUser);
        if (FAILED(classes.status())) return classes.status();
        unregisterSolidEdgeAddIn(CLSID_SEAddIn, 0, nullptr, 10, seEnvironmentCategories, classes);
        return registerModuleResources(thisModule(), kLibId, kAppId, false, classes);
    });
}

HRESULT velarixInstall(BOOL install, const wchar_t* commandLine) {
    return registrationEntry("DllInstall", [&]() -> HRESULT {
        if (isPerUserCommandLine(commandLine)) ATL::AtlModule().perUser = true;
        if (!install) return velarixUnregisterServer();
        HRESULT hr = velarixRegisterServer();
        if (FAILED(hr)) velarixUnregisterServer();
        return hr;
    });
}
