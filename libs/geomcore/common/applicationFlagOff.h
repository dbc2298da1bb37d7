// The guard pair around a build that switches the Application's Boolean 29
// off: off writes false and keeps a reference; on writes true (not an
// earlier value) and lets the reference go. The guard calls on when it
// ends, so the property is back to true after every build, also a failed
// one. Shared by the 3D and the 2D builders.
#pragma once

#include "seCall.h"

class applicationFlagOffGuardC {
public:
    applicationFlagOffGuardC() = default;
    ~applicationFlagOffGuardC();
    applicationFlagOffGuardC(const applicationFlagOffGuardC&) = delete;
    applicationFlagOffGuardC& operator=(const applicationFlagOffGuardC&) = delete;

    seCom::dispatchPtrT application;
};

// E_POINTER as _com_error for a null application.
void setApplicationFlagOff(applicationFlagOffGuardC& guard, IDispatch* application);
// Nothing when the guard holds no application; failures of the write are
// swallowed (it runs from destructors).
void setApplicationFlagOn(applicationFlagOffGuardC& guard);
