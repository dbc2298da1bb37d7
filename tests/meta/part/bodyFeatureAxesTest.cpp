// The axes of body features: the revolve axis of a revolved profile, the
// axes of an extrusion's circular loops, the parallelism tests and the
// collection of the axes of a part's items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "metaTestHelpers.h"

using metatest::parsed;

namespace {

// Sketch frame: X along part x, Y along part z, normal along -y, origin
// (5, 0, 0); a sketch point (x, y) lies at (5 + x, 0, y).
const char* const kUprightMat = "MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 5 0 0 1 }";
// Sketch frame: the part's XY plane lifted to z = 2.
const char* const kLiftedMat = "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 2 1 }";

const char* const kRectangle =
    "LOOP { LINE { POINT { 10 0 } POINT { 20 0 } } LINE { POINT { 20 0 } POINT { 20 30 } } "
    "LINE { POINT { 20 30 } POINT { 10 30 } } LINE { POINT { 10 30 } POINT { 10 0 } } }";
const char* const kYAxis = "CENTER { POINT { 0 0 } POINT { 0 1 } }";
const char* const kTwoCircles =
    "LOOP { CIRCLE { POINT { 0 0 } RAD { 5 } } } LOOP { CIRCLE { POINT { 10 0 } RAD { 1 } } }";

// ITEMS with the sketch "S" (its content given) and a body feature of the
// key and TYP that uses it, with the PARAM given.
std::string itemsWith(const std::string& sketch, const char* featureKey, const char* type,
                      const char* param = "PARAM { 360 0 0 }") {
    return std::string("ITEMS { SKETCH { NAME { \"S\" } ") + sketch + " } " + featureKey +
           " { NAME { \"F\" } TYP { " + type + " } USED { \"S\" } " + param + " } }";
}

struct axisS {
    std::vector<double> start, end;
    double diameter;
};

// The records that slot 2 of a plain feature view appends for the item.
std::vector<featureAxisS> axesOf(metaTreePtrT item) {
    featureAxisListT axes;
    unsigned count = m3dFeatGenC(item, 0).getAxes(axes);
    EXPECT_EQ(count, unsigned(axes.size()));
    std::vector<featureAxisS> out;
    for (uint64_t i = 0; i < axes.size(); ++i) out.push_back(axes[i]);
    return out;
}

void expectAxis(const featureAxisS& axis, const axisS& expected) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(axis.startPoint[i], expected.start[i], 1e-9) << "start " << i;
        EXPECT_NEAR(axis.endPoint[i], expected.end[i], 1e-9) << "end " << i;
    }
    EXPECT_NEAR(axis.diameter, expected.diameter, 1e-9);
    EXPECT_EQ(axis.alignment, 0);
    EXPECT_EQ(axis.documentNumber, 0);
}

}  // namespace

TEST(BodyFeatureAxes, TheRevolveAxisSpansTheProfileAlongTheCentreLine) {
    metaObjectC tree = parsed(itemsWith(std::string(kUprightMat) + " " + kRectangle + " " + kYAxis, "BASE", "ROTATE")
                                  .c_str());
    // The diagonals project to equal lengths: the second pair wins, from
    // the foot of (10, 30) to that of (20, 0), i.e. (0, 30) to (0, 0); the
    // farthest corner lies 20 from the axis.
    std::vector<featureAxisS> axes = axesOf(tree.getChildAt(1));
    ASSERT_EQ(axes.size(), 1u);
    expectAxis(axes[0], {{5, 0, 30}, {5, 0, 0}, 40});

    double start[3], end[3], diameter = 0;
    EXPECT_TRUE(m3dFeatRotateC(tree.getChildAt(1), 0).getRevolveAxis(start, end, diameter));
    EXPECT_EQ(diameter, 40.0);

    // Records already in the list are counted, not touched.
    featureAxisListT list;
    featureAxisS earlier;
    earlier.documentNumber = 9;
    list.pushBack(earlier);
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(1), 0).getAxes(list), 2u);
    EXPECT_EQ(list[0].documentNumber, 9);
    EXPECT_EQ(list[1].documentNumber, 0);

    // A default record: zero points, alignment 0, no document, no diameter.
    featureAxisS fresh;
    EXPECT_EQ(fresh.documentNumber, -1);
    EXPECT_EQ(fresh.diameter, 0.0);
    EXPECT_EQ(fresh.alignment, 0);
}

