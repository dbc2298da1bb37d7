// The in-process COM server entry points of velarixboot.dll.
#include <windows.h>
#include <ole2.h>

#include "seLoaderModule.h"

extern "C" {

// Every export forwards to the matching loader function and returns its HRESULT unchanged.
HRESULT WINAPI DllCanUnloadNow() { return loaderCanUnloadNow(); }

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    return loaderGetClassObject(clsid, iid, object);
}

HRESULT WINAPI DllRegisterServer() { return loaderRegisterServer(); }
HRESULT WINAPI DllUnregisterServer() { return loaderUnregisterServer(); }
// The install flag and the command line are passed through as given.
HRESULT WINAPI DllInstall(BOOL install, LPCWSTR commandLine) { return loaderInstall(install, commandLine); }

}  // extern "C"
