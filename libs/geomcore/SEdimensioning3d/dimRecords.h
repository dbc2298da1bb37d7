// The custom dimensions of a part or assembly, read into flat records: one
// record per dimension and standard view it is shown in. Nothing of the
// CAD system is touched here.
#pragma once

#include <comdef.h>

#include <vector>

#include "m3dAnnotation.h"
#include "mzComNativeType.h"
#include "mzComString.h"

namespace se_dim_structs {

// One standard view: its axes (rows 0 to 2, row 2 the view direction), its
// names and the axes a vertical and a horizontal dimension measure along.
struct view_data_st {
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    _bstr_t view_name;
    _bstr_t view_dir;
    long normal_axis = 1;  // 1 X, 2 Y, 3 Z
    _bstr_t vertical_axis;
    _bstr_t horizontal_axis;
};

// One point-to-point dimension in one view.
struct dim_data_st {
    view_data_st view;
    _bstr_t ref1_name;
    _bstr_t ref2_name;
    m3dAnnotationCustomDimRefPointC ref1_node;
    m3dAnnotationCustomDimRefPointC ref2_node;
    mzComStringC ref1_text;
    mzComStringC ref2_text;
    _bstr_t view_name;
    vectorC3d<double> point1{0, 0, 0};
    vectorC3d<double> point2{0, 0, 0};
    vectorC3d<double> text_position{0, 0, 0};
    _bstr_t text;
    _bstr_t type;
    long text_align = 0;
};

}  // namespace se_dim_structs

// The dimension types built: "HORIZONTAL", "VERTICAL", "PARALLEL".
extern const _bstr_t dimTypeHorizontal;
extern const _bstr_t dimTypeVertical;
extern const _bstr_t dimTypeParallel;

// Appends the records of the set (every child read as a point-to-point
// dimension); a dimension of another type is logged and skipped.
void read_in_annotdimset_data(const m3dAnnotationSetCustomDimC& set, std::vector<se_dim_structs::dim_data_st>& records);
// The row of the view table (0 FRONT ... 5 BOTTOM; any other number
// "GENERAL_ERROR" with a zero matrix); viewName receives the row's name.
se_dim_structs::view_data_st get_view_data(int viewNumber, _bstr_t& viewName);
// Exact and case-sensitive; an empty type is unsupported.
bool is_supported_dimension_type(const _bstr_t& type);
