// Detection of grids and circles in the points of a pattern sketch: the
// collected points, the grid's directions, spacings and counts, the
// circle's centre, step and sense, the instance indices and the
// completeness answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "featPatternGeom.h"
#include "m3dFeature.h"
#include "metaTestHelpers.h"

using metatest::num;
using metatest::parsed;
using metatest::textOf;

namespace {

constexpr double kPi = 3.141592653589793;

// A pattern feature whose base sits at the first point and whose sketch
// lists the others (identity placement).
std::string patternText(const std::vector<std::pair<double, double>>& points, bool rotationCentre = false) {
    std::string text = "FEATPATTERN { FPSKETCH { FPSKETCHPOINTS {";
    for (size_t i = 1; i < points.size(); ++i)
        text += " POINT { " + num(points[i].first) + " " + num(points[i].second) + " }";
    text += " }";
    if (rotationCentre) text += " FPSKETCHROTCP { 0 0 }";
    text += " } FPBASEFEAT { POINT3D { " + num(points[0].first) + " " +
            num(points[0].second) + " 0 } } }";
    return text;
}

// Points on a circle of the radius about the origin at the angles (degrees).
std::vector<std::pair<double, double>> onCircle(double radius, std::initializer_list<double> angles) {
    std::vector<std::pair<double, double>> points;
    for (double a : angles)
        points.push_back({radius * std::cos(a * kPi / 180.0), radius * std::sin(a * kPi / 180.0)});
    return points;
}

std::vector<int> valuesOf(const featPatternIndexListT& list) {
    std::vector<int> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(FeaturePatternPoints, TheBasePointLeadsAndRepeatsOfItAreSkipped) {
    // Missing records are created empty; the list holds the origin alone.
    metaObjectC bare = parsed("FEATPATTERN");
    m3dFeatGenC feature(bare.getTreePtr(), 0);
    featPatternGeomLinearC empty(feature, 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "FEATPATTERN { FPSKETCH { FPSKETCHPOINTS } FPBASEFEAT { POINT3D } }");
    ASSERT_EQ(empty.points().size(), 1u);
    EXPECT_EQ(empty.points()[0].x, 0.0);

    // The base position is taken into the sketch plane through the inverse
    // placement; a repeat within 1e-6 is dropped, 2e-6 away is kept.
    metaObjectC tree = parsed(
        "FEATPATTERN { FPSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 100 0 0 1 } FPSKETCHPOINTS { POINT { 5 0 } "
        "POINT { 5.0000005 0 } POINT { 5.000002 0 } POINT { 7 } } } FPBASEFEAT { POINT3D { 105 0 0 } } }");
    m3dFeatGenC pattern(tree.getTreePtr(), 0);
    featPatternGeomCircleC collected(pattern, 1, 0.5);
    const point2dListT& p = collected.points();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].x, 5.0, 1e-12);
    EXPECT_NEAR(p[1].x, 5.000002, 1e-12);
    EXPECT_EQ(p[2].x, 0.0);  // a point of one value reads as (0, 0)
    // Without the base point, the origin is the reference: (0, 0) points go.
    featPatternGeomLinearC withoutBase(pattern, 0);
    EXPECT_EQ(withoutBase.points().size(), 3u);
    EXPECT_NEAR(withoutBase.points()[0].x, 5.0, 1e-12);
}

