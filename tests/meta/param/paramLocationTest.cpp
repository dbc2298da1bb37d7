// Locations: the placement matrix of each location type, the angles read
// back from it, the rotation builder, and the scale and transform slots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "paramTestHelpers.h"

using namespace paramtest;
using metatest::expectNear;

namespace {

// Parses the text, wraps the root as a location and returns its 4x4 matrix as 16 values.
valuesT matrixOf(const char* text) {
    metaObjectC tree = parsed(text);
    double m[16];
    m3dParamLocationC(tree.getTreePtr(), 0).getMatrix(m);
    return valuesT(m, m + 16);
}

// Rows 0 to 2 of the rotation and the translation, as a 4x4 matrix.
valuesT placement(valuesT x, valuesT y, valuesT z, valuesT t = {0, 0, 0}) {
    // Each axis fills four values ending in 0; the translation fills elements 12 to 14, and
    // element 15 is 1, the same layout as kMoveUp7.
    return {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, t[0], t[1], t[2], 1};
}

// The values of the location after the operation.
valuesT after(const char* text, const std::function<int(m3dParamLocationC&)>& op) {
    metaObjectC tree = parsed(text);
    m3dParamLocationC location(tree.getTreePtr(), 0);
    // The operation must report 1; the caller then sees the stored values, so values that were
    // created or dropped show up in the result.
    EXPECT_EQ(op(location), 1);
    return valuesOf(tree.findChild(str("PLOCVALS")));
}

// The identity with a move of 7 along z in elements 12 to 14.
const double kMoveUp7[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1};

}  // namespace

TEST(ParamLocations, EachTypeGivesItsPlacement) {
    struct caseS {
        const char* text;
        valuesT matrix;
    };
    // Type 0 with 1 2 3 90 0 0 puts the translation first and the Z angle fourth, so x turns to y:
    // row 0 is (0, 1, 0). For the axis (0, 0, 2), row 2 is the axis as stored, row 0 a unit vector
    // across it, and row 1 is row 2 crossed with row 0, (2, 0, 0).
    const caseS cases[] = {
        {"PLOC", placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1})},
        {"PLOC { TYPE { 2 } PLOCVALS { 10 20 30 } }", placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, 30})},
        // Angles: Z, Y, X; a row vector turns about X first.
        {"PLOC { TYPE { 4 } PLOCVALS { 90 0 90 } }", placement({0, 1, 0}, {0, 0, 1}, {1, 0, 0})},
        {"PLOC { TYPE { 0 } PLOCVALS { 1 2 3 90 0 0 } }", placement({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3})},
        // Axes as stored: row 0 is of unit length, rows 1 and 2 are not.
        {"PLOC { TYPE { 3 } PLOCVALS { 0 1 0 } }", placement({0, 0, -1}, {-1, 0, 0}, {0, 1, 0})},
        {"PLOC { TYPE { 1 } PLOCVALS { 4 5 6 0 1 0 } }", placement({0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {4, 5, 6})},
        {"PLOC { TYPE { 3 } PLOCVALS { 0 0 2 } }", placement({0, -1, 0}, {2, 0, 0}, {0, 0, 2})},
        {"PLOC { TYPE { 3 } PLOCVALS { 0 0 -1 } }", placement({0, 1, 0}, {1, 0, 0}, {0, 0, -1})},
        {"PLOC { TYPE { 3 } PLOCVALS { 1 0 0 } }", placement({0, -1, 0}, {0, 0, -1}, {1, 0, 0})},
        // An axis without direction keeps the identity; a tiny one turns
        // towards -y, without dividing by zero.
        {"PLOC { TYPE { 3 } PLOCVALS { 0 0 0 } }", placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1})},
        {"PLOC { TYPE { 1 } PLOCVALS { 1 2 3 0 0 0 } }", placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3})},
        {"PLOC { TYPE { 3 } PLOCVALS { 1e-9 0 0 } }", placement({0, -1, 0}, {0, 0, -1e-9}, {1e-9, 0, 0})},
        // Other types place nothing.
        {"PLOC { TYPE { 5 } PLOCVALS { 1 2 3 } }", valuesT(16, 0.0)},
        {"PLOC { TYPE { -1 } PLOCVALS { 1 2 3 } }", valuesT(16, 0.0)},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        valuesT m = matrixOf(c.text);
        // No value may be NaN, which catches a division by the length of a zero or tiny axis.
        for (double v : m) EXPECT_FALSE(std::isnan(v));
        // The tolerance of 1e-12 absorbs the rounding of cosine and sine at 90 degrees.
        expectNear(m, c.matrix, 1e-12);
    }
}

