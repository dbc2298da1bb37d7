/*
 * Builds CAD dimensions through COM automation from the custom-dimension records of a part or
 * assembly. add_dimensions_part and add_dimensions_assy read the records, find or create a hidden
 * coordinate system at each reference point, and pass each pair to AddDimensions_part or
 * AddDimensions_assy. Those reset the dimension setup, make a hidden plane, choose the measuring
 * axis with setup_dimension_axis, register the two measured vertices and add the dimension.
 * process_dimension then sets its break, text offset, text and orientation from the directions
 * that dimension_directions derives from the record.
 */
#include "pmiDimensions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "gen3dHandlerBase.h"
#include "matesHandler.h"
#include "metaVector3d.h"
#include "TeskCadWinComUtils.h"
#include "seLog.h"
#include "solidedge/seIds.h"
#include "solidedge/seDispIds.h"

using se_dim_structs::dim_data_st;
using seCom::dispatchPtrT;
typedef vectorC3d<double> vecT;

namespace {

namespace did = solidedge::dispid;
constexpr double kPiHalf = 1.5707963267948966;

const GUID kDimensionsIid = {0x630DF5A0, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
const GUID kVertexIid = {0x09FCA07D, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
const GUID kEdgeIid = {0x09FCA075, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
const GUID kReferenceIid = {0x8FF2DD02, 0x19B3, 0x11D1, {0xAE, 0xAF, 0x08, 0x00, 0x36, 0x16, 0xCE, 0x02}};

using metaVector3d::cross;
using metaVector3d::dot;
using metaVector3d::minus;
using metaVector3d::normalised;
using metaVector3d::plus;
using metaVector3d::times;

// An empty _bstr_t can convert to a null pointer, so the length is tested before building the
// string.
std::wstring textOf(const _bstr_t& t) { return t.length() ? std::wstring(static_cast<const wchar_t*>(t)) : std::wstring(); }

// The axis name a record measures along: empty for "PARALLEL" and views
// without names.
_bstr_t axisNameOf(const dim_data_st& record) {
    if (record.type == dimTypeVertical) return record.view.vertical_axis;
    if (record.type == dimTypeHorizontal) return record.view.horizontal_axis;
    return _bstr_t(L"");
}

// Axis n of a coordinate system as an edge, with 1, 2 and 3 the x, y and z axes as
// setup_dimension_axis uses them; null when the axis is missing.
dispatchPtrT axisEdge(IDispatch* system, long n) {
    dispatchPtrT axis = seCom::objectOf(seCom::invoke(system, did::coordinateSystem::Axis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(n)}));
    return axis ? seCom::queryDispatch(axis, kEdgeIid) : nullptr;
}

// The vertex a coordinate system is measured at: the start of its y axis.
dispatchPtrT measuredVertex(IDispatch* system) {
    dispatchPtrT edge = axisEdge(system, 2);
    seCom::needObject(edge.GetInterfacePtr());
    dispatchPtrT vertex = seCom::getObject(edge, did::edge::StartVertex);
    return vertex ? seCom::queryDispatch(vertex, kVertexIid) : nullptr;
}

void addMeasured(IDispatch* setup, long index, IDispatch* object, bool viaReference) {
    // Sets element 0 or 1 of the setup; viaReference fills three of the flag slots, the remaining
    // flag is false, and the three trailing doubles are zero.
    seCom::call(setup, did::pmiDimensionSetup::SetElement, {seCom::i4(index), seCom::disp(object), seCom::vbool(viaReference), seCom::vbool(viaReference),
                           seCom::vbool(false), seCom::vbool(viaReference), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0)});
}

// The dimension collection and its setup object; null when either is
// missing.
dispatchPtrT dimensionCollection(IDispatch* pmi, dispatchPtrT& setup) {
    // setup is written only once the collection is found; a null return means neither pointer is
    // to be used.
    dispatchPtrT list = seCom::getObject(pmi, did::pmi::Dimensions);
    dispatchPtrT dimensions = list ? seCom::queryDispatch(list, kDimensionsIid) : nullptr;
    if (!dimensions) return nullptr;
    setup = seCom::getObject(dimensions, did::pmiDimensions::Setup);
    return setup ? dimensions : nullptr;
}

void resetSetup(IDispatch* setup) {
    // Reset comes before the dimension type is set, so each dimension starts from a cleared setup.
    seCom::call(setup, did::pmiDimensionSetup::Reset);
    seCom::call(setup, did::pmiDimensionSetup::SetDimensionType, {seCom::i4(1)});
}

vecT transformed(const vecT& p, const double m[16]) {
    // Treats p as a row vector times a 4x4 matrix whose translation sits in m[12] to m[14]. The
    // identity returns p unchanged; with m[12] = 5, the point (1,0,0) becomes (6,0,0).
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

vecT occurrencePoint(IDispatch* occurrence, IDispatch* system) {
    // The identity stands when there is no occurrence, so the system's own point is used as is.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (occurrence) {
        seCom::doubleArrayC matrix;
        seCom::call(occurrence, did::occurrence::GetMatrix, {seCom::arrayRef(matrix.ref())});
        for (long i = 0; i < 16; ++i) m[i] = matrix.at(i);
    }
    return transformed(csys_axis_point(system).point, m);
}

vecT arrayPoint(IDispatch* object, DISPID id) {
    seCom::doubleArrayC a;
    seCom::call(object, id, {seCom::arrayRef(a.ref())});
    return {a.at(0), a.at(1), a.at(2)};
}

// The dimension the setup describes; a failure is logged and gives null.
dispatchPtrT createDimension(IDispatch* dimensions, IDispatch* setup, const char* failure) {
    // Any exception from Add is swallowed here, so the caller sees only a null dimension and one
    // logged message.
    try {
        return seCom::callObject(dimensions, did::pmiDimensions::Add, {seCom::disp(setup)});
    } catch (...) {
        SE_LOG(5000, mzComStringC(failure));
        return nullptr;
    }
}

std::vector<dim_data_st> recordsOf(const m3dDocumentC& document) {
    // The document is rewrapped from its tree pointer, and the custom-dimension set is looked up
    // among its annotation sets by name.
    m3dDocumentC view(document.getTreePtr(), 0);
    m3dAnnotationSetCustomDimC set(view.getAnnotationSets().getAnnotationSet(mzComStringC("ANNOTATIONSETCUSTOMDIM", -1)).getTreePtr(), 0);
    std::vector<dim_data_st> records;
    read_in_annotdimset_data(set, records);
    return records;
}

// The start of a dimension in a part or an assembly: the setup reset, the
// hidden plane through both points with the dimension's axis on it, and the
// measured vertices. False when no plane can be made.
struct dimensionFrameS {
    dispatchPtrT plane, axis, v1, v2;
};
bool startDimension(pmiDocumentE kind, const dim_data_st& record, IDispatch* setup, IDispatch* document, IDispatch* first,
                    IDispatch* second, const vecT& textPosition, createdObjectsT& created, dimensionFrameS& out) {
    // Order matters: the setup is cleared before the plane is made, and the plane must exist
    // before setup_dimension_axis puts it on the setup. The vertices come last. A null plane
    // returns false before the axis or vertices are touched.
    resetSetup(setup);
    out.plane = createPlane(kind, document, first, second, textPosition, created);
    if (!out.plane) return false;
    seCom::put(out.plane, kind == pmiDocumentE::part ? did::refPlane::Visible : did::asmRefPlane::Visible, seCom::vbool(false));
    out.axis = setup_dimension_axis(record, out.plane, first, second, setup);
    out.v1 = measuredVertex(first);
    out.v2 = measuredVertex(second);
    return true;
}

dispatchPtrT AddDimensions_part(dim_data_st record, IDispatch* first, IDispatch* second, IDispatch* /*document*/,
                                const vecT& textPosition, IDispatch* pmi, IDispatch* document, const _bstr_t& /*type*/,
                                const _bstr_t& text, createdObjectsT& created) {
    dispatchPtrT setup;
    dispatchPtrT dimensions = dimensionCollection(pmi, setup);
    if (!dimensions) return nullptr;
    dimensionFrameS frame;
    if (!startDimension(pmiDocumentE::part, record, setup, document, first, second, textPosition, created, frame)) return nullptr;
    addMeasured(setup, 0, frame.v1, false);
    addMeasured(setup, 1, frame.v2, false);
    dispatchPtrT dimension = createDimension(dimensions, setup, "AddDimensions_part failed");
    if (dimension)
        process_dimension(record, frame.axis, frame.plane, dimension, first, record.point1, record.point2, textPosition, vecT{}, text);
    return dimension;
}

dispatchPtrT AddDimensions_assy(dim_data_st record, IDispatch* first, IDispatch* second, IDispatch* firstOccurrence,
                                IDispatch* secondOccurrence, const vecT& textPosition, IDispatch* pmi, IDispatch* document,
                                const _bstr_t& /*type*/, const _bstr_t& text, createdObjectsT& created) {
    dispatchPtrT setup;
    dispatchPtrT dimensions = dimensionCollection(pmi, setup);
    if (!dimensions) return nullptr;
    // The measured points as the assembly sees them.
    vecT p1 = occurrencePoint(firstOccurrence, first);
    vecT p2 = occurrencePoint(secondOccurrence, second);
    dimensionFrameS frame;
    if (!startDimension(pmiDocumentE::assembly, record, setup, document, first, second, textPosition, created, frame))
        return nullptr;
    const dispatchPtrT &v1 = frame.v1, &v2 = frame.v2;
    auto referenceTo = [document](IDispatch* occurrence, IDispatch* vertex) -> dispatchPtrT {
        if (!occurrence) return nullptr;
        dispatchPtrT r = seCom::callObject(document, did::assemblyDocument::CreateReference3d, {seCom::disp(occurrence), seCom::disp(vertex)});
        return r ? seCom::queryDispatch(r, kReferenceIid) : nullptr;
    };
    dispatchPtrT r1 = referenceTo(firstOccurrence, v1), r2 = referenceTo(secondOccurrence, v2);
    // References are used only when both exist; if either is missing, both elements fall back to
    // the bare vertices, so the two are never mixed.
    if (r1 && r2) {
        addMeasured(setup, 0, r1, true);
        addMeasured(setup, 1, r2, true);
    } else {
        addMeasured(setup, 0, v1, false);
        addMeasured(setup, 1, v2, false);
    }
    dispatchPtrT dimension = createDimension(dimensions, setup, "AddDimensions_assy failed");
    if (dimension) process_dimension(record, frame.axis, frame.plane, dimension, first, p1, p2, textPosition, vecT{}, text);
    return dimension;
}

void idle(IDispatch* document) {
    dispatchPtrT application = seCom::getObject(document, did::document::Application);
    seCom::needObject(application.GetInterfacePtr());
    seCom::call(application, did::application::DoIdle);
}

// A point of a dimension record, before a coordinate system is put there:
// not finite, the record fails naming the dimension.
void checkRecordPoint(const vecT& point) {
    const double values[3] = {point.x, point.y, point.z};
    checkFiniteNumbers(values, 3, mzComStringC("ANNOCUSTDIMP2P"));
}

}  // namespace

dimensionDirectionsS dimension_directions(const dim_data_st& record) {
    dimensionDirectionsS out;
    // Only VERTICAL and HORIZONTAL records name an axis; PARALLEL, a view without names, or any
    // name other than X, Y or Z returns the default result at once.
    std::wstring axis = textOf(axisNameOf(record));
    vecT u;
    if (axis == L"X")
        u = {1, 0, 0};
    else if (axis == L"Y")
        u = {0, 1, 0};
    else if (axis == L"Z")
        u = {0, 0, 1};
    else
        return out;
    vecT d1 = normalised(minus(record.point2, record.point1));
    vecT d2 = normalised(minus(record.text_position, record.point1));
    // m is the measuring direction: axis u, signed by which way point2 lies from point1. For
    // point1 (0,0,0), point2 (-5,2,0), text (0,3,0) and axis X, dot(d1,u) is negative, so m =
    // (-1,0,0).
    out.m = normalised(times(dot(d1, u), u));
    // o is the part of the text direction across m, normalised; in the example d2 = (0,1,0) has no
    // m part, so o = (0,1,0), the side the text sits on.
    out.o = normalised(minus(d2, times(dot(d2, out.m), out.m)));
    return out;
}

// The two plane kinds have no interface id to ask for: each is told by the
// name of its type.
bool get_plane_frame(IDispatch* plane, planeFrameS& f) {
    if (TeskCadWin::isDispatchOfType(plane, SolidEdgePart::typeNameRefPlane)) {
        f.P = arrayPoint(plane, did::refPlane::GetRootPoint), f.A = arrayPoint(plane, did::refPlane::GetU),
        f.C = arrayPoint(plane, did::refPlane::GetNormal);
    } else if (TeskCadWin::isDispatchOfType(plane, SolidEdgeAssembly::typeNameAsmRefPlane)) {
        f.P = arrayPoint(plane, did::asmRefPlane::GetRootPoint), f.A = arrayPoint(plane, did::asmRefPlane::GetU),
        f.C = arrayPoint(plane, did::asmRefPlane::GetNormal);
    } else {
        return false;
    }
    // B = C × A is the second in-plane axis, at right angles to U; P, A and C are read per plane
    // type because the method ids differ.
    f.B = cross(f.C, f.A);
    return true;
}

bool parse_number_text(const _bstr_t& text, _bstr_t& copy) {
    try {
        std::wstring t = textOf(text);
        size_t used = 0;
        // The result depends only on whether std::stod throws; copy is written only then, for
        // example for empty text or text starting with a letter.
        std::stod(t, &used);
        return true;
    } catch (...) {
        copy = text;
        return false;
    }
}

dispatchPtrT setup_dimension_axis(const dim_data_st& record, IDispatch* plane, IDispatch* first, IDispatch*, IDispatch* setup) {
    try {
        // The plane goes on the setup first; the measuring axis is then picked among the first
        // system's three axis edges.
        seCom::call(setup, did::pmiDimensionSetup::SetPlane, {seCom::disp(plane)});
        std::wstring axis = textOf(axisNameOf(record));
        dispatchPtrT edges[3] = {axisEdge(first, 1), axisEdge(first, 2), axisEdge(first, 3)};
        // A record without an axis name, such as PARALLEL, puts a null axis edge on the setup and
        // returns null.
        dispatchPtrT edge = axis == L"X" ? edges[0] : axis == L"Y" ? edges[1] : axis == L"Z" ? edges[2] : nullptr;
        seCom::call(setup, did::pmiDimensionSetup::SetMeasureType, {seCom::i4(3)});
        seCom::call(setup, did::pmiDimensionSetup::SetAxis, {seCom::disp(edge)});
        seCom::call(setup, did::pmiDimensionSetup::SetOrientationType, {seCom::i4(2)});
        seCom::call(setup, did::pmiDimensionSetup::SetProjected, {seCom::vbool(true)});
        return edge;
    } catch (...) {
        return nullptr;
    }
}

void process_dimension(dim_data_st record, IDispatch*, IDispatch*, IDispatch* dimension, IDispatch*, const vecT& p1, const vecT& p2,
                       const vecT& t, const vecT&, const _bstr_t& text) {
    dimensionDirectionsS dirs = dimension_directions(record);
    // The default is break position 2 at distance 0.5, replaced below when the text lies farther
    // from p1 along m than p2 does.
    seCom::put(dimension, did::pmiDimension::BreakPosition, seCom::i4(2));
    seCom::put(dimension, did::pmiDimension::BreakDistance, seCom::r8(0.5));
    // Trace with m = (1,0,0), p1 at x 0 and p2 at x 4. Text at x 10 gives a = -10 and b = 4; the
    // signs differ, so position 1 at distance 6. Text at x -6 gives a = 6 and b = 4; same sign, so
    // position 3 at distance 2.
    double a = dot(minus(p1, t), dirs.m), b = dot(minus(p2, p1), dirs.m);
    if (std::fabs(a) > std::fabs(b) && a * b != 0) {
        seCom::put(dimension, did::pmiDimension::BreakPosition, seCom::i4(a * b < 0 ? 1 : 3));
        seCom::put(dimension, did::pmiDimension::BreakDistance, seCom::r8(std::fabs(a) - std::fabs(b)));
    }
    dispatchPtrT edge = seCom::getObject(dimension, did::pmiDimension::Edge);
    dispatchPtrT plane = seCom::getObject(dimension, did::pmiDimension::PMIPlane);
    planeFrameS frame;
    // With an unknown plane type the dimension keeps its break settings but gets no track
    // distance, text, scale, orientation or Shown flag.
    if (!get_plane_frame(plane, frame)) {
        SE_LOG(5000, mzComStringC("process_dimension failed; the refplane type is unknown or undefined; dim->GetPMIPlane() yielded "
                                  "unexpected result"));
        return;
    }
    seCom::put(dimension, did::pmiDimension::TrackDistanceFlag, seCom::vbool(false));
    // The track distance is the text's offset from p1 along o, positive on the text's side.
    double c = dot(minus(t, p1), dirs.o);
    if (edge) {
        // Without an edge or one of its vertices the side of the text is
        // left as the offset direction gives it.
        try {
            vecT e = normalised(edge_direction(seCom::queryDispatch(edge, kEdgeIid)));
            double x = dot(e, frame.A), y = dot(e, frame.B);
            // At the angle π/2 the cosine terms are about zero, so r is the edge direction turned
            // a quarter turn in the plane, (x, y) to (-y, x) in the A, B frame. When r points
            // against o by more than 0.3, the offset sign flips.
            vecT r = plus(times(x * std::cos(kPiHalf) - y * std::sin(kPiHalf), frame.A),
                          times(x * std::sin(kPiHalf) + y * std::cos(kPiHalf), frame.B));
            if (dot(r, dirs.o) < -0.3) c = -c;
        } catch (...) {
        }
    }
    try {
        seCom::put(dimension, did::pmiDimension::TrackDistance, seCom::r8(c));
    } catch (...) {
    }
    dispatchPtrT display = seCom::callObject(dimension, did::pmiDimension::DisplayData);
    if (display) seCom::call(display, did::pmiDimensionDisplay::Kind);
    seCom::get(dimension, did::pmiDimension::DisplayKind);
    _bstr_t copy;
    // Text that is not a number replaces the shown value: it becomes both prefix and override
    // string, with the format offset cleared and display type 8.
    if (!parse_number_text(text, copy)) {
        const wchar_t* prefix = text.length() ? static_cast<const wchar_t*>(text) : L"";
        seCom::put(dimension, did::pmiDimension::PrefixString, seCom::bstr(prefix));
        seCom::put(seCom::getObject(dimension, did::pmiDimension::Format), did::pmiDimensionFormat::Offset, seCom::r8(0.0));
        seCom::put(dimension, did::pmiDimension::DisplayType, seCom::i4(8));
        seCom::put(dimension, did::pmiDimension::OverrideString, seCom::bstr(prefix));
    }
    double scale = seCom::toDouble(seCom::get(dimension, did::pmiDimension::TextScale));
    // The current text scale is cut to a tenth, so 2.5 becomes 0.25.
    seCom::put(dimension, did::pmiDimension::TextScale, seCom::r8(scale * 0.1));
    // HORIZONTAL, VERTICAL and PARALLEL map to 1, 2 and 3, and any other type puts nothing from
    // the type; the two fixed puts that follow run for every type.
    long orientation = record.type == dimTypeHorizontal ? 1 : record.type == dimTypeVertical ? 2 : record.type == dimTypeParallel ? 3 : 0;
    auto putOrientation = [&](long value) {
        seCom::put(seCom::getObject(dimension, did::pmiDimension::Format), did::pmiDimensionFormat::Orientation, seCom::i4(value));
    };
    if (orientation) putOrientation(orientation);
    putOrientation(1);
    putOrientation(3);
    seCom::put(dimension, did::pmiDimension::Shown, seCom::vbool(true));
}

void add_dimensions_part(const m3dPartC& part, metaTreePtrT, seCom::dispatchPtrT& document) {
    try {
        dispatchPtrT pmi = seCom::getObject(document, did::partStyles::PMI);
        createdObjectsT created;
        std::vector<dim_data_st> records = recordsOf(part);
        for (const dim_data_st& record : records) {
            dispatchPtrT systems = seCom::getObject(document, did::partDocument::CoordinateSystems);
            seCom::needObject(systems.GetInterfacePtr());
            // Each reference is matched to an existing coordinate system by a name derived from
            // its reference name.
            dispatchPtrT first = find_csys_by_name(systems, csys_name_from_ref(record.ref1_name));
            dispatchPtrT second = find_csys_by_name(systems, csys_name_from_ref(record.ref2_name));
            // Both missing points are checked before either coordinate system is created, so no
            // system is made for a record whose other point fails the check.
            if (!first) checkRecordPoint(record.point1);
            if (!second) checkRecordPoint(record.point2);
            if (!first) {
                first = create_csys_at_point(pmiDocumentE::part, document, record.point1, created);
                seCom::put(first, did::coordinateSystem::Visible, seCom::vbool(false));
            }
            if (!second) {
                second = create_csys_at_point(pmiDocumentE::part, document, record.point2, created);
                seCom::put(second, did::coordinateSystem::Visible, seCom::vbool(false));
            }
            char line[64];
            for (double v : {record.text_position.x, record.text_position.y, record.text_position.z}) {
                // Writes the text position, one coordinate per line, to the debugger output; the
                // dimension is not affected.
                std::snprintf(line, sizeof line, "%f\n", v);
                OutputDebugStringA(line);
            }
            dispatchPtrT dimension = AddDimensions_part(record, first, second, document, record.text_position, pmi, document, record.type,
                                                        record.text, created);
            // A dimension whose value is below 1e-9 in magnitude is deleted again right after it
            // is created.
            if (dimension && std::fabs(seCom::toDouble(seCom::get(dimension, did::pmiDimension::Value))) < 1e-9)
                seCom::call(dimension, did::pmiDimension::Delete);
        }
        // Grouping runs only after the loop finishes; any exception skips it and the remaining
        // records, leaving one log line.
        group_dimension_objects(document, created);
    } catch (...) {
        SE_LOG(5000, mzComStringC("add_dimensions_part failed"));
    }
}

void add_dimensions_assy(const m3dAsmC& assembly, metaTreePtrT, seCom::dispatchPtrT& document) {
    try {
        createdObjectsT created;
        dispatchPtrT pmi = seCom::getObject(document, did::assemblyDocument::PMI);
        if (!pmi) return;
        std::vector<dim_data_st> records = recordsOf(assembly);
        for (const dim_data_st& record : records) {
            // The application idles before each assembly record.
            idle(document);
            memberPathC firstPath(record.ref1_text), secondPath(record.ref2_text);
            dispatchPtrT firstOccurrence = getOccFromPath(document, firstPath);
            dispatchPtrT secondOccurrence = getOccFromPath(document, secondPath);
            firstPath.reset();
            secondPath.reset();
            dispatchPtrT first = find_csys_in_occurrence(document, firstOccurrence, firstPath, record.ref1_name);
            dispatchPtrT second = find_csys_in_occurrence(document, secondOccurrence, secondPath, record.ref2_name);
            if (!first) checkRecordPoint(record.point1);
            if (!second) checkRecordPoint(record.point2);
            if (!first) first = create_csys_at_point(pmiDocumentE::assembly, document, record.point1, created);
            if (!second) second = create_csys_at_point(pmiDocumentE::assembly, document, record.point2, created);
            // Unlike the part pass, visibility is switched off for found systems too, not only for
            // created ones.
            seCom::put(first, did::coordinateSystem::Visible, seCom::vbool(false));
            seCom::put(second, did::coordinateSystem::Visible, seCom::vbool(false));
            // A failure of one dimension is swallowed, so the remaining records still run; a
            // failure outside this block ends the pass without a log.
            try {
                AddDimensions_assy(record, first, second, firstOccurrence, secondOccurrence, record.text_position, pmi, document,
                                   record.type, record.text, created);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}
