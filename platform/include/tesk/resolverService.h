// The core library's resolver service ("getResolverService"): expands
// variable references ($NAME, $(NAME), ${NAME}, %NAME%) in a text.
#pragma once

#include "tesk/stringService.h"

// Variable sources of a resolve (a mask; the add-in passes all six, 63).
enum mzResolverSourceE : unsigned {
    mzResolveOsTable = 0x01,
    mzResolveUserRegistry = 0x02,
    mzResolveMachineRegistry = 0x04,
    mzResolveSystem = 0x08,
    mzResolveStartEnv = 0x10,
    mzResolveOverride = 0x20,
    mzResolveAllSources = 0x3f,
};

// Operations in slot order; 0..2 are mzIUnknown. Results: 0 success, 1 failure.
struct mzIResolverService : mzIUnknown {
    // result receives text with every reference that a selected source
    // knows replaced by its value; unknown references stay as written.
    virtual unsigned resolve(const mzStringCellS* text, mzStringCellS* result, unsigned sources) = 0;  // 3
    virtual unsigned unused4(void* pointer, unsigned number) = 0;  // 4
    virtual unsigned unused5(void* pointer, unsigned number) = 0;  // 5
};
