// Face texts as PMI: a coordinate system at the annotated point with its x
// axis along the face normal, a hidden plane normal to its y axis, and the
// text on that plane offset from the face by half the part's bounding-box
// diagonal; the coordinate systems of all texts are grouped at the end.
#include <cmath>
#include <string>

#include "TeskCadCommLog.h"
#include "annotationSets.h"
#include "m3dBoundingBox.h"
#include "m3dPart.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

constexpr DISPID kModels = 24681, kModelsCount = 5, kItem = 0, kDocument = 48, kPmi = 24747, kPmiTexts = 7;
constexpr DISPID kWork = 17, kAddText = 18, kWorkPlane = 6, kWorkReset = 8, kWorkAttach = 9;
constexpr DISPID kCoordinateSystems = 24688, kAddByMatrix = 16, kVisible = 10, kAxis = 6, kRefPlanes = 24677;
constexpr DISPID kAddNormalToCurve = 104, kPlaneNormal = 5, kPlaneRoot = 6, kPlaneU = 7, kPlaneVisible = 9;
constexpr DISPID kStartVertex = 80, kEndPoints = 267, kTextPosition = 0x6001300C, kTextOffset = 0x6001300E;
constexpr DISPID kTextShown = 0x3007, kText = 7, kGroups = 115, kAddGroup = 21, kGroupsCount = 5, kGroupName = 5001;

struct v3 {
    double x = 0, y = 0, z = 0;
};
v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 operator*(double s, v3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(v3 a) { return std::sqrt(dot(a, a)); }
v3 of(const vectorC3d<double>& v) { return {v.x, v.y, v.z}; }

// Three doubles a member writes into an array: E_FAIL without an array,
// E_INVALIDARG for a shorter one.
v3 readThree(IDispatch* object, DISPID id, const seCom::argsT& before = {}) {
    seCom::doubleArrayC array;
    seCom::argsT args = before;
    args.push_back(seCom::arrayRef(array.ref()));
    seCom::call(object, id, args);
    if (!array.get()) throw _com_error(E_FAIL);
    return {array.at(0), array.at(1), array.at(2)};
}

int notConstructed(const char* what) {
    SE_LOG(5000, mzComStringC(what) + " sys_faceattributetext could not be constructed");
    return 0;
}

dispatchPtrT partDocumentOf(const dispatchPtrT& model) {
    if (!model) return {};
    return seCom::queryDispatch(seCom::getObject(model, kDocument), SolidEdgePart::IID_PartDocument);
}

}  // namespace

vectorC3d<double> annotationTextOffset(gen3dPartC* part, const vectorC3d<double>& normal) {
    double factor = 0.5;
    if (metaObjectC(part->getTreePtr(), 0).hasChild(m3dBoundingBoxC::typeKey())) {
        mObjPoints3dC corners = part->getBoundingBox().getPoints();
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        corners.getPoint(0).getPoint3d(a, nullptr);
        corners.getPoint(1).getPoint3d(b, nullptr);
        checkFiniteNumbers(a, 3, m3dBoundingBoxC::typeKey());
        checkFiniteNumbers(b, 3, m3dBoundingBoxC::typeKey());
        factor = 0.5 * length({b[0] - a[0], b[1] - a[1], b[2] - a[2]});
    }
    vectorC3d<double> out;
    out.x = normal.x * factor, out.y = normal.y * factor, out.z = normal.z * factor;
    return out;
}

void createPmiCoordinateSystem(dispatchPtrT& out, dispatchPtrT& document, IDispatch*, IDispatch*,
                               const vectorC3d<double>& point, const vectorC3d<double>& direction) {
    out = nullptr;
    v3 d = of(direction);
    if (!(length(d) > 0)) return;
    v3 e = (1 / length(d)) * d;
    v3 y = v3{1, 1, 1} - dot(e, {1, 1, 1}) * e;
    if (length(y) < 1e-9) y = v3{0, 0, 1} - e.z * e;
    y = (1 / length(y)) * y;
    v3 z = cross(e, y);
    z = (1 / length(z)) * z;
    double m[16] = {e.x, e.y, e.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, point.x, point.y, point.z, 1};
    seCom::doubleArrayC array(m, 16);
    out = seCom::callObject(seCom::getObject(document, kCoordinateSystems), kAddByMatrix, {seCom::arrayRef(array.ref())});
}

