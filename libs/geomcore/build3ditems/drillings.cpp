/*
 * Turns drilling nodes into holes. For a part's own drilling, the numbers are checked and
 * createDrilling is asked for the plane the hole stands on. With a plane, createDrilling2 makes
 * the hole and recordDrilling stores it in the part's feature data. Without one, replaceDrilling
 * warns and writes the alternate history, whose node meta3dComFeatDrillingHistoryC then runs child
 * by child through the reader. The negative-part handler skips createDrilling and builds its plane
 * from the placement's coordinate system; all three handlers reach the part through the build
 * context passed as data.
 */
#include "drillings.h"

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "itemHandlers.h"
#include "m3dFeatureCollection.h"
#include "planesAndSketches.h"
#include "seErrors.h"
#include "seHoles.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// The numbers a hole is made of, before the hole functions hand them on,
// and, where the hole is placed by a frame of its own, its direction, from
// which that frame is built.
void checkDrillingNumbers(m3dFeatDrillingC& drilling, const mzComStringC& key, bool framed) {
    // Slots 0..2 hold the start point, 3..5 the direction and 6..13 the depth, diameter,
    // counterbore, countersink, cone and sink values, so one finiteness check covers the whole
    // drilling.
    double values[14];
    drilling.getStartPoint(values);
    drilling.getDirection(values + 3);
    values[6] = drilling.getDepth();
    values[7] = drilling.getDiameter();
    values[8] = drilling.getCounterboreDepth();
    values[9] = drilling.getCounterboreDiameter();
    values[10] = drilling.getCountersinkDepth();
    values[11] = drilling.getCountersinkAngle();
    values[12] = drilling.getConeAngle();
    values[13] = drilling.getSinkAngle();
    mzComStringC item = itemText(key, drilling.getName());
    checkFiniteNumbers(values, 14, item);
    // Only an exactly zero direction is refused, and only when framed; a direction of (0, 0, 1e-9)
    // passes.
    if (framed && values[3] == 0 && values[4] == 0 && values[5] == 0) throw errorC(mzComStringC("degenerate frame: ") + item);
}

}  // namespace

void recordDrilling(gen3dPartC* part, m3dFeatDrillingC& drilling, const dispatchPtrT& hole) {
    // The record is made for the drilling, and the hole is kept through its IDispatch interface.
    seFeatureDataC* record = part->addFeatureData(drilling);
    record->feature = seCom::queryDispatch(hole, IID_IDispatch);
}

void replaceDrilling(gen3dPartC* part, m3dFeatDrillingC& drilling) {
    SE_LOG(5000, mzComStringC("Drilling is not constructable in SE"));
    // The warning text is the translated resource with the document's name filled in; the history
    // is built after the warning, so the drilling's place in the tree is taken by its replacement
    // features.
    mzComStringC documentName = mzComStringC::fromBstr(seCom::toText(seCom::get(part->partDocument, did::document::Name)));
    mzComStringC application = TeskCadComm::getUserApplicationName();
    mzComStringC message = TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_002"), application).arg(documentName);
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelGeometry, mzComStringC("Geometry engine"), message, application, __FILE__, __func__,
                            __LINE__);
    drilling.buildAlternateHistory();
}

meta3dComFeatDrillingC::meta3dComFeatDrillingC() : myMetaComC(m3dFeatDrillingC::typeKey()) {}

void meta3dComFeatDrillingC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        metaTreePtrT drillingNode = node.getParent();
        if (!drillingNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dFeatDrillingC drilling(drillingNode, 0);
        // Only a hole that is made is placed by a frame around its direction.
        checkDrillingNumbers(drilling, key, isDrillingConstructable(m3dFeatDrillingC(drilling, 0)));
        dispatchPtrT coordinateSystem;
        // A null plane means the hole cannot be made here, which sends the drilling to
        // replaceDrilling below.
        dispatchPtrT plane = createDrilling(drilling, part->partDocument, coordinateSystem);
        // The coordinate system createDrilling filled is not used further; assigning null drops
        // this reference to it.
        coordinateSystem = nullptr;
        if (plane) recordDrilling(part, drilling, createDrilling2(drilling, part->partDocument, plane));
        else replaceDrilling(part, drilling);
    });
}

meta3dComFeatDrillingHistoryC::meta3dComFeatDrillingHistoryC() : myMetaComC(m3dFeatAlternateHistoryC::typeKey()) {}

void meta3dComFeatDrillingHistoryC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        // Without a parent node there is no history to run, and nothing is done.
        metaTreePtrT history = node.getParent();
        if (!history) return;
        // The live enumerator: a child replaced by its alternates is left
        // for them, which come next.
        metaObjEnumC children = metaObjectC(history, 0).getChildEnum();
        for (bool valid = children.isValid(); valid; valid = children.next())
            reader.exeNode(children.getCurrent(), data, 0);
    });
}

meta3dComNegFeatDrillingC::meta3dComNegFeatDrillingC() : meta3dComNegPlacementC(m3dFeatDrillingC::typeKey()) {}

void meta3dComNegFeatDrillingC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        metaTreePtrT drillingNode = node.getParent();
        if (!drillingNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dFeatDrillingC drilling(drillingNode, 0);
        // Placed by the placement's coordinate system, not by its direction.
        checkDrillingNumbers(drilling, key, false);
        // The frame check above is not asked for, and an unmakeable drilling is replaced and left
        // before any placement object is touched.
        if (!isDrillingConstructable(m3dFeatDrillingC(drilling, 0))) {
            replaceDrilling(part, drilling);
            return;
        }
        // The coordinate system comes from the placement's active document; it is hidden before
        // the plane is built on its first axis.
        dispatchPtrT system = getPlacementCoordinateSystem();
        seCom::needObject(system.GetInterfacePtr());
        seCom::put(system, did::coordinateSystem::Visible, seCom::vbool(false));
        dispatchPtrT refPlanes = seCom::byName::getObject(part->partDocument, L"RefPlanes");
        // Axis 1 is taken by name from the system, and AddNormalToCurve makes the hole's plane
        // normal to it.
        dispatchPtrT axis = seCom::byName::getObject(system, L"Axis", {seCom::i4(1)});
        dispatchPtrT plane = seCom::byName::callObject(
            refPlanes, L"AddNormalToCurve",
            {seCom::disp(axis), seCom::intArg(14), seCom::disp(system), seCom::intArg(10), seCom::i4(0)});
        recordDrilling(part, drilling, createDrilling2(drilling, part->partDocument, plane));
    });
}
