// Start and stop of the connection to the catalog engine, and the layer's
// server-state listener.
#pragma once

#include "mzComServerState.h"

namespace TeskCadComm {

// Starts the engine connection with the mode (the add-in passes 1). True
// only for the call that started the engine: it logs "Engine startup
// complete" and sets the thread marshaller's flag to 1. A call made while
// an earlier start is still counted, or whose start fails, returns false;
// the start stays counted either way, so every call needs its
// TeskCadCommTerm.
bool TeskCadCommInit(int mode);

// Stops the connection; true when this call shut the engine down.
bool TeskCadCommTerm();

// The layer's listener (priority 0): traces the engine's server start and
// end. One static instance is built at load.
class TeskCadCommCleanupC : public mzComServerStateEventC {
public:
    TeskCadCommCleanupC() : mzComServerStateEventC(0) {}
    unsigned serverInit() override;
    unsigned serverDone() override;
};

}  // namespace TeskCadComm
