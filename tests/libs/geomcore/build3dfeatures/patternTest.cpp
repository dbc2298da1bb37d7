// Feature patterns of a cut through a plate: grids and circles become
// pattern features over a profile pattern with the empty places
// suppressed; rejected and failed patterns are expanded into copies.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gen3dHandlers.h"
#include "partBuildFixture.h"

namespace {

using sestandin::seFeatureS;

// Pi to double precision, used to place ring points and for the expected angle step of the
// circular pattern.
constexpr double kPi = 3.14159265358979323846;

// A 40 x 40 x 2 plate with the cut "C1" of a circle at the base position.
std::string platedItems(double bx, double by) {
    // A 40 by 40 plate, 2 thick, with a circle of radius 1 at (bx, by) cut through its full
    // thickness as C1.
    return "PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
           "LINE { POINT { 0 0 } POINT { 40 0 } } LINE { POINT { 40 0 } POINT { 40 40 } } LINE { POINT { 40 40 } POINT { 0 40 } } "
           "LINE { POINT { 0 40 } POINT { 0 0 } } } } BASE { NAME { \"B0\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 2 0 0 } } "
           "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { " +
           metatest::num(bx) + " " + metatest::num(by) + " } RAD { 1 } } } } "
           "CUT { NAME { \"C1\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 2 0 0 } } ";
}

// The pattern of C1 from the base position to the points.
std::string pattern(double bx, double by, const std::vector<std::pair<double, double>>& points, const std::string& more = "",
                    double bz = 0) {
    // The base place (bx, by, bz) belongs to C1 and is not among the points; each point is one
    // target place, and more goes inside FPSKETCH after the points.
    std::string text = "FEATPATTERN { NAME { \"FP\" } FPBASEFEAT { NAME { \"C1\" } POINT3D { " + metatest::num(bx) + " " +
                       metatest::num(by) + " " + metatest::num(bz) + " } } FPSKETCH { FPSKETCHPOINTS {";
    for (const auto& p : points) text += " POINT { " + metatest::num(p.first) + " " + metatest::num(p.second) + " }";
    return text + " } " + more + " } }";
}

std::vector<std::pair<double, double>> ring(double cx, double cy, double r, std::initializer_list<double> degrees) {
    std::vector<std::pair<double, double>> out;
    // Points on the circle centred at (cx, cy) with radius r, one for each angle given in degrees.
    for (double a : degrees) out.push_back({cx + r * std::cos(a * kPi / 180), cy + r * std::sin(a * kPi / 180)});
    return out;
}

class patternTestC : public buildtest::partBuildFixtureC {
protected:
    void makePart(double bx, double by, const std::string& patternText, const std::string& creationOptions = "") {
        build(creationOptions + " ITEMS { " + platedItems(bx, by) + patternText + " }");
        // checkPatterns runs on the tree before run, so any pattern it expands never reaches the
        // build; the journal is cleared after it so only run's calls remain.
        checkPatterns(m3dPartC(tree.getTreePtr(), 0));
        clearJournal();
        run();
    }
    int countOf(seFeatureS::kindE kind) {
        int n = 0;
        // Features that have been deleted, such as a rejected pattern, are not counted.
        for (const auto& f : model().features) n += f.kind == kind && !f.deleted;
        return n;
    }
    bool hasPatternItem() {
        // True while the ITEMS block still holds a FEATPATTERN record.
        return metaObjectC(tree.findChild(metatest::str("ITEMS")), 0).hasChild(metatest::str("FEATPATTERN"));
    }
    // Centres of the cylinders the pattern feature made.
    std::vector<std::pair<double, double>> copies() {
        std::vector<std::pair<double, double>> out;
        // Takes the last pattern feature, or -1 when there is none, in which case the result is
        // empty; centres are rounded to 1e-6 and sorted so that order and tiny float differences
        // do not matter.
        int pattern = -1;
        for (size_t i = 0; i < model().features.size(); ++i)
            if (model().features[i].kind == seFeatureS::kindE::pattern) pattern = int(i);
        for (const auto& f : body().faces)
            if (f.feature == pattern && f.surface == sestandin::seFaceS::surfaceE::cylinder)
                out.push_back({std::round(f.frame.o.x * 1e6) / 1e6, std::round(f.frame.o.y * 1e6) / 1e6});
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(patternTestC, GridWithAnEmptyCellSuppressesIt) {
    // With the base at (5, 5) and places (15, 5) and (5, 15), three corners of a 2 by 2 grid with
    // spacing 10 are filled, and (15, 15) is the empty cell that gets suppressed.
    makePart(5, 5, pattern(5, 5, {{15, 5}, {5, 15}}));
    auto profile = callsOf(L"Profile");
    auto rect = callsOf(L"RectangularPatterns");
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(rect[0], L"Add method(0, 0, 20, 20, 0, 2, 2, 2, 10, 10, missing, missing, missing, missing)");
    EXPECT_NE(std::find(profile.begin(), profile.end(), L"Visible put(false)"), profile.end());
    EXPECT_NE(std::find(profile.begin(), profile.end(), L"End method(4)"), profile.end());
    EXPECT_EQ(callsOf(L"RectangularPattern"), (std::vector<std::wstring>{L"Count1 get()", L"Count2 get()", L"Suppress put(4, true)"}));
    auto added = callsOf(L"Patterns");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].rfind(L"Add method(1, [", 0), 0u) << added[0];
    EXPECT_NE(added[0].find(L"], Profile "), std::wstring::npos) << added[0];
    EXPECT_EQ(recordName(part->features.back()).toStdString(), "FP");
    // The copies exclude the base hole at (5, 5).
    EXPECT_EQ(copies(), (std::vector<std::pair<double, double>>{{5, 15}, {15, 5}}));
}

TEST_F(patternTestC, CompleteRowSuppressesNothing) {
    // The row 5, 15, 25 is complete, so no RectangularPattern call is made.
    makePart(5, 5, pattern(5, 5, {{15, 5}, {25, 5}}));
    EXPECT_EQ(callsOf(L"RectangularPattern"), std::vector<std::wstring>{});
    EXPECT_EQ(copies(), (std::vector<std::pair<double, double>>{{15, 5}, {25, 5}}));
}

TEST_F(patternTestC, AddedFeaturesArePatternedWithTheBase) {
    // The pattern sits in EXTRA, outside ITEMS, so run builds only the plate and the cut; the
    // pattern is run by hand once two added features have been pushed onto C1's record.
    build("ITEMS { " + platedItems(5, 5) + " } EXTRA { " + pattern(5, 5, {{15, 5}, {25, 5}}) + " }");
    run();
    seFeatureDataC& base = part->features[1];
    base.addedFeatures.pushBack(seHeldObjectS{part->features[0].feature});
    base.addedFeatures.pushBack(seHeldObjectS{part->features[0].feature});
    clearJournal();
    reader.exeNode(nodeOf("FEATPATTERN"), part.get(), 0);
    auto added = callsOf(L"Patterns");
    ASSERT_EQ(added.size(), 1u);
    // The count of 3 is C1 plus its two added features, and patternSources lists them as 1, 0, 0.
    EXPECT_EQ(added[0].rfind(L"Add method(3, ", 0), 0u) << added[0];
    ASSERT_EQ(countOf(seFeatureS::kindE::pattern), 1);
    EXPECT_EQ(model().features.back().patternSources, (std::vector<int>{1, 0, 0}));
}

TEST_F(patternTestC, PatternTheCadSystemRejectsIsDeletedAndExpanded) {
    forceValue(L"Pattern", L"Status", sestandin::seFeatureFailed);
    // When the pattern is reported failed it is deleted, C1 is copied to both places giving three
    // cutouts, and the FEATPATTERN item and any record named FP are gone.
    makePart(5, 5, pattern(5, 5, {{15, 5}, {5, 15}}));
    auto made = callsOf(L"Pattern");
    EXPECT_NE(std::find(made.begin(), made.end(), L"Delete method()"), made.end());
    EXPECT_EQ(countOf(seFeatureS::kindE::pattern), 0);
    EXPECT_EQ(countOf(seFeatureS::kindE::extrudedCutout), 3);  // C1 and its two copies
    EXPECT_FALSE(hasPatternItem());
    for (uint64_t i = 0; i < part->features.size(); ++i)
        EXPECT_NE(recordName(part->features[i]).toStdString(), "FP");
}

TEST_F(patternTestC, CircleWithAnEmptyPlaceSuppressesIt) {
    // The base at (25, 15) sits at 0 degrees on the ring centred at (15, 15) with radius 10; with
    // a 60 degree step the full circle has six places, and the one at 180 degrees is empty.
    auto points = ring(15, 15, 10, {60, 120, 240, 300});
    makePart(25, 15, pattern(25, 15, points));
    auto circ = callsOf(L"CircularPatterns");
    ASSERT_EQ(circ.size(), 1u);
    std::vector<double> args;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.objectClass == L"CircularPatterns")
            for (const auto& a : e.args) args.push_back(std::stod(a.value));
    const std::vector<double> expected = {15, 15, 25, 15, 1, 1, 6, kPi / 3};
    ASSERT_EQ(args.size(), expected.size());
    for (size_t i = 0; i < args.size(); ++i) EXPECT_NEAR(args[i], expected[i], 1e-9) << i;
    // The place at 180 degrees is the one suppressed, as index 3; the copies are the four listed
    // points.
    EXPECT_EQ(callsOf(L"CircularPattern"), (std::vector<std::wstring>{L"Copies get()", L"Suppress put(3, true)"}));
    EXPECT_EQ(copies().size(), 4u);

