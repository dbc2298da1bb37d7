// The states of the Solid Edge windows that were shown before a file
// conversion, put back after it: a build may minimise or restore windows
// on its way, and the user's windows are to look as they did.
#pragma once

#include <map>

#include "seCall.h"

class windowStateGuardC {
public:
    // Reads the Application's windows (61): of every shown window (0x4015
    // true) its handle (0x4008) and state (0x4018). Without an Application
    // nothing is read; a failing window call is ignored.
    explicit windowStateGuardC(seCom::dispatchPtrT application);
    // Puts the saved state back on every window whose handle was saved;
    // windows opened since are not touched. Failures are ignored.
    void apply();

    const std::map<long, long>& savedStates() const { return states_; }

private:
    seCom::dispatchPtrT application_;
    std::map<long, long> states_;
};
