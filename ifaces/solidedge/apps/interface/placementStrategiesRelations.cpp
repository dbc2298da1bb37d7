// Assembly relations of the placement strategies: the inserted occurrence
// is first turned and moved to where the relation will hold it, then tied
// to the picked geometry through the assembly's "Relations3d". Also the
// gathering of the circular edges that lie in a picked circle's plane into
// the placement manager's picks.
#include <cmath>
#include <numbers>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "m3dFeature.h"
#include "matesHandler.h"
#include "metaVector3d.h"
#include "placementStrategies.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesPrivate.h"
#include "seApplicationUtils.h"
#include "seFaces.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

using metaVector3d::cross;
using metaVector3d::dot;
using metaVector3d::length;
using metaVector3d::minus;

const char* const kRelationsSource = "placementStrategiesRelations.cpp";

// (p, 1) x M.
vectorC3d<double> transformPoint(const vectorC3d<double>& p, const double m[16]) {
    // The translation sits in elements 12 to 14: with M the identity except M[12] = 5, the point
    // (1, 2, 3) maps to (6, 2, 3).
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// The two references of a relation: inserted side, selected side.
void makeReferences(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace,
                    dispatchT& insertedRef, dispatchT& selectedRef) {
    // Both references are created even when the Relations3d lookup in addRelation then fails.
    createOccurrenceReference(activeDoc, insertedOcc, insFace, insertedRef);
    createOccurrenceReference(activeDoc, selOcc, selFace, selectedRef);
}

// The relation a "Relations3d" member made between the inserted-side and
// the selected-side reference, as a dispatch; null for none. arguments
// gives the member's arguments from the two references.
template <class F>
dispatchT addRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                      IDispatch* selFace, const wchar_t* member, F&& arguments) {
    dispatchT insertedRef, selectedRef;
    makeReferences(activeDoc, insertedOcc, insFace, selOcc, selFace, insertedRef, selectedRef);
    dispatchT relations = seCom::byName::getObject(activeDoc, L"Relations3d");
    // Without a Relations3d collection the result is null, and the references made above are left
    // unused.
    if (!relations) return {};
    return seCom::byName::callObject(relations, member,
                                     arguments(insertedRef.GetInterfacePtr(), selectedRef.GetInterfacePtr()));
}

// The geometry of a face as an interface; E_POINTER for a missing face or
// another kind of geometry.
dispatchT faceGeometry(IDispatch* face, const IID& iid) {
    // A null face and a geometry that does not answer iid both throw E_POINTER, so callers can use
    // the result without testing it.
    if (!face) throw _com_error(E_POINTER);
    dispatchT geometry = seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), iid);
    if (!geometry) throw _com_error(E_POINTER);
    return geometry;
}

double geometryDouble(IDispatch* geometry, DISPID id) { return seCom::toDouble(seCom::get(geometry, id)); }

void occurrenceMatrix(IDispatch* occurrence, IDispatch* activeDoc, double m[16]) {
    // Starts from the identity, since indices 0, 5, 10 and 15 meet i % 5 == 0. Any entries
    // getOccurrenceMatrix leaves unwritten stay those of the identity.
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1 : 0;
    getOccurrenceMatrix(dispatchT(occurrence), dispatchT(activeDoc), m);
}

