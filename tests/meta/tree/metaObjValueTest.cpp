// Value lists as points, vectors and matrices: writing, scaling and
// transforming the stored values under the row-vector convention, the keyed
// point lists, the typed containers, and the text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "metaObjValue.h"
#include "metaTestHelpers.h"

using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

typedef std::vector<double> valuesT;

valuesT valuesOf(metaTreePtrT node) { return metaObjListValContainerT<double>(node, 0).getValues(); }

// Row-major 4x4 matrices.
struct matrixS {
    double m[16];
};

matrixS identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

matrixS translation(double x, double y, double z) {
    matrixS t = identity();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

// A quarter turn about Z (x goes to y), then a shift by 5 along X.
matrixS quarterTurnAndShift() { return {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}}; }

// Scaling by 2, 3, 4, with a fourth column that must not divide anything.
matrixS scalingWithFourthColumn() { return {{2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 4, 9, 0, 0, 0, 2}}; }

}  // namespace

TEST(ValueLists, SetValuesOverwritesInPlaceOnlyWhenTheCountMatches) {
    struct caseS {
        const char* text;
        unsigned n;
        const char* after;
        bool inPlace;  // the first child stays the same node
    };
    const double values[] = {4, 5, 6};
    const caseS cases[] = {
        {"P { 1 2 3 }", 3, "P { 4 5 6 }", true},
        // The list is made to hold the values, whatever its children held.
        {"P { \"a\" 2 3 }", 3, "P { 4 5 6 }", true},
        {"P { 1 2 }", 3, "P { 4 5 6 }", false},
        {"P { 1 2 3 4 }", 3, "P { 4 5 6 }", false},
        {"P", 3, "P { 4 5 6 }", false},
        {"P { 1 2 }", 0, "P", false},
        {"P { 1 2 }", 2, "P { 4 5 }", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" <- ") + std::to_string(c.n));
        metaObjectC tree = parsed(c.text);
        metaObjListValContainerT<double> list(tree.getTreePtr(), 0);
        metaTreePtrT first = tree.getTreePtr().getFirstChild();
        int before = liveNodes();
        list.setValues(values, c.n);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
        if (c.inPlace) {
            EXPECT_EQ(tree.getTreePtr().getFirstChild(), first);
            EXPECT_EQ(liveNodes(), before);
        }
        EXPECT_EQ(list.getCount(), int(c.n));
    }

    // Appending keeps what is there; nothing for n 0, no values or an empty view.
    metaObjectC tree = parsed("P { 1 }");
    metaObjListValContainerT<double> list(tree.getTreePtr(), 0);
    list.appendValues(values, 2);
    EXPECT_EQ(valuesOf(tree.getTreePtr()), (valuesT{1, 4, 5}));
    list.appendValues(values, 0);
    list.appendValues(nullptr, 3);
    list.setValues(nullptr, 3);
    EXPECT_EQ(valuesOf(tree.getTreePtr()), (valuesT{1, 4, 5}));
    metaObjListValContainerT<double> empty;
    int before = liveNodes();
    empty.appendValues(values, 3);
    empty.setValues(values, 3);
    empty.scaleValues(2);
    empty.transformPoint3d(translation(1, 2, 3).m);
    empty.transformVector3d(translation(1, 2, 3).m);
    empty.scaleTranslation(2);
    EXPECT_EQ(liveNodes(), before);
}

