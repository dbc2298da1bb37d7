// The measuring object and the progress helpers.
#include "TeskCadXchgMeasure.h"

#include "TeskCadXchgPrivate.h"
#include "mzComEngine.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"

namespace TeskCadXchg {

namespace {

// Registers the class with the proxy factory at every server start.
proxyAutoRegisterT<cadMeasureProxyC> registerCadMeasureProxy;

// The stubs receive their object as an untyped pointer; this reads it back as the measuring
// object, so it must only be given the target that the method table's owner passes in.
cadMeasureProxyC* measureOf(void* target) { return static_cast<cadMeasureProxyC*>(target); }

// The cast function of the class record: it turns a generic proxy object into this class, so the
// proxy layer can reach the stubs' object.
void* castToMeasure(proxyObjectC* object) { return static_cast<cadMeasureProxyC*>(object); }

// The argument as an int: its value resolved, then converted when the call
// permits conversions, else taken only when it is an int already.
int argumentToInt(proxyAutoTypeCastC& argument, bool conversionAllowed) {
    mzComVariantC resolved;
    // An argument whose value cannot be resolved raises the type-cast exception, so no stub ever
    // runs an operation with an unresolved argument.
    if (argument.value.resolveValue(resolved) != 0) throwTypeCastException();
    int value = 0;
    // toInt may convert another variant type into an int, while getInt fails unless the value is
    // an int already; either failure raises the type-cast exception.
    if ((conversionAllowed ? resolved.toInt(&value) : resolved.getInt(&value)) != 0) throwTypeCastException();
    return value;
}

// The stubs of the method table. Without an object they only give their
// type list (result first).
void chainStartStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                    bool conversionAllowed) {
    // The type list is filled before the object check, so a call without an object still learns
    // the signature: int result, then one text and three ints.
    types = proxyTypeListOf<int, mzComStringC, int, int, int>();
    if (!target) return;
    mzComStringC text = arguments.arg(0).toString(conversionAllowed);
    int a = argumentToInt(arguments.arg(1), conversionAllowed);
    int b = argumentToInt(arguments.arg(2), conversionAllowed);
    int c = argumentToInt(arguments.arg(3), conversionAllowed);
    // Any nonzero status of the operation becomes a script exception, so the result is set to 1
    // only when the operation succeeded.
    if (measureOf(target)->measureDistanceChainStart(text, a, b, c) != 0)
        throwProxyExecuteException(mzComStringC("Error in measureDistanceChain"), mzComStringC("measureDistanceChain"),
                                   1);
    result.setInt(1);
}

void measureEndStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    // The result is a variant and there are no parameters.
    types = proxyTypeListOf<mzComVariantC>();
    if (!target) return;
    mzComVariantC value;
    // Because the status is dropped, the script receives whatever the operation left in value,
    // even when the operation failed.
    measureOf(target)->measureEnd(value);  // the status is not examined
    result.value = value;
}

// A member function with no arguments that returns a status; it lets one template serve both
// MeasureAbort and MeasureConfigure.
typedef unsigned (cadMeasureProxyC::*operationF)();

template <operationF Operation>
void operationStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    // The status convention is turned around for scripts: status 0 gives 1, and any nonzero
    // status, for example 5, gives 0.
    if (target) result.setInt((measureOf(target)->*Operation)() == 0 ? 1 : 0);
}

void callbackSetStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                     bool conversionAllowed) {
    // The result is an int and the single parameter is a dispatch object.
    types = proxyTypeListOf<int, mzComPtrT<mzIDispatch>>();
    if (!target) return;
    mzComPtrT<mzIDispatch> callback = arguments.arg(0).toDispatchPtr(conversionAllowed);
    // The new object replaces any earlier callback; every later LockUI, UnlockUI, update and
    // property call goes to it.
    measureOf(target)->setCallback(mzIDispatchC(callback));
    result.setInt(1);
}

// A call on the callback whose outcome is dropped.
void callQuietly(const mzIDispatchC& callback, const char* method, const mzComVariantArrayC& arguments,
                 mzComVariantC& result) {
    // When the callback is empty, nothing is called and result keeps its previous value.
    if (callback) callback.invokeByName(mzComStringC(method), 1, arguments, result);
}

// A method call answering an object: the object when the call succeeds and
// answers one that is a dispatch; else an empty client (a result that is no
// such object records the conversion error for the method).
mzIDispatchC callForObject(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments) {
    mzComVariantC result;
    // When the call fails, the result is an empty client; the report that invokeByName left behind
    // is not touched here.
    if (target.invokeByName(mzComStringC(method), 1, arguments, result) != 0) return mzIDispatchC();
    mzComPtrT<mzIDispatch> object;
    // The result is taken only when it holds a dispatch object.
    if (!dispatchTakeResult(result, object)) {
        mzIDispatchC::setReturnConversionError(mzComStringC(method), nullptr);
        return mzIDispatchC();
    }
    return mzIDispatchC(object);
}

mzIDispatchC progressFactory() {
    mzComPtrT<mzIDispatch> factory;
    // The creation status is not checked, so the factory is whatever the creation left behind.
    mzComCreateObjectByName("progress.factory", factory);
    return mzIDispatchC(factory);
}

