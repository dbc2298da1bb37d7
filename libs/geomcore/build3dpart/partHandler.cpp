// The PART handler: decides whether the part is built at all (a document
// of that full name open, a file of that name on disk, a negative part are
// not), builds it from its template with the part build context, finishes
// it (hidden planes and coordinate systems, adjustable dimensions, the
// simplified model, the density unit, colours, attributes, identifier,
// physical properties, the named view, PMI dimensions) between the
// catalog's creation callbacks, saves it and records its full name.
#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "TeskCadXchg.h"
#include "featureColors.h"
#include "featureHandlers.h"
#include "gen3dBuildSteps.h"
#include "gen3dContext.h"
#include "gen3dDocumentSave.h"
#include "gen3dPart.h"
#include "m3dAnnotation.h"
#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dPartLook.h"
#include "partHandler.h"
#include "pmiDimensions.h"
#include "seApplicationUtils.h"
#include "seDocAttr.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seLog.h"
#include "seOpenDocuments.h"
#include "seProperties.h"
#include "seViews.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;


// The keys handed to buildAlternateHistories in buildPart, in this order, each wrapped as an
// mzComStringC before the call.
const char* const kAlternateHistoryKeys[] = {"BASE", "CUT",  "PLANE", "SKETCH", "FEATPATTERN", "FOEFEAT", "SWEEP",
                                             "ANNOTATIONSETS", "DRILLING", "HISTORY"};

// Reads a creation option as an integer: a missing option or text that does not parse as a number
// gives 0, so the flags read here count as off unless they hold a nonzero number; e.g. "1" gives 1
// and "yes" gives 0.
int optionInt(const mDocumentCreationOptionsC& opts, const char* key) {
    bool ok = false;
    int value = creationOptionText(opts, key).toInt(&ok);
    return ok ? value : 0;
}

// Puts a Boolean member of every item of a collection (items from 1).
void hideAll(IDispatch* document, DISPID collectionId, DISPID countId, DISPID flagId) {
    seCom::dispatchPtrT collection = seCom::getObject(document, collectionId);
    // The count is read again on every pass, and items are taken by index from 1 up to and
    // including it; an empty collection ends the loop at once. A null collection or item raises
    // through needObject.
    for (long i = 1;; ++i) {
        seCom::needObject(collection.GetInterfacePtr());
        if (i > seCom::toLong(seCom::get(collection, countId))) break;
        seCom::dispatchPtrT item = seCom::item(collection, i);
        seCom::needObject(item.GetInterfacePtr());
        seCom::put(item, flagId, seCom::vbool(false));
    }
}

// Writes the part's colour as three components into the first colour of the part's face style 0,
// and, when the material has a transparency, writes one minus it to another member; e.g.
// transparency 0.25 is written as 0.75. Any failure becomes a part-step warning and is swallowed.
void applyBodyColor(IDispatch* document, m3dPartC& part) {
    try {
        seCom::dispatchPtrT faceStyle = partFaceStyle(document, 0);
        double rgb[3] = {0, 0, 0};
        part.getColor().getPoint3d(rgb, nullptr);
        seCom::call(faceStyle, did::faceStyle::Colour1,
                    {seCom::r4(float(rgb[0])), seCom::r4(float(rgb[1])), seCom::r4(float(rgb[2]))});
        m3dMaterialC material = part.getMaterial();
        if (material.hasMaterialTransparency())
            seCom::put(faceStyle, did::faceStyle::Value25, seCom::r4(float(1.0 - material.getTransparency())));
    } catch (...) {
        TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelPartStep, mzComStringC("Geometry engine"),
                                             mzComStringC("failed to apply faceColors"),
                                             TeskCadComm::getUserApplicationName(), __FILE__, __func__, __LINE__);
    }
}

// Colours each feature record copied from the build context whose face colour was set. The
// components start at -1, so a record without a colour leaves the first one negative and is
// skipped; pattern records read their colour through the pattern view of their tree node.
void colourFeatures(gen3dPartC& context) {
    blockArrayT<seFeatureDataC, 8> records;
    context.copyFeatureDataList(records);
    for (uint64_t i = 0; i < records.size(); ++i) {
        seFeatureDataC& record = records[i];
        double rgb[3] = {-1, -1, -1};
        if (record.keyEquals(m3dFeatPatternC::typeKey()))
            m3dFeatPatternC(record.getTreePtr(), 0).getFaceColor(rgb);
        else
            record.getFaceColor(rgb);
        if (rgb[0] >= 0) setFeatureColor(&context, &record, vectorC3d<double>{rgb[0], rgb[1], rgb[2]});
    }
}

