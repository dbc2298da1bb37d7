// Assembly relations of the placement strategies: the inserted occurrence
// is first turned and moved to where the relation will hold it, then tied
// to the picked geometry through the assembly's "Relations3d".
#include <cmath>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "m3dFeature.h"
#include "matesHandler.h"
#include "placementStrategies.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seByName.h"
#include "seOccurrences.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

constexpr DISPID kFaceGeometry = 39;
constexpr DISPID kPlaneNormal = 195;
constexpr DISPID kOccurrencePutMatrix = 23;
constexpr DISPID kCylinderAxis = 202;
constexpr DISPID kCylinderBase = 203;
constexpr DISPID kConeAxis = 215;
constexpr DISPID kConeBase = 216;
constexpr DISPID kConeHalfAngle = 219;
constexpr DISPID kConeRadius = 221;
constexpr double kPi = 3.141592653589793;

const char* const kSource = "placementStrategiesRelations.cpp";

vectorC3d<double> cross(const vectorC3d<double>& a, const vectorC3d<double>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const vectorC3d<double>& a, const vectorC3d<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const vectorC3d<double>& a) { return std::sqrt(dot(a, a)); }
vectorC3d<double> minus(const vectorC3d<double>& a, const vectorC3d<double>& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// (p, 1) x M.
vectorC3d<double> transformPoint(const vectorC3d<double>& p, const double m[16]) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// A SAFEARRAY of three zeros inside a VARIANT.
_variant_t zeroPointArg() {
    seCom::doubleArrayC zeros{0.0, 0.0, 0.0};
    return seCom::arrayOf(zeros.get());
}

// The two references of a relation: inserted side, selected side.
void makeReferences(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace,
                    dispatchT& insertedRef, dispatchT& selectedRef) {
    createOccurrenceReference(activeDoc, insertedOcc, insFace, insertedRef);
    createOccurrenceReference(activeDoc, selOcc, selFace, selectedRef);
}

// The relation a "Relations3d" member made, as a dispatch; null for none.
dispatchT relationResult(VARIANT& result) {
    _variant_t held;
    held.Attach(result);
    return seCom::objectOf(held);
}

// The geometry of a face as an interface; E_POINTER for a missing face or
// another kind of geometry.
dispatchT faceGeometry(IDispatch* face, const IID& iid) {
    if (!face) throw _com_error(E_POINTER);
    dispatchT geometry = seCom::queryDispatch(seCom::getObject(face, kFaceGeometry), iid);
    if (!geometry) throw _com_error(E_POINTER);
    return geometry;
}

double geometryDouble(IDispatch* geometry, DISPID id) { return seCom::toDouble(seCom::get(geometry, id)); }

void occurrenceMatrix(IDispatch* occurrence, IDispatch* activeDoc, double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1 : 0;
    getOccurrenceMatrix(dispatchT(occurrence), dispatchT(activeDoc), m);
}

}  // namespace

bool prePositionMatrix(const double R[9], const vectorC3d<double>& v, const vectorC3d<double>& o,
                       const vectorC3d<double>& a, vectorC3d<double>& b, double M[16]) {
    vectorC3d<double> turned{b.x * R[0] + b.y * R[3] + b.z * R[6], b.x * R[1] + b.y * R[4] + b.z * R[7],
                             b.x * R[2] + b.y * R[5] + b.z * R[8]};
    vectorC3d<double> axis = cross(v, turned);
    double len = length(turned);
    b = {turned.x / len, turned.y / len, turned.z / len};
    double c = std::fmax(-1.0, std::fmin(1.0, dot(b, v)));
    double angle = std::acos(c) * 180.0 / kPi;
    // Parallel or opposite directions: no turn, or half a turn about an axis
    // normal to v.
    if (length(cross(v, b)) < 1e-12) {
        if (dot(b, v) > 0) {
            angle = 0;
            axis = {0, 0, 0};
        } else {
            axis = cross(v, {1, 0, 0});
            if (length(axis) < 0.7) axis = cross(v, {0, 1, 0});
            double l = length(axis);
            axis = {axis.x / l, axis.y / l, axis.z / l};
            angle = 180.0;
        }
    }
    rotationMatrix(axis.x, axis.y, axis.z, angle, M);
    vectorC3d<double> p = transformPoint(a, M);
    M[12] = o.x - p.x;
    M[13] = o.y - p.y;
    M[14] = o.z - p.z;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(M[i])) return false;
    return true;
}

