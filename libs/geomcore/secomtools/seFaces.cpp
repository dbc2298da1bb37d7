/*
 * Finds faces and edges of a part's body that hold a given point, and builds coordinate systems
 * and reference planes from 4x4 matrices. A point counts as on a face or edge when GetParamAtPoint
 * gives its parameters, GetPointAtParam turns them back into a point, and that point lies within
 * 1e-6 of the given one. The body searches walk the first model's body's Faces or Edges of a query
 * type from item 1, catch every exception, log it and leave no match; the searches over a given
 * collection let exceptions pass. Profile helpers map plane points through a row-major matrix and
 * the profile's Convert3DCoordinate.
 */
#include "seFaces.h"

#include <cmath>
#include <cstring>
#include <string>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// The first model's body asked for the Body interface; null when the body answers another
// interface, while a missing Models or model raises from the dispatch-id calls.
dispatchPtrT bodyOf(IDispatch* doc) {
    dispatchPtrT models = seCom::getObject(doc, did::partDocument::Models);
    dispatchPtrT model = seCom::item(models, 1);
    dispatchPtrT body = seCom::getObject(model, did::model::Body);
    return seCom::queryDispatch(body, SolidEdgeGeometry::IID_Body);
}

// The body's "Faces" or "Edges" of one query type.
dispatchPtrT bodyCollection(IDispatch* doc, const wchar_t* name, long query) {
    dispatchPtrT body = bodyOf(doc);
    // needObject turns a null body, or a failed by-name Faces or Edges read, into E_POINTER, which
    // the callers' catch blocks log.
    seCom::needObject(body.GetInterfacePtr());
    dispatchPtrT collection = seCom::byName::getObject(body, name, {seCom::i4(query)});
    seCom::needObject(collection.GetInterfacePtr());
    return collection;
}

dispatchPtrT memberAt(IDispatch* collection, long i, const IID& iid) {
    dispatchPtrT item = seCom::item(collection, i);
    dispatchPtrT typed = seCom::queryDispatch(item, iid);
    seCom::needObject(typed.GetInterfacePtr());  // a member of another kind
    return typed;
}

double distance(const std::vector<double>& p, const vectorC3d<double>& q) {
    // Needs three coordinates; e.g. p (3,4,0) and q (0,0,0) give 5.
    if (p.size() < 3) throw _com_error(E_INVALIDARG);
    double dx = p[0] - q.x, dy = p[1] - q.y, dz = p[2] - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point at the parameters of the nearest point: 234 then 233 (faces) or
// 270 then 273 (edges).
std::vector<double> nearestPoint(IDispatch* object, const vectorC3d<double>& point, bool edge) {
    seCom::needObject(object);
    seCom::doubleArrayC params, result;
    // params receives the point's parameters; GetPointAtParam is then asked for one point (count
    // 1) from them. No result array gives an empty vector, which makes distance raise
    // E_INVALIDARG.
    paramsAtPoint(object, edge, point, params);
    seCom::call(object, edge ? did::edge::GetPointAtParam : did::face::GetPointAtParam,
                {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(result.ref())});
    return result.values();
}

unsigned bodyFaceSearch(IDispatch* doc, vectorC3d<double>& point, dispatchPtrT& out, long query, const IID& kind,
                        const char* name, bool idleFirst) {
    try {
        if (idleFirst) {
            // Only findConeWithPoint asks for idle time before reading the faces.
            dispatchPtrT application = seCom::getObject(doc, did::document::Application);
            seCom::call(application, did::application::DoIdle);
        }
        // Answers 0 for the first face, in collection order, that holds the point and whose
        // geometry has the kind interface; 1 when none does or any step raised. isPointOnFace runs
        // before the geometry test, so a face whose point test raises ends the whole search with
        // 1.
        dispatchPtrT faces = bodyCollection(doc, L"Faces", query);
        long count = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
        for (long i = 1; i <= count; ++i) {
            dispatchPtrT face = memberAt(faces, i, SolidEdgeGeometry::IID_Face);
            dispatchPtrT geometry = seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), kind);
            if (isPointOnFace(point, face) && geometry) {
                out = face;
                return 0;
            }
        }
    } catch (...) {
        SE_LOG(5000, mzComStringC("Exception in ") + name);
    }
    return 1;
}

