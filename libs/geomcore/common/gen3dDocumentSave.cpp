/*
 * Saves a built part or assembly and reads creation options. saveBuiltDocument applies the view
 * information, sets the status from "documentState", runs DocBeforeSave, makes sure the target
 * folder exists, runs DocOnSave, writes with SaveAs unless that callback reported the file
 * written, and runs DocAfterSave; the save kind selects the part and assembly differences. The
 * three callbacks share one proxy, result and exception.
 */
#include "gen3dDocumentSave.h"

#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "TeskCadXchgRT.h"
#include "gen3dContext.h"
#include "mzComVariant.h"
#include "seErrors.h"
#include "seLog.h"
#include "seViews.h"
#include "solidedge/seDispIds.h"

namespace {

namespace did = solidedge::dispid;

// The callback answered a value that converts to false (an empty answer
// does not count).
bool answeredFalse(const mzComVariantC& result) {
    bool truth = true;
    return !result.isEmpty() && result.toBool(&truth) == 0 && !truth;
}

// Runs one save callback with the document's node and a scripting proxy of
// the document. A failed callback, or with stopOnFalse one that answered
// false, throws the catalog's exception or the abort text.
void saveCallback(const mDocumentCreationOptionsC& opts, const char* key, const m3dDocumentC& view,
                  const mzIDispatchC& proxy, mzComVariantC& result, mzComPtrT<mzIException>& exception,
                  const char* abortText, bool stopOnFalse) {
    mzComVariantC defaultResult;
    bool done = TeskCadXchg::executeCallback(creationOptionText(opts, key), view.getTreePtr(), proxy, result,
                                             defaultResult, exception);
    // A call that did not complete always aborts; a false answer aborts only when stopOnFalse is
    // set.
    if (done && !(stopOnFalse && answeredFalse(result))) return;
    if (exception) throw exception;
    throw errorC(mzComStringC(abortText));
}

}  // namespace

// true selects the part behaviour; then the trace text and the abort texts for the before, on and
// after callbacks.
const gen3dSaveKindS gen3dPartSave = {true, "savePart(partDocument,part,partFullName,partPath,opts,creation3dS)",
                                      "Part before save abort", "Part on save abort", "Part after save abort"};
const gen3dSaveKindS gen3dAssemblySave = {false, "saveAsm(asmDocument,ass,assFullName,assPath,opts,creation3dS)",
                                          "Assembly before save abort", "Assembly on save abort",
                                          "Assembly after save abort"};

// An invalid options node gives an empty string, so every option read through here is empty when
// the options are missing.
mzComStringC creationOptionText(const mDocumentCreationOptionsC& opts, const char* key) {
    mDocumentCreationOptionsC options(opts.getTreePtr(), 0);
    if (!options.isValid()) return mzComStringC();
    return options.getSetting(mzComStringC(key), 0).getValue();
}

int saveBuiltDocument(const gen3dSaveKindS& kind, IDispatch* document, const m3dDocumentC& view,
                      const mzComStringC& fullName, const mzComPathC& folder, const mDocumentCreationOptionsC& opts,
                      const seCreation3dS& creation) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, kind.traceText, 5000, [&]() {
        seCom::needObject(document);
        IDispatch* application = creation.application.GetInterfacePtr();
        seCom::needObject(application);
        auto idle = [&]() { seCom::call(application, did::application::DoIdle); };

        if (kind.part) {
            applyViewInformation(document, view, true);
        } else {
            idle();
            applyViewInformation(document, view, true);
            idle();
        }
        bool numeric = false;
        // A missing or non-numeric "documentState" writes status 0.
        int state = creationOptionText(opts, "documentState").toInt(&numeric);
        seCom::put(document, did::document::Status, seCom::i4(numeric ? state : 0));
        if (kind.part) {
            SE_LOG(5000, mzComStringC("Partname for save operation: ") + fullName);
            SE_LOG(5000, mzComStringC("before save part"));
        } else {
            SE_LOG(5000, mzComStringC("Assemblyname:") + fullName);
        }

        mzComVariantC result;
        mzComPtrT<mzIException> exception;
        mzIDispatchC proxy = TeskCadWin::createScriptingProxy(document);
        if (kind.part) idle();
        saveCallback(opts, "DocBeforeSave", view, proxy, result, exception, kind.beforeAbort, true);

        // For a part a folder that still does not exist after makeDirectory raises errorC; for an
        // assembly the result is not checked.
        if (kind.part) {
            idle();
            if (!folder.exists()) {
                folder.makeDirectory();
                if (!folder.exists()) throw errorC(mzComStringC("Unable to create directory: ") + folder.toString());
            }
        } else if (!folder.exists()) {
            folder.makeDirectory();
        }

        idle();
        // DocOnSave never aborts on a false answer; its answer instead tells whether the callback
        // wrote the file.
        saveCallback(opts, "DocOnSave", view, proxy, result, exception, kind.onAbort, false);
        idle();
        bool written = false;
        // An answer that fails to convert counts as not written, so an empty or non-Boolean answer
        // leads to SaveAs.
        if (result.toBool(&written) != 0) written = false;
        if (!written) {
            if (kind.part) {
                SE_LOG(5000, mzComStringC("Checkpoint"));
                seCom::dispatchPtrT owner = seCom::getObject(document, did::document::Application);
                seCom::call(owner, did::application::DoIdle);
                SE_LOG(5000, mzComStringC("Checkpoint"));
            }
            // SaveAs gets the full name and eight missing optional arguments; any HRESULT other
            // than S_OK raises errorC naming the file.
            seCom::argsT args = {seCom::bstr(fullName.toStdWString().c_str())};
            for (int i = 0; i < 8; ++i) args.push_back(seCom::missing());
            HRESULT code = S_OK;
            seCom::invoke(document, did::document::SaveAs, DISPATCH_METHOD, args, &code);
            if (kind.part) SE_LOG(5000, mzComStringC("Checkpoint"));
            if (code != S_OK) throw errorC(mzComStringC("error in SaveAs: ") + fullName);
        }

        idle();
        saveCallback(opts, "DocAfterSave", view, proxy, result, exception, kind.afterAbort, true);
        idle();
        // Every path that does not throw returns 1.
        return 1;
    });
}