// The order of steps matters: alternate histories, document creation, the before-create callback,
// features, connections and annotation sets, hiding, model-dependent settings, attributes, the
// after-create callback, view, PMI dimensions, model update and save. document receives the
// created document so the caller can close it.
void buildPart(metaReaderC& reader, metaTreePtrT node, m3dPartC& part, mDocumentCreationOptionsC& opts,
               gen3dLocalDataC& local, const gen3dTargetS& target, seCom::dispatchPtrT& document) {
    IDispatch* application = local.creation->application.GetInterfacePtr();
    seCom::needObject(application);
    // The creation callbacks are bracketed by these DoIdle calls on the application.
    auto idle = [&]() { seCom::call(application, did::application::DoIdle); };

    SE_LOG(5000, mzComStringC("Document not found, create it"));
    m3dNameListT keys;
    for (const char* key : kAlternateHistoryKeys) keys.pushBack(mzComStringC(key));
    part.getPartItems().buildAlternateHistories(1, keys);

    // Only an item that is valid and carries the foreign-feature type key selects opening that
    // feature with the template; otherwise a new part document is made from "TemplateName" in the
    // part's design unit base.
    m3dFeatForeignC foreign(part.getPartItems().getItemByKey(m3dFeatForeignC::typeKey()).getTreePtr(), 0);
    seCom::dispatchPtrT documents = seCom::getObject(application, did::application::Documents);
    mzComStringC templateName = creationOptionText(opts, "TemplateName");
    if (foreign.isValid() && foreign.keyEquals(m3dFeatForeignC::typeKey())) {
        meta3dComPartC::openForeignFeature(documents, part, mzComPathC(templateName), document);
    } else {
        createDocFromTemplate(SolidEdgePart::IID_PartDocument, mzComStringC("SolidEdge.PartDocument"), templateName,
                              part.getPartDocPrefs().getDesignUnitBase(nullptr), documents, document);
    }

    idle();
    runCreationCallback(opts, "DocBeforeCreate", part.getTreePtr(), document, "part before create abort");
    idle();
    // A failed creation is checked only after the before-create callback, which may therefore see
    // an empty document; a still-null document raises errorC with a translated message naming
    // "FileName" and the template.
    if (!document) {
        mzComStringC message = translateAddinString(L"Erstellen von Dokument %1 mit ausgew\u00e4hlter Vorlage %2 fehlgeschlagen.")
                                   .arg(creationOptionText(opts, "FileName"))
                                   .arg(templateName);
        SE_LOG(5000, message);
        throw errorC(message);
    }

    seCom::call(document, did::partDocument::UpdateFamily);
    // The build context is what the feature, connection and annotation handlers receive through
    // exeNode.
    gen3dPartC context(part, document);
    // A modeling mode of 1 is switched to 2 before features are built; any other mode is left as
    // it is.
    if (seCom::toLong(seCom::get(document, did::partDocument::ModelingMode)) == 1) seCom::put(document, did::partDocument::ModelingMode, seCom::i4(2));
    applyBodyColor(document, part);
    checkPatterns(part);
    {
        // The guard covers only feature creation and the hiding of planes and coordinate systems;
        // it ends at the closing brace, before dimensions and colours.
        applicationFlag44GuardC screenGuard(local.creation->application);
        SE_LOG(5000, mzComStringC("Create features"));
        reader.exeNode(part.getPartItems().getTreePtr(), &context, 0);
        SE_LOG(5000, mzComStringC("Create connection points"));
        reader.exeNode(part.getConnections().getTreePtr(), &context, 0);
        SE_LOG(5000, mzComStringC("Create annotation sets"));
        m3dAnnotationSetsC sets = part.getAnnotationSets();
        // Annotation sets are executed only when their node has children.
        if (metaObjectC(sets.getTreePtr(), 0).getChildCount() > 0) reader.exeNode(sets.getTreePtr(), &context, 0);
        SE_LOG(5000, mzComStringC("Blank planes"));
        hideAll(document, did::partDocument::RefPlanes, did::refPlanes::Count, did::refPlane::Visible);
        SE_LOG(5000, mzComStringC("Blank CSys"));
        hideAll(document, did::partDocument::CoordinateSystems, did::coordinateSystems::Count,
                did::coordinateSystem::Visible);
    }

    // The adjustable, simplified-model, unit and colour steps run only when the build context has
    // a model.
    if (context.model) {
        if (optionInt(opts, "adjustable") != 0) {
            SE_LOG(5000, mzComStringC("Make adjustable"));
            context.addDimensionVariables();
        }
        if (optionInt(opts, "CreateLOD") != 0) {
            SE_LOG(5000, mzComStringC("Create simplified model"));
            context.applyDetailLevel();
        }
        SE_LOG(5000, mzComStringC("Set density unit base"));
        seCom::dispatchPtrT units = seCom::getObject(document, did::document::UnitsOfMeasure);
        // The unit entry at index 6 is written with value 4 only when it holds another value.
        seCom::dispatchPtrT density = seCom::itemAt(units, did::unitsOfMeasure::Item, {seCom::i4(6)});
        seCom::needObject(density.GetInterfacePtr());
        if (seCom::toLong(seCom::get(density, did::unitOfMeasure::Value)) != 4)
            seCom::put(density, did::unitOfMeasure::Value, seCom::i4(4));
        colourFeatures(context);
    }

    SE_LOG(5000, mzComStringC("Partname: ") + target.fullName);
    // With an empty target full name the attributes, section flag, identifier, physical properties
    // and the property-set save are all skipped.
    if (target.fullName.length() > 0) {
        SE_LOG(5000, mzComStringC("Add document attributes"));
        seCom::dispatchPtrT sets = seCom::queryDispatch(seCom::getObject(document, did::document::PropertySets),
                                                        SolidEdgeFramework::IID_PropertySets);
        setDocumentAttributes(opts.getAttrMap(), sets);
        int noSection = optionInt(opts, "nosection");
        SE_LOG(5000, mzComStringC("Set Section View flag ") + mzComStringC::number(noSection, 10));
        seCom::put(document, did::partDocument::SectionViewFlag, seCom::vbool(noSection != 0));
        mzComStringC ident = documentIdentifierText(part.getMident());
        // The identifier is written to the "Custom" set only when it is non-empty.
        if (ident.length() > 0) SetMident(sets, mzComStringC("Custom"), ident, 1);
        meta3dComPartC::setPhysicalProperties(opts, &local, document, part);
        seCom::needObject(sets.GetInterfacePtr());
        seCom::call(sets, did::propertySets::Save);
    }

    SE_LOG(5000, mzComStringC("Call after create callback"));
    idle();
    runCreationCallback(opts, "DocAfterCreate", part.getTreePtr(), document, "Part after create abort");
    idle();
    seCom::call(document, did::partDocument::UpdateFamily);
    applyViewInformation(document, part, true);
    // PMI dimensions are added only when "CreateDimensions" is exactly "1" and the run mode is not
    // 3.
    if (creationOptionText(opts, "CreateDimensions") == mzComStringC("1") && local.mode != 3)
        add_dimensions_part(part, node, document);
    seCom::dispatchPtrT models = seCom::getObject(document, did::partDocument::Models);
    seCom::needObject(models.GetInterfacePtr());
    // A part without a body has no first model.
    seCom::dispatchPtrT model;
    if (seCom::toLong(seCom::get(models, did::models::Count)) >= 1)
        model = seCom::item(models, 1);
    // The model update, with one missing argument, runs only when a first model exists.
    if (model) seCom::call(model, did::model::Update, {seCom::missing()});
    // The save uses the target full name and folder computed in execute; its result is not checked
    // here.
    meta3dComPartC::savePart(document, part, target.fullName, target.folder, opts, *local.creation);
}

}  // namespace

