// Touch-surface placement: for every picked face an occurrence of the
// placed part is inserted, the kind of surface the part has at its
// connection point (cone, sphere, cylinder or plane, in this order) chooses
// the handler, and the handler ties the two faces with the matching
// relation when the picked face is of the same kind. Picks on a feature
// pattern the user chose to fill also get an assembly pattern.
#include <cmath>
#include <numbers>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "cadNativeTypes.h"
#include "m3dFeature.h"
#include "matesHandler.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesPatterns.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seFaces.h"
#include "seLog.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

const char* const kTouchSource = "placementStrategiesTouch.cpp";

// Wraps setStatusText so that every user message in this file reaches the application's status
// bar.
void show(IDispatch* application, const mzComStringC& text) { setStatusText(application, text); }

// A refused pick: the strategy's clean-up with the locate filter, the log
// text and the user's message.
void refuse(TouchSurfaceStrategy& strategy, IDispatch* insertedOcc, int filter, const mzComStringC& logText,
            IDispatch* application, const mzComStringC& message) {
    // Every handler sends its refusals here, so the clean-up, the level-5000 log entry and the
    // status text always happen together and in this order.
    strategy.cleanSelAndDelPart(insertedOcc, filter);
    SE_LOG(5000, logText);
    show(application, message);
}

// The face's geometry as the interface; null when it is another kind.
dispatchT surfaceOf(IDispatch* face, const IID& iid) {
    // A null face gives an empty pointer instead of a call on null, so callers test one result for
    // both "no face" and "wrong kind of surface".
    if (!face) return {};
    // The requested interface decides the kind: a face whose Geometry object does not yield iid
    // gives null, for example a planar face asked for IID_Cone.
    return seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), iid);
}

// The connection point in the placed part, in metres.
vectorC3d<double> connectionPointInPart(cadPlacementC& placement) {
    // Stays at the origin when the parameter is missing or cannot be read as a vector, so an
    // absent connection point becomes (0, 0, 0).
    vectorC3d<double> position;
    mzComVariantC value;
    if (parameterValue(placement, "ConnectionPointPositionInPart_0", value)) {
        vectorC3d<double> held;
        if (value.resolveValue().getNativeValue(TeskCadProxies::vectorTypeId(), &held) == 0) position = held;
    }
    // The stored value is divided by 1000, so (25, 0, 10) becomes (0.025, 0, 0.01) metres.
    return {position.x / 1000, position.y / 1000, position.z / 1000};
}

// "IsMate"; false when it is missing or not a boolean.
bool isMateOf(cadPlacementC& placement) {
    mzComVariantC value;
    if (!parameterValue(placement, "IsMate", value)) return false;
    mzComVariantC resolved = value.resolveValue();
    bool flag = false;
    // All three must hold: a boolean variant, a read that returns 0, and a true value.
    return resolved.isBool() && resolved.getBool(&flag) == 0 && flag;
}

// The assembly pattern "autoPlace" of the inserted occurrence along the
// picked part's feature pattern of the entry.
void createAssemblyPattern(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* selOcc, IDispatch* selDoc,
                           const patternNumS& entry) {
    dispatchT asmPatterns = seCom::byName::getObject(activeDoc, L"AssemblyPatterns");
    // The occurrence list to be patterned holds just the inserted occurrence.
    _variant_t occurrences = occurrenceArray(insertedOcc);
    seCom::needObject(selDoc);
    dispatchT models = seCom::getObject(selDoc, did::partDocument::Models);
    seCom::needObject(models);
    // Takes the first item of the picked part's Models collection, whose Patterns collection holds
    // the feature pattern.
    dispatchT model = seCom::item(models, 1);
    seCom::needObject(model);
    dispatchT patterns = seCom::byName::getObject(model, L"Patterns");
    seCom::needObject(patterns);
    // entry.patternNum chooses which of the model's patterns the assembly pattern follows.
    dispatchT pattern = seCom::byName::item(patterns, entry.patternNum);
    dispatchT patternRef;
    // Part geometry has to be wrapped as a reference through the picked occurrence before the
    // assembly can use it.
    createOccurrenceReference(activeDoc, selOcc, pattern, patternRef);
    dispatchT seed;
    // Only for this document type is a seed feature looked up; for others seed stays empty when
    // its reference is made.
    if (TeskCadWin::getDispatchType(activeDoc) == 3) {
        dispatchT typed = seCom::queryDispatch(pattern, SolidEdgePart::IID_Pattern);
        seCom::needObject(typed);
        // entry.secondNum selects the features and the first one is the seed; an empty list throws
        // E_INVALIDARG, so no assembly pattern is created and the error leaves Execute's loop.
        std::vector<dispatchT> features = occurrenceFeatures(typed, entry.secondNum);
        if (features.empty()) throw _com_error(E_INVALIDARG);
        seed = features.front();
    }
    dispatchT seedRef;
    createOccurrenceReference(activeDoc, selOcc, seed, seedRef);
    seCom::needObject(asmPatterns);
    // Arguments in order: the pattern name "autoPlace", the occurrence array, the pattern
    // reference and the seed reference.
    seCom::call(asmPatterns, did::assemblyPatterns::CreateFromFeaturePattern,
                {seCom::bstr(L"autoPlace"), occurrences, _variant_t(patternRef.GetInterfacePtr()),
                 _variant_t(seedRef.GetInterfacePtr())});
}

}  // namespace

