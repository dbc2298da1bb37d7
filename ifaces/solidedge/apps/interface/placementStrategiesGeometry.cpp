// Geometry of the placement strategies: the connection point's plane and
// cylinder on the inserted part, the cylinder or cone and the plane at a
// picked circular edge, face normals, the faces and edges of a feature
// pattern and unique feature names.
#include <cmath>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "placementStrategies.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesPrivate.h"
#include "seFaces.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

// Source name that the traced calls in this file log under.
const char* const kGeometrySource = "placementStrategiesGeometry.cpp";

// The geometry "Type" of a face read by name; 0 when it cannot be read.
long geometryTypeOf(IDispatch* face) {
    // Callers compare this value with geometryCode::cylinder, cone and plane to sort an edge's
    // faces.
    return TeskCadWin::getDispatchType(seCom::getObject(face, did::face::Geometry));
}

// The array elements as faces; a non-face raises E_POINTER.
dispatchT asFace(IDispatch* object) {
    // A non-face element aborts the whole search with E_POINTER rather than being skipped.
    dispatchT face = seCom::queryDispatch(object, SolidEdgeGeometry::IID_Face);
    if (!face) throw _com_error(E_POINTER);
    return face;
}

// Every item of a faces or edges collection, appended as that interface.
void appendItems(std::vector<dispatchT>& out, IDispatch* collection, const IID& iid) {
    // Items are 1-based, and Count is read again for every item.
    if (!collection) throw _com_error(E_POINTER);
    for (long i = 1; i <= seCom::toLong(seCom::get(collection, did::topologyCollection::Count)); ++i)
        out.push_back(seCom::queryDispatch(seCom::item(collection, i), iid));
}

// The pattern's own faces or edges, then those of its parent feature.
void patternItems(std::vector<dispatchT>& out, IDispatch* pattern, bool faces) {
    // The pattern's own faces or edges are read with index 1, before the parent feature is looked
    // up.
    seCom::needObject(pattern);
    const IID& iid = faces ? SolidEdgeGeometry::IID_Face : SolidEdgeGeometry::IID_Edge;
    dispatchT own = seCom::queryDispatch(
        seCom::getObject(pattern, faces ? did::pattern::PatternFaces : did::pattern::PatternEdges, {seCom::intArg(1)}),
        faces ? SolidEdgeGeometry::IID_Faces : SolidEdgeGeometry::IID_Edges);
    appendItems(out, own, iid);
    // The owner holds whatever array the call leaves in its place.
    seCom::safeArrayOwnerS parents{SafeArrayCreateVector(VT_DISPATCH, 0, 1)};
    if (!parents.array) throw _com_error(E_OUTOFMEMORY);
    _variant_t parentsArg;
    V_VT(&parentsArg) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
    V_ARRAYREF(&parentsArg) = &parents.array;
    seCom::call(pattern, did::pattern::GetParentFeatures, {parentsArg});
    // Without this reset, the variant's destructor would also destroy the array the owner holds,
    // and it would be freed twice.
    V_VT(&parentsArg) = VT_EMPTY;  // the owner frees the array
    std::vector<dispatchT> parentFeatures = arrayObjects(parents.array);
    // A pattern with no parent feature raises E_INVALIDARG. When there are several, only the first
    // is used.
    if (parentFeatures.empty()) throw _com_error(E_INVALIDARG);
    dispatchT parentFeature = parentFeatures.front();
    appendItems(out, seCom::byName::getObject(parentFeature, faces ? L"Faces" : L"Edges", {seCom::intArg(1)}), iid);
}

}  // namespace

// Returns a zero-based VT_R8 vector holding x, y and z at indices 0, 1 and 2. The caller owns it
// and must destroy it.
SAFEARRAY* newPointArray(const vectorC3d<double>& v) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 3);
    if (!array) throw _com_error(E_OUTOFMEMORY);
    double values[3] = {v.x, v.y, v.z};
    for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(array, &i, &values[i]);
    return array;
}

bool sameCirclePlane(const vectorC3d<double>& normal1, const vectorC3d<double>& centre1,
                     const vectorC3d<double>& normal2, const vectorC3d<double>& centre2) {
    SAFEARRAY* a[4] = {nullptr, nullptr, nullptr, nullptr};
    try {
        // The comma operator creates the arrays from left to right. If, say, the third creation
        // throws, a[0] and a[1] are already set and are destroyed in the handler, while a[2] and
        // a[3] are still null.
        a[0] = newPointArray(normal1), a[1] = newPointArray(centre1), a[2] = newPointArray(normal2),
        a[3] = newPointArray(centre2);
    } catch (...) {
        for (SAFEARRAY* p : a)
            if (p) SafeArrayDestroy(p);
        throw;
    }
    return isSameCirclePlane(a[0], a[1], a[2], a[3]);
}

