// The constrain-by-cylinder strategy at work: one occurrence of the placed
// part per picked circular edge, pre-positioned at the circle and tied to
// the picked part by a planar relation (the plane holding the circle and
// the connection point's plane) and an axial one (the cylinder or cone the
// circle bounds and the part's cylinder on the connection point axis);
// then either the part's holes or, over a feature pattern the user chose
// to fill, an assembly pattern. A negative part goes to the hole builder.
#include "placementStrategiesCylinder.h"

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "cadNativeTypes.h"
#include "m3dDocument.h"
#include "matesHandler.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesHoles.h"
#include "placementStrategiesPatterns.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seFaces.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

// Source name that every log entry and traced call in this file carries, so their entries point
// back here.
const char* const kCylinderSource = "placementStrategiesCylinder.cpp";

// Filter value passed to cleanSelAndDelPart on every early exit from the pick loop. What it
// selects is decided inside that function.
constexpr int kNextPickFilter = 16;

// Writes at level 5000 to the code-track channel, attributed to "Execute" and the caller's line.
// The text is turned into an mzComStringC only after the channel allows that level.
void logText(int line, const char* text) {
    if (logChannelAllows(codetrackChannel(), 5000))
        logChannelWrite(codetrackChannel(), 5000, kCylinderSource, "Execute", line, mzComStringC(text));
}

// Lets each error path in the loop show a message without checking for a missing application
// first.
void showStatus(IDispatch* application, const mzComStringC& text) {
    if (application) setStatusText(application, text);
}

// Three doubles as a SAFEARRAY held for a call.
struct cylinderPointS {
    // Copies x, y and z, in that order, into an array owned by this object. Pointers from ref() or
    // get() therefore stay valid for the COM calls made later in the same loop pass.
    explicit cylinderPointS(const vectorC3d<double>& v) : array{v.x, v.y, v.z} {}
    seCom::doubleArrayC array;
};

// "AddAxial" by name with the two references and the flag, a VARIANT_BOOL
// passed as the 16-bit integer it is; the result is not looked at.
void addAxialByName(IDispatch* relations, IDispatch* selected, IDispatch* inserted, bool normalsAligned) {
    seCom::byName::call(
        relations, L"AddAxial",
        {seCom::disp(selected), seCom::disp(inserted), seCom::i2(normalsAligned ? VARIANT_TRUE : VARIANT_FALSE)});
}

}  // namespace

// A function-local static, so every caller shares one std::function, created on first use.
// Whatever is assigned through the returned reference stays in place until it is assigned again,
// and Execute reads it on every pass that takes the drilling road.
cylinderDrillingsF& cylinderDrillings() {
    static cylinderDrillingsF drillings;
    return drillings;
}

