// The core library's text stream service ("getTextStreamService").
//
// A text stream is made over a string value and starts with a copy of its
// text; writes append at the end, reads take characters from the read
// position on. Note that several operations take the stream's handle second.
#pragma once

#include "tesk/stringService.h"

typedef void* mzTextStreamH;

// Operations in slot order; 0..2 are mzIUnknown. Results: 0 success, 1 failure.
struct mzITextStreamService : mzIUnknown {
    virtual unsigned createOver(mzStrH text, mzTextStreamH* out) = 0;  // 3
    virtual unsigned release(mzTextStreamH* handle) = 0;               // 4
    // Appends the text of a string cell.
    virtual unsigned write(const mzStringCellS* value, mzTextStreamH h) = 0;  // 5
    // The next line (without its line end), at most maxLength characters
    // (0: no limit).
    virtual unsigned readLine(unsigned maxLength, mzTextStreamH h, mzStringCellS* out) = 0;  // 6
    // Everything from the read position on.
    virtual unsigned readAll(mzTextStreamH h, mzStringCellS* out) = 0;  // 7
    // The next count characters (fewer at the end).
    virtual unsigned read(unsigned count, mzTextStreamH h, mzStringCellS* out) = 0;  // 8
    // Appends a zero-terminated 8-bit text.
    virtual unsigned writeText(const char* value, mzTextStreamH h) = 0;  // 9
    // Characters left to read.
    virtual unsigned remaining(mzTextStreamH h, unsigned* out) = 0;  // 10
    virtual unsigned atEnd(mzTextStreamH h, uint8_t* out) = 0;       // 11
};
