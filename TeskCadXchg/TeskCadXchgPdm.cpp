// The part data manager and the geometry conversions.
#include "TeskCadXchg.h"

#include "TeskCadXchgPrivate.h"

namespace TeskCadXchg {

namespace {

// "Get Result=" with 1 or 0.
void recordGetResult(const char* signature, int line, bool found) {
    // Writes one trace record that reports whether the application was obtained.
    xchgRecord(kXchgSource, logLevelTrace, signature, line, found ? "Get Result=1" : "Get Result=0");
}

// The main window of the application raised ("RaiseWindow"); the outcome
// is not looked at.
void raiseMainWindow(const mzIDispatchC& application) {
    // When there is no main window, window is an empty client; the outcome of the raise call is
    // ignored either way.
    mzIDispatchC window = application.getPropertyDispatch(mzComStringC("MainWindow"));
    mzComVariantC ignored;
    window.invokeByName(mzComStringC("RaiseWindow"), 1, mzComVariantArrayC(), ignored);
}

// The running part data manager as a component (mode 2).
mzIDispatchC runningNerrowdesk() { return mzIDispatchC::createComponent("Nerrowdesk.application", 2); }

// A call on the held application answering the int 1 for success. A failed
// call, or an answer that is no int (recorded as the conversion error), is
// shown and gives false.
bool heldCall(heldApplicationT* app, const char* method, const mzComVariantArrayC& arguments) {
    // A null pointer gives an empty target, so the call fails, is shown, and the function answers
    // false.
    mzIDispatchC target = app ? static_cast<const mzIDispatchC&>(*app) : mzIDispatchC();
    int answer = 0;
    // The packed argument list is passed through unchanged; a nonzero status means the call
    // failed.
    if (dispatchCallFnT<int()>::withList(target, mzComStringC(method), 1, answer, arguments, nullptr) != 0) {
        TeskCadComm::displayLastInvokeException();
        return false;
    }
    // Only exactly 1 counts as success; for example, an answer of 2 gives false.
    return answer == 1;
}

}  // namespace

mzIDispatchC getNerrowdesk(int raise) {
    static const char* const signature = "class mzIDispatchC __cdecl TeskCadXchg::getNerrowdesk(int)";
    logFrameC frame(kXchgSource, signature, __LINE__, "getNerrowdesk", logLevelTrace);
    // This creates the application by name, unlike lower and raise, which take the running
    // instance as a component in mode 2.
    mzIDispatchC application = mzIDispatchC::createByName("Nerrowdesk.application");
    // The result is recorded whether or not the application was obtained.
    recordGetResult(signature, __LINE__, bool(application));
    // The window is raised only when an application was obtained and raise is nonzero.
    if (application && raise) raiseMainWindow(application);
    return application;
}

bool lowerNerrowdesk() {
    static const char* const signature = "bool __cdecl TeskCadXchg::lowerNerrowdesk(void)";
    logFrameC frame(kXchgSource, signature, __LINE__, "lowerNerrowdesk", logLevelTrace);
    mzIDispatchC application = runningNerrowdesk();
    // When the application cannot be had, the function returns false without writing a Get Result
    // record.
    if (!application) return false;
    recordGetResult(signature, __LINE__, true);
    // If MainWindow is missing, the chain yields an empty widget.
    mzIDispatchC widget =
        application.getPropertyDispatch(mzComStringC("MainWindow")).getPropertyDispatch(mzComStringC("Widget"));
    mzComVariantC ignored;
    widget.invokeByName(mzComStringC("lower"), 1, mzComVariantArrayC(), ignored);
    // The function answers true even when the lower call failed.
    return true;
}

bool raiseNerrowdesk() {
    static const char* const signature = "bool __cdecl TeskCadXchg::raiseNerrowdesk(void)";
    logFrameC frame(kXchgSource, signature, __LINE__, "raiseNerrowdesk", logLevelTrace);
    mzIDispatchC application = runningNerrowdesk();
    if (!application) return false;
    recordGetResult(signature, __LINE__, true);
    raiseMainWindow(application);
    return true;
}

bool openNerrowdeskProjectByMIdent(const mzComStringC& mident, int raise) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::openNerrowdeskProjectByMIdent(const class mzComStringC &,int)";
    logFrameC frame(kXchgSource, signature, __LINE__, "openNerrowdeskProjectByMIdent", logLevelTrace);
    // The raise flag is passed on, so the window can be raised before the project opens.
    mzIDispatchC application = getNerrowdesk(raise);
    if (!application) return false;
    // Any nonzero int answer counts as success.
    return intCall(application, "OpenProjectFileByMident", dispatchPackArguments(mident)) != 0;
}

