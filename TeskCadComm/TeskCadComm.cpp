/*
 * Holds the add-in's connection state and starts, stops and checks its engine link. The user
 * application's dispatch, its name and the initialised flag live in file-local values. The get
 * functions read them, and the store and set functions write them. TeskCadCommInit and
 * TeskCadCommTerm bracket the connection. Term and ServiceQuit each reach the engine and then its
 * application framework through the shared helpers, and give up quietly when either step fails.
 */
#include "TeskCadComm.h"

#include <string>

#include "TeskCadCommPrivate.h"
#include "mzComEngine.h"

namespace TeskCadComm {

// The source name of every record this layer writes; the context and dialog functions pass it too.
const char* const kCommSource = "TeskCadComm\\TeskCadComm";

namespace {

TeskCadCommCleanupC cleanupListener;

// The connection state, empty at load. The holder is a server-state
// listener: it lets go of the application when the engine's server ends.
mzComApiPtrT<mzIDispatchC> userApplication;
std::string userApplicationName;
// False at load; setApplicationInitialised sets it and TeskCadCommTerm clears it directly.
bool applicationInitialised = false;

}  // namespace

void commRecord(int level, const char* signature, int line, const mzComStringC& text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), kCommSource, signature, line, text);
}

// Both a zero code and a non-null engine are required; a zero code with an empty pointer is a
// failure.
bool reachEngine(mzComPtrT<mzIComEngine>& engine) { return mzComGetEngineRemote(engine) == 0 && engine; }

bool reachServiceFramework(mzIComEngine* engine, mzComPtrT<mzIComAppFramework>& framework) {
    // Emptied first, so every false return leaves the caller's pointer empty rather than holding
    // an earlier framework.
    framework.release();
    if (!engine) return false;
    mzComPtrT<mzIUnknown> object;
    // The engine hands over a bare object; the query below gives false when that object lacks the
    // framework interface.
    if (engine->getFramework(object.cell()) != 0 || !object) return false;
    return framework.queryAssign(object.get()) == 0;
}

// ---------------------------------------------------------------------------
// Connection state.

mzIDispatchC getUserApplication() { return mzIDispatchC(static_cast<const mzIDispatchC&>(userApplication)); }

mzComStringC getUserApplicationName() { return mzComStringC(userApplicationName.c_str()); }

bool isApplicationInitialised() { return applicationInitialised; }

// The query's result is not checked: whatever it leaves in dispatch replaces the stored
// application on every call.
void storeUserApplication(const mzComPtrT<mzIDispatch>& application) {
    mzIDispatchC dispatch;
    dispatch.queryAssign(application.get());
    userApplication = dispatch;
}

void storeUserApplicationName(const mzComStringC& name) { userApplicationName = name.toStdString(); }

void setApplicationInitialised(bool initialised) { applicationInitialised = initialised; }

// ---------------------------------------------------------------------------
// Start and stop.

bool TeskCadCommInit(int mode) {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadCommInit(int)";
    logFrameC frame(kCommSource, signature, __LINE__, "TeskCadCommInit", logLevelInfo);
    // The module's file name is found from this function's own address and goes into a
    // 1024-character buffer inside the lambda.
    commRecordLazy(logLevelInfo, signature, __LINE__, [] {
        wchar_t moduleName[1024];
        mzComModuleFileName(reinterpret_cast<const void*>(&TeskCadCommInit), moduleName, 1024);
        return mzComStringC("Module:'") + moduleName + "'";
    });
    // A nonzero code means this call did not start the engine; the marshaller flag is then left as
    // it was.
    if (mzComStartServer(unsigned(mode)) != 0) return false;
    commRecord(logLevelInfo, signature, __LINE__, mzComStringC("Engine startup complete"));
    mzComMarshallerSetFlag(1);
    return true;
}

bool TeskCadCommTerm() {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadCommTerm(void)";
    commRecord(logLevelInfo, signature, __LINE__, mzComStringC("TeskCadCommTerm"));
    mzComPtrT<mzIComEngine> engine;
    if (reachEngine(engine)) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
        mzComPtrT<mzIComAppFramework> framework;
        if (reachServiceFramework(engine.get(), framework)) {
            commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
            // The stored application, possibly empty, goes back with flags 128 (the announcement
            // uses 0), and the result is not checked. This comes before the stop below, while the
            // engine can still be reached.
            framework->setApplicationObject(getUserApplication().get(), 128);
        }
    }
    // Cleared even when the engine or the framework could not be reached.
    applicationInitialised = false;
    commRecord(logLevelInfo, signature, __LINE__, mzComStringC("at shutdown"));
    return mzComStopServer() == 0;
}

bool TeskCadCommServiceQuit() {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadCommServiceQuit(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "TeskCadCommServiceQuit", logLevelTrace);
    mzComPtrT<mzIComEngine> engine;
    if (!reachEngine(engine)) return false;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    mzComPtrT<mzIComAppFramework> framework;
    if (!reachServiceFramework(engine.get(), framework)) return false;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    mzComPtrT<mzIComServiceFramework> quitter;
    // A framework without the quit interface counts as success: there is nothing to ask.
    if (quitter.queryAssign(framework.get()) != 0) return true;
    unsigned rc = quitter->quit();
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("quit was send"));
    return rc == 0;
}

bool TeskCadEnvironmentCheck() {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadEnvironmentCheck(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "check enviroment", logLevelTrace);
    struct serviceS {
        const char* name;
        const char* failure;
    };
    // Checked in this order, and the loop stops at the first failure, so a missing context service
    // leaves the configuration service unchecked.
    static const serviceS required[] = {
        {"iface.contextservice", "contextservice failed"},
        {"iface.configservice", "configservice failed"},
    };
    for (const serviceS& service : required) {
        mzComPtrT<mzIUnknown> object;
        mzComPtrT<mzIDispatch> dispatch;
        // A service counts as present only when creation returns 0, gives an object, and that
        // object offers the dispatch interface.
        if (mzComCreateComponent(service.name, IID_mzIDispatch(), 0, object.cell(), 0) != 0 || !object ||
            dispatch.queryAssign(object.get()) != 0) {
            commRecord(logLevelTrace, signature, __LINE__, mzComStringC(service.failure));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The listener.

unsigned TeskCadCommCleanupC::serverInit() {
    logFrameC frame(kCommSource, "virtual unsigned int __cdecl TeskCadComm::TeskCadCommCleanupC::serverInit(void)",
                    __LINE__, "TeskCadComm Server Init", logLevelTrace);
    return 0;
}

unsigned TeskCadCommCleanupC::serverDone() {
    logFrameC frame(kCommSource, "virtual unsigned int __cdecl TeskCadComm::TeskCadCommCleanupC::serverDone(void)",
                    __LINE__, "TeskCadComm Server Done", logLevelTrace);
    return 0;
}

}  // namespace TeskCadComm
