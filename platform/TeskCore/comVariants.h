// The values of the variant service as COM VARIANTs and back, for the calls
// that cross between the stand-in's objects and COM objects: empty, bool,
// integers, doubles, strings, objects and lists (a list crosses as a
// one-dimensional array of VARIANTs). An object of the stand-in crosses as an
// IDispatch that calls it by name; a COM object crosses as a
// "comadapter.dspwrapper" around it; each is unwrapped again when it comes
// back, so an object keeps its identity on the way there and back.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "services.h"

namespace teskcore {

// The value as a VARIANT (initialised here; the caller clears it). A null
// handle is the empty value. S_OK, or why the value has no VARIANT form.
HRESULT toComVariant(mzVarH value, VARIANT* out);

// The VARIANT (references followed) into the result cell: assigned into the
// handle it holds, else a new value. 0 on success; 1 for a VARIANT type the
// variant service has no kind for (the cell is then untouched).
unsigned fromComVariant(const VARIANT& value, mzVariantCellS* result);

// An IDispatch that calls the object by name (one reference for the caller;
// null for a null object). A COM method call, property get, put and putref
// become the call by name with flags 1, 2, 4 and 4; a failed call is
// DISP_E_EXCEPTION with the description of the call's exception.
IDispatch* comFacadeFor(mzIUnknown* object);

// The "comadapter.dspwrapper" object around a COM object (count 0;
// uiComponents.cpp), and the COM object a wrapper holds (one reference; null
// when the object is no wrapper).
mzIUnknown* newComDispatchWrapper(IDispatch* dispatch);
IDispatch* wrappedDispatch(mzIUnknown* object);

// The description of an exception object of a failed call by name (empty
// without one).
std::wstring exceptionDescription(mzIUnknown* exception);

}  // namespace teskcore
