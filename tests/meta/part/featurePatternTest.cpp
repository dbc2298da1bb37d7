// Feature patterns: scale and transform with the cached copies, mirrored
// transforms, renaming, the base feature and its sketch, the solid
// operation and the tests between the pattern sketch and the base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;
using metatest::valuesOf;
using metatest::expectNear;
using metatest::valuesT;

namespace {

// A pattern in a part's items: base extrusion E1 on sketch S1, the pattern
// sketch in the plane z = 5 with two points and a rotation centre, and a
// cached copy.
const char* const kPart =
    "PART { ITEMS { SKETCH { NAME { \"S1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } } "
    "BASE { NAME { \"E1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } "
    "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"E1\" } POINT3D { 1 2 5 } } "
    "FPSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } SKETCHON { PLANE { \"Plane XY\" } } "
    "FPSKETCHPOINTS { POINT { 3 4 } POINT { -1 2 } } FPSKETCHROTCP { 1 1 } } "
    "HISTORY { BASE { NAME { \"E1_1\" } } } } } }";

// Each test builds its own copy of the part, so edits never leak between tests. The members must
// stay in this order, because each one is read from the one above it: the tree, then ITEMS as its
// first child, then the pattern as the third item (index 2), then the pattern's FPSKETCH.
struct partS {
    metaObjectC tree = parsed(kPart);
    metaObjectC items{tree.getChildAt(0), 0};
    m3dFeatPatternC pattern{items.getChildAt(2), 0};
    metaObjectC sketch{pattern.findChild(str("FPSKETCH")), 0};
    // This is read again on each call, so it shows the extrusion E1 as it is after any edit.
    metaTreePtrT base() const { return items.getChildAt(1); }
};

// The point (x, y) of a sketch in part coordinates.
valuesT placed(const valuesT& m, const valuesT& p) {
    // The first row of the matrix is the sketch's x axis, the second its y axis, and entries 12 to
    // 14 its origin. For example, with the pattern sketch's matrix, (3, 4) lands at (3, 4, 5).
    valuesT out(3);
    for (int i = 0; i < 3; ++i) out[size_t(i)] = p[0] * m[size_t(i)] + p[1] * m[size_t(4 + i)] + m[size_t(12 + i)];
    return out;
}

// This applies the full 4x4 matrix to a 3D point, with the translation in entries 12 to 14. With
// the turn matrix used below, (1, 2, 5) goes to (0 - 2 + 0 + 5, 1, 5), which is (3, 1, 5).
valuesT moved(const double m[16], const valuesT& p) {
    valuesT out(3);
    for (int i = 0; i < 3; ++i) out[size_t(i)] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
    return out;
}

}  // namespace

// Scaling by 2 doubles the extrusion depth (10 to 20), the base position ((1, 2, 5) to (2, 4,
// 10)), point 1 ((-1, 2) to (-2, 4)), the centre ((1, 1) to (2, 2)) and the frame's z offset (5 to
// 10).
TEST(FeaturePatterns, ScalingDropsTheCacheAndScalesPositionSketchPointsAndCentre) {
    partS part;
    // Through the part's items, as the unit change reaches the pattern.
    EXPECT_EQ(m3dPartItemsC(part.items.getTreePtr(), 0).scale(2), 1);
    EXPECT_FALSE(part.pattern.hasChild(str("HISTORY")));
    EXPECT_EQ(textOf(part.base()), "BASE { NAME { \"E1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 20 0 0 } }");
    expectNear(valuesOf(part.pattern.getBaseFeatureRef().findChild(str("POINT3D"))), {2, 4, 10});
    m3dFeatPatternSketchC sketch = part.pattern.getPatternSketch();
    double p[2];
    int found = 0;
    sketch.getPointValue(1, p, &found);
    EXPECT_EQ(found, 1);
    expectNear(valuesT(p, p + 2), {-2, 4});
    sketch.getRotationCenterValue(p, &found);
    expectNear(valuesT(p, p + 2), {2, 2});
    expectNear(valuesOf(part.sketch.findChild(str("MAT"))), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});

    // Reading the copies afterwards makes a new cache.
    EXPECT_TRUE(part.pattern.hasAlternateHistory());
    // The cache is rebuilt on demand. The second call must return the same node, so exactly one
    // HISTORY is appended after FPSKETCH.
    m3dFeatAlternateHistoryC history = part.pattern.getAlternateHistory();
    EXPECT_TRUE(history.isValid());
    EXPECT_EQ(part.pattern.getAlternateHistory().getTreePtr(), history.getTreePtr());
    EXPECT_EQ(childKeys(part.pattern), "NAME FPBASEFEAT FPSKETCH HISTORY");
}

