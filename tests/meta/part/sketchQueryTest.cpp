// Sketch geometry queries: the single-circle profile, lines on the centre
// line, the box of the loops and the lists and counts of sketch shapes.
#include <gtest/gtest.h>

#include <string>

#include "m3dSketchShapes.h"
#include "shapeTestHelpers.h"

using metatest::parsed;
using shapetest::pt;
using shapetest::samePoint;

namespace {

// Wraps shape text in a SKETCH root so that each case lists only its content.
std::string sketchWith(const std::string& content) { return "SKETCH { " + content + " }"; }

// These are the two halves of the unit circle at the origin, the same pair that splitFullCircles
// produces from a full circle.
const char* const kUpperArc = "ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }";
const char* const kLowerArc = "ARC { POINT { -1 0 } POINT { 0 -1 } POINT { 1 0 } }";

}  // namespace

// Only one loop passes, holding either one circle or two arcs with the same centre and the same
// radius. Centres 2e-6 apart, equal centres with radii 1 and 2, and arcs through three collinear
// points are all rejected.
TEST(SketchQueries, ASingleCircleProfileIsOneLoopOfACircleOrOfTwoArcsOfOneCircle) {
    struct caseS {
        const char* what;
        std::string text;
        int expected;
        point2dS centre;
        double radius;
    };
    const caseS cases[] = {
        {"circle", sketchWith("LOOP { CIRCLE { POINT { 2 3 } RAD { 1.5 } } }"), 1, pt(2, 3), 1.5},
        {"two half arcs", sketchWith(std::string("LOOP { ") + kUpperArc + " " + kLowerArc + " }"), 1, pt(0, 0), 1},
        {"two loops", sketchWith("LOOP { CIRCLE { POINT { 2 3 } RAD { 1 } } } LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }"),
         0, {}, 0},
        {"no loop", sketchWith("CENTER"), 0, {}, 0},
        {"centres 2e-6 apart",
         sketchWith(std::string("LOOP { ") + kUpperArc +
                    " ARC { POINT { -0.999998 0 } POINT { 0.000002 -1 } POINT { 1.000002 0 } } }"),
         0, {}, 0},
        // One centre, different radii: two circles, not one.
        {"concentric arcs", sketchWith(std::string("LOOP { ") + kUpperArc + " ARC { POINT { -2 0 } POINT { 0 -2 } POINT { 2 0 } } }"),
         0, {}, 0},
        {"one arc", sketchWith(std::string("LOOP { ") + kUpperArc + " }"), 0, {}, 0},
        {"one line", sketchWith("LOOP { LINE { POINT { 0 0 } POINT { 1 0 } } }"), 0, {}, 0},
        {"arc and line", sketchWith(std::string("LOOP { ") + kUpperArc + " LINE { POINT { -1 0 } POINT { 1 0 } } }"), 0,
         {}, 0},
        {"two degenerate arcs",
         sketchWith("LOOP { ARC { POINT { 0 0 } POINT { 1 0 } POINT { 2 0 } } ARC { POINT { 2 0 } POINT { 1 0 } POINT { 0 0 } } }"),
         0, {}, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed(c.text.c_str());
        m3dSketchBaseC sketch(tree.getTreePtr(), 0);
        // The sentinel value -7 shows whether a failing call leaves its outputs as they were.
        point2dS centre = pt(-7, -7);
        double radius = -7;
        EXPECT_EQ(getSingleCircleProfile(sketch, &centre, &radius), c.expected);
        // Null output pointers are accepted and give the same result.
        EXPECT_EQ(getSingleCircleProfile(sketch, nullptr, nullptr), c.expected);
        if (c.expected) {
            EXPECT_TRUE(samePoint(centre, c.centre));
            EXPECT_NEAR(radius, c.radius, 1e-12);
            double xy[2] = {0, 0}, r = 0;
            // The member isCircularProfile must agree with the free function on the centre.
            EXPECT_EQ(sketch.isCircularProfile(xy, &r), 1);
            EXPECT_TRUE(samePoint(pt(xy[0], xy[1]), c.centre));
        } else {
            EXPECT_TRUE(samePoint(centre, pt(-7, -7), 0));  // untouched
            EXPECT_EQ(radius, -7);
        }
    }
}

// In every case the centre line runs along y = 0. A line at y = 1e-8 still counts and one at y =
// 2e-8 does not. The line (5,0)-(-2,0) runs the other way from a point on the axis and still
// counts.
TEST(SketchQueries, ALineLiesOnTheCentreLineWhenParallelAndItsStartIsWithin1e8) {
    struct caseS {
        const char* what;
        const char* line;
        bool expected;
    };
    const caseS cases[] = {
        {"on it", "LINE { POINT { 2 0 } POINT { 3 0 } }", true},
        {"1e-8 away", "LINE { POINT { 3 0.00000001 } POINT { 5 0.00000001 } }", true},
        {"2e-8 away", "LINE { POINT { 3 0.00000002 } POINT { 5 0.00000002 } }", false},
        {"antiparallel from a point on it", "LINE { POINT { 5 0 } POINT { -2 0 } }", true},
        {"crossing it", "LINE { POINT { 1 0 } POINT { 2 1 } }", false},
        {"parallel elsewhere", "LINE { POINT { 0 1 } POINT { 1 1 } }", false},
    };
    // All case lines go into one loop in case order, so the index of a case equals the index of
    // its child. The ARC at the end shows that getLinesOnCenterLine returns only lines.
    std::string loop;
    for (const caseS& c : cases) loop += std::string(c.line) + " ";
    metaObjectC tree = parsed(sketchWith("CENTER { POINT { 0 0 } POINT { 10 0 } } LOOP { " + loop +
                                         "ARC { POINT { 0 0 } POINT { 1 1 } POINT { 2 0 } } }")
                                  .c_str());
    m3dSketchBaseC sketch(tree.getTreePtr(), 0);
    m3dLoopC shapes = sketch.getLoop(0);
    std::vector<metaTreePtrT> expectedOn;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].what);
        m3dLineC line(shapes.getChildAt(i), 0);
        EXPECT_EQ(isLineOnCenterLine(sketch, line), cases[i].expected);
        if (cases[i].expected) expectedOn.push_back(line.getTreePtr());
    }
    // The list must keep the loop order of the matching lines.
    m3dLineListT on = getLinesOnCenterLine(sketch);
    ASSERT_EQ(on.size(), expectedOn.size());
    for (size_t i = 0; i < expectedOn.size(); ++i) EXPECT_EQ(on[i].getTreePtr(), expectedOn[i]);

    // Without a centre line nothing lies on it, and nothing is created.
    metaObjectC plain = parsed("SKETCH { LOOP { LINE { POINT { 0 0 } POINT { 1 0 } } } }");
    m3dSketchBaseC none(plain.getTreePtr(), 0);
    m3dLineC line(none.getLoop(0).getChildAt(0), 0);
    EXPECT_FALSE(isLineOnCenterLine(none, line));
    EXPECT_EQ(getLinesOnCenterLine(none).size(), 0u);
    EXPECT_FALSE(none.hasCenterLine());
    // The vectors (1,1) and (-2,-2) point in opposite directions and still count as parallel. The
    // zero vector (0,0) is not parallel to (1,0).
    EXPECT_TRUE(isParallel2d(pt(1, 1), pt(-2, -2)));
    EXPECT_FALSE(isParallel2d(pt(0, 0), pt(1, 0)));
}

