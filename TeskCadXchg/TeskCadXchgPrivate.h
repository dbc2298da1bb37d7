// What the exchange layer's sources share: the source files their records
// name and the writing of single records on "tarvenn.codetrack".
#pragma once

#include "TeskCadCommLog.h"
#include "mzComLog.h"
#include "mzComString.h"

namespace TeskCadXchg {

extern const char* const kXchgSource;         // "TeskCadXchg\TeskCadXchg"
extern const char* const kXchgRTSource;       // "TeskCadXchg\TeskCadXchgRT"
extern const char* const kXchgMeasureSource;  // "TeskCadXchg\TeskCadXchgMeasure"

// One record when the channel allows the level.
inline void xchgRecord(const char* source, int level, const char* signature, int line, const mzComStringC& text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), source, signature, line, text);
}
inline void xchgRecord(const char* source, int level, const char* signature, int line, const char* text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level))
        logChannelWrite(channel, unsigned(level), source, signature, line, mzComStringC(text));
}
// The same with the text built only when the record is due.
template <class TextF>
void xchgRecordLazy(const char* source, int level, const char* signature, int line, TextF&& makeText) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), source, signature, line, makeText());
}

}  // namespace TeskCadXchg
