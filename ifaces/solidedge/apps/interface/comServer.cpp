// The in-process COM server entry points of velarix.dll. Each entry point
// first shows a fatal start-up message kept from the load.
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

HRESULT WINAPI DllRegisterServer() {
    moduleEntryPointCalled();
    return velarixRegisterServer();
}
HRESULT WINAPI DllUnregisterServer() {
    moduleEntryPointCalled();
    return velarixUnregisterServer();
}
HRESULT WINAPI DllInstall(BOOL install, LPCWSTR commandLine) {
    moduleEntryPointCalled();
    return velarixInstall(install, commandLine);
}

}  // extern "C"
