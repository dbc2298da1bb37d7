// The registration of an add-in class as a Solid Edge add-in, shared by
// velarix.dll and velarixboot.dll: the component category "Solid Edge
// Add-in", the description value named by the LCID, "AutoConnect" and the
// environment categories under CLSID\{class id} of the road's classes, and
// the module's registry script and type library.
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

// The classes that a registration road writes, chosen here and nowhere
// else: per machine HKEY_LOCAL_MACHINE\Software\Classes, per user
// HKEY_CURRENT_USER\Software\Classes (made when missing). Never
// HKEY_CLASSES_ROOT: Windows shows there the user's classes over the
// machine's, and a write to a key that the user's classes also hold goes to
// the user's copy. Every writer of a registration takes get().
class classesRootC {
public:
    explicit classesRootC(bool perUser);
    ~classesRootC();
    classesRootC(const classesRootC&) = delete;
    classesRootC& operator=(const classesRootC&) = delete;

    // S_OK, or the failure of opening (per user: of making) the classes;
    // get() is null then and the registration writes nothing.
    HRESULT status() const { return status_; }
    HKEY get() const { return classes_; }
    bool perUser() const { return perUser_; }

private:
    HKEY classes_ = nullptr;
    HRESULT status_ = S_OK;
    bool perUser_ = false;
};

// Writes the Solid Edge entries into the road's classes: the category
// "Solid Edge Add-in" with its description under categoryLcid (the
// system's default LCID when it is 0), the class's marks of it (and of the
// required categories), the description value named by lcid,
// "AutoConnect" and the environment categories. Answers the result of the
// marks; the other entries' failures are not reported. Per user a note in
// the category key tells what the registration made there (the key, or its
// description), so that the unregistration takes back only that.
HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid, const classesRootC& classes);

// Deletes what registerSolidEdgeAddIn wrote, always S_OK. Per machine the
// category itself stays; per user what the registration made of it goes
// with the last of the user's classes that implements it.
HRESULT unregisterSolidEdgeAddIn(REFCLSID classId, ULONG requiredCount, const GUID* required,
                                 ULONG environmentCount, const CLSID* environments, const classesRootC& classes);

// The key's 32-bit value; false when it is missing or of another type.
bool readRegistryDword(HKEY key, const wchar_t* name, DWORD& out);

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
// given; its HKEY_CLASSES_ROOT blocks written into the road's classes, per
// user without its HKEY_LOCAL_MACHINE blocks), then its type library
// (resource 1) registered from the library with the road's type-library
// functions, HKEY_CLASSES_ROOT redirected to the road's classes meanwhile;
// on the way out the script is removed first, then the type library
// (version 1.0, LCID 0x409), a type library that is not registered being no
// failure. A library path that does not fit the longest path Windows knows
// fails the registration.
HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister,
                                const classesRootC& classes);

// True when the command line of DllInstall is "user" (any letter case).
bool isPerUserCommandLine(const wchar_t* commandLine);
