// What the library registers while it loads: the scripting proxy classes
// that have a registration event, the view-class registrations per interface
// name and the resulting server-state events per priority. The tables list
// everything the finished library registers; classes that are not built yet
// are rows all the same, so the difference between what is linked and what
// is to come stays visible (each subsystem adds its registration objects to
// its own sources, the rows are here already).
//
// The thread-local slot of the per-thread COM initialisation flag is
// allocated here too, at load, and freed at unload.
#pragma once

#include <cstddef>
#include <map>

struct startupProxyClassS {
    const char* nameSpace;  // as the type information names it, "" for none
    const char* className;
};

struct startupViewInterfaceS {
    const char* interfaceName;
    int registrations;  // registerClass calls under this interface name
};

struct startupEventCountS {
    int priority;
    int count;
};

// Every scripting proxy class with a registration event (priority 80).
const startupProxyClassS* startupProxyClasses(std::size_t* count);
// Whether the class name is one of those.
bool isStartupProxyClass(const char* className);
// The view-class registrations, per interface name.
const startupViewInterfaceS* startupViewInterfaces(std::size_t* count);
// The server-state events the finished library creates at load, by
// descending priority.
const startupEventCountS* startupEventCounts(std::size_t* count);

// The events linked into the module's list now, counted per priority.
std::map<int, int> linkedEventHistogram();

// The slot of the per-thread COM initialisation flag: a heap record of the
// result of the thread's COM initialisation and the thread; its destructor
// calls CoUninitialize when that result was S_OK and it runs on that thread,
// then deletes the record. The slot is allocated on the first call (at
// load) and freed at unload.
unsigned comInitFlagSlot();
// Initialises COM on the calling thread once (apartment threaded) and keeps
// the result in the thread's flag; returns that result.
long ensureThreadComInitialised();

// While the library's load-time objects are being built, the system's
// loader lock is held: no window may be shown then. The start-up unit ends
// that phase; a fatal start-up message raised during it is kept and shown by
// showDeferredStartupError (the module's entry points call it).
bool moduleAttachInProgress();
void endModuleAttach();
// Keeps a fatal start-up message for showDeferredStartupError (the first
// one only).
void keepStartupErrorForLater(const char* text);
// Shows and forgets the kept fatal start-up message, when there is one.
void showDeferredStartupError();