int meta3dComAnnotationSetsC::create3DTextAttribute(mRCClassInstancePropertyC& property, gen3dPartC* part,
                                                    const vectorC3d<double>& point, const vectorC3d<double>& normal,
                                                    dispatchPtrT& out) {
    out = nullptr;
    mzComStringC name = property.getName();
    name.caseFold();
    if (!(name == mzComStringC("text"))) return 0;
    checkAnnotationPlace(point, normal);
    dispatchPtrT model = part->model;
    dispatchPtrT document = partDocumentOf(model);
    seCom::needObject(document.GetInterfacePtr());
    dispatchPtrT face = findFaceAtAnnotation(model, point, normal);
    if (!face) return notConstructed("getReferenceFace returned NULL");
    dispatchPtrT pmi = seCom::getObject(document, kPmi);
    if (!pmi) return notConstructed("getPMI returned NULL");
    dispatchPtrT texts = seCom::queryDispatch(seCom::getObject(pmi, kPmiTexts), SolidEdgePart::IID_PMITexts);
    seCom::needObject(texts.GetInterfacePtr());
    dispatchPtrT work = seCom::getObject(texts, kWork);
    seCom::needObject(work.GetInterfacePtr());
    mzComStringC value = property.getTextValue();
    seCom::call(work, kWorkReset);

    dispatchPtrT base = findBaseCoordinateSystem(seCom::getObject(document, kCoordinateSystems));
    if (!base) return notConstructed("base_csys not found");
    vectorC3d<double> offset = annotationTextOffset(part, normal);
    double reach = length(of(offset));
    dispatchPtrT system;
    createPmiCoordinateSystem(system, document, face, base, point, offset);
    if (!system) return notConstructed("pmi_csys not found");
    seCom::put(system, kVisible, seCom::vbool(false));

    dispatchPtrT yAxis = seCom::getObject(system, kAxis, {seCom::i4(2)});
    dispatchPtrT plane = seCom::callObject(seCom::getObject(document, kRefPlanes), kAddNormalToCurve,
                                           {seCom::disp(yAxis), seCom::i4(14), seCom::disp(system), seCom::i4(14),
                                            seCom::i4(1), seCom::missing()});
    if (!plane) return notConstructed("AddNormalToCurve returned NULL");
    readThree(plane, kPlaneRoot);
    v3 u = readThree(plane, kPlaneU), n = readThree(plane, kPlaneNormal);
    v3 v = cross(n, u);
    seCom::call(work, kWorkReset);
    seCom::call(work, kWorkPlane, {seCom::disp(plane)});
    v3 off = of(offset);
    v3 inPlane{dot(u, off), dot(v, off), dot(n, off)};

    dispatchPtrT yEdge = seCom::queryDispatch(seCom::getObject(system, kAxis, {seCom::i4(2)}), SolidEdgeGeometry::IID_Edge);
    seCom::needObject(yEdge.GetInterfacePtr());
    dispatchPtrT vertex = seCom::queryDispatch(seCom::getObject(yEdge, kStartVertex), SolidEdgeGeometry::IID_Vertex);
    seCom::call(work, kWorkAttach, {seCom::disp(vertex), seCom::vbool(true), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0)});

    dispatchPtrT text = seCom::callObject(texts, kAddText, {seCom::disp(work)});
    seCom::needObject(text.GetInterfacePtr());
    seCom::call(text, kTextPosition, {seCom::i4(1), seCom::r8(inPlane.x), seCom::r8(inPlane.y), seCom::r8(inPlane.z)});

    dispatchPtrT xEdge = seCom::queryDispatch(seCom::getObject(system, kAxis, {seCom::i4(1)}), SolidEdgeGeometry::IID_Edge);
    seCom::needObject(xEdge.GetInterfacePtr());
    seCom::doubleArrayC start, end;
    seCom::call(xEdge, kEndPoints, {seCom::arrayRef(start.ref()), seCom::arrayRef(end.ref())});
    v3 along = v3{end.at(0), end.at(1), end.at(2)} - v3{start.at(0), start.at(1), start.at(2)};
    double sense = dot(of(normal), along) >= 0 ? 1 : -1;
    double k = u.y < 0 ? sense : -sense;
    seCom::call(text, kTextOffset, {seCom::r8(0.0), seCom::r8(k * reach), seCom::r8(0.0)});

    seCom::put(text, kTextShown, seCom::vbool(true));
    seCom::put(text, kText, seCom::bstr(value.toBstr()));
    seCom::put(plane, kPlaneVisible, seCom::vbool(false));
    out = system;
    return 1;
}

void groupPmiCoordinateSystems(gen3dPartC* part, const std::vector<dispatchPtrT>& systems) {
    if (!part->model || systems.empty()) return;
    dispatchPtrT document = partDocumentOf(part->model);
    if (!document) return;
    dispatchPtrT models = seCom::getObject(document, kModels);
    if (!models || seCom::toLong(seCom::get(models, kModelsCount)) <= 0) return;

    SAFEARRAY* members = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(systems.size()));
    if (!members) throw _com_error(E_OUTOFMEMORY);
    struct holderS {
        SAFEARRAY* a;
        ~holderS() { SafeArrayDestroy(a); }
    } holder{members};
    for (long i = 0; i < long(systems.size()); ++i)
        seCom::check(SafeArrayPutElement(members, &i, systems[size_t(i)].GetInterfacePtr()));
    _variant_t membersRef;
    V_VT(&membersRef) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
    V_ARRAYREF(&membersRef) = &holder.a;

    dispatchPtrT model = seCom::objectOf(seCom::invoke(models, kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    dispatchPtrT groups = seCom::getObject(model, kGroups);
    dispatchPtrT group = seCom::callObject(groups, kAddGroup, {seCom::i4(long(systems.size())), membersRef});
    seCom::needObject(group.GetInterfacePtr());
    std::vector<std::wstring> names;
    long count = seCom::toLong(seCom::get(groups, kGroupsCount));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT item = seCom::objectOf(seCom::invoke(groups, kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(i)}));
        _bstr_t name = seCom::toText(seCom::get(item, kGroupName));
        names.push_back(static_cast<const wchar_t*>(name) ? static_cast<const wchar_t*>(name) : L"");
    }
    for (int n = 1; n <= 99; ++n) {
        std::wstring name = L"PMI csys " + std::to_wstring(n);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        seCom::put(group, kGroupName, seCom::bstr(name.c_str()));
        return;
    }
}