dispatchPtrT bodyEdgeSearch(IDispatch* doc, vectorC3d<double>& point, bool circlesOnly) {
    try {
        // Edges of query type 1; with circlesOnly an edge also needs geometry answering
        // IID_Circle. The first match is returned; none, or any exception, gives null.
        dispatchPtrT edges = bodyCollection(doc, L"Edges", 1);
        long count = seCom::toLong(seCom::get(edges, did::topologyCollection::Count));
        for (long i = 1; i <= count; ++i) {
            dispatchPtrT edge = memberAt(edges, i, SolidEdgeGeometry::IID_Edge);
            dispatchPtrT circle;
            if (circlesOnly)
                circle = seCom::queryDispatch(seCom::getObject(edge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
            if (isPointOnEdge(point, edge) && (!circlesOnly || circle)) return edge;
        }
    } catch (...) {
        // Both edge searches log this one text.
        SE_LOG(5000, mzComStringC("Exception findCircleWithPoint findConeWithPoint"));
    }
    return {};
}

std::vector<double> readArrayMember(IDispatch* object, DISPID id) {
    seCom::needObject(object);
    seCom::doubleArrayC array;
    // The member fills one by-reference double array; no array gives an empty vector.
    seCom::call(object, id, {seCom::arrayRef(array.ref())});
    return array.values();
}

void rowTimes(const double in[4], const double m[16], double out[4]) {
    // Row vector times row-major 4x4: out[c] sums in[r]*m[4r+c], so the translation sits in
    // m[12..14]. E.g. in (1,2,0,1) with an identity whose m[12] is 10 gives (11,2,0,1).
    for (int c = 0; c < 4; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
}

void profilePoint(IDispatch* profile, const double p[4], double& u, double& v) {
    seCom::call(profile, did::profile::Convert3DCoordinate,
                {seCom::r8(p[0]), seCom::r8(p[1]), seCom::r8(p[2]), seCom::doubleRef(&u), seCom::doubleRef(&v)});
}

std::vector<double> takeThree(SAFEARRAY* array) {
    std::vector<double> out(3, 0.0);
    // Reads three elements from the lower bound; a null array raises E_POINTER and an array with
    // fewer elements raises through check.
    if (!array) throw _com_error(E_POINTER);
    long lower = 0;
    seCom::check(SafeArrayGetLBound(array, 1, &lower));
    for (long i = 0; i < 3; ++i) {
        long index = lower + i;
        seCom::check(SafeArrayGetElement(array, &index, &out[size_t(i)]));
    }
    return out;
}

}  // namespace

unsigned findPlaneWithPoint(dispatchPtrT doc, vectorC3d<double>& point, dispatchPtrT& out) {
    return bodyFaceSearch(doc, point, out, 6, SolidEdgeGeometry::IID_Plane, "findPlaneWithPoint", false);
}
unsigned findConeWithPoint(dispatchPtrT doc, vectorC3d<double>& point, dispatchPtrT& out) {
    return bodyFaceSearch(doc, point, out, 7, SolidEdgeGeometry::IID_Cone, "findConeWithPoint", true);
}
unsigned findSphereWithPoint(dispatchPtrT doc, vectorC3d<double>& point, dispatchPtrT& out) {
    return bodyFaceSearch(doc, point, out, 9, SolidEdgeGeometry::IID_Sphere, "findSphereWithPoint", false);
}
unsigned findCylinderWithPoint(dispatchPtrT doc, vectorC3d<double>& point, dispatchPtrT& out) {
    return bodyFaceSearch(doc, point, out, 10, SolidEdgeGeometry::IID_Cylinder, "findCylinderWithPoint", false);
}

unsigned findPlaneWithPoint(dispatchPtrT selPartDoc, vectorC3d<double>& cpOffsetVec, vectorC3d<double>& cpAxisVec,
                            dispatchPtrT& selPlane) {
    return logTracedCallT(
        __FILE__, __func__, __LINE__, "findPlaneWithPoint(selPartDoc, cpOffsetVec, cpAxisVec, selPlane)", 5000,
        [&]() -> unsigned {
            try {
                // Returns 0 whether or not a face is found; a match is reported only through
                // selPlane, which is left untouched otherwise. Any exception ends the search and
                // is logged.
                dispatchPtrT faces = bodyCollection(selPartDoc, L"Faces", 6);
                long count = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
                for (long i = 1; i <= count; ++i) {
                    dispatchPtrT face = memberAt(faces, i, SolidEdgeGeometry::IID_Face);
                    dispatchPtrT geometry = seCom::getObject(face, did::face::Geometry);
                    dispatchPtrT plane = seCom::queryDispatch(geometry, SolidEdgeGeometry::IID_Plane);
                    // A reference plane is told by the name of its type.
                    dispatchPtrT refPlane;
                    if (!plane && TeskCadWin::isDispatchOfType(geometry, SolidEdgePart::typeNameRefPlane))
                        refPlane = geometry;
                    if (!plane && !refPlane) continue;
                    std::vector<double> normal = plane ? readArrayMember(plane, did::geometry::PlaneNormal)
                                                       : readArrayMember(refPlane, did::refPlane::GetNormal);
                    std::vector<double> root = readArrayMember(plane, did::geometry::PlaneRootPoint);
                    if (normal.size() < 3 || root.size() < 3) throw _com_error(E_INVALIDARG);
                    // Offset point minus root, projected on the normal as read; with a unit normal
                    // this is the signed distance, and the face is kept only when it is within
                    // 1e-6.
                    double d = (cpOffsetVec.x - root[0]) * normal[0] + (cpOffsetVec.y - root[1]) * normal[1] +
                               (cpOffsetVec.z - root[2]) * normal[2];
                    if (!(std::fabs(d) < 1e-6)) continue;
                    double axisLength = std::sqrt(cpAxisVec.x * cpAxisVec.x + cpAxisVec.y * cpAxisVec.y +
                                                  cpAxisVec.z * cpAxisVec.z);
                    // A zero or non-finite axis would turn the caller's
                    // vector into NaN: it is left as it is and matches no
                    // face.
                    if (!(axisLength > 0) || !std::isfinite(axisLength)) continue;
                    // The caller's axis is normalized in place at each face that passes the
                    // distance test, and stays normalized after the call.
                    cpAxisVec.x /= axisLength;
                    cpAxisVec.y /= axisLength;
                    cpAxisVec.z /= axisLength;
                    double normalLength = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                    // Cosine between normal and axis; only a value within 1e-6 of 1 matches, so an
                    // opposite normal is skipped. E.g. normal (0,0,2) and axis (0,0,5): the axis
                    // becomes (0,0,1), dot is 2/2 = 1, a match; normal (0,0,-2) gives -1.
                    double dot = (normal[0] * cpAxisVec.x + normal[1] * cpAxisVec.y + normal[2] * cpAxisVec.z) /
                                 normalLength;
                    if (std::fabs(dot - 1) < 1e-6) {
                        selPlane = face;
                        break;
                    }
                }
            } catch (...) {
                SE_LOG(5000, mzComStringC("Exception in findPlaneWithPoint"));
            }
            return 0u;
        });
}

dispatchPtrT findCircleWithPoint(dispatchPtrT doc, vectorC3d<double>& point) { return bodyEdgeSearch(doc, point, true); }
dispatchPtrT findEdgeWithPoint(dispatchPtrT doc, vectorC3d<double>& point) { return bodyEdgeSearch(doc, point, false); }

seCom::dispatchPtrT firstFaceAlongRay(IDispatch* model, const vectorC3d<double>& point, const vectorC3d<double>& norm,
                                      const std::function<bool(IDispatch* face)>& accept) {
    seCom::dispatchPtrT body = seCom::queryDispatch(seCom::getObject(model, did::model::Body), SolidEdgeGeometry::IID_Body);
    seCom::needObject(body.GetInterfacePtr());
    // FacesAlongRay gets the ray's point, then its direction. The faces are walked by name from
    // item 1 and the first one accept takes is returned; a null faces result counts 0, and an item
    // that fails is null and skipped.
    seCom::dispatchPtrT faces = seCom::getObject(body, did::body::FacesAlongRay,
                                                 {seCom::r8(point.x), seCom::r8(point.y), seCom::r8(point.z),
                                                  seCom::r8(norm.x), seCom::r8(norm.y), seCom::r8(norm.z)});
    long count = seCom::byName::count(faces);
    for (long i = 1; i <= count; ++i) {
        seCom::dispatchPtrT face = seCom::byName::item(faces, i);
        if (face && accept(face)) return face;
    }
    return {};
}

void paramsAtPoint(IDispatch* faceOrEdge, bool edge, const vectorC3d<double>& point, seCom::doubleArrayC& params) {
    // The point goes as one three-value array; guesses and deviations go as empty arrays, and
    // flags receives an integer out array that, like the other locals, is destroyed on return, so
    // only params reaches the caller.
    seCom::doubleArrayC points{point.x, point.y, point.z};
    seCom::doubleArrayC guesses, deviations;
    seCom::longArrayC flags;
    seCom::call(faceOrEdge, edge ? did::edge::GetParamAtPoint : did::face::GetParamAtPoint,
                {seCom::i4(1), seCom::arrayRef(points.ref()), seCom::arrayRef(guesses.ref()),
                 seCom::arrayRef(deviations.ref()), seCom::arrayRef(params.ref()), seCom::longArrayRef(flags.ref())});
}

long topologyId(IDispatch* object, bool edge) {
    seCom::needObject(object);
    if (!edge) return seCom::toLong(seCom::get(object, did::face::ID));
    _variant_t id;
    // Edges read "ID" by name; check raises when that read fails, while a success code other than
    // S_OK passes.
    seCom::check(seCom::byName::invoke(object, L"ID", DISPATCH_PROPERTYGET, {}, &id));
    return seCom::toLong(id);
}

bool isPointOnFace(const vectorC3d<double>& point, IDispatch* face) {
    return distance(nearestPoint(face, point, false), point) < 1e-6;
}

bool isPointOnEdge(const vectorC3d<double>& point, IDispatch* edge) {
    return distance(nearestPoint(edge, point, true), point) < 1e-6;
}

dispatchPtrT findCircleEdgeAtPoint(IDispatch* edges, vectorC3d<double>& point) {
    long count = seCom::toLong(seCom::get(edges, did::topologyCollection::Count));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT edge = memberAt(edges, i, SolidEdgeGeometry::IID_Edge);
        dispatchPtrT geometry = seCom::getObject(edge, did::edge::Geometry);
        // Edges whose geometry type is not the circle are skipped, and so is an edge whose
        // parameter result is not exactly one value. Unlike the body searches, any raised error
        // leaves this function, and the test is <= 1e-6.
        if (TeskCadWin::getDispatchType(geometry) != seGeomType::circle) continue;
        seCom::doubleArrayC params, result;
        paramsAtPoint(edge, true, point, params);
        if (params.size() != 1) continue;
        seCom::call(edge, did::edge::GetPointAtParam, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(result.ref())});
        std::vector<double> p = {result.at(0), result.at(1), result.at(2)};
        if (distance(p, point) <= 1e-6) return edge;
    }
    return {};
}

