// The add-in's connection to the catalog engine: start and stop of the
// connection, the check of the services the add-in cannot work without, the
// connection state (the user application, its name and whether it was
// initialised), the announcement of the user application with its start-up
// window, and the display of failures and messages through the engine's
// service framework. Every record goes to the channel "tarvenn.codetrack".
//
// The add-in connects in this order: TeskCadCommInit(1), its application
// scripting object, setUserApplication, TeskCadEnvironmentCheck; it calls
// TeskCadCommTerm last when it disconnects, provided TeskCadCommInit
// returned true.
#pragma once

#include "mzComApiPtr.h"
#include "mzComDispatch.h"
#include "mzComEngine.h"
#include "mzComException.h"
#include "mzComServerState.h"
#include "mzComString.h"

MZ_DECLARE_IID_RECORD(mzIComAppFramework)
MZ_DECLARE_IID_RECORD(mzICharsetConverter)
MZ_INTERFACE_ID(mzIComAppFramework, IID_mzIComAppFramework)
MZ_INTERFACE_ID(mzIComAppMessageIface, IID_mzIComAppMessageIface)
MZ_INTERFACE_ID(mzIComAppMessageIfaceExt, IID_mzIComAppMessageIfaceExt)
MZ_INTERFACE_ID(mzICharsetFactory, IID_mzICharsetFactory)
MZ_INTERFACE_ID(mzICharsetConverter, IID_mzICharsetConverter)

namespace TeskCadComm {

// ---------------------------------------------------------------------------
// Engine connection.

// Starts the engine connection with the mode (the add-in passes 1). True
// only for the call that started the engine: it logs "Engine startup
// complete" and sets the thread marshaller's flag to 1. A call made while
// an earlier start is still counted, or whose start fails, returns false;
// the start stays counted either way, so a later call can succeed only
// after a TeskCadCommTerm has lowered the count again.
bool TeskCadCommInit(int mode);

// Hands the user application back to the framework (flags 128), clears the
// application-initialised flag and stops the connection; true when this
// call shut the engine down.
bool TeskCadCommTerm();

// Asks the catalog framework to quit. False when the engine or its
// framework cannot be reached; true when the framework offers no quit call.
bool TeskCadCommServiceQuit();

// True when both "iface.contextservice" and "iface.configservice" can be
// created; the first one missing is written as "contextservice failed" or
// "configservice failed". Nothing is shown to the user.
bool TeskCadEnvironmentCheck();

// The stored user application (a further reference; empty when none) and
// its name.
mzIDispatchC getUserApplication();
mzComStringC getUserApplicationName();
// Set by a complete setUserApplication, cleared by TeskCadCommTerm.
bool isApplicationInitialised();

// The layer's listener (priority 0): traces the engine's server start and
// end. One static instance is built at load.
class TeskCadCommCleanupC : public mzComServerStateEventC {
public:
    TeskCadCommCleanupC() : mzComServerStateEventC(0) {}
    unsigned serverInit() override;
    unsigned serverDone() override;
};

// ---------------------------------------------------------------------------
// User application registration.

// Announces the user application: hands the application object to the
// framework (flags 0) and connects the catalog's five life-cycle signals to
// it, registers the name and information text, and has the framework
// initialise the application, while a start-up window shows "Quorvane" with
// one dot per completed step. The application is stored first, whatever
// follows; the name once it is registered. True when every step succeeded
// (the application-initialised flag is then set). A null application skips
// the hand-over and the signals.
bool setUserApplication(const mzComPtrT<mzIDispatch>& application, const mzComStringC& name,
                        const mzComStringC& information);

// The reduced announcement: stores the application and its name at once and
// registers the name; no window, hand-over, signals or initialisation.
bool loadEnvironment(const mzComPtrT<mzIDispatch>& application, const char* name, const mzComStringC& information);

// The framework's dispatch once the application is initialised; empty
// before, or when it cannot be reached.
mzIDispatchC getFrameworkDispatch();

// "%d.%d.%d Build %d" of the four numbers.
mzComStringC formatVersionText(int major, int minor, int patch, int build);

// ---------------------------------------------------------------------------
// Exception and message display.

// Shows the exception through the framework: its "mzIComAppMessageIfaceExt"
// receives the exception itself, else its "mzIComAppMessageIface" the
// exception's text. True for a null exception (nothing to show) and when one
// of the two took it; false when neither is reachable.
bool displayException(const mzComPtrT<mzIException>& exception);
// The calling thread's last exception (left in place), shown as above; false
// when there is none ("unknown invoke exception").
bool displayLastInvokeException();
// The text through the framework's "mzIComAppMessageIface"; false when it is
// not reachable.
bool displayMessage(const mzComStringC& text);
// The text converted from one character set to another by the engine's
// "mzICharsetFactory"; 1 when converted, else 0 with the target equal to
// the source.
int convertString(const char* fromCharset, const mzComStringC& source, const char* toCharset, mzComStringC& target);

}  // namespace TeskCadComm
