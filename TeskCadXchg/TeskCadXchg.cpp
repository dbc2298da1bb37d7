// Creation warnings, creation options, catalog meta objects, the requests
// of the exchange service and the meta dump.
#include "TeskCadXchg.h"

#include "TeskCadCommContext.h"
#include "TeskCadXchgPrivate.h"
#include "metaObject.h"
#include "mzComEngine.h"
#include "mzComPath.h"

namespace TeskCadXchg {

// The source name under which every log record, frame and API context guard in this file is filed.
const char* const kXchgSource = "TeskCadXchg\\TeskCadXchg";
const char* const kXchgRTSource = "TeskCadXchg\\TeskCadXchgRT";
const char* const kXchgMeasureSource = "TeskCadXchg\\TeskCadXchgMeasure";

namespace {

// The exchange service, or an empty client when it cannot be had.
mzIDispatchC exchangeService() { return mzIDispatchC::createComponent("iface.xchgservice", 0); }

// A request on the service (a method call with the arguments). On failure
// the thread's last exception is shown and false returned.
bool callService(const mzIDispatchC& service, const char* method, const mzComVariantArrayC& arguments,
                 mzComVariantC& result) {
    // A non-zero answer from invokeByName counts as failure. The thread's last exception is shown
    // to the user here, so callers only see false and must not show it again. On failure, result
    // is left as the call left it.
    if (service.invokeByName(mzComStringC(method), 1, arguments, result) != 0) {
        TeskCadComm::displayLastInvokeException();
        return false;
    }
    return true;
}

// The answer as a truth value; false when it does not convert.
bool truthOf(const mzComVariantC& value) {
    // A failed conversion and a converted false both yield false, so callers cannot tell a refusal
    // from an answer of the wrong type.
    bool truth = false;
    return value.toBool(&truth) == 0 && truth;
}

// A request whose answer is read as a truth value.
bool truthRequest(const mzIDispatchC& service, const char* method, const mzComVariantArrayC& arguments) {
    mzComVariantC result;
    // Short-circuit order matters: the answer is read only after a successful call, because a
    // failed call has already shown its exception.
    return callService(service, method, arguments, result) && truthOf(result);
}

// "StartFlushlynDialog" and "CloseFlushlynDialog": true when the service
// answers the int 1.
bool flushlynRequest(const char* method, const char* signature, int line) {
    // The frame's name is picked by the method's first letter. "StartFlushlynDialog" starts with
    // 'S' and gives startFlushlynDialog; "CloseFlushlynDialog", or any other name, gives
    // closeFlushlynDialog.
    logFrameC frame(kXchgSource, signature, line, method[0] == 'S' ? "startFlushlynDialog" : "closeFlushlynDialog",
                    logLevelTrace);
    mzIDispatchC service = exchangeService();
    if (!service) {
        // A missing service is logged at exception level but not shown to the user, unlike a
        // failed call.
        xchgRecord(kXchgSource, logLevelException, signature, line, "failed to retrieve iface.xchgservive");
        return false;
    }
    mzComVariantC result;
    if (!callService(service, method, mzComVariantArrayC(), result)) return false;
    int answer = 0;
    // An answer that is not an int is recorded as a return conversion error for the method and
    // then shown. An int other than 1, for example 0 or 2, returns false silently.
    if (result.toInt(&answer) != 0) {
        mzIDispatchC::setReturnConversionError(mzComStringC(method), nullptr);
        TeskCadComm::displayLastInvokeException();
        return false;
    }
    return answer == 1;
}

// The form of setupMetaCreationOptions with and without a configuration
// name (named false: "SetupObject").
bool setupCreationOptions(metaTreePtrT anyObject, const mzComStringC* appName, mzComPtrT<mzIException>& exp,
                          const char* signature) {
    // The guard lives until the function returns, covering the factory calls and the dispatch. exp
    // is cleared first, so a false caused by a missing object or service leaves exp empty rather
    // than stale.
    TeskCadComm::apiContextGuardC guard = TeskCadComm::enterApiContext(kXchgSource, signature, __LINE__);
    exp.reset();
    mzIDispatchC object = getDispatchFromMetaObject(anyObject, 0);
    if (!object) return false;
    mzIDispatchC service = mzIDispatchC::createComponent("iface.metaoptionservice", 0);
    if (!service) return false;
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "Checkpoint");
    int answer = 0;
    // A non-null appName selects "SetupObjectWithConfigName" with the name as second argument. A
    // dispatch failure fills exp from the last exception. A successful call returns true for any
    // non-zero int answer, for example 1 or -1.
    unsigned rc =
        appName ? dispatchCallT<int(mzIDispatchC, mzComStringC)>(service, mzComStringC("SetupObjectWithConfigName"), 1,
                                                                 answer, object, *appName)
                : dispatchCallT<int(mzIDispatchC)>(service, mzComStringC("SetupObject"), 1, answer, object);
    if (rc != 0) {
        exp = mzComGetLastException();
        return false;
    }
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "Checkpoint");
    return answer != 0;
}

