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
#include "metaVector3d.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seIds.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

using metaVector3d::vec3T;
using metaVector3d::cross;
using metaVector3d::dot;
using metaVector3d::length;
using metaVector3d::minus;
using metaVector3d::times;

// Three doubles a member writes into an array: E_FAIL without an array,
// E_INVALIDARG for a shorter one.
vec3T readThree(IDispatch* object, DISPID id, const seCom::argsT& before = {}) {
    // The array goes last, after the caller's arguments, and is read back only after the call has
    // filled it.
    seCom::doubleArrayC array;
    seCom::argsT args = before;
    args.push_back(seCom::arrayRef(array.ref()));
    seCom::call(object, id, args);
    // An empty array after the call means the member wrote nothing.
    if (!array.get()) throw _com_error(E_FAIL);
    return {array.at(0), array.at(1), array.at(2)};
}

// Returns 0 so a failing step of create3DTextAttribute can log and give up in one return
// statement.
int notConstructed(const char* what) {
    SE_LOG(5000, mzComStringC(what) + " sys_faceattributetext could not be constructed");
    return 0;
}

dispatchPtrT partDocumentOf(const dispatchPtrT& model) {
    // A null model gives an empty pointer; otherwise the model's Document is asked for the part
    // document interface.
    if (!model) return {};
    return seCom::queryDispatch(seCom::getObject(model, did::model::Document), SolidEdgePart::IID_PartDocument);
}

}  // namespace

vectorC3d<double> annotationTextOffset(gen3dPartC* part, const vectorC3d<double>& normal) {
    double factor = 0.5;
    // Without a bounding box the factor stays 0.5; with one it is half the diagonal between
    // corners 0 and 1, so corners (0,0,0) and (3,4,0) give 2.5, and a normal (0,0,1) becomes the
    // offset (0,0,2.5).
    if (metaObjectC(part->getTreePtr(), 0).hasChild(m3dBoundingBoxC::typeKey())) {
        mObjPoints3dC corners = part->getBoundingBox().getPoints();
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        corners.getPoint(0).getPoint3d(a, nullptr);
        corners.getPoint(1).getPoint3d(b, nullptr);
        checkFiniteNumbers(a, 3, m3dBoundingBoxC::typeKey());
        checkFiniteNumbers(b, 3, m3dBoundingBoxC::typeKey());
        factor = 0.5 * length(vec3T{b[0] - a[0], b[1] - a[1], b[2] - a[2]});
    }
    vectorC3d<double> out;
    // The normal is scaled, not normalised, so the offset's length equals the factor only for a
    // unit normal.
    out.x = normal.x * factor, out.y = normal.y * factor, out.z = normal.z * factor;
    return out;
}

void createPmiCoordinateSystem(dispatchPtrT& out, dispatchPtrT& document, IDispatch*, IDispatch*,
                               const vectorC3d<double>& point, const vectorC3d<double>& direction) {
    // out is cleared first, so a zero or NaN direction, which fails the length test, leaves the
    // caller a null system.
    out = nullptr;
    if (!(length(direction) > 0)) return;
    // e is a unit vector, so neither y (the fallback is taken where the
    // first is short) nor z is ever of zero length.
    vec3T e = metaVector3d::normalised(direction);
    // y is (1,1,1) with its part along e removed: for e = (1,0,0) this is (0,1,1), normalised
    // (0,0.707,0.707), and z = e×y = (0,-0.707,0.707). Only for e along ±(1,1,1) does it vanish,
    // and then (0,0,1) is treated the same way.
    vec3T y = minus(vec3T{1, 1, 1}, times(dot(e, {1, 1, 1}), e));
    if (length(y) < 1e-9) y = minus(vec3T{0, 0, 1}, times(e.z, e));
    y = metaVector3d::normalised(y);
    vec3T z = metaVector3d::normalised(cross(e, y));
    // The rows are the x, y and z axes, each followed by 0, then the point followed by 1, which is
    // the layout passed to AddByMatrix.
    double m[16] = {e.x, e.y, e.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, point.x, point.y, point.z, 1};
    seCom::doubleArrayC array(m, 16);
    out = seCom::callObject(seCom::getObject(document, did::partDocument::CoordinateSystems), did::coordinateSystems::AddByMatrix, {seCom::arrayRef(array.ref())});
}

