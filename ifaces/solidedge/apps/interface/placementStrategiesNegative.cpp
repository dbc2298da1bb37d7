/*
 * Builds a negative catalog part into a target part document. startReader adds a coordinate system
 * for the placement, then takes the meta part from the placed document when it is negative, or
 * else from the tree stored in the placed file. readNegativePart rewrites that part for the
 * placement and switches the locale, alerts and interactivity for the build. buildNegativePart
 * then walks the items through a reader with negative sketch and drilling handlers, hides the
 * reference planes the walk added and gathers the result in one named group. The result is 0 after
 * a finished build and 1 after a creation warning.
 */
#include "placementStrategiesNegative.h"

#include <algorithm>
#include <clocale>
#include <string>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "annotationSets.h"
#include "drillings.h"
#include "gen3dHandlers.h"
#include "gen3dPart.h"
#include "mDocumentCreationOptions.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesPrivate.h"
#include "planesAndSketches.h"
#include "seApplicationUtils.h"
#include "seCreate3d.h"
#include "seErrors.h"
#include "seFaces.h"
#include "seLog.h"
#include "seplacementmanager.h"
#include "solidedge/seDispIds.h"

#include "m3dAnnotation.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dPart.h"
#include "m3dSketch.h"

namespace PlacementStrategies {

int prepareNegativePart(m3dPartC& part, const TeskCadProxies::matrixC4x4<double>& placement) {
    // Inversion comes first, so the "CUT" branch below sees the former base features, whose thread
    // specifications must follow the placement.
    part.invertSolidOperations();

    // The placement with its translation in the tree's unit.
    double scaled[16];
    for (int i = 0; i < 16; ++i) scaled[i] = placement.m[i];
    // This copy, with its translation times 1000, moves drilling histories and thread
    // specifications; each sketch instead gets its own product below, scaled after the
    // multiplication.
    scaleMatrixTranslation(scaled, 1000.0);

    m3dPartItemsC items = part.getPartItems();
    for (int i = 0; i < items.getCount(); ++i) {
        m3dFeatGenC item = items.getAt(i);
        if (item.keyEquals("SKETCH")) {
            m3dSketchC sketch(item, 0);
            double own[16], placed[16];
            sketch.getMatrix(own);
            multMatrix4x4(placement.m, own, placed);  // the sketch's matrix first, then the placement
            scaleMatrixTranslation(placed, 1000.0);
            sketch.setMatrix(placed);
        } else if (item.keyEquals("DRILLING")) {
            // The drilling itself is placed by its negative handler.
            if (item.hasAlternateHistory()) item.getAlternateHistory().transform(scaled);
        } else if (item.keyEquals("CUT")) {
            m3dAnnotationSetThreadC threads = item.getAnnotationSetThread();
            // A cut without a thread annotation set has nothing to move; the loop goes on with the
            // next item.
            if (!threads.isValid()) continue;
            for (int t = 0; t < threads.getCount(); ++t) {
                m3dAnnotationThreadC thread(threads.getAt(t), 0);
                m3dAnnotationThreadSpecificationC threadSpecification = thread.getThreadSpecification();
                if (threadSpecification.isValid()) threadSpecification.transform(scaled);
            }
        }
    }
    return 1;
}

// --- the reader -------------------------------------------------------------------------

namespace {

const char* const kReaderSource = "placementStrategiesNegative.cpp";
namespace did = solidedge::dispid;

// The count (countId) of a collection and its last item.
long countOf(IDispatch* collection, DISPID countId) { return seCom::toLong(seCom::get(collection, countId)); }
// Solid Edge collections count from 1, so the item at count is the last; an empty collection gives
// an empty dispatch.
dispatchT lastItemOf(IDispatch* collection, DISPID countId) {
    long count = countOf(collection, countId);
    return count > 0 ? seCom::item(collection, count) : dispatchT();
}

// The process locale of every category, switched to "C" for the build and
// restored when the guard goes (the saved text is copied first: the
// pointer the query returns changes with the next switch).
class cLocaleGuardC {
public:
    cLocaleGuardC() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        // A null answer from the query is saved as "C", so restore always has a valid name to
        // switch back to.
        saved_ = current ? current : "C";
        std::setlocale(LC_ALL, "C");
    }
    ~cLocaleGuardC() { restore(); }
    // Restoring happens once: readNegativePart calls this before its throw and after the build,
    // and the destructor then does nothing.
    void restore() {
        if (restored_) return;
        restored_ = true;
        std::setlocale(LC_ALL, saved_.c_str());
    }
    // Copying is deleted so that two guards can never restore the same saved locale.
    cLocaleGuardC(const cLocaleGuardC&) = delete;
    cLocaleGuardC& operator=(const cLocaleGuardC&) = delete;

private:
    std::string saved_;
    bool restored_ = false;
};

// The sketch and drilling handlers come in from the caller, already given the application and the
// coordinate system number; every other handler is created here.
void registerNegativeHandlers(metaReaderC& reader, meta3dComNegSketchC* sketch, meta3dComNegFeatDrillingC* drilling) {
    reader.addHandler(new meta3dComItemsC());
    reader.addHandler(new meta3dComAssC());
    reader.addHandler(new meta3dComPartC());
    reader.addHandler(new meta3dComPlaneC());
    reader.addHandler(sketch);
    reader.addHandler(new meta3dComCircleC());
    reader.addHandler(new meta3dComLoopC());
    reader.addHandler(new meta3dComMatesC());
    reader.addHandler(new meta3dComConnectionsC());
    reader.addHandler(new meta3dComLineC());
    reader.addHandler(new meta3dComCenterLineC());
    reader.addHandler(new meta3dComCircleC());
    reader.addHandler(new meta3dComArcC());
    reader.addHandler(new meta3dComFeatBaseC());
    reader.addHandler(new meta3dComFeatCutC());
    reader.addHandler(new meta3dComPatternC());
    reader.addHandler(new meta3dComFeatSweepC());
    reader.addHandler(new meta3dComAnnotationSetsC());
    reader.addHandler(drilling);
    reader.addHandler(new meta3dComFeatDrillingHistoryC());
}

void warnCreation(int level, const char* source, const mzComStringC& message) {
    // Each creation warning is logged first, then shown with the given level and source text,
    // always under the "startReader" origin.
    SE_LOG(5000, message);
    TeskCadXchg::displayCreationWarningI(static_cast<TeskCadXchg::warnLevel>(level), mzComStringC(source), message,
                                         TeskCadComm::getUserApplicationName(), kReaderSource, "startReader", __LINE__);
}

// The walk of the negative part's items into target, its reference planes
// blanked and everything it built gathered in one named group.
void buildNegativePart(m3dPartC& part, gen3dPartC& context, gen3dLocalDataC& local, const dispatchT& application,
                       const dispatchT& target) {
    myMetaReaderC reader;
    reader.setContext(&local);
    // This is counted before the walk and after startReader added its system, so the number handed
    // to both handlers is that of the newest coordinate system.
    const long systemNumber =
        countOf(seCom::getObject(target, did::partDocument::CoordinateSystems), did::coordinateSystems::Count);
    auto* sketch = new meta3dComNegSketchC();
    auto* drilling = new meta3dComNegFeatDrillingC();
    sketch->setApplication(application);
    sketch->setCoordinateSystemNumber(systemNumber);
    drilling->setApplication(application);
    drilling->setCoordinateSystemNumber(systemNumber);
    registerNegativeHandlers(reader, sketch, drilling);

    m3dNameListT keys;
    for (const char* key : {"BASE", "CUT", "PLANE", "SKETCH", "FEATPATTERN", "FOEFEAT", "SWEEP", "ANNOTATIONSETS",
                            "DRILLING", "HISTORY"})
        keys.pushBack(mzComStringC(key));
    // Alternate histories are built only for these keys, before the reader walks the tree.
    part.getPartItems().buildAlternateHistories(1, keys);

    dispatchT refPlanes = seCom::getObject(target, did::partDocument::RefPlanes);
    // The plane count before the walk separates the planes the walk adds from those already in the
    // target.
    const long planesBefore = countOf(refPlanes, did::refPlanes::Count);

    reader.exeNode(part.getPartItems().getTreePtr(), &context, 0);

    dispatchT model = seCom::item(seCom::getObject(target, did::partDocument::Models), 1);
    // After the walk, the last coordinate system is the start of the group.
    dispatchT system =
        lastItemOf(seCom::getObject(target, did::partDocument::CoordinateSystems), did::coordinateSystems::Count);
    // The group ends at the last feature of the first model unless a final plane item is found
    // below.
    dispatchT endObject = lastItemOf(seCom::getObject(model, did::model::Features), did::features::Count);

    m3dPartItemsC items = part.getPartItems();
    m3dFeatGenC lastItem = items.getAt(items.getCount() - 1);
    const long planesAfter = countOf(refPlanes, did::refPlanes::Count);
    // The item at count − 1 may be invalid when the part has no items; isValid keeps that case on
    // the default end.
    if (lastItem.isValid() && lastItem.keyEquals(mzComStringC("PLANE"))) {
        mzComStringC name = lastItem.getName();
        sePlaneDataC* record = context.findPlaneData(name);
        if (!record) {
            SE_LOG(5000, mzComStringC("no plane record for the last item ") + name + ", the group ends at the last feature");
        } else {
            // Planes are compared by pointer or by COM identity; for example, with 3 planes before
            // and 5 after, indices 3, 4 and 5 are searched, and the first match becomes the end.
            for (long i = std::max(planesBefore, 1L); i <= planesAfter; ++i) {
                dispatchT plane = seCom::item(refPlanes, i);
                if (plane && (plane == record->refPlane || seCom::sameObject(plane, record->refPlane))) {
                    endObject = plane;
                    break;
                }
            }
        }
    }
    // Only the added planes are hidden; with 3 before and 5 after, planes 4 and 5.
    for (long i = planesBefore + 1; i <= planesAfter; ++i)
        seCom::put(seCom::item(refPlanes, i), did::refPlane::Visible, seCom::vbool(false));

    dispatchT groups = seCom::getObject(model, did::partFeatures::Groups);
    // The group name starts from the part's short name and is made unique against the existing
    // groups.
    mzComStringC groupName = SEBaseStrategy::makeUniqueName(part.getShortName(), groups, 1);
    dispatchT group =
        seCom::callObject(groups, did::partFeatures::AddGroupFromTo, {seCom::disp(system), seCom::disp(endObject)});
    seCom::put(group, did::group::Name, seCom::bstr(groupName.toStdWString().c_str()));
}

// The reader's work on the chosen meta part, from its rewrite for the
// placement on.
unsigned readNegativePart(m3dPartC& part, TeskCadProxies::matrixC4x4<double>& placement, const dispatchT& application,
                          const dispatchT& target) {
    // The tree is rewritten before the gen3d context is built on it.
    prepareNegativePart(part, placement);
    gen3dPartC context(part, target);
    seCreation3dS creation;
    creation.application = application;
    creation.moduleName = mzComStringC("");
    part.getCreationOptions();

    SE_LOG(5000, mzComStringC("-------------Start Creation-----------"));
    applicationFlagGuardC alertsGuard(false, application);
    // Under the "C" locale, number text uses '.' as the decimal separator for the whole build.
    cLocaleGuardC locale;
    if (!TeskCadXchg::setupMetaCreationOptionsShowError(part.getTreePtr(), mzComStringC(""))) {
        SE_LOG(5000, mzComStringC("Error: setupMetaCreationOptions failed"));
        // This throw comes before Interactive is switched off, so only the locale needs restoring
        // here.
        locale.restore();
        throw errorC(mzComStringC("setupMetaCreationOptions failed"), 0);
    }
    // Unit base 1000 matches the translations scaled by 1000 in prepareNegativePart.
    part.setUnitBase(1000.0, true);
    seCom::put(application, did::application::Interactive, seCom::vbool(false));

    // The result stays 1 unless buildNegativePart returns.
    unsigned result = 1;
    try {
        gen3dLocalDataC local;
        local.creation = &creation;
        local.depth = 0;
        local.mode = 5;
        buildNegativePart(part, context, local, application, target);
        locale.restore();
        SE_LOG(5000, mzComStringC("-------------Creation finished-----------"));
        result = 0;
    } catch (const errorC& error) {
        // The errorC code is used directly as the warning level.
        warnCreation(error.code, "BaseStrategy::startReader", error.text);
    } catch (const _com_error& error) {
        mzComStringC message = translateAddinString("Fehler bei der Erstellung von Geometrie: %1")
                                   .arg(mzComStringC::fromBstr(_bstr_t(error.ErrorMessage())));
        warnCreation(TeskCadXchg::warnLevelDocument, "Create Document", message);
    } catch (...) {
        warnCreation(TeskCadXchg::warnLevelDocument, "Create Document",
                     TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"),
                                                        TeskCadComm::getUserApplicationName()));
    }
    // After a successful build this second restore does nothing.
    locale.restore();
    seCom::put(application, did::application::Interactive, seCom::vbool(true));
    return result;
}

}  // namespace

