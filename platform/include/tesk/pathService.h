// The core library's path service ("getPathService").
//
// A path value is one field, the handle of a path object of the path
// service. Texts cross the interface as string cells (mzStringCellS, the
// layout of a string value), passed by address; out texts are written into
// the string the caller passes. Extensions are texts without the dot.
//
// The service object may also answer "mzIPathService2", which adds release,
// copy, assignment and the temporary names (21 to 25). Without it nothing
// releases a handle, so a service that hands out releasable handles offers it.
#pragma once

#include "tesk/stringService.h"

typedef void* mzPathH;

struct mzPathCellS {
    mzPathH handle;
};

// Operations in slot order; 0..2 are mzIUnknown. Tests write a byte (1 true,
// 0 false). Results: 0 success, 1 failure.
struct mzIPathService : mzIUnknown {
    virtual unsigned createFromText(const mzStringCellS* text, mzPathH* out) = 0;    // 3
    virtual unsigned clearAt(mzPathH* handle) = 0;                                  // 4
    virtual unsigned exists(mzPathH h, uint8_t* out) = 0;                           // 5
    virtual unsigned isFile(mzPathH h, uint8_t* out) = 0;                           // 6
    virtual unsigned isDirectory(mzPathH h, uint8_t* out) = 0;                      // 7
    virtual unsigned isAbsolute(mzPathH h, uint8_t* out) = 0;                       // 8
    virtual unsigned isReadOnly(mzPathH h, uint8_t* out) = 0;                       // 9
    virtual unsigned text(mzPathH h, mzStringCellS* out) = 0;                       // 10
    virtual unsigned join(mzPathH h, const mzStringCellS* relative, mzPathH* out) = 0;  // 11
    virtual unsigned extension(mzPathH h, mzStringCellS* out) = 0;                  // 12
    virtual unsigned setExtension(mzPathH h, const mzStringCellS* extension) = 0;   // 13
    virtual unsigned removeFile(mzPathH h, uint8_t* out) = 0;                       // 14
    virtual unsigned copyTo(mzPathH h, const mzStringCellS* target, uint8_t* out) = 0;  // 15
    virtual unsigned makeDirectory(mzPathH h, uint8_t* out) = 0;                    // 16
    virtual unsigned directory(mzPathH h, mzPathH* out) = 0;                        // 17
    virtual unsigned fileName(mzPathH h, mzStringCellS* out) = 0;                   // 18
    virtual unsigned baseName(mzPathH h, mzStringCellS* out) = 0;                   // 19
    virtual unsigned normalized(mzPathH h, mzPathH* out) = 0;                       // 20
};

// The second path interface ("mzIPathService2").
struct mzIPathService2 : mzIPathService {
    virtual unsigned release(mzPathH h) = 0;                                        // 21
    virtual unsigned createCopy(mzPathH source, mzPathH* out) = 0;                  // 22
    virtual unsigned assign(mzPathH target, mzPathH source) = 0;                    // 23
    virtual unsigned setTempFileName(mzPathH h, const mzStringCellS* prefix,
                                     const mzStringCellS* extension) = 0;           // 24
    virtual unsigned setTempDirectory(mzPathH h) = 0;                               // 25
};