// The result counts the LOOP children, including empty ones, while only loops that have a box
// widen it. The line (0,0)-(2,1) and the circle at (5,5) with radius 1 give the box (0,0) to
// (6,6). With only an empty loop, the box stays at its start value, min (1e10,1e10) and max
// (-1e10,-1e10), so min lies above max.
TEST(SketchQueries, TheSketchBoxSpansTheLoopsThatHaveABox) {
    struct caseS {
        const char* what;
        std::string content;
        int loops;
        point2dS min, max;
    };
    const caseS cases[] = {
        {"two loops", "LOOP { LINE { POINT { 0 0 } POINT { 2 1 } } } LOOP { CIRCLE { POINT { 5 5 } RAD { 1 } } }", 2,
         pt(0, 0), pt(6, 6)},
        // An empty loop (or one without a shape class) adds nothing instead
        // of blowing the box up to +-1e10.
        {"with an empty loop", "LOOP LOOP { LINE { POINT { 0 0 } POINT { 2 1 } } } LOOP { BLOB { POINT { 9 9 } } }", 3,
         pt(0, 0), pt(2, 1)},
        {"only an empty loop", "LOOP", 1, pt(1e10, 1e10), pt(-1e10, -1e10)},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed(sketchWith(c.content).c_str());
        m3dSketchBaseC sketch(tree.getTreePtr(), 0);
        point2dS min, max;
        EXPECT_EQ(getSketchBoundingBox(sketch, min, max), c.loops);
        EXPECT_TRUE(samePoint(min, c.min));
        EXPECT_TRUE(samePoint(max, c.max));
    }
    metaObjectC tree = parsed("SKETCH { CENTER }");
    point2dS min = pt(3, 3), max = pt(4, 4);
    // With no loop the call returns 0 and leaves min and max as they were.
    EXPECT_EQ(getSketchBoundingBox(m3dSketchBaseC(tree.getTreePtr(), 0), min, max), 0);
    EXPECT_TRUE(samePoint(min, pt(3, 3), 0));
    double lo[2] = {3, 3}, hi[2] = {4, 4};
    EXPECT_EQ(m3dSketchBaseC(tree.getTreePtr(), 0).getLoopsBoundingBox(lo, hi), 0);
    EXPECT_EQ(lo[0], 3.0);
}