// Returns 0 when placement ends normally, when the user cancels, and after each failure that has a
// message. It returns 1 when the placement parameters cannot be read or an inserted component is
// not an occurrence. Each selected object gets its own pass: insert, check the pick, pre-position,
// add a planar relation, add an axial relation, then build a pattern or run the drilling function.
unsigned ConstrainByCylinderStrategy::Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) {
    return logTracedCallT(kCylinderSource, __func__, __LINE__, "Execute(placement, pOutPlaceErrors)", 5000, [&]() -> unsigned {
        // Without the manager there is no application, document or selection to work with, so
        // E_POINTER is raised.
        mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
        if (!m) throw _com_error(E_POINTER);
        dispatchT application = m->getApplication();

        // A negative placed part gets no occurrence. It returns 0 when refuseSynchronousPart
        // refuses; otherwise insertFeatureWithCylinder's result is returned. The UI is never
        // locked on this path.
        if (m->GetM3dDocument().isNegative()) {
            if (refuseSynchronousPart(application)) return 0;
            return insertFeatureWithCylinder(placement, pOutPlaceErrors);
        }

        m->LockUI();
        pickPlacementParamsS params;
        if (!readPickPlacementParams(placement, "AxisName access failed", params)) return 1;
        cadPlacementParameterC& pointName = params.pointName;
        // Both flags come from one value. directionNegative 1 gives normalsAligned true and
        // notNegative false; 0, 2 or any other value gives the reverse. normalsAligned feeds both
        // relations, and notNegative goes to the drilling function.
        const bool normalsAligned = params.directionNegative == 1;
        const bool notNegative = params.directionNegative != 1;
        const mzComStringC& axisName = params.axisName;

        dispatchT activeDoc = seCom::getObject(application, did::application::ActiveDocument);
        if (reportNothingPicked(*m, application)) return 0;

        int usePatterns = 0;
        // Pattern filling is offered only in an assembly. In any other document usePatterns stays
        // 0, so every pick takes the drilling road.
        if (TeskCadWin::getDispatchType(activeDoc) == solidedge::documentTypeAssembly) {
            // The callback shows the fill-patterns dialog and treats any non-zero answer as yes. A
            // result of -1 means the user cancelled: the UI is unlocked and 0 returned before
            // anything is inserted.
            usePatterns = usePatternsEdgeSelection(m->getSelectedObjects(), [&](int& option) {
                return m->DisplayQueryFillPatternsDialog(option) != 0;
            });
            if (usePatterns == -1) {
                m->UnlockUI();
                return 0;
            }
            // Duplicate edges are removed from patternNums_, the selection and the picked points
            // before the loop starts. The loop's count therefore covers only the remaining picks.
            if (usePatterns) seekAndDestroyDuplicateEdges(patternNums_, m->getSelectedObjects(), m->getSelectedPoints());
        }

        // A fresh occurrence is inserted at the start of every pass, before the pick is examined.
        // Each failure below therefore deletes it again through cleanSelAndDelPart before
        // returning.
        for (size_t i = 0; i < m->getSelectedObjects().size(); ++i) {
            // A component that is not an occurrence ends the whole placement with 1, and later
            // picks are not visited.
            dispatchT inserted = seCom::queryDispatch(insertComponent(activeDoc), SolidEdgeAssembly::IID_Occurrence);
            if (!inserted) return 1;
            seCom::byName::call(activeDoc, L"ActivateAll");

            dispatchT pick = m->getSelectedObjects()[i];
            dispatchT reference = seCom::queryDispatch(pick, SolidEdgeFramework::IID_Reference);
            seCom::needObject(reference.GetInterfacePtr());
            // The picked reference's parent, resolved, is the occurrence the new part will be tied
            // to.
            dispatchT selOcc = resolveReferenceObject(seCom::getObject(reference, did::reference::Parent));
            // A reference that sees through no occurrence gives nothing to
            // tie the part to.
            seCom::needObject(selOcc.GetInterfacePtr());
            dispatchT selEdge = seCom::queryDispatch(resolveReferenceObject(pick), SolidEdgeGeometry::IID_Edge);
            seCom::needObject(selEdge.GetInterfacePtr());

            // Only circular edges go on. Any other edge ends the whole run with 0, so the
            // remaining picks are not placed either.
            dispatchT circle =
                seCom::queryDispatch(seCom::getObject(selEdge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
            if (!circle) {
                logText(__LINE__, "no circle was selected");
                cleanSelAndDelPart(inserted, kNextPickFilter);
                showStatus(application, translated("Msg_placement_010"));
                return 0;
            }
            vectorC3d<double> circleCentre = geometryVector(circle, did::geometry::CircleCenter);
            vectorC3d<double> circleNormal = geometryVector(circle, did::geometry::CircleNormal);

            // A sub-occurrence is swapped for the object its "ThisAsOccurrence" returns, when
            // there is one. Its "PartDocument" and the references made below then come from that
            // occurrence; if nothing is returned, selOcc is kept.
            if (TeskCadWin::getDispatchType(selOcc) == seOccType::subOccurrence)
                if (dispatchT occurrence = seCom::byName::getObject(selOcc, L"ThisAsOccurrence")) selOcc = occurrence;
            dispatchT pickedPartDoc = seCom::queryDispatch(seCom::byName::getObject(selOcc, L"PartDocument"),
                                                           SolidEdgePart::IID_PartDocument);

            dispatchT plane;
            // Gives the cylinder or cone face that the edge bounds. It may also fill plane with an
            // edge face lying in the circle's plane.
            dispatchT cylinder = getCylinderAndPlane(selEdge, plane);
            if (!cylinder) {
                logText(__LINE__, "no cylindrical face found");
                cleanSelAndDelPart(inserted, kNextPickFilter);
                showStatus(application, translateAddinString(L"Es wurde keine zylindrische Fl\u00e4che am selektierten Teil gefunden"));
                return 0;
            }
            // Copies are passed so that circleCentre and circleNormal stay exactly as read from
            // the circle, whatever findPlaneWithPoint does with its reference arguments.
            if (!plane) {
                vectorC3d<double> centre = circleCentre, normal = circleNormal;
                findPlaneWithPoint(pickedPartDoc, centre, normal, plane);
            }
            if (!plane) {
                logText(__LINE__, "no planar face found for selected circle");
                cleanSelAndDelPart(inserted, kNextPickFilter);
                showStatus(application, translated("Msg_3dExport_003"));
                return 0;
            }
            dispatchT selCylinderRef, selPlaneRef;
            // Both faces are wrapped as references through selOcc, so the relations address them
            // in the assembly rather than in the part document.
            createOccurrenceReference(activeDoc, selOcc, cylinder, selCylinderRef);
            createOccurrenceReference(activeDoc, selOcc, plane, selPlaneRef);

            dispatchT occDoc = seCom::byName::getObject(inserted, L"OccurrenceDocument");
            TeskCadProxies::matrixC4x4<double> cpMatrix;
            // The connection point's matrix is read as offset from elements 12 to 14 and axis from
            // 8 to 10. For example, an identity matrix gives offset (0,0,0) and axis (0,0,1).
            getConnectionPointMatrix(placement, cpMatrix);
            const vectorC3d<double> cpOffset{cpMatrix.m[12], cpMatrix.m[13], cpMatrix.m[14]};
            const vectorC3d<double> cpAxis{cpMatrix.m[8], cpMatrix.m[9], cpMatrix.m[10]};
            cylinderPointS cpOffsetArray(cpOffset), cpAxisArray(cpAxis), centreArray(circleCentre);

            dispatchT cpOcc, insPlane;
            // This failure, unlike the others, leaves the loop with break rather than return. The
            // occurrence inserted in this pass stays, later picks are skipped, and the closing
            // steps after the loop still run and return 0.
            if (getPlaneFromParams(occDoc, cpOcc, placement, pointName, axisName, insPlane) != 0) {
                showStatus(application, translateAddinString(L"Verkn\u00fcpfungen k\u00f6nnen nicht erstellt werden"));
                break;
            }
            // When no occurrence holding the connection point is found, the inserted occurrence
            // itself serves as cpOcc.
            if (!cpOcc) cpOcc = inserted;
            dispatchT insPlaneRef;
            createOccurrenceReference(activeDoc, cpOcc, insPlane, insPlaneRef);
            vectorC3d<double> insNormal;
            getFaceNormal(insPlane, insNormal);
            // Moves the new occurrence to the circle before any relation is added. It uses the
            // connection point's axis and offset, the circle centre and the normal of the inserted
            // part's plane.
            prePositionOccurrence(activeDoc, inserted, insPlane, selOcc, cpAxis, circleCentre, cpOffset, insNormal);

            dispatchT relations = seCom::queryDispatch(seCom::byName::getObject(activeDoc, L"Relations3d"),
                                                       SolidEdgeAssembly::IID_Relations3d);
            seCom::needObject(relations.GetInterfacePtr());
            // The planar relation pairs the picked plane with the inserted part's plane, using the
            // circle centre and the connection point offset as points. The returned relation is
            // kept and handed to the drilling function.
            dispatchT planar =
                seCom::callObject(relations, did::relations3d::AddPlanar,
                                  {seCom::disp(selPlaneRef), seCom::disp(insPlaneRef), seCom::vbool(normalsAligned),
                                   seCom::arrayRef(centreArray.array.ref()), seCom::arrayRef(cpOffsetArray.array.ref())});

            dispatchT insCylinder;
            // A non-zero result means no cylinder face of cpOcc's part matched the connection
            // point's axis and offset. The run then ends with 0, like the other failures.
            if (getCylinderFromAxisAndOffset(cpOcc, cpAxisArray.array.get(), cpOffsetArray.array.get(), insCylinder) != 0) {
                logText(__LINE__, "no cylindrical face found for inserted part");
                cleanSelAndDelPart(inserted, kNextPickFilter);
                showStatus(application, translateAddinString(L"Es wurde keine zylindrische Fl\u00e4che am eingef\u00fcgten Teil gefunden"));
                return 0;
            }
            dispatchT insCylinderRef;
            createOccurrenceReference(activeDoc, cpOcc, insCylinder, insCylinderRef);
            addAxialByName(relations, selCylinderRef, insCylinderRef, normalsAligned);

            // Six zeroes are filled by GetTransform. Only the first three are used, as the
            // occurrence's origin, and they are read before the document update below.
            double transform[6] = {0, 0, 0, 0, 0, 0};
            seCom::call(
                inserted, did::occurrence::GetTransform,
                {seCom::doubleRef(&transform[0]), seCom::doubleRef(&transform[1]), seCom::doubleRef(&transform[2]),
                 seCom::doubleRef(&transform[3]), seCom::doubleRef(&transform[4]), seCom::doubleRef(&transform[5])});
            vectorC3d<double> occOrigin{transform[0], transform[1], transform[2]};

            updateAllIfAssembly(activeDoc);
            seCom::call(application, did::application::DoIdle);

            // A pattern is built only when the entry found for this pick sits at index i. For
            // example, pick 2 with k = 2 builds one; any other k leaves this pass with neither a
            // pattern nor drillings while usePatterns is set.
            const int k = findPatternEntry(patternNums_, int(i));
            if (usePatterns && k == int(i)) {
                dispatchT assemblyPatterns = seCom::byName::getObject(activeDoc, L"AssemblyPatterns");
                _variant_t occurrenceList = occurrenceArray(inserted);

                // The pattern entry's patternNum is looked up in the Patterns of the picked part's
                // first model.
                dispatchT models = seCom::getObject(pickedPartDoc, did::partDocument::Models);
                seCom::needObject(models.GetInterfacePtr());
                dispatchT model = seCom::item(models, 1);
                dispatchT patterns = seCom::byName::getObject(model, L"Patterns");
                seCom::needObject(patterns.GetInterfacePtr());
                const patternNumS& entry = patternNums_[size_t(k)];
                dispatchT patternItem = seCom::byName::item(patterns, entry.patternNum);
                seCom::needObject(patternItem.GetInterfacePtr());
                dispatchT patternRef;
                createOccurrenceReference(activeDoc, selOcc, patternItem, patternRef);
                dispatchT pattern = seCom::queryDispatch(patternItem, SolidEdgePart::IID_Pattern);
                seCom::needObject(pattern.GetInterfacePtr());
                std::vector<dispatchT> features = occurrenceFeatures(pattern, entry.secondNum);
                // With no features for secondNum, the seed is an empty dispatch and the feature
                // reference is built from it.
                dispatchT seed = features.empty() ? dispatchT() : features.front();
                dispatchT featureRef;
                createOccurrenceReference(activeDoc, selOcc, seed, featureRef);
                // Any exception from creating the pattern is only logged and shown as a status
                // message. The loop then goes on with the next pick.
                try {
                    seCom::needObject(assemblyPatterns.GetInterfacePtr());
                    seCom::call(
                        assemblyPatterns, did::assemblyPatterns::CreateFromFeaturePattern,
                        {seCom::bstr(L"autoPlace"), occurrenceList, seCom::disp(patternRef), seCom::disp(featureRef)});
                } catch (...) {
                    logText(__LINE__, "cloud not create pattern");
                    showStatus(application, translateAddinString("Muster kann nicht erstellt werden"));
                }
            }

            if (!usePatterns) {
                // The function set through cylinderDrillings is used when one is set; otherwise
                // ApplyDrillings runs with the same twelve arguments. Either way the bool result
                // is ignored.
                cylinderDrillingsF& drillings = cylinderDrillings();
                cadPlacementParameterC pointNameCopy = pointName;
                dispatchT pickedOccurrence = seCom::queryDispatch(selOcc, SolidEdgeAssembly::IID_Occurrence);
                if (drillings)
                    drillings(pointNameCopy, occDoc, cpOcc, reference, pickedPartDoc, pickedOccurrence, placement, activeDoc,
                              notNegative, planar, occOrigin, inserted);
                else
                    ApplyDrillings(pointNameCopy, occDoc, cpOcc, reference, pickedPartDoc, pickedOccurrence, placement, activeDoc,
                                   notNegative, planar, occOrigin, inserted);
            }
        }

        // This runs after the last pick or after the break above. It empties the pattern numbers,
        // clears the selection, reports the placement finished and unlocks the UI.
        clearNums();
        m->CallClearSelection();
        m->NotifyPlacementFinished(1);
        m->UnlockUI();
        return 0;
    });
}

}  // namespace PlacementStrategies