std::vector<dispatchT> edgeFaces(IDispatch* edge) {
    // GetFaces fills a count and an array through references. The array pointer starts out null.
    seCom::needObject(edge);
    long count = 0;
    SAFEARRAY* faces = nullptr;
    _variant_t facesArg;
    V_VT(&facesArg) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
    V_ARRAYREF(&facesArg) = &faces;
    seCom::call(edge, did::edge::GetFaces, {seCom::longRef(&count), facesArg});
    // The variant type is cleared so that only the owner destroys the array. The faces are read
    // out before the owner is destroyed on return.
    V_VT(&facesArg) = VT_EMPTY;
    seCom::safeArrayOwnerS owner{faces};
    return arrayObjects(faces);
}

// A getter returning fewer than three values yields a default-constructed vector.
vectorC3d<double> geometryVector(IDispatch* geometry, DISPID id) {
    seCom::doubleArrayC values;
    seCom::call(geometry, id, {seCom::arrayRef(values.ref())});
    std::vector<double> v = values.values();
    vectorC3d<double> out;
    if (v.size() >= 3) out = {v[0], v[1], v[2]};
    return out;
}

// Reads from the array's own lower bound, so a 1-based array is read at 1, 2 and 3. A failed read
// stops the loop and leaves the remaining components at their default values. A null array gives
// the default vector.
vectorC3d<double> arrayVector(SAFEARRAY* array) {
    vectorC3d<double> out;
    if (!array) return out;
    LONG lo = 0;
    SafeArrayGetLBound(array, 1, &lo);
    double* target[3] = {&out.x, &out.y, &out.z};
    for (LONG k = 0; k < 3; ++k) {
        LONG i = lo + k;
        double d = 0;
        if (FAILED(SafeArrayGetElement(array, &i, &d))) break;
        *target[k] = d;
    }
    return out;
}

// Looks for the coordinate system named baseName plus "_SYS"; for example, base "CP1" matches
// "CP1_SYS". Only the first system with that name counts. An axis name other than X, Y or Z
// returns an empty dispatch at that match. For a known axis, insNormalVec is set to the unit
// normal even when the Plane query gives no face.
dispatchT findCPPlane(IDispatch* partDoc, const mzComStringC& axisName, const mzComStringC& baseName,
                      vectorC3d<double>& insNormalVec) {
    return logTracedFrameT(
        kGeometrySource, __func__, __LINE__, "findCPPlane( partDoc, axisName, baseName, insNormalVec )", 5000,
        [&]() -> dispatchT {
            dispatchT systems = seCom::byName::getObject(partDoc, L"CoordinateSystems");
            long count = seCom::byName::count(systems);
            mzComStringC wanted = baseName + "_SYS";
            for (long i = 1; i <= count; ++i) {
                dispatchT cs = seCom::byName::item(systems, i);
                if (!cs) continue;
                _bstr_t name;
                if (!seCom::byName::getText(cs, L"Name", name)) continue;
                // An empty name is compared as "" rather than through a null wide-string pointer.
                if (!(mzComStringC(name.length() ? static_cast<const wchar_t*>(name) : L"") == wanted)) continue;
                int plane = 0;
                vectorC3d<double> normal;
                if (axisName == mzComStringC("X"))
                    plane = 5, normal = {1, 0, 0};
                else if (axisName == mzComStringC("Y"))
                    plane = 6, normal = {0, 1, 0};
                else if (axisName == mzComStringC("Z"))
                    plane = 4, normal = {0, 0, 1};
                if (!plane) return {};
                dispatchT result = seCom::queryDispatch(seCom::byName::getObject(cs, L"Plane", {seCom::intArg(plane)}),
                                                        SolidEdgeGeometry::IID_Face);
                insNormalVec = normal;
                return result;
            }
            return {};
        });
}

// Searches the faces of the body of the first model of cpOcc's document, fetched with argument 10.
// The first cylinder whose axis and base point compareAxis accepts against the connection point's
// axis and offset wins. The result is 0 when insCylinder holds a face afterwards, 1 otherwise.
unsigned getCylinderFromAxisAndOffset(IDispatch* cpOcc, SAFEARRAY* cpAxis, SAFEARRAY* cpOffset, dispatchT& insCylinder) {
    return logTracedCallT(
        kGeometrySource, __func__, __LINE__, "getCylinderFromAxisAndOffset( cpOcc, cpAxis, cpOffset, insCylinder )", 5000,
        [&]() -> unsigned {
            dispatchT doc = seCom::byName::getObject(cpOcc, L"OccurrenceDocument");
            dispatchT model = seCom::byName::item(seCom::byName::getObject(doc, L"Models"), 1);
            dispatchT body = seCom::byName::getObject(model, L"Body");
            dispatchT faces = seCom::queryDispatch(seCom::byName::getObject(body, L"Faces", {seCom::intArg(10)}),
                                                   SolidEdgeGeometry::IID_Faces);
            if (!faces) throw _com_error(E_POINTER);
            vectorC3d<double> axis = arrayVector(cpAxis), offset = arrayVector(cpOffset);
            // Count is read again each pass. Non-faces and non-cylinders are skipped.
            for (long i = 1; i <= seCom::toLong(seCom::get(faces, did::topologyCollection::Count)); ++i) {
                dispatchT face = seCom::queryDispatch(seCom::item(faces, i), SolidEdgeGeometry::IID_Face);
                if (!face) continue;
                dispatchT cylinder =
                    seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), SolidEdgeGeometry::IID_Cylinder);
                if (!cylinder) continue;
                if (compareAxis(geometryVector(cylinder, did::geometry::CylinderAxis),
                                geometryVector(cylinder, did::geometry::CylinderBasePoint), axis, offset)) {
                    insCylinder = face;
                    break;
                }
            }
            return insCylinder ? 0u : 1u;
        });
}

