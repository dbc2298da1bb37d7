// The 2D base shapes: dispatch by node key, the simple operations of each
// class, the node layout they read and write, and per-thread prototypes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "shapeTestHelpers.h"

using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using shapetest::kPi;
using shapetest::samePoint;
using shapetest::pt;

namespace {

// A 3-4-5 triangle's sides, so the length is exactly 5 and the box runs from (0, 0) to (3, 4).
const char* const kLine = "LINE { POINT { 0 0 } POINT { 3 4 } }";
// The upper half of the unit circle, run counter-clockwise from (1, 0) through (0, 1): length pi,
// box (-1, 0) to (1, 1).
const char* const kArc = "ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }";
// Centre (2, 3) with radius 1 gives the box (1, 2) to (3, 4), and the point at angle 0 is (3, 3).
const char* const kCircle = "CIRCLE { POINT { 2 3 } RAD { 1 } }";
// Axes of 2 and 1 along the x axis, so the box is (-2, -1) to (2, 1).
const char* const kEllipse = "ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 2 } RAD2 { 1 } }";
// The quarter from 0 to 90 degrees runs from (2, 0) to (0, 1), which bounds the box (0, 0) to (2,
// 1).
const char* const kEllipseArc =
    "ELLIPSEARC { POINT { 0 0 } ANGLE { 0 } RAD1 { 2 } RAD2 { 1 } ANGLE1 { 0 } ANGLE2 { 90 } }";
// The box of a curve is the min and max of its three points, (0, -1) to (4, 2), and its polygon is
// those three points.
const char* const kCurve = "ICRV2D { POINT { 0 0 } POINT { 1 2 } POINT { 4 -1 } }";
const char* const kPoint = "SPOINT { POINT { 5 -1 } }";

}  // namespace

