// Script expressions evaluated by the engine's comm service, and script
// modules of the engine's script manager ("tvntools.scriptmanager").
#pragma once

#include "TeskCadComm.h"

namespace TeskCadComm {

// "EvalVBSExpression"(expression) on "iface.commservice": 1 with the value
// in result when evaluated; 0 otherwise, result untouched (a failed call is
// shown; a missing service is a silent 0).
int evalVBSExpression(const mzComStringC& expression, mzComVariantC& result);

// The loaded module of that name ("Modules", then "Item"); empty when the
// script manager does not know it.
mzIDispatchC getVBSModule(const mzComStringC& moduleName);

// Loads the source as a module of that name ("Load"(source, name)) inside
// an API context and returns it; empty when "Load" answers 0 or anything
// fails.
mzIDispatchC loadVBSModule(const mzComStringC& moduleSource, const mzComStringC& moduleName);

// A new "tvntools.scriptmanager" object; empty when it cannot be created.
mzIDispatchC createScriptManager();

}  // namespace TeskCadComm