// The handler is registered under the part type key.
meta3dComPartC::meta3dComPartC() : myMetaComC(m3dPartC::typeKey()) {}

// The node handed in is a child of the part node, so the part view is built on its parent. The
// full name is added to documentNames whether the part was built, found open, found on disk or is
// negative, so the list follows handler completion order.
void meta3dComPartC::execute(metaReaderC& reader, metaTreePtrT node, void*) {
    GEN3D_EXECUTE_FRAME({
        m3dPartC part(node.getParent(), 0);
        gen3dLocalDataC& local = *static_cast<gen3dLocalDataC*>(reader.context());
        mDocumentCreationOptionsC opts = part.getCreationOptions();
        gen3dTargetS target = targetOfOptions(opts);
        SE_LOG(5000, mzComStringC("PartName from callback: ") + target.fullName);

        // Before the name is looked up: a device "exists" as a file would.
        checkTargetFileName(creationOptionText(opts, "FileName"));
        if (!targetPresent(local.creation->application, target) && !part.isNegative()) {
            // A document found open is the user's (or an open assembly's):
            // it is left as it is, without a call.
            seCom::dispatchPtrT document;
            buildPart(reader, node, part, opts, local, target, document);
            // Close is called with three missing arguments only when buildPart returned normally
            // with a document.
            if (document)
                seCom::call(document, did::document::Close, {seCom::missing(), seCom::missing(), seCom::missing()});
        }
        local.creation->documentNames.pushBack(target.fullName);
    });
}