int meta3dComAnnotationSetsC::create3DTextAttribute(mRCClassInstancePropertyC& property, gen3dPartC* part,
                                                    const vectorC3d<double>& point, const vectorC3d<double>& normal,
                                                    dispatchPtrT& out) {
    out = nullptr;
    mzComStringC name = property.getName();
    name.caseFold();
    // Only the property named text, in any letter case, becomes PMI; any other returns 0 with out
    // null.
    if (!(name == mzComStringC("text"))) return 0;
    checkAnnotationPlace(point, normal);
    dispatchPtrT model = part->model;
    dispatchPtrT document = partDocumentOf(model);
    seCom::needObject(document.GetInterfacePtr());
    // No face at the point along the normal means no text.
    dispatchPtrT face = findFaceAtAnnotation(model, point, normal);
    if (!face) return notConstructed("getReferenceFace returned NULL");
    dispatchPtrT pmi = seCom::getObject(document, did::partStyles::PMI);
    if (!pmi) return notConstructed("getPMI returned NULL");
    dispatchPtrT texts = seCom::queryDispatch(seCom::getObject(pmi, did::pmi::Texts), SolidEdgePart::IID_PMITexts);
    seCom::needObject(texts.GetInterfacePtr());
    dispatchPtrT work = seCom::getObject(texts, did::pmi::Work);
    seCom::needObject(work.GetInterfacePtr());
    mzComStringC value = property.getTextValue();
    // The work object is reset before this text is built, and again once the plane exists, just
    // before SetPlane.
    seCom::call(work, did::pmi::Reset);

    dispatchPtrT base = findBaseCoordinateSystem(seCom::getObject(document, did::partDocument::CoordinateSystems));
    if (!base) return notConstructed("base_csys not found");
    // The offset points along the normal, so the new system's x axis follows the face normal;
    // reach is its length, the distance the text is moved later on.
    vectorC3d<double> offset = annotationTextOffset(part, normal);
    double reach = length(offset);
    dispatchPtrT system;
    createPmiCoordinateSystem(system, document, face, base, point, offset);
    if (!system) return notConstructed("pmi_csys not found");
    seCom::put(system, did::coordinateSystem::Visible, seCom::vbool(false));

    // The plane is built normal to the system's y axis (Axis 2).
    dispatchPtrT yAxis = seCom::getObject(system, did::coordinateSystem::Axis, {seCom::i4(2)});
    dispatchPtrT plane = seCom::callObject(seCom::getObject(document, did::partDocument::RefPlanes), did::refPlanes::AddNormalToCurve,
                                           {seCom::disp(yAxis), seCom::i4(14), seCom::disp(system), seCom::i4(14),
                                            seCom::i4(1), seCom::missing()});
    if (!plane) return notConstructed("AddNormalToCurve returned NULL");
    readThree(plane, did::refPlane::GetRootPoint);
    vec3T u = readThree(plane, did::refPlane::GetU), n = readThree(plane, did::refPlane::GetNormal);
    // u and n come from the plane, and v = n×u completes its right-handed frame.
    vec3T v = cross(n, u);
    seCom::call(work, did::pmi::Reset);
    seCom::call(work, did::pmi::SetPlane, {seCom::disp(plane)});
    // The offset expressed in that frame: its components along u, v and n.
    vec3T inPlane{dot(u, offset), dot(v, offset), dot(n, offset)};

    dispatchPtrT yEdge = seCom::queryDispatch(seCom::getObject(system, did::coordinateSystem::Axis, {seCom::i4(2)}), SolidEdgeGeometry::IID_Edge);
    seCom::needObject(yEdge.GetInterfacePtr());
    // The text is attached at the start vertex of the y axis edge.
    dispatchPtrT vertex = seCom::queryDispatch(seCom::getObject(yEdge, did::edge::StartVertex), SolidEdgeGeometry::IID_Vertex);
    seCom::call(work, did::pmi::AddAttach, {seCom::disp(vertex), seCom::vbool(true), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0)});

    dispatchPtrT text = seCom::callObject(texts, did::pmi::AddText, {seCom::disp(work)});
    seCom::needObject(text.GetInterfacePtr());
    seCom::call(text, did::pmi::TextPosition, {seCom::i4(1), seCom::r8(inPlane.x), seCom::r8(inPlane.y), seCom::r8(inPlane.z)});

    dispatchPtrT xEdge = seCom::queryDispatch(seCom::getObject(system, did::coordinateSystem::Axis, {seCom::i4(1)}), SolidEdgeGeometry::IID_Edge);
    seCom::needObject(xEdge.GetInterfacePtr());
    seCom::doubleArrayC start, end;
    seCom::call(xEdge, did::edge::GetEndPoints, {seCom::arrayRef(start.ref()), seCom::arrayRef(end.ref())});
    vec3T along = minus(vec3T{end.at(0), end.at(1), end.at(2)}, vec3T{start.at(0), start.at(1), start.at(2)});
    // sense is +1 when the x axis edge runs with the normal and -1 against it; k then flips it
    // unless u.y is negative. With reach 2.5, sense +1 and u.y = 0.3, k is -1 and the text is
    // moved by (0, -2.5, 0).
    double sense = dot(normal, along) >= 0 ? 1 : -1;
    double k = u.y < 0 ? sense : -sense;
    seCom::call(text, did::pmi::TextOffset, {seCom::r8(0.0), seCom::r8(k * reach), seCom::r8(0.0)});

    seCom::put(text, did::pmi::TextShown, seCom::vbool(true));
    seCom::put(text, did::pmi::Text, seCom::bstr(value.toBstr()));
    // The plane is hidden only after the text stands on it; the hidden system is returned as out,
    // and 1 reports success.
    seCom::put(plane, did::refPlane::Visible, seCom::vbool(false));
    out = system;
    return 1;
}

