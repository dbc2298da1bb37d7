// The in-process COM server entry points of velarix.dll. DllGetClassObject
// first shows a fatal start-up message kept from the load; the
// registration's entries need no catalog and show none (the message stays
// for the next DllGetClassObject): their failures are their results.
#include <windows.h>
#include <ole2.h>

#include "moduleStartup.h"
#include "seModule.h"

extern "C" {

HRESULT WINAPI DllCanUnloadNow() { return velarixCanUnloadNow(); }

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    moduleEntryPointCalled();
    return velarixGetClassObject(clsid, iid, object);
}

HRESULT WINAPI DllRegisterServer() { return velarixRegisterServer(); }
HRESULT WINAPI DllUnregisterServer() { return velarixUnregisterServer(); }
HRESULT WINAPI DllInstall(BOOL install, LPCWSTR commandLine) { return velarixInstall(install, commandLine); }

}  // extern "C"
