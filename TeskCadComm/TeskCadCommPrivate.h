// What the connection layer's sources share: their records and the way to
// the engine's service framework.
#pragma once

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"

namespace TeskCadComm {

// The source file the layer's records name.
extern const char* const kCommSource;

// One record on "tarvenn.codetrack", when the channel allows the level.
void commRecord(int level, const char* signature, int line, const mzComStringC& text);
// The same with the text built only when the record is due.
template <class TextF>
void commRecordLazy(int level, const char* signature, int line, TextF&& makeText) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level))
        logChannelWrite(channel, unsigned(level), kCommSource, signature, line, makeText());
}

// The engine when it can be reached.
bool reachEngine(mzComPtrT<mzIComEngine>& engine);
// The engine's service framework (its application part).
bool reachServiceFramework(mzIComEngine* engine, mzComPtrT<mzIComAppFramework>& framework);

// The connection state's writers.
void storeUserApplication(const mzComPtrT<mzIDispatch>& application);
void storeUserApplicationName(const mzComStringC& name);
void setApplicationInitialised(bool initialised);

}  // namespace TeskCadComm