dispatchPtrT findCylinderFaceAtPoint(IDispatch* faces, vectorC3d<double>& point) {
    // Walks from the last face down to item 1, indexing with VT_INT, so the highest-numbered
    // cylinder face holding the point is returned. A null item raises E_POINTER from the
    // dispatch-id Geometry read.
    for (long i = seCom::byName::count(faces); i >= 1; --i) {
        dispatchPtrT face = seCom::byName::item(faces, seCom::intArg(int(i)));
        dispatchPtrT geometry = seCom::getObject(face, did::face::Geometry);
        if (TeskCadWin::getDispatchType(geometry) != seGeomType::cylinder) continue;
        seCom::doubleArrayC params, result;
        paramsAtPoint(face, false, point, params);
        seCom::call(face, did::face::GetPointAtParam, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(result.ref())});
        if (distance(result.values(), point) <= 1e-6) return face;
    }
    return {};
}

bool isSameCirclePlane(SAFEARRAY* normal1, SAFEARRAY* centre1, SAFEARRAY* normal2, SAFEARRAY* centre2) {
    // The four arrays are owned from here: they are destroyed on every exit, including a raise
    // from takeThree, so the caller must not destroy them.
    struct ownerS {
        SAFEARRAY* a[4];
        ~ownerS() {
            for (SAFEARRAY* p : a)
                if (p) SafeArrayDestroy(p);
        }
    } owner{{normal1, centre1, normal2, centre2}};
    std::vector<double> n1 = takeThree(normal1), c1 = takeThree(centre1), n2 = takeThree(normal2),
                        c2 = takeThree(centre2);
    double cx = n1[1] * n2[2] - n1[2] * n2[1], cy = n1[2] * n2[0] - n1[0] * n2[2], cz = n1[0] * n2[1] - n1[1] * n2[0];
    // The normals' cross product shorter than 1e-8 means parallel, in either direction; then the
    // centre difference along n2 must be below 1e-6. E.g. n1 (0,0,1), n2 (0,0,-1), c1 (0,0,5), c2
    // (3,0,5): cross 0, d 0, true.
    if (!(std::sqrt(cx * cx + cy * cy + cz * cz) < 1e-8)) return false;
    double d = (c1[0] - c2[0]) * n2[0] + (c1[1] - c2[1]) * n2[1] + (c1[2] - c2[2]) * n2[2];
    return std::fabs(d) < 1e-6;
}