TEST(FeaturePatterns, ATransformKeepsTheSketchPointsAndMovesPositionAndFrame) {
    partS part;
    // This is a quarter turn about z followed by a shift of 5 along x. The frame origin (0, 0, 5)
    // moves to (5, 0, 5), and the axes (1, 0, 0) and (0, 1, 0) become (0, 1, 0) and (-1, 0, 0).
    const double turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    EXPECT_EQ(m3dGeomOpBaseC(part.pattern.getTreePtr(), 0).transform(turn), 1);
    EXPECT_FALSE(part.pattern.hasChild(str("HISTORY")));
    expectNear(valuesOf(part.pattern.getBaseFeatureRef().findChild(str("POINT3D"))), {3, 1, 5});
    expectNear(valuesOf(part.sketch.findChild(str("MAT"))), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 5, 1});
    metaObjectC points(part.sketch.findChild(str("FPSKETCHPOINTS")), 0);
    // Points and the centre are in sketch coordinates, so only the frame carries the motion.
    expectNear(valuesOf(points.getChildAt(0)), {3, 4});
    expectNear(valuesOf(points.getChildAt(1)), {-1, 2});
    expectNear(valuesOf(part.sketch.findChild(str("FPSKETCHROTCP"))), {1, 1});
    // A pattern with no node still answers 1, while a null matrix answers 0.
    EXPECT_EQ(m3dFeatPatternC().transform(turn), 1);
    EXPECT_EQ(part.pattern.transform(nullptr), 0);
}

TEST(FeaturePatterns, EveryPointAndTheCentreStayWhereTheMatrixPutsThemAlsoUnderAMirror) {
    struct caseS {
        const char* name;
        double m[16];
        bool mirrors;
    };
    const caseS cases[] = {
        {"turn", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}, false},
        {"mirror x", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        {"mirror z and move", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 2, 3, 10, 1}, true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        partS part;
        metaObjectC points(part.sketch.findChild(str("FPSKETCHPOINTS")), 0);
        valuesT before = valuesOf(part.sketch.findChild(str("MAT")));
        // The targets are taken from the old frame before transforming. For "mirror x", the point
        // (3, 4) sits at (3, 4, 5) and must end at (-3, 4, 5).
        valuesT expected[3] = {moved(c.m, placed(before, valuesOf(points.getChildAt(0)))),
                               moved(c.m, placed(before, valuesOf(points.getChildAt(1)))),
                               moved(c.m, placed(before, valuesOf(part.sketch.findChild(str("FPSKETCHROTCP")))))};
        part.pattern.transform(c.m);
        valuesT after = valuesOf(part.sketch.findChild(str("MAT")));
        double frame[16];
        for (int i = 0; i < 16; ++i) frame[i] = after[size_t(i)];
        // Even when the input matrix mirrors, the stored frame must not. The mirror is carried
        // instead by the stored point values, as checked below.
        EXPECT_FALSE(matrixIsMirroring(frame));
        expectNear(placed(after, valuesOf(points.getChildAt(0))), expected[0]);
        expectNear(placed(after, valuesOf(points.getChildAt(1))), expected[1]);
        expectNear(placed(after, valuesOf(part.sketch.findChild(str("FPSKETCHROTCP")))), expected[2]);
        // The y of the stored points is negated exactly when the frame was.
        expectNear(valuesOf(points.getChildAt(0)), {3, c.mirrors ? -4.0 : 4.0});
    }
    // A point that holds no two values is left as it is.
    metaObjectC odd = parsed("FPSKETCH { FPSKETCHPOINTS { POINT { 7 } } }");
    // The lone value 7 cannot be read as (x, y), so the mirror must not touch it.
    const double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m3dFeatPatternSketchC(odd.getTreePtr(), 0).transform(mirror);
    EXPECT_EQ(textOf(metaObjectC(odd.getChildAt(0), 0).getChildAt(0)), "POINT { 7 }");
}