// The collected keys are LINE and ARC from the first loop, nothing from the empty loop, CIRCLE,
// then CENTER. The LINE inside SKETCHSHAPECOL is not collected. countSketchShapes gives 3 because
// the centre line is left out.
TEST(SketchQueries, CollectedShapesAreTheLoopShapesInOrderThenTheCentreLine) {
    metaObjectC tree = parsed(
        "SKETCH { MAT { 0 1 0 0 -1 0 0 0 0 0 1 0 10 0 5 1 } CENTER { POINT { 1 0 } POINT { 1 2 } } "
        "LOOP { LINE ARC } LOOP LOOP { CIRCLE } SKETCHSHAPECOL { LINE } }");
    m3dSketchBaseC sketch(tree.getTreePtr(), 0);
    mBaseShape2dListT shapes;
    // The list starts with a dummy shape, so a count of 4 shows that collectSketchShapes empties
    // the list before filling it.
    shapes.pushBack(mBaseShape2dC(tree.getTreePtr(), 0));  // emptied first
    EXPECT_EQ(collectSketchShapes(sketch, shapes), 4);
    const char* const keys[] = {"LINE", "ARC", "CIRCLE", "CENTER"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shapes[i].getKey().toStdString(), keys[i]);
    EXPECT_EQ(countSketchShapes(sketch), 3);

    // The centre line in part space: (x, y, 0, 1) times the placement.
    double start[3], end[3];
    // MAT is taken row by row, with its translation (10,0,5) in the last row. For the start point
    // (1,0): x = 1*0 + 0*(-1) + 10 = 10, y = 1*1 + 0*0 = 1, z = 5. For the end point (1,2): x = -2
    // + 10 = 8 and y = 1.
    ASSERT_EQ(sketch.getCenterLine3d(start, end), 1);
    EXPECT_EQ(start[0], 10.0);
    EXPECT_EQ(start[1], 1.0);
    EXPECT_EQ(start[2], 5.0);
    EXPECT_EQ(end[0], 8.0);
    EXPECT_EQ(end[1], 1.0);
}
