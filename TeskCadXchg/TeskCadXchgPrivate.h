// What the exchange layer's sources and the placement model's share: the
// source files their records name and the writing of single records on
// "tarvenn.codetrack".
#pragma once

#include "TeskCadCommLog.h"
#include "mzComDispatch.h"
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

// A method call by name whose answer is read as an int without conversion;
// 0 when the call fails or answers no int.
inline int intCall(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments) {
    mzComVariantC result;
    int number = 0;
    if (target.invokeByName(mzComStringC(method), 1, arguments, result) != 0) return 0;
    if (result.getInt(&number) != 0) return 0;
    return number;
}

}  // namespace TeskCadXchg