// Fills R, a 4x4 matrix with rows of four and the translation in elements 12 to 14. Its rotation
// is about the axis x × v by the angle between x and v, where v is the picked normal in assembly
// axes. The translation is the centre offset d turned by that rotation and then negated.
bool TouchSurfaceStrategy::sphereMatrix(const vectorC3d<double>& normal, const double selMatrix[16],
                                        const vectorC3d<double>& d, double R[16]) {
    const double* S = selMatrix;
    // The normal is multiplied as a row vector by the upper-left 3x3 of selMatrix, so the
    // occurrence's translation in elements 12 to 14 plays no part.
    vectorC3d<double> v{normal.x * S[0] + normal.y * S[4] + normal.z * S[8], normal.x * S[1] + normal.y * S[5] + normal.z * S[9],
                        normal.x * S[2] + normal.y * S[6] + normal.z * S[10]};
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Example: v = (0, 1, 0) gives acos(0) = 90 degrees and axis (0, 0, 1). A zero normal gives
    // len 0, and v.x/len then makes angle NaN.
    double angle = std::acos(v.x / len) * 180.0 / std::numbers::pi;
    // Along the x axis the turn has no axis: none along +x, half a turn
    // about z along -x.
    if (std::isfinite(angle) && std::hypot(v.y, v.z) <= 1e-12 * len) {
        if (v.x > 0)
            rotationMatrix(0, 0, 0, 0, R);
        else
            rotationMatrix(0, 0, 1, 180, R);
    } else {
        // (0, -v.z, v.y) is the cross product of the x axis with v. It vanishes only in the branch
        // above, which is why that case picks its own axis.
        rotationMatrix(0, -v.z, v.y, angle, R);
    }
    // t is d multiplied by the same 3x3 rotation, using the same row-vector layout as v.
    vectorC3d<double> t{d.x * R[0] + d.y * R[4] + d.z * R[8], d.x * R[1] + d.y * R[5] + d.z * R[9],
                        d.x * R[2] + d.y * R[6] + d.z * R[10]};
    // Example: a normal along +x gives the identity rotation, so d = (0, 0, 5) yields the
    // translation (0, 0, -5).
    R[12] = -t.x;
    R[13] = -t.y;
    R[14] = -t.z;
    // A normal without direction gives no angle: the matrix would be
    // meaningless and is refused like one with a non-finite element.
    if (!std::isfinite(angle)) return false;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(R[i])) return false;
    return true;
}

