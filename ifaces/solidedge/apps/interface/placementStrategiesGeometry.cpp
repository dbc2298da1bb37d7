// Geometry of the placement strategies: the connection point's plane and
// cylinder on the inserted part, the cylinder or cone and the plane at a
// picked circular edge, face normals, the faces and edges of a feature
// pattern and unique feature names.
#include <cmath>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "seByName.h"
#include "placementStrategies.h"
#include "placementStrategiesPrivate.h"
#include "seFaces.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

constexpr DISPID kFaceGeometry = 39;
constexpr DISPID kFaceNormal = 229;
constexpr DISPID kEdgeFaces = 75;
constexpr DISPID kEdgeGeometry = 76;
constexpr DISPID kCollectionCount = 23;
constexpr DISPID kCollectionItem = 0;
constexpr DISPID kCylinderAxis = 202;
constexpr DISPID kCylinderBase = 203;
constexpr DISPID kPlaneNormal = 195;
constexpr DISPID kPlaneRoot = 197;
constexpr DISPID kCircleNormal = 346;
constexpr DISPID kCircleCentre = 347;
constexpr DISPID kPatternFaces = 8;
constexpr DISPID kPatternEdges = 7;
constexpr DISPID kPatternParents = 19;
constexpr DISPID kGroupCount = 5;
constexpr DISPID kGroupName = 5001;

const char* const kSource = "placementStrategiesGeometry.cpp";

// The geometry "Type" of a face read by name; 0 when it cannot be read.
long geometryTypeOf(IDispatch* face) {
    dispatchT geometry = seCom::getObject(face, kFaceGeometry);
    if (!geometry) return 0;
    TeskCadWin::invokeHelperC helper;
    long type = 0;
    if (helper.getProperty(geometry.GetInterfacePtr(), "Type", type) != 0) return 0;
    return type;
}

// The array elements as faces; a non-face raises E_POINTER.
dispatchT asFace(IDispatch* object) {
    dispatchT face = seCom::queryDispatch(object, SolidEdgeGeometry::IID_Face);
    if (!face) throw _com_error(E_POINTER);
    return face;
}

// A new SAFEARRAY of the three values (the caller owns it).
SAFEARRAY* newArray3(const vectorC3d<double>& v) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, 3);
    if (!a) throw _com_error(E_OUTOFMEMORY);
    double values[3] = {v.x, v.y, v.z};
    for (long k = 0; k < 3; ++k) SafeArrayPutElement(a, &k, &values[k]);
    return a;
}

// Every item of a faces or edges collection, appended as that interface.
void appendItems(std::vector<dispatchT>& out, IDispatch* collection, const IID& iid) {
    if (!collection) throw _com_error(E_POINTER);
    for (long i = 1; i <= seCom::toLong(seCom::get(collection, kCollectionCount)); ++i)
        out.push_back(seCom::queryDispatch(seCom::callObject(collection, kCollectionItem, {seCom::i4(i)}), iid));
}

// The pattern's own faces or edges, then those of its parent feature.
void patternItems(std::vector<dispatchT>& out, IDispatch* pattern, bool faces) {
    seCom::needObject(pattern);
    const IID& iid = faces ? SolidEdgeGeometry::IID_Face : SolidEdgeGeometry::IID_Edge;
    dispatchT own = seCom::queryDispatch(seCom::getObject(pattern, faces ? kPatternFaces : kPatternEdges, {seCom::intArg(1)}),
                                         faces ? SolidEdgeGeometry::IID_Faces : SolidEdgeGeometry::IID_Edges);
    appendItems(out, own, iid);
    SAFEARRAY* parents = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    if (!parents) throw _com_error(E_OUTOFMEMORY);
    _variant_t parentsArg;
    V_VT(&parentsArg) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
    V_ARRAYREF(&parentsArg) = &parents;
    struct arrayOwnerS {
        SAFEARRAY*& a;
        ~arrayOwnerS() {
            if (a) SafeArrayDestroy(a);
        }
    } owner{parents};
    seCom::call(pattern, kPatternParents, {parentsArg});
    V_VT(&parentsArg) = VT_EMPTY;  // the holder frees the array
    long first = 0;
    IDispatch* parent = nullptr;
    seCom::check(SafeArrayGetElement(parents, &first, &parent));
    dispatchT parentFeature(parent, false);
    TeskCadWin::invokeHelperC helper;
    IDispatch* collection = nullptr;
    if (parentFeature) helper.getProperty(parentFeature.GetInterfacePtr(), faces ? "Faces" : "Edges", collection, 1);
    dispatchT list(collection, false);
    appendItems(out, list, iid);
}

}  // namespace