TEST(BodyFeatureAxes, ARevolvedProfileGivesAnAxisOnlyWithASketchAndAUsableCentreLine) {
    struct caseS {
        const char* name;
        std::string items;
        bool hasAxis;
        axisS axis;
    };
    const std::string yAxis = kYAxis;
    const caseS cases[] = {
        // An arc and its diameter on the centre line: revolved, a ball; the
        // axis is the builder's to derive, so no record.
        {"half disc",
         itemsWith("LOOP { ARC { POINT { 0 -5 } POINT { 5 0 } POINT { 0 5 } } LINE { POINT { 0 5 } POINT { 0 -5 } } } " +
                       yAxis,
                   "BASE", "ROTATE"),
         false, {}},
        {"half disc, arc second",
         itemsWith("LOOP { LINE { POINT { 0 5 } POINT { 0 -5 } } ARC { POINT { 0 -5 } POINT { 5 0 } POINT { 0 5 } } } " +
                       yAxis,
                   "BASE", "ROTATE"),
         false, {}},
        // An arc away from the axis is no half disc.
        {"arc beside the axis",
         itemsWith("LOOP { ARC { POINT { 10 -5 } POINT { 15 0 } POINT { 10 5 } } LINE { POINT { 10 5 } POINT { 10 -5 } } } " +
                       yAxis,
                   "CUT", "ROTATE"),
         true, {{0, 5, 0}, {0, -5, 0}, 30}},
        {"quarter disc",
         itemsWith("LOOP { LINE { POINT { 0 0 } POINT { 5 0 } } ARC { POINT { 5 0 } POINT { 3.5355339 3.5355339 } "
                   "POINT { 0 5 } } LINE { POINT { 0 5 } POINT { 0 0 } } } " +
                       yAxis,
                   "BASE", "ROTATE"),
         true, {{0, 5, 0}, {0, 0, 0}, 10}},
        {"no centre line", itemsWith(kRectangle, "BASE", "ROTATE"), false, {}},
        // Both points the same: no direction to project on, and no record
        // with numbers that are none.
        {"degenerate centre line", itemsWith(std::string(kRectangle) + " CENTER { POINT { 3 3 } POINT { 3 3 } }",
                                             "BASE", "ROTATE"),
         false, {}},
        {"centre line without points", itemsWith(std::string(kRectangle) + " CENTER", "BASE", "ROTATE"), false, {}},
        // The profile named by USED is a plane, not a sketch.
        {"profile is no sketch",
         "ITEMS { PLANE { NAME { \"S\" } " + yAxis + " " + kRectangle +
             " } BASE { NAME { \"F\" } TYP { ROTATE } USED { \"S\" } } }",
         false, {}},
        {"profile missing", "ITEMS { BASE { NAME { \"F\" } TYP { ROTATE } USED { \"none\" } } CUT { } }", false, {}},
        // Neither ROTATE nor EXTRUDE.
        {"other type", itemsWith(std::string(kRectangle) + " " + yAxis, "BASE", "SWEEP"), false, {}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(c.items.c_str());
        std::vector<featureAxisS> axes = axesOf(tree.getChildAt(1));
        ASSERT_EQ(axes.size(), c.hasAxis ? 1u : 0u);
        if (c.hasAxis) expectAxis(axes[0], c.axis);
    }
}

TEST(BodyFeatureAxes, AnExtrusionHasOneAxisPerCircularLoopAlongItsExtent) {
    const std::string lifted = kLiftedMat;
    struct caseS {
        const char* name;
        std::string items;
        std::vector<axisS> axes;
    };
    const caseS cases[] = {
        {"two circles", itemsWith(lifted + " " + kTwoCircles, "BASE", "EXTRUDE", "PARAM { 5 0 0 }"),
         {{{0, 0, 2}, {0, 0, 7}, 10}, {{10, 0, 2}, {10, 0, 7}, 2}}},
        // The first of several loops of a cut is its outline.
        {"cut with two circles", itemsWith(lifted + " " + kTwoCircles, "CUT", "EXTRUDE", "PARAM { 5 0 0 }"),
         {{{10, 0, 2}, {10, 0, 7}, 2}}},
        {"cut with one circle",
         itemsWith(lifted + " LOOP { CIRCLE { POINT { 1 1 } RAD { 2 } } }", "CUT", "EXTRUDE", "PARAM { 5 0 0 }"),
         {{{1, 1, 2}, {1, 1, 7}, 4}}},
        {"both sides", itemsWith(lifted + " LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }", "BASE", "EXTRUDE",
                                 "PARAM { 5 0 1 }"),
         {{{0, 0, -3}, {0, 0, 7}, 2}}},
        {"against the normal", itemsWith(lifted + " LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }", "BASE", "EXTRUDE",
                                         "PARAM { 5 1 0 }"),
         {{{0, 0, 2}, {0, 0, -3}, 2}}},
        // Two values: the mode flags are not read.
        {"two values", itemsWith(lifted + " LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }", "BASE", "EXTRUDE",
                                 "PARAM { 5 1 }"),
         {{{0, 0, 2}, {0, 0, 7}, 2}}},
        // A circle of two arcs is two shapes: no record.
        {"two arcs",
         itemsWith(lifted + " LOOP { ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } } ARC { POINT { -1 0 } "
                            "POINT { 0 -1 } POINT { 1 0 } } }",
                   "BASE", "EXTRUDE", "PARAM { 5 0 0 }"),
         {}},
        {"circle and line",
         itemsWith(lifted + " LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } LINE { POINT { 0 0 } POINT { 1 0 } } }", "BASE",
                   "EXTRUDE", "PARAM { 5 0 0 }"),
         {}},
        {"rectangle", itemsWith(lifted + " " + kRectangle, "BASE", "EXTRUDE", "PARAM { 5 0 0 }"), {}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(c.items.c_str());
        std::vector<featureAxisS> axes = axesOf(tree.getChildAt(1));
        ASSERT_EQ(axes.size(), c.axes.size());
        for (std::size_t i = 0; i < axes.size(); ++i) expectAxis(axes[i], c.axes[i]);
    }
}

TEST(BodyFeatureAxes, TheAxisIsParallelForTheCentreLineOrForTheNormalOfACircularProfile) {
    const std::string upright = kUprightMat, lifted = kLiftedMat;
    const std::string rectangleOnAxis = upright + " " + kRectangle + " " + kYAxis;
    const std::string circle = lifted + " LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }";
    const std::string twoArcs = lifted +
                                " LOOP { ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } } ARC { POINT { -1 0 } "
                                "POINT { 0 -1 } POINT { 1 0 } } }";
    struct caseS {
        const char* name;
        std::string items;
        double vector[3];
        bool parallel;
    };
    const caseS cases[] = {
        // The centre line runs along sketch y, which is part z.
        {"revolve, along the axis", itemsWith(rectangleOnAxis, "BASE", "ROTATE"), {0, 0, 2}, true},
        {"revolve, against it", itemsWith(rectangleOnAxis, "CUT", "ROTATE"), {0, 0, -1}, true},
        {"revolve, across it", itemsWith(rectangleOnAxis, "BASE", "ROTATE"), {0, 1, 0}, false},
        // Without a centre line the direction is zero: parallel to all.
        {"revolve without centre line", itemsWith(upright + " " + kRectangle, "BASE", "ROTATE"), {1, 2, 3}, true},
        {"revolve with degenerate centre line",
         itemsWith(upright + " " + kRectangle + " CENTER { POINT { 3 3 } POINT { 3 3 } }", "BASE", "ROTATE"),
         {1, 2, 3}, true},
        {"extrude, circle along the normal", itemsWith(circle, "BASE", "EXTRUDE"), {0, 0, -4}, true},
        {"extrude, circle across the normal", itemsWith(circle, "BASE", "EXTRUDE"), {1, 0, 0}, false},
        {"extrude, two arcs along the normal", itemsWith(twoArcs, "CUT", "EXTRUDE"), {0, 0, 1}, true},
        {"extrude, two circles", itemsWith(lifted + " " + kTwoCircles, "BASE", "EXTRUDE"), {0, 0, 1}, false},
        {"extrude, rectangle", itemsWith(lifted + " " + kRectangle, "BASE", "EXTRUDE"), {0, 0, 1}, false},
        {"other type", itemsWith(circle, "BASE", "SWEEP"), {0, 0, 1}, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(c.items.c_str());
        EXPECT_EQ(m3dFeatGenC(tree.getChildAt(1), 0).isAxisParallel(c.vector), c.parallel);
    }
    // Items of other kinds answer the default.
    metaObjectC other = parsed("ITEMS { FOEFEAT { TYP { ROTATE } } PLANE { TYP { XY } } }");
    const double z[3] = {0, 0, 1};
    EXPECT_FALSE(m3dFeatGenC(other.getChildAt(0), 0).isAxisParallel(z));
    EXPECT_FALSE(m3dFeatGenC(other.getChildAt(1), 0).isAxisParallel(z));
}

TEST(BodyFeatureAxes, TwoDirectionsAreParallelWithinTheToleranceAndAZeroVectorIsParallelToAll) {
    struct caseS {
        double a[3], b[3];
        bool parallel;
    };
    const caseS cases[] = {
        {{0, 0, 1}, {0, 0, -3}, true},
        {{0, 0, 1}, {0, 1e-4, 1}, false},
        {{1, 2, 3}, {2, 4, 6}, true},
        {{1, 0, 0}, {0, 1, 0}, false},
        {{0, 0, 0}, {0, 1, 0}, true},
        {{1, 1, 1}, {0, 0, 0}, true},
        // Lengths whose squares leave the range of doubles.
        {{0, 1e200, 1e200}, {0, 1, 1}, true},
        {{0, 0, 1e-300}, {0, 0, 5}, true},
        {{1e300, 0, 0}, {0, 1e300, 0}, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::to_string(c.a[0]) + " " + std::to_string(c.a[1]) + " " + std::to_string(c.a[2]) + " / " +
                     std::to_string(c.b[0]) + " " + std::to_string(c.b[1]) + " " + std::to_string(c.b[2]));
        EXPECT_EQ(vectorsParallel(c.a, c.b), c.parallel);
        EXPECT_EQ(vectorsParallel(c.b, c.a), c.parallel);
    }
}

TEST(BodyFeatureAxes, APartsItemsCollectTheAxesOfEveryBodyInItemOrder) {
    std::string items = std::string("ITEMS { PLANE { NAME { \"Plane XY\" } TYP { XY } } ") + "SKETCH { NAME { \"R\" } " +
                        kUprightMat + " " + kRectangle + " " + kYAxis + " } " +
                        "BASE { NAME { \"B\" } TYP { ROTATE } USED { \"R\" } } " + "SKETCH { NAME { \"C\" } " +
                        kLiftedMat + " " + kTwoCircles + " } " +
                        "CUT { NAME { \"H\" } TYP { EXTRUDE } USED { \"C\" } PARAM { 5 0 0 } } }";
    metaObjectC tree = parsed(items.c_str());
    featureAxisListT axes;
    EXPECT_EQ(m3dPartItemsC(tree.getTreePtr(), 0).getAxes(axes), 2u);
    ASSERT_EQ(axes.size(), 2u);
    expectAxis(axes[0], {{5, 0, 30}, {5, 0, 0}, 40});
    expectAxis(axes[1], {{10, 0, 2}, {10, 0, 7}, 2});
}
