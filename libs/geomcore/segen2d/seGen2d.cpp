/*
 * Drives the 2D generation runs: making, drawing, saving and closing a new draft, drawing into the
 * active draft, and running a tree loaded from a file. Each entry first sets up the document's
 * creation options. seGen2d then forces the unit base to 1000, holds an application flag off
 * through a guard and walks the tree with the figure and drawing handlers. Failures become
 * response texts in the execution record and the log, or creation warnings when they arise during
 * the walk.
 */
#include "seGen2d.h"

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadXchg.h"
#include "gen2dHandlers.h"
#include "gen3dPart.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seFileNames.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace {

void warn(const mzComStringC& message, int level, const char* function, int line) {
    // Shows a creation warning titled "Create Document" under the user application's name, with
    // the source location the caller passes.
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevel(level), mzComStringC("Create Document"), message,
                                         TeskCadComm::getUserApplicationName(), __FILE__, function, line);
}

mzComStringC exportFailedText() {
    return TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"), TeskCadComm::getUserApplicationName());
}

void setupOptions(metaTreePtrT node, const mzComStringC& moduleName) {
    // A failed setup is logged and thrown as errorC. Neither start2DGeneration nor place2dDocument
    // catches it.
    if (TeskCadXchg::setupMetaCreationOptionsShowError(node, moduleName)) return;
    SE_LOG(5000, mzComStringC("Error: setupMetaCreationOptions failed"));
    throw errorC(mzComStringC("setupMetaCreationOptions failed"), 0);
}

bool refusedInFileName(wchar_t c) {
    return c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
           c == L'>' || c == L'|';
}

}  // namespace

void setResponse(mzComStringC text, mDllIfaceExecuteIOC* record) {
    if (record) record->setResultText(text);
    SE_LOG(5000, text);
}

mzComStringC draftTargetFileName(m2dDocumentC& document) {
    _bstr_t text = getDraftFileName(document).toBstr();
    // An empty BSTR gives an empty name instead of a null pointer reaching the string.
    std::wstring name(text.length() ? static_cast<const wchar_t*>(text) : L"");
    // For example, "A/B:1 view" becomes "A_B_1 view". Blanks are kept.
    for (wchar_t& c : name)
        if (refusedInFileName(c)) c = L'_';
    return mzComStringC::fromBstr(_bstr_t(name.c_str()));
}

unsigned start2DGeneration(m2dDocumentC& document, seCreation2dS& context, mzComPathC target, bool close,
                           mDllIfaceExecuteIOC* record) {
    if (!document.isValid()) {
        setResponse(translateAddinString(L"Fehlerhaftes Dokument wurde \u00fcbergeben"), record);
        return 1;
    }
    setupOptions(document.getTreePtr(), context.moduleName);
    mzComStringC fileName = draftTargetFileName(document);
    // Before the file is looked for: a device "exists" as a file would.
    try {
        checkTargetFileName(fileName);
    } catch (const errorC& error) {
        setResponse(error.text, record);
        warn(error.text, error.code, __func__, __LINE__);
        return 1;
    }
    mzComStringC fullName = (target + fileName).toString();
    // An existing target file counts as success: the result is 0, the file is left untouched and
    // only the response text is set.
    if (documentFileExists(fullName)) {
        setResponse(translateAddinString("Datei existiert bereits"), record);
        return 0;
    }
    mzComStringC templateName =
        document.getCreationOptions().getSettings().getSetting(mzComStringC("TemplateName"), 0).getValue();
    seCom::needObject(context.application.GetInterfacePtr());
    seCom::dispatchPtrT documents = seCom::getObject(context.application, did::application::Documents);
    m3dDocPrefsC prefs(document.getDocPreferences().getTreePtr(), 0);
    // Without valid preferences the template call receives a design unit base of 0.
    double designUnitBase = prefs.isValid() ? prefs.getDesignUnitBase(nullptr) : 0.0;
    seCom::dispatchPtrT draft;
    createDraftDocFromTemplate(mzComStringC("SolidEdge.DraftDocument"), templateName, designUnitBase, documents, draft);
    if (!draft) {
        setResponse(translateAddinString("Es konnte kein Dokument angelegt werden"), record);
        return 1;
    }
    // seGen2d draws into the application's active draft rather than into draft itself. A failed
    // walk returns 1 without saving or closing draft.
    if (seGen2d(context, document.getTreePtr()) == 0) {
        setResponse(exportFailedText(), record);
        return 1;
    }
    seCom::argsT saveArgs{seCom::bstr(fullName.toBstr())};
    // SaveAs takes the full path plus eight optional arguments, all passed as missing.
    for (int i = 0; i < 8; ++i) saveArgs.push_back(seCom::missing());
    try {
        seCom::call(draft, did::document::SaveAs, saveArgs);
    } catch (const _com_error&) {
        setResponse(translateAddinString("Dokument konnte nicht gespeichert werden"), record);
        return 1;
    }
    if (close) {
        try {
            // A failed Close returns 1 even though the draft has already been saved.
            seCom::call(draft, did::document::Close, {seCom::missing(), seCom::missing(), seCom::missing()});
        } catch (const _com_error&) {
            setResponse(translateAddinString("Dokument konnte nicht geschlossen werden"), record);
            return 1;
        }
    }
    return 0;
}

unsigned prepareDocument(metaObjectC& document) {
    if (!document.isValid()) {
        mzComStringC text = translateAddinString(L"Fehlerhaftes Dokument wurde \u00fcbergeben");
        SE_LOG(5000, text);
        throw errorC(text, 0);
    }
    setupOptions(document.getTreePtr(), mzComStringC("velarix"));
    return 0;
}

int place2dDocument(metaObjectC& document) {
    // moduleName stays empty here because prepareDocument sets up the options under "velarix" on
    // its own.
    seCreation2dS context = seCreation2dS::attachToRunning();
    prepareDocument(document);
    return seGen2d(context, document.getTreePtr());
}

int seGen2d(seCreation2dS& context, metaTreePtrT root) {
    // The unit base is set on the root before the walk, whatever kind of document the root holds.
    m2dDocumentC(root, 0).setUnitBase(1000.0);
    // The guard keeps the flag off until it is destroyed, both on return and when an exception
    // leaves the block.
    applicationFlagGuardC displayGuard(false, context.application);
    try {
        myMetaReader2dC reader(&context);
        // The figure handler's constructor can throw errorC or _com_error. Because it runs inside
        // the try block, the catches below turn that into a warning and 0.
        reader.addHandler(new m2dFigureHandlerC());
        reader.addHandler(new m2dDrawingHandlerC());
        reader.execute(root, nullptr);
        return 1;
    } catch (const errorC& error) {
        SE_LOG(5000, error.text);
        warn(error.text, error.code, __func__, __LINE__);
    } catch (const _com_error& error) {
        _bstr_t message(error.ErrorMessage());
        warn(mzComStringC("Automation Error:") + mzComStringC::fromBstr(message), 0, __func__, __LINE__);
    } catch (...) {
        mzComStringC text = exportFailedText();
        SE_LOG(5000, text);
        warn(text, 0, __func__, __LINE__);
    }
    return 0;
}

int seGen2dFromFile(seCreation2dS& context, const char* fileName) {
    // A null file name is read as an empty one, and a tree that is not valid returns 0 without any
    // walk.
    metaObjectC tree(metaLoadFileS{}, mzComStringC(fileName ? fileName : "", -1), 1, 1);
    if (!tree.isValid()) return 0;
    return seGen2d(context, tree.getTreePtr());
}
