// The hole analysis of extruded and revolved profiles: which profiles are
// holes and the description each one gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dHoleAnalysis.h"
#include "metaTestHelpers.h"

using metatest::num;
using metatest::parsed;
using metatest::textOf;

namespace {

const double kPiValue = 3.141592653589793;

struct xyS {
    double x, y;
};

// A closed loop of lines through the points in order, the last joined to
// the first.
std::string polygonLoop(const std::vector<xyS>& points) {
    std::string loop = "LOOP {";
    for (size_t i = 0; i < points.size(); ++i) {
        const xyS& a = points[i];
        const xyS& b = points[(i + 1) % points.size()];
        loop += " LINE { POINT { " + num(a.x) + " " + num(a.y) + " } POINT { " + num(b.x) + " " + num(b.y) + " } }";
    }
    return loop + " }";
}

const char* const kIdentityMat = "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 }";
// Sketch x along part x, sketch y along part z, normal along -y, origin
// (1, 2, 3).
const char* const kTurnedMat = "MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 1 2 3 1 }";
// The revolution axis along sketch y through the origin.
const char* const kYAxis = "CENTER { POINT { 0 0 } POINT { 0 1 } }";

// The axial length of a cone of the included angle from the radius to the
// axis.
double tipLength(double radius, double includedAngle) {
    return radius / std::tan(includedAngle / 2.0 * kPiValue / 180.0);
}

const double kTip = tipLength(5.0, 118.0);

// The flat hole of radius 5 and depth 20, its axis from (0, 0) to (0, 20).
const std::vector<xyS> kFlatHole = {{0, 0}, {5, 0}, {5, 20}, {0, 20}};

// Nine segments: counterbore, countersink, body, end countersink, end
// counterbore (kinds 0 2 1 3 2 4 0 2 1).
const std::vector<xyS> kNineSegments = {{0, 0}, {10, 0}, {10, 2},  {7, 2}, {5, 4},
                                        {5, 14}, {7, 16}, {9, 16}, {9, 19}, {0, 19}};

struct expectedS {
    double radius = 0, depth = 0;
    std::vector<double> start, direction, orientation;
    int inverted = 0, conic = 0;
    double coneAngle = 0;
    double sinkAngle = -1;  // -1: no cone-shaped bottom
    // (depth, radius) of a counterbore, (depth, angle) of a countersink;
    // zeros where there is none.
    double counterbore[2] = {0, 0}, countersink[2] = {0, 0};
    double endCountersink[2] = {0, 0}, endCounterbore[2] = {0, 0};
};

struct caseS {
    const char* name;
    bool revolved;
    std::string sketch;   // the content of the SKETCH node
    std::string feature;  // the content of the CUT node
    bool hole;
    expectedS expected;
};

std::string revolvedSketch(const std::string& loops, const char* mat = kIdentityMat) {
    return std::string(mat) + " " + kYAxis + " " + loops;
}

const std::string kFullTurn = "TYP { ROTATE } PARAM { 360 0 0 }";

void expectVector(const double* actual, const std::vector<double>& expected, const char* what) {
    if (expected.empty()) return;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " " << i;
}

// The value a drilling gets from a flagged value: the value when the flag is
// set, else 0.
double written(unsigned char flag, double value) { return flag ? value : 0.0; }

}  // namespace

