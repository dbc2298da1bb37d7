/*
 * Puts up the engine's user-interface pieces. A confirmation box is built from the dialog
 * manager's "ConfirmUI" dialog. A plain message box and the about, help, file and working dialogs
 * go through "iface.commservice". It also sets the framework's parent window and fetches
 * translated resource text. Each function fetches its service anew on every call; a missing
 * service is recorded, a failed call is recorded or shown, and the function returns false or an
 * empty string. workingDialogC holds the working dialog for its lifetime and hides it when
 * destroyed.
 */
#include "TeskCadCommDialogs.h"

#include "TeskCadCommContext.h"
#include "TeskCadCommMenu.h"
#include "TeskCadCommPrivate.h"

namespace TeskCadComm {

namespace {

// Records a missing service under the caller's signature and line, then returns it anyway, empty,
// for the caller to test.
mzIDispatchC commService(const char* signature, int line) {
    mzIDispatchC service = mzIDispatchC::createComponent("iface.commservice", 0);
    if (!service) commRecord(logLevelException, signature, line, mzComStringC("failed to retrieve iface.commservice"));
    return service;
}

}  // namespace

mzComStringC showTVNMessageBox(const mzComStringC& title, const mzComStringC& text, const mzComStringC& dialogType,
                               const mzComStringC& iconType, const mzComStringC& informativeText,
                               const mzComStringC& detailedText) {
    static const char* const signature =
        "class mzComStringC __cdecl TeskCadComm::showTVNMessageBox(const class mzComStringC &,const class "
        "mzComStringC &,const class mzComStringC &,const class mzComStringC &,const class mzComStringC &,const "
        "class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "showTVNMessageBox", logLevelTrace);
    // Indexed in step with names below: entry i of each array pairs a property name with its
    // value, so both arrays must change together.
    const mzComStringC* arguments[] = {&title, &text, &dialogType, &iconType, &informativeText, &detailedText};
    // Six separate records, one per argument, in the order above.
    for (const mzComStringC* argument : arguments) commRecordLazy(logLevelTrace, signature, __LINE__, [&] {
        return copyString(*argument);
    });

    mzIDispatchC manager = mzIDispatchC::createComponent("iface.cadassistdlgmgr", 0);
    if (!manager) {
        commRecord(logLevelException, signature, __LINE__,
                   mzComStringC("FAILED TO RETRIEVE CAD Dialog Manager Object"));
        return mzComStringC();
    }
    // Every failure after the manager is found ends here: it is recorded and answered with an
    // empty string.
    auto notAvailable = [&] {
        commRecord(logLevelException, signature, __LINE__, mzComStringC("Message Box CAD Dialog Not Available"));
        return mzComStringC();
    };
    int hasDialog = 0;
    if (dispatchCallT<int(const char*)>(manager, mzComStringC("HasDialog"), 1, hasDialog, "ConfirmUI") != 0)
        return notAvailable();
    mzIDispatchC dialog;
    if (dispatchCallT<mzIDispatchC(const char*)>(manager, mzComStringC("CreateDialog"), 1, dialog, "ConfirmUI") != 0)
        return notAvailable();
    const char* const names[] = {"title", "text", "dialogtype", "icontype", "informativetext", "detailedtext"};
    // The six properties go in the order listed; the first one that fails abandons the dialog
    // before it is shown.
    for (int i = 0; i < 6; ++i) {
        mzComVariantC ignored;
        if (dialog.invokeByName(mzComStringC("SetProperty"), 1, dispatchPackArguments(names[i], *arguments[i]),
                                ignored) != 0)
            return notAvailable();
    }
    mzComVariantC answer;
    if (dialog.invokeByName(mzComStringC("ShowModal"), 1, mzComVariantArrayC(), answer) != 0) return notAvailable();
    // The modal answer, whatever its type, is returned as a string.
    return variantToString(answer);
}

void showMessageBox(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third,
                    const mzComStringC& fourth) {
    static const char* const signature =
        "void __cdecl TeskCadComm::showMessageBox(const class mzComStringC &,const class mzComStringC &,const class "
        "mzComStringC &,const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "showMessageBox", logLevelTrace);
    commRecordLazy(logLevelTrace, signature, __LINE__, [&] { return copyString(second); });
    mzIDispatchC service = commService(signature, __LINE__);
    if (!service) return;
    mzComVariantC ignored;
    // The result is ignored: a failed call is neither shown nor recorded.
    service.invokeByName(mzComStringC("ShowMessageBox"), 1, dispatchPackArguments(first, second, third, fourth),
                         ignored);
}

bool showAbout() {
    static const char* const signature = "bool __cdecl TeskCadComm::showAbout(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "showAbout", logLevelTrace);
    mzIDispatchC service = commService(signature, __LINE__);
    if (!service) return false;
    mzComVariantC ignored;
    // Unlike showMessageBox, a failure here is shown and returns false.
    if (service.invokeByName(mzComStringC("ShowAbout"), 1, mzComVariantArrayC(), ignored) != 0) {
        displayLastInvokeException();
        return false;
    }
    return true;
}

bool showHelp(const mzComStringC& topic) {
    static const char* const signature = "bool __cdecl TeskCadComm::showHelp(const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "showHelp", logLevelTrace);
    mzIDispatchC service = commService(signature, __LINE__);
    if (!service) return false;
    mzComVariantC ignored;
    if (service.invokeByName(mzComStringC("ShowHelp"), 1, dispatchPackArguments(topic), ignored) != 0) {
        displayLastInvokeException();
        return false;
    }
    return true;
}

mzComStringC openFileDialog(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third) {
    static const char* const signature =
        "class mzComStringC __cdecl TeskCadComm::openFileDialog(const class mzComStringC &,const class mzComStringC "
        "&,const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "openFileDialog", logLevelTrace);
    mzIDispatchC service = commService(signature, __LINE__);
    if (!service) return mzComStringC();
    mzComStringC answer;
    // The three strings are passed through in order as the service's arguments, and its string
    // reply is returned.
    if (dispatchCallT<mzComStringC(mzComStringC, mzComStringC, mzComStringC)>(
            service, mzComStringC("openFileDialog"), 1, answer, first, second, third) != 0) {
        displayLastInvokeException();
        return mzComStringC();
    }
    return answer;
}

workingDialogC::workingDialogC() {
    static const char* const signature = "__cdecl TeskCadComm::workingDialogC::workingDialogC(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "workingDialogC CTOR", logLevelTrace);
    // The service is not tested here; a failed GetWorkingDialog is shown and leaves the object
    // empty.
    mzIDispatchC service = commService(signature, __LINE__);
    mzIDispatchC dialog;
    if (dispatchCallT<mzIDispatchC()>(service, mzComStringC("GetWorkingDialog"), 1, dialog) != 0) {
        displayLastInvokeException();
        return;
    }
    // The dialog is taken over only after a successful call.
    mzIDispatchC::operator=(dialog);
}

workingDialogC::~workingDialogC() {
    static const char* const signature = "__cdecl TeskCadComm::workingDialogC::~workingDialogC(void)";
    logFrameC frame(kCommSource, signature, __LINE__, "workingDialogC DTOR", logLevelTrace);
    // Hidden before release, which empties the pointer that Hide needs; a failed Hide is shown.
    hide();
    release();
}

void workingDialogC::show(const mzComStringC& text) const {
    mzComVariantC ignored;
    // Show and Hide use no reply; a failure of either is shown.
    if (invokeByName(mzComStringC("Show"), 1, dispatchPackArguments(text), ignored) != 0) displayLastInvokeException();
}

void workingDialogC::hide() const {
    mzComVariantC ignored;
    if (invokeByName(mzComStringC("Hide"), 1, mzComVariantArrayC(), ignored) != 0) displayLastInvokeException();
}

bool setUIParentWindow(int64_t window) {
    static const char* const signature = "bool __cdecl TeskCadComm::setUIParentWindow(__int64)";
    logFrameC frame(kCommSource, signature, __LINE__, "setUIParentWindow", logLevelTrace);
    mzComPtrT<mzIComEngine> engine;
    // False when the engine or its framework cannot be reached; otherwise true, whatever the
    // framework does with the window.
    if (!reachEngine(engine)) return false;
    mzComPtrT<mzIComAppFramework> framework;
    if (!reachServiceFramework(engine.get(), framework)) return false;
    // The handle is passed on as unsigned 64 bits, so -1 becomes 18446744073709551615; the call's
    // result is not checked.
    framework->setParentWindow(uint64_t(window));
    return true;
}

mzComStringC translateResourceText(const mzComStringC& text, const mzComStringC& applicationName) {
    static const char* const signature =
        "class mzComStringC __cdecl TeskCadComm::translateResourceText(const class mzComStringC &,const class "
        "mzComStringC &)";
    // The guard lives inside the traced lambda, so the context is deactivated before the tracing
    // wrapper hands back the translation.
    return logTracedCallT(kCommSource, signature, __LINE__, "translateResourceText(input)", logLevelTrace, [&] {
        apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
        commRecordLazy(logLevelTrace, signature, __LINE__, [&] { return mzComStringC("Input :") + text; });
        mzComStringC translation;
        // Any failure of this call is shown and yields an empty string.
        if (dispatchCallT<mzComStringC(mzComStringC, mzComStringC)>(getMenuService(),
                                                                    mzComStringC("TranslateResourceText"), 1,
                                                                    translation, text, applicationName) != 0) {
            displayLastInvokeException();
            return mzComStringC();
        }
        return translation;
    });
}

}  // namespace TeskCadComm