unsigned TouchSurfaceStrategy::handleConeTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                            IDispatch* selFace, IDispatch* application, mzComStringC& pOutPlaceErrors) {
    return logTracedFrameT(kTouchSource, __func__, __LINE__,
                           "handleConeTS( activeDoc, insertedOcc, insFace, selOcc, selFace, application, pOutPlaceErrors )", 5000,
                           [&]() -> unsigned {
        dispatchT selCone = surfaceOf(selFace, SolidEdgeGeometry::IID_Cone);
        dispatchT insCone = surfaceOf(insFace, SolidEdgeGeometry::IID_Cone);
        // Both faces must be cones. The inserted face comes from the connection-point search and
        // the picked face from the user, so either one can fail.
        if (!selCone || !insCone) {
            pOutPlaceErrors = translated("Msg_placement_033");
            refuse(*this, insertedOcc, 21, mzComStringC("Selected object is not a cone"), application, pOutPlaceErrors);
            return 0;
        }
        double selAngle = seCom::toDouble(seCom::get(selCone, did::geometry::ConeHalfAngle));
        double insAngle = seCom::toDouble(seCom::get(insCone, did::geometry::ConeHalfAngle));
        // The half-angles must agree within an absolute tolerance of 1e-6, in whatever unit
        // ConeHalfAngle returns.
        if (std::fabs(selAngle - insAngle) > 1e-6) {
            pOutPlaceErrors = translated("Msg_placement_034");
            refuse(*this, insertedOcc, 21, mzComStringC("Placement cone half-angles do not match."), application,
                   pOutPlaceErrors);
            return 0;
        }
        mzComStringC msg;
        // A nonzero result from addConeRelation refuses the pick, and msg serves as both the log
        // text and the user's message.
        if (addConeRelation(activeDoc, insertedOcc, insFace, selOcc, selFace, msg) != 0) {
            refuse(*this, insertedOcc, 21, msg, application, msg);
        }
        // The handler returns 0 on every path. The outcome shows only through the refusal clean-up
        // and, for the two shape refusals, pOutPlaceErrors.
        return 0;
    });
}

unsigned TouchSurfaceStrategy::handleSphereTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                              IDispatch* selFace, IDispatch* application, const vectorC3d<double>&) {
    return logTracedFrameT(kTouchSource, __func__, __LINE__,
                           "handleSphereTS( activeDoc, insertedOcc, insFace, selOcc, selFace, application, cpPos )", 5000,
                           [&]() -> unsigned {
        dispatchT selSphere = surfaceOf(selFace, SolidEdgeGeometry::IID_Sphere);
        dispatchT insSphere = surfaceOf(insFace, SolidEdgeGeometry::IID_Sphere);
        if (!selSphere || !insSphere) {
            refuse(*this, insertedOcc, 22, mzComStringC("Selected object is not a sphere"), application,
                   translated("Msg_placement_035"));
            return 0;
        }
        vectorC3d<double> cIns = geometryVector(insSphere, did::geometry::SphereCenter),
                          cSel = geometryVector(selSphere, did::geometry::SphereCenter);
        // d runs from the inserted sphere's centre to the picked one's; centres (1, 0, 0) and (4,
        // 0, 0) give d = (3, 0, 0).
        vectorC3d<double> d{cSel.x - cIns.x, cSel.y - cIns.y, cSel.z - cIns.z};
        vectorC3d<double> n;
        getFaceNormal(selFace, n);
        double S[16];
        // i % 5 == 0 matches 0, 5, 10 and 15, the diagonal, so S holds the identity before
        // getOccurrenceMatrix fills it.
        for (int i = 0; i < 16; ++i) S[i] = i % 5 == 0 ? 1 : 0;
        getOccurrenceMatrix(dispatchT(selOcc), dispatchT(activeDoc), S);
        double R[16];
        // A matrix with a non-finite element would spoil the occurrence: it
        // is not written, and the relation still places the part.
        if (sphereMatrix(n, S, d, R)) {
            seCom::doubleArrayC matrix(R, 16);
            seCom::call(insertedOcc, did::occurrence::PutMatrix, {seCom::arrayRef(matrix.ref()), seCom::vbool(true)});
        }
        dispatchT ref1, ref2;
        createOccurrenceReference(activeDoc, insertedOcc, insFace, ref1);
        createOccurrenceReference(activeDoc, selOcc, selFace, ref2);
        dispatchT relations = seCom::byName::getObject(activeDoc, L"Relations3d");
        // The point relation joins the inserted face's reference to the picked one. If it yields
        // null, the pick is refused after the matrix above has already been written.
        dispatchT relation =
            seCom::byName::callObject(relations, L"AddPoint", {seCom::disp(ref1), seCom::intArg(7), seCom::disp(ref2)});
        if (!relation) {
            refuse(*this, insertedOcc, 22, mzComStringC("Selected object is not a sphere"), application,
                   translateAddinString("Punkt Beziehungen konnten nicht erstellt werden."));
        }
        return 0;
    });
}

