// Script objects: VBScript objects of the stand-in's script host as objects
// of the engine, as the catalog's script packages hand them to the add-in.
// A test writes a VBScript class for its case, makes an instance in a host
// of its own (with the item "test", scriptTestItem.h) and hands the object
// on. A script object
// - answers "mzIUnknown" and "mzIDispatch" only;
// - sends a call by name to the VBScript object as a method call, a
//   property read or a property write by the flags (1, 2, 4); the empty name
//   reaches the default member;
// - carries values both ways (comVariants.h): a VBScript object answered or
//   passed becomes a script object of the same host (one per VBScript
//   object while it lives), an object of the engine crosses as a facade
//   that calls it by name and comes back as the same object;
// - turns a script error into the call's exception with the script's
//   description (code 1);
// - records every call in the engine's call log before it runs (operation:
//   the name exactly as sent; argument: the script object; text: the flags,
//   then each argument as "<kind>:<value>", joined by "|");
// - fails a call whose name a test switched ("tcTestScriptObjectFailSilently")
//   with 1 and no exception.
// The host stays open while one of its script objects lives. VBScript
// objects are called on the calling thread.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "services.h"

namespace teskcore {

// Runs the code in a new host and evaluates the expression: 0 and the
// script object (one reference) when its value is a VBScript object; else 1
// and why not.
unsigned newScriptObject(const std::wstring& code, const std::wstring& expression, mzIUnknown** out,
                         std::wstring& error);

// The VBScript object behind a script object (one reference); null for any
// other object.
IDispatch* scriptObjectDispatch(mzIUnknown* object);

// A value in the script objects' call log: "empty", "int:3", "double:2.5",
// "bool:1", "string:<text>", "list:<size>", "object:<address of its
// mzIUnknown in hex>", "object:null" (an object value without object).
std::wstring scriptValueText(mzVarH value);

}  // namespace teskcore