dispatchPtrT addCoordinateSystem(IDispatch* doc, const double matrix[16]) {
    seCom::needObject(doc);
    dispatchPtrT systems = seCom::getObject(doc, did::partDocument::CoordinateSystems);
    // The sixteen values are copied into a SAFEARRAY that is passed by reference and destroyed on
    // return.
    seCom::doubleArrayC array(matrix, 16);
    return seCom::callObject(systems, did::coordinateSystems::AddByMatrix, {seCom::arrayRef(array.ref())});
}

dispatchPtrT createRefPlaneFromMatrix(IDispatch* doc, const double matrix[16], dispatchPtrT& coordinateSystem) {
    seCom::needObject(doc);
    dispatchPtrT refPlanes = seCom::getObject(doc, did::partDocument::RefPlanes);
    dispatchPtrT cs = addCoordinateSystem(doc, matrix);
    // coordinateSystem is set before the plane is added, so the caller holds the new system even
    // when AddNormalToCurve raises; the plane is normal to the system's axis 3.
    coordinateSystem = cs;
    dispatchPtrT axis = seCom::getObject(cs, did::coordinateSystem::Axis, {seCom::i4(3)});
    return seCom::callObject(refPlanes, did::refPlanes::AddNormalToCurve,
                             {seCom::disp(axis), seCom::i4(14), seCom::disp(cs), seCom::i4(9), seCom::i4(0),
                              seCom::missing()});
}

