// The logging client: records go to named channels of the core library's
// log service ("getLogService"), which tells per channel from which level on
// records are wanted. Every caller tests the channel before it builds any
// text:
//
//   if (logChannelAllows(logChannelCodetrack, 10000))
//       logChannelWrite(logChannelCodetrack, 10000, "TeskCadComm\\TeskCadComm",
//                       "bool __cdecl TeskCadComm::TeskCadCommInit(int)", __LINE__, text);
//
// Levels: 5000 traces (frames, call entry and exit, checkpoints), 10000
// start-up and connection steps, 40000 caught exceptions ("Exception in ").
// Without the export the silent stand-by logger takes every record and
// drops it; channels then stay at -2 and allow nothing.
//
// The trace frames and the traced-call helpers built on this client belong
// to the connection layer (TeskCadCommLog.h).
#pragma once

#include "mzComBase.h"
#include "mzComString.h"
#include "tesk/logService.h"

MZ_INTERFACE_ID(mzILogService, IID_mzILogService)

// The library's channels: "tarvenn.codetrack" (traces, progress notes and
// caught exceptions of the add-in) and "tarvenn.libs.TeskCore.mzcom.proxyobj"
// (the scripting proxy objects). Both start at -2 and are released from the
// service at unload.
extern logChannelS logChannelCodetrack;
extern logChannelS logChannelProxyObj;

// Record levels.
constexpr int logLevelTrace = 5000;
constexpr int logLevelInfo = 10000;
constexpr int logLevelException = 40000;
// A channel level above every record level.
constexpr int logLevelNothing = 100001;

// The log service, bound on first use: the core library's service, or the
// stand-by logger when the library has no "getLogService".
mzILogService* logServiceGet();

unsigned logChannelFetchLevel(logChannelS& channel);
unsigned logChannelWrite(logChannelS& channel, unsigned level, const char* sourceFile, const char* signature,
                         int line, const mzComStringC& text);
unsigned logChannelWriteArgs(logChannelS& channel, unsigned level, const char* sourceFile, const char* signature,
                             int line, const void* a1, const void* a2, const void* a3, const void* a4);
// Tells the service to forget the channel, unless the channel was never
// fetched (-2) or holds 100001.
unsigned logChannelRelease(logChannelS& channel);

// The two steps every caller takes before building a record: fetch the
// level while it is -2, then allow the record when the channel's level is
// at most the record's. A channel whose level is still unknown (-2, the
// stand-by logger) allows nothing.
inline bool logChannelAllows(logChannelS& channel, int level) {
    if (channel.level == -2) logChannelFetchLevel(channel);
    return channel.level != -2 && channel.level <= level;
}

// Flips the calling thread's trace toggle (0 for every new thread) and
// returns whether it is now set. A traced call that finds it set opens its
// frame and runs its body with the toggle flipped back.
bool toggleThreadTraceFlag();

// The silent stand-by logger: answers "mzILogService"; every operation
// returns 0 and does nothing. Created once and kept for the module's life.
class mzILogServiceFallback : public mzComBaseC, public mzILogService {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    MZCOM_FORWARD_REFCOUNT_TO_BASE()

    unsigned fetchLevel(logChannelS*) override { return 0; }
    unsigned writeArgs(logChannelS*, unsigned, const char*, const char*, int, const void*, const void*, const void*,
                       const void*) override {
        return 0;
    }
    unsigned write(logChannelS*, unsigned, const char*, const char*, int, const mzStringCellS*) override { return 0; }
    unsigned reserved6() override { return 0; }
    unsigned reserved7() override { return 0; }
    unsigned reserved8() override { return 0; }
    unsigned reserved9() override { return 0; }
    unsigned reserved10() override { return 0; }
    unsigned releaseChannel(logChannelS*) override { return 0; }
};
