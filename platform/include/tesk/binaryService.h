// The core library's binary service ("getBinaryService"): blocks of bytes.
//
// A binary value is one field, the handle of a byte block of this service.
// Its release operation takes the address of the handle and accepts a null
// handle (value classes release whatever the handle holds).
#pragma once

#include "tesk/mzBase.h"

typedef void* mzBinH;

struct mzBinaryCellS {
    mzBinH handle;
};

// Operations in slot order; 0..2 are mzIUnknown. Results: 0 success, 1 failure.
struct mzIBinaryService : mzIUnknown {
    virtual unsigned createEmpty(mzBinH* out) = 0;                                        // 3
    virtual unsigned createCopy(mzBinH source, mzBinH* out) = 0;                          // 4
    virtual unsigned createFromBytes(const void* data, unsigned count, mzBinH* out) = 0;  // 5
    virtual unsigned release(mzBinH* handle) = 0;                                         // 6
    virtual unsigned size(mzBinH h, unsigned* out) = 0;                                   // 7
    virtual unsigned setData(mzBinH h, const void* data, unsigned count) = 0;             // 8
    virtual unsigned data(mzBinH h, const void** out) = 0;                                // 9
    virtual unsigned unused10() = 0;                                                      // 10
    virtual unsigned unused11() = 0;                                                      // 11
    virtual unsigned assign(mzBinH target, mzBinH source) = 0;                            // 12
};
