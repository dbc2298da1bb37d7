// The axis test against the Z axis of a placement matrix, and the 2D angle
// between two directions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "metaGeom.h"

namespace {

// A placement matrix whose third row (its Z axis) is z.
struct placementS {
    double m[16];
};

placementS withZ(double x, double y, double z) { return {{1, 0, 0, 0, 0, 1, 0, 0, x, y, z, 0, 0, 0, 0, 1}}; }

}  // namespace

TEST(FeatureAxes, ClassifyAgainstTheZAxisOfThePlacement) {
    const int kUntouched = 77;
    struct caseS {
        const char* name;
        double start[3];
        double end[3];
        placementS placement;
        bool classified;
        int alignment;
    };
    const caseS cases[] = {
        {"along Z", {0, 0, 0}, {0, 0, 5}, withZ(0, 0, 1), true, 1},
        {"against Z", {0, 0, 5}, {0, 0, 0}, withZ(0, 0, 1), true, 1},
        {"in the XY plane", {0, 0, 0}, {3, 4, 0}, withZ(0, 0, 1), true, 2},
        {"diagonal", {0, 0, 0}, {1, 0, 1}, withZ(0, 0, 1), false, kUntouched},
        // The row is taken as it is: a cosine of exactly 1e-8 or 0.99999999
        // is neither class (both comparisons are strict).
        {"cosine exactly 1e-8", {0, 0, 0}, {0, 0, 1}, withZ(0, 0, 1e-8), false, kUntouched},
        {"cosine just below 1e-8", {0, 0, 0}, {0, 0, 1}, withZ(0, 0, 0.99e-8), true, 2},
        {"cosine exactly 0.99999999", {0, 0, 0}, {0, 0, 1}, withZ(0, 0, 0.99999999), false, kUntouched},
        {"cosine just above 0.99999999", {0, 0, 0}, {0, 0, 1}, withZ(0, 0, 0.999999995), true, 1},
        {"Z of the placement along X", {1, 1, 1}, {3, 1, 1}, withZ(1, 0, 0), true, 1},
        {"zero length", {2, 2, 2}, {2, 2, 2}, withZ(0, 0, 1), false, kUntouched},
        {"not a number", {0, 0, 0}, {0, 0, NAN}, withZ(0, 0, 1), false, kUntouched},
        // Lengths whose square or reciprocal leaves the range of doubles
        // still give the true cosine (0.707 and 0.993: neither class).
        {"very long", {0, 0, 0}, {0, 1e200, 1e200}, withZ(0, 0, 1), false, kUntouched},
        {"very short", {0, 0, 0}, {1e-310, 1e-310, 1e-310}, withZ(0.48, 0.6, 0.64), false, kUntouched},
        {"very long along Z", {0, 0, 0}, {0, 0, 1e300}, withZ(0, 0, 1), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        featureAxisS axis{{c.start[0], c.start[1], c.start[2]}, {c.end[0], c.end[1], c.end[2]}, kUntouched, 12};
        EXPECT_EQ(axis.classify(c.placement.m), c.classified);
        EXPECT_EQ(axis.alignment, c.alignment);
        EXPECT_EQ(axis.documentNumber, 12);
    }
}

TEST(FeatureAxes, AngleBetweenTwoDirectionsCountsCounterClockwiseFromZeroBelow360) {
    struct caseS {
        double from[2];
        double to[2];
        double degrees;
    };
    const caseS cases[] = {
        {{1, 0}, {0, 1}, 90},   {{0, 1}, {1, 0}, 270},  {{1, 0}, {-1, 0}, 180},
        {{1, 0}, {1, 0}, 0},    {{2, 0}, {0, -3}, 270}, {{1, 1}, {-1, 1}, 90},
        // Just clockwise of the start: lifted by 360 it would round to 360.
        {{1, 0}, {1, -1e-300}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.to[0]) + "," + std::to_string(c.to[1]));
        double angle = angleBetween2d(c.from, c.to);
        EXPECT_NEAR(angle, c.degrees, 1e-12);
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, 360.0);
    }
}
