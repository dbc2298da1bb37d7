// The core library's data stream service ("getDataStreamService"):
// sequential readers and writers of typed values.
//
// A stream holds a byte content and a read position. A stream made over a
// binary value starts with a copy of its bytes; writes append at the end,
// reads take values from the read position on. Each value is written with a
// kind tag, so a read of another kind than the next value fails. A failed
// read leaves the value unchanged and makes the status "all reads so far
// succeeded" false for the rest of the stream's life.
#pragma once

#include "tesk/binaryService.h"
#include "tesk/pathService.h"
#include "tesk/stringService.h"

typedef void* mzStreamH;

// Operations in slot order; 0..2 are mzIUnknown. Reads are the odd numbers
// from 7 to 21, writes the even numbers from 8 to 22. Results: 0 success,
// 1 failure.
struct mzIDataStreamService : mzIUnknown {
    virtual unsigned createEmpty(mzStreamH* out) = 0;                 // 3
    virtual unsigned createOver(mzBinH content, mzStreamH* out) = 0;  // 4
    virtual unsigned release(mzStreamH* handle) = 0;                  // 5
    virtual unsigned content(mzStreamH h, mzBinH* out) = 0;           // 6
    // Handle values: the value is read into the object behind its handle.
    virtual unsigned readString(mzStreamH h, mzStrH value) = 0;   // 7
    virtual unsigned writeString(mzStreamH h, mzStrH value) = 0;  // 8
    virtual unsigned readBinary(mzStreamH h, mzBinH value) = 0;   // 9
    virtual unsigned writeBinary(mzStreamH h, mzBinH value) = 0;  // 10
    virtual unsigned readPath(mzStreamH h, mzPathH value) = 0;    // 11
    virtual unsigned writePath(mzStreamH h, mzPathH value) = 0;   // 12
    // Scalar values, by address.
    virtual unsigned readInt(mzStreamH h, int32_t* value) = 0;          // 13
    virtual unsigned writeInt(mzStreamH h, const int32_t* value) = 0;   // 14
    virtual unsigned readUInt(mzStreamH h, uint32_t* value) = 0;        // 15
    virtual unsigned writeUInt(mzStreamH h, const uint32_t* value) = 0; // 16
    virtual unsigned readInt64(mzStreamH h, int64_t* value) = 0;        // 17
    virtual unsigned writeInt64(mzStreamH h, const int64_t* value) = 0; // 18
    virtual unsigned readBool(mzStreamH h, bool* value) = 0;            // 19
    virtual unsigned writeBool(mzStreamH h, const bool* value) = 0;     // 20
    virtual unsigned readDouble(mzStreamH h, double* value) = 0;        // 21
    virtual unsigned writeDouble(mzStreamH h, const double* value) = 0; // 22
    // Status tests: every read so far succeeded; the read position is at
    // the end of the content; the content is empty.
    virtual unsigned isOk(mzStreamH h, uint8_t* out) = 0;     // 23
    virtual unsigned atEnd(mzStreamH h, uint8_t* out) = 0;    // 24
    virtual unsigned isEmpty(mzStreamH h, uint8_t* out) = 0;  // 25
};