TEST(FeaturePatterns, RenamingTheBaseCountsOnceAndComparesExactly) {
    partS part;
    // Only the FPBASEFEAT name matches, so the count is 1.
    EXPECT_EQ(part.pattern.renameReference(str("E1"), str("B")), 1);
    EXPECT_EQ(part.pattern.getBaseFeatureRef().getName().toStdString(), "B");
    // The match is case-sensitive: "b" does not rename "B".
    EXPECT_EQ(part.pattern.renameReference(str("b"), str("C")), 0);
    EXPECT_EQ(part.pattern.getBaseFeatureRef().getName().toStdString(), "B");
    // The pattern sketch's plane counts once more; through a plain view.
    EXPECT_EQ(m3dFeatGenC(part.pattern.getTreePtr(), 0).renameReference(str("Plane XY"), str("Base")), 1);
    EXPECT_EQ(m3dSketchOnC(metaObjectC(part.sketch.getTreePtr(), 0).findChild(str("SKETCHON")), 0)
                  .getPlaneName()
                  .toStdString(),
              "Base");
    // The NAME of a cached copy is no reference.
    EXPECT_EQ(part.pattern.renameReference(str("E1_1"), str("X")), 0);
}

// The pattern sketch plane is z = 5. A position 1e-9 off still counts as in the plane, while 1e-7
// off does not, so the tolerance lies between the two.
TEST(FeaturePatterns, TheBasePositionLiesInTheSketchPlaneWithin1e8) {
    struct caseS {
        double z;
        bool inPlane;
    };
    // 0.0 is 5 units away, far outside the tolerance.
    const caseS cases[] = {{5.0, true}, {5.0 + 1e-9, true}, {5.0 - 1e-9, true}, {5.0 + 1e-7, false}, {0.0, false}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.z);
        partS part;
        const double position[3] = {30, -40, c.z};
        part.pattern.getBaseFeatureRef().setPosition(position);
        EXPECT_EQ(part.pattern.isBasePositionInSketchPlane(), c.inPlane);
    }
}

TEST(FeaturePatterns, TheBaseFeatureItsSketchSolidOperationAndUsedNames) {
    struct caseS {
        const char* base;
        const char* sketch;  // NAME of the profile sketch, "" for none
        int solid;
    };
    // The solid operation is 0 for an added body, 1 for a cut, an explicit SOLIDOP 1 or a
    // drilling, and 2 when the base is missing or is a BLEND. A sweep's profile is the first entry
    // in its list, and an empty list gives no sketch.
    const caseS cases[] = {
        {"BASE { NAME { \"B\" } TYP { ROTATE } USED { \"S2\" } }", "S2", 0},
        {"CUT { NAME { \"B\" } USED { \"S1\" } }", "S1", 1},
        {"SWEEP { NAME { \"B\" } SOLIDOP { 1 } SWEEPSKLIST { \"S2\" \"S1\" } }", "S2", 1},
        {"SWEEP { NAME { \"B\" } SWEEPSKLIST }", "", 0},
        {"BLEND { NAME { \"B\" } USED { \"S1\" } }", "", 2},
        {"DRILLING { NAME { \"B\" } }", "", 1},
        {"BASE { NAME { \"other\" } USED { \"S1\" } }", "", 2},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.base);
        // The sketches take indices 0 and 1, the base 2 and the pattern 3.
        metaObjectC tree = parsed((std::string("ITEMS { SKETCH { NAME { \"S1\" } } SKETCH { NAME { \"S2\" } } ") +
                                   c.base + " FEATPATTERN { FPBASEFEAT { NAME { \"B\" } } } }")
                                      .c_str());
        m3dFeatPatternC pattern(tree.getChildAt(3), 0);
        m3dSketchC sketch = pattern.getBaseFeatureSketch();
        std::string expected = c.sketch;
        EXPECT_EQ(sketch.isValid() ? m3dFeatGenC(sketch.getTreePtr(), 0).getName().toStdString() : "", expected);
        EXPECT_EQ(m3dFeatGenC(pattern.getTreePtr(), 0).getSolidOperation(), c.solid);
        m3dNameListT used;
        EXPECT_EQ(m3dFeatGenC(pattern.getTreePtr(), 0).getUsedFeatures(used), 1);
        // Only the case whose base name "other" matches nothing yields an empty used list. The
        // BLEND still reports B even though its operation is 2.
        bool found = c.solid != 2 || std::string(c.base).rfind("BLEND", 0) == 0;
        ASSERT_EQ(used.size(), found ? 1u : 0u);
        if (found) {
            EXPECT_EQ(used[0].toStdString(), "B");
        }
    }
}

