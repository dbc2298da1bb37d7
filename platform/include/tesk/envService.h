// The core library's environment service ("getEnvService").
//
// An environment object is a snapshot of variables, NAME=value: of the
// process environment when it is created, or of a block the caller passes
// (wide "NAME=value" entries, each zero-terminated, the block ending with an
// empty entry). Names are compared ignoring case.
#pragma once

#include "tesk/stringService.h"

typedef void* mzEnvH;

// Operations in slot order; 0..2 are mzIUnknown. Results: 0 success, 1 failure.
struct mzIEnvService : mzIUnknown {
    // A null block takes the process environment.
    virtual unsigned create(const wchar_t* block, mzEnvH* out) = 0;  // 3
    virtual unsigned release(mzEnvH h) = 0;                          // 4
    // The value of the named variable into value: 0 when the snapshot has
    // it, else 1 and value unchanged.
    virtual unsigned lookup(mzEnvH h, const mzStringCellS* name, mzStringCellS* value) = 0;  // 5
    // Whether the snapshot has an entry at index (0 first), with a non-empty
    // value when nonEmpty is set.
    virtual unsigned hasEntry(mzEnvH h, uint8_t nonEmpty, unsigned index, uint8_t* out) = 0;  // 6
};