void groupPmiCoordinateSystems(gen3dPartC* part, const std::vector<dispatchPtrT>& systems) {
    // Nothing happens without a model, systems, a part document or at least one model.
    if (!part->model || systems.empty()) return;
    dispatchPtrT document = partDocumentOf(part->model);
    if (!document) return;
    dispatchPtrT models = seCom::getObject(document, did::partDocument::Models);
    if (!models || seCom::toLong(seCom::get(models, did::models::Count)) <= 0) return;

    // A zero-based VT_DISPATCH array holds the systems in their given order; SafeArrayPutElement
    // adds a reference to each.
    seCom::safeArrayOwnerS members(SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(systems.size())));
    if (!members.array) throw _com_error(E_OUTOFMEMORY);
    for (long i = 0; i < long(systems.size()); ++i)
        seCom::check(SafeArrayPutElement(members.array, &i, systems[size_t(i)].GetInterfacePtr()));

    // The group goes into the first model's Groups, given the count and the array.
    dispatchPtrT model = seCom::item(models, 1);
    dispatchPtrT groups = seCom::getObject(model, did::partFeatures::Groups);
    dispatchPtrT group = seCom::callObject(groups, did::partFeatures::AddGroup,
                                            {seCom::i4(long(systems.size())), seCom::objectArrayRef(&members.array)});
    seCom::needObject(group.GetInterfacePtr());
    std::vector<std::wstring> names;
    // Every group's name is gathered, the new group's included, with a null name counted as empty.
    long count = seCom::toLong(seCom::get(groups, did::partFeatures::ListCount));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT item = seCom::item(groups, i);
        _bstr_t name = seCom::toText(seCom::get(item, did::group::Name));
        names.push_back(static_cast<const wchar_t*>(name) ? static_cast<const wchar_t*>(name) : L"");
    }
    // The first free name from PMI csys 1 to PMI csys 99 is given; when all 99 are taken, the
    // group keeps the name it was made with.
    for (int n = 1; n <= 99; ++n) {
        std::wstring name = L"PMI csys " + std::to_wstring(n);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        seCom::put(group, did::group::Name, seCom::bstr(name.c_str()));
        return;
    }
}