// P names itself, and Q and R name each other. Each must return 2 rather than follow the names
// forever.
TEST(FeaturePatterns, PatternsBasedOnThemselvesOrEachOtherAnswerNeitherAndDoNotRecurse) {
    metaObjectC tree = parsed(
        "ITEMS { FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"P\" } } } "
        "FEATPATTERN { NAME { \"Q\" } FPBASEFEAT { NAME { \"R\" } } } "
        "FEATPATTERN { NAME { \"R\" } FPBASEFEAT { NAME { \"Q\" } } } "
        "FEATPATTERN { NAME { \"T\" } FPBASEFEAT { NAME { \"C\" } } } CUT { NAME { \"C\" } } }");
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(0), 0).getSolidOperation(), 2);
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(1), 0).getSolidOperation(), 2);
    // A pattern of a pattern of a cut removes material.
    metaObjectC chain = parsed(
        "ITEMS { CUT { NAME { \"C\" } } FEATPATTERN { NAME { \"P1\" } FPBASEFEAT { NAME { \"C\" } } } "
        "FEATPATTERN { NAME { \"P2\" } FPBASEFEAT { NAME { \"P1\" } } } }");
    // P2 resolves through P1 down to the cut C, so it reports 1.
    EXPECT_EQ(m3dFeatGenC(chain.getChildAt(2), 0).getSolidOperation(), 1);
}

