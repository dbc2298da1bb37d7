// Records that the stand-ins hand to their callers: the log service's record
// as its test export "tcTestLogRecord" fills it, a receiver that collects
// the wide text a string service writes, and the exit code of a call into
// the engine of a library already detached.
#pragma once

#include <string>

#include "tesk/mzBase.h"

// The exit code with which the core library stand-in ends a process that
// calls its engine after the library was detached from the exiting process.
constexpr unsigned tcCallAfterExitDetachCode = 77;

// A record of the stand-in log service. The texts stay valid until the
// records are cleared ("tcTestLogClear").
struct tcLogRecordS {
    const char* channel;
    unsigned level;
    const char* sourceFile;
    const char* signature;
    int line;
    const char* text;
};
typedef int (*tcTestLogRecordCountF)();
// The record at index into out: 0, or 1 (out untouched) out of range.
typedef int (*tcTestLogRecordF)(int index, tcLogRecordS* out);

// Collects what a string service writes through mzIWCharReceiver. Lives on
// its user's stack: it answers only for itself and does not count references.
struct tcWideTextS final : mzIWCharReceiver {
    std::wstring text;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell || !(id.equalsName("mzIUnknown") || id.equalsName("mzIWCharReceiver"))) return 1;
        if (*cell) (*cell)->Release();
        *cell = this;
        return 0;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned receive(const wchar_t* chars, int count) override {
        if (chars && count > 0) text.append(chars, size_t(count));
        return 0;
    }
};
