// What the add-in object shares with the rest of the add-in: the pointer to
// the one add-in object, the events-enabled flag, the option reader and the
// add-in's log records. The add-in object itself is declared in seAddIn.h.
#pragma once

#include <windows.h>

#include "atlbase.h"
#include "comEntryGuard.h"
#include "mzComString.h"
#include "proxyAutoTypeCast.h"
#include "seCall.h"

class CSEAddIn;
struct OccurrenceProps;

// The one add-in object: set by its constructor, cleared by its destructor.
extern CSEAddIn* currentAddIn;
// The Solid Edge event handlers do nothing while it is 0; 1 at load and
// again whenever an add-in object is constructed.
extern unsigned char eventsEnabled;
unsigned char getEventsEnabled();
void setEventsEnabled(unsigned char value);

// The Application of the current add-in object (a new reference; null
// without an add-in object or before its connection).
seCom::dispatchPtrT currentApplication();

// The file that the next place-part event of Solid Edge receives, with the
// occurrence options in its two flags; empty when none is pending.
extern OccurrenceProps pendingPlacement;
// Places the file into the active assembly through Solid Edge's place-part
// command.
void InsertPartInActiveAssembly(mzComStringC& fileName, seCom::dispatchPtrT application, OccurrenceProps props);
// The current add-in object.
CSEAddIn* getCurrentAddIn();

// Raises a failing HRESULT as a COM error reported under the interface.
void raiseOnFailure(HRESULT hr, const IID& iid);

// The option of the module "velarix" as text; the default when the
// configuration does not hold it.
mzComStringC GetGlobalOptionWithDefault(const mzComStringC& section, const mzComStringC& key,
                                        const mzComStringC& defaultValue);

// A record of the add-in on the channel "tarvenn.codetrack" when the channel
// lets the level through (5000 traces, 40000 errors).
void addinLog(int level, const char* sourceFile, const char* signature, int line, const mzComStringC& text);
#define ADDIN_LOG(level, text) addinLog((level), "dmaddin", __func__, __LINE__, (text))

// The text of the error record of a failure that ended the entry: "exception
// in " + the entry's name + ": " + what it was (a failed scripting call's
// description, a COM error's code, ...). Called from inside the guard's
// handler.
mzComStringC entryFailureText(const char* where);

// Runs a method Solid Edge calls, behind the COM entry guard both add-ins
// share: a COM error ends it with its HRESULT, any other exception with
// E_FAIL, each with an error record (level 40000) naming the entry; nothing
// leaves the method.
template <class F>
HRESULT solidEdgeEntry(const char* where, F&& body) noexcept {
    return comEntryGuardT(body, [where](HRESULT) { addinLog(40000, "dmaddin", where, 0, entryFailureText(where)); });
}