unsigned TouchSurfaceStrategy::handleCylinderTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                                IDispatch* selFace, IDispatch* application) {
    return logTracedFrameT(kTouchSource, __func__, __LINE__,
                           "handleCylinderTS( activeDoc, insertedOcc, insFace, selOcc, selFace, application )", 5000,
                           [&]() -> unsigned {
        // Only the surface kind is tested. Unlike the cone handler, no size is compared before
        // addCylinderRelation.
        if (!surfaceOf(selFace, SolidEdgeGeometry::IID_Cylinder) || !surfaceOf(insFace, SolidEdgeGeometry::IID_Cylinder)) {
            refuse(*this, insertedOcc, 21, mzComStringC("Selected object is not a cylinder"), application,
                   translated("Msg_placement_036"));
            return 0;
        }
        mzComStringC msg;
        if (addCylinderRelation(activeDoc, insertedOcc, insFace, selOcc, selFace, msg) != 0) {
            refuse(*this, insertedOcc, 21, msg, application, msg);
        }
        return 0;
    });
}

unsigned TouchSurfaceStrategy::handlePlaneTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                             IDispatch* selFace, IDispatch* application, const vectorC3d<double>& selPoint,
                                             const vectorC3d<double>& cpPos, bool isMate) {
    return logTracedFrameT(kTouchSource, __func__, __LINE__,
                           "handlePlaneTS( activeDoc, insertedOcc, insFace, selOcc, selFace, application, selPoint, cpPos, isMate )",
                           5000, [&]() -> unsigned {
        if (!surfaceOf(selFace, SolidEdgeGeometry::IID_Plane) || !surfaceOf(insFace, SolidEdgeGeometry::IID_Plane)) {
            // Refused with locate filter 20. The cone and cylinder handlers use 21 and the sphere
            // handler uses 22.
            refuse(*this, insertedOcc, 20, mzComStringC("Selected object is not a plane"), application,
                   translated("Msg_placement_037"));
            return 0;
        }
        // The result of addPlanarAlign is not checked, so once both faces are planes the pick is
        // never refused here.
        addPlanarAlign(activeDoc, insertedOcc, insFace, selOcc, selFace, selPoint, cpPos, isMate);
        return 0;
    });
}

