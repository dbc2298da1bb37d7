// A negative placed part cut into the active part document at the user's
// picks: the hole frame at each pick and the two insertions, at circular
// edges and at points of planar faces, that hand each frame to the reader.

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "TeskCadXchgPlacementParameter.h"
#include "metaVector3d.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesNegative.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seFaces.h"
#include "solidedge/seIds.h"
#include "seLog.h"
#include "seplacementmanager.h"

namespace PlacementStrategies {

namespace {

const char* const kNegativeHolesSource = "placementStrategiesNegativeHoles.cpp";
using metaVector3d::cross;
using metaVector3d::length;
using metaVector3d::normalised;

// The negative insertions' common road: the manager, the locked dialog,
// the active document, and the report of an empty selection.
struct negativeRunS {
    mzComObjPtrT<sePlacementManager> manager;
    dispatchT application;
    dispatchT activeDoc;
};

negativeRunS beginNegativeRun() {
    negativeRunS run;
    run.manager = sePlacementManager::Instance();
    if (!run.manager) throw _com_error(E_POINTER);
    run.manager->LockUI();
    run.application = run.manager->getApplication();
    seCom::needObject(run.application.GetInterfacePtr());
    run.activeDoc = seCom::getObject(run.application, did::application::ActiveDocument);
    return run;
}

bool reportEmptySelection(negativeRunS& run) {
    if (!run.manager->getSelectedObjects().empty()) return false;
    SE_LOG(5000, mzComStringC("Error nothing was selected"));
    run.manager->NotifyPlacementFinished(0);
    setStatusText(run.application, translated("Msg_placement_012"));
    return true;
}

// The dialog handed back after a pick that ends the run.
void abandonRun(negativeRunS& run, int filter) {
    run.manager->CallClearSelection();
    run.manager->UnlockUI();
    run.manager->NotifyPlacementFinished(0);
    run.manager->setSelectionFilter(filter);
}

unsigned endNegativeRun(negativeRunS& run, unsigned result) {
    run.manager->UnlockUI();
    run.manager->NotifyPlacementFinished(1);
    run.manager->CallClearSelection();
    return result;
}

// "DirectionNegative": false when the parameter is missing; the normal
// reversed when its value is the integer 1.
bool applyDirectionNegative(cadPlacementC& placement, vectorC3d<double>& n) {
    cadPlacementParameterC parameter;
    if (placement.GetParameter(mzComStringC("DirectionNegative"), parameter) != 0 || !parameter.dispatch()) return false;
    mzComVariantC value;
    parameter.GetValue(value);
    if (value.resolveValue() == mzComVariantC(1)) n = {-n.x, -n.y, -n.z};
    return true;
}

dispatchT activePartDocument(negativeRunS& run) {
    seCom::byName::call(run.activeDoc, L"ActivateAll");
    return seCom::queryDispatch(run.activeDoc, SolidEdgePart::IID_PartDocument);
}

// The pick's build: the hole frame at o from the face's normal (reversed
// for "DirectionNegative" 1) handed to the reader, its result in result.
// false with result 1, the dialog handed back with the locate filter, when
// the placement has no "DirectionNegative".
bool buildAtPick(SEBaseStrategy& strategy, negativeRunS& run, cadPlacementC& placement, const dispatchT& partDoc,
                 IDispatch* face, const vectorC3d<double>& o, int filter, unsigned& result) {
    vectorC3d<double> n;
    getFaceNormal(face, n);
    if (!applyDirectionNegative(placement, n)) {
        SE_LOG(5000, mzComStringC("DirectionNegative access failed"));
        abandonRun(run, filter);
        result = 1;
        return false;
    }
    updateAllIfAssembly(run.activeDoc);
    TeskCadProxies::matrixC4x4<double> frame = holeFrame(n, o);
    result = strategy.startReader(partDoc, frame);
    return true;
}

// Both insertions' road: the dialog locked, an empty selection reported,
// then perPick(run, part document, picked point, result) for each pick
// while it answers true (the number of picks read again before each), and
// the common end with the last result (1 when no pick set one). A pick
// that answers false has handed the dialog back itself: its result is the
// insertion's.
template <class F>
unsigned runNegativeInsertion(F&& perPick) {
    negativeRunS run = beginNegativeRun();
    if (reportEmptySelection(run)) return endNegativeRun(run, 1);
    unsigned result = 1;
    for (size_t i = 0; i < run.manager->getSelectedObjects().size(); ++i) {
        dispatchT partDoc = activePartDocument(run);
        if (!perPick(run, partDoc, run.manager->getSelectedPoints()[i], result)) return result;
    }
    return endNegativeRun(run, result);
}

}  // namespace

TeskCadProxies::matrixC4x4<double> holeFrame(const vectorC3d<double>& n, const vectorC3d<double>& o) {
    vectorC3d<double> t{0, n.z, -n.y};  // n x (1, 0, 0)
    if (length(t) < 0.7) t = {-n.z, 0, n.x};  // n x (0, 1, 0)
    // For a face normal (of length 1) t has a length of at least 0.7 and n x u
    // one of 1; only a normal without direction reaches the guard, whose zero
    // axes keep the frame free of non-numbers.
    vectorC3d<double> u = normalised(t);
    vectorC3d<double> w = normalised(cross(n, u));
    TeskCadProxies::matrixC4x4<double> frame;
    const double rows[16] = {n.x, n.y, n.z, 0, u.x, u.y, u.z, 0, w.x, w.y, w.z, 0, o.x, o.y, o.z, 1};
    for (int i = 0; i < 16; ++i) frame.m[i] = rows[i];
    return frame;
}

void transformDirection(const double m[9], double out[3], double x, double y, double z) {
    for (int i = 0; i < 3; ++i) out[i] = x * m[i] + y * m[3 + i] + z * m[6 + i];
}

bool SEBaseStrategy::refuseSynchronousPart(IDispatch* application) {
    dispatchT activeDoc = seCom::getObject(application, did::application::ActiveDocument);
    dispatchT partDoc = seCom::queryDispatch(activeDoc, SolidEdgePart::IID_PartDocument);
    seCom::needObject(partDoc.GetInterfacePtr());
    const long mode = seCom::toLong(seCom::get(partDoc, did::partDocument::ModelingMode));
    if (TeskCadWin::getDispatchType(activeDoc) != solidedge::documentTypeSyncPart && mode != 1) return false;
    SE_LOG(5000, mzComStringC("sync doc are not supported"));
    mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
    if (!m) throw _com_error(E_POINTER);
    clearNums();
    m->CallClearSelection();
    m->UnlockUI();
    m->NotifyPlacementFinished(0);
    m->setSelectionFilter(16);
    setStatusText(application, TeskCadXchg::translateCadLibText(L"Synchrone Dokumente werden nicht unterst\u00fctzt"));
    return true;
}

unsigned SEBaseStrategy::insertFeatureWithCylinder(cadPlacementC& placement, mzComStringC&) {
    return logTracedCallT(kNegativeHolesSource, __func__, __LINE__, "insertFeatureWithCylinder(placement, pOutPlaceErrors)", 5000,
                          [&]() -> unsigned {
        return runNegativeInsertion([&](negativeRunS& run, const dispatchT& partDoc, vectorC3d<double> point,
                                        unsigned& result) -> bool {
            dispatchT edge = findEdgeWithPoint(partDoc, point);
            if (!edge) throw _com_error(E_POINTER);
            dispatchT circle =
                seCom::queryDispatch(seCom::getObject(edge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
            if (!circle) {
                clearNums();
                abandonRun(run, 16);
                SE_LOG(5000, mzComStringC("no circle was selected"));
                setStatusText(run.application, translated("Msg_placement_010"));
                result = 0;
                return false;
            }
            vectorC3d<double> o = geometryVector(circle, did::geometry::CircleCenter);
            dispatchT face;
            getPlaneOfEdge(edge, face);
            if (!face) {
                SE_LOG(5000, mzComStringC("no planar face found for selected circle"));
                abandonRun(run, 16);
                setStatusText(run.application, translated("Msg_3dExport_003"));
                result = 0;
                return false;
            }
            return buildAtPick(*this, run, placement, partDoc, face, o, 16, result);
        });
    });
}

unsigned SEBaseStrategy::insertFeatureWithPoint(cadPlacementC& placement, mzComStringC&) {
    return logTracedCallT(kNegativeHolesSource, __func__, __LINE__, "insertFeatureWithPoint(placement, pOutPlaceErrors)", 5000,
                          [&]() -> unsigned {
        return runNegativeInsertion([&](negativeRunS& run, const dispatchT& partDoc, vectorC3d<double> o,
                                        unsigned& result) -> bool {
            dispatchT face;
            if (findPlaneWithPoint(partDoc, o, face) != 0 || !face) {
                SE_LOG(5000, mzComStringC("The selected object wasn't a plane, could be a reference plane."));
                setStatusText(run.application, TeskCadXchg::translateCadLibText(L"Es d\u00fcrfen keine Referenz Ebenen selektiert werden"));
                return true;
            }
            return buildAtPick(*this, run, placement, partDoc, face, o, 20, result);
        });
    });
}

}  // namespace PlacementStrategies
