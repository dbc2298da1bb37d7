// Trace records of the connection layer on the channel "tarvenn.codetrack":
// the frame guard logFrameC ("Enter Frame " / "Leave Frame "), the call
// records ("Enter Call " / "Leave Call ... -> result") and the traced-call
// helpers that put a function body inside either convention.
#pragma once

#include <type_traits>
#include <utility>

#include "mzComLog.h"
#include "mzComString.h"

// The channel record of the layer, with its level fetched when still -2.
logChannelS& codetrackChannel();

// Scope guard of a traced scope. On construction it writes "Enter Frame "
// + text, on destruction "Leave Frame " + text, each only when the channel
// lets the guard's level through at that moment. When the level is not let
// through at construction, no copy of the text is made and the leave record
// reads "Leave Frame" alone. The guard keeps its own copy of the text.
class logFrameC {
public:
    logFrameC(const char* sourceFile, const char* signature, int line, const mzComStringC& text, int level);
    // The same; the text is turned into a string only when a record is due.
    logFrameC(const char* sourceFile, const char* signature, int line, const char* text, int level);
    ~logFrameC();
    logFrameC(const logFrameC&) = delete;
    logFrameC& operator=(const logFrameC&) = delete;

private:
    template <class TextF>
    void open(TextF&& makeText);

    const char* sourceFile_;
    const char* signature_;
    int line_;
    mzComStringC* text_;
    int level_;
};

// "Enter Call " + text (leaving 0) or "Leave Call " + text (leaving not 0),
// when the channel allows the level.
void logCall(const char* sourceFile, const char* signature, int line, int leaving, const char* callText, int level);

// A copy of the string; the decimal text of the number.
mzComStringC copyString(const mzComStringC& text);
mzComStringC numberToString(unsigned number);

// The text of a call's result: a string is itself, a bool "0" or "1", an
// integer its decimal text, anything else "unknown".
inline mzComStringC callResultText(const mzComStringC& value) { return copyString(value); }
inline mzComStringC callResultText(bool value) { return mzComStringC(value ? "1" : "0"); }
inline mzComStringC callResultText(int value) { return mzComStringC::number(value, 10); }
inline mzComStringC callResultText(unsigned value) { return numberToString(value); }
inline mzComStringC callResultText(long value) { return mzComStringC::number(int64_t(value), 10); }
template <class T>
mzComStringC callResultText(const T&) {
    return mzComStringC("unknown");
}

// When the channel allows the level, writes "Leave Call " + callText + " -> "
// + the result's text; returns the result.
template <class T>
const T& logLeaveCallT(const T& result, const char* sourceFile, const char* signature, int line, const char* callText,
                       int level) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) {
        mzComStringC text = mzComStringC("Leave Call ") + callText + " -> " + callResultText(result);
        logChannelWrite(channel, unsigned(level), sourceFile, signature, line, text);
    }
    return result;
}

// Writes "Exception in " + callText at 40000 when the channel allows it.
void logExceptionIn(const char* sourceFile, const char* signature, int line, const char* callText);

// A traced body in the frame convention: when the channel allows the level
// and the thread's trace toggle flips on, the body runs inside a frame guard
// with the toggle flipped back (so traced calls inside it trace too); an
// exception leaving the body writes "Exception in " + text at 40000 and goes
// on unchanged. Otherwise the body just runs.
template <class F>
decltype(auto) logTracedFrameT(const char* sourceFile, const char* signature, int line, const char* text, int level,
                               F&& body) {
    if (!logChannelAllows(codetrackChannel(), level) || !toggleThreadTraceFlag()) return std::forward<F>(body)();
    logFrameC frame(sourceFile, signature, line, text, level);
    toggleThreadTraceFlag();
    try {
        return std::forward<F>(body)();
    } catch (...) {
        logExceptionIn(sourceFile, signature, line, text);
        throw;
    }
}

// The same in the call convention: "Enter Call " + text before the body and
// "Leave Call " + text + " -> " + the result's text after it.
template <class F>
decltype(auto) logTracedCallT(const char* sourceFile, const char* signature, int line, const char* text, int level,
                              F&& body) {
    typedef decltype(std::forward<F>(body)()) resultT;
    if (!logChannelAllows(codetrackChannel(), level) || !toggleThreadTraceFlag()) return std::forward<F>(body)();
    logCall(sourceFile, signature, line, 0, text, level);
    toggleThreadTraceFlag();
    try {
        if constexpr (std::is_void_v<resultT>) {
            std::forward<F>(body)();
            logCall(sourceFile, signature, line, 1, text, level);
        } else {
            resultT result = std::forward<F>(body)();
            logLeaveCallT(result, sourceFile, signature, line, text, level);
            return result;
        }
    } catch (...) {
        logExceptionIn(sourceFile, signature, line, text);
        throw;
    }
}
