// The in-process COM server entry points of velarixboot.dll. The loader class
// is not offered yet, so the library answers as a server with no classes.
#include <windows.h>
#include <ole2.h>

extern "C" {

HRESULT WINAPI DllCanUnloadNow() { return S_OK; }

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
    if (object) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllRegisterServer() { return E_NOTIMPL; }
HRESULT WINAPI DllUnregisterServer() { return E_NOTIMPL; }
HRESULT WINAPI DllInstall(BOOL, LPCWSTR) { return E_NOTIMPL; }

}  // extern "C"