bool prePositionOccurrence(IDispatch* activeDoc, IDispatch* occurrence, IDispatch*, IDispatch* selOcc,
                           const vectorC3d<double>& v, const vectorC3d<double>& o, const vectorC3d<double>& a,
                           vectorC3d<double>& b) {
    double selected[16];
    occurrenceMatrix(selOcc, activeDoc, selected);
    const double R[9] = {selected[0], selected[1], selected[2], selected[4], selected[5],
                         selected[6], selected[8], selected[9], selected[10]};
    double M[16];
    // A matrix with a non-finite element would spoil the occurrence and
    // every relation solved from it: it is not written.
    if (!prePositionMatrix(R, v, o, a, b, M)) return true;
    seCom::doubleArrayC matrix(M, 16);
    seCom::call(occurrence, kOccurrencePutMatrix, {seCom::arrayRef(matrix.ref()), seCom::vbool(true)});
    return true;
}

bool compareAxis(const vectorC3d<double>& currentDirection, const vectorC3d<double>& currentBasePoint,
                 const vectorC3d<double>& selAxis, const vectorC3d<double>& selCenterPt) {
    return length(selAxis) > 1e-6 && length(cross(currentDirection, selAxis)) < 1e-6 &&
           length(cross(minus(currentBasePoint, selCenterPt), selAxis)) < 1e-6;
}

bool compareAxis(SAFEARRAY* currentDirection, SAFEARRAY* currentBasePoint, SAFEARRAY* selAxis, SAFEARRAY* selCenterPt) {
    return logTracedFrameT(kSource, __func__, __LINE__, "compareAxis( currentDirection, currentBasePoint, selAxis, selCenterPt )",
                           5000, [&]() {
        return compareAxis(arrayVector(currentDirection), arrayVector(currentBasePoint), arrayVector(selAxis),
                           arrayVector(selCenterPt));
    });
}

dispatchT addAxialMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace) {
    return logTracedFrameT(kSource, __func__, __LINE__, "addAxialMate( activeDoc, insertedOcc, insFace, selOcc, selFace )", 5000,
                           [&]() -> dispatchT {
        dispatchT insertedRef, selectedRef;
        makeReferences(activeDoc, insertedOcc, insFace, selOcc, selFace, insertedRef, selectedRef);
        dispatchT relations = seByName::object(activeDoc, "Relations3d");
        if (!relations) return {};
        TeskCadWin::invokeHelperC helper;
        VARIANT result;
        VariantInit(&result);
        if (helper.callMethod(relations.GetInterfacePtr(), "AddAxial", result, selectedRef.GetInterfacePtr(),
                              insertedRef.GetInterfacePtr(), false) != 0)
            return {};
        return relationResult(result);
    });
}

dispatchT addTangentMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace) {
    return logTracedFrameT(kSource, __func__, __LINE__, "addTangentMate( activeDoc, insertedOcc, insFace, selOcc, selFace )", 5000,
                           [&]() -> dispatchT {
        dispatchT insertedRef, selectedRef;
        makeReferences(activeDoc, insertedOcc, insFace, selOcc, selFace, insertedRef, selectedRef);
        dispatchT relations = seByName::object(activeDoc, "Relations3d");
        if (!relations) return {};
        TeskCadWin::invokeHelperC helper;
        VARIANT result;
        VariantInit(&result);
        _variant_t first = zeroPointArg(), second = zeroPointArg();
        if (helper.callMethod(relations.GetInterfacePtr(), "AddTangent", result, insertedRef.GetInterfacePtr(),
                              selectedRef.GetInterfacePtr(), static_cast<VARIANT&>(first), static_cast<VARIANT&>(second), 0.0,
                              short(0)) != 0)
            return {};
        return relationResult(result);
    });
}

dispatchT addPlanarAlign(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace,
                         const vectorC3d<double>& selPoint, const vectorC3d<double>& cpPosition, bool isMate) {
    return logTracedFrameT(kSource, __func__, __LINE__,
                           "addPlanarAlign( activeDoc, insertedOcc, insFace, selOcc, selFace, selPoint, cpPosition, isMate )", 5000,
                           [&]() -> dispatchT {
        dispatchT plane = faceGeometry(insFace, SolidEdgeGeometry::IID_Plane);
        vectorC3d<double> v = geometryVector(plane, kPlaneNormal);
        vectorC3d<double> b;
        getFaceNormal(selFace, b);
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, v, selPoint, cpPosition, b);
        dispatchT insertedRef, selectedRef;
        makeReferences(activeDoc, insertedOcc, insFace, selOcc, selFace, insertedRef, selectedRef);
        dispatchT relations = seByName::object(activeDoc, "Relations3d");
        if (!relations) return {};
        TeskCadWin::invokeHelperC helper;
        VARIANT result;
        VariantInit(&result);
        _variant_t first = zeroPointArg(), second = zeroPointArg();
        if (helper.callMethod(relations.GetInterfacePtr(), "AddPlanar", result, insertedRef.GetInterfacePtr(),
                              selectedRef.GetInterfacePtr(), isMate, static_cast<VARIANT&>(first),
                              static_cast<VARIANT&>(second)) != 0)
            return {};
        return seCom::queryDispatch(relationResult(result), SolidEdgeAssembly::IID_PlanarRelation3d);
    });
}