std::vector<dispatchT> edgeFaces(IDispatch* edge) {
    seCom::needObject(edge);
    long count = 0;
    SAFEARRAY* faces = nullptr;
    _variant_t facesArg;
    V_VT(&facesArg) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
    V_ARRAYREF(&facesArg) = &faces;
    seCom::call(edge, kEdgeFaces, {seCom::longRef(&count), facesArg});
    V_VT(&facesArg) = VT_EMPTY;
    std::vector<dispatchT> out;
    if (!faces) return out;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(faces, 1, &lo);
    SafeArrayGetUBound(faces, 1, &hi);
    for (LONG k = lo; k <= hi; ++k) {
        IDispatch* face = nullptr;
        SafeArrayGetElement(faces, &k, &face);
        out.push_back(dispatchT(face, false));
    }
    SafeArrayDestroy(faces);
    return out;
}

vectorC3d<double> geometryVector(IDispatch* geometry, DISPID id) {
    seCom::doubleArrayC values;
    seCom::call(geometry, id, {seCom::arrayRef(values.ref())});
    std::vector<double> v = values.values();
    vectorC3d<double> out;
    if (v.size() >= 3) out = {v[0], v[1], v[2]};
    return out;
}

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

dispatchT findCPPlane(IDispatch* partDoc, const mzComStringC& axisName, const mzComStringC& baseName,
                      vectorC3d<double>& insNormalVec) {
    return logTracedFrameT(kSource, __func__, __LINE__, "findCPPlane( partDoc, axisName, baseName, insNormalVec )", 5000,
                           [&]() -> dispatchT {
        dispatchT systems = seByName::object(partDoc, "CoordinateSystems");
        long count = seByName::count(systems);
        mzComStringC wanted = baseName + "_SYS";
        for (long i = 1; i <= count; ++i) {
            dispatchT cs = seByName::item(systems, i);
            if (!cs) continue;
            TeskCadWin::invokeHelperC helper;
            VARIANT name;
            VariantInit(&name);
            if (helper.getProperty(cs.GetInterfacePtr(), "Name", name) != 0) continue;
            if (V_VT(&name) != VT_BSTR) VariantChangeType(&name, &name, 0, VT_BSTR);
            mzComStringC text(V_VT(&name) == VT_BSTR && V_BSTR(&name) ? V_BSTR(&name) : L"");
            VariantClear(&name);
            if (!(text == wanted)) continue;
            int plane = 0;
            vectorC3d<double> normal;
            if (axisName == mzComStringC("X")) plane = 5, normal = {1, 0, 0};
            else if (axisName == mzComStringC("Y")) plane = 6, normal = {0, 1, 0};
            else if (axisName == mzComStringC("Z")) plane = 4, normal = {0, 0, 1};
            if (!plane) return {};
            IDispatch* face = nullptr;
            helper.getProperty(cs.GetInterfacePtr(), "Plane", face, plane);
            dispatchT result(face, false);
            result = seCom::queryDispatch(result, SolidEdgeGeometry::IID_Face);
            insNormalVec = normal;
            return result;
        }
        return {};
    });
}

unsigned getCylinderFromAxisAndOffset(IDispatch* cpOcc, SAFEARRAY* cpAxis, SAFEARRAY* cpOffset, dispatchT& insCylinder) {
    return logTracedCallT(kSource, __func__, __LINE__, "getCylinderFromAxisAndOffset( cpOcc, cpAxis, cpOffset, insCylinder )",
                          5000, [&]() -> unsigned {
        dispatchT doc = seByName::object(cpOcc, "OccurrenceDocument");
        dispatchT models = seByName::object(doc, "Models");
        dispatchT model = seByName::item(models, 1);
        dispatchT body = seByName::object(model, "Body");
        TeskCadWin::invokeHelperC helper;
        IDispatch* list = nullptr;
        if (body) helper.getProperty(body.GetInterfacePtr(), "Faces", list, 10);
        dispatchT faces = seCom::queryDispatch(dispatchT(list, false), SolidEdgeGeometry::IID_Faces);
        if (!faces) throw _com_error(E_POINTER);
        vectorC3d<double> axis = arrayVector(cpAxis), offset = arrayVector(cpOffset);
        for (long i = 1; i <= seCom::toLong(seCom::get(faces, kCollectionCount)); ++i) {
            dispatchT face = seCom::queryDispatch(seCom::callObject(faces, kCollectionItem, {seCom::i4(i)}), SolidEdgeGeometry::IID_Face);
            if (!face) continue;
            dispatchT cylinder = seCom::queryDispatch(seCom::getObject(face, kFaceGeometry), SolidEdgeGeometry::IID_Cylinder);
            if (!cylinder) continue;
            if (compareAxis(geometryVector(cylinder, kCylinderAxis), geometryVector(cylinder, kCylinderBase), axis, offset)) {
                insCylinder = face;
                break;
            }
        }
        return insCylinder ? 0u : 1u;
    });
}

