/*
 * Implements the guard pair: off checks the application, keeps it in the guard and writes false to
 * Interactive; on, also run by the destructor, writes true, ignores failures and clears the guard.
 */
#include "applicationFlagOff.h"

#include "solidedge/seDispIds.h"

applicationFlagOffGuardC::~applicationFlagOffGuardC() { setApplicationFlagOn(*this); }

void setApplicationFlagOff(applicationFlagOffGuardC& guard, IDispatch* application) {
    seCom::needObject(application);
    guard.application = application;
    seCom::put(application, solidedge::dispid::application::Interactive, seCom::vbool(false));
}

void setApplicationFlagOn(applicationFlagOffGuardC& guard) {
    if (!guard.application) return;
    try {
        seCom::put(guard.application, solidedge::dispid::application::Interactive, seCom::vbool(true));
    } catch (...) {
    }
    guard.application = nullptr;
}
