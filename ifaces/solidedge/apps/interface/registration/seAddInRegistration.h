// The registration of an add-in class as a Solid Edge add-in, shared by
// velarix.dll and velarixboot.dll: the component category "Solid Edge
// Add-in", the description value named by the LCID, "AutoConnect" and the
// environment categories under HKEY_CLASSES_ROOT\CLSID\{class id}.
#pragma once

#include <windows.h>

// The ten environment categories, in registration order.
extern const CLSID seEnvironmentCategories[10];

// True when the component categories manager can be made in process.
bool canCreateCategoriesManager();

// The result of marking the class as implementing (and requiring) the
// categories; entry failures are not reported. The category "Solid Edge
// Add-in" is described under categoryLcid, or under the system's default
// LCID when it is 0.
HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid = 0);

// Deletes what registerSolidEdgeAddIn wrote, the category itself excepted;
// always S_OK.
HRESULT unregisterSolidEdgeAddIn(REFCLSID classId, ULONG requiredCount, const GUID* required,
                                 ULONG environmentCount, const CLSID* environments);

// Switches the registry's HKEY_CLASSES_ROOT to the current user's classes
// for the life of the object when perUser is set.
class perUserClassesC {
public:
    explicit perUserClassesC(bool perUser);
    ~perUserClassesC();
    perUserClassesC(const perUserClassesC&) = delete;
    perUserClassesC& operator=(const perUserClassesC&) = delete;

private:
    HKEY classes_ = nullptr;
};

// The library holding the function (the add-in library itself).
HMODULE moduleOfAddress(const void* address);

// The module's own registration: its registry script (resource "REGISTRY"
// 101, %MODULE% the library's path, %APPID% the application id when one is
// given), then its type library (resource 1) registered from the library;
// on the way out the type library (version 1.0, LCID 0x409) and the script
// are removed, a type library that is not registered being no failure.
HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister);

// True when the command line of DllInstall is "user" (any letter case).
bool isPerUserCommandLine(const wchar_t* commandLine);