// The circle of an edge; null when the object is no edge or its geometry
// no circle.
dispatchT edgeCircle(IDispatch* object) {
    dispatchT edge = seCom::queryDispatch(object, SolidEdgeGeometry::IID_Edge);
    if (!edge) return {};
    return seCom::queryDispatch(seCom::getObject(edge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
}

}  // namespace

// b comes in as a direction in the selected occurrence's frame. It is turned by R as a row vector,
// normalized, and written back, so the caller sees it in assembly space. M turns v by the angle
// between v and b about v × b, then moves a onto o.
bool prePositionMatrix(const double R[9], const vectorC3d<double>& v, const vectorC3d<double>& o,
                       const vectorC3d<double>& a, vectorC3d<double>& b, double M[16]) {
    vectorC3d<double> turned{b.x * R[0] + b.y * R[3] + b.z * R[6], b.x * R[1] + b.y * R[4] + b.z * R[7],
                             b.x * R[2] + b.y * R[5] + b.z * R[8]};
    vectorC3d<double> axis = cross(v, turned);
    double len = length(turned);
    b = {turned.x / len, turned.y / len, turned.z / len};
    // The dot product is clamped to [-1, 1] so rounding cannot push acos outside its domain.
    double c = std::fmax(-1.0, std::fmin(1.0, dot(b, v)));
    double angle = std::acos(c) * 180.0 / std::numbers::pi;
    // Parallel or opposite directions: no turn, or half a turn about an axis
    // normal to v.
    if (length(cross(v, b)) < 1e-12) {
        if (dot(b, v) > 0) {
            angle = 0;
            axis = {0, 0, 0};
        } else {
            axis = cross(v, {1, 0, 0});
            // For a unit v, |v × x|² = 1 − vx². Both that and 1 − vy² being below 0.49 would need
            // vx² + vy² > 1, so the y fallback gives an axis at least about 0.71 long.
            if (length(axis) < 0.7) axis = cross(v, {0, 1, 0});
            double l = length(axis);
            axis = {axis.x / l, axis.y / l, axis.z / l};
            angle = 180.0;
        }
    }
    rotationMatrix(axis.x, axis.y, axis.z, angle, M);
    // The translation is o minus a turned by M, so a lands on o. With no turn, a = (1, 0, 0) and o
    // = (5, 5, 0) give (4, 5, 0).
    vectorC3d<double> p = transformPoint(a, M);
    M[12] = o.x - p.x;
    M[13] = o.y - p.y;
    M[14] = o.z - p.z;
    // A zero b gives 0 / 0 in the normalization above, and the resulting NaN makes this return
    // false.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(M[i])) return false;
    return true;
}

bool prePositionOccurrence(IDispatch* activeDoc, IDispatch* occurrence, IDispatch*, IDispatch* selOcc,
                           const vectorC3d<double>& v, const vectorC3d<double>& o, const vectorC3d<double>& a,
                           vectorC3d<double>& b) {
    double selected[16];
    occurrenceMatrix(selOcc, activeDoc, selected);
    // Takes the upper-left 3×3 of the selected occurrence's matrix in row order; the translation
    // is left out because b is a direction.
    const double R[9] = {selected[0], selected[1], selected[2], selected[4], selected[5],
                         selected[6], selected[8], selected[9], selected[10]};
    double M[16];
    // A matrix with a non-finite element would spoil the occurrence and
    // every relation solved from it: it is not written.
    if (!prePositionMatrix(R, v, o, a, b, M)) return true;
    seCom::doubleArrayC matrix(M, 16);
    seCom::call(occurrence, did::occurrence::PutMatrix, {seCom::arrayRef(matrix.ref()), seCom::vbool(true)});
    // Returns true whether or not the matrix was written.
    return true;
}

bool compareAxis(const vectorC3d<double>& currentDirection, const vectorC3d<double>& currentBasePoint,
                 const vectorC3d<double>& selAxis, const vectorC3d<double>& selCenterPt) {
    // The directions may point either way along the line. All tolerances are absolute, on
    // unnormalized lengths. Example: direction (0, 0, 1), base (1, 0, 5), selected axis (0, 0, 2)
    // and centre (1, 0, 0) give zero cross products, so the result is true. A zero selected axis
    // always gives false.
    return length(selAxis) > 1e-6 && length(cross(currentDirection, selAxis)) < 1e-6 &&
           length(cross(minus(currentBasePoint, selCenterPt), selAxis)) < 1e-6;
}

bool compareAxis(SAFEARRAY* currentDirection, SAFEARRAY* currentBasePoint, SAFEARRAY* selAxis, SAFEARRAY* selCenterPt) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__, "compareAxis( currentDirection, currentBasePoint, selAxis, selCenterPt )",
                           5000, [&]() {
        // Elements missing from an array read as 0.
        return compareAxis(arrayVector(currentDirection), arrayVector(currentBasePoint), arrayVector(selAxis),
                           arrayVector(selCenterPt));
    });
}

dispatchT addAxialMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace) {
    return logTracedFrameT(
        kRelationsSource, __func__, __LINE__, "addAxialMate( activeDoc, insertedOcc, insFace, selOcc, selFace )", 5000,
        [&]() -> dispatchT {
            return addRelation(activeDoc, insertedOcc, insFace, selOcc, selFace, L"AddAxial",
                               [](IDispatch* insertedRef, IDispatch* selectedRef) -> seCom::argsT {
                                   // AddAxial takes the selected reference first. The tangent and
                                   // planar calls in this file pass the inserted one first.
                                   return {seCom::disp(selectedRef), seCom::disp(insertedRef), seCom::vbool(false)};
                               });
        });
}

dispatchT addTangentMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace) {
    return logTracedFrameT(
        kRelationsSource, __func__, __LINE__, "addTangentMate( activeDoc, insertedOcc, insFace, selOcc, selFace )", 5000,
        [&]() -> dispatchT {
            // Both points go by reference as (0, 0, 0), each in an array of
            // its own, as the planar relation's.
            seCom::doubleArrayC point1{0.0, 0.0, 0.0}, point2{0.0, 0.0, 0.0};
            return addRelation(activeDoc, insertedOcc, insFace, selOcc, selFace, L"AddTangent",
                               [&point1, &point2](IDispatch* insertedRef, IDispatch* selectedRef) -> seCom::argsT {
                                   return {seCom::disp(insertedRef),      seCom::disp(selectedRef),
                                           seCom::arrayRef(point1.ref()), seCom::arrayRef(point2.ref()),
                                           seCom::r8(0.0),                seCom::i2(0)};
                               });
        });
}

