// Shape lists (scaling, moving, boxes and conversion of all their shapes)
// and the point containers of 2D shapes and 3D point lists.
#include <gtest/gtest.h>

#include <string>

#include "shapeTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using shapetest::keyList;
using shapetest::pt;
using shapetest::samePoint;

namespace {

// One child of each registered shape kind, then BLOB and "~", which no shape class handles; the
// list tests expect those last two to come through every operation unchanged.
const char* const kEveryKind =
    "S { LINE { POINT { 1 2 } POINT { 3 4 } } ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } } "
    "CIRCLE { POINT { 2 3 } RAD { 1 } } ELLIPSE { POINT { 1 1 } ANGLE { 30 } RAD1 { 2 } RAD2 { 1 } } "
    "ELLIPSEARC { POINT { 1 1 } ANGLE { 30 } RAD1 { 2 } RAD2 { 1 } ANGLE1 { 10 } ANGLE2 { 50 } } "
    "ICRV2D { POINT { 0 1 } POINT { 2 3 } } SPOINT { POINT { 5 -1 } } BLOB { POINT { 7 7 } } ~ { POINT { 7 7 } } }";

}  // namespace

TEST(ShapeLists, ScaleAndTransformReachEveryRegisteredShapeAndNothingElse) {
    metaObjectC tree = parsed(kEveryKind);
    mBaseShapes2dC list(tree.getTreePtr(), 0);
    const std::string before = textOf(tree.getTreePtr());
    // A factor of 0 is ignored: the text must match the text saved before.
    list.scale(0.0);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);

    // Doubling scales every point, centre and radius but keeps ANGLE, ANGLE1 and ANGLE2; the
    // circle at (2, 3) with radius 1 becomes (4, 6) with radius 2.
    list.scale(2.0);
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "S { LINE { POINT { 2 4 } POINT { 6 8 } } ARC { POINT { 2 0 } POINT { 0 2 } POINT { -2 0 } } "
              "CIRCLE { POINT { 4 6 } RAD { 2 } } ELLIPSE { POINT { 2 2 } ANGLE { 30 } RAD1 { 4 } RAD2 { 2 } } "
              "ELLIPSEARC { POINT { 2 2 } ANGLE { 30 } RAD1 { 4 } RAD2 { 2 } ANGLE1 { 10 } ANGLE2 { 50 } } "
              "ICRV2D { POINT { 0 2 } POINT { 4 6 } } SPOINT { POINT { 10 -2 } } BLOB { POINT { 7 7 } } "
              "~ { POINT { 7 7 } } }");

    // A translation moves every point and centre; angles and radii stay
    // (the ellipses' angles are computed anew, so they are compared as numbers).
    list.transform(matrix3x3S::translation(1, -1));
    // Indexed by child position; the two null entries, at 3 and 4, are the ellipse and the ellipse
    // arc, checked numerically after the loop.
    const char* const moved[] = {
        "LINE { POINT { 3 3 } POINT { 7 7 } }", "ARC { POINT { 3 -1 } POINT { 1 1 } POINT { -1 -1 } }",
        "CIRCLE { POINT { 5 5 } RAD { 2 } }",   nullptr, nullptr, "ICRV2D { POINT { 1 1 } POINT { 5 5 } }",
        "SPOINT { POINT { 11 -3 } }",           "BLOB { POINT { 7 7 } }", "~ { POINT { 7 7 } }"};
    for (int i = 0; i < 9; ++i) {
        if (!moved[i]) continue;
        EXPECT_EQ(textOf(tree.getChildAt(i)), moved[i]) << i;
    }
    mBaseEllipse2dC ellipse(tree.getChildAt(3), 0);
    EXPECT_TRUE(samePoint(ellipse.getCenter(), pt(3, 1), 0));
    EXPECT_NEAR(ellipse.getAngle(), 30, 1e-9);
    EXPECT_EQ(ellipse.getRad1(), 4.0);
    mBaseEllipseArc2dC arc(tree.getChildAt(4), 0);
    EXPECT_TRUE(samePoint(arc.getCenter(), pt(3, 1), 0));
    EXPECT_NEAR(arc.getAngle1(), 10, 1e-9);
    EXPECT_NEAR(arc.getAngle2(), 50, 1e-9);
    EXPECT_EQ(arc.getRad2(), 2.0);
}

