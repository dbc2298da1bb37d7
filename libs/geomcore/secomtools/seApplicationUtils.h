// Small services around the running CAD application that the builders, the
// placement code and the shell share: two guards that switch a Boolean
// property of the Application off for the length of a build, the text shown
// to the user, the pump of waiting window messages, the mouse placement of a
// file, the add-in's own translated texts, the assembly environment test and
// the attachment to a running application.
#pragma once

#include <windows.h>

#include "mzComString.h"
#include "seCall.h"

// Saves the Application's Boolean 18 and writes the value; the destructor
// writes the saved value back. A null application changes and restores
// nothing; a failing read or write raises _com_error from the constructor.
class applicationFlagGuardC {
public:
    applicationFlagGuardC(bool value, seCom::dispatchPtrT application);
    ~applicationFlagGuardC();
    applicationFlagGuardC(const applicationFlagGuardC&) = delete;
    applicationFlagGuardC& operator=(const applicationFlagGuardC&) = delete;

private:
    VARIANT_BOOL saved_ = VARIANT_FALSE;
    seCom::dispatchPtrT application_;
};

// Saves the Application's Boolean 44 and writes false; the destructor writes
// the saved value back. Failures are swallowed: a guard whose read failed
// holds no value and restores nothing.
class applicationFlag44GuardC {
public:
    explicit applicationFlag44GuardC(const seCom::dispatchPtrT& application);
    ~applicationFlag44GuardC();
    applicationFlag44GuardC(const applicationFlag44GuardC&) = delete;
    applicationFlag44GuardC& operator=(const applicationFlag44GuardC&) = delete;

private:
    seCom::dispatchPtrT application_;
    long saved_ = 0;
    bool read_ = false;
};

// Calls 94, then writes the text into 46; the HRESULT of the write. A null
// application or a failed write raises _com_error.
HRESULT setStatusText(IDispatch* application, const mzComStringC& text);
// Dispatches every message waiting in the calling thread's queue. A WM_QUIT
// ends the pump and is posted again with its exit code, so that the
// thread's message loop still sees it.
void pumpMessages();
// Prompts the user and drags the file out: 1 dropped with the copy effect,
// 2 with the move effect, 0 otherwise.
int placeFileByMouse(IDispatch* application, const mzComStringC& fileName);
// The text translated in the add-in's domain "velarix".
void translateAddinString(mzComStringC& out, const char* text);
mzComStringC translateAddinString(const char* text);
// The same for a text beyond ASCII (the 8-bit form is the system's code page).
mzComStringC translateAddinString(const wchar_t* text);
// Exactly "Assembly" or "DMAssembly".
bool isAssemblyEnvironment(const mzComStringC& environment);
// Attaches to the running application (started when startIfMissing and
// none runs): 1 attached, 0 none, -1 the program id is not registered.
int connectSolidEdgeApplication(seCom::dispatchPtrT& out, int startIfMissing);
// The Application the add-in was connected to when it is connected (with
// several CAD windows open, the running object table may answer another
// one); otherwise the running application's Application interface from the
// running object table, without starting one: null when none runs or the
// program id is not registered; a running object without the interface
// raises.
seCom::dispatchPtrT runningApplication();
// The add-in's connection sets the Application it was connected to (taking a
// reference, dropping an earlier one); its disconnection forgets it again,
// only when it is still that one.
void setConnectedApplication(IDispatch* application);
void forgetConnectedApplication(IDispatch* application);
