/*
 * Turns a document's custom-dimension annotation set into flat dim_data_st records.
 * read_in_annotdimset_data reads each child as a point-to-point dimension and takes its two
 * reference points once. It drops types that is_supported_dimension_type rejects, then emits one
 * record per view entry, filling each record's view block from the fixed six-row table through
 * get_view_data. The three type strings are shared with the code that builds dimensions from these
 * records.
 */
#include "dimRecords.h"

#include "seLog.h"

using se_dim_structs::dim_data_st;
using se_dim_structs::view_data_st;

const _bstr_t dimTypeHorizontal(L"HORIZONTAL");
const _bstr_t dimTypeVertical(L"VERTICAL");
const _bstr_t dimTypeParallel(L"PARALLEL");

namespace {

// One table row: the 3x3 axis rows in row-major order, the number of the view-direction axis (1 X,
// 2 Y, 3 Z), and the axis names a vertical and a horizontal dimension use.
struct viewRowS {
    const wchar_t* name;
    const wchar_t* dir;
    double rows[9];
    long normal;
    const wchar_t* vertical;
    const wchar_t* horizontal;
};

// Indexed by view number 0 to 5; row 2, RIGHT, looks along +X, so its third axis row is (1,0,0)
// and its normal axis is 1.
const viewRowS kViews[6] = {
    {L"FRONT", L"+Z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, L"Y", L"X"},
    {L"BACK", L"-Z", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 3, L"Y", L"X"},
    {L"RIGHT", L"+X", {0, 0, -1, 0, 1, 0, 1, 0, 0}, 1, L"Y", L"Z"},
    {L"LEFT", L"-X", {0, 0, 1, 0, 1, 0, -1, 0, 0}, 1, L"Y", L"Z"},
    {L"TOP", L"+Y", {1, 0, 0, 0, 0, -1, 0, 1, 0}, 2, L"X", L"Z"},
    {L"BOTTOM", L"-Y", {1, 0, 0, 0, 0, 1, 0, -1, 0}, 2, L"X", L"Z"},
};

vectorC3d<double> pointOf(const double p[3]) { return vectorC3d<double>{p[0], p[1], p[2]}; }

_bstr_t wide(const mzComStringC& text) { return text.toBstr(); }

}  // namespace

view_data_st get_view_data(int viewNumber, _bstr_t& viewName) {
    view_data_st out;
    // An out-of-range number zeroes all sixteen entries, the identity's last row included, and
    // gives the GENERAL_ERROR name.
    if (viewNumber < 0 || viewNumber > 5) {
        for (double& v : out.matrix) v = 0;
        out.view_name = L"GENERAL_ERROR";
        out.view_dir = L"";
        out.normal_axis = 1;
        out.vertical_axis = L"";
        out.horizontal_axis = L"";
    } else {
        const viewRowS& row = kViews[viewNumber];
        // Row r of the 3x3 lands in the first three slots of 4x4 row r; r = 1, c = 2 writes
        // matrix[6] from rows[5]. Column 3 and row 3 keep the identity defaults of view_data_st.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out.matrix[r * 4 + c] = row.rows[r * 3 + c];
        out.view_name = row.name;
        out.view_dir = row.dir;
        out.normal_axis = row.normal;
        out.vertical_axis = row.vertical;
        out.horizontal_axis = row.horizontal;
    }
    viewName = out.view_name;
    return out;
}

bool is_supported_dimension_type(const _bstr_t& type) {
    return type == dimTypeHorizontal || type == dimTypeVertical || type == dimTypeParallel;
}

void read_in_annotdimset_data(const m3dAnnotationSetCustomDimC& set, std::vector<dim_data_st>& records) {
    int count = set.getCount();
    for (int i = 0; i < count; ++i) {
        m3dAnnotationCustomDimP2PC dimension(set.getAt(i).getTreePtr(), 0);
        mzComStringC typeText = dimension.getType();
        _bstr_t type = wide(typeText);
        m3dAnnotationCustomDimRefPointListC points = dimension.getRefPoints();
        // Only references 0 and 1 are read; an invalid reference leaves an empty name and the
        // origin as its point.
        m3dAnnotationCustomDimRefPointC ref1 = points.getAt(0);
        m3dAnnotationCustomDimRefPointC ref2 = points.getAt(1);
        mzComStringC ref1Text = ref1.isValid() ? ref1.getPointName() : mzComStringC("");
        mzComStringC ref2Text = ref2.isValid() ? ref2.getPointName() : mzComStringC("");
        double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
        if (ref1.isValid()) ref1.getPoint(p1);
        if (ref2.isValid()) ref2.getPoint(p2);
        // The type check comes after the references are read; an unsupported dimension adds no
        // record for any of its views.
        if (!is_supported_dimension_type(type)) {
            SE_LOG(5000, mzComStringC("Unsupported dimensioning encountered: ") + typeText);
            continue;
        }
        m3dAnnotationCustomDimViewListC views = dimension.getViews();
        int viewCount = views.getCount();
        for (int j = 0; j < viewCount; ++j) {
            m3dAnnotationCustomDimViewC view = views.getAt(j);
            dim_data_st record;
            mzComStringC text = view.getViewText();
            record.text_align = view.getTextAlignment();
            double position[3] = {0, 0, 0};
            view.getTextPosition(position);
            // get_view_data also writes the view name into record.view_name, so the name is held
            // both there and in record.view.
            record.view = get_view_data(view.getViewNumber(), record.view_name);
            record.ref1_name = wide(ref1Text);
            record.ref2_name = wide(ref2Text);
            record.ref1_node = m3dAnnotationCustomDimRefPointC(ref1.getTreePtr(), 0);
            record.ref2_node = m3dAnnotationCustomDimRefPointC(ref2.getTreePtr(), 0);
            record.ref1_text = ref1Text;
            record.ref2_text = ref2Text;
            record.point1 = pointOf(p1);
            record.point2 = pointOf(p2);
            record.text_position = pointOf(position);
            record.text = wide(text);
            record.type = type;
            records.push_back(record);
        }
    }
}