bool exportCurrentProject(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::exportCurrentProject(const class mzComStringC &,const class mzComStringC &,const "
        "class mzComStringC &)";
    logFrameC frame(kXchgSource, signature, __LINE__, "exportCurrentProject", logLevelTrace);
    // Each of the three texts is traced as its own record before any work starts.
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, first);
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, second);
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, third);
    // The application is taken without raising its window.
    mzIDispatchC application = getNerrowdesk(0);
    if (!application) return false;
    mzIDispatchC document = application.getPropertyDispatch(mzComStringC("ActiveDocument"));
    // Without an active document the function answers false and Export is never called.
    if (!document) return false;
    int answer = intCall(document, "Export", dispatchPackArguments(first, second, third));
    // The answer is written in base 10; for example, 3 gives "Export Result:3".
    xchgRecordLazy(kXchgSource, logLevelTrace, signature, __LINE__,
                   [&] { return mzComStringC("Export Result:") + mzComStringC::number(answer, 10); });
    return answer != 0;
}

bool activateApplication(heldApplicationT* app) { return heldCall(app, "activateApplication", mzComVariantArrayC()); }

bool exportFileFromApplication(heldApplicationT* app, const mzComStringC& first, const mzComStringC& second,
                               const mzComStringC& third) {
    return heldCall(app, "ExportFile", dispatchPackArguments(first, second, third));
}

bool openProjectFileByMident(heldApplicationT* app, const mzComStringC& mident, int activate) {
    // The outcome of activation is ignored, so the project is opened even when activation failed,
    // and any failure is shown.
    if (activate) activateApplication(app);
    return heldCall(app, "OpenProjectFileByMident", dispatchPackArguments(mident));
}

// ---------------------------------------------------------------------------
// Geometry conversion.

mzIDispatchC geoFormatManagerCreate() { return mzIDispatchC::createByName("tvntools.geoformatmgr"); }

int geoFormatManagerConvertFile(const mzIDispatchC& manager, const mzComStringC& first, const mzComStringC& second,
                                const mzComStringC& third, const mzComStringC& fourth) {
    mzComVariantC result;
    // A failed call gives 0, which cannot be told apart from an answer of 0.
    if (manager.invokeByName(mzComStringC("convertFile"), 1, dispatchPackArguments(first, second, third, fourth),
                             result) != 0)
        return 0;
    int answer = 0;
    // The answer is converted to an int, and a failed conversion also gives 0.
    if (result.toInt(&answer) != 0) return 0;
    return answer;
}

bool convertGeometryFile(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third,
                         const mzComStringC& fourth) {
    // A new manager is made for each conversion.
    mzIDispatchC manager = geoFormatManagerCreate();
    if (!manager) return false;
    return geoFormatManagerConvertFile(manager, first, second, third, fourth) != 0;
}

bool convertGeometryFileOutOfProcess(const mzComStringC& first, const mzComStringC& second,
                                     const mzComStringC& third, const mzComStringC& fourth) {
    // The surrogate application hosts the manager outside this process.
    mzIDispatchC host = mzIDispatchC::createByName("dllhost64.application");
    if (!host) return false;
    mzIDispatchC created;
    // The status of CreateObject is not examined; the code checks the created object instead.
    dispatchCallT<mzIDispatchC(mzComStringC)>(host, mzComStringC("CreateObject"), 1, created,
                                              mzComStringC("tvntools.geoformatmgr"));
    mzComPtrT<mzIUnknown> unknown;
    // False when CreateObject gave nothing or the unknown interface cannot be obtained from it.
    if (!created || unknown.queryAssign(created.get()) != 0 || !unknown) return false;
    // The unknown pointer is wrapped as a dispatch client, and an empty client gives false.
    mzIDispatchC manager(unknown);
    if (!manager) return false;
    return geoFormatManagerConvertFile(manager, first, second, third, fourth) != 0;
}

}  // namespace TeskCadXchg