TEST(ValueLists, PointsAreRowVectorsWithTheTranslationInTheLastRow) {
    struct caseS {
        const char* text;
        matrixS matrix;
        valuesT after;
        bool inPlace;
    };
    const caseS cases[] = {
        {"POINT3D { 1 2 3 }", identity(), {1, 2, 3}, true},
        {"POINT3D { 1 2 3 }", translation(10, 20, 30), {11, 22, 33}, true},
        // x*row0 + y*row1 + z*row2 + row3: (1,0,0) + 2*(-1,0,0)... -> (3, 1, 3)
        {"POINT3D { 1 2 3 }", quarterTurnAndShift(), {3, 1, 3}, true},
        // No division by the fourth result.
        {"POINT3D { 1 1 1 }", scalingWithFourthColumn(), {2, 3, 4}, true},
        // A malformed point reads as the origin and becomes the translation.
        {"POINT3D { 9 9 9 9 }", translation(10, 20, 30), {10, 20, 30}, false},
        {"POINT3D { 9 9 }", translation(10, 20, 30), {10, 20, 30}, false},
        {"POINT3D", translation(10, 20, 30), {10, 20, 30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        mObjPoint3dC point(tree.getTreePtr(), 0);
        metaTreePtrT first = tree.getTreePtr().getFirstChild();
        point.transformPoint3d(c.matrix.m);
        EXPECT_EQ(valuesOf(tree.getTreePtr()), c.after);
        if (c.inPlace) {
            EXPECT_EQ(tree.getTreePtr().getFirstChild(), first);
        }
    }

    // The plain function follows the same convention, also in place.
    double p[3] = {1, 2, 3};
    applyMatrix4x4(quarterTurnAndShift().m, p, p);
    EXPECT_EQ(valuesT(p, p + 3), (valuesT{3, 1, 3}));
    // 2D: the translation sits in elements 6 and 7.
    const double m3[9] = {0, 1, 0, -1, 0, 0, 2, 3, 1};
    double q[2] = {1, 0};
    applyMatrix3x3(m3, q, q);
    EXPECT_EQ(valuesT(q, q + 2), (valuesT{2, 4}));
    const double up[2] = {0, 1};
    applyMatrix3x3(m3, up, q);
    EXPECT_EQ(valuesT(q, q + 2), (valuesT{1, 3}));
}

TEST(ValueLists, DirectionsIgnoreTheTranslationAndAreNotNormalised) {
    struct caseS {
        const char* text;
        matrixS matrix;
        valuesT after;
    };
    const caseS cases[] = {
        {"VEC3D { 0 0 1 }", translation(5, 5, 5), {0, 0, 1}},
        {"VEC3D { 1 0 0 }", quarterTurnAndShift(), {0, 1, 0}},
        {"VEC3D { 1 1 1 }", scalingWithFourthColumn(), {2, 3, 4}},
        {"VEC3D { 1 2 }", translation(5, 5, 5), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        mObjVec3dC direction(tree.getTreePtr(), 0);
        direction.transformVector3d(c.matrix.m);
        EXPECT_EQ(valuesOf(tree.getTreePtr()), c.after);
    }
    double d[3] = {0, 0, 1};
    applyMatrix4x4ToDirection(translation(5, 5, 5).m, d, d);
    EXPECT_EQ(valuesT(d, d + 3), (valuesT{0, 0, 1}));
}

TEST(ValueLists, ScalingMultipliesTheNumbersAndLeavesOtherChildrenAlone) {
    metaObjectC point = parsed("POINT3D { 1000 2000 3000 }");
    metaObjListValContainerT<double>(point.getTreePtr(), 0).scaleValues(0.001);
    valuesT scaled = valuesOf(point.getTreePtr());
    ASSERT_EQ(scaled.size(), 3u);
    EXPECT_DOUBLE_EQ(scaled[0], 1);
    EXPECT_DOUBLE_EQ(scaled[1], 2);
    EXPECT_DOUBLE_EQ(scaled[2], 3);

    // A string child stays a string; a keyed child and what it holds stay.
    metaObjectC mixed = parsed("P { 2 \"abc\" K { 5 } 4 }");
    metaObjListValContainerT<double>(mixed.getTreePtr(), 0).scaleValues(3);
    EXPECT_EQ(textOf(mixed.getTreePtr()), "P { 6 \"abc\" K { 5 } 12 }");

    // Only the translation of a matrix list is scaled, in place.
    metaObjectC matrix = parsed("MAT { 2 0 0 0 0 2 0 0 0 0 2 0 10 20 30 1 }");
    metaObjListValContainerT<double> list(matrix.getTreePtr(), 0);
    metaTreePtrT first = matrix.getTreePtr().getFirstChild();
    list.scaleTranslation(0.5);
    EXPECT_EQ(valuesOf(matrix.getTreePtr()), (valuesT{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 10, 15, 1}));
    EXPECT_EQ(matrix.getTreePtr().getFirstChild(), first);
    // A list that is not a matrix is left as it is, not made the identity.
    metaObjectC notMatrix = parsed("MAT { 1 2 3 }");
    metaObjListValContainerT<double>(notMatrix.getTreePtr(), 0).scaleTranslation(0.5);
    EXPECT_EQ(valuesOf(notMatrix.getTreePtr()), (valuesT{1, 2, 3}));
}

TEST(PointLists, TheIndexthPointChildIsReadAndWrittenAndMissingOnesAreNotCreated) {
    EXPECT_EQ(mObjPoint2dC::typeKey().toStdString(), "POINT");
    EXPECT_EQ(mObjPoint3dC::typeKey().toStdString(), "POINT3D");
    EXPECT_EQ(mObjVec3dC::typeKey().toStdString(), "VEC3D");

    metaObjectC tree = parsed("POINTS3D { POINT3D { 1 2 3 } X { 9 9 9 } POINT3D { 4 5 } }");
    const std::string text = textOf(tree.getTreePtr());
    metaObjListPoint3dContainerC points(tree.getTreePtr(), 0);
    EXPECT_EQ(points.getCount(), 2);
    double p[3];
    int found = -1;
    points.getPoint(0).getPoint3d(p, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(valuesT(p, p + 3), (valuesT{1, 2, 3}));
    // The second point is malformed: it reads as the origin.
    EXPECT_TRUE(points.getPoint(1).isValid());
    points.getPoint(1).getPoint3d(p, &found);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(points.getPoint(2).isValid());
    EXPECT_FALSE(points.getPoint(-1).isValid());

    // No third point: writing it changes nothing and creates nothing.
    int before = liveNodes();
    points.setPoint(2, 7, 8, 9);
    EXPECT_EQ(textOf(tree.getTreePtr()), text);
    EXPECT_EQ(liveNodes(), before);
    points.setPoint(1, 7, 8, 9);
    const double xyz[3] = {-1, -2, -3};
    points.setPoint(0, xyz);
    EXPECT_EQ(textOf(tree.getTreePtr()), "POINTS3D { POINT3D { -1 -2 -3 } X { 9 9 9 } POINT3D { 7 8 9 } }");

    metaObjectC one = parsed("L { POINT3D { 1 2 3 } }");
    metaObjListPoint3dContainerC single(one.getTreePtr(), 0);
    single.setPoint(1, 7, 8, 9);
    EXPECT_EQ(textOf(one.getTreePtr()), "L { POINT3D { 1 2 3 } }");
    metaObjListPoint3dContainerC none;
    none.setPoint(0, 1, 2, 3);
    EXPECT_FALSE(none.getPoint(0).isValid());
}

TEST(TypedContainers, HandOutElementViewsThatDoNotOwnTheirNodes) {
    metaObjectC tree = parsed("SHAPE { POINT { 1 2 } POINT3D { 0 0 0 } POINT { 3 4 } }");
    metaObjListPoint2dContainerC points(tree.getTreePtr(), 0);
    EXPECT_EQ(points.getCount(), 2);
    int found = -1;
    mObjPoint2dC second = points.getChild(1, &found);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(second.isOwned());
    EXPECT_EQ(second.getTreePtr(), tree.getChildAt(2));
    EXPECT_FALSE(points.getChild(2, &found).isValid());
    EXPECT_EQ(found, 0);
    // The key forms of the base stay reachable.
    EXPECT_EQ(points.getCount(mObjPoint3dC::typeKey()), 1);

    metaObjListObjectCommonBaseTemplateC<mObjPoint3dC> all(tree.getTreePtr(), 0);
    mObjPoint3dC any = all.getAt(1, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(any.getTreePtr(), tree.getChildAt(1));
    EXPECT_FALSE(any.isOwned());
    EXPECT_FALSE(all.getAt(3, &found).isValid());
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(all.getAt(-1).isValid());
    // A dropped element view releases nothing.
    int before = liveNodes();
    { mObjPoint3dC dropped = all.getAt(0); }
    EXPECT_EQ(liveNodes(), before);
}

TEST(GeometryValues, ElementWiseHelpers) {
    double v16[16];
    geomFill(v16, 2.5);
    for (double e : v16) EXPECT_EQ(e, 2.5);
    double v4[4];
    geomMake(v4, 1, 2, 3, 4);
    EXPECT_EQ(valuesT(v4, v4 + 4), (valuesT{1, 2, 3, 4}));
    geomZero(v4);
    EXPECT_EQ(valuesT(v4, v4 + 4), (valuesT{0, 0, 0, 0}));
    double a[2], b[2], r[2];
    geomMake(a, 1, 2);
    geomMake(b, 10, 20);
    geomAdd2d(a, b, r);
    EXPECT_EQ(valuesT(r, r + 2), (valuesT{11, 22}));
    geomSubtract2d(a, b, r);
    EXPECT_EQ(valuesT(r, r + 2), (valuesT{-9, -18}));
    geomScale2d(a, 3, r);
    EXPECT_EQ(valuesT(r, r + 2), (valuesT{3, 6}));
    geomScale2d(a, -1);
    EXPECT_EQ(valuesT(a, a + 2), (valuesT{-1, -2}));
    const double s[3] = {5, 6, 7}, t[3] = {1, 1, 1};
    double c3[3];
    geomCopy(c3, s);
    geomSubtract3d(c3, t, c3);
    EXPECT_EQ(valuesT(c3, c3 + 3), (valuesT{4, 5, 6}));
    EXPECT_EQ(vector2dY(s), 6);
    // Ties and unordered values: max gives b unless a > b, min gives a unless b < a.
    EXPECT_EQ(geomMax(1, 2), 2);
    EXPECT_EQ(geomMin(1, 2), 1);
    EXPECT_TRUE(std::isnan(geomMax(1, NAN)));
    EXPECT_EQ(geomMax(NAN, 1), 1);
    EXPECT_TRUE(std::isnan(geomMin(NAN, 1)));
    EXPECT_EQ(geomMin(1, NAN), 1);
    double x = 1, y = 2;
    geomSwap(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST(TextHelpers, FindTextAndByteValueText) {
    const mzComStringC s("abcabc");
    struct caseS {
        const char* text;
        int start;
        int index;
    };
    const caseS cases[] = {{"c", 0, 2}, {"c", 3, 5}, {"c", 6, -1}, {"C", 0, -1}, {"x", 0, -1}, {"abc", 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "@" + std::to_string(c.start));
        EXPECT_EQ(findText(s, mzComStringC(c.text), c.start), c.index);
    }
    EXPECT_EQ(byteValueText(0).toStdString(), "0");
    EXPECT_EQ(byteValueText(1).toStdString(), "1");
    EXPECT_EQ(byteValueText(255).toStdString(), "255");
}