TEST(FeaturePatterns, TheProfileSketchTestsCompareNormalsAndPlanes) {
    struct caseS {
        const char* name;
        const char* mat;
        bool normalParallel, coplanar, parallel, perpendicular;
    };
    // Each case sets the profile sketch's matrix against the pattern plane z = 5 with normal (0,
    // 0, 1). "flipped" reverses the normal, which is still normal-parallel and coplanar but not
    // "parallel", so that test also needs the same direction. "upright" has normal (0, -1, 0).
    const caseS cases[] = {
        {"same plane", "1 0 0 0 0 1 0 0 0 0 1 0 7 8 5 1", true, true, true, false},
        {"parallel above", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 6 1", true, false, true, false},
        {"flipped", "1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 5 1", true, true, false, false},
        {"upright", "1 0 0 0 0 0 1 0 0 -1 0 0 0 0 5 1", false, false, false, true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        partS part;
        metaObjectC sketch(part.items.getChildAt(0), 0);
        // The matrix is parsed from text only to reuse the value reader.
        metaObjectC mat = parsed((std::string("MAT { ") + c.mat + " }").c_str());
        valuesT m = valuesOf(mat.getTreePtr());
        m3dSketchC(sketch.getTreePtr(), 0).setMatrix(m.data());
        EXPECT_EQ(part.pattern.isProfileSketchNormalParallel(), c.normalParallel);
        EXPECT_EQ(part.pattern.isProfileSketchCoplanar(), c.coplanar);
        EXPECT_EQ(part.pattern.isProfileSketchParallel(), c.parallel);
        EXPECT_EQ(part.pattern.isProfileSketchPerpendicular(), c.perpendicular);
    }
    // The base axis test is the base feature's own: a drilling along the
    // pattern normal is parallel, one across it is not.
    metaObjectC tree = parsed(
        "ITEMS { DRILLING { NAME { \"H\" } DIRECTION { 0 0 -1 } } DRILLING { NAME { \"K\" } DIRECTION { 1 0 0 } } "
        "FEATPATTERN { FPBASEFEAT { NAME { \"H\" } } } FEATPATTERN { FPBASEFEAT { NAME { \"K\" } } } }");
    // H drills along -z and counts as parallel. K drills along x and does not.
    EXPECT_TRUE(m3dFeatPatternC(tree.getChildAt(2), 0).isBaseAxisParallelToSketchNormal());
    EXPECT_FALSE(m3dFeatPatternC(tree.getChildAt(3), 0).isBaseAxisParallelToSketchNormal());
    // The drilling check looks at the node kind: a pattern built on a drilling is not itself one.
    EXPECT_TRUE(isDrillingNode(tree.getChildAt(0)));
    EXPECT_FALSE(isDrillingNode(tree.getChildAt(2)));
}

TEST(FeaturePatterns, TheFaceColourIsThePatternsOwnElseTheBaseFeatures) {
    partS part;
    double rgb[3] = {-1, -1, -1};
    // With no colour anywhere, the call answers false and leaves the buffer untouched.
    EXPECT_FALSE(part.pattern.getFaceColor(rgb));
    EXPECT_DOUBLE_EQ(rgb[0], -1.0);
    const double baseColour[3] = {0, 0.5, 1};
    m3dFeatGenC(part.base(), 0).setFaceColor(baseColour);
    // The base feature's colour is used as the fallback.
    EXPECT_TRUE(part.pattern.getFaceColor(rgb));
    expectNear(valuesT(rgb, rgb + 3), {0, 0.5, 1});
    const double own[3] = {1, 0, 0};
    // The pattern's own colour wins over the base's.
    part.pattern.setFaceColor(own);
    EXPECT_TRUE(part.pattern.getFaceColor(rgb));
    expectNear(valuesT(rgb, rgb + 3), {1, 0, 0});
}

TEST(FeaturePatterns, TheSlotsOfTheCopiesAnswerWithoutReplacingThePattern) {
    partS part;
    featureAxisListT axes;
    EXPECT_EQ(m3dFeatGenC(part.pattern.getTreePtr(), 0).getAxes(axes), 0u);  // the cached copy has no axis

    // Outside a part the pattern is not replaced. A pattern without a cache
    // gets an empty one from the axis lookup.
    metaObjectC bare = parsed("ITEMS { FEATPATTERN { NAME { \"P\" } } }");
    const std::string before = textOf(bare.getTreePtr());
    // This answers 0 and leaves the text unchanged.
    EXPECT_EQ(m3dFeatGenC(bare.getChildAt(0), 0).buildAlternateHistory(), 0);
    EXPECT_EQ(textOf(bare.getTreePtr()), before);
    EXPECT_EQ(m3dFeatGenC(bare.getChildAt(0), 0).getAxes(axes), 0u);
    // The axis lookup added an empty HISTORY after NAME.
    EXPECT_EQ(childKeys(bare.getChildAt(0)), "NAME HISTORY");
    double p[2] = {9, 9};
    int found = 1;
    // A view with no node clears the output: found becomes 0 and the point becomes (0, 0).
    m3dFeatPatternSketchC().getPointValue(0, p, &found);
    EXPECT_EQ(found, 0);
    expectNear(valuesT(p, p + 2), {0, 0});
}

TEST(FeaturePatterns, TheSmallGeometryFunctions) {
    const double p[3] = {1, 2, 7}, o[3] = {0, 0, 5}, n[3] = {0, 0, 1};
    // The point (1, 2, 7) is 2 above the plane z = 5, and its foot is (1, 2, 5).
    EXPECT_DOUBLE_EQ(pointPlaneDistance(p, o, n), 2.0);
    double foot[3];
    projectPointOnPlane(p, o, n, foot);
    expectNear(valuesT(foot, foot + 3), {1, 2, 5});
    const double q[3] = {1 + 1e-9, 2, 7 - 1e-9};
    // Each coordinate differs by 1e-9, which is inside 1e-8 but outside 1e-10.
    EXPECT_TRUE(pointsEqualWithin(p, q, 1e-8));
    EXPECT_FALSE(pointsEqualWithin(p, q, 1e-10));
    const double x[3] = {1, 0, 0}, almost[3] = {1e-11, 1, 0}, tilted[3] = {1e-9, 1, 0};
    // Dot products of 1e-11 and 1e-9 bracket the perpendicular tolerance.
    EXPECT_TRUE(areVectorsPerpendicular(x, almost));
    EXPECT_FALSE(areVectorsPerpendicular(x, tilted));
    // (1, 2, 7) · (0, 0, 1) = 7.
    EXPECT_DOUBLE_EQ(vectorDot(p, n), 7.0);
}
