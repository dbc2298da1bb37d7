// Test exports of the core library stand-in that make its engine call the
// class factories registered with it, as the catalog engine does when it
// creates an object by class ID or lists the classes a module serves.
//
// A test binds them by name from the loaded core library:
//   auto list = reinterpret_cast<tcTestClassFactoryListF>(GetProcAddress(core, "tcTestClassFactoryList"));
#pragma once

#include "tesk/mzBase.h"

// One class reported to the engine's listing callback: the factory interface
// it was reported with (no reference held; compare it, do not call it), the
// class ID and the module path as received.
struct tcListedClassS {
    mzIUnknown* factory;
    mzIIDS classId;
    wchar_t modulePath[2048];
};

extern "C" {

// Calls createInstance(outer, *classId, cell) of every registered class
// factory in registration order until one returns 0, and returns that code;
// 1 when none does or none is registered. A null classId or cell gives 1
// without asking any factory.
typedef unsigned (*tcTestClassFactoryCreateF)(mzIUnknown* outer, const mzIIDS* classId, mzIUnknown** cell);

// Forgets the classes listed before, then calls listClasses of every
// registered class factory with the engine's recording callback and, when
// withCounter is not 0, the engine's change counter. Returns the number of
// factories asked.
typedef int (*tcTestClassFactoryListF)(int withCounter);

// The change counter as the factories left it (0 until one changes it).
typedef int (*tcTestClassFactoryCounterF)();

// The number of classes the last listing reported.
typedef int (*tcTestClassFactoryListedCountF)();

// The class at index of the last listing into out; 0, or 1 (out untouched)
// for an index out of range or a null out.
typedef int (*tcTestClassFactoryListedF)(int index, tcListedClassS* out);

}  // extern "C"
