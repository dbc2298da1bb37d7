// What the placement handles share: the traced body of an operation
// ("Enter Call " / "Leave Call " with the operation's text at level 5000,
// "Exception in " at 40000 for an exception that passes), the call by name
// on the catalog's object and the conversions of its answer.
#pragma once

#include "TeskCadXchgPrivate.h"
#include "mzComVariant.h"

namespace TeskCadXchg {

// Runs the body inside the call trace; 0.
template <class F>
unsigned placementTrace(const char* source, const char* signature, int line, const char* text, F&& body) {
    logTracedCallT(source, signature, line, text, logLevelTrace, [&]() -> void { body(); });
    return 0;
}

// One method call by name; the answer as the object left it (empty when
// the call fails, the failure left in the thread's last-exception slot).
inline mzComVariantC askPlacementObject(const mzIDispatchC& target, const char* method,
                                        const mzComVariantArrayC& arguments) {
    mzComVariantC answer;
    target.invokeByName(mzComStringC(method), 1, arguments, answer);
    return answer;
}

// The answer converted into out; out unchanged when it does not convert.
inline void askConverted(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments,
                         mzComStringC& out) {
    askPlacementObject(target, method, arguments).toString(&out);
}
inline void askConverted(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments,
                         int& out) {
    askPlacementObject(target, method, arguments).toInt(&out);
}

// The dispatch of an answer holding an object; null otherwise.
inline mzComPtrT<mzIDispatch> dispatchOfAnswer(const mzComVariantC& answer) {
    mzComPtrT<mzIDispatch> dispatch;
    mzComPtrT<mzIUnknown> object;
    if (answer.toObject(&object) == 0 && object) dispatch.queryAssign(object);
    return dispatch;
}

// The single argument of the adding calls: the handle's object asked for
// "mzIUnknown", as an object value (one holding no object for a null one).
inline mzComVariantArrayC objectArgument(const mzIDispatchC& dispatch) {
    mzComVariantArrayC arguments;
    arguments.appendObject(dispatch.get());
    return arguments;
}

inline mzComVariantArrayC intArgument(int value) {
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(value));
    return arguments;
}

inline mzComVariantArrayC textArgument(const mzComStringC& value) {
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(value));
    return arguments;
}

}  // namespace TeskCadXchg
