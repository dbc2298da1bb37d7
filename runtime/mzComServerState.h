// Server-state events: objects that announce themselves at construction and
// are called when the catalog server comes up (serverInit) and goes down
// (serverDone). Every event of the module is linked into the module's
// server-state block; the block is handed to the engine when the engine is
// first bound, and the engine runs the events from then on: serverInit by
// descending priority (equal priorities in construction order), serverDone in
// exactly the reverse order.
//
// Priorities in use: 10000 class modules, 100 resource bundles and the
// scripting proxy factory, 90 translation domains, 80 scripting proxy
// classes, 0 plain listeners.
#pragma once

#include "tesk/engineService.h"

class mzComServerStateEventC : public mzServerStateEventBaseC {
public:
    // Stores the priority and links the event at the newest end of the list.
    explicit mzComServerStateEventC(int priority);
    // A new event with the other's priority, linked at the newest end.
    mzComServerStateEventC(const mzComServerStateEventC& other);
    // Moves this event to the newest end with the other's priority, all under
    // one hold of the list lock.
    mzComServerStateEventC& operator=(const mzComServerStateEventC& other);
    // Unlinks the event.
    ~mzComServerStateEventC() override;

    unsigned serverInit() override { return 0; }
    unsigned serverDone() override { return 0; }

    // The last step of every derived constructor: runs serverInit at once when
    // the module's server is starting or started.
    void initIfServerRunning();

    int eventPriority() const { return priority; }
};

// The module's server-state block (the address the engine receives).
mzServerStateBlockS* mzComServerStateBlock();

// The module's own runner over its block; the engine runs the events itself,
// so nothing in the system calls these.
void runServerInit();
void runServerDone();

// Start and stop of the catalog server. Every start that counts raises the
// module's start count, also when it fails; only the start that raises it
// from 0 to 1 asks the engine and can return 0, and only the stop that
// lowers it to 0 withdraws the block, drops the engine and returns 0. The
// count changes under the engine lock; the calls into the engine (the start,
// the events' serverDone, the disconnection) are made without it, so that a
// call of the catalog on another thread still reaches the engine meanwhile.
// Another start or stop waits for the one under way, at most two minutes;
// then it changes nothing (a stop answers 1).
//
// The answers of a start: 0 (counted, and this start started the server),
// mzComStartCountedNotStarted (counted, but this start did not start the
// server: the engine could not be reached or refused the start, or the
// server already runs for an earlier start, which the connection layer
// takes for a failed start too) and mzComStartNotCounted (the wait ran out:
// nothing counted). So every start that answers 0 or
// mzComStartCountedNotStarted needs its stop, and one that answers
// mzComStartNotCounted must have none.
inline constexpr unsigned mzComStartCountedNotStarted = 1;
inline constexpr unsigned mzComStartNotCounted = 2;
unsigned mzComStartServer(unsigned mode);
unsigned mzComStopServer();
