// The core library's file service ("getFileService"): a file object made
// from a file name, opened and closed through the service.
#pragma once

#include "tesk/stringService.h"

typedef void* mzFileH;

// File open modes of the file service (operation 7).
enum mzFileModeE : unsigned {
    mzFileRead = 1,
    mzFileWrite = 2,    // created anew, or emptied when it exists
    mzFileAppend = 4,   // created when missing, written at its end
};

// Operations in slot order; 0..2 are mzIUnknown.
struct mzIFileService : mzIUnknown {
    virtual unsigned createEmpty(mzFileH* out) = 0;                                   // 3
    virtual unsigned createFromName(const mzStringCellS* name, mzFileH* out) = 0;      // 4
    virtual unsigned release(mzFileH* handle) = 0;                                    // 5
    virtual unsigned exists(mzFileH h, uint8_t* out) = 0;                             // 6
    virtual unsigned open(unsigned mode, mzFileH h, uint8_t* out) = 0;                // 7
    virtual unsigned close(mzFileH h) = 0;                                            // 8
    virtual unsigned isOpen(mzFileH h, uint8_t* out) = 0;                             // 9
    virtual unsigned atEnd(mzFileH h, uint8_t* out) = 0;                              // 10
};
