// The registration of an add-in class as a Solid Edge add-in, shared by
// velarix.dll and velarixboot.dll: the component category "Solid Edge
// Add-in", the description value named by the LCID, "AutoConnect" and the
// environment categories under HKEY_CLASSES_ROOT\CLSID\{class id}.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

// The per-user type-library functions, which the toolchain's headers lack.
#if defined(__MINGW32__)
WINOLEAUTAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* helpDirectory);
WINOLEAUTAPI UnRegisterTypeLibForUser(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND kind);
#endif

// The ten environment categories, in registration order.
extern const CLSID seEnvironmentCategories[10];

// True when the component categories manager can be made in process.
bool canCreateCategoriesManager();

// The result of marking the class as implementing (and requiring) the
// categories; entry failures are not reported. The category "Solid Edge
// Add-in" is described under categoryLcid, or under the system's default
// LCID when it is 0. Per machine the component categories manager marks the
// categories; per user they are written into the user's own classes
// (HKEY_CURRENT_USER\Software\Classes), where the manager would write them
// for the machine, and every other entry goes there too.
HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid, bool perUser);

// Deletes what registerSolidEdgeAddIn wrote, always S_OK. Per machine the
// category itself stays; per user it goes with the last of the user's
// classes that implements it.
HRESULT unregisterSolidEdgeAddIn(REFCLSID classId, ULONG requiredCount, const GUID* required,
                                 ULONG environmentCount, const CLSID* environments, bool perUser);

// Switches the registry's HKEY_CLASSES_ROOT to the current user's classes
// for the life of the object when perUser is set. A redirection that cannot
// be set up leaves status() failing: the registration then writes nothing,
// where it would otherwise write for the machine.
class perUserClassesC {
public:
    explicit perUserClassesC(bool perUser);
    ~perUserClassesC();
    perUserClassesC(const perUserClassesC&) = delete;
    perUserClassesC& operator=(const perUserClassesC&) = delete;

    // S_OK, or the failure of opening the user's classes or of redirecting
    // HKEY_CLASSES_ROOT to them.
    HRESULT status() const { return status_; }

private:
    HKEY classes_ = nullptr;
    HRESULT status_ = S_OK;
};

// The library holding the function (the add-in library itself).
HMODULE moduleOfAddress(const void* address);

// The type-library functions of one registration road: the machine's pair,
// or the user's, which a user without administrator rights may call (the
// machine's pair refuses them even with HKEY_CLASSES_ROOT redirected).
// Both pairs have the same signatures.
struct typeLibraryFunctionsS {
    decltype(&RegisterTypeLib) registerLibrary = nullptr;
    decltype(&UnRegisterTypeLib) unregisterLibrary = nullptr;
};
typeLibraryFunctionsS typeLibraryFunctions(bool perUser);

// The registry script without its HKEY_LOCAL_MACHINE blocks, for a per-user
// registration, which writes, creates and opens nothing for the machine.
std::wstring scriptWithoutMachineKeys(const std::wstring& script);

// The module's own registration: its registry script (resource "REGISTRY"
// 101, %MODULE% the library's path, %APPID% the application id when one is
// given; per user without its HKEY_LOCAL_MACHINE blocks), then its type
// library (resource 1) registered from the library with the road's
// type-library functions; on the way out the type library (version 1.0,
// LCID 0x409) and the script are removed, a type library that is not
// registered being no failure.
HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister, bool perUser);

// True when the command line of DllInstall is "user" (any letter case).
bool isPerUserCommandLine(const wchar_t* commandLine);
