// Geometry of the curved shapes: the three-point arc's centre, angles,
// direction and polygon, circle and ellipse polygons, the ellipse's axis
// points, and the transformation of ellipses and ellipse arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shapeTestHelpers.h"

using metatest::parsed;
using metatest::textOf;
using shapetest::kPi;
using shapetest::samePoint;
using shapetest::pt;

namespace {

std::string arcText(point2dS s, point2dS m, point2dS e) {
    auto p = [](point2dS q) { return "POINT { " + std::to_string(q.x) + " " + std::to_string(q.y) + " } "; };
    return "ARC { " + p(s) + p(m) + p(e) + "}";
}

std::string ellipseArcText(double angle, double rad1, double rad2, double angle1, double angle2) {
    return "ELLIPSEARC { POINT { 1 2 } ANGLE { " + std::to_string(angle) + " } RAD1 { " + std::to_string(rad1) +
           " } RAD2 { " + std::to_string(rad2) + " } ANGLE1 { " + std::to_string(angle1) + " } ANGLE2 { " +
           std::to_string(angle2) + " } }";
}

matrix3x3S mirrorInY() {
    matrix3x3S m;
    m.m[4] = -1;
    return m;
}

// Every polygon point lies on the ellipse arc between the given parameter
// angles (degrees, counter-clockwise), centre (1, 2), axes along x and y.
::testing::AssertionResult coversParameters(const point2dListT& polygon, double rad1, double rad2, double from,
                                            double to) {
    for (uint64_t i = 0; i < polygon.size(); ++i) {
        double t = std::atan2((polygon[i].y - 2) / rad2, (polygon[i].x - 1) / rad1) * 180 / kPi;
        double offset = std::fmod(t - from + 720.0, 360.0);
        double sweep = std::fmod(to - from + 720.0, 360.0);
        if (offset > sweep + 1e-6 && offset < 360 - 1e-6)
            return ::testing::AssertionFailure() << "point " << i << " at parameter " << t;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ArcGeometry, CentreRadiusAnglesAndDirectionFollowFromTheThreePoints) {
    struct caseS {
        point2dS s, m, e;
        point2dS centre;
        double radius, startAngle, endAngle;
        bool clockwise;
        double sweep;
    };
    const caseS cases[] = {
        {pt(1, 0), pt(0, 1), pt(-1, 0), pt(0, 0), 1, 0, 180, false, 180},
        {pt(-1, 0), pt(0, 1), pt(1, 0), pt(0, 0), 1, 180, 0, true, 180},
        // Through the x axis: from 270 counter-clockwise over 0 to 90.
        {pt(2, -1), pt(3, 0), pt(2, 1), pt(2, 0), 1, 270, 90, false, 180},
        // Three quarters clockwise, starting in the first quadrant.
        {pt(0, 2), pt(-2, 0), pt(2, 0), pt(0, 0), 2, 90, 0, false, 270},
        {pt(2, 0), pt(-2, 0), pt(0, 2), pt(0, 0), 2, 0, 90, true, 270},
        // Points on one line: the centre is the origin.
        {pt(1, 1), pt(2, 2), pt(3, 3), pt(0, 0), std::sqrt(2.0), 45, 45, true, 0},
    };
    for (const auto& c : cases) {
        std::string text = arcText(c.s, c.m, c.e);
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text.c_str());
        mBaseArc2dC arc(tree.getTreePtr(), 0);
        EXPECT_TRUE(samePoint(arc.getCenter(), c.centre, 1e-12));
        EXPECT_NEAR(arc.getRadius(), c.radius, 1e-12);
        EXPECT_NEAR(arc.getStartAngle(), c.startAngle, 1e-9);
        EXPECT_NEAR(arc.getEndAngle(), c.endAngle, 1e-9);
        EXPECT_EQ(arc.isClockwise(), c.clockwise);
        EXPECT_NEAR(arc.getSweepAngle(), c.sweep, 1e-9);
        EXPECT_NEAR(arc.length(), c.radius * c.sweep / 180 * kPi, 1e-9);
        double from, to;
        arc.getSweepRange(from, to);
        EXPECT_GT(to, from);
        EXPECT_NEAR(to - from, c.sweep == 0 ? 360 : c.sweep, 1e-9);
    }
}

TEST(ArcGeometry, ThePolygonRunsFromStartToEndInStepsNoLargerThanTheStep) {
    struct caseS {
        point2dS s, m, e;
        double step;
        int points;
    };
    const caseS cases[] = {
        {pt(1, 0), pt(0, 1), pt(-1, 0), 0.0, 37},
        {pt(-1, 0), pt(0, 1), pt(1, 0), 0.0, 37},
        // 180 degrees in steps of at most 50: four spans.
        {pt(1, 0), pt(0, 1), pt(-1, 0), 50 * kPi / 180, 5},
        {pt(2, 0), pt(-2, 0), pt(0, 2), 0.0, 55},
    };
    for (const auto& c : cases) {
        std::string text = arcText(c.s, c.m, c.e);
        SCOPED_TRACE(text + " step " + std::to_string(c.step));
        metaObjectC tree = parsed(text.c_str());
        mBaseArc2dC arc(tree.getTreePtr(), 0);
        point2dListT polygon;
        polygon.pushBack(pt(99, 99));  // emptied first
        ASSERT_EQ(arc.polygonize(polygon, c.step), c.points);
        ASSERT_EQ(int(polygon.size()), c.points);
        EXPECT_TRUE(samePoint(polygon[0], c.s, 1e-12));
        EXPECT_TRUE(samePoint(polygon[polygon.size() - 1], c.e, 1e-12));
        // Equal spacing on the circle: every chord has the same length.
        double chord = pointDistance2d(polygon[0], polygon[1]);
        for (uint64_t i = 1; i < polygon.size(); ++i)
            EXPECT_NEAR(pointDistance2d(polygon[i - 1], polygon[i]), chord, 1e-12) << i;
        for (uint64_t i = 0; i < polygon.size(); ++i)
            EXPECT_NEAR(pointDistance2d(polygon[i], arc.getCenter()), arc.getRadius(), 1e-12) << i;
    }
}

TEST(ArcGeometry, AnArcWithoutSweepIsItsStartPointAndBadStepsGiveNoPolygon) {
    // Start and end at the same angle: nothing is swept.
    metaObjectC zero = parsed("ARC { POINT { 1 1 } POINT { 2 2 } POINT { 3 3 } }");
    mBaseArc2dC arc(zero.getTreePtr(), 0);
    point2dListT polygon;
    ASSERT_EQ(arc.polygonize(polygon, 0.0), 1);
    EXPECT_TRUE(samePoint(polygon[0], pt(1, 1), 0));
    EXPECT_EQ(arc.length(), 0.0);
    point2dS start, end;
    EXPECT_EQ(arc.getEndPoints(start, end), 1);

    // A step that is negative, not a number or far too fine makes no
    // polygon, rather than running without end.
    metaObjectC half = parsed("ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }");
    metaObjectC circle = parsed("CIRCLE { POINT { 0 0 } RAD { 1 } }");
    metaObjectC ellipse = parsed("ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 2 } RAD2 { 1 } }");
    for (double step : {-0.1, std::nan(""), 1e-12}) {
        SCOPED_TRACE(step);
        for (metaTreePtrT node : {half.getTreePtr(), circle.getTreePtr(), ellipse.getTreePtr()}) {
            polygon.pushBack(pt(1, 1));
            EXPECT_EQ(mBaseShape2dC(node, 0).polygonize(polygon, step), 0);
            EXPECT_EQ(polygon.size(), 0u);
        }
    }
}

TEST(CurveGeometry, CircleAndEllipsePolygonsCloseOnTheirFirstPoint) {
    metaObjectC circle = parsed("CIRCLE { POINT { 2 3 } RAD { 1 } }");
    point2dListT polygon;
    ASSERT_EQ(mBaseCircle2dC(circle.getTreePtr(), 0).polygonize(polygon, 0.0), 73);
    for (int i = 0; i < 72; ++i) {
        double a = i * 5 * kPi / 180;
        EXPECT_TRUE(samePoint(polygon[uint64_t(i)], pt(2 + std::cos(a), 3 + std::sin(a)), 1e-12)) << i;
    }
    EXPECT_TRUE(samePoint(polygon[72], polygon[0], 1e-12));

    // A step of 90 degrees: 0, 90, 180, 270 and the closing point.
    metaObjectC ellipse = parsed("ELLIPSE { POINT { 0 0 } ANGLE { 90 } RAD1 { 2 } RAD2 { 1 } }");
    mBaseEllipse2dC view(ellipse.getTreePtr(), 0);
    ASSERT_EQ(view.polygonize(polygon, kPi / 2), 5);
    const point2dS expected[] = {pt(0, 2), pt(-1, 0), pt(0, -2), pt(1, 0), pt(0, 2)};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(samePoint(polygon[uint64_t(i)], expected[i], 1e-12)) << i;

    point2dS first, second;
    view.getAxisPoints(first, second);
    EXPECT_TRUE(samePoint(first, pt(0, 2), 1e-12));
    EXPECT_TRUE(samePoint(second, pt(-1, 0), 1e-12));
    view.getAxisVectors(first, second);
    EXPECT_TRUE(samePoint(first, pt(0, 2), 1e-12));
    EXPECT_EQ(view.getRadiusRatio(), 2.0);
    view.setRad2(0);
    EXPECT_EQ(view.getRadiusRatio(), 0.0);
}

TEST(CurveGeometry, EllipseArcPolygonsKeepBothEnds) {
    struct caseS {
        double angle1, angle2, step;
        int points;
    };
    const caseS cases[] = {
        {0, 90, 0.0, 19},       // 0, 5, ..., 85 and the end
        {0, 100, kPi / 4, 3},   // 0, 45 and the end
        {300, 40, kPi / 4, 3},  // over 0: 300, 345 and the end at 400
        // A sweep not above the step: start and end alone.
        {10, 12, 0.0, 2},
        {40, 40, 0.0, 2},
    };
    for (const auto& c : cases) {
        std::string text = ellipseArcText(0, 2, 1, c.angle1, c.angle2);
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text.c_str());
        mBaseEllipseArc2dC arc(tree.getTreePtr(), 0);
        point2dListT polygon;
        ASSERT_EQ(arc.polygonize(polygon, c.step), c.points);
        point2dS start, end;
        arc.getArcEndPoints(start, end);
        EXPECT_TRUE(samePoint(polygon[0], start, 1e-12));
        EXPECT_TRUE(samePoint(polygon[polygon.size() - 1], end, 1e-12));
        EXPECT_TRUE(coversParameters(polygon, 2, 1, c.angle1, c.angle2));
        // The default end points read the polygon's ends.
        point2dS s, e;
        EXPECT_EQ(mBaseShape2dC(tree.getTreePtr(), 0).getEndPoints(s, e), 1);
        EXPECT_TRUE(samePoint(s, start, 1e-12));
    }
    metaObjectC over = parsed(ellipseArcText(0, 2, 1, 350, 10).c_str());
    EXPECT_NEAR(mBaseEllipseArc2dC(over.getTreePtr(), 0).getSweepAngle(), 20, 1e-12);
    metaObjectC remote = parsed(ellipseArcText(0, 2, 1, 1e6, 10).c_str());
    EXPECT_GE(mBaseEllipseArc2dC(remote.getTreePtr(), 0).getSweepAngle(), 0.0);
}