// Runs a showing form: a holder of its own, the failure shown when it
// brought an exception.
template <class F>
bool showingForm(F&& form) {
    mzComPtrT<mzIException> exp;
    // The failure is shown only when the form returns false and filled the holder. A false caused
    // by a missing meta object or option service therefore passes without a message.
    bool done = form(exp);
    if (!done && exp) TeskCadComm::displayException(exp);
    return done;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation warnings.

bool displayCreationWarningI(warnLevel level, const mzComStringC& source, const mzComStringC& message,
                             const mzComStringC&, const char* file, const char* function, int line) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::displayCreationWarningI(enum TeskCadXchg::warnLevel,const class mzComStringC &,"
        "const class mzComStringC &,const class mzComStringC &,const char *,const char *,int)";
    logChannelS& channel = codetrackChannel();
    // The result is true whether or not anything is written; with trace disabled on the channel
    // nothing is logged at all.
    if (!logChannelAllows(channel, logLevelTrace)) return true;
    // The first record carries the caller's file, function and line, with null pointers written as
    // empty strings. The next three carry this function's own signature and line, and the level is
    // written in base 10.
    logChannelWrite(channel, unsigned(logLevelTrace), file ? file : "", function ? function : "", line,
                    mzComStringC("Creation Warning: ") + message);
    logChannelWrite(channel, unsigned(logLevelTrace), kXchgSource, signature, __LINE__,
                    mzComStringC("Level =") + mzComStringC::number(int(level), 10));
    logChannelWrite(channel, unsigned(logLevelTrace), kXchgSource, signature, __LINE__,
                    mzComStringC("Source=") + source);
    logChannelWrite(channel, unsigned(logLevelTrace), kXchgSource, signature, __LINE__,
                    mzComStringC("Msg   =") + message);
    return true;
}

// ---------------------------------------------------------------------------
// Catalog meta objects.

mzIDispatchC getDispatchFromMetaObject(metaTreePtrT node, int mode) {
    static const char* const signature =
        "class mzIDispatchC __cdecl TeskCadXchg::getDispatchFromMetaObject(class metaTreePtrT,int)";
    // The key read through this view is the only thing passed to the factory's "Create"; the node
    // itself is bound afterwards.
    metaObjectC view(node, 0);
    mzComStringC key = view.getKey();
    logFrameC frame(kXchgSource, signature, __LINE__, mzComStringC("getDispatchFromMetaObject for:") + key,
                    logLevelTrace);
    mzIDispatchC factory = mzIDispatchC::createByName("tvntools.metaobjectfactory");
    if (!factory) return mzIDispatchC();
    mzIDispatchC object;
    dispatchCallT<mzIDispatchC(mzComStringC)>(factory, mzComStringC("Create"), 1, object, key);
    // An empty result from "Create" is returned as is, so the caller receives an empty client.
    if (!object) {
        xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "Object is ivalid");
        return object;
    }
    mzComPtrT<prxMetaBaseI> meta;
    // A created object without prxMetaBaseI is dropped, and an empty client is returned in its
    // place.
    if (meta.queryAssign(object.get()) != 0 || !meta) return mzIDispatchC();
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "Checkpoint");
    // The node and mode are bound before the object is handed out. Every caller in this file
    // passes mode 0.
    meta->setMetaTreePtr(node.node(), mode);
    return object;
}

// ---------------------------------------------------------------------------
// Creation options.

bool setupMetaCreationOptions(metaTreePtrT anyObject, const mzComStringC& appName, mzComPtrT<mzIException>& exp) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::setupMetaCreationOptions(class metaTreePtrT,const class mzComStringC &,class "
        "mzComPtrT<struct mzIException> &)";
    // The body runs inside a traced frame at info level; the result and exp come straight from
    // setupCreationOptions.
    return logTracedFrameT(kXchgSource, signature, __LINE__, "setupMetaCreationOptions(anyObject,appName,exp)",
                           logLevelInfo,
                           [&]() -> bool { return setupCreationOptions(anyObject, &appName, exp, signature); });
}

bool setupMetaCreationOptions(metaTreePtrT anyObject, mzComPtrT<mzIException>& exp) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::setupMetaCreationOptions(class metaTreePtrT,class mzComPtrT<struct mzIException> &)";
    return logTracedFrameT(kXchgSource, signature, __LINE__, "setupMetaCreationOptions(anyObject)", logLevelInfo,
                           [&]() -> bool { return setupCreationOptions(anyObject, nullptr, exp, signature); });
}

