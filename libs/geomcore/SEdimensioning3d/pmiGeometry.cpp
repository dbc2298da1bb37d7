/*
 * Finds, creates and reads the CAD objects that a PMI dimension is attached to, all through
 * late-bound dispatch calls whose seCom helpers raise on failure. Coordinate systems are looked up
 * by name, with a trailing "_SYS" ignored, or added at a point, and a system's origin is read as
 * the start vertex of its axis 1. createPlane tries the views 0 to 5 from get_view_data in turn.
 * In a part it builds a plane normal to the first system's view axis; in an assembly it builds a
 * plane parallel to an existing assembly plane. Every object it makes goes into the created list,
 * which group_dimension_objects later turns into one named group of the part.
 */
#include "pmiGeometry.h"

#include <cmath>
#include <string>

#include "seDocuments.h"
#include "seFaces.h"
#include "metaVector3d.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;
using se_dim_structs::view_data_st;

namespace {

namespace did = solidedge::dispid;
// Absolute tolerance for the equal-distance test of the three points and for the parallel test of
// plane normals.
constexpr double kTolerance = 1e-9;

// Interface identifiers that vertex and edge objects are queried for before their point data or
// vertices are read.
const GUID kVertexIid = {0x09FCA07D, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
const GUID kEdgeIid = {0x09FCA075, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};

using metaVector3d::dot;

// An empty _bstr_t may hold a null pointer, so the empty case builds an empty string rather than
// constructing one from that pointer.
std::wstring textOf(const _bstr_t& t) { return t.length() ? std::wstring(static_cast<const wchar_t*>(t)) : std::wstring(); }

// Reaches the Application through the holder's Application property and calls DoIdle on it. A
// holder without an application raises E_POINTER through needObject.
void idle(IDispatch* holder) {
    dispatchPtrT application = seCom::getObject(holder, did::coordinateSystems::Application);
    seCom::needObject(application.GetInterfacePtr());
    seCom::call(application, did::application::DoIdle);
}

// Reads through at, so an array shorter than three values raises instead of being read past its
// end.
vectorC3d<double> threeOf(const seCom::doubleArrayC& a) { return {a.at(0), a.at(1), a.at(2)}; }

// The method fills a by-reference array argument; its first three values become the point.
vectorC3d<double> arrayPoint(IDispatch* object, DISPID id) {
    seCom::doubleArrayC a;
    seCom::call(object, id, {seCom::arrayRef(a.ref())});
    return threeOf(a);
}

}  // namespace

// "Base@Part1" gives "Base"; a reference without "@" is returned whole.
_bstr_t csys_name_from_ref(const _bstr_t& reference) {
    std::wstring text = textOf(reference);
    size_t at = text.find(L'@');
    return _bstr_t(at == std::wstring::npos ? text.c_str() : text.substr(0, at).c_str());
}

// "FRAME_SYS" gives "FRAME". "_SYS" alone stays, because the name must be longer than four
// characters, and "frame_sys" stays because the comparison is case-sensitive.
_bstr_t strip_sys_suffix(const _bstr_t& name) {
    std::wstring text = textOf(name);
    if (text.size() > 4 && text.compare(text.size() - 4, 4, L"_SYS") == 0) return _bstr_t(text.substr(0, text.size() - 4).c_str());
    return _bstr_t(text.c_str());
}

// Only the item names are stripped, not the searched name, so "A" matches both "A" and "A_SYS".
// Items are indexed from 1 to Count. A failing item is logged and skipped, but a failing Count
// read propagates to the caller.
dispatchPtrT find_csys_by_name(IDispatch* coordinateSystems, const _bstr_t& name) {
    idle(coordinateSystems);
    long count = seCom::toLong(seCom::get(coordinateSystems, did::coordinateSystems::Count));
    for (long i = 1; i <= count; ++i) {
        try {
            dispatchPtrT item = seCom::item(coordinateSystems, i);
            seCom::needObject(item.GetInterfacePtr());
            if (strip_sys_suffix(seCom::toText(seCom::get(item, did::coordinateSystem::Name))) == name) return item;
        } catch (...) {
            SE_LOG(5000, mzComStringC("find_csys_by_name exception"));
        }
    }
    return nullptr;
}

// Searches the part document behind the occurrence for the system named before the "@" of the
// reference. An occurrence whose document is missing or is not a part document gives null.
dispatchPtrT find_csys_in_occurrence(IDispatch*, IDispatch* occurrence, memberPathC, _bstr_t reference) {
    if (!occurrence) return nullptr;
    dispatchPtrT document = seCom::getObject(occurrence, did::occurrence::PartDocument);
    if (!document || !isPartDocument(document)) return nullptr;
    return find_csys_by_name(seCom::getObject(document, did::partDocument::CoordinateSystems), csys_name_from_ref(reference));
}

// The new system is placed relative to the collection's base system and is appended to created so
// that it is grouped with the dimension's other objects. A missing collection or a failed Add
// raises.
dispatchPtrT create_csys_at_point(pmiDocumentE kind, IDispatch* document, const vectorC3d<double>& point, createdObjectsT& created) {
    dispatchPtrT systems = seCom::getObject(document, kind == pmiDocumentE::part ? did::partDocument::CoordinateSystems : did::assemblyDocument::CoordinateSystems);
    seCom::needObject(systems.GetInterfacePtr());
    dispatchPtrT base = findBaseCoordinateSystem(systems);
    dispatchPtrT system = seCom::callObject(systems, did::coordinateSystems::Add, {seCom::disp(base), seCom::disp(nullptr), seCom::i4(16384), seCom::r8(point.x),
                                                                seCom::r8(point.y), seCom::r8(point.z), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0)});
    seCom::needObject(system.GetInterfacePtr());
    created.push_back(system);
    return system;
}

