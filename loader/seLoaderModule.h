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
// Solid Edge version 107 add-in keys, when that user's key exists, and under
// "AddIns\{main add-in}" of every "SOFTWARE\Siemens\Solid Edge\Version *"
// key of the user (the add-in's key made there when missing).
void disableMainAddInAutoConnect();
// Takes back what disableMainAddInAutoConnect wrote under the "Version *"
// keys: the former "AutoConnect" (or none), and the keys it made once they
// are empty. A value changed since stays; the version 107 key is left.
void restoreMainAddInAutoConnect();
// Sets the main add-in's class value "AutoConnect" under CLSID\{main
// add-in} of the classes (the road's: the machine's or the user's) to 0
// when the class is registered there, so that Solid Edge does not connect
// it at start past the loader; a note beside it keeps what was there. The
// class key is never made.
void disableMainAddInAutoConnectInClasses(HKEY classes);
// Puts back the class value that disableMainAddInAutoConnectInClasses found
// (or none); a value changed since stays.
void restoreMainAddInAutoConnectInClasses(HKEY classes);