TEST(FeaturePatternLinear, GridsRowsAndTheirFailures) {
    metaObjectC tree = parsed(patternText({{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}).c_str());
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    featPatternGeomLinearC grid(feature, 1);
    grid.reset();
    ASSERT_EQ(grid.detect(), 1);
    EXPECT_EQ(grid.found(), 1);
    EXPECT_NEAR(grid.direction1().x, 1.0, 1e-12);
    EXPECT_NEAR(grid.direction1().y, 0.0, 1e-12);
    EXPECT_NEAR(grid.direction2().x, 0.0, 1e-12);
    EXPECT_NEAR(grid.direction2().y, 1.0, 1e-12);
    EXPECT_NEAR(grid.spacing1(), 10.0, 1e-9);
    EXPECT_NEAR(grid.spacing2(), 5.0, 1e-9);
    EXPECT_EQ(grid.count1(), 3);
    EXPECT_EQ(grid.count2(), 2);
    featPatternIndexListT indices;
    ASSERT_EQ(grid.getInstanceIndices(indices), 1);
    EXPECT_EQ(valuesOf(indices), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid.isComplete(nullptr), 1);
    // A run from 0 that does not fill the grid is not complete.
    featPatternIndexListT partial;
    for (int i : {0, 1, 2, 3}) partial.pushBack(i);
    EXPECT_EQ(grid.isComplete(&partial), 0);

    // One row with a gap: the second axis is turned by 90 degrees.
    metaObjectC rowTree = parsed(patternText({{0, 0}, {10, 0}, {30, 0}}).c_str());
    m3dFeatGenC rowFeature(rowTree.getTreePtr(), 0);
    featPatternGeomLinearC row(rowFeature, 1);
    row.reset();
    ASSERT_EQ(row.detect(), 1);
    EXPECT_NEAR(row.spacing1(), 10.0, 1e-9);
    EXPECT_EQ(row.count1(), 4);
    EXPECT_EQ(row.spacing2(), 0.0);
    EXPECT_EQ(row.count2(), 1);
    EXPECT_NEAR(row.direction2().y, 1.0, 1e-12);
    ASSERT_EQ(row.getInstanceIndices(indices), 1);
    EXPECT_EQ(valuesOf(indices), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(row.isComplete(&indices), 0);

    // A point behind the origin fails; the failure does not clear found.
    metaObjectC behindTree = parsed(patternText({{0, 0}, {10, 0}, {-10, 0}}).c_str());
    m3dFeatGenC behindFeature(behindTree.getTreePtr(), 0);
    featPatternGeomLinearC behind(behindFeature, 1);
    behind.reset();
    EXPECT_EQ(behind.detect(), 0);
    EXPECT_EQ(behind.found(), 0);
    EXPECT_NEAR(behind.direction2().y, 1.0, 1e-12);  // the second axis became 90 degrees
    ASSERT_EQ(grid.detect(), 1);  // found stays set on the working detector ...
    EXPECT_EQ(grid.getInstanceIndices(indices), 1);
    EXPECT_EQ(behind.getInstanceIndices(indices), 0);  // ... and an unfound one leaves the list
    EXPECT_EQ(indices.size(), 6u);

    // An axis angle within 1e-6 of a whole degree is taken as that degree.
    const double a = 89.9999995 * kPi / 180.0;
    metaObjectC nearTree = parsed(patternText({{0, 0}, {10, 0}, {5 * std::cos(a), 5 * std::sin(a)}}).c_str());
    m3dFeatGenC nearFeature(nearTree.getTreePtr(), 0);
    featPatternGeomLinearC nearly(nearFeature, 1);
    nearly.reset();
    nearly.detect();  // the directions are written before any spacing test
    EXPECT_NEAR(nearly.direction2().x, 0.0, 1e-12);  // cos(89.9999995 degrees) would be 8.7e-9
}

TEST(FeaturePatternLinear, WithoutBasePointOrWithARotationCentreNothingIsTouched) {
    metaObjectC tree = parsed(patternText({{0, 0}, {10, 0}, {20, 0}}).c_str());
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    featPatternGeomLinearC noBase(feature, 0);
    noBase.reset();
    EXPECT_EQ(noBase.detect(), 0);
    EXPECT_EQ(noBase.spacing1(), 1.0);
    EXPECT_EQ(noBase.direction1().x, 0.0);
    EXPECT_EQ(noBase.count1(), 0);

    metaObjectC rotTree = parsed(patternText({{0, 0}, {10, 0}, {20, 0}}, true).c_str());
    m3dFeatGenC rotFeature(rotTree.getTreePtr(), 0);
    featPatternGeomLinearC rotated(rotFeature, 1);
    rotated.reset();
    EXPECT_EQ(rotated.hasRotationCentre(), 1);
    EXPECT_EQ(rotated.detect(), 0);
    EXPECT_EQ(rotated.spacing1(), 1.0);
    EXPECT_EQ(rotated.direction1().x, 0.0);
}

TEST(FeaturePatternCircle, StepSenseIndicesAndFailures) {
    struct caseS {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int found;
        double step;
        int counterClockwise;
        std::vector<int> indices;
        int count;
        int complete;
    };
    const caseS cases[] = {
        {"six on radius 5", onCircle(5, {0, 60, 120, 180, 240, 300}), 1, 60, 1, {0, 1, 2, 3, 4, 5}, 6, 1},
        {"a tie goes counter-clockwise", onCircle(5, {0, 90, 180}), 1, 90, 1, {0, 1, 2}, 3, 1},
        {"clockwise quarter", onCircle(5, {0, -30, -60, -90}), 1, 30, 1, {0, 9, 10, 11}, 12, 0},
        {"clockwise wins", onCircle(5, {0, -50, -100}), 1, 50, 0, {0, 1, 2}, 3, 1},
        {"steps below the minimum", onCircle(50, {0, 0.3, 0.6}), 0, 0, 1, {}, 0, 0},
        {"collinear", {{0, 0}, {10, 0}, {20, 0}}, 0, 0, 1, {}, 0, 0},
        {"off the circle", {{5, 0}, {0, 5}, {-5, 0}, {0, -5.00001}}, 0, 0, 1, {}, 0, 0},
        {"two points", {{5, 0}, {0, 5}}, 0, 0, 1, {}, 0, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(patternText(c.points).c_str());
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        featPatternGeomCircleC circle(feature, 1, 0.5);
        circle.reset();
        EXPECT_EQ(circle.detect(), c.found);
        EXPECT_EQ(circle.found(), c.found);
        EXPECT_NEAR(circle.stepAngle(), c.step, 1e-6);
        EXPECT_EQ(circle.counterClockwise(), c.counterClockwise);
        featPatternIndexListT indices;
        EXPECT_EQ(circle.getInstanceIndices(indices), c.found);
        EXPECT_EQ(valuesOf(indices), c.indices);
        EXPECT_EQ(circle.getInstanceCount(), c.count);
        EXPECT_EQ(circle.isComplete(nullptr), c.complete);
        if (c.found) {
            EXPECT_NEAR(circle.radius(), std::hypot(c.points[0].first, c.points[0].second), 1e-9);
            EXPECT_NEAR(circle.centre().x, 0.0, 1e-9);
        }
    }

    // The minimum step decides: 0, 90, 180 and 200 degrees share a step of 10.
    metaObjectC tree = parsed(patternText(onCircle(5, {0, 90, 180, 200})).c_str());
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    featPatternGeomCircleC circle(feature, 1, 0.5);
    circle.reset();
    ASSERT_EQ(circle.detect(), 1);
    EXPECT_NEAR(circle.stepAngle(), 10.0, 1e-6);
    featPatternIndexListT indices;
    ASSERT_EQ(circle.getInstanceIndices(indices), 1);
    EXPECT_EQ(valuesOf(indices), (std::vector<int>{0, 9, 18, 20}));
    featPatternGeomCircleC fine(feature, 1, 25.0);
    fine.reset();
    EXPECT_EQ(fine.detect(), 0);
    EXPECT_EQ(fine.stepAngle(), 0.0);
}

TEST(FeaturePatternHelpers, CommonStepRemainderAndSort) {
    const double steps[] = {0.0, 30.0, 90.0, 60.000001, 1e-9};
    EXPECT_NEAR(commonStep(steps, 5), 30.0, 1e-6);
    const double none[] = {0.0, 1e-9};
    EXPECT_EQ(commonStep(none, 2), 0.0);
    const double thirds[] = {1.0, 1.5};
    EXPECT_NEAR(commonStep(thirds, 2), 0.5, 1e-12);
    EXPECT_EQ(tolerantRemainder(3.0000001, 1.0), 0.0);
    EXPECT_NEAR(tolerantRemainder(2.5, 1.0), 0.5, 1e-9);

    std::vector<double> values;
    for (int i = 0; i < 40; ++i) values.push_back(double((i * 17) % 40));
    shellSort(values.data(), int(values.size()));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(values[size_t(i)], double(i));
}