// The start vertex is queried for the vertex interface before GetPointData is called. A null edge,
// a missing vertex or a failed query raises E_POINTER.
vertexPointS edge_vertex_point(IDispatch* edge) {
    seCom::needObject(edge);
    vertexPointS out;
    dispatchPtrT vertex = seCom::getObject(edge, did::edge::StartVertex);
    out.vertex = vertex ? seCom::queryDispatch(vertex, kVertexIid) : nullptr;
    seCom::needObject(out.vertex.GetInterfacePtr());
    out.point = arrayPoint(out.vertex, did::vertex::GetPointData);
    return out;
}

// Axis with argument 1 is requested both as a method and as a property get. Its result is queried
// for the edge interface, and the start of that edge is taken as the system's origin.
vertexPointS csys_axis_point(IDispatch* coordinateSystem) {
    seCom::needObject(coordinateSystem);
    dispatchPtrT axis = seCom::objectOf(seCom::invoke(coordinateSystem, did::coordinateSystem::Axis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    return edge_vertex_point(axis ? seCom::queryDispatch(axis, kEdgeIid) : nullptr);
}

// The result points from the end towards the start: a start of (0,0,0) and an end of (10,0,0) give
// (-10,0,0). Only the start vertex is queried for the vertex interface.
vectorC3d<double> edge_direction(IDispatch* edge) {
    vectorC3d<double> start = edge_vertex_point(edge).point;
    dispatchPtrT end = seCom::getObject(edge, did::edge::EndVertex);
    seCom::needObject(end.GetInterfacePtr());
    vectorC3d<double> e = arrayPoint(end, did::vertex::GetPointData);
    return metaVector3d::minus(start, e);
}

// Matrix entries 8 to 10 are the plane normal and entries 12 to 14 a point on the plane. The
// normal is rescaled only when it has positive length not within tolerance of 1. For example,
// n=(0,0,2), origin (0,0,1) and point (3,4,5) give 5 - 1 = 4. A zero normal gives 0.
double view_plane_distance(const view_data_st& view, const vectorC3d<double>& point) {
    vectorC3d<double> n{view.matrix[8], view.matrix[9], view.matrix[10]};
    double length = metaVector3d::length(n);
    if (std::fabs(length - 1) > kTolerance && length > 0) n = metaVector3d::normalised(n);
    vectorC3d<double> o{view.matrix[12], view.matrix[13], view.matrix[14]};
    return dot(n, point) - dot(n, o);
}

// A plane matches when |n·c| equals |n||c| within tolerance, so both parallel and opposite normals
// match: n=(0,0,1) and c=(0,0,-2) give |-2| - 2 = 0. origin is written only on a match.
dispatchPtrT find_asm_plane_by_normal(IDispatch* assembly, const vectorC3d<double>& n, vectorC3d<double>& origin) {
    dispatchPtrT planes = seCom::getObject(assembly, did::assemblyDocument::AsmRefPlanes);
    seCom::needObject(planes.GetInterfacePtr());
    long count = seCom::toLong(seCom::get(planes, did::asmRefPlanes::Count));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT plane = seCom::item(planes, i);
        seCom::needObject(plane.GetInterfacePtr());
        vectorC3d<double> c = arrayPoint(plane, did::asmRefPlane::GetNormal);
        if (std::fabs(std::fabs(dot(n, c)) - metaVector3d::length(n) * metaVector3d::length(c)) < kTolerance) {
            origin = arrayPoint(plane, did::asmRefPlane::GetRootPoint);
            return plane;
        }
    }
    return nullptr;
}

// The offset f is the signed distance of the edge's start from the parent's root point along n.
// For FRONT, with the root at z=0 and the start at z=25, f is 25. A view name outside the six
// listed gives null before any plane is searched.
dispatchPtrT create_asm_view_plane(IDispatch* assembly, IDispatch* axisEdge, const _bstr_t& viewName) {
    std::wstring view = textOf(viewName);
    vectorC3d<double> n;
    if (view == L"FRONT" || view == L"BACK")
        n = {0, 0, 1};
    else if (view == L"RIGHT" || view == L"LEFT")
        n = {1, 0, 0};
    else if (view == L"TOP" || view == L"BOTTOM")
        n = {0, 1, 0};
    else
        return nullptr;
    vectorC3d<double> origin;
    dispatchPtrT parent = find_asm_plane_by_normal(assembly, n, origin);
    if (!parent) return nullptr;
    vectorC3d<double> p = edge_vertex_point(axisEdge).point;
    double f = dot(n, p) - dot(n, origin);
    dispatchPtrT planes = seCom::getObject(assembly, did::assemblyDocument::AsmRefPlanes);
    return seCom::callObject(planes, did::asmRefPlanes::AddParallelByDistance, {seCom::disp(parent), seCom::r8(f), seCom::missing(), seCom::missing(),
                                                              seCom::missing(), seCom::missing()});
}

// The first view whose plane holds all three points wins, and the loop returns there. Any
// exception, including a null axis edge reaching edge_vertex_point in the assembly branch, is
// logged and gives null.
dispatchPtrT createPlane(pmiDocumentE kind, IDispatch* document, IDispatch* first, IDispatch* second,
                         const vectorC3d<double>& textPosition, createdObjectsT& created) {
    try {
        vectorC3d<double> p1 = csys_axis_point(first).point;
        vectorC3d<double> p2 = csys_axis_point(second).point;
        for (int v = 0; v < 6; ++v) {
            _bstr_t name;
            view_data_st view = get_view_data(v, name);
            double a = view_plane_distance(view, p1), b = view_plane_distance(view, p2), c = view_plane_distance(view, textPosition);
            // Written as a negation, so a NaN distance also skips the view. For example, distances
            // 5, 5 and 5 pass, while 5, 5 and 5.1 skip.
            if (!(std::fabs(a - b) < kTolerance && std::fabs(b - c) < kTolerance && std::fabs(a - c) < kTolerance)) continue;
            // The first system's axis that matches the view's normal_axis supplies the curve for
            // the part plane and the edge for the assembly plane.
            dispatchPtrT axis =
                seCom::objectOf(seCom::invoke(first, did::coordinateSystem::Axis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(view.normal_axis)}));
            axis = axis ? seCom::queryDispatch(axis, kEdgeIid) : nullptr;
            dispatchPtrT plane;
            if (kind == pmiDocumentE::part) {
                seCom::needObject(axis.GetInterfacePtr());
                dispatchPtrT planes = seCom::getObject(document, did::partDocument::RefPlanes);
                seCom::needObject(planes.GetInterfacePtr());
                plane = seCom::callObject(planes, did::refPlanes::AddNormalToCurve,
                                          {seCom::disp(axis), seCom::i4(14), seCom::disp(first), seCom::i4(14), seCom::i4(0), seCom::missing()});
                seCom::needObject(plane.GetInterfacePtr());
                _bstr_t planeName = seCom::toText(seCom::get(plane, did::refPlane::Name));
                // The CAD-assigned name is kept and prefixed with "X_".
                seCom::put(plane, did::refPlane::Name, seCom::bstr(static_cast<const wchar_t*>(_bstr_t(L"X_") + planeName)));
                seCom::put(plane, did::refPlane::Visible, seCom::vbool(true));
            } else {
                plane = create_asm_view_plane(document, axis, view.view_name);
                if (!plane) return nullptr;
                seCom::put(plane, did::asmRefPlane::Visible, seCom::vbool(true));
            }
            // Only a plane that was actually made is recorded, and it is recorded before it is
            // returned.
            created.push_back(plane);
            return plane;
        }
        return nullptr;
    } catch (...) {
        SE_LOG(5000, mzComStringC("createPlane failed"));
        return nullptr;
    }
}