TEST(ParamLocations, AnglesAndTranslationsReadBackFromTheMatrix) {
    struct caseS {
        const char* text;
        double x, y, z;     // rotations
        double tx, ty, tz;  // translations
    };
    // Angles read back in 0 to 360, so -50 gives 310; type 0 stores the angles as Z, Y, X, so 30
    // 20 10 reads x 10, y 20, z 30.
    const caseS cases[] = {
        {"PLOC { TYPE { 4 } PLOCVALS { 90 0 90 } }", 90, 0, 90, 0, 0, 0},
        {"PLOC { TYPE { 3 } PLOCVALS { 0 1 0 } }", 270, 90, 0, 0, 0, 0},
        {"PLOC { TYPE { 3 } PLOCVALS { 0 0 1 } }", 0, 0, 270, 0, 0, 0},
        {"PLOC { TYPE { 4 } PLOCVALS { 0 -50 0 } }", 0, 310, 0, 0, 0, 0},
        {"PLOC { TYPE { 0 } PLOCVALS { 1 2 3 30 20 10 } }", 10, 20, 30, 1, 2, 3},
        {"PLOC { TYPE { 2 } PLOCVALS { 10 20 30 } }", 0, 0, 0, 10, 20, 30},
        {"PLOC { TYPE { 9 } PLOCVALS { 10 20 30 } }", 0, 0, 0, 0, 0, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dParamLocationC location(tree.getTreePtr(), 0);
        EXPECT_NEAR(location.getRotationX(), c.x, 1e-9);
        EXPECT_NEAR(location.getRotationY(), c.y, 1e-9);
        EXPECT_NEAR(location.getRotationZ(), c.z, 1e-9);
        // Translations are compared exactly, while the rotations are only compared to 1e-9.
        EXPECT_EQ(location.getTranslationX(), c.tx);
        EXPECT_EQ(location.getTranslationY(), c.ty);
        EXPECT_EQ(location.getTranslationZ(), c.tz);
    }
}

TEST(ParamLocations, TheRotationBuilderTurnsAboutZFirst) {
    double m[16];
    // The builder returns its output pointer. The angles here match the type 4 case above, yet the
    // matrix differs, so the two orders cannot be swapped for each other.
    EXPECT_EQ(makeRotationMatrix(m, 90, 0, 90), m);
    expectNear(valuesT(m, m + 16), placement({0, 0, 1}, {-1, 0, 0}, {0, -1, 0}), 1e-12);
    makeRotationMatrix(m, 0, 0, 0);
    // Zero angles give the exact identity, checked with a tolerance of 0.
    expectNear(valuesT(m, m + 16), placement({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
    // One angle alone is the turn about that axis.
    makeRotationMatrix(m, 0, 0, 30);
    // 30 degrees about Z alone gives row 0 (cos, sin, 0) and row 1 (-sin, cos, 0), so the last
    // argument is the Z angle.
    const double c = std::cos(30 * 3.141592653589793 / 180), s = std::sin(30 * 3.141592653589793 / 180);
    expectNear(valuesT(m, m + 16), placement({c, s, 0}, {-s, c, 0}, {0, 0, 1}), 1e-15);
}

TEST(ParamLocations, ScaleMovesOnlyThePositionOfTheTypesThatHaveOne) {
    auto scale3 = [](m3dParamLocationC& l) { return l.scale(3); };
    // Only the first three values, the position, scale: 1 1 1 becomes 3 3 3, and 10 20 30 stays.
    EXPECT_EQ(after("PLOC { TYPE { 0 } PLOCVALS { 1 1 1 10 20 30 } }", scale3), (valuesT{3, 3, 3, 10, 20, 30}));
    EXPECT_EQ(after("PLOC { TYPE { 1 } PLOCVALS { 1 2 3 0 0 1 } }", scale3), (valuesT{3, 6, 9, 0, 0, 1}));
    EXPECT_EQ(after("PLOC { TYPE { 2 } PLOCVALS { 1 2 } }", scale3), (valuesT{3, 6}));  // nothing created
    // Types 3 and 4 hold no position, and type 6 places nothing, so scale leaves all three
    // unchanged.
    EXPECT_EQ(after("PLOC { TYPE { 3 } PLOCVALS { 1 2 3 } }", scale3), (valuesT{1, 2, 3}));
    EXPECT_EQ(after("PLOC { TYPE { 4 } PLOCVALS { 1 2 3 } }", scale3), (valuesT{1, 2, 3}));
    EXPECT_EQ(after("PLOC { TYPE { 6 } PLOCVALS { 1 2 3 } }", scale3), (valuesT{1, 2, 3}));
}

TEST(ParamLocations, TransformWritesBackWhatTheTypeCanHold) {
    auto up7 = [](m3dParamLocationC& l) { return l.transform(kMoveUp7); };
    // A pure move of 7 along z turns 4 5 6 into 4 5 13.
    expectNear(after("PLOC { TYPE { 2 } PLOCVALS { 4 5 6 } }", up7), {4, 5, 13});
    // Angles come back in -180 ... 180; types without a position lose it.
    expectNear(after("PLOC { TYPE { 4 } PLOCVALS { -190 0 0 } }", up7), {170, 0, 0}, 1e-9);
    // 200 comes back as -160 after the round trip through the matrix.
    expectNear(after("PLOC { TYPE { 4 } PLOCVALS { 200 0 0 } }", up7), {-160, 0, 0}, 1e-9);
    // A pure move leaves the axis, including its length of 2, unchanged.
    expectNear(after("PLOC { TYPE { 3 } PLOCVALS { 0 0 2 } }", up7), {0, 0, 2});
    expectNear(after("PLOC { TYPE { 0 } PLOCVALS { 1 2 3 } }", up7), {1, 2, 10});  // no angles created
    // Type 7 places nothing and keeps its values.
    expectNear(after("PLOC { TYPE { 7 } PLOCVALS { 1 2 3 } }", up7), {1, 2, 3});

    // The location first, then the transform: a turn about Z by 90 moves
    // the position and adds to the angle.
    const double turnZ[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto turn = [&](m3dParamLocationC& l) { return l.transform(turnZ); };
    // The position (1, 0, 0) turns to (0, 1, 0), and the Z angle 30 becomes 120.
    expectNear(after("PLOC { TYPE { 0 } PLOCVALS { 1 0 0 30 0 0 } }", turn), {0, 1, 0, 120, 0, 0}, 1e-9);
    // The axis (1, 0, 0) turns with the frame to (0, 1, 0), and so does the position.
    expectNear(after("PLOC { TYPE { 1 } PLOCVALS { 1 0 0 1 0 0 } }", turn), {0, 1, 0, 0, 1, 0}, 1e-12);
}

TEST(ParamLocations, TheFeatureInstancesOfALocationGoByNode) {
    metaObjectC tree = parsed(
        "PDOC { PLOCS { PLOC { TYPE { 2 } } PLOC { TYPE { 2 } } }"
        " PFEATIS { PFEATI { PLOCATIONREF { 1 } } PFEATI { PLOCATIONREF { 0 } } PFEATI { PLOCATIONREF { 1 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // The first and third PFEATI both refer to location 1, which makes two users.
    m3dParamFeatureInstanceListT users = document.getLocation(1).getFeatureInstances();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].getTreePtr(), element(tree, "PFEATIS", 0));
    EXPECT_EQ(users[1].getTreePtr(), element(tree, "PFEATIS", 2));
    // A default location has no node, so it yields an empty list.
    EXPECT_EQ(m3dParamLocationC().getFeatureInstances().size(), 0u);
}