unsigned addCylinderRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                             IDispatch* selFace, mzComStringC& msg) {
    return logTracedFrameT(kSource, __func__, __LINE__, "addCylinderRelation( activeDoc, insertedOcc, insFace, selOcc, selFace, msg )",
                           5000, [&]() -> unsigned {
        dispatchT inserted = faceGeometry(insFace, SolidEdgeGeometry::IID_Cylinder);
        dispatchT selected = faceGeometry(selFace, SolidEdgeGeometry::IID_Cylinder);
        vectorC3d<double> insAxis = geometryVector(inserted, kCylinderAxis), insBase = geometryVector(inserted, kCylinderBase);
        vectorC3d<double> selAxis = geometryVector(selected, kCylinderAxis), selBase = geometryVector(selected, kCylinderBase);
        double m[16];
        occurrenceMatrix(selOcc, activeDoc, m);
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, insAxis, transformPoint(selBase, m), insBase, selAxis);
        if (!addAxialMate(activeDoc, insertedOcc, insFace, selOcc, selFace)) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_029"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        return 0;
    });
}

unsigned addConeRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                         IDispatch* selFace, mzComStringC& msg) {
    return logTracedFrameT(kSource, __func__, __LINE__, "addConeRelation( activeDoc, insertedOcc, insFace, selOcc, selFace, msg )",
                           5000, [&]() -> unsigned {
        dispatchT inserted = faceGeometry(insFace, SolidEdgeGeometry::IID_Cone);
        dispatchT selected = faceGeometry(selFace, SolidEdgeGeometry::IID_Cone);
        double insAngle = geometryDouble(inserted, kConeHalfAngle), selAngle = geometryDouble(selected, kConeHalfAngle);
        if (std::fabs(selAngle - insAngle) > 1e-6) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_034"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        double insRadius = geometryDouble(inserted, kConeRadius), selRadius = geometryDouble(selected, kConeRadius);
        vectorC3d<double> insAxis = geometryVector(inserted, kConeAxis), insBase = geometryVector(inserted, kConeBase);
        vectorC3d<double> selAxis = geometryVector(selected, kConeAxis), selBase = geometryVector(selected, kConeBase);
        double t = std::tan(insAngle);
        auto apex = [t](const vectorC3d<double>& base, double radius, const vectorC3d<double>& axis) {
            double k = radius / t;
            return vectorC3d<double>{base.x - k * axis.x, base.y - k * axis.y, base.z - k * axis.z};
        };
        double m[16];
        occurrenceMatrix(selOcc, activeDoc, m);
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, insAxis, transformPoint(apex(selBase, selRadius, selAxis), m),
                              apex(insBase, insRadius, insAxis), selAxis);
        dispatchT axial = addAxialMate(activeDoc, insertedOcc, insFace, selOcc, selFace);
        if (!axial) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_024"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        TeskCadWin::invokeHelperC helper;
        helper.putProperty(axial.GetInterfacePtr(), "Orientation", int(1));
        if (!addTangentMate(activeDoc, insertedOcc, insFace, selOcc, selFace)) {
            msg = translateAddinString("Tangentiale Beziehungen konnten nicht erstellt werden");
            return 1;
        }
        return 0;
    });
}

bool alreadyInSelection(const std::vector<dispatchT>& m_Selection, IDispatch* selReference) {
    return logTracedFrameT(kSource, __func__, __LINE__, "alreadyInSelection( m_Selection, selReference )", 5000, [&]() {
        dispatchT wanted = resolveReferenceObject(dispatchT(selReference));
        for (const dispatchT& element : m_Selection) {
            dispatchT resolved = resolveReferenceObject(element);
            if (seByName::sameObject(resolved, wanted)) return true;
        }
        return false;
    });
}

}  // namespace PlacementStrategies
