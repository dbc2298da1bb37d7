/*
 * Wraps the engine's context and configuration services. Each option read opens an
 * apiContextGuardC through enterApiContext. getLocalContext creates a context and sets "UserApp"
 * to the stored user application; the guard activates it, and its destructor deactivates and drops
 * it. getGlobalOptions opens a configuration inside such a guard and returns it after the guard
 * ends; each getter on it opens a fresh guard of its own. Failed calls are shown and the code
 * carries on with a default or an empty result.
 */
#include "TeskCadCommContext.h"

#include "TeskCadCommPrivate.h"

namespace TeskCadComm {

namespace {

// A method call by name whose result is not used; a failure is shown.
void callShown(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments) {
    // The result is discarded; only a nonzero code, which is shown to the user, marks failure.
    mzComVariantC ignored;
    if (target.invokeByName(mzComStringC(method), 1, arguments, ignored) != 0) displayLastInvokeException();
}

}  // namespace

// ---------------------------------------------------------------------------
// Contexts.

void contextC::activate() const { callShown(*this, "activate", mzComVariantArrayC()); }

void contextC::deactivate() const { callShown(*this, "Deactivate", mzComVariantArrayC()); }

// Name and value go to the service as two arguments in that order.
void contextC::addVariable(const mzComStringC& name, const mzComVariantC& value) const {
    callShown(*this, "AddVariable", dispatchPackArguments(name, value));
}

// Activated at once, so the context is live from the guard's creation. Copying is deleted, so the
// guards returned by enterApiContext are built in place, and each sends one activate and one
// Deactivate.
apiContextGuardC::apiContextGuardC(const contextC& context) : contextC(context) { activate(); }

apiContextGuardC::~apiContextGuardC() {
    // Deactivate comes before release, which empties the pointer that the call needs.
    deactivate();
    release();
}

contextC getLocalContext() {
    static const char* const signature = "class TeskCadComm::contextC __cdecl TeskCadComm::getLocalContext(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "getLocalContext", logLevelTrace);
    mzIDispatchC service = mzIDispatchC::createComponent("iface.contextservice", 0);
    if (!service) {
        commRecord(logLevelException, signature, __LINE__, mzComStringC("failed to retrieve iface.contextservice"));
        // With no service, the result is empty and no variable is added.
        return contextC();
    }
    mzIDispatchC created;
    // A failed CreateContext is shown, and the code then goes on with whatever created holds.
    if (dispatchCallT<mzIDispatchC()>(service, mzComStringC("CreateContext"), 1, created) != 0)
        displayLastInvokeException();
    contextC context(created);
    // Also on an empty context: the call then fails and is shown.
    context.addVariable(mzComStringC("UserApp"), mzComVariantC(mzComPtrT<mzIUnknown>(getUserApplication())));
    return context;
}

apiContextGuardC enterApiContext(const char* sourceFile, const char* signature, int line) {
    // The record carries the caller's source, signature and line, so the trace names the caller
    // rather than this function.
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, logLevelTrace))
        logChannelWrite(channel, unsigned(logLevelTrace), sourceFile, signature, line, mzComStringC("APICTXENTRY"));
    return apiContextGuardC(getLocalContext());
}

// ---------------------------------------------------------------------------
// Global options.

globalOptionsC getGlobalOptions(const mzComStringC& applicationName) {
    static const char* const signature =
        "class TeskCadComm::globalOptionsC __cdecl TeskCadComm::getGlobalOptions(const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__,
                    mzComStringC("getGlobalOptions appname'") + applicationName + "'", logLevelTrace);
    // The guard lasts until this function returns; the configuration is fetched and opened inside
    // it.
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    mzIDispatchC service = mzIDispatchC::createComponent("iface.configservice", 0);
    if (!service) {
        commRecord(logLevelException, signature, __LINE__, mzComStringC("failed to retrieve iface.configservice"));
        return globalOptionsC();
    }
    mzIDispatchC configuration;
    if (dispatchCallT<mzIDispatchC()>(service, mzComStringC("GetConfig"), 1, configuration) != 0)
        displayLastInvokeException();
    // Also without a configuration: the call then fails and is shown.
    if (!applicationName.isEmpty())
        callShown(configuration, "OpenWithConfigName", dispatchPackArguments(applicationName));
    else
        callShown(configuration, "Open", mzComVariantArrayC());
    // The returned configuration outlives this function's context; its getters open contexts of
    // their own.
    return globalOptionsC(configuration);
}

mzComVariantC globalOptionsC::getOption(const mzComStringC& section, const mzComStringC& key,
                                        const mzComVariantC& defaultValue) const {
    static const char* const signature =
        "class mzComVariantC __cdecl TeskCadComm::globalOptionsC::getOption(const class mzComStringC &,const class "
        "mzComStringC &,const class mzComVariantC &)";
    // E.g. section "Placement" and key "PL_UseDragDropHandler" give
    // "getGlobalOption:Placement,PL_UseDragDropHandler".
    commRecordLazy(logLevelTrace, signature, __LINE__,
                   [&] { return mzComStringC("getGlobalOption:") + section + "," + key; });
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    mzComVariantC value;
    if (invokeByName(mzComStringC("GetGlobalOption"), 1, dispatchPackArguments(section, key), value) != 0) {
        displayLastInvokeException();
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return default"));
        return defaultValue;
    }
    // An empty value also yields the default, so a key that holds nothing and a missing key read
    // alike.
    if (value.isEmpty()) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return default"));
        return defaultValue;
    }
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return config Value"));
    return value;
}

// Shared by getOptionArray and getOptionKeys, which differ only in the method called, the record
// prefix and the signature written.
mzComVariantArrayC globalOptionsC::listCall(const char* method, const char* recordPrefix, const char* signature,
                                            const mzComStringC& section, const mzComStringC& key) const {
    commRecordLazy(logLevelTrace, signature, __LINE__,
                   [&] { return mzComStringC(recordPrefix) + section + "," + key; });
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    mzComVariantC value;
    if (invokeByName(mzComStringC(method), 1, dispatchPackArguments(section, key), value) != 0) {
        displayLastInvokeException();
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return empty Array"));
        return mzComVariantArrayC();
    }
    // Resolved before the type check. Only an array whose extraction returns 0 is passed on;
    // anything else becomes an empty list.
    mzComVariantC resolved = value.resolveValue();
    mzComVariantArrayC list;
    if (resolved.isArray() && resolved.getArray(&list) == 0) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return config Array"));
        return list;
    }
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("return empty Array"));
    return mzComVariantArrayC();
}

mzComVariantArrayC globalOptionsC::getOptionArray(const mzComStringC& section, const mzComStringC& key) const {
    return listCall("GetGlobalOptionArray", "getGlobalOptionArray:",
                    "class mzComVariantArrayC __cdecl TeskCadComm::globalOptionsC::getOptionArray(const class "
                    "mzComStringC &,const class mzComStringC &)",
                    section, key);
}

mzComVariantArrayC globalOptionsC::getOptionKeys(const mzComStringC& section, const mzComStringC& key) const {
    return listCall("GetGlobalOptionKeys", "getOptionKeys:",
                    "class mzComVariantArrayC __cdecl TeskCadComm::globalOptionsC::getOptionKeys(const class "
                    "mzComStringC &,const class mzComStringC &)",
                    section, key);
}

}  // namespace TeskCadComm
