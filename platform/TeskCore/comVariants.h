// The values of the variant service as COM VARIANTs and back, for the calls
// that cross between the stand-in's objects and COM objects: empty, bool,
// integers, doubles, strings, objects and lists (a list crosses as a
// one-dimensional array of VARIANTs). An object of the stand-in crosses as an
// IDispatch that calls it by name; a COM object crosses as a
// "comadapter.dspwrapper" around it (or, for a script object's answers, as a
// script object, scriptObjects.h); each is unwrapped again when it comes
// back, so an object keeps its identity on the way there and back.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "services.h"

namespace teskcore {

class callArgumentsC;

// What a COM object that is no facade becomes on its way in: an object of
// the stand-in standing for it (one reference for the caller; null when it
// cannot be made). A facade made with a form keeps it (holdForm) and gives
// the objects its COM callers pass the same form.
struct comObjectFormI {
    virtual mzIUnknown* objectFor(IDispatch* dispatch) = 0;
    virtual void holdForm() = 0;
    virtual void releaseForm() = 0;
};

// The value as a VARIANT (initialised here; the caller clears it). A null
// handle is the empty value; an object of the stand-in becomes a facade
// with the form. S_OK, or why the value has no VARIANT form.
HRESULT toComVariant(mzVarH value, VARIANT* out, comObjectFormI* form = nullptr);

// The arguments of a call by name as DISPPARAMS hold them, the last first
// (the caller clears them). S_OK, or why one has no VARIANT form (then all
// are cleared).
HRESULT toComArguments(const callArgumentsC& arguments, std::vector<VARIANT>& out, comObjectFormI* form = nullptr);

// The VARIANT (references followed) into the result cell: assigned into the
// handle it holds, else a new value. A COM object becomes what the form
// makes of it, without a form a "comadapter.dspwrapper" around it. 0 on
// success; 1 for a VARIANT type the variant service has no kind for (the
// cell is then untouched).
unsigned fromComVariant(const VARIANT& value, mzVariantCellS* result, comObjectFormI* form = nullptr);

// An IDispatch that calls the object by name (one reference for the caller;
// null for a null object). A COM method call, property get, put and putref
// become the call by name with flags 1, 2, 4 and 4; a failed call is
// DISP_E_EXCEPTION with the description of the call's exception.
IDispatch* comFacadeFor(mzIUnknown* object, comObjectFormI* form = nullptr);

// The "comadapter.dspwrapper" object around a COM object (count 0;
// uiComponents.cpp), and the COM object a wrapper holds (one reference; null
// when the object is no wrapper).
mzIUnknown* newComDispatchWrapper(IDispatch* dispatch);
IDispatch* wrappedDispatch(mzIUnknown* object);

// The description of an exception object of a failed call by name (empty
// without one).
std::wstring exceptionDescription(mzIUnknown* exception);

}  // namespace teskcore