dispatchT addPlanarAlign(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc, IDispatch* selFace,
                         const vectorC3d<double>& selPoint, const vectorC3d<double>& cpPosition, bool isMate) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__,
                           "addPlanarAlign( activeDoc, insertedOcc, insFace, selOcc, selFace, selPoint, cpPosition, isMate )", 5000,
                           [&]() -> dispatchT {
        // insFace must be planar, or E_POINTER is thrown before the occurrence is moved. Its plane
        // normal is turned onto the selected face's normal, and cpPosition is moved onto selPoint.
        dispatchT plane = faceGeometry(insFace, SolidEdgeGeometry::IID_Plane);
        vectorC3d<double> v = geometryVector(plane, did::geometry::PlaneNormal);
        vectorC3d<double> b;
        getFaceNormal(selFace, b);
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, v, selPoint, cpPosition, b);
        // Both points go by reference as (0, 0, 0), each in an array of its own.
        seCom::doubleArrayC origin1{0.0, 0.0, 0.0}, origin2{0.0, 0.0, 0.0};
        dispatchT planar = addRelation(activeDoc, insertedOcc, insFace, selOcc, selFace, L"AddPlanar",
                                       [isMate, &origin1, &origin2](IDispatch* insertedRef, IDispatch* selectedRef) -> seCom::argsT {
                                           return {seCom::disp(insertedRef), seCom::disp(selectedRef),
                                                   seCom::vbool(isMate), seCom::arrayRef(origin1.ref()),
                                                   seCom::arrayRef(origin2.ref())};
                                       });
        // The result is null when no planar relation was made or it does not answer that
        // interface.
        return seCom::queryDispatch(planar, SolidEdgeAssembly::IID_PlanarRelation3d);
    });
}

unsigned TouchSurfaceStrategy::addCylinderRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                             IDispatch* selFace, mzComStringC& msg) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__, "addCylinderRelation( activeDoc, insertedOcc, insFace, selOcc, selFace, msg )",
                           5000, [&]() -> unsigned {
        // Both faces must be cylinders, or E_POINTER is thrown before anything is moved.
        dispatchT inserted = faceGeometry(insFace, SolidEdgeGeometry::IID_Cylinder);
        dispatchT selected = faceGeometry(selFace, SolidEdgeGeometry::IID_Cylinder);
        vectorC3d<double> insAxis = geometryVector(inserted, did::geometry::CylinderAxis),
                          insBase = geometryVector(inserted, did::geometry::CylinderBasePoint);
        vectorC3d<double> selAxis = geometryVector(selected, did::geometry::CylinderAxis),
                          selBase = geometryVector(selected, did::geometry::CylinderBasePoint);
        double m[16];
        occurrenceMatrix(selOcc, activeDoc, m);
        // The selected base point is brought into assembly space with the occurrence matrix. The
        // inserted base point is moved onto it while insAxis is turned onto selAxis.
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, insAxis, transformPoint(selBase, m), insBase, selAxis);
        if (!addAxialMate(activeDoc, insertedOcc, insFace, selOcc, selFace)) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_029"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        return 0;
    });
}

unsigned TouchSurfaceStrategy::addConeRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                         IDispatch* selFace, mzComStringC& msg) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__, "addConeRelation( activeDoc, insertedOcc, insFace, selOcc, selFace, msg )",
                           5000, [&]() -> unsigned {
        dispatchT inserted = faceGeometry(insFace, SolidEdgeGeometry::IID_Cone);
        dispatchT selected = faceGeometry(selFace, SolidEdgeGeometry::IID_Cone);
        double insAngle = geometryDouble(inserted, did::geometry::ConeHalfAngle),
               selAngle = geometryDouble(selected, did::geometry::ConeHalfAngle);
        // Half angles that differ by more than 1e-6 end the call with a message before the
        // occurrence is touched.
        if (std::fabs(selAngle - insAngle) > 1e-6) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_034"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        double insRadius = geometryDouble(inserted, did::geometry::ConeRadius),
               selRadius = geometryDouble(selected, did::geometry::ConeRadius);
        vectorC3d<double> insAxis = geometryVector(inserted, did::geometry::ConeAxis),
                          insBase = geometryVector(inserted, did::geometry::ConeBasePoint);
        vectorC3d<double> selAxis = geometryVector(selected, did::geometry::ConeAxis),
                          selBase = geometryVector(selected, did::geometry::ConeBasePoint);
        // The tangent of insAngle serves both sides, since the two angles agree within 1e-6.
        // Example: radius 2 with tan 0.5 gives k = 4, so base (0, 0, 0) on axis (0, 0, 1) has its
        // apex at (0, 0, -4).
        double t = std::tan(insAngle);
        auto apex = [t](const vectorC3d<double>& base, double radius, const vectorC3d<double>& axis) {
            double k = radius / t;
            return vectorC3d<double>{base.x - k * axis.x, base.y - k * axis.y, base.z - k * axis.z};
        };
        double m[16];
        occurrenceMatrix(selOcc, activeDoc, m);
        // Apexes are matched rather than base points, so two cones of equal half angle on one axis
        // share their surface whatever their radii.
        prePositionOccurrence(activeDoc, insertedOcc, selFace, selOcc, insAxis, transformPoint(apex(selBase, selRadius, selAxis), m),
                              apex(insBase, insRadius, insAxis), selAxis);
        dispatchT axial = addAxialMate(activeDoc, insertedOcc, insFace, selOcc, selFace);
        if (!axial) {
            msg = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_024"), TeskCadComm::getUserApplicationName());
            return 1;
        }
        // Orientation is set on the axial relation before the tangent relation is added.
        seCom::byName::put(axial, L"Orientation", seCom::intArg(1));
        if (!addTangentMate(activeDoc, insertedOcc, insFace, selOcc, selFace)) {
            // When the tangent relation fails, the axial relation made above stays in the
            // assembly.
            msg = translateAddinString("Tangentiale Beziehungen konnten nicht erstellt werden");
            return 1;
        }
        return 0;
    });
}