    // With 180 degrees filled the ring is complete, so nothing is suppressed and five copies are
    // made.
    makePart(25, 15, pattern(25, 15, ring(15, 15, 10, {60, 120, 180, 240, 300})));
    EXPECT_EQ(callsOf(L"CircularPattern"), std::vector<std::wstring>{});
    EXPECT_EQ(copies().size(), 5u);
}

// With the sketches fixed, the pattern's defining elements are grounded in
// its profile: the grid's four lines (answered as an array of variants) and
// the circle's one.
TEST_F(patternTestC, FixedSketchesGroundThePatternsDefiningElementsInItsProfile) {
    struct caseS {
        const char* what;
        double bx, by;
        std::vector<std::pair<double, double>> points;
        size_t grounded;
    };
    const caseS cases[] = {
        {"a grid", 5, 5, {{15, 5}, {5, 15}}, 4},
        {"a circle", 25, 15, ring(15, 15, 10, {60, 120, 240, 300}), 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        // The grid must ground four distinct elements of its profile and the circle one.
        makePart(c.bx, c.by, pattern(c.bx, c.by, c.points), buildtest::options({{"fixSketches", "1"}}));
        ASSERT_EQ(countOf(seFeatureS::kindE::pattern), 1);
        const seFeatureS& feature = model().features.back();
        ASSERT_EQ(feature.kind, seFeatureS::kindE::pattern);
        ASSERT_GE(feature.patternProfile, 0);
        const auto& fixed = model().profiles[size_t(feature.patternProfile)].fixed;
        EXPECT_EQ(fixed.size(), c.grounded);
        EXPECT_EQ(std::set<size_t>(fixed.begin(), fixed.end()).size(), c.grounded) << "each element once";
    }
}

TEST_F(patternTestC, PatternsThatWillNotBuildAreExpandedBeforeTheItems) {
    // A skew of 2e-6 shifts the third row by 2e-5 in x, the second case lifts the base 1e-7 off
    // the sketch plane, and the third has only two places; checkPatterns must expand every one of
    // them.
    const double skew = 2e-6;
    struct caseS {
        const char* what;
        std::string text;
    } cases[] = {
        {"skewed grid", pattern(5, 5, {{15, 5}, {25, 5}, {5 + 10 * skew, 15}, {15 + 10 * skew, 15}, {25 + 10 * skew, 15}})},
        {"base off the sketch plane", pattern(5, 5, {{15, 5}, {25, 5}}, "", 1e-7)},
        {"two places", pattern(5, 5, {{15, 5}})},
    };
    for (const auto& c : cases) {
        build("ITEMS { " + platedItems(5, 5) + c.text + " }");
        checkPatterns(m3dPartC(tree.getTreePtr(), 0));
        EXPECT_FALSE(hasPatternItem()) << c.what;
    }
}

TEST_F(patternTestC, RotationCentreOffTheDetectedCentreIsExpandedByTheHandler) {
    // The rotation centre is 0.001 off the ring's centre (15, 15), so no pattern call is made and
    // the six cutouts are C1 plus five copies.
    makePart(25, 15, pattern(25, 15, ring(15, 15, 10, {60, 120, 180, 240, 300}), "FPSKETCHROTCP { 15.001 15 }"));
    EXPECT_TRUE(callsOf(L"RectangularPatterns").empty());
    EXPECT_TRUE(callsOf(L"CircularPatterns").empty());
    EXPECT_TRUE(callsOf(L"Patterns").empty());
    EXPECT_EQ(countOf(seFeatureS::kindE::extrudedCutout), 6);
}

}  // namespace
