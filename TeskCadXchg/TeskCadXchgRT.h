// Creation callbacks: script code of the catalog that runs at fixed points of
// a build (before and after the application-level creation, around the
// creation and the saving of each document). The builder reads the code
// from the catalog's creation options and hands it over here together with
// the meta object and the Solid Edge object concerned.
//
// The code comes from the catalog's data and is run by the catalog's engine
// (the exchange service's "ExecuteCallback"): the add-in does not interpret
// it and brings no interpreter of its own.
#pragma once

#include "TeskCadXchg.h"

namespace TeskCadXchg {

// Runs the callback code in the catalog, inside an API context, with a new
// "scripting.dictionary" holding "metaobj" (the catalog meta object of the
// node), "sysobj" (the system object, possibly null) and "context" (the
// active API context), added in that order.
// True: the callback ran (retValue holds its result), or the code is empty
// (retValue = defRetValue; nothing else is touched). False: the node yields
// no meta object or the exchange service is missing (exp null), or the
// callback failed (exp holds the engine's exception; retValue keeps what
// the failed call left, never defRetValue).
bool executeCallback(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                     mzComVariantC& retValue, const mzComVariantC& defRetValue, mzComPtrT<mzIException>& exp);
// executeCallback with an empty variant as the default result: the form the
// builders use.
bool executeCallbackIgnoreResult(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                                 mzComVariantC& retValue, mzComPtrT<mzIException>& exp);
// executeCallback with a holder of its own; a failure that brought an
// exception is shown once (displayException).
bool executeCallbackShowError(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                              mzComVariantC& retValue, const mzComVariantC& defRetValue);

}  // namespace TeskCadXchg