TEST(CurveGeometry, TransformingAnEllipseArcTurnsItsFrameAndFollowsItsEnds) {
    struct caseS {
        const char* name;
        matrix3x3S matrix;
        double angle;  // ANGLE before
        double angle1, angle2;
        double newAngle, newAngle1, newAngle2;
        point2dS newCentre;
    };
    matrix3x3S turn = matrix3x3S::rotation(30 * kPi / 180);
    const caseS cases[] = {
        // A translation brings the angles into [0, 360) and changes nothing else.
        {"translation", matrix3x3S::translation(4, -3), 370, -30, 60, 10, 330, 60, pt(5, -1)},
        {"rotation", turn, 350, 20, 100, 20, 20, 100, pt(1 * std::cos(kPi / 6) - 2 * std::sin(kPi / 6),
                                                            1 * std::sin(kPi / 6) + 2 * std::cos(kPi / 6))},
        // The mirror exchanges the ends: the first quadrant becomes the fourth.
        {"mirror", mirrorInY(), 0, 0, 90, 0, 270, 0, pt(1, -2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(ellipseArcText(c.angle, 2, 1, c.angle1, c.angle2).c_str());
        mBaseEllipseArc2dC arc(tree.getTreePtr(), 0);
        point2dS start, end;
        arc.getArcEndPoints(start, end);
        EXPECT_EQ(arc.transform(c.matrix), 1);
        EXPECT_NEAR(arc.getAngle(), c.newAngle, 1e-9);
        EXPECT_NEAR(arc.getAngle1(), c.newAngle1, 1e-9);
        EXPECT_NEAR(arc.getAngle2(), c.newAngle2, 1e-9);
        EXPECT_TRUE(samePoint(arc.getCenter(), c.newCentre, 1e-12));
        EXPECT_EQ(arc.getRad1(), 2.0);
        EXPECT_EQ(arc.getRad2(), 1.0);
        // The arc covers the image of what it covered: its ends are the
        // mapped ends (exchanged by the mirror).
        point2dS newStart, newEnd;
        arc.getArcEndPoints(newStart, newEnd);
        bool mirrors = c.matrix.linearDeterminant() < 0;
        EXPECT_TRUE(samePoint(mirrors ? newEnd : newStart, c.matrix.apply(start), 1e-9));
        EXPECT_TRUE(samePoint(mirrors ? newStart : newEnd, c.matrix.apply(end), 1e-9));
    }

    // Mirrored, the quarter runs from (1, 0) to (1, -2)... about its centre:
    // every point of its polygon lies in the fourth quadrant.
    metaObjectC quarter = parsed(ellipseArcText(0, 2, 1, 0, 90).c_str());
    mBaseEllipseArc2dC mirrored(quarter.getTreePtr(), 0);
    mirrored.transform(mirrorInY());
    point2dListT polygon;
    ASSERT_GT(mirrored.polygonize(polygon, 0.0), 2);
    for (uint64_t i = 0; i < polygon.size(); ++i) {
        EXPECT_GE(polygon[i].x - 1, -1e-12) << i;
        EXPECT_LE(polygon[i].y + 2, 1e-12) << i;
    }
}

TEST(CurveGeometry, EllipsesWithAZeroSemiAxisTransformWithoutDividingByIt) {
    struct caseS {
        double rad1, rad2;
        matrix3x3S matrix;
        double newAngle, newAngle1, newAngle2;
    };
    const caseS cases[] = {
        {2, 0, matrix3x3S::rotation(kPi / 2), 120, 10, 50},
        {0, 1, matrix3x3S::rotation(kPi / 2), 120, 10, 50},
        {0, 0, matrix3x3S::translation(1, 1), 30, 10, 50},
        // Mirrored, the parameters are negated and exchanged.
        {2, 0, mirrorInY(), 330, 310, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rad1) + " " + std::to_string(c.rad2));
        metaObjectC tree = parsed(ellipseArcText(30, c.rad1, c.rad2, 10, 50).c_str());
        mBaseEllipseArc2dC arc(tree.getTreePtr(), 0);
        EXPECT_EQ(arc.transform(c.matrix), 1);
        EXPECT_NEAR(arc.getAngle(), c.newAngle, 1e-9);
        EXPECT_NEAR(arc.getAngle1(), c.newAngle1, 1e-9);
        EXPECT_NEAR(arc.getAngle2(), c.newAngle2, 1e-9);
        point2dListT polygon;
        arc.polygonize(polygon, 0.0);
        for (uint64_t i = 0; i < polygon.size(); ++i) EXPECT_FALSE(std::isnan(polygon[i].x) || std::isnan(polygon[i].y));
    }
}

TEST(CurveGeometry, EllipseTransformTurnsTheAxisAndKeepsTheRadii) {
    metaObjectC tree = parsed("ELLIPSE { POINT { 1 0 } ANGLE { 0 } RAD1 { 2 } RAD2 { 1 } }");
    mBaseEllipse2dC ellipse(tree.getTreePtr(), 0);
    matrix3x3S turn = matrix3x3S::rotation(kPi / 2);
    EXPECT_EQ(ellipse.transform(turn), 1);
    EXPECT_TRUE(samePoint(ellipse.getCenter(), pt(0, 1), 1e-12));
    EXPECT_NEAR(ellipse.getAngle(), 90, 1e-9);

    // A scaling matrix moves the centre and keeps both radii; scale(2)
    // doubles them.
    matrix3x3S twice;
    twice.m[0] = twice.m[4] = 2;
    EXPECT_EQ(ellipse.transform(twice), 1);
    EXPECT_TRUE(samePoint(ellipse.getCenter(), pt(0, 2), 1e-12));
    EXPECT_NEAR(ellipse.getAngle(), 90, 1e-9);
    EXPECT_EQ(ellipse.getRad1(), 2.0);
    EXPECT_EQ(ellipse.getRad2(), 1.0);
    ellipse.scale(2);
    EXPECT_EQ(ellipse.getRad1(), 4.0);
    EXPECT_EQ(ellipse.getRad2(), 2.0);
    EXPECT_NEAR(ellipse.getAngle(), 90, 1e-9);

    // The 2x2 matrices: zero, identity and a rotation by degrees.
    EXPECT_TRUE(samePoint(matrix2x2Zero().apply(pt(3, 4)), pt(0, 0), 0));
    EXPECT_TRUE(samePoint(matrix2x2Identity().apply(pt(3, 4)), pt(3, 4), 0));
    EXPECT_TRUE(samePoint(matrix2x2Rotation(90).apply(pt(3, 4)), pt(-4, 3), 1e-12));
}
