// Cosmetic sketches: where their shapes end up in part space after a turn
// or a reflection, the centre-line accessors, and the lists of the cosmetic
// sketches of an annotation set and of a sketch feature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

struct matrixS {
    double m[16];
};

// a * b for row vectors: a applied first.
matrixS product(const double a[16], const double b[16]) {
    matrixS out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out.m[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

std::vector<double> placed(const double m[16], const double p[2]) {
    std::vector<double> out(3);
    for (int c = 0; c < 3; ++c) out[size_t(c)] = p[0] * m[c] + p[1] * m[4 + c] + m[12 + c];
    return out;
}

std::vector<double> mapped(const std::vector<double>& p, const double t[16]) {
    std::vector<double> out(3);
    for (int c = 0; c < 3; ++c) out[size_t(c)] = p[0] * t[c] + p[1] * t[4 + c] + p[2] * t[8 + c] + t[12 + c];
    return out;
}

// The part-space position of every "POINT" below the shapes and the centre
// line, in document order.
std::vector<std::vector<double>> shapePoints(m3dAnnotationCosSketchC& sketch) {
    double m[16];
    sketch.getMatrix(m);
    std::vector<std::vector<double>> out;
    for (const char* k : {"COSSHAPES", "CENTER"}) {
        metaTreePtrT list = sketch.findChild(str(k));
        metaTreeWalkPreOrder(list, true, [&](metaTreePtrT node) {
            if (node.getKey() == str("POINT")) {
                double xy[2];
                mObjPoint2dC(node, 0).getPoint2d(xy, nullptr);
                out.push_back(placed(m, xy));
            }
            return false;
        });
    }
    return out;
}

// Origin (1, 2, 3), sketch x along part y, sketch y along part -x.
const char* const kSketch =
    "ANNOTATIONCOSSKETCH { MAT { 0 1 0 0 -1 0 0 0 0 0 1 0 1 2 3 1 } "
    "COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } ARC { POINT { 1 1 } POINT { 0 2 } POINT { -1 1 } } "
    "CIRCLE { POINT { 2 2 } RAD { 1 } } } CENTER { POINT { 0 1 } POINT { 0 2 } } }";

}  // namespace

TEST(CosmeticSketchTransform, EveryShapePointEndsAtItsOldPositionTimesTheMatrix) {
    struct caseS {
        const char* name;
        matrixS t;
        bool mirrors;
    };
    const caseS cases[] = {
        // About x by 90 degrees, then moved.
        {"turn", {{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 4, 5, 6, 1}}, false},
        {"reflection in z", {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 5, 1}}, true},
        {"reflection in x", {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(kSketch);
        m3dAnnotationCosSketchC sketch(tree.getTreePtr(), 0);
        double before[16];
        sketch.getMatrix(before);
        std::vector<std::vector<double>> expected;
        for (const std::vector<double>& p : shapePoints(sketch)) expected.push_back(mapped(p, c.t.m));

        EXPECT_EQ(m3dGeomOpBaseC(tree.getTreePtr(), 0).transform(c.t.m), 1);

        // MAT becomes M x T, its Y row negated when that mirrors.
        matrixS want = product(before, c.t.m);
        if (c.mirrors)
            for (int i = 4; i < 7; ++i) want.m[i] = -want.m[i];
        double after[16];
        sketch.getMatrix(after);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(after[i], want.m[i], 1e-12) << "MAT " << i;

        std::vector<std::vector<double>> actual = shapePoints(sketch);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[i][size_t(k)], expected[i][size_t(k)], 1e-12) << i;

        // The 2D shapes are touched only by a reflection, and then mirrored
        // in y.
        std::string shapes = textOf(tree.findChild(str("COSSHAPES")));
        if (c.mirrors)
            EXPECT_EQ(shapes,
                      "COSSHAPES { LINE { POINT { 1 -2 } POINT { 3 -4 } } ARC { POINT { 1 -1 } POINT { 0 -2 } "
                      "POINT { -1 -1 } } CIRCLE { POINT { 2 -2 } RAD { 1 } } }");
        else
            EXPECT_EQ(shapes,
                      "COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } ARC { POINT { 1 1 } POINT { 0 2 } "
                      "POINT { -1 1 } } CIRCLE { POINT { 2 2 } RAD { 1 } } }");
    }
}

TEST(CosmeticSketchAccessors, TheCentreLineEndsInPlaneAndInPartSpace) {
    metaObjectC tree = parsed(kSketch);
    m3dAnnotationCosSketchC sketch(tree.getTreePtr(), 0);
    point2dS s, e;
    EXPECT_EQ(sketch.getCenterLineEndPoints(s, e), 1);
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.y, 1.0);
    EXPECT_EQ(e.y, 2.0);
    point3dS a, b;
    EXPECT_EQ(sketch.getCenterLinePoints3d(a, b), 1);
    // (0, 1) lies at origin - part x.
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.z}), std::vector<double>({0, 2, 3}));
    EXPECT_EQ(std::vector<double>({b.x, b.y, b.z}), std::vector<double>({-1, 2, 3}));
    EXPECT_EQ(sketch.getCosShapes().getTreePtr(), tree.findChild(str("COSSHAPES")));

    // Without a centre line one is created; its ends start at the origin
    // of the plane.
    metaObjectC bare = parsed("ANNOTATIONCOSSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1 } }");
    m3dAnnotationCosSketchC empty(bare.getTreePtr(), 0);
    EXPECT_FALSE(empty.hasCenterLine());
    EXPECT_EQ(empty.getCenterLinePoints3d(a, b), 1);
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.z, b.x, b.y, b.z}), std::vector<double>({7, 8, 9, 7, 8, 9}));
    EXPECT_TRUE(empty.hasCenterLine());
}

TEST(CosmeticSketchLists, ASetListsEveryChildAndASketchFeatureItsCosmeticSet) {
    metaObjectC set = parsed(
        "ANNOTATIONSETCOSDRAWS { ANNOTATIONCOSSKETCH { FACD { \"a\" } } OTHER { } ANNOTATIONCOSSKETCH { } }");
    m3dCosSketchListT list = m3dAnnotationSetCosmeticDrawsC(set.getTreePtr(), 0).getCosmeticSketches();
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[uint64_t(i)].getTreePtr(), set.getChildAt(i));

    metaObjectC sketch = parsed(
        "SKETCH { NAME { \"S\" } ANNOTATIONSETS { ANNOTATIONSETPOINT { } "
        "ANNOTATIONSETCOSDRAWS { ANNOTATIONCOSSKETCH { } ANNOTATIONCOSSKETCH { } } } }");
    m3dCosSketchListT ofSketch = m3dSketchC(sketch.getTreePtr(), 0).getCosmeticSketches();
    ASSERT_EQ(ofSketch.size(), 2u);
    metaObjectC sets(sketch.findChild(str("ANNOTATIONSETS")), 0);
    EXPECT_EQ(ofSketch[1].getTreePtr(), metaObjectC(sets.getChildAt(1), 0).getChildAt(1));

    // A sketch without annotation sets answers an empty list and keeps an
    // empty cosmetic set.
    metaObjectC plain = parsed("SKETCH { NAME { \"T\" } }");
    EXPECT_EQ(m3dSketchC(plain.getTreePtr(), 0).getCosmeticSketches().size(), 0u);
    EXPECT_EQ(textOf(plain.getTreePtr()), "SKETCH { NAME { \"T\" } ANNOTATIONSETS { ANNOTATIONSETCOSDRAWS } }");
}
