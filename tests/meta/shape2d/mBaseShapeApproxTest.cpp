// Approximation of shapes by lines, three-point arcs and full circles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shapeTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using shapetest::kPi;
using shapetest::pt;
using shapetest::samePoint;

namespace {

// Builds the text of an ICRV2D node with one POINT child per given point, in order; %g prints
// whole coordinates without decimals, so results compare against literal expected strings, and an
// empty list gives "ICRV2D { }".
std::string curveText(std::initializer_list<point2dS> points) {
    std::string text = "ICRV2D {";
    for (const point2dS& p : points) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, " POINT { %g %g }", p.x, p.y);
        text += buffer;
    }
    return text + " }";
}

// The nodes under node, at any depth.
int nodesBelow(metaTreePtrT node) {
    int n = 0;
    // Each child counts itself plus all of its descendants, recursively, so a leaf yields 0; the
    // tests compare this with the growth of liveNodes() to show that every created node lives
    // under the target.
    for (metaTreePtrT c = node.getFirstChild(); c; c = c.getNext()) n += 1 + nodesBelow(c);
    return n;
}

}  // namespace

// Five collinear points give one line over the first three and single lines for the last two;
// seven give one line over the first five and again two single lines, so in each expected text the
// last two spans stay unmerged.
TEST(ShapeApproximation, PolylinesBecomeLinesMergedOnlyWhileFourPointsRemain) {
    struct caseS {
        const char* name;
        std::string curve;
        const char* shapes;
    };
    // Each case pairs the curve text with the exact text expected under the target S; a curve with
    // one or no point adds nothing and leaves the bare "S".
    const caseS cases[] = {
        {"five on a line", curveText({pt(0, 0), pt(1, 0), pt(2, 0), pt(3, 0), pt(4, 0)}),
         "S { LINE { POINT { 0 0 } POINT { 2 0 } } LINE { POINT { 2 0 } POINT { 3 0 } } "
         "LINE { POINT { 3 0 } POINT { 4 0 } } }"},
        {"seven on a line", curveText({pt(0, 0), pt(1, 0), pt(2, 0), pt(3, 0), pt(4, 0), pt(5, 0), pt(6, 0)}),
         "S { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 0 } POINT { 5 0 } } "
         "LINE { POINT { 5 0 } POINT { 6 0 } } }"},
        {"an L", curveText({pt(0, 0), pt(1, 0), pt(2, 0), pt(2, 1), pt(2, 2)}),
         "S { LINE { POINT { 0 0 } POINT { 2 0 } } LINE { POINT { 2 0 } POINT { 2 1 } } "
         "LINE { POINT { 2 1 } POINT { 2 2 } } }"},
        {"two points", curveText({pt(0, 0), pt(1, 1)}), "S { LINE { POINT { 0 0 } POINT { 1 1 } } }"},
        // Three points on a circle still give two lines.
        {"three points", curveText({pt(1, 0), pt(0, 1), pt(-1, 0)}),
         "S { LINE { POINT { 1 0 } POINT { 0 1 } } LINE { POINT { 0 1 } POINT { -1 0 } } }"},
        {"one point", curveText({pt(1, 0)}), "S"},
        {"no point", "ICRV2D", "S"},
        // Coincident neighbours have no direction: they are neither merged
        // nor fitted, and give lines of length zero.
        {"a double start", curveText({pt(0, 0), pt(0, 0), pt(1, 0), pt(2, 0), pt(3, 0)}),
         "S { LINE { POINT { 0 0 } POINT { 0 0 } } LINE { POINT { 0 0 } POINT { 1 0 } } "
         "LINE { POINT { 1 0 } POINT { 2 0 } } LINE { POINT { 2 0 } POINT { 3 0 } } }"},
        {"a double inside", curveText({pt(0, 0), pt(1, 0), pt(1, 0), pt(2, 0), pt(3, 0), pt(4, 0)}),
         "S { LINE { POINT { 0 0 } POINT { 1 0 } } LINE { POINT { 1 0 } POINT { 1 0 } } "
         "LINE { POINT { 1 0 } POINT { 2 0 } } LINE { POINT { 2 0 } POINT { 3 0 } } "
         "LINE { POINT { 3 0 } POINT { 4 0 } } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC curve = parsed(c.curve.c_str());
        const std::string before = textOf(curve.getTreePtr());
        metaObjectC target = parsed("S");
        mBaseShapes2dC list(target.getTreePtr(), 0);
        // The tolerance is 0.01; the returned count must equal the children added to the target,
        // which started empty.
        int made = mBaseIntCrv2dC(curve.getTreePtr(), 0).approximateCurve(0.01, list);
        EXPECT_EQ(textOf(target.getTreePtr()), c.shapes);
        EXPECT_EQ(made, target.getChildCount());
        // The curve's own points are not touched.
        EXPECT_EQ(textOf(curve.getTreePtr()), before);
    }
}

TEST(ShapeApproximation, PolygonsOfCirclesAndArcsBecomeOneCircleOrOneArc) {
    // The closed polygon of a circle: one circle with its centre and radius.
    metaObjectC circle = parsed("CIRCLE { POINT { 2 -3 } RAD { 1.5 } }");
    // The target already holds a NAME child, so the key order and getLastChild checks show that
    // the new circle is appended after existing children.
    metaObjectC target = parsed("S { NAME { \"kept\" } }");
    mBaseShapes2dC list(target.getTreePtr(), 0);
    ASSERT_EQ(mBaseShape2dC(circle.getTreePtr(), 0).approximate(0.0, 1e-9, list), 1);
    ASSERT_EQ(childKeys(target), "NAME CIRCLE");
    mBaseCircle2dC made(target.getTreePtr().getLastChild(), 0);
    EXPECT_TRUE(samePoint(made.getCenter(), pt(2, -3), 1e-9));
    EXPECT_NEAR(made.getRadius(), 1.5, 1e-9);

    // A quarter arc: one arc through its start, the second polygon point and
    // its end.
    metaObjectC arc = parsed("ARC { POINT { 1 0 } POINT { 0.7071067811865476 0.7071067811865476 } POINT { 0 1 } }");
    point2dListT polygon;
    // With a step of 0.0 the quarter gives at least 19 points, as 5-degree spacing over 90 degrees
    // gives 90 / 5 + 1; polygon keeps those points for the exact comparisons below.
    ASSERT_GE(mBaseArc2dC(arc.getTreePtr(), 0).polygonize(polygon, 0.0), 19);
    metaObjectC arcTarget = parsed("S");
    mBaseShapes2dC arcList(arcTarget.getTreePtr(), 0);
    ASSERT_EQ(mBaseShape2dC(arc.getTreePtr(), 0).approximate(0.0, 1e-9, arcList), 1);
    ASSERT_EQ(childKeys(arcTarget), "ARC");
    mBaseArc2dC madeArc(arcTarget.getTreePtr().getFirstChild(), 0);
    // Tolerance 0: the arc's three points are exactly the polygon's first, second and last points.
    EXPECT_TRUE(samePoint(madeArc.getStartPoint(), polygon[0], 0));
    EXPECT_TRUE(samePoint(madeArc.getMidPoint(), polygon[1], 0));
    EXPECT_TRUE(samePoint(madeArc.getEndPoint(), polygon[polygon.size() - 1], 0));

    // An arc that runs into lines: the arc ends where the points leave its
    // circle.
    point2dListT semicircle;
    // At a step of 0.0 the semicircle's polygon runs from (1, 0) over (0, 1) to (-1, 0); appending
    // (-1, -1) and (-1, -2) leaves the circle, so the expected result is one arc ending at (-1, 0)
    // and one line per remaining span.
    mBaseArc2dC(parsed("ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }").getTreePtr(), 0).polygonize(semicircle, 0.0);
    metaObjectC mixed = parsed("ICRV2D");
    mBaseIntCrv2dC mixedCurve(mixed.getTreePtr(), 0);
    for (uint64_t i = 0; i < semicircle.size(); ++i) mixedCurve.pointList().appendPoint(semicircle[i]);
    mixedCurve.pointList().appendPoint(pt(-1, -1));
    mixedCurve.pointList().appendPoint(pt(-1, -2));
    metaObjectC mixedTarget = parsed("S");
    mBaseShapes2dC mixedList(mixedTarget.getTreePtr(), 0);
    // The step does not matter to a curve.
    EXPECT_EQ(mixedCurve.approximate(1.0, 1e-6, mixedList), 3);
    ASSERT_EQ(childKeys(mixedTarget), "ARC LINE LINE");
    mBaseArc2dC first(mixedTarget.getTreePtr().getFirstChild(), 0);
    EXPECT_TRUE(samePoint(first.getCenter(), pt(0, 0), 1e-9));
    EXPECT_TRUE(samePoint(first.getEndPoint(), pt(-1, 0), 1e-9));
    EXPECT_EQ(textOf(mixedTarget.getTreePtr().getLastChild()), "LINE { POINT { -1 -1 } POINT { -1 -2 } }");
}

TEST(ShapeApproximation, EveryShapeApproximatesItsPolygonAndNothingIsLeftBehind) {
    struct caseS {
        const char* text;
        const char* keys;  // of the shapes made
    };
    // SPOINT yields no shape, an ELLIPSE with equal radii becomes a CIRCLE, and the unregistered
    // BLOB yields nothing.
    const caseS cases[] = {
        {"LINE { POINT { 0 0 } POINT { 3 4 } }", "LINE"},
        {"SPOINT { POINT { 1 1 } }", ""},  // one point makes no shape
        {"ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 1 } RAD2 { 1 } }", "CIRCLE"},
        {"BLOB { POINT { 0 0 } POINT { 3 4 } }", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC shape = parsed(c.text);
        metaObjectC target = parsed("S");
        mBaseShapes2dC list(target.getTreePtr(), 0);
        int before = liveNodes();
        int made = mBaseShape2dC(shape.getTreePtr(), 0).approximate(0.0, 1e-9, list);
        EXPECT_EQ(childKeys(target), c.keys);
        EXPECT_EQ(made, target.getChildCount());
        // Only the new shapes remain: no temporary node is left behind.
        EXPECT_EQ(liveNodes() - before, nodesBelow(target.getTreePtr()));
    }

    // No target node: nothing is made, nothing leaks.
    metaObjectC line = parsed("LINE { POINT { 0 0 } POINT { 3 4 } }");
    // A default-constructed list wraps no node; both the shape and a default-constructed curve
    // must return 0 and leave the live node count unchanged.
    mBaseShapes2dC none;
    int before = liveNodes();
    EXPECT_EQ(mBaseShape2dC(line.getTreePtr(), 0).approximate(0.0, 0.01, none), 0);
    EXPECT_EQ(mBaseIntCrv2dC().approximateCurve(0.01, none), 0);
    EXPECT_EQ(liveNodes(), before);
}

TEST(ShapeApproximation, TheCircleFitRefusesLinesAndCoincidentPoints) {
    struct caseS {
        point2dS p0, p1, p2, p3;
        double tolerance;
        bool fits;
    };
    // The first three points of the top cases lie on the unit circle about the origin; (0, -1.1)
    // is 0.1 from it, so it fails at tolerance 0.01 and fits at 0.2.
    const caseS cases[] = {
        {pt(1, 0), pt(0, 1), pt(-1, 0), pt(0, -1), 1e-9, true},
        {pt(1, 0), pt(0, 1), pt(-1, 0), pt(0, -1.1), 0.01, false},
        {pt(1, 0), pt(0, 1), pt(-1, 0), pt(0, -1.1), 0.2, true},
        // Along one line in one direction, or back on it: no circle.
        {pt(0, 0), pt(1, 0), pt(2, 0), pt(3, 0), 1.0, false},
        {pt(0, 0), pt(1, 0), pt(-1, 0), pt(3, 0), 1.0, false},
        {pt(0, 0), pt(0, 0), pt(1, 1), pt(2, 0), 1.0, false},
        {pt(0, 0), pt(1, 1), pt(0, 0), pt(2, 0), 1.0, false},
        {pt(0, 0), pt(1, 1), pt(1, 1), pt(2, 0), 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p3.y) + " " + std::to_string(c.tolerance));
        EXPECT_EQ(c.p0.fitsCircle(c.p1, c.p2, c.p3, c.tolerance), c.fits);
    }
    // The centre is preset to (7, 7) so the check after the collinear call shows that a failed
    // circumCentre2d leaves its output untouched.
    point2dS centre = pt(7, 7);
    EXPECT_FALSE(circumCentre2d(pt(0, 0), pt(1, 1), pt(2, 2), centre));
    EXPECT_TRUE(samePoint(centre, pt(7, 7), 0));
    // (2, 0), (0, 2) and (-2, 0) lie on the circle of radius 2 about the origin.
    EXPECT_TRUE(circumCentre2d(pt(2, 0), pt(0, 2), pt(-2, 0), centre));
    EXPECT_TRUE(samePoint(centre, pt(0, 0), 1e-12));
}