dispatchT getCylinderAndPlane(IDispatch* edge, dispatchT& plane) {
    return logTracedFrameT(kSource, __func__, __LINE__, "getCylinderAndPlane( edge, plane )", 5000, [&]() -> dispatchT {
        std::vector<dispatchT> faces = edgeFaces(edge);
        dispatchT circle = seCom::queryDispatch(seCom::getObject(edge, kEdgeGeometry), SolidEdgeGeometry::IID_Circle);
        if (!circle) throw _com_error(E_POINTER);
        vectorC3d<double> circleNormal = geometryVector(circle, kCircleNormal);
        vectorC3d<double> circleCentre = geometryVector(circle, kCircleCentre);
        dispatchT cylinderCandidate, coneCandidate;
        for (const dispatchT& element : faces) {
            dispatchT face = asFace(element);
            long type = geometryTypeOf(face);
            if (type == geometryCode::cylinder) {
                cylinderCandidate = face;
            } else if (type == geometryCode::cone) {
                coneCandidate = face;
            } else if (type == geometryCode::plane) {
                dispatchT geometry = seCom::queryDispatch(seCom::getObject(face, kFaceGeometry), SolidEdgeGeometry::IID_Plane);
                if (!geometry) continue;
                vectorC3d<double> planeNormal = geometryVector(geometry, kPlaneNormal);
                vectorC3d<double> planePoint = geometryVector(geometry, kPlaneRoot);
                if (isSameCirclePlane(newArray3(planeNormal), newArray3(planePoint), newArray3(circleNormal), newArray3(circleCentre)))
                    plane = face;
            }
        }
        return cylinderCandidate ? cylinderCandidate : coneCandidate;
    });
}

void getPlaneOfEdge(IDispatch* edge, dispatchT& result) {
    for (const dispatchT& element : edgeFaces(edge)) {
        dispatchT face = asFace(element);
        if (geometryTypeOf(face) == geometryCode::plane) {
            result = face;
            return;
        }
    }
}

bool getFaceNormal(IDispatch* face, vectorC3d<double>& normal) {
    seCom::needObject(face);
    seCom::doubleArrayC params{0.0, 0.0};
    seCom::doubleArrayC normals;
    seCom::call(face, kFaceNormal, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
    normal = {normals.at(0), normals.at(1), normals.at(2)};
    return true;
}

void getAllCones(std::vector<dispatchT>& currentFaces, IDispatch* pattern) {
    logTracedFrameT(kSource, __func__, __LINE__, "getAllCones( currentFaces, pattern )", 5000,
                    [&]() { patternItems(currentFaces, pattern, true); });
}

void getAllEdges(std::vector<dispatchT>& currentEdges, IDispatch* pattern) {
    logTracedFrameT(kSource, __func__, __LINE__, "getAllEdges( currentEdges, pattern )", 5000,
                    [&]() { patternItems(currentEdges, pattern, false); });
}

mzComStringC makeUniqueName(const mzComStringC& baseName, IDispatch* collection, int number) {
    mzComStringC candidate = baseName + " " + mzComStringC::number(int64_t(number), 10);
    seCom::needObject(collection);
    for (long i = 1; i <= seCom::toLong(seCom::get(collection, kGroupCount)); ++i) {
        dispatchT item = seCom::getObject(collection, kCollectionItem, {seCom::intArg(int(i))});
        if (!item) continue;
        _bstr_t text = seCom::toText(seCom::get(item, kGroupName));
        mzComStringC name(text.length() ? static_cast<const wchar_t*>(text) : L"");
        if (name == candidate) return makeUniqueName(baseName, collection, number + 1);
    }
    return candidate;
}

}  // namespace PlacementStrategies
