// The in-process COM server entry points of velarix.dll. The add-in class is
// not offered yet, so the library answers as a server with no classes. Each
// entry point first shows a fatal start-up message kept from the load.
#include <windows.h>
#include <ole2.h>

#include "moduleStartup.h"

extern "C" {

HRESULT WINAPI DllCanUnloadNow() { return S_OK; }

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
    moduleEntryPointCalled();
    if (object) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllRegisterServer() {
    moduleEntryPointCalled();
    return E_NOTIMPL;
}
HRESULT WINAPI DllUnregisterServer() {
    moduleEntryPointCalled();
    return E_NOTIMPL;
}
HRESULT WINAPI DllInstall(BOOL, LPCWSTR) {
    moduleEntryPointCalled();
    return E_NOTIMPL;
}

}  // extern "C"
