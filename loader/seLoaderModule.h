// The COM server of velarixboot.dll: the ATL module CvelarixModule with its
// object map (the loader's add-in class), the registry script 101 and the
// type library 1, and the work of the five exports.
#pragma once

#include <windows.h>

#include "atlcom.h"

class CvelarixModule : public ATL::CAtlModule {};

HRESULT loaderCanUnloadNow();
HRESULT loaderGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT loaderRegisterServer();
HRESULT loaderUnregisterServer();
HRESULT loaderInstall(BOOL install, const wchar_t* commandLine);

// Sets the current user's "AutoConnect" of the main add-in to 0 under the
// Solid Edge version 107 add-in keys, when that user's key exists.
void disableMainAddInAutoConnect();
