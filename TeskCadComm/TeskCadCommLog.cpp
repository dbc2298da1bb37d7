/*
 * Carries out the trace records declared in the log header on the "tarvenn.codetrack" channel.
 * Every writer first gets the channel from codetrackChannel, which fetches its level while it
 * still reads -2, and checks the level before it builds any text. The two logFrameC constructors
 * share open, which makes a heap copy of the text only when the entry record is due; the
 * destructor writes the leave record and frees that copy. logCall and logExceptionIn each write a
 * single record and treat a null call text as empty.
 */
#include "TeskCadCommLog.h"

logChannelS& codetrackChannel() {
    // -2 marks a level that has not been fetched; the fetch is tried again on every call for as
    // long as the level still reads -2.
    if (logChannelCodetrack.level == -2) logChannelFetchLevel(logChannelCodetrack);
    return logChannelCodetrack;
}

logFrameC::logFrameC(const char* sourceFile, const char* signature, int line, const mzComStringC& text, int level)
    : sourceFile_(sourceFile), signature_(signature), line_(line), text_(nullptr), level_(level) {
    open([&] { return new mzComStringC(text); });
}

logFrameC::logFrameC(const char* sourceFile, const char* signature, int line, const char* text, int level)
    : sourceFile_(sourceFile), signature_(signature), line_(line), text_(nullptr), level_(level) {
    open([&] { return new mzComStringC(text ? text : ""); });
}

template <class TextF>
void logFrameC::open(TextF&& makeText) {
    // When the level is refused here, text_ stays null, so the destructor writes the bare "Leave
    // Frame" and its delete does nothing.
    if (!logChannelAllows(codetrackChannel(), level_)) return;
    text_ = makeText();
    // The level is checked again after the copy is made; if it is refused at this point, the copy
    // is kept but no entry record is written.
    if (logChannelAllows(codetrackChannel(), level_))
        logChannelWrite(codetrackChannel(), unsigned(level_), sourceFile_, signature_, line_,
                        mzComStringC("Enter Frame ") + *text_);
}

logFrameC::~logFrameC() {
    // The leave record depends only on the level at destruction, so a frame can write a leave
    // record without an entry record, or the other way round.
    if (logChannelAllows(codetrackChannel(), level_)) {
        mzComStringC text = text_ ? mzComStringC("Leave Frame ") + *text_ : mzComStringC("Leave Frame");
        logChannelWrite(codetrackChannel(), unsigned(level_), sourceFile_, signature_, line_, text);
    }
    delete text_;
}

void logCall(const char* sourceFile, const char* signature, int line, int leaving, const char* callText, int level) {
    logChannelS& channel = codetrackChannel();
    if (!logChannelAllows(channel, level)) return;
    // Any non-zero leaving value selects "Leave Call "; for example, leaving 1 with "open" gives
    // "Leave Call open".
    mzComStringC text = mzComStringC(leaving ? "Leave Call " : "Enter Call ") + (callText ? callText : "");
    logChannelWrite(channel, unsigned(level), sourceFile, signature, line, text);
}

void logExceptionIn(const char* sourceFile, const char* signature, int line, const char* callText) {
    logChannelS& channel = codetrackChannel();
    if (!logChannelAllows(channel, logLevelException)) return;
    logChannelWrite(channel, unsigned(logLevelException), sourceFile, signature, line,
                    mzComStringC("Exception in ") + (callText ? callText : ""));
}

mzComStringC copyString(const mzComStringC& text) { return mzComStringC(text); }

// Radix 10, so 42 gives "42".
mzComStringC numberToString(unsigned number) { return mzComStringC::number(number, 10); }