unsigned SEBaseStrategy::startReader(dispatchT target, TeskCadProxies::matrixC4x4<double>& placement) {
    return logTracedCallT(kReaderSource, __func__, __LINE__, "startReader(target, placement)", 5000, [&]() -> unsigned {
        // The system is added before reading, so buildNegativePart counts it and takes it as the
        // group's start.
        dispatchT system = addCoordinateSystem(target, placement.m);
        mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
        if (!m) throw _com_error(E_POINTER);
        mzComStringC fileName = m->getnewDoc();
        m3dDocumentC placed = m->GetM3dDocument();
        dispatchT application = m->getApplication();
        // Only a negative placed meta document is built directly; any other placed document is
        // read again from its file.
        if (m3dPartC(placed, 0).isNegative()) {
            m3dPartC part(placed, 0);
            return readNegativePart(part, placement, application, target);
        }
        // Any other placed meta document: the tree stored in the placed file.
        metaObjectC tree(metaLoadFileS{}, fileName, 0, 1);
        // A file without a tree throws errorC, which leaves startReader before anything is built.
        if (!tree.getTreePtr()) throw errorC(mzComStringC("no meta part in ") + fileName, 0);
        m3dPartC part(tree.getTreePtr(), 1);
        return readNegativePart(part, placement, application, target);
    });
}

}  // namespace PlacementStrategies
