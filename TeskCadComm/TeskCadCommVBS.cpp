/*
 * Evaluates script expressions through the engine's comm service, and finds or loads script
 * modules through the script manager. Each public function opens a trace frame, and loadVBSModule
 * also holds an API context for its whole run. A module is reached as manager, then its "Modules"
 * property, then "Item"(name). heldDispatch turns any result that holds no object into an empty
 * client. createScriptManager makes a new manager on each call, so no state is kept between calls.
 */
#include "TeskCadCommVBS.h"

#include "TeskCadCommContext.h"
#include "TeskCadCommPrivate.h"

namespace TeskCadComm {

namespace {

const char* const kVbsSource = "TeskCadComm\\TeskCadCommVBS";

// The channel check comes first, so the text is wrapped in a string only when the record at trace
// level will actually be written.
void vbsRecord(const char* signature, int line, const char* text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, logLevelTrace))
        logChannelWrite(channel, unsigned(logLevelTrace), kVbsSource, signature, line, mzComStringC(text));
}

// The object a variant holds, as a client; empty when it holds none.
mzIDispatchC heldDispatch(const mzComVariantC& value) {
    mzComPtrT<mzIDispatch> dispatch;
    // A failed conversion and a variant that converts to a null pointer both give the empty
    // client, so callers need to test only one condition.
    if (value.toDispatch(dispatch) != 0 || !dispatch) return mzIDispatchC();
    return mzIDispatchC(dispatch);
}

}  // namespace

int evalVBSExpression(const mzComStringC& expression, mzComVariantC& result) {
    static const char* const signature =
        "int __cdecl TeskCadComm::evalVBSExpression(const class mzComStringC &,class mzComVariantC &)";
    logFrameC frame(kVbsSource, signature, __LINE__, "evalVBSExpression", logLevelTrace);
    mzIDispatchC service = mzIDispatchC::createComponent("iface.commservice", 0);
    // A missing service ends in a silent 0, unlike a failed call below, which is shown.
    if (!service) return 0;
    mzComVariantC value;
    // The expression is the single packed argument. A nonzero code means the call failed: the last
    // invoke exception is displayed and 0 is returned.
    if (service.invokeByName(mzComStringC("EvalVBSExpression"), 1, dispatchPackArguments(expression), value) != 0) {
        displayLastInvokeException();
        return 0;
    }
    // result is assigned only after success, so on any failure the caller's variant keeps its old
    // value.
    result = value;
    return 1;
}

mzIDispatchC createScriptManager() { return mzIDispatchC::createByName("tvntools.scriptmanager"); }

mzIDispatchC getVBSModule(const mzComStringC& moduleName) {
    static const char* const signature = "class mzIDispatchC __cdecl TeskCadComm::getVBSModule(const class mzComStringC &)";
    logFrameC frame(kVbsSource, signature, __LINE__, "getVBSModule", logLevelTrace);
    mzIDispatchC manager = createScriptManager();
    if (!manager) return mzIDispatchC();
    mzIDispatchC modules = heldDispatch(manager.getProperty(mzComStringC("Modules")));
    mzIDispatchC module = heldDispatch(modules.invoke(mzComStringC("Item"), moduleName));
    // Written after the lookup whether or not the module was found.
    vbsRecord(signature, __LINE__, "Checkpoint");
    return module;
}

mzIDispatchC loadVBSModule(const mzComStringC& moduleSource, const mzComStringC& moduleName) {
    static const char* const signature =
        "class mzIDispatchC __cdecl TeskCadComm::loadVBSModule(const class mzComStringC &,const class mzComStringC &)";
    logFrameC frame(kVbsSource, signature, __LINE__, mzComStringC("loadVBSModule:") + moduleSource + "," + moduleName,
                    logLevelTrace);
    // The guard holds the API context until the function returns, covering both the load and the
    // lookup after it.
    apiContextGuardC guard = enterApiContext(kVbsSource, signature, __LINE__);
    mzIDispatchC manager = createScriptManager();
    if (!manager) return mzIDispatchC();
    mzIDispatchC modules = heldDispatch(manager.getProperty(mzComStringC("Modules")));
    mzComVariantC loaded = modules.invoke(mzComStringC("Load"), moduleSource, moduleName);
    // A "Load" answer equal to 0 ends with an empty module. Otherwise the module is fetched again
    // by name, because the value "Load" returns is not used as the module.
    if (loaded == mzComVariantC(0)) return mzIDispatchC();
    return heldDispatch(modules.invoke(mzComStringC("Item"), moduleName));
}

}  // namespace TeskCadComm