// Each case is viewed only through the plain base class, so every answer shows the dispatch to the
// class registered for the node's key.
TEST(BaseShapes, APlainViewAnswersAsTheClassRegisteredForItsKey) {
    struct caseS {
        const char* text;
        double length;
        // The expected polygon counts, 37 for a half turn, 73 for a full turn and 19 for a
        // quarter, fit one point every 5 degrees with both ends kept.
        int points;  // polygon for step 0
        point2dS min, max;
    };
    const caseS cases[] = {
        {kLine, 5.0, 2, pt(0, 0), pt(3, 4)},
        {kArc, kPi, 37, pt(-1, 0), pt(1, 1)},
        {kCircle, 2 * kPi, 73, pt(1, 2), pt(3, 4)},
        // The ellipses have no length of their own; their box is the polygon's.
        {kEllipse, 0.0, 73, pt(-2, -1), pt(2, 1)},
        {kEllipseArc, 0.0, 19, pt(0, 0), pt(2, 1)},
        {kCurve, 0.0, 3, pt(0, -1), pt(4, 2)},
        {kPoint, 0.0, 1, pt(5, -1), pt(5, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        mBaseShape2dC shape(tree.getTreePtr(), 0);
        // The tolerance covers the rounding in pi-based lengths; the exact cases pass as well.
        EXPECT_NEAR(shape.length(), c.length, 1e-12);
        point2dListT polygon;
        // The return value must match the number of points put in the list.
        EXPECT_EQ(shape.polygonize(polygon, 0.0), c.points);
        EXPECT_EQ(int(polygon.size()), c.points);
        point2dS min, max;
        // A return of 1 means the box was filled, and only then are min and max compared.
        ASSERT_EQ(shape.getBoundingBox(min, max), 1);
        EXPECT_TRUE(samePoint(min, c.min));
        EXPECT_TRUE(samePoint(max, c.max));
    }
}

// The lowercase "line" is included to show that a key differing only in case finds no class
// either.
TEST(BaseShapes, ANodeWithoutARegisteredClassAnswersNeutrallyAndStaysAsItIs) {
    for (const char* text : {"BLOB { POINT { 1 2 } POINT { 3 4 } }", "~ { POINT { 1 2 } POINT { 3 4 } }",
                             "line { POINT { 1 2 } POINT { 3 4 } }"}) {
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text);
        const std::string before = textOf(tree.getTreePtr());
        mBaseShape2dC shape(tree.getTreePtr(), 0);
        EXPECT_EQ(shape.length(), 0.0);
        point2dS min = pt(7, 7), max = pt(7, 7);
        // The unmatched node reports 0 for the box, and the test reads no coordinate from it.
        EXPECT_EQ(shape.getBoundingBox(min, max), 0);
        // The list is left as it was.
        point2dListT polygon;
        polygon.pushBack(pt(9, 9));
        // The list is not cleared, so its one point is still there after the call.
        EXPECT_EQ(shape.polygonize(polygon, 0.0), 0);
        EXPECT_EQ(polygon.size(), 1u);
        // Scale reports 1 even here while the other operations report 0; the text comparison below
        // proves nothing changed.
        EXPECT_EQ(shape.scale(2.0), 1);
        EXPECT_EQ(shape.transform(matrix3x3S::translation(1, 1)), 0);
        point2dS start, end;
        EXPECT_EQ(shape.getEndPoints(start, end), 0);
        EXPECT_EQ(shape.setEndPoints(pt(0, 0), pt(1, 1)), 0);
        EXPECT_EQ(shape.reverse(), 0);
        // The target list for approximate must stay empty, which is checked after the loop body's
        // other calls.
        metaObjectC target = parsed("SHAPES");
        mBaseShapes2dC targetList(target.getTreePtr(), 0);
        EXPECT_EQ(shape.approximate(0.0, 0.01, targetList), 0);
        EXPECT_EQ(textOf(tree.getTreePtr()), before);
        EXPECT_EQ(target.getChildCount(), 0);
        EXPECT_EQ(mBaseShape2dC::findShapePrototype(tree.getTreePtr()), nullptr);
    }

    // An empty view does nothing either.
    mBaseShape2dC none;
    EXPECT_EQ(none.length(), 0.0);
    EXPECT_EQ(none.scale(2.0), 1);
    mBaseLine2dC noLine;
    point2dS a, b;
    EXPECT_EQ(noLine.getBoundingBox(a, b), 0);
    EXPECT_EQ(noLine.transform(matrix3x3S()), 0);
    EXPECT_EQ(noLine.reverse(), 0);
    mBaseArc2dC noArc;
    point2dListT polygon;
    EXPECT_EQ(noArc.polygonize(polygon, 0.0), 0);
}

// A point case is included to show that a shape without two ends reports 0.
TEST(BaseShapes, EndPointsComeFromTheTwoEndsOrTheClosedPolygon) {
    struct caseS {
        const char* text;
        int result;
        point2dS start, end;
    };
    // The circle starts and closes at centre plus radius at angle 0, (2 + 1, 3) = (3, 3). The
    // ellipse does the same with RAD1, and the ellipse arc ends at 90 degrees, RAD2 up from the
    // centre: (0, 1).
    const caseS cases[] = {
        {kLine, 1, pt(0, 0), pt(3, 4)},
        {kArc, 1, pt(1, 0), pt(-1, 0)},
        // A circle's polygon starts at angle 0 and closes there.
        {kCircle, 1, pt(3, 3), pt(3, 3)},
        {kEllipse, 1, pt(2, 0), pt(2, 0)},
        {kEllipseArc, 1, pt(2, 0), pt(0, 1)},
        {kCurve, 1, pt(0, 0), pt(4, -1)},
        // A point has no two ends.
        {kPoint, 0, pt(0, 0), pt(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        point2dS start, end;
        ASSERT_EQ(mBaseShape2dC(tree.getTreePtr(), 0).getEndPoints(start, end), c.result);
        // When the call reports 0 the outputs carry no defined value, so they are not compared.
        if (!c.result) continue;
        EXPECT_TRUE(samePoint(start, c.start));
        EXPECT_TRUE(samePoint(end, c.end));
    }
}

TEST(BaseShapes, SetEndPointsAndReverseMoveOnlyTheEndsOfLinesAndArcs) {
    struct caseS {
        const char* text;
        const char* set;       // after setEndPoints((7, 8), (9, 10)); null: unchanged, result 0
        const char* reversed;  // after reverse of the original; null: unchanged, result 0
    };
    const caseS cases[] = {
        {"LINE { POINT { 0 0 } POINT { 3 4 } }", "LINE { POINT { 7 8 } POINT { 9 10 } }",
         "LINE { POINT { 3 4 } POINT { 0 0 } }"},
        // The arc keeps its middle point.
        {kArc, "ARC { POINT { 7 8 } POINT { 0 1 } POINT { 9 10 } }", "ARC { POINT { -1 0 } POINT { 0 1 } POINT { 1 0 } }"},
        {kCircle, nullptr, nullptr},
        {kEllipse, nullptr, nullptr},
        {kEllipseArc, nullptr, nullptr},
        {kCurve, nullptr, nullptr},
        {kPoint, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        const std::string before = textOf(tree.getTreePtr());
        mBaseShape2dC shape(tree.getTreePtr(), 0);
        // Only lines and arcs report 1; every other class must leave the text byte for byte as it
        // was.
        EXPECT_EQ(shape.setEndPoints(pt(7, 8), pt(9, 10)), c.set ? 1 : 0);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.set ? c.set : before);

        // A fresh parse so that reverse starts from the original points and not from the set ones.
        metaObjectC again = parsed(c.text);
        EXPECT_EQ(mBaseShape2dC(again.getTreePtr(), 0).reverse(), c.reversed ? 1 : 0);
        EXPECT_EQ(textOf(again.getTreePtr()), c.reversed ? c.reversed : before);
    }

    // Reversing an arc keeps its length and turns its direction.
    metaObjectC arc = parsed(kArc);
    mBaseArc2dC view(arc.getTreePtr(), 0);
    // Running (1, 0), (0, 1), (-1, 0) turns counter-clockwise; after the ends swap the same arc
    // runs clockwise.
    EXPECT_FALSE(view.isClockwise());
    view.reverse();
    EXPECT_TRUE(view.isClockwise());
    EXPECT_NEAR(view.length(), kPi, 1e-12);
}

TEST(BaseShapes, MissingChildrenAreCreatedEmptyWhenReadAndMalformedPointsReadAsTheOrigin) {
    metaObjectC arc = parsed("ARC");
    // A tolerance of 0 demands exact zeros from the empty POINT nodes.
    EXPECT_TRUE(samePoint(mBaseArc2dC(arc.getTreePtr(), 0).getEndPoint(), pt(0, 0), 0));
    EXPECT_EQ(textOf(arc.getTreePtr()), "ARC { POINT POINT POINT }");

    metaObjectC line = parsed("LINE { POINT { 1 2 } }");
    // The missing second point is created empty and reads (0, 0), so the length is the hypotenuse
    // of 1 and 2, about 2.236.
    EXPECT_EQ(mBaseLine2dC(line.getTreePtr(), 0).length(), std::hypot(1.0, 2.0));
    EXPECT_EQ(textOf(line.getTreePtr()), "LINE { POINT { 1 2 } POINT }");

    metaObjectC circle = parsed("CIRCLE");
    EXPECT_EQ(mBaseCircle2dC(circle.getTreePtr(), 0).getRadius(), 0.0);
    EXPECT_TRUE(samePoint(mBaseCircle2dC(circle.getTreePtr(), 0).getCenter(), pt(0, 0), 0));
    // The children appear in the order they were first read: getRadius created RAD before
    // getCenter created POINT.
    EXPECT_EQ(textOf(circle.getTreePtr()), "CIRCLE { RAD POINT }");

    // A non-numeric radius reads 0; a point of three values reads (0, 0)
    // and is written back as two values.
    metaObjectC odd = parsed("CIRCLE { POINT { 1 2 3 } RAD { \"big\" } }");
    mBaseCircle2dC oddCircle(odd.getTreePtr(), 0);
    EXPECT_EQ(oddCircle.getRadius(), 0.0);
    EXPECT_TRUE(samePoint(oddCircle.getCenter(), pt(0, 0), 0));
    // The centre read as (0, 0) moves to (5, 6) and replaces the three values; the string radius
    // stays as it was because transform leaves radii alone.
    oddCircle.transform(matrix3x3S::translation(5, 6));
    EXPECT_EQ(textOf(odd.getTreePtr()), "CIRCLE { POINT { 5 6 } RAD { \"big\" } }");

    metaObjectC point = parsed("SPOINT");
    EXPECT_TRUE(samePoint(mBasePoint2dC(point.getTreePtr(), 0).getPoint(), pt(0, 0), 0));
    EXPECT_EQ(textOf(point.getTreePtr()), "SPOINT { POINT }");
}

TEST(BaseShapes, ScaleMultipliesEveryCoordinateAndLengthAndKeepsTheAngles) {
    struct caseS {
        const char* text;
        const char* after;
    };
    const caseS cases[] = {
        {"LINE { POINT { 1 2 } POINT { 3 4 } }", "LINE { POINT { 2 4 } POINT { 6 8 } }"},
        // A point holding other than two values has every value scaled.
        {"LINE { POINT { 1 2 3 } POINT { 3 4 } }", "LINE { POINT { 2 4 6 } POINT { 6 8 } }"},
        // The arc scales its first three children, whatever their key.
        {"ARC { POINT { 1 0 } X { 0 1 } POINT { -1 0 } POINT { 5 5 } }",
         "ARC { POINT { 2 0 } X { 0 2 } POINT { -2 0 } POINT { 5 5 } }"},
        {"CIRCLE { POINT { 2 3 } RAD { 1 } }", "CIRCLE { POINT { 4 6 } RAD { 2 } }"},
        {"ELLIPSE { POINT { 1 1 } ANGLE { 30 } RAD1 { 2 } RAD2 { 1 } }",
         "ELLIPSE { POINT { 2 2 } ANGLE { 30 } RAD1 { 4 } RAD2 { 2 } }"},
        {"ELLIPSEARC { POINT { 1 1 } ANGLE { 30 } RAD1 { 2 } RAD2 { 1 } ANGLE1 { 10 } ANGLE2 { 50 } }",
         "ELLIPSEARC { POINT { 2 2 } ANGLE { 30 } RAD1 { 4 } RAD2 { 2 } ANGLE1 { 10 } ANGLE2 { 50 } }"},
        {"ICRV2D { POINT { 0 1 } NAME { 3 } POINT { 2 3 } }", "ICRV2D { POINT { 0 2 } NAME { 3 } POINT { 4 6 } }"},
        {"SPOINT { POINT { 5 -1 } }", "SPOINT { POINT { 10 -2 } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        // A factor of 2 doubles coordinates, radii and the arc's first three children, while
        // ANGLE, ANGLE1, ANGLE2 and non-point children like NAME keep their values.
        EXPECT_EQ(mBaseShape2dC(tree.getTreePtr(), 0).scale(2.0), 1);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
    }
}

TEST(BaseShapes, TransformMapsThePointsAndLeavesCircleRadiiAlone) {
    // A shift by (10, 20) after a quarter turn: (x, y) -> (10 - y, 20 + x).
    matrix3x3S quarter = matrix3x3S::rotation(kPi / 2);
    // The translation sits in m[6] and m[7]: (1, 0) turns to (0, 1) and then shifts to (10, 21),
    // which is (10 - 0, 20 + 1).
    quarter.m[6] = 10;
    quarter.m[7] = 20;
    struct caseS {
        const char* text;
        const char* key;  // the class to view the node as (the plain interface for null)
        int result;
    };
    const caseS cases[] = {
        {"LINE { POINT { 1 0 } POINT { 0 2 } }", "LINE", 1},
        {"ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }", "ARC", 1},
        {"ICRV2D { POINT { 1 0 } X { 7 7 } POINT { 0 2 } }", "ICRV2D", 1},
        {"SPOINT { POINT { 1 0 } }", "SPOINT", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        mBaseShape2dC shape(tree.getTreePtr(), 0);
        point2dListT before, after;
        // The polygons before and after are compared point by point, so each class is checked
        // through its own polygon.
        shape.polygonize(before, 0.0);
        EXPECT_EQ(shape.transform(quarter), c.result);
        shape.polygonize(after, 0.0);
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(samePoint(after[i], pt(10 - before[i].y, 20 + before[i].x), 1e-12)) << i;
    }
    // The curve maps its points only: the other child is untouched.
    metaObjectC curve = parsed("ICRV2D { POINT { 1 0 } X { 7 7 } }");
    // Translating by (1, 1) moves (1, 0) to (2, 1) and leaves the X child at (7, 7).
    mBaseShape2dC(curve.getTreePtr(), 0).transform(matrix3x3S::translation(1, 1));
    EXPECT_EQ(textOf(curve.getTreePtr()), "ICRV2D { POINT { 2 1 } X { 7 7 } }");

    // A scaling matrix moves a circle's centre and keeps its radius: callers
    // scale radii with scale.
    matrix3x3S twice;
    // Starting from the default matrix, which this case treats as identity, only the diagonal
    // entries are set to 2: the centre (2, 3) goes to (4, 6) while the radius stays 1.
    twice.m[0] = twice.m[4] = 2;
    metaObjectC circle = parsed(kCircle);
    mBaseCircle2dC view(circle.getTreePtr(), 0);
    EXPECT_EQ(view.transform(twice), 1);
    EXPECT_EQ(textOf(circle.getTreePtr()), "CIRCLE { POINT { 4 6 } RAD { 1 } }");
    view.scale(2);
    // Scale is what doubles the radius, from 1 to 2.
    EXPECT_EQ(view.getRadius(), 2.0);
}

TEST(BaseShapes, NewShapeNodesAreDetachedAndOwnedOnlyWhenAsked) {
    int before = liveNodes();
    {
        // Owned with argument 1: the node goes away with the view at the end of the block, so the
        // live count returns to its earlier value.
        mBaseCircle2dC temporary = mBaseCircle2dC::newShapeNode(1);
        EXPECT_TRUE(temporary.isOwned());
        EXPECT_EQ(temporary.getKey().toStdString(), "CIRCLE");
        temporary.setRadius(3);
        // A new node has no parent until it is appended.
        EXPECT_FALSE(temporary.getParent());
    }
    EXPECT_EQ(liveNodes(), before);

    metaObjectC list = parsed("SHAPES");
    struct caseS {
        metaTreePtrT node;
        const char* key;
    };
    // With argument 0 the views do not own their nodes, so the list can take them over when they
    // are appended below.
    const caseS cases[] = {
        {mBaseLine2dC::newShapeNode(0).getTreePtr(), "LINE"},
        {mBaseArc2dC::newShapeNode(0).getTreePtr(), "ARC"},
        {mBaseCircle2dC::newShapeNode(0).getTreePtr(), "CIRCLE"},
        {mBaseIntCrv2dC::newShapeNode(0).getTreePtr(), "ICRV2D"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.node) << c.key;
        EXPECT_EQ(c.node.getKey().toStdString(), c.key);
        EXPECT_TRUE(list.appendChild(c.node, 0));
    }
    // The new nodes carry no children, so only their keys show, in the order they were appended.
    EXPECT_EQ(textOf(list.getTreePtr()), "SHAPES { LINE ARC CIRCLE ICRV2D }");
}

TEST(BaseShapes, ThreadsUseTheirOwnPrototypesAtTheSameTime) {
    // Each thread measures arcs of its own radius through plain views: a
    // prototype shared between the threads would measure the other's node.
    auto work = [](double radius, int* failures) {
        // The radius goes into the points as text, for example (3, 0), (0, 3), (-3, 0) for the
        // second thread.
        std::string text = "ARC { POINT { " + std::to_string(radius) + " 0 } POINT { 0 " + std::to_string(radius) +
                           " } POINT { " + std::to_string(-radius) + " 0 } }";
        metaObjectC tree = parsed(text.c_str());
        mBaseShape2dC shape(tree.getTreePtr(), 0);
        for (int i = 0; i < 2000; ++i) {
            point2dS min, max;
            point2dListT polygon;
            // Each check depends on the node's own radius: length r*pi, box max.x = r, and the
            // last of 37 polygon points at (-r, 0).
            bool ok = std::fabs(shape.length() - radius * kPi) < 1e-9 && shape.getBoundingBox(min, max) == 1 &&
                      std::fabs(max.x - radius) < 1e-9 && shape.polygonize(polygon, 0.0) == 37 &&
                      std::fabs(polygon[36].x + radius) < 1e-9;
            if (!ok) ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(work, 1.0, &failuresA);
    std::thread b(work, 3.0, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    // Each thread got a prototype of its own, and none stays bound.
    mBaseShape2dC* here = mBaseShape2dC::findShapePrototype(parsed(kArc).getTreePtr());
    ASSERT_NE(here, nullptr);
    EXPECT_FALSE(here->isValid());
    EXPECT_NE(dynamic_cast<mBaseArc2dC*>(here), nullptr);
}
