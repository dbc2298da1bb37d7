// A library that starts the engine connection and is unloaded without
// stopping it: its unload cleanup has to withdraw its listeners from the
// engine and let go of the engine.
#include "TeskCadComm.h"

extern "C" __declspec(dllexport) int probeStart() { return TeskCadComm::TeskCadCommInit(1) ? 1 : 0; }
