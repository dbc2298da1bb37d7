// The core library's log service ("getLogService") and the channel record
// through which the add-in writes to it.
#pragma once

#include "tesk/mzBase.h"
#include "tesk/stringService.h"

// One static record per channel, read and written in place by both sides.
// level: -2 until the service has been asked, afterwards the service's
// answer; a record of level L is wanted when level <= L. 100001 lies above
// every record level, so a channel holding it receives nothing.
struct logChannelS {
    int level;
    const char* name;
};

// Operations in slot order; 0..2 are mzIUnknown. Results: 0 success.
// The text of a record is a string cell of the string service.
struct mzILogService : mzIUnknown {
    // Stores the channel's level in the record.
    virtual unsigned fetchLevel(logChannelS* channel) = 0;                                          // 3
    // A message with arguments; the four values are passed on as they are.
    virtual unsigned writeArgs(logChannelS* channel, unsigned level, const char* sourceFile, const char* signature,
                               int line, const void* a1, const void* a2, const void* a3, const void* a4) = 0;  // 4
    // One record.
    virtual unsigned write(logChannelS* channel, unsigned level, const char* sourceFile, const char* signature,
                           int line, const mzStringCellS* text) = 0;                                // 5
    virtual unsigned reserved6() = 0;                                                               // 6
    virtual unsigned reserved7() = 0;                                                               // 7
    virtual unsigned reserved8() = 0;                                                               // 8
    virtual unsigned reserved9() = 0;                                                               // 9
    virtual unsigned reserved10() = 0;                                                              // 10
    // The service forgets the channel.
    virtual unsigned releaseChannel(logChannelS* channel) = 0;                                      // 11
};
