#include "pmiGeometry.h"

#include <cmath>
#include <string>

#include "seDocuments.h"
#include "seFaces.h"
#include "seLog.h"

using seCom::dispatchPtrT;
using se_dim_structs::view_data_st;

namespace {

constexpr DISPID kApplication = 3;        // of a coordinate-system collection, a document
constexpr DISPID kIdle = 94;              // the application's
constexpr DISPID kCsysCount = 5;
constexpr DISPID kCsysName = 5;
constexpr DISPID kCsysAdd = 9;
constexpr DISPID kCsysAxis = 6;
constexpr DISPID kOccurrenceDocument = 7;
constexpr DISPID kPartCsys = 24688;
constexpr DISPID kAssemblyCsys = 24581;
constexpr DISPID kPartPlanes = 24677;
constexpr DISPID kAssemblyPlanes = 24578;
constexpr DISPID kAssemblyPlaneCount = 2;
constexpr DISPID kAssemblyPlaneNormal = 4;
constexpr DISPID kAssemblyPlanePoint = 5;
constexpr DISPID kAssemblyPlaneParallel = 5;
constexpr DISPID kAssemblyPlaneVisible = 8;
constexpr DISPID kNormalToCurve = 104;
constexpr DISPID kPlaneName = 102;
constexpr DISPID kPlaneVisible = 9;
constexpr DISPID kStartVertex = 80;
constexpr DISPID kEndVertex = 74;
constexpr DISPID kPointData = 124;
constexpr DISPID kModels = 24681;
constexpr DISPID kGroups = 115;
constexpr DISPID kAddGroup = 21;
constexpr DISPID kGroupCount = 5;
constexpr DISPID kGroupName = 5001;
constexpr double kTolerance = 1e-9;

const GUID kVertexIid = {0x09FCA07D, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
const GUID kEdgeIid = {0x09FCA075, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};

double dot(const vectorC3d<double>& a, const vectorC3d<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

std::wstring textOf(const _bstr_t& t) { return t.length() ? std::wstring(static_cast<const wchar_t*>(t)) : std::wstring(); }

void idle(IDispatch* holder) {
    dispatchPtrT application = seCom::getObject(holder, kApplication);
    seCom::needObject(application.GetInterfacePtr());
    seCom::call(application, kIdle);
}

vectorC3d<double> threeOf(const seCom::doubleArrayC& a) { return {a.at(0), a.at(1), a.at(2)}; }

vectorC3d<double> arrayPoint(IDispatch* object, DISPID id) {
    seCom::doubleArrayC a;
    seCom::call(object, id, {seCom::arrayRef(a.ref())});
    return threeOf(a);
}

}  // namespace

_bstr_t csys_name_from_ref(const _bstr_t& reference) {
    std::wstring text = textOf(reference);
    size_t at = text.find(L'@');
    return _bstr_t(at == std::wstring::npos ? text.c_str() : text.substr(0, at).c_str());
}

_bstr_t strip_sys_suffix(const _bstr_t& name) {
    std::wstring text = textOf(name);
    if (text.size() > 4 && text.compare(text.size() - 4, 4, L"_SYS") == 0) return _bstr_t(text.substr(0, text.size() - 4).c_str());
    return _bstr_t(text.c_str());
}

dispatchPtrT find_csys_by_name(IDispatch* coordinateSystems, const _bstr_t& name) {
    idle(coordinateSystems);
    long count = seCom::toLong(seCom::get(coordinateSystems, kCsysCount));
    for (long i = 1; i <= count; ++i) {
        try {
            dispatchPtrT item = seCom::callObject(coordinateSystems, 0, {seCom::i4(i)});
            seCom::needObject(item.GetInterfacePtr());
            if (strip_sys_suffix(seCom::toText(seCom::get(item, kCsysName))) == name) return item;
        } catch (...) {
            SE_LOG(5000, mzComStringC("find_csys_by_name exception"));
        }
    }
    return nullptr;
}

dispatchPtrT find_csys_in_occurrence(IDispatch*, IDispatch* occurrence, memberPathC, _bstr_t reference) {
    if (!occurrence) return nullptr;
    dispatchPtrT document = seCom::getObject(occurrence, kOccurrenceDocument);
    if (!document || !isPartDocument(document)) return nullptr;
    return find_csys_by_name(seCom::getObject(document, kPartCsys), csys_name_from_ref(reference));
}

dispatchPtrT create_csys_at_point(pmiDocumentE kind, IDispatch* document, const vectorC3d<double>& point, createdObjectsT& created) {
    dispatchPtrT systems = seCom::getObject(document, kind == pmiDocumentE::part ? kPartCsys : kAssemblyCsys);
    seCom::needObject(systems.GetInterfacePtr());
    dispatchPtrT base = findBaseCoordinateSystem(systems);
    dispatchPtrT system = seCom::callObject(systems, kCsysAdd, {seCom::disp(base), seCom::disp(nullptr), seCom::i4(16384), seCom::r8(point.x),
                                                                seCom::r8(point.y), seCom::r8(point.z), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0)});
    seCom::needObject(system.GetInterfacePtr());
    created.push_back(system);
    return system;
}

vertexPointS edge_vertex_point(IDispatch* edge) {
    seCom::needObject(edge);
    vertexPointS out;
    dispatchPtrT vertex = seCom::getObject(edge, kStartVertex);
    out.vertex = vertex ? seCom::queryDispatch(vertex, kVertexIid) : nullptr;
    seCom::needObject(out.vertex.GetInterfacePtr());
    out.point = arrayPoint(out.vertex, kPointData);
    return out;
}

vertexPointS csys_axis_point(IDispatch* coordinateSystem) {
    seCom::needObject(coordinateSystem);
    dispatchPtrT axis = seCom::objectOf(seCom::invoke(coordinateSystem, kCsysAxis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    return edge_vertex_point(axis ? seCom::queryDispatch(axis, kEdgeIid) : nullptr);
}

vectorC3d<double> edge_direction(IDispatch* edge) {
    vectorC3d<double> start = edge_vertex_point(edge).point;
    dispatchPtrT end = seCom::getObject(edge, kEndVertex);
    seCom::needObject(end.GetInterfacePtr());
    vectorC3d<double> e = arrayPoint(end, kPointData);
    return {start.x - e.x, start.y - e.y, start.z - e.z};
}

double view_plane_distance(const view_data_st& view, const vectorC3d<double>& point) {
    vectorC3d<double> n{view.matrix[8], view.matrix[9], view.matrix[10]};
    double length = std::sqrt(dot(n, n));
    if (std::fabs(length - 1) > kTolerance && length > 0) n = {n.x / length, n.y / length, n.z / length};
    vectorC3d<double> o{view.matrix[12], view.matrix[13], view.matrix[14]};
    return dot(n, point) - dot(n, o);
}

dispatchPtrT find_asm_plane_by_normal(IDispatch* assembly, const vectorC3d<double>& n, vectorC3d<double>& origin) {
    dispatchPtrT planes = seCom::getObject(assembly, kAssemblyPlanes);
    seCom::needObject(planes.GetInterfacePtr());
    long count = seCom::toLong(seCom::get(planes, kAssemblyPlaneCount));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT plane = seCom::callObject(planes, 0, {seCom::i4(i)});
        seCom::needObject(plane.GetInterfacePtr());
        vectorC3d<double> c = arrayPoint(plane, kAssemblyPlaneNormal);
        if (std::fabs(std::fabs(dot(n, c)) - std::sqrt(dot(n, n)) * std::sqrt(dot(c, c))) < kTolerance) {
            origin = arrayPoint(plane, kAssemblyPlanePoint);
            return plane;
        }
    }
    return nullptr;
}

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
    dispatchPtrT planes = seCom::getObject(assembly, kAssemblyPlanes);
    return seCom::callObject(planes, kAssemblyPlaneParallel, {seCom::disp(parent), seCom::r8(f), seCom::missing(), seCom::missing(),
                                                              seCom::missing(), seCom::missing()});
}

dispatchPtrT createPlane(pmiDocumentE kind, IDispatch* document, IDispatch* first, IDispatch* second,
                         const vectorC3d<double>& textPosition, createdObjectsT& created) {
    try {
        vectorC3d<double> p1 = csys_axis_point(first).point;
        vectorC3d<double> p2 = csys_axis_point(second).point;
        for (int v = 0; v < 6; ++v) {
            _bstr_t name;
            view_data_st view = get_view_data(v, name);
            double a = view_plane_distance(view, p1), b = view_plane_distance(view, p2), c = view_plane_distance(view, textPosition);
            if (!(std::fabs(a - b) < kTolerance && std::fabs(b - c) < kTolerance && std::fabs(a - c) < kTolerance)) continue;
            dispatchPtrT axis =
                seCom::objectOf(seCom::invoke(first, kCsysAxis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(view.normal_axis)}));
            axis = axis ? seCom::queryDispatch(axis, kEdgeIid) : nullptr;
            dispatchPtrT plane;
            if (kind == pmiDocumentE::part) {
                seCom::needObject(axis.GetInterfacePtr());
                dispatchPtrT planes = seCom::getObject(document, kPartPlanes);
                seCom::needObject(planes.GetInterfacePtr());
                plane = seCom::callObject(planes, kNormalToCurve,
                                          {seCom::disp(axis), seCom::i4(14), seCom::disp(first), seCom::i4(14), seCom::i4(0), seCom::missing()});
                seCom::needObject(plane.GetInterfacePtr());
                _bstr_t planeName = seCom::toText(seCom::get(plane, kPlaneName));
                seCom::put(plane, kPlaneName, seCom::bstr(static_cast<const wchar_t*>(_bstr_t(L"X_") + planeName)));
                seCom::put(plane, kPlaneVisible, seCom::vbool(true));
            } else {
                plane = create_asm_view_plane(document, axis, view.view_name);
                if (!plane) return nullptr;
                seCom::put(plane, kAssemblyPlaneVisible, seCom::vbool(true));
            }
            created.push_back(plane);
            return plane;
        }
        return nullptr;
    } catch (...) {
        SE_LOG(5000, mzComStringC("createPlane failed"));
        return nullptr;
    }
}