TEST(ShapeLists, TheBoxCoversTheBoxesOfTheRegisteredShapes) {
    struct caseS {
        const char* text;
        bool found;
        point2dS min, max;
    };
    // The circle of radius -1 about the origin yields corners (1, 1) and (-1, -1), which come back
    // sorted as min (-1, -1) and max (1, 1).
    const caseS cases[] = {
        {"S { LINE { POINT { 2 1 } POINT { 0 3 } } SPOINT { POINT { 5 -1 } } }", true, pt(0, -1), pt(5, 3)},
        // Unregistered children give nothing, whatever they hold.
        {"S { BLOB { POINT { 100 100 } } LINE { POINT { 2 1 } POINT { 0 3 } } }", true, pt(0, 1), pt(2, 3)},
        // Corners are sorted: a circle of negative radius still widens the box.
        {"S { CIRCLE { POINT { 0 0 } RAD { -1 } } }", true, pt(-1, -1), pt(1, 1)},
        {"S", false, pt(1e10, 1e10), pt(-1e10, -1e10)},
        {"S { BLOB { POINT { 1 1 } } NAME { \"x\" } }", false, pt(1e10, 1e10), pt(-1e10, -1e10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        // Both corners are preset to (3, 3): a found box overwrites them, and when nothing counts
        // they become (1e10, 1e10) and (-1e10, -1e10) with false returned.
        point2dS min = pt(3, 3), max = pt(3, 3);
        EXPECT_EQ(mBaseShapes2dC(tree.getTreePtr(), 0).getBoundingBox(min, max), c.found);
        EXPECT_TRUE(samePoint(min, c.min, 0));
        EXPECT_TRUE(samePoint(max, c.max, 0));
    }
}

TEST(ShapeLists, ConvertShapesApproximatesTheSelectedChildrenAndCopiesTheRestInOrder) {
    // The first ICRV2D holds five collinear points, the last only two; BLOB has no shape class
    // behind it.
    const char* const source =
        "S { SHAPEATTR { \"a\" } LINE { POINT { 0 0 } POINT { 1 1 } } "
        "ICRV2D { POINT { 0 0 } POINT { 1 0 } POINT { 2 0 } POINT { 3 0 } POINT { 4 0 } } "
        "SPOINT { POINT { 5 5 } } ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } } BLOB { 7 } "
        "ICRV2D { POINT { 0 0 } POINT { 0 1 } } }";
    // The five collinear points give these three lines, the same split that approximateCurve gives
    // at tolerance 0.01.
    const char* const curveLines =
        "LINE { POINT { 0 0 } POINT { 2 0 } } LINE { POINT { 2 0 } POINT { 3 0 } } LINE { POINT { 3 0 } POINT { 4 0 } }";
    const std::string line = "LINE { POINT { 0 0 } POINT { 1 1 } }";
    const std::string arc = "ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }";
    struct caseS {
        const char* name;
        int mode;
        blockArrayT<mzComStringC, 8> keys;
        int made;
        std::string target;
    };
    // The first two cases make 4 shapes, 3 lines from the first curve and 1 from the last;
    // unlisted mode copies the listed keys and turns the SPOINT into nothing, listed mode
    // approximates only ICRV2D and copies the SPOINT.
    const caseS cases[] = {
        // The listed kinds are copied, the curves become lines, the point
        // gives no shape, and the unregistered child is copied rather than lost.
        {"unlisted", mBaseShapes2dC::kApproximateUnlisted,
         keyList({"SHAPEATTR", "LINE", "ARC", "CIRCLE", "ELLIPSE", "ELLIPSEARC"}), 4,
         "T { OLD SHAPEATTR { \"a\" } " + line + " " + curveLines + " " + arc +
             " BLOB { 7 } LINE { POINT { 0 0 } POINT { 0 1 } } }"},
        {"listed", mBaseShapes2dC::kApproximateListed, keyList({"ICRV2D"}), 4,
         "T { OLD SHAPEATTR { \"a\" } " + line + " " + curveLines + " SPOINT { POINT { 5 5 } } " + arc +
             " BLOB { 7 } LINE { POINT { 0 0 } POINT { 0 1 } } }"},
        // A listed key with no class behind it is copied as well.
        {"listed without a class", mBaseShapes2dC::kApproximateListed, keyList({"BLOB"}), 0,
         std::string("T { OLD ") + std::string(source).substr(4)},
        {"other mode", 2, keyList({"ICRV2D"}), 0, std::string("T { OLD ") + std::string(source).substr(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(source);
        const std::string before = textOf(tree.getTreePtr());
        // The target keeps its OLD child first and receives everything after it, so the
        // expectations splice the source after "T { OLD ", with substr(4) dropping the leading "S
        // { ".
        metaObjectC target = parsed("T { OLD }");
        mBaseShapes2dC targetList(target.getTreePtr(), 0);
        EXPECT_EQ(mBaseShapes2dC(tree.getTreePtr(), 0).convertShapes(c.mode, c.keys, 0.0, 0.01, targetList), c.made);
        EXPECT_EQ(textOf(target.getTreePtr()), c.target);
        EXPECT_EQ(textOf(tree.getTreePtr()), before);
    }

    // Into the list itself: the children present at the start are converted
    // once; the walk does not run on into what it adds.
    metaObjectC self = parsed("S { ICRV2D { POINT { 0 0 } POINT { 1 0 } } SPOINT { POINT { 1 1 } } }");
    mBaseShapes2dC selfList(self.getTreePtr(), 0);
    // Only the ICRV2D and SPOINT present at the start are visited: the curve becomes one LINE and
    // the point is copied, both appended after the originals, so one shape is counted.
    EXPECT_EQ(selfList.convertShapes(mBaseShapes2dC::kApproximateListed, keyList({"ICRV2D"}), 0.0, 0.01, selfList), 1);
    EXPECT_EQ(childKeys(self), "ICRV2D SPOINT LINE SPOINT");

    // No target: nothing is made and nothing leaks.
    metaObjectC tree = parsed(source);
    mBaseShapes2dC none;
    int before = liveNodes();
    // With a target list that wraps no node, the conversion returns 0 and the live node count
    // stays put.
    EXPECT_EQ(mBaseShapes2dC(tree.getTreePtr(), 0).convertShapes(0, keyList({"ICRV2D"}), 0.0, 0.01, none), 0);
    EXPECT_EQ(liveNodes(), before);
}

TEST(PointContainers, TwoDimensionalPointsAreReadWrittenAndMappedAsAList) {
    // POINT { 5 } has one value and reads as (0, 0); the NAME child is not a point and is skipped
    // by reading, scaling and transforming.
    metaObjectC tree = parsed("C { POINT { 1 2 } NAME { 3 4 } POINT { 5 } POINT { 6 7 } }");
    metaObjListPoint2dContainerC points(tree.getTreePtr(), 0);
    point2dListT out;
    // out is preset with (9, 9) to show that getPoints replaces its contents: it returns 3 and
    // out[0] is the first stored point.
    out.pushBack(pt(9, 9));
    // The child of another key is skipped; a malformed point reads (0, 0).
    ASSERT_EQ(points.getPoints(out), 3);
    EXPECT_TRUE(samePoint(out[0], pt(1, 2), 0));
    EXPECT_TRUE(samePoint(out[1], pt(0, 0), 0));
    EXPECT_TRUE(samePoint(out[2], pt(6, 7), 0));
    EXPECT_TRUE(samePoint(readPoint2d(points.getLastPoint()), pt(6, 7), 0));
    EXPECT_FALSE(points.getPointAt(3).isValid());
    EXPECT_FALSE(points.getPoint(-1).isValid());
    EXPECT_TRUE(metaObjListPoint2dContainerC::isPointNode(tree.getTreePtr().getFirstChild()));
    EXPECT_FALSE(points.isPointNode());

    points.scale(2);
    EXPECT_EQ(textOf(tree.getTreePtr()), "C { POINT { 2 4 } NAME { 3 4 } POINT { 10 } POINT { 12 14 } }");
    // The malformed point reads as the origin, so the translation by (1, 1) rewrites it as POINT {
    // 1 1 }, while (2, 4) becomes (3, 5).
    points.transform(matrix3x3S::translation(1, 1));
    EXPECT_EQ(textOf(tree.getTreePtr()), "C { POINT { 3 5 } NAME { 3 4 } POINT { 1 1 } POINT { 13 15 } }");

    // getPoint adds the missing points in one go; appendPoint adds one.
    metaObjectC empty = parsed("C { NAME }");
    metaObjListPoint2dContainerC more(empty.getTreePtr(), 0);
    // The container has no point yet, so getPoint(2) appends three empty POINT nodes after NAME
    // and returns the third, which is then written as (8, 9).
    writePoint2d(more.getPoint(2), pt(8, 9));
    EXPECT_TRUE(more.appendPoint(pt(-1, -2)));
    EXPECT_EQ(textOf(empty.getTreePtr()), "C { NAME POINT POINT POINT { 8 9 } POINT { -1 -2 } }");
    metaObjListPoint2dContainerC none;
    EXPECT_FALSE(none.appendPoint(pt(1, 1)));
    EXPECT_EQ(none.getPoints(out), 0);
    EXPECT_EQ(out.size(), 0u);
}

TEST(PointContainers, ThreeDimensionalPointsAreReadScaledMovedAndAppendedInOneChain) {
    // POINT3D { 4 5 } has two values and reads as the origin; X is not a point key and is ignored.
    metaObjectC tree = parsed("L { POINT3D { 1 2 3 } X { 1 1 1 } POINT3D { 4 5 } }");
    metaObjListPoint3dContainerC points(tree.getTreePtr(), 0);
    point3dListT out;
    ASSERT_EQ(points.getPoints(out), 2);
    EXPECT_EQ(out[0].z, 3.0);
    EXPECT_EQ(out[1].x, 0.0);  // not three values: the origin
    double last[3];
    points.getLastPoint().getPoint3d(last, nullptr);
    EXPECT_EQ(last[0], 0.0);

    points.scale(2);
    EXPECT_EQ(textOf(tree.getTreePtr()), "L { POINT3D { 2 4 6 } X { 1 1 1 } POINT3D { 8 10 } }");
    // The 16 values carry the shift (10, 20, 30) in elements 12 to 14; (2, 4, 6) maps to (12, 24,
    // 36) and the malformed point, read as the origin, to (10, 20, 30).
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    points.transform(shift);
    EXPECT_EQ(textOf(tree.getTreePtr()), "L { POINT3D { 12 24 36 } X { 1 1 1 } POINT3D { 10 20 30 } }");

    metaObjectC list = parsed("L { NAME }");
    metaObjListPoint3dContainerC target(list.getTreePtr(), 0);
    point3dListT block;
    for (int i = 0; i < 10; ++i) block.pushBack(point3dS{double(i), 0, 1});  // across two blocks
    target.appendPoints(block);
    EXPECT_EQ(target.getCount(), 10);
    const point3dS two[] = {{7, 8, 9}, {1, 2, 3}};
    target.appendPoints(two, 2);
    target.appendPoints(two, 0);
    // Ten from the block, two from the array and none from the zero-count call make 12; out[10] is
    // the first array point, (7, 8, 9), and the last child is (1, 2, 3).
    ASSERT_TRUE(target.getPoints(out) == 12);
    EXPECT_EQ(out[9].x, 9.0);
    EXPECT_EQ(out[10].z, 9.0);
    EXPECT_EQ(textOf(list.getTreePtr().getLastChild()), "POINT3D { 1 2 3 }");
    EXPECT_EQ(childKeys(list).substr(0, 12), "NAME POINT3D");

    // Nothing for an empty container.
    metaObjListPoint3dContainerC none;
    int before = liveNodes();
    none.appendPoints(two, 2);
    none.appendPoints(block);
    EXPECT_EQ(liveNodes(), before);

    // The closing test of curves over 3D points.
    metaObjectC closed = parsed("ICRV { POINT3D { 1 2 3 } POINT3D { 4 5 6 } POINT3D { 1 2 3.000000001 } }");
    EXPECT_TRUE(mBaseIntCrvC(closed.getTreePtr(), 0).isClosed3d());
    metaObjectC open = parsed("ICRV { POINT3D { 1 2 3 } POINT3D { 1 2 3.1 } }");
    EXPECT_FALSE(mBaseIntCrvC(open.getTreePtr(), 0).isClosed3d());
    metaObjectC single = parsed("ICRV2D { POINT { 1 2 } }");
    // A one-point curve is not closed, while one whose last point repeats the first is.
    EXPECT_FALSE(mBaseIntCrv2dC(single.getTreePtr(), 0).isClosed());
    metaObjectC loop = parsed("ICRV2D { POINT { 1 2 } POINT { 3 3 } POINT { 1 2 } }");
    EXPECT_TRUE(mBaseIntCrv2dC(loop.getTreePtr(), 0).isClosed());
}
