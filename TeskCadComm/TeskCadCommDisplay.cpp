// Failures of calls into the catalog engine, and messages, are shown by the
// engine's service framework, never by a window of the add-in's own.
#include "TeskCadComm.h"
#include "TeskCadCommPrivate.h"

namespace TeskCadComm {

namespace {

// The text form of an exception: for it and then for each inner exception,
// "\n" + description + "\n" + source.
mzComStringC exceptionText(const mzComPtrT<mzIException>& exception) {
    // The chain text is built the same way for every caller in this file, so what is logged and
    // what the plain message interface shows always match.
    mzComStringC text;
    mzComAppendChainText(exception, text, mzComStringC("\n"), descriptionFirst);
    return text;
}

}  // namespace

bool displayException(const mzComPtrT<mzIException>& exception) {
    static const char* const signature =
        "bool __cdecl TeskCadComm::displayException(const class mzComPtrT<struct mzIException> &)";
    // A null exception returns true at once, with nothing logged and nothing shown.
    if (!exception) return true;
    mzComStringC text = exceptionText(exception);
    // The text is logged at info level before the engine is reached, so it is recorded even when
    // the display below cannot happen.
    commRecord(logLevelInfo, signature, __LINE__, mzComStringC("displayException :") + text);
    mzComPtrT<mzIComEngine> engine;
    mzComPtrT<mzIComAppFramework> framework;
    // When the engine or its framework cannot be reached, the exception has been logged but not
    // shown, and the result is false.
    if (!reachEngine(engine) || !reachServiceFramework(engine.get(), framework)) return false;
    mzComPtrT<mzIComAppMessageIfaceExt> extended;
    // The extended interface is tried first because it takes the exception object itself, plus an
    // empty text, and leaves the formatting to the framework; queryAssign returns 0 on success.
    if (extended.queryAssign(framework.get()) == 0) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
        mzComStringC none;
        extended->showException(exception.get(), none.cell());
        return true;
    }
    // Only when the extended query fails is the plain interface given the flattened chain text.
    mzComPtrT<mzIComAppMessageIface> plain;
    if (plain.queryAssign(framework.get()) == 0) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
        plain->showWindowMessage(text.cell());
        return true;
    }
    // Neither message interface answered the query, so nothing was shown.
    return false;
}

bool displayLastInvokeException() {
    static const char* const signature = "bool __cdecl TeskCadComm::displayLastInvokeException(void)";
    mzComPtrT<mzIException> last = mzComGetLastException();
    // With no recorded last exception there is nothing to display: a fixed record at exception
    // level, and false.
    if (!last) {
        commRecord(logLevelException, signature, __LINE__, mzComStringC("unknown invoke exception"));
        return false;
    }
    // The chain text is built only when the exception level is allowed; displayException then
    // builds it again for its own info record.
    commRecordLazy(logLevelException, signature, __LINE__, [&] { return exceptionText(last); });
    return displayException(last);
}

bool displayMessage(const mzComStringC& text) {
    static const char* const signature = "bool __cdecl TeskCadComm::displayMessage(const class mzComStringC &)";
    commRecordLazy(logLevelTrace, signature, __LINE__, [&] { return mzComStringC("DisplayMessage:") + text; });
    mzComPtrT<mzIComEngine> engine;
    mzComPtrT<mzIComAppFramework> framework;
    mzComPtrT<mzIComAppMessageIface> plain;
    // Only the plain interface is used here, and any failing step gives false before anything is
    // shown.
    if (!reachEngine(engine) || !reachServiceFramework(engine.get(), framework) ||
        plain.queryAssign(framework.get()) != 0)
        return false;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    plain->showWindowMessage(text.cell());
    return true;
}

int convertString(const char* fromCharset, const mzComStringC& source, const char* toCharset, mzComStringC& target) {
    static const char* const signature =
        "int __cdecl TeskCadComm::convertString(const char *,const class mzComStringC &,const char *,class "
        "mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "convertString", logLevelTrace);
    // The target starts as a copy of the source, so the two early failures leave the unconverted
    // text in it together with the result 0.
    target = source;
    mzComPtrT<mzICharsetFactory> factory;
    if (mzComCreateObject(IID_mzICharsetFactory(), IID_mzICharsetFactory(), factory.cell()) != 0 || !factory)
        return 0;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    // A null charset name is passed on as an empty string rather than rejected.
    mzComStringC from(fromCharset ? fromCharset : "");
    mzComStringC to(toCharset ? toCharset : "");
    mzComPtrT<mzICharsetConverter> converter;
    if (factory->createConverter(from.cell(), to.cell(), converter.cell()) != 0 || !converter) return 0;
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("Checkpoint"));
    // Only a conversion that succeeds, after the factory and converter were both obtained, gives
    // 1.
    if (converter->convert(source.cell(), target.cell()) != 0) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("translate fail"));
        return 0;
    }
    return 1;
}

}  // namespace TeskCadComm