void group_dimension_objects(IDispatch* part, const createdObjectsT& created) {
    SAFEARRAY* array = nullptr;
    try {
        if (!created.empty()) {
            array = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(created.size()));
            seCom::needObject(array);
            for (LONG i = 0; i < LONG(created.size()); ++i) seCom::check(SafeArrayPutElement(array, &i, created[size_t(i)].GetInterfacePtr()));
        }
        dispatchPtrT models = seCom::getObject(part, kModels);
        seCom::needObject(models.GetInterfacePtr());
        dispatchPtrT model = seCom::callObject(models, 0, {seCom::intArg(1)});
        seCom::needObject(model.GetInterfacePtr());
        dispatchPtrT groups = seCom::getObject(model, kGroups);
        seCom::needObject(groups.GetInterfacePtr());
        // The element count of an empty list cannot be taken: nothing is grouped.
        seCom::needObject(array);
        VARIANT objects;
        VariantInit(&objects);
        V_VT(&objects) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
        V_ARRAYREF(&objects) = &array;
        dispatchPtrT group = seCom::callObject(groups, kAddGroup, {seCom::i4(long(created.size())), _variant_t(objects)});
        if (group) {
            std::vector<_bstr_t> names;
            long count = seCom::toLong(seCom::get(groups, kGroupCount));
            for (long i = 1; i <= count; ++i) names.push_back(seCom::toText(seCom::get(seCom::callObject(groups, 0, {seCom::i4(i)}), kGroupName)));
            for (int i = 1; i <= 99; ++i) {
                _bstr_t name((L"PMI Dimension " + std::to_wstring(i)).c_str());
                bool taken = false;
                for (const auto& n : names) taken = taken || n == name;
                if (!taken) {
                    seCom::put(group, kGroupName, seCom::bstr(static_cast<const wchar_t*>(name)));
                    break;
                }
            }
        }
    } catch (...) {
    }
    if (array) SafeArrayDestroy(array);
}
