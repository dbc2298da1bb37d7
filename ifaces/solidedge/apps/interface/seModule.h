// The COM server of velarix.dll: the ATL module with its object map (the
// add-in class), the registry script 101 and the type library 1, and the
// work of the five exports.
#pragma once

#include <windows.h>

HRESULT velarixCanUnloadNow();
HRESULT velarixGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT velarixRegisterServer();
HRESULT velarixUnregisterServer();
HRESULT velarixInstall(BOOL install, const wchar_t* commandLine);
