// The CAD-neutral measuring object through which the catalog's scripts start
// and end an interactive distance measurement ("cadMeasureProxyC"), and the
// helpers of the catalog's progress display ("progress.factory").
//
// Script methods (called by name):
//   "MeasureDistanceChainStart" (text, int, int, int) -> 1, or the exception
//       "Error in measureDistanceChain" (source "measureDistanceChain",
//       code 1) when the operation fails
//   "MeasureEnd" () -> the measured value
//   "MeasureAbort" (), "MeasureConfigure" () -> 1 when the operation
//       succeeded, else 0
//   "MeasureCallbackHandlerSet" (object) -> 1: the script's callback object,
//       which the measuring object calls by name ("LockUI", "UnlockUI",
//       "MeasureCallbackUpdate", "GetProperty", "SetProperty")
// The operations behind them are implemented by a CAD-specific class; their
// arguments are passed through unchanged.
#pragma once

#include "TeskCadXchg.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"

namespace TeskCadXchg {

class cadMeasureProxyC : public proxyObjectC {
public:
    cadMeasureProxyC() = default;
    ~cadMeasureProxyC() override = default;

    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    // The operations; 0 = success.
    virtual unsigned measureDistanceChainStart(const mzComStringC& text, int a, int b, int c) = 0;
    virtual unsigned measureEnd(mzComVariantC& result) = 0;
    virtual unsigned measureAbort() = 0;
    virtual unsigned measureConfigure() { return 0; }
    // "LockUI" / "UnlockUI" on the callback; the outcome is dropped and both
    // return 0, also without a callback.
    virtual unsigned LockUI();
    virtual unsigned UnlockUI();

    // "MeasureCallbackUpdate" (first, second) on the callback: 0 when the
    // call succeeded; 1 without a callback, and 1 after showing the failure
    // of a failed call.
    unsigned measureCallbackUpdate(mzComStringC first, mzComStringC second);
    // "GetProperty" (name) into value, and "SetProperty" (name, value) on
    // the callback; both return 0 whatever happens.
    unsigned getCallbackProperty(const mzComStringC& name, mzComVariantC& value);
    unsigned setCallbackProperty(const mzComStringC& name, const mzComVariantC& value);

    // The callback stored last ("MeasureCallbackHandlerSet"); empty before.
    const mzIDispatchC& callback() const { return callback_; }
    void setCallback(const mzIDispatchC& callback) { callback_ = callback; }

    // The class record "cadMeasureProxyC" (filled once, on first use).
    static const proxyClassInfoS& classInfo();

private:
    mzIDispatchC callback_;
};

// ---------------------------------------------------------------------------
// The catalog's progress display. The factory is the engine object
// "progress.factory", made anew for each call.

// "CreateProgress" (first, second, third, flag as 0 or 1), respectively
// "CreateMarquee" (): the progress object, or an empty client when the call
// fails (the thread's last exception holds the engine's report) or answers
// no object (the conversion error for the method is recorded as the last
// exception).
mzIDispatchC createProgress(double first, double second, double third, bool flag);
mzIDispatchC createMarquee();
// "SetRange" with one or two numbers and "SetText" with the text; the
// outcome is dropped.
void setProgressRange(mzIDispatchC progress, double value);
void setProgressRange(mzIDispatchC progress, double first, double second);
void setProgressText(mzIDispatchC progress, const mzComStringC& text);

}  // namespace TeskCadXchg
