// PMI dimensions of a built part or assembly: each custom dimension record
// becomes a dimension between two coordinate systems in a standard view's
// plane. Every failure is caught here; the build goes on.
#pragma once

#include <comdef.h>

#include "dimRecords.h"
#include "m3dAsm.h"
#include "m3dPart.h"
#include "metaTreeApi.h"
#include "pmiGeometry.h"
#include "seCall.h"

void add_dimensions_part(const m3dPartC& part, metaTreePtrT node, seCom::dispatchPtrT& document);
void add_dimensions_assy(const m3dAsmC& assembly, metaTreePtrT node, seCom::dispatchPtrT& document);

// The measuring direction m (the record's axis, pointing from the first
// point towards the second; zero without an axis) and the offset direction
// o (from the measured line towards the text). Normalising a zero or
// non-finite vector gives the zero vector.
struct dimensionDirectionsS {
    vectorC3d<double> o{0, 0, 0};
    vectorC3d<double> m{0, 0, 0};
};
dimensionDirectionsS dimension_directions(const se_dim_structs::dim_data_st& record);

// A point P, the in-plane axes A and B = C x A, and the normal C of a part
// or assembly reference plane; false for another object (or none),
// _com_error for an array of fewer than three values.
struct planeFrameS {
    vectorC3d<double> P, A, B, C;
};
bool get_plane_frame(IDispatch* plane, planeFrameS& frame);

// True when the text starts with a number (leading white space skipped,
// anything after it ignored); otherwise copy receives the text.
bool parse_number_text(const _bstr_t& text, _bstr_t& copy);

// The measuring edge the setup object receives with the plane: the first
// system's axis of the record's axis name, null for "PARALLEL". Failures
// are swallowed (null).
seCom::dispatchPtrT setup_dimension_axis(const se_dim_structs::dim_data_st& record, IDispatch* plane, IDispatch* first,
                                         IDispatch* second, IDispatch* setup);
// Places and formats a created dimension: offset side and distance, the
// text's side of the measured line, a text that is no number as prefix,
// the text scale and the orientation.
void process_dimension(se_dim_structs::dim_data_st record, IDispatch* axisEdge, IDispatch* plane, IDispatch* dimension,
                       IDispatch* first, const vectorC3d<double>& p1, const vectorC3d<double>& p2,
                       const vectorC3d<double>& textPosition, const vectorC3d<double>& unused, const _bstr_t& text);