bool alreadyInSelection(const std::vector<dispatchT>& m_Selection, IDispatch* selReference) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__, "alreadyInSelection( m_Selection, selReference )", 5000, [&]() {
        // Resolved objects are compared, so two different references to the same geometry count as
        // one.
        dispatchT wanted = resolveReferenceObject(dispatchT(selReference));
        for (const dispatchT& element : m_Selection) {
            dispatchT resolved = resolveReferenceObject(element);
            if (seCom::sameObject(resolved, wanted)) return true;
        }
        return false;
    });
}

// Adds every circular edge of currentEdges whose circle lies in the selected circle's plane to the
// placement manager's picks. Each is added as an assembly reference through selPart, with its
// point in step. A selectedEdge that is not a circle throws E_POINTER.
unsigned ConstrainByCylinderStrategy::addEdgesToSelection(IDispatch* currentEdges, IDispatch* selectedEdge,
                                                          IDispatch* selPart) {
    return logTracedFrameT(kRelationsSource, __func__, __LINE__, "addEdgesToSelection( currentEdges, selectedEdge, selPart )", 5000,
                           [&]() -> unsigned {
        dispatchT selectedCircle = edgeCircle(selectedEdge);
        if (!selectedCircle) throw _com_error(E_POINTER);
        const vectorC3d<double> centre = geometryVector(selectedCircle, did::geometry::CircleCenter);
        const vectorC3d<double> normal = geometryVector(selectedCircle, did::geometry::CircleNormal);
        seCom::needObject(currentEdges);
        // Indices are 1-based, and Count is read again on every pass.
        for (long i = 1; i <= seCom::toLong(seCom::get(currentEdges, did::topologyCollection::Count)); ++i) {
            dispatchT item = seCom::item(currentEdges, i);
            dispatchT circle = edgeCircle(item);
            if (!circle) continue;
            const vectorC3d<double> itemCentre = geometryVector(circle, did::geometry::CircleCenter);
            // Edges whose circle is not in the selected circle's plane are skipped.
            if (!sameCirclePlane(normal, centre, geometryVector(circle, did::geometry::CircleNormal), itemCentre)) continue;
            // The manager and the active document are fetched only for edges that pass. The active
            // document must be an assembly, or E_POINTER is thrown.
            mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
            if (!m) throw _com_error(E_POINTER);
            dispatchT activeDoc = seCom::queryDispatch(seCom::getObject(m->getApplication(), did::application::ActiveDocument),
                                                       SolidEdgeAssembly::IID_AssemblyDocument);
            if (!activeDoc) throw _com_error(E_POINTER);
            dispatchT reference = seCom::callObject(activeDoc, did::assemblyDocument::CreateReference3d,
                                                    {seCom::disp(selPart), seCom::disp(item)});
            // Edges for which no reference could be made are skipped.
            if (!reference) continue;
            // Skips an edge already among the picks, including the selected edge itself.
            if (alreadyInSelection(m->getSelectedObjects(), reference)) continue;
            // The picks and their points stay in step: the point of an added
            // edge is its circle's centre in the assembly.
            double matrix[16];
            occurrenceMatrix(selPart, activeDoc, matrix);
            m->getSelectedObjects().push_back(reference);
            m->getSelectedPoints().append(transformPoint(itemCentre, matrix));
        }
        return 0;
    });
}

}  // namespace PlacementStrategies