// Sorts the faces of the edge by their geometry type; for each type the last face found wins. A
// planar face is kept in plane only when sameCirclePlane places the circle in it. If none
// qualifies, plane is left as passed in.
dispatchT ConstrainByCylinderStrategy::getCylinderAndPlane(IDispatch* edge, dispatchT& plane) {
    return logTracedFrameT(kGeometrySource, __func__, __LINE__, "getCylinderAndPlane( edge, plane )", 5000, [&]() -> dispatchT {
        std::vector<dispatchT> faces = edgeFaces(edge);
        dispatchT circle =
            seCom::queryDispatch(seCom::getObject(edge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
        if (!circle) throw _com_error(E_POINTER);
        vectorC3d<double> circleNormal = geometryVector(circle, did::geometry::CircleNormal);
        vectorC3d<double> circleCentre = geometryVector(circle, did::geometry::CircleCenter);
        dispatchT cylinderCandidate, coneCandidate;
        for (const dispatchT& element : faces) {
            dispatchT face = asFace(element);
            long type = geometryTypeOf(face);
            if (type == geometryCode::cylinder) {
                cylinderCandidate = face;
            } else if (type == geometryCode::cone) {
                coneCandidate = face;
            } else if (type == geometryCode::plane) {
                dispatchT geometry =
                    seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), SolidEdgeGeometry::IID_Plane);
                if (!geometry) continue;
                vectorC3d<double> planeNormal = geometryVector(geometry, did::geometry::PlaneNormal);
                vectorC3d<double> planePoint = geometryVector(geometry, did::geometry::PlaneRootPoint);
                if (sameCirclePlane(planeNormal, planePoint, circleNormal, circleCentre)) plane = face;
            }
        }
        // A cylinder is preferred over a cone. An edge on a cone and a plane, with no cylinder
        // among its faces, returns the cone.
        return cylinderCandidate ? cylinderCandidate : coneCandidate;
    });
}

// Takes the first planar face of the edge. When there is none, result is left unchanged.
void getPlaneOfEdge(IDispatch* edge, dispatchT& result) {
    for (const dispatchT& element : edgeFaces(edge)) {
        dispatchT face = asFace(element);
        if (geometryTypeOf(face) == geometryCode::plane) {
            result = face;
            return;
        }
    }
}

// Asks for the normal at one point with parameters (0,0) and keeps its first three values. The
// result is always true; failures surface as exceptions from the call or from at().
bool getFaceNormal(IDispatch* face, vectorC3d<double>& normal) {
    seCom::needObject(face);
    seCom::doubleArrayC params{0.0, 0.0};
    seCom::doubleArrayC normals;
    seCom::call(face, did::face::GetNormal,
                {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
    normal = {normals.at(0), normals.at(1), normals.at(2)};
    return true;
}

// Appends the pattern's faces, then its first parent feature's faces, without filtering them by
// geometry type.
void getAllCones(std::vector<dispatchT>& currentFaces, IDispatch* pattern) {
    logTracedFrameT(kGeometrySource, __func__, __LINE__, "getAllCones( currentFaces, pattern )", 5000,
                    [&]() { patternItems(currentFaces, pattern, true); });
}

// Same as getAllCones, for edges instead of faces.
void getAllEdges(std::vector<dispatchT>& currentEdges, IDispatch* pattern) {
    logTracedFrameT(kGeometrySource, __func__, __LINE__, "getAllEdges( currentEdges, pattern )", 5000,
                    [&]() { patternItems(currentEdges, pattern, false); });
}

// The first "<base> N" from number on that no item of the collection is
// named; one search of the collection per number tried.
mzComStringC SEBaseStrategy::makeUniqueName(const mzComStringC& baseName, IDispatch* collection, int number) {
    // For example, base "Hole" with number 3, where "Hole 3" exists and "Hole 4" does not, returns
    // "Hole 4". The outer loop ends only when a candidate is free. A null collection raises before
    // the search starts.
    seCom::needObject(collection);
    for (;; ++number) {
        mzComStringC candidate = baseName + " " + mzComStringC::number(int64_t(number), 10);
        bool taken = false;
        for (long i = 1; !taken && i <= seCom::toLong(seCom::get(collection, did::partFeatures::ListCount)); ++i) {
            dispatchT item = seCom::itemAt(collection, did::Item, {seCom::intArg(int(i))});
            if (!item) continue;
            _bstr_t text = seCom::toText(seCom::get(item, did::group::Name));
            mzComStringC name(text.length() ? static_cast<const wchar_t*>(text) : L"");
            taken = name == candidate;
        }
        if (!taken) return candidate;
    }
}

}  // namespace PlacementStrategies
