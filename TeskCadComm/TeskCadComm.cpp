#include "TeskCadComm.h"

#include "TeskCadCommLog.h"
#include "mzComEngine.h"

namespace TeskCadComm {

namespace {

const char* const kSource = "TeskCadComm\\TeskCadComm";

TeskCadCommCleanupC cleanupListener;

void record(int level, const char* signature, int line, const mzComStringC& text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), kSource, signature, line, text);
}

}  // namespace

bool TeskCadCommInit(int mode) {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadCommInit(int)";
    logFrameC frame(kSource, signature, __LINE__, "TeskCadCommInit", logLevelInfo);
    if (logChannelAllows(codetrackChannel(), logLevelInfo)) {
        wchar_t moduleName[1024];
        mzComModuleFileName(reinterpret_cast<const void*>(&TeskCadCommInit), moduleName, 1024);
        record(logLevelInfo, signature, __LINE__, mzComStringC("Module:'") + moduleName + "'");
    }
    if (mzComStartServer(unsigned(mode)) != 0) return false;
    record(logLevelInfo, signature, __LINE__, mzComStringC("Engine startup complete"));
    mzComMarshallerSetFlag(1);
    return true;
}

bool TeskCadCommTerm() {
    static const char* const signature = "bool __cdecl TeskCadComm::TeskCadCommTerm(void)";
    record(logLevelInfo, signature, __LINE__, mzComStringC("TeskCadCommTerm"));
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngineRemote(engine) == 0 && engine) {
        record(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
        mzComPtrT<mzIUnknown> framework;
        if (engine->getFramework(framework.cell()) == 0 && framework)
            record(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    }
    record(logLevelInfo, signature, __LINE__, mzComStringC("at shutdown"));
    return mzComStopServer() == 0;
}

unsigned TeskCadCommCleanupC::serverInit() {
    logFrameC frame(kSource, "virtual unsigned int __cdecl TeskCadComm::TeskCadCommCleanupC::serverInit(void)",
                    __LINE__, "TeskCadComm Server Init", logLevelTrace);
    return 0;
}

unsigned TeskCadCommCleanupC::serverDone() {
    logFrameC frame(kSource, "virtual unsigned int __cdecl TeskCadComm::TeskCadCommCleanupC::serverDone(void)",
                    __LINE__, "TeskCadComm Server Done", logLevelTrace);
    return 0;
}

}  // namespace TeskCadComm