unsigned TouchSurfaceStrategy::Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) {
    return logTracedFrameT(kTouchSource, __func__, __LINE__, "Execute(placement, pOutPlaceErrors)", 5000, [&]() -> unsigned {
        mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
        if (!m) throw _com_error(E_POINTER);
        // The UI stays locked for the whole placement; each return below unlocks it, as does the
        // common ending.
        m->LockUI();
        size_t picks = m->getSelectedObjects().size();
        dispatchT application = m->getApplication();
        dispatchT activeDoc = seCom::byName::getObject(application, L"ActiveDocument");

        // When nothing is picked, the user is told and the common ending below still runs.
        if (picks == 0) {
            SE_LOG(5000, mzComStringC("Error nothing was selected"));
            m->NotifyPlacementFinished(0);
            show(application, translated("Msg_placement_012"));
        } else {
            int fillPatterns = 0;
            if (activeDoc && TeskCadWin::getDispatchType(activeDoc) == 3) {
                // The dialog callback turns a nonzero dialog result into true. A result of -1 ends
                // the placement before anything is inserted, and 1 means the user chose to fill
                // patterns.
                fillPatterns = usePatternsFaceSelection(
                    m->getSelectedObjects(), [&](int& option) { return m->DisplayQueryFillPatternsDialog(option) != 0; });
                if (fillPatterns == -1) {
                    m->UnlockUI();
                    return 0;
                }
                // Runs before the copy below is taken, so picks it removes from the manager are
                // not placed.
                if (fillPatterns == 1) seekAndDestroyDuplicateFaces(patternNums_, m->getSelectedObjects(), m->getSelectedPoints());
            }
            // A refused pick's clean-up empties the manager's picks; the
            // remaining picks are placed from this copy.
            const mySelectorC::objectListT objects = m->getSelectedObjects();
            const mySelectorC::pointListT points = m->getSelectedPoints();
            // points can be shorter than objects; the plane branch guards its index.
            for (size_t i = 0; i < objects.size(); ++i) {
                dispatchT reference = seCom::queryDispatch(objects[i], SolidEdgeFramework::IID_Reference);
                seCom::needObject(reference);
                dispatchT held = seCom::getObject(reference, did::reference::Parent);
                // A reference that sees through no occurrence is refused
                // before anything is inserted.
                seCom::needObject(held);
                // selOcc is resolved from the reference's parent, while the picked face comes from
                // the reference itself further down.
                dispatchT selOcc = resolveReferenceObject(held);
                dispatchT inserted = insertComponent(activeDoc);
                // A failed insertion returns 1 at once: occurrences placed for earlier picks
                // remain, and the common ending is skipped.
                if (!inserted) {
                    m->UnlockUI();
                    return 1;
                }
                dispatchT insDoc = seCom::byName::getObject(inserted, L"OccurrenceDocument");
                dispatchT cpOcc;
                // When the placement names another occurrence for the connection point, that
                // occurrence and its document replace the inserted one for all later steps.
                getOccFromParams(insDoc, cpOcc, placement);
                if (cpOcc) {
                    inserted = cpOcc;
                    insDoc = seCom::byName::getObject(inserted, L"OccurrenceDocument");
                }
                vectorC3d<double> cpPos = connectionPointInPart(placement);
                dispatchT selDoc = seCom::byName::getObject(selOcc, L"OccurrenceDocument");
                dispatchT selFace = seCom::queryDispatch(resolveReferenceObject(reference), SolidEdgeGeometry::IID_Face);

                dispatchT insPart = seCom::queryDispatch(insDoc, SolidEdgePart::IID_PartDocument);
                dispatchT insFace;
                // Each finder returns 0 on a hit and fills insFace. The order decides the kind, so
                // a part with both a cone and a plane at the connection point is handled as a
                // cone.
                if (findConeWithPoint(insPart, cpPos, insFace) == 0) {
                    handleConeTS(activeDoc, inserted, insFace, selOcc, selFace, application, pOutPlaceErrors);
                } else if (findSphereWithPoint(insPart, cpPos, insFace) == 0) {
                    handleSphereTS(activeDoc, inserted, insFace, selOcc, selFace, application, cpPos);
                } else if (findCylinderWithPoint(insPart, cpPos, insFace) == 0) {
                    handleCylinderTS(activeDoc, inserted, insFace, selOcc, selFace, application);
                } else if (findPlaneWithPoint(insPart, cpPos, insFace) == 0) {
                    bool isMate = isMateOf(placement);
                    // A pick without a stored point uses a default-constructed vector.
                    vectorC3d<double> selPoint = i < points.count() ? points[i] : vectorC3d<double>();
                    handlePlaneTS(activeDoc, inserted, insFace, selOcc, selFace, application, selPoint, cpPos, isMate);
                } else {
                    // With no matching surface at the connection point, the placement stops with 1
                    // and a finished(0) notice after clearing the pattern numbers and the
                    // selection.
                    clearNums();
                    m->CallClearSelection();
                    m->UnlockUI();
                    m->NotifyPlacementFinished(0);
                    SE_LOG(5000, mzComStringC("Inserted object has no valid Connection Point"));
                    show(application, translated("Msg_placement_038"));
                    return 1;
                }

                // An assembly pattern is built only when the user chose to fill patterns and
                // findPatternEntry maps pick i to itself. patternNums_ is indexed by pick, and a
                // pick that was refused above still reaches this test.
                if (fillPatterns != 0 && findPatternEntry(patternNums_, int(i)) == int(i))
                    createAssemblyPattern(activeDoc, inserted, selOcc, selDoc, patternNums_[i]);
            }
        }
        // Common ending: the pattern numbers and selection are cleared, the UI is unlocked and
        // success is reported with 1, even when handlers refused single picks.
        clearNums();
        m->CallClearSelection();
        m->UnlockUI();
        m->NotifyPlacementFinished(1);
        return 0;
    });
}

}  // namespace PlacementStrategies
