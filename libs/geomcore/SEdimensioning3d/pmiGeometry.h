// The CAD geometry a PMI dimension hangs on: coordinate systems found by
// name (in the part, or in the part behind an assembly occurrence) or made
// at a point, the dimension plane of the standard view that holds both
// points and the text, points and directions read off edges, and the group
// that gathers a part's created objects.
#pragma once

#include <comdef.h>

#include <vector>

#include "dimRecords.h"
#include "m3dMemberPath.h"
#include "mzComNativeType.h"
#include "seCall.h"

// Every coordinate system and plane made for a document's dimensions, in
// creation order.
typedef std::vector<seCom::dispatchPtrT> createdObjectsT;

// Which document a routine works in: the collections and members differ.
enum class pmiDocumentE { part, assembly };

// A point read off a vertex, and the vertex.
struct vertexPointS {
    vectorC3d<double> point{0, 0, 0};
    seCom::dispatchPtrT vertex;
};

// The name before the first "@" (the whole text without one).
_bstr_t csys_name_from_ref(const _bstr_t& reference);
// Without a final "_SYS" (exact case) when the name is longer than it.
_bstr_t strip_sys_suffix(const _bstr_t& name);

// The first coordinate system of the collection whose stripped name equals
// the name; null. An item that fails to answer is logged and skipped.
seCom::dispatchPtrT find_csys_by_name(IDispatch* coordinateSystems, const _bstr_t& name);
// The coordinate system the reference names in the part document of the
// occurrence; null for a null occurrence or one that holds no part.
seCom::dispatchPtrT find_csys_in_occurrence(IDispatch* assembly, IDispatch* occurrence, memberPathC path, _bstr_t reference);
// A coordinate system at the point on the document's base system.
seCom::dispatchPtrT create_csys_at_point(pmiDocumentE kind, IDispatch* document, const vectorC3d<double>& point,
                                         createdObjectsT& created);

// The start vertex of an edge and its point; the origin of a coordinate
// system (the start of its x axis). A missing edge or vertex raises
// E_POINTER.
vertexPointS edge_vertex_point(IDispatch* edge);
vertexPointS csys_axis_point(IDispatch* coordinateSystem);
// Start point minus end point.
vectorC3d<double> edge_direction(IDispatch* edge);
// Signed distance of a point from the view's plane through the origin.
double view_plane_distance(const se_dim_structs::view_data_st& view, const vectorC3d<double>& point);

// The plane of the first standard view (FRONT, RIGHT, TOP) that holds both
// systems' points and the text position; null when none does or the
// creation fails (logged "createPlane failed").
seCom::dispatchPtrT createPlane(pmiDocumentE kind, IDispatch* document, IDispatch* first, IDispatch* second,
                                const vectorC3d<double>& textPosition, createdObjectsT& created);
// A plane of the assembly parallel to the view through the edge's start;
// null for another view name or when the assembly has no plane to follow.
seCom::dispatchPtrT create_asm_view_plane(IDispatch* assembly, IDispatch* axisEdge, const _bstr_t& viewName);
// The first of the assembly's planes parallel or opposite to n, with its
// root point; null.
seCom::dispatchPtrT find_asm_plane_by_normal(IDispatch* assembly, const vectorC3d<double>& n, vectorC3d<double>& origin);

// The created objects as one group of the part named "PMI Dimension <i>"
// with the first free i up to 99. Fails silently.
void group_dimension_objects(IDispatch* part, const createdObjectsT& created);