// The created objects are passed in creation order as a by-reference VT_DISPATCH array. Any
// failure, including an empty list, is swallowed. The array is destroyed at the end in every case,
// which also releases the references SafeArrayPutElement added.
void group_dimension_objects(IDispatch* part, const createdObjectsT& created) {
    SAFEARRAY* array = nullptr;
    try {
        if (!created.empty()) {
            array = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(created.size()));
            seCom::needObject(array);
            for (LONG i = 0; i < LONG(created.size()); ++i) seCom::check(SafeArrayPutElement(array, &i, created[size_t(i)].GetInterfacePtr()));
        }
        dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::needObject(models.GetInterfacePtr());
        dispatchPtrT model = seCom::itemAt(models, did::models::Item, {seCom::intArg(1)});
        seCom::needObject(model.GetInterfacePtr());
        dispatchPtrT groups = seCom::getObject(model, did::partFeatures::Groups);
        seCom::needObject(groups.GetInterfacePtr());
        // The element count of an empty list cannot be taken: nothing is grouped.
        seCom::needObject(array);
        VARIANT objects;
        VariantInit(&objects);
        // The variant refers to the local array pointer, so the array remains owned and destroyed
        // by this function.
        V_VT(&objects) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
        V_ARRAYREF(&objects) = &array;
        dispatchPtrT group = seCom::callObject(groups, did::partFeatures::AddGroup, {seCom::i4(long(created.size())), _variant_t(objects)});
        if (group) {
            std::vector<_bstr_t> names;
            long count = seCom::toLong(seCom::get(groups, did::partFeatures::ListCount));
            // The names of every group in the list, read before a free name is chosen.
            for (long i = 1; i <= count; ++i) names.push_back(seCom::toText(seCom::get(seCom::item(groups, i), did::group::Name)));
            // If "PMI Dimension 1" to "PMI Dimension 99" are all taken, the group keeps the name
            // the CAD system gave it.
            for (int i = 1; i <= 99; ++i) {
                _bstr_t name((L"PMI Dimension " + std::to_wstring(i)).c_str());
                bool taken = false;
                for (const auto& n : names) taken = taken || n == name;
                if (!taken) {
                    seCom::put(group, did::group::Name, seCom::bstr(static_cast<const wchar_t*>(name)));
                    break;
                }
            }
        }
    } catch (...) {
    }
    if (array) SafeArrayDestroy(array);
}
