// The point-on-surface placement: one occurrence of the placed part per
// picked face, its connection point on the picked point and its axis along
// the face normal, tied to the face by a planar relation, with the holes
// the part brings. A negative part is cut into the active part instead.
#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "TeskCadXchgPlacementParameter.h"
#include "cadNativeTypes.h"
#include "m3dPart.h"
#include "matesHandler.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesHoles.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seLog.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

const char* const kPointSource = "placementStrategiesPoint.cpp";

}  // namespace

// Places one occurrence per picked face. For each pick it inserts the component, builds references
// to the picked face and to the connection-point plane, pre-positions the occurrence, adds a
// planar relation and applies the drillings. After the loop the selection is cleared, the manager
// is told the placement finished and the UI is unlocked.
unsigned PointOnSurfaceStrategy::Execute(cadPlacementC& placement, mzComStringC& pOutPlaceErrors) {
    return logTracedCallT(kPointSource, __func__, __LINE__, "Execute(placement, pOutPlaceErrors)", 5000, [&]() -> unsigned {
        mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
        if (!m) throw _com_error(E_POINTER);
        dispatchT application = m->getApplication();
        seCom::needObject(application.GetInterfacePtr());
        m3dDocumentC placed = m->GetM3dDocument();

        if (m3dPartC(placed, 0).isNegative()) {
            // When refuseSynchronousPart answers true, 0 is returned and nothing is inserted.
            // Otherwise the negative part goes in as a feature and no occurrences are made.
            if (refuseSynchronousPart(application)) return 0;
            return insertFeatureWithPoint(placement, pOutPlaceErrors);
        }

        m->LockUI();
        pickPlacementParamsS params;
        if (!readPickPlacementParams(placement, "DirectionName access failed", params)) return 1;
        cadPlacementParameterC& pointName = params.pointName;
        // DirectionNegative 1 makes normalsAligned true for AddPlanar and dirNotPositive false for
        // ApplyDrillings; any other value gives the reverse.
        const bool normalsAligned = params.directionNegative == 1;
        const bool dirNotPositive = params.directionNegative != 1;
        const mzComStringC& axisName = params.axisName;

        dispatchT activeDoc = seCom::getObject(application, did::application::ActiveDocument);
        if (reportNothingPicked(*m, application)) return 0;

        // One occurrence is inserted for each picked object. The selected objects and the selected
        // points are read with the same i, so the two lists must be in step.
        for (size_t i = 0; i < m->getSelectedObjects().size(); ++i) {
            dispatchT inserted = insertComponent(activeDoc);
            // A failed insertion unlocks the UI and returns 1; occurrences placed in earlier
            // passes stay.
            if (!inserted) {
                m->UnlockUI();
                return 1;
            }
            seCom::byName::call(activeDoc, L"ActivateAll");
            dispatchT pick = m->getSelectedObjects()[i];
            dispatchT reference = seCom::queryDispatch(pick, SolidEdgeFramework::IID_Reference);
            // A reference that names no occurrence cannot be tied either.
            dispatchT referenceOccurrence =
                reference ? seCom::getObject(reference, did::reference::Parent) : dispatchT();
            // This return ends the whole placement: the fresh occurrence is removed and earlier
            // ones stay, but the selection is not cleared and no finish is notified.
            if (!referenceOccurrence) {
                SE_LOG(5000, mzComStringC(L"the selected object wasn\u00b4t a plane, may be a ref plane"));
                cleanSelAndDelPart(inserted, 20);
                setStatusText(application, TeskCadXchg::translateCadLibText(L"Es d\u00fcrfen keine Referenz Ebenen selektiert werden"));
                return 0;
            }
            dispatchT selOcc = resolveReferenceObject(referenceOccurrence);
            dispatchT selFace = seCom::queryDispatch(resolveReferenceObject(pick), SolidEdgeGeometry::IID_Face);
            // A sub-occurrence is replaced by its ThisAsOccurrence when it has one, so the part
            // document and the reference are taken from that occurrence.
            if (TeskCadWin::getDispatchType(selOcc) == seOccType::subOccurrence) {
                if (dispatchT occurrence = seCom::byName::getObject(selOcc, L"ThisAsOccurrence")) selOcc = occurrence;
            }
            dispatchT pickedPartDoc = seCom::byName::getObject(selOcc, L"PartDocument");
            dispatchT selFaceRef;
            createOccurrenceReference(activeDoc, selOcc, selFace, selFaceRef);
            dispatchT occDoc = seCom::byName::getObject(inserted, L"OccurrenceDocument");

            TeskCadProxies::matrixC4x4<double> cpMatrix;
            getConnectionPointMatrix(placement, cpMatrix);
            // The connection-point frame holds its position in elements 12 to 14 and its axis in 8
            // to 10, the row layout transformPoint reads.
            const vectorC3d<double> cpPos{cpMatrix.m[12], cpMatrix.m[13], cpMatrix.m[14]};
            const vectorC3d<double> cpAxis{cpMatrix.m[8], cpMatrix.m[9], cpMatrix.m[10]};

            dispatchT cpOcc, insPlane;
            if (getPlaneFromParams(occDoc, cpOcc, placement, pointName, axisName, insPlane) != 0) {
                setStatusText(application, translateAddinString(L"Verkn\u00fcpfungen k\u00f6nnen nicht erstellt werden"));
                // A break, not a return: placements made so far are kept, and the code below still
                // clears the selection, notifies the finish and unlocks the UI.
                break;
            }
            // For a part document getPlaneFromParams leaves cpOcc null, so the inserted occurrence
            // itself carries the plane.
            if (!cpOcc) cpOcc = inserted;
            dispatchT insPlaneRef;
            createOccurrenceReference(activeDoc, cpOcc, insPlane, insPlaneRef);
            vectorC3d<double> pickPoint = m->getSelectedPoints()[i];
            vectorC3d<double> normal;
            getFaceNormal(selFace, normal);
            // Turns the connection-point axis onto the picked face's normal and moves the
            // connection point onto the pick point, which is where the planar relation will hold
            // it.
            prePositionOccurrence(activeDoc, inserted, selFace, selOcc, cpAxis, pickPoint, cpPos, normal);
            updateAllIfAssembly(activeDoc);

            dispatchT relations = seCom::queryDispatch(seCom::byName::getObject(activeDoc, L"Relations3d"),
                                                       SolidEdgeAssembly::IID_Relations3d);
            seCom::needObject(relations.GetInterfacePtr());
            seCom::doubleArrayC pickArray{pickPoint.x, pickPoint.y, pickPoint.z}, cpArray{cpPos.x, cpPos.y, cpPos.z};
            // AddPlanar takes the selected face first and the inserted plane second, then whether
            // the normals align, then the pick point and the connection point as arrays passed by
            // reference.
            dispatchT planar = seCom::callObject(relations, did::relations3d::AddPlanar,
                                                 {seCom::disp(selFaceRef), seCom::disp(insPlaneRef),
                                                  seCom::vbool(normalsAligned), seCom::arrayRef(pickArray.ref()),
                                                  seCom::arrayRef(cpArray.ref())});
            updateAllIfAssembly(activeDoc);

            ApplyDrillings(pointName, occDoc, cpOcc, reference,
                           seCom::queryDispatch(pickedPartDoc, SolidEdgePart::IID_PartDocument),
                           seCom::queryDispatch(selOcc, SolidEdgeAssembly::IID_Occurrence), placement, activeDoc,
                           dirNotPositive, planar, pickPoint, inserted);
        }
        m->CallClearSelection();
        m->NotifyPlacementFinished(1);
        m->UnlockUI();
        return 0;
    });
}

}  // namespace PlacementStrategies