// The values become variant arguments in the given order; for example, {0, 100} gives two double
// arguments.
mzComVariantArrayC numbers(std::initializer_list<double> values) {
    mzComVariantArrayC list;
    for (double value : values) list.append(mzComVariantC(value));
    return list;
}

}  // namespace

const proxyClassInfoS& cadMeasureProxyC::classInfo() {
    // The list of base records ends in a null entry; the only base is proxyObjectC.
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // Each entry names a script method with its argument count and its stub; the table ends at the
    // null entry.
    static const proxyMethodEntryS methods[] = {
        {"MeasureDistanceChainStart", proxyKindCall, 4, &chainStartStub},
        {"MeasureEnd", proxyKindCall, 0, &measureEndStub},
        {"MeasureAbort", proxyKindCall, 0, &operationStub<&cadMeasureProxyC::measureAbort>},
        {"MeasureCallbackHandlerSet", proxyKindCall, 1, &callbackSetStub},
        {"MeasureConfigure", proxyKindCall, 0, &operationStub<&cadMeasureProxyC::measureConfigure>},
        {nullptr, 0, 0, nullptr},
    };
    // As a function-local static, the record is built on the first call and shared by every later
    // one.
    static const proxyClassInfoS info = {"cadMeasureProxyC", &castToMeasure, bases, methods, nullptr, 0, nullptr};
    return info;
}

unsigned cadMeasureProxyC::LockUI() {
    // The lambda runs inside a traced call at trace level; its answer is always 0, whether or not
    // there is a callback.
    return logTracedCallT(kXchgMeasureSource, "virtual unsigned int __cdecl TeskCadXchg::cadMeasureProxyC::LockUI(void)",
                          __LINE__, "LockUI()", logLevelTrace, [&]() -> unsigned {
                              mzComVariantC ignored;
                              // The callback is called with no arguments, and its outcome is
                              // dropped.
                              callQuietly(callback_, "LockUI", mzComVariantArrayC(), ignored);
                              return 0;
                          });
}

unsigned cadMeasureProxyC::UnlockUI() {
    return logTracedCallT(kXchgMeasureSource,
                          "virtual unsigned int __cdecl TeskCadXchg::cadMeasureProxyC::UnlockUI(void)", __LINE__,
                          "UnlockUI()", logLevelTrace, [&]() -> unsigned {
                              mzComVariantC ignored;
                              callQuietly(callback_, "UnlockUI", mzComVariantArrayC(), ignored);
                              return 0;
                          });
}

unsigned cadMeasureProxyC::measureCallbackUpdate(mzComStringC first, mzComStringC second) {
    static const char* const signature =
        "unsigned int __cdecl TeskCadXchg::cadMeasureProxyC::measureCallbackUpdate(class mzComStringC,class "
        "mzComStringC)";
    // The frame object lives until the method returns, covering every exit.
    logFrameC frame(kXchgMeasureSource, signature, __LINE__, "measureCallbackUpdate", logLevelTrace);
    // Without a callback the method answers 1 and shows nothing.
    if (!callback_) return 1;
    int answer = 0;
    // Success depends only on the call status; the int answer is read but never looked at.
    if (dispatchCallT<int(mzComStringC, mzComStringC)>(callback_, mzComStringC("MeasureCallbackUpdate"), 1, answer,
                                                       first, second) == 0)
        return 0;
    // A failed call is shown through the engine's framework, using the last invoke exception.
    TeskCadComm::displayLastInvokeException();
    return 1;
}

unsigned cadMeasureProxyC::getCallbackProperty(const mzComStringC& name, mzComVariantC& value) {
    mzComVariantC result;
    // Without a callback, result stays an empty variant and still overwrites value.
    callQuietly(callback_, "GetProperty", dispatchPackArguments(name), result);
    value = result;
    // The answer is always 0, so callers cannot detect a failure here.
    return 0;
}

unsigned cadMeasureProxyC::setCallbackProperty(const mzComStringC& name, const mzComVariantC& value) {
    mzComVariantC ignored;
    // The name and the value are passed in that order.
    callQuietly(callback_, "SetProperty", dispatchPackArguments(name, value), ignored);
    return 0;
}

// ---------------------------------------------------------------------------
// Progress helpers.

mzIDispatchC createProgress(double first, double second, double third, bool flag) {
    // The three numbers come first and the flag comes last as the int 0 or 1, giving four
    // arguments.
    mzComVariantArrayC arguments = numbers({first, second, third});
    arguments.append(mzComVariantC(flag ? 1 : 0));
    // A new factory is made for every progress object.
    return callForObject(progressFactory(), "CreateProgress", arguments);
}

mzIDispatchC createMarquee() { return callForObject(progressFactory(), "CreateMarquee", mzComVariantArrayC()); }

void setProgressRange(mzIDispatchC progress, double value) {
    mzComVariantC ignored;
    // A single number is passed to SetRange.
    callQuietly(progress, "SetRange", numbers({value}), ignored);
}

void setProgressRange(mzIDispatchC progress, double first, double second) {
    mzComVariantC ignored;
    // Two numbers are passed to SetRange, in order.
    callQuietly(progress, "SetRange", numbers({first, second}), ignored);
}

void setProgressText(mzIDispatchC progress, const mzComStringC& text) {
    mzComVariantC ignored;
    // The text is the only argument to SetText.
    callQuietly(progress, "SetText", dispatchPackArguments(text), ignored);
}

}  // namespace TeskCadXchg
