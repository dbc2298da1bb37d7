// The announcement of the user application to the engine's service
// framework, with the start-up window.
#include <cstdio>

#include "TeskCadComm.h"
#include "TeskCadCommPrivate.h"
#include "splashWindow.h"

namespace TeskCadComm {

namespace {

// The catalog's life-cycle signals and the methods of the application
// object they are connected to, in the order they are connected.
struct signalS {
    const char* signal;
    const char* method;
};
// Each pair is connected through "connectsignal" with the signal, the application object and the
// method, in this order.
const signalS kSignals[] = {
    {"commandLineInitialized()", "OncommandLineInitialized"},
    {"guiInitialized()", "OnGuiInitialized"},
    {"scriptingInitialized()", "OnScriptingInitialized"},
    {"applicationInitialized()", "OnApplicationInitialized"},
    {"applicationTerminated()", "OnApplicationTerminated"},
};

// The name is passed twice, as the first and the last argument, next to the fixed prefix "tesk"
// and the folder "ifaces"; 0 means success.
unsigned registerWith(mzIComAppFramework* framework, const mzComStringC& name, const mzComStringC& information) {
    mzComStringC prefix("tesk");
    mzComStringC folder("ifaces");
    return framework->registerApplication(name.cell(), information.cell(), prefix.cell(), folder.cell(),
                                          name.cell());
}

// Gets the framework's object as an unknown and then asks it for mzIDispatch; a failing call, a
// null object or a failed query all give false.
bool frameworkDispatch(mzIComAppFramework* framework, mzIDispatchC& out) {
    mzComPtrT<mzIUnknown> object;
    if (framework->getDispatch(object.cell()) != 0 || !object) return false;
    return out.queryAssign(object.get()) == 0;
}

}  // namespace

bool setUserApplication(const mzComPtrT<mzIDispatch>& application, const mzComStringC& name,
                        const mzComStringC& information) {
    static const char* const signature =
        "bool __cdecl TeskCadComm::setUserApplication(const class mzComPtrT<struct mzIDispatch> &,const class "
        "mzComStringC &,const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "setUserApplication", logLevelInfo);
    // Declared after the frame: the window is gone before the frame closes.
    splashWindowC splash(mzComStringC("Quorvane"));
    // The application is stored before any engine check, so it stays stored even when this
    // function returns false.
    storeUserApplication(application);

    mzComPtrT<mzIComEngine> engine;
    if (!reachEngine(engine)) return false;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("engine OK"));
    mzComPtrT<mzIComAppFramework> framework;
    if (!reachServiceFramework(engine.get(), framework)) return false;
    // The window gets one dot after each stage: framework reached, signals handled, registered,
    // initialised.
    splash.addDot();
    mzIDispatchC dispatch;
    if (!frameworkDispatch(framework.get(), dispatch)) return false;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Framework ok"));

    // A null application skips the application object and every signal connection, but
    // registration and initialisation still go ahead.
    if (application) {
        if (framework->setApplicationObject(application.get(), 0) != 0) return false;
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Application Object OK"));
        mzIDispatchC signals;
        // Its result is not checked; the same call has just succeeded above.
        frameworkDispatch(framework.get(), signals);
        mzComVariantC receiver(application);
        for (const signalS& s : kSignals) {
            mzComVariantC ignored;
            mzComVariantArrayC arguments =
                dispatchPackArguments(mzComStringC(s.signal), receiver, mzComStringC(s.method));
            // A failed connection is shown and the loop goes on, so one bad signal stops neither
            // the others nor the registration.
            if (signals.invokeByName(mzComStringC("connectsignal"), 1, arguments, ignored) != 0)
                displayLastInvokeException();
        }
    } else {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Skip Application Proxy"));
    }

    splash.addDot();
    // A failure from here on returns false after earlier steps took effect; if registration fails,
    // the application object is set and the signals are connected, but the name is not stored and
    // the initialised flag is not touched.
    if (registerWith(framework.get(), name, information) != 0) return false;
    splash.addDot();
    // The name is stored only after registration has succeeded.
    storeUserApplicationName(name);
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Application Info OK"));
    if (framework->initApplication(0) != 0) return false;
    splash.addDot();
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Init Application Done"));
    // The flag is set only after every step has succeeded, and getFrameworkDispatch needs it.
    setApplicationInitialised(true);
    return true;
}

// Only stores the application and its name and registers them; it sets no application object,
// connects no signals, runs no initApplication and leaves the initialised flag alone.
bool loadEnvironment(const mzComPtrT<mzIDispatch>& application, const char* name, const mzComStringC& information) {
    static const char* const signature =
        "bool __cdecl TeskCadComm::loadEnvironment(const class mzComPtrT<struct mzIDispatch> &,const char *,const "
        "class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "loadEnvironment", logLevelInfo);
    // A null name is stored and registered as "".
    mzComStringC applicationName(name ? name : "");
    storeUserApplication(application);
    storeUserApplicationName(applicationName);
    mzComPtrT<mzIComEngine> engine;
    if (!reachEngine(engine)) return false;
    commRecord(logLevelInfo, signature, __LINE__, mzComStringC("engine OK"));
    mzComPtrT<mzIComAppFramework> framework;
    if (!reachServiceFramework(engine.get(), framework)) return false;
    return registerWith(framework.get(), applicationName, information) == 0;
}

mzIDispatchC getFrameworkDispatch() {
    mzIDispatchC dispatch;
    // Until setUserApplication has completed, this returns an empty handle without touching the
    // engine.
    if (!isApplicationInitialised()) return dispatch;
    mzComPtrT<mzIComEngine> engine;
    mzComPtrT<mzIComAppFramework> framework;
    if (!reachEngine(engine) || !reachServiceFramework(engine.get(), framework) ||
        !frameworkDispatch(framework.get(), dispatch))
        return mzIDispatchC();
    return dispatch;
}

mzComStringC formatVersionText(int major, int minor, int patch, int build) {
    char text[64];
    // Four ints of up to 11 characters each plus the fixed text fit in the 64 bytes; for example
    // 2, 1, 0 and 517 give "2.1.0 Build 517".
    std::snprintf(text, sizeof text, "%d.%d.%d Build %d", major, minor, patch, build);
    return mzComStringC(text);
}

}  // namespace TeskCadComm
