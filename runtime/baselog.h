// The baselog: a plain UTF-16LE trace file of the runtime's singletons,
// written without the core library. Off unless the environment variable
// ENABLE_BASELOG names the file; every call reads the variable afresh.
#pragma once

// Appends "[pid][tid] text\n" (pid and tid right-aligned in 10 places).
void baselog_message(const wchar_t* text);

// A singleton record; event 0 instantiated, 1 destroying, anything else
// destroyed. callback is the singleton's destroy callback, whose module's file
// name goes into the record.
void baselog_singleton_changed(const char* typeName, const void* callback, int priority, int event);

// The record of a module's cleanup run.
void baselog_global_cleanup(const wchar_t* modulePath);

// Whether ENABLE_BASELOG is set.
bool baselogEnabled();
