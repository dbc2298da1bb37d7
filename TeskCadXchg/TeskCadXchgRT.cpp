// Creation callbacks. The callback code is handed to the catalog's exchange
// service as it is: the catalog's engine runs it, the add-in only passes the
// objects the code may look at.
#include "TeskCadXchgRT.h"

#include "TeskCadCommContext.h"
#include "TeskCadXchgPrivate.h"

namespace TeskCadXchg {

namespace {

// The call text that logFrameC and logExceptionIn record for executeCallback.
const char* const kExecuteText = "executeCallback(callbackcode,metaPtr,sysObj,retValue,defRetValue,exp)";

// The signature text carried by every record, both in executeCallback and in runCallback.
const char* const kExecuteSignature =
    "bool __cdecl TeskCadXchg::executeCallback(const class mzComStringC &,class metaTreePtrT,class mzIDispatchC,"
    "class mzComVariantC &,const class mzComVariantC &,class mzComPtrT<struct mzIException> &)";

// "add" (key, value) on the dictionary; the outcome is not looked at.
void addEntry(const mzIDispatchC& dictionary, const char* key, const mzIDispatchC& value) {
    mzComVariantC ignored;
    // A failed "add" leaves that key out of the dictionary without notice, and the callback still
    // runs.
    dictionary.invokeByName(mzComStringC("add"), 1, dispatchPackArguments(key, value), ignored);
}

bool runCallback(const mzComStringC& callbackcode, metaTreePtrT metaPtr, const mzIDispatchC& sysObj,
                 mzComVariantC& retValue, const mzComVariantC& defRetValue, mzComPtrT<mzIException>& exp) {
    const char* const signature = kExecuteSignature;
    // The "Code :" text, which holds the whole callback code, is built only when the channel
    // allows Info.
    xchgRecordLazy(kXchgRTSource, logLevelInfo, signature, __LINE__,
                   [&] { return mzComStringC("Code :") + callbackcode; });
    // The guard is taken before the empty-code check, so even an empty callback enters the API
    // context. The guard lives until runCallback returns.
    TeskCadComm::apiContextGuardC context = TeskCadComm::enterApiContext(kXchgRTSource, signature, __LINE__);
    // Clearing first means the early false returns (no meta object, no service) leave retValue
    // empty and exp null.
    retValue.clear();
    exp.reset();
    // Only length 0 counts as empty. Code made only of whitespace is still sent to the service.
    if (callbackcode.length() == 0) {
        xchgRecord(kXchgRTSource, logLevelInfo, signature, __LINE__, "empty callback found -> ignore");
        retValue = defRetValue;
        return true;
    }
    mzIDispatchC metaObject = getDispatchFromMetaObject(metaPtr, 0);
    // No meta object gives false with no record written.
    if (!metaObject) return false;
    mzIDispatchC service = mzIDispatchC::createComponent("iface.xchgservice", 0);
    if (!service) {
        xchgRecord(kXchgRTSource, logLevelException, signature, __LINE__, "failed to retrieve iface.xchgservice");
        return false;
    }
    xchgRecord(kXchgRTSource, logLevelTrace, signature, __LINE__, "service found");

    mzIDispatchC dictionary = mzIDispatchC::createByName("scripting.dictionary");
    addEntry(dictionary, "metaobj", metaObject);
    addEntry(dictionary, "sysobj", sysObj);
    // The guard is passed through its mzIDispatchC view, as the third entry.
    addEntry(dictionary, "context", static_cast<const mzIDispatchC&>(context));

    // The catalog's engine runs the code; the add-in does not interpret it.
    if (service.invokeByName(mzComStringC("ExecuteCallback"), 1, dispatchPackArguments(callbackcode, dictionary),
                             retValue) == 0)
        return true;
    // retValue is not reset here, so it keeps whatever the failed invoke left in it.
    exp = mzComGetLastException();
    return false;
}

}  // namespace

bool executeCallback(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                     mzComVariantC& retValue, const mzComVariantC& defRetValue, mzComPtrT<mzIException>& exp) {
    // When Info is off, no frame is built and there is no try block; exceptions pass straight
    // through.
    if (!logChannelAllows(codetrackChannel(), logLevelInfo))
        return runCallback(callbackcode, metaPtr, sysObj, retValue, defRetValue, exp);
    logFrameC frame(kXchgRTSource, kExecuteSignature, __LINE__, kExecuteText, logLevelInfo);
    try {
        return runCallback(callbackcode, metaPtr, sysObj, retValue, defRetValue, exp);
    } catch (...) {
        // The exception is recorded, then rethrown unchanged.
        logExceptionIn(kXchgRTSource, kExecuteSignature, __LINE__, kExecuteText);
        throw;
    }
}

bool executeCallbackIgnoreResult(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                                 mzComVariantC& retValue, mzComPtrT<mzIException>& exp) {
    mzComVariantC none;
    // With an empty default, empty code leaves retValue empty.
    return executeCallback(callbackcode, metaPtr, sysObj, retValue, none, exp);
}

bool executeCallbackShowError(const mzComStringC& callbackcode, metaTreePtrT metaPtr, mzIDispatchC sysObj,
                              mzComVariantC& retValue, const mzComVariantC& defRetValue) {
    mzComPtrT<mzIException> exp;
    bool done = executeCallback(callbackcode, metaPtr, sysObj, retValue, defRetValue, exp);
    // Only a failure that carries an exception is shown. A missing meta object or a missing
    // service fails silently here.
    if (!done && exp) TeskCadComm::displayException(exp);
    return done;
}

}  // namespace TeskCadXchg