bool setupMetaCreationOptions(metaTreePtrT anyObject) {
    // Unlike the exp overloads, this form shows a captured exception itself and returns only the
    // truth value.
    return showingForm([&](mzComPtrT<mzIException>& exp) { return setupMetaCreationOptions(anyObject, exp); });
}

bool setupMetaCreationOptionsShowError(metaTreePtrT anyObject, const mzComStringC& appName) {
    return showingForm(
        [&](mzComPtrT<mzIException>& exp) { return setupMetaCreationOptions(anyObject, appName, exp); });
}

// ---------------------------------------------------------------------------
// Requests of the exchange service.

bool startFlushlynDialog() {
    // __LINE__ here is this call's line, which flushlynRequest uses for its frame and its records.
    return flushlynRequest("StartFlushlynDialog", "bool __cdecl TeskCadXchg::startFlushlynDialog(void)", __LINE__);
}

bool closeFlushlynDialog() {
    return flushlynRequest("CloseFlushlynDialog", "bool __cdecl TeskCadXchg::closeFlushlynDialog(void)", __LINE__);
}

bool exportFileFromNerrowdesk(const mzComStringC& cadDescription, const mzComStringC& formatName,
                              const mzComStringC& versionName, const mzComStringC& outputTarget) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::exportFileFromNerrowdesk(const class mzComStringC &,const class mzComStringC &,"
        "const class mzComStringC &,const class mzComStringC &)";
    return logTracedFrameT(
        kXchgSource, signature, __LINE__,
        "exportFileFromNerrowdesk(cadDescription,formatName,versionName,outputTarget)", logLevelTrace, [&]() -> bool {
            // The four strings are packed in this order as the request's arguments. The result is
            // true only when the call succeeds and its answer converts to true.
            return truthRequest(exchangeService(), "ExportFileFromNerrowdesk",
                                dispatchPackArguments(cadDescription, formatName, versionName, outputTarget));
        });
}

bool nativeCheckin(const mzComStringC& name) {
    static const char* const signature = "bool __cdecl TeskCadXchg::nativeCheckin(const class mzComStringC &)";
    logFrameC frame(kXchgSource, signature, __LINE__, "nativeCheckin", logLevelTrace);
    // The API context is entered before the service is fetched, so the failure record below is
    // also written inside it.
    TeskCadComm::apiContextGuardC guard = TeskCadComm::enterApiContext(kXchgSource, signature, __LINE__);
    mzIDispatchC service = exchangeService();
    if (!service) {
        xchgRecord(kXchgSource, logLevelException, signature, __LINE__, "failed to retrieve iface.xchgservive");
        return false;
    }
    return truthRequest(service, "NativeCheckin", dispatchPackArguments(name));
}

bool postProcessNativeCheckin(metaTreePtrT& node, const mzComStringC& text) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::postProcessNativeCheckin(class metaTreePtrT &,const class mzComStringC &)";
    logFrameC frame(kXchgSource, signature, __LINE__, "postProcessNativeCheckin", logLevelTrace);
    TeskCadComm::apiContextGuardC guard = TeskCadComm::enterApiContext(kXchgSource, signature, __LINE__);
    // The node must first become a dispatch object; when it cannot, false is returned and no
    // request is made.
    mzIDispatchC object = getDispatchFromMetaObject(node, 0);
    if (!object) return false;
    return truthRequest(exchangeService(), "postProcessNativeCheckin", dispatchPackArguments(object, text));
}

bool startShapeSeek(const mzComStringC& fileName, const mzComStringC& startupFolder) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::startShapeSeek(const class mzComStringC &,const class mzComStringC &)";
    return logTracedFrameT(kXchgSource, signature, __LINE__, "startShapeSeek(fileName,startupFolder)", logLevelTrace,
                           [&]() -> bool {
                               // Both arguments are logged as their own records before the API
                               // context is entered and the request is sent.
                               xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, fileName);
                               xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, startupFolder);
                               TeskCadComm::apiContextGuardC guard =
                                   TeskCadComm::enterApiContext(kXchgSource, signature, __LINE__);
                               return truthRequest(exchangeService(), "startShapeSeek",
                                                   dispatchPackArguments(fileName, startupFolder));
                           });
}

// ---------------------------------------------------------------------------
// Files.

mzComStringC dumpMeta(metaTreePtrT node) {
    mzComPathC file;
    // A fresh temporary name with prefix "dumpmeta" and extension "kx3" is made for each call. The
    // file stays on disk after return; removeFile is the counterpart that deletes it by the
    // returned path.
    file.tempFileName(mzComStringC("dumpmeta"), mzComStringC("kx3"));
    mzComStringC path = file.toString();
    metaObjectC view(node, 0);
    view.saveFile(path, 1, 0);
    return path;
}

// The path is taken by value and wrapped in a new mzComPathC, which performs the removal.
void removeFile(mzComStringC path) { mzComPathC(path).remove(); }

}  // namespace TeskCadXchg
