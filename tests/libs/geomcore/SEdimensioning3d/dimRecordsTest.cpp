// The custom dimension records: one per dimension and view, the view
// table, and the dimensions that are not read.
#include <gtest/gtest.h>

#include "dimRecords.h"
#include "metaTestHelpers.h"
#include "seToolsFixture.h"

using se_dim_structs::dim_data_st;

namespace {

class dimRecordsTestC : public setoolstest::toolsFixtureC {
protected:
    // Wraps the children in an ANNOTATIONSETCUSTOMDIM node and returns the records
    // read_in_annotdimset_data appends for it. The tree is kept in the fixture, so it lives on
    // after read returns while tests check record nodes.
    std::vector<dim_data_st> read(const std::string& children) {
        tree = metatest::parsed(("ANNOTATIONSETCUSTOMDIM { " + children + " }").c_str());
        m3dAnnotationSetCustomDimC set(tree.getTreePtr(), 0);
        std::vector<dim_data_st> records;
        read_in_annotdimset_data(set, records);
        return records;
    }
    static std::string refPoint(const char* name, const char* point) {
        return std::string("ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"") + name + "\" } POINT3D { " + point + " } }";
    }
    // Align 2 and text position (3, 12, 0) are fixed, which is why the tests expect text_align 2
    // and text_position.y 12.
    static std::string view(int number, const char* text = "8") {
        return "ANNOCUSTDIMVIEW { VIEWNR { " + std::to_string(number) + " } VIEWTEXT { \"" + text +
               "\" } VIEWTEXTALIGN { 2 } ANNOCUSTOMDIMVIEWTEXTPOST { 3 12 0 } }";
    }
    // An empty typeChild leaves the dimension without a type child.
    static std::string dimension(const std::string& typeChild, const std::string& points, const std::string& views,
                                 const char* key = "ANNOCUSTDIMP2P") {
        return std::string(key) + " { " + typeChild + " ANNOCUSTDIMREFPOINTS { " + points + " } ANNOCUSTDIMVIEWLIST { " +
               views + " } }";
    }
    // Keeps only the recorded lines that report an unsupported dimension type.
    std::vector<std::string> unsupportedLines() {
        std::vector<std::string> out;
        for (const auto& line : servicetest::recordLines())
            if (line.find("Unsupported dimensioning") != std::string::npos) out.push_back(line);
        return out;
    }
    metaObjectC tree;
};

// The first name keeps its "@1" as written; B lies 8 along y from A.
const std::string twoPoints = "ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"A@1\" } POINT3D { 0 0 0 } } "
                              "ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"B\" } POINT3D { 0 8 0 } }";

// One record per view, in list order: view 3 gives LEFT and view 5 gives BOTTOM. Each record
// copies the dimension's points and type and gets its own view text, and both refer to the same
// first reference node.
TEST_F(dimRecordsTestC, OneDimensionInTwoViewsGivesARecordPerViewWithItsTableRow) {
    auto records = read(dimension("ANNOCUSTDIMTYPE { \"VERTICAL\" }", twoPoints, view(3) + " " + view(5, "max")));
    ASSERT_EQ(records.size(), 2u);
    const dim_data_st& left = records[0];
    EXPECT_EQ(std::wstring(left.view_name), L"LEFT");
    EXPECT_EQ(std::wstring(left.view.view_dir), L"-X");
    EXPECT_EQ(left.view.normal_axis, 1);
    EXPECT_EQ(std::wstring(left.view.vertical_axis), L"Y");
    EXPECT_EQ(std::wstring(left.view.horizontal_axis), L"Z");
    // The first twelve matrix entries of the LEFT row; entry 15 is checked on its own as 1.
    const double leftRows[12] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(left.view.matrix[i], leftRows[i]) << i;
    EXPECT_EQ(left.view.matrix[15], 1.0);
    EXPECT_EQ(std::wstring(left.ref1_name), L"A@1");
    EXPECT_EQ(left.ref1_text, mzComStringC("A@1"));
    EXPECT_EQ(std::wstring(left.ref2_name), L"B");
    EXPECT_EQ(left.point2.y, 8.0);
    EXPECT_EQ(left.text_position.y, 12.0);
    EXPECT_EQ(std::wstring(left.text), L"8");
    EXPECT_EQ(std::wstring(left.type), L"VERTICAL");
    EXPECT_EQ(left.text_align, 2);
    EXPECT_TRUE(left.ref1_node.isValid());
    const dim_data_st& bottom = records[1];
    EXPECT_EQ(std::wstring(bottom.view_name), L"BOTTOM");
    EXPECT_EQ(bottom.view.normal_axis, 2);
    EXPECT_EQ(std::wstring(bottom.view.vertical_axis), L"X");
    EXPECT_EQ(bottom.view.matrix[9], -1.0);
    EXPECT_EQ(std::wstring(bottom.text), L"max");
    EXPECT_EQ(bottom.ref1_node.getTreePtr(), left.ref1_node.getTreePtr());
}

// Matching is case-sensitive: "Parallel" is refused here, while "PARALLEL" is read below. The type
// is logged at 5000 exactly as written, and a missing type logs an empty name. No record is made
// in either case.
TEST_F(dimRecordsTestC, UnsupportedTypesAreLoggedAsWrittenAndGiveNoRecord) {
    struct caseS {
        std::string typeChild;
        std::string logged;
    } cases[] = {
        {"ANNOCUSTDIMTYPE { \"Parallel\" }", "Unsupported dimensioning encountered: Parallel"},
        {"ANNOCUSTDIMTYPE { \"DIAMETER\" }", "Unsupported dimensioning encountered: DIAMETER"},
        {"", "Unsupported dimensioning encountered: "},
    };
    for (const auto& c : cases) {
        enginetest::clearLog();
        EXPECT_TRUE(read(dimension(c.typeChild, twoPoints, view(0))).empty()) << c.logged;
        auto lines = unsupportedLines();
        ASSERT_EQ(lines.size(), 1u) << c.logged;
        EXPECT_EQ(lines[0], "5000 " + c.logged);
    }
}

TEST_F(dimRecordsTestC, EdgeCasesOfViewsPointsAndKeys) {
    // A view number outside the table: the error row.
    auto records = read(dimension("ANNOCUSTDIMTYPE { \"HORIZONTAL\" }", twoPoints, view(7) + " " + view(-1)));
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(std::wstring(r.view_name), L"GENERAL_ERROR");
        for (double v : r.view.matrix) EXPECT_EQ(v, 0.0);
        EXPECT_EQ(r.view.normal_axis, 1);
        EXPECT_EQ(r.view.vertical_axis.length(), 0u);
        EXPECT_EQ(r.view.horizontal_axis.length(), 0u);
    }
    // A single reference point: an empty second text at the origin.
    records = read(dimension("ANNOCUSTDIMTYPE { \"PARALLEL\" }", refPoint("A", "1 2 3"), view(0)));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ref2_name.length(), 0u);
    EXPECT_EQ(records[0].ref2_text, mzComStringC(""));
    EXPECT_EQ(records[0].point2.x, 0.0);
    EXPECT_EQ(records[0].point2.z, 0.0);
    EXPECT_EQ(records[0].point1.z, 3.0);
    // An empty view list: nothing, and no log line.
    enginetest::clearLog();
    // The type is supported, so an empty view list gives no records and no log line.
    EXPECT_TRUE(read(dimension("ANNOCUSTDIMTYPE { \"VERTICAL\" }", twoPoints, "")).empty());
    EXPECT_TRUE(unsupportedLines().empty());
    // A child of another key is read as a point-to-point dimension.
    records = read(dimension("ANNOCUSTDIMTYPE { \"VERTICAL\" }", twoPoints, view(4), "SOMETHINGELSE"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::wstring(records[0].view_name), L"TOP");
}

}  // namespace