TEST(HoleAnalysis, ProfileShapesTable) {
    expectedS flat;
    flat.radius = 5;
    flat.depth = 20;
    flat.start = {0, 0, 0};
    flat.direction = {0, 1, 0};
    flat.orientation = {0, 0, 1};

    expectedS flatTurned = flat;
    flatTurned.start = {1, 2, 3};
    flatTurned.direction = {0, 0, 1};
    flatTurned.orientation = {0, -1, 0};

    expectedS farTip = flat;
    farTip.depth = 20 + kTip;
    farTip.sinkAngle = 118;

    // Read from the tip, the hole is turned round: it starts at the flat
    // end and points back.
    expectedS nearTip = flat;
    nearTip.depth = kTip + 20;
    nearTip.sinkAngle = 118;
    nearTip.inverted = 1;
    nearTip.start = {0, kTip + 20, 0};
    nearTip.direction = {0, -1, 0};
    nearTip.orientation = {0, 0, -1};

    expectedS counterbored = flat;
    counterbored.radius = 5;
    counterbored.depth = 4 + 3 + 13;
    counterbored.counterbore[0] = 4;
    counterbored.counterbore[1] = 8;
    counterbored.countersink[0] = 3;
    counterbored.countersink[1] = 90;

    expectedS nine = flat;
    nine.radius = 5;
    nine.depth = 2 + 2 + 10 + 2 + 3;
    nine.counterbore[0] = 2;
    nine.counterbore[1] = 10;
    nine.countersink[0] = 2;
    nine.countersink[1] = 90;
    nine.endCountersink[0] = 2;
    nine.endCountersink[1] = 90;
    nine.endCounterbore[0] = 3;
    nine.endCounterbore[1] = 9;

    // The body narrows from 7 to 5; the hole's radius is the larger one.
    expectedS conic = flat;
    conic.radius = 7;
    conic.conic = 1;
    conic.coneAngle = std::atan2(2.0, 20.0) * 360.0 / kPiValue;

    // Sketch at (3, 4) in the turned frame: the centre lies at (4, 2, 7).
    expectedS extruded;
    extruded.radius = 2.5;
    extruded.depth = 12;
    extruded.start = {4, 2, 7};
    extruded.direction = {0, -1, 0};
    extruded.orientation = {1, 0, 0};
    expectedS extrudedBack = extruded;
    extrudedBack.direction = {0, 1, 0};

    const std::string circle = std::string(kTurnedMat) + " LOOP { CIRCLE { POINT { 3 4 } RAD { 2.5 } } }";
    std::vector<xyS> elevenPoints = kNineSegments;
    elevenPoints.insert(elevenPoints.begin() + 5, xyS{5.5, 9});

    const std::vector<caseS> cases = {
        {"flat hole", true, revolvedSketch(polygonLoop(kFlatHole)), kFullTurn, true, flat},
        {"flat hole in a turned sketch", true, revolvedSketch(polygonLoop(kFlatHole), kTurnedMat), kFullTurn, true,
         flatTurned},
        {"wall in two collinear lines", true,
         revolvedSketch(polygonLoop({{0, 0}, {5, 0}, {5, 8}, {5, 20}, {0, 20}})), kFullTurn, true, flat},
        {"profile drawn the other way round", true,
         revolvedSketch(polygonLoop({{0, 20}, {5, 20}, {5, 0}, {0, 0}})), kFullTurn, true, flat},
        {"118 degree tip at the far end", true, revolvedSketch(polygonLoop({{0, 0}, {5, 0}, {5, 20}, {0, 20 + kTip}})),
         kFullTurn, true, farTip},
        {"118 degree tip at the near end", true,
         revolvedSketch(polygonLoop({{0, 0}, {5, kTip}, {5, kTip + 20}, {0, kTip + 20}})), kFullTurn, true, nearTip},
        {"counterbore and countersink", true,
         revolvedSketch(polygonLoop({{0, 0}, {8, 0}, {8, 4}, {5, 7}, {5, 20}, {0, 20}})), kFullTurn, true,
         counterbored},
        {"conic body", true, revolvedSketch(polygonLoop({{0, 0}, {7, 0}, {5, 20}, {0, 20}})), kFullTurn, true, conic},
        {"ten chain points", true, revolvedSketch(polygonLoop(kNineSegments)), kFullTurn, true, nine},
        {"eleven chain points", true, revolvedSketch(polygonLoop(elevenPoints)), kFullTurn, false, {}},
        {"revolved by 359.9 degrees", true, revolvedSketch(polygonLoop(kFlatHole)),
         "TYP { ROTATE } PARAM { 359.9 0 0 }", false, {}},
        {"two loops", true,
         revolvedSketch(polygonLoop(kFlatHole) + " " + polygonLoop({{10, 0}, {12, 0}, {12, 2}, {10, 2}})), kFullTurn,
         false, {}},
        {"no centre line", true, std::string(kIdentityMat) + " " + polygonLoop(kFlatHole), kFullTurn, false, {}},
        {"profile on both sides of the axis", true,
         revolvedSketch(polygonLoop({{0, 0}, {5, 0}, {5, 10}, {-5, 10}, {-5, 20}, {0, 20}})), kFullTurn, false, {}},
        {"profile touching the axis three times", true,
         revolvedSketch(polygonLoop({{0, 0}, {5, 0}, {0, 10}, {5, 15}, {5, 20}, {0, 20}})), kFullTurn, false, {}},
        {"profile without a line on the axis", true,
         revolvedSketch(polygonLoop({{0, 0}, {5, 0}, {5, 20}, {0, 20}, {1, 10}})), kFullTurn, false, {}},
        // Read as the line through its first two points, the arc would close
        // the flat hole.
        {"arc in a revolved profile", true,
         revolvedSketch("LOOP { LINE { POINT { 0 0 } POINT { 5 0 } } ARC { POINT { 5 0 } POINT { 5 20 } POINT { 6 10 } } "
                        "LINE { POINT { 5 20 } POINT { 0 20 } } LINE { POINT { 0 20 } POINT { 0 0 } } }"),
         kFullTurn, false, {}},
        {"extruded circle, draft 0", false, circle, "TYP { EXTRUDE } PARAM { 12 0 0 } EXTDFTANGLE { 0.0 }", true,
         extruded},
        {"extruded circle against the normal", false, circle, "TYP { EXTRUDE } PARAM { 12 1 0 }", true,
         extrudedBack},
        {"extruded circle, draft 2", false, circle, "TYP { EXTRUDE } PARAM { 12 0 0 } EXTDFTANGLE { 2.0 }", false,
         {}},
        {"extruded circle to both sides", false, circle, "TYP { EXTRUDE } PARAM { 12 0 1 }", false, {}},
        {"extruded arc", false,
         std::string(kTurnedMat) + " LOOP { ARC { POINT { 0 -5 } POINT { 5 0 } POINT { 0 5 } } }",
         "TYP { EXTRUDE } PARAM { 12 0 0 }", false, {}},
        {"extruded line", false, std::string(kTurnedMat) + " LOOP { LINE { POINT { 0 0 } POINT { 5 0 } } }",
         "TYP { EXTRUDE } PARAM { 12 0 0 }", false, {}},
        {"extruded circle with a second loop", false,
         circle + " LOOP { CIRCLE { POINT { 9 9 } RAD { 1 } } }", "TYP { EXTRUDE } PARAM { 12 0 0 }", false, {}},
    };

    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC sketchTree = parsed(("SKETCH { " + c.sketch + " }").c_str());
        metaObjectC featureTree = parsed(("CUT { " + c.feature + " }").c_str());
        ASSERT_TRUE(sketchTree.isValid());
        ASSERT_TRUE(featureTree.isValid());
        std::string sketchBefore = textOf(sketchTree.getTreePtr());

        holeDescriptionS hole;
        // A description left from an earlier feature must not leak into this one.
        std::memset(&hole, 0x5a, sizeof hole);
        m3dSketchBaseC sketch(sketchTree.getTreePtr(), 0);
        bool isHole = false;
        int live = metatest::liveNodes();
        if (c.revolved) {
            m3dFeatRotateC feature(featureTree.getTreePtr(), 0);
            isHole = analyseRevolvedHole(hole, feature, sketch);
        } else {
            m3dFeatExtrudeC feature(featureTree.getTreePtr(), 0);
            isHole = analyseExtrudedHole(hole, feature, sketch);
        }
        EXPECT_EQ(isHole, c.hole);
        // The loop copies read by the revolved analysis are released again.
        EXPECT_EQ(metatest::liveNodes(), live);
        // The analysis reads the sketch alone: no merge, no child added.
        EXPECT_EQ(textOf(sketchTree.getTreePtr()), sketchBefore);
        if (!c.hole || !isHole) continue;

        const expectedS& e = c.expected;
        EXPECT_NEAR(hole.radius, e.radius, 1e-9);
        EXPECT_NEAR(hole.depth, e.depth, 1e-9);
        expectVector(hole.startPoint, e.start, "start");
        expectVector(hole.direction, e.direction, "direction");
        expectVector(hole.orientation, e.orientation, "orientation");
        EXPECT_EQ(hole.inverted, e.inverted);
        EXPECT_EQ(hole.conic, e.conic);
        EXPECT_NEAR(written(hole.conic, hole.coneAngle), e.coneAngle, 1e-9);
        EXPECT_EQ(hole.sinkBottom, e.sinkAngle >= 0 ? 1 : 0);
        EXPECT_NEAR(written(hole.sinkBottom, hole.sinkAngle), e.sinkAngle >= 0 ? e.sinkAngle : 0.0, 1e-9);
        EXPECT_NEAR(written(hole.counterbore, hole.counterboreDepth), e.counterbore[0], 1e-9);
        EXPECT_NEAR(written(hole.counterbore, hole.counterboreRadius), e.counterbore[1], 1e-9);
        EXPECT_NEAR(written(hole.countersink, hole.countersinkDepth), e.countersink[0], 1e-9);
        EXPECT_NEAR(written(hole.countersink, hole.countersinkAngle), e.countersink[1], 1e-9);
        EXPECT_NEAR(written(hole.endCountersink, hole.endCountersinkDepth), e.endCountersink[0], 1e-9);
        EXPECT_NEAR(written(hole.endCountersink, hole.endCountersinkAngle), e.endCountersink[1], 1e-9);
        EXPECT_NEAR(written(hole.endCounterbore, hole.endCounterboreDepth), e.endCounterbore[0], 1e-9);
        EXPECT_NEAR(written(hole.endCounterbore, hole.endCounterboreRadius), e.endCounterbore[1], 1e-9);
    }
}
