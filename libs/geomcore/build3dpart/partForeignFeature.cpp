// A part given as a file of another format: the file is written to the
// temporary folder, opened with a part template and healed, the temporary
// file removed, and the part's design unit base applied.
#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "m3dFeatBody.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "partHandler.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;

// Default template, relative to the documents' template folder, used when the configuration gives
// none.
const char* kDefaultTemplate = "ISO Metric\\iso metric part.par";

mzComStringC templateFolderOf(IDispatch* docs) {
    return mzComStringC::fromBstr(seCom::toText(seCom::get(docs, did::documents::TemplateFolder)));
}

// Method 126 (true, true) on every item of the document's collection; the
// first failure ends the loop.
void healItems(IDispatch* document, DISPID collectionId) {
    // Every exception is swallowed, so a missing collection or a failing heal never stops the
    // opening; what healed before the failure stays healed.
    try {
        seCom::dispatchPtrT collection = seCom::getObject(document, collectionId);
        seCom::needObject(collection.GetInterfacePtr());
        long count = seCom::toLong(seCom::get(collection, did::models::Count));
        for (long i = 1; i <= count; ++i) {
            seCom::dispatchPtrT item = seCom::item(collection, i);
            seCom::call(item, did::model::Heal, {seCom::vbool(true), seCom::vbool(true)});
        }
    } catch (...) {
    }
}

// A name that stays inside the temporary folder: a file name of its own,
// not ".", "..", and no drive or stream (":").
bool namesAFileInside(const mzComStringC& name) {
    // Equality is tested with compare returning 0; a name containing ':' is refused as well.
    return !name.isEmpty() && name.compare(mzComStringC(".")) != 0 && name.compare(mzComStringC("..")) != 0 &&
           !name.contains(':');
}

}  // namespace

void meta3dComPartC::openForeignFeature(IDispatch* docs, const m3dPartC& part, mzComPathC templFromCFG,
                                        seCom::dispatchPtrT& newPartDocument) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "openForeignFeature( docs, part, templFromCFG, newPartDocument )", 5000,
                    [&]() {
                        seCom::needObject(docs);
                        metaObjectC partNode(part.getTreePtr(), 0);
                        m3dPartItemsC items(partNode.findChild(m3dPartItemsC::typeKey()), 0);
                        m3dFeatForeignC feature(items.getItemByKey(m3dFeatForeignC::typeKey()).getTreePtr(), 0);

                        // The temporary folder comes from resolving %temp%, and the feature's
                        // stored file name is appended to it.
                        mzComPathC temp(TeskCadSystem::resolveEnvironment(mzComStringC("%temp%")));
                        mzComStringC fileName = feature.getInfo().getFileName();
                        mzComPathC tempFile = temp + fileName;
                        // A name that would leave the temporary folder writes nothing.
                        if (!namesAFileInside(fileName))
                            throw errorC(translateAddinString("%1 wurde nicht gefunden").arg(tempFile.toString()));
                        // The feature's data is written, then checked on disk; a missing file
                        // throws with its full path.
                        feature.getData().saveToFile(tempFile.toString());
                        if (!tempFile.exists())
                            throw errorC(translateAddinString("%1 wurde nicht gefunden").arg(tempFile.toString()));

                        // Template resolution order: the configured path; if empty, the default in
                        // the template folder; if not found as given, the same text relative to
                        // the template folder. For example, "my.par" becomes "<folder>\my.par".
                        mzComPathC templ = templFromCFG;
                        if (templ.toString().isEmpty()) templ = mzComPathC(templateFolderOf(docs)) + mzComStringC(kDefaultTemplate);
                        if (!templ.exists()) templ = mzComPathC(templateFolderOf(docs)) + templ.toString();

                        if (!templ.exists() || !templ.isFile()) {
                            SE_LOG(5000, mzComStringC("Template for foreign feature not found: ") + templ.toString());
                            throw errorC(translateAddinString(L"Template f\u00fcr Foreign Feature wurde nicht gefunden: %1")
                                             .arg(templ.toString()));
                        }
                        // Opens the temporary file with the chosen template; the third argument is
                        // left missing.
                        _variant_t opened = seCom::call(docs, did::documents::OpenWithTemplate,
                                                        {seCom::bstr(tempFile.toString().toStdWString().c_str()),
                                                         seCom::bstr(templ.toString().toStdWString().c_str()),
                                                         seCom::missing()});
                        seCom::dispatchPtrT object = seCom::objectOf(opened);
                        newPartDocument = seCom::queryDispatch(object, SolidEdgePart::IID_PartDocument);
                        // Models and imported bodies are healed before the temporary file is
                        // removed. Removal comes before the null check, so it also happens when
                        // the result is no part document.
                        healItems(newPartDocument, did::partDocument::Models);
                        healItems(newPartDocument, did::partDocument::ImportedBodies);
                        tempFile.remove();
                        if (!newPartDocument) {
                            SE_LOG(5000, mzComStringC("Error on opening ") + tempFile.toString() + " with template");
                            // The message names the file and its extension, for example "*.stp"
                            // for "x.stp".
                            throw errorC(translateAddinString(
                                             L"Fehler beim \u00d6ffnen der Datei %1. Stellen Sie sicher ob das Format "
                                             L"*.%2 unterst\u00fctzt wird")
                                             .arg(tempFile.toString())
                                             .arg(tempFile.extension()));
                        }
                        m3dPartC view(part.getTreePtr(), 0);
                        // The new part document takes the design unit base from the part's
                        // document preferences.
                        applyDesignUnitBase(newPartDocument, view.getPartDocPrefs().getDesignUnitBase(nullptr));
                    });
}