dispatchPtrT findBaseCoordinateSystem(IDispatch* coordinateSystems) {
    long count = seCom::toLong(seCom::get(coordinateSystems, did::coordinateSystems::Count));
    // Searches from the last system down; each name is lowered character by character, so "Base"
    // or "MYBASE1" matches. Null when no name contains "base".
    for (long i = count; i >= 1; --i) {
        dispatchPtrT item = seCom::item(coordinateSystems, i);
        _bstr_t name = seCom::toText(seCom::get(item, did::coordinateSystem::Name));
        std::string lower;
        for (const char* p = static_cast<const char*>(name); p && *p; ++p)
            lower += char(std::tolower(static_cast<unsigned char>(*p)));
        if (lower.find("base") != std::string::npos) return item;
    }
    return {};
}

void toProfileCoordinates(IDispatch* profile, const double matrix[16], double point[2]) {
    if (!profile) return;
    double in[4] = {point[0], point[1], 0, 1}, p[4];
    // A null profile leaves point as it is. The point is taken as (x, y, 0, 1) and mapped by the
    // matrix before conversion; e.g. (2,3) with an identity translated by (10,0,0) gives (12,3,0)
    // for Convert3DCoordinate.
    rowTimes(in, matrix, p);
    double u = 0, v = 0;
    profilePoint(profile, p, u, v);
    point[0] = u;
    point[1] = v;
}

void toProfileDirection(IDispatch* profile, const double matrix[16], double vector[2]) {
    if (!profile) return;
    // Tip and origin are both mapped and converted, and their difference is the direction, so the
    // matrix's translation cancels; e.g. with translation (10,0,0), (1,0) maps to (11,0,0) and the
    // origin to (10,0,0).
    double in[4] = {vector[0], vector[1], 0, 1}, origin[4] = {0, 0, 0, 1}, p[4], o[4];
    rowTimes(in, matrix, p);
    rowTimes(origin, matrix, o);
    double u = 0, v = 0, u0 = 0, v0 = 0;
    profilePoint(profile, p, u, v);
    profilePoint(profile, o, u0, v0);
    vector[0] = u - u0;
    vector[1] = v - v0;
}
