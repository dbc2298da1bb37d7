// The frame a negative part is built through at a pick, and the direction
// transform of the hole road.
#include <cmath>

#include <gtest/gtest.h>

#include "placementStrategiesNegative.h"

using PlacementStrategies::holeFrame;
using PlacementStrategies::transformDirection;

namespace {

struct frameCaseS {
    const char* name;
    vectorC3d<double> n;
    double rows[9];
};

TEST(HoleFrame, TheFirstAxisIsTheNormalAndTheOthersCompleteARightHandedFrame) {
    const frameCaseS cases[] = {
        {"down", {0, 0, -1}, {0, 0, -1, 0, -1, 0, -1, 0, 0}},
        {"up", {0, 0, 1}, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
        // |n x (1, 0, 0)| is 0: the second branch.
        {"along x", {1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        // |n x (1, 0, 0)| = 0.6, below 0.7: the second branch too.
        {"slanted", {0.8, 0, 0.6}, {0.8, 0, 0.6, -0.6, 0, 0.8, 0, -1, 0}},
        // |n x (1, 0, 0)| = 0.8: the first branch, made unit length.
        {"slanted the other way", {0.6, 0, 0.8}, {0.6, 0, 0.8, 0, 1, 0, -0.8, 0, 0.6}},
    };
    const vectorC3d<double> o{1, -2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeskCadProxies::matrixC4x4<double> f = holeFrame(c.n, o);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.m[4 * r + k], c.rows[3 * r + k], 1e-12) << r << "," << k;
        for (int r = 0; r < 3; ++r) EXPECT_EQ(f.m[4 * r + 3], 0.0);
        EXPECT_EQ(f.m[12], 1.0);
        EXPECT_EQ(f.m[13], -2.0);
        EXPECT_EQ(f.m[14], 3.0);
        EXPECT_EQ(f.m[15], 1.0);
        // Right-handed: row 0 x row 1 = row 2.
        const double* a = f.m;
        const double* b = f.m + 4;
        EXPECT_NEAR(a[1] * b[2] - a[2] * b[1], f.m[8], 1e-12);
        EXPECT_NEAR(a[2] * b[0] - a[0] * b[2], f.m[9], 1e-12);
        EXPECT_NEAR(a[0] * b[1] - a[1] * b[0], f.m[10], 1e-12);
    }
}

TEST(HoleFrame, ANonUnitNormalKeepsItsLengthInTheFirstRowOnly) {
    // The first row is the normal as given; the other two are unit vectors.
    TeskCadProxies::matrixC4x4<double> f = holeFrame({0, 0, 2}, {0, 0, 0});
    EXPECT_EQ(f.m[2], 2.0);
    EXPECT_NEAR(std::hypot(f.m[4], f.m[5], f.m[6]), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(f.m[8], f.m[9], f.m[10]), 1.0, 1e-12);
}

TEST(TransformDirection, TheRowVectorTimesTheMatrix) {
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    double out[3] = {0, 0, 0};
    transformDirection(m, out, 2, 0, -1);
    // Twice the first row minus the third.
    EXPECT_EQ(out[0], 2 * 1 - 7);
    EXPECT_EQ(out[1], 2 * 2 - 8);
    EXPECT_EQ(out[2], 2 * 3 - 9);
    transformDirection(m, out, 0, 1, 0);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 6);
}

}  // namespace
