// The drilling feature: its values and points, scale, transform, turning it
// end for end, its axes and axis test; and the thread annotation set of a
// feature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dFeatDrilling.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;
using metatest::expectNear;
using metatest::valuesT;

namespace {

// The numbers of the keyed child; nothing is created.
valuesT valuesAt(const metaObjectC& parent, const char* key) {
    // Uses findChild rather than a feature getter, so reading never adds the key to the tree; a
    // missing key gives an empty vector.
    metaTreePtrT child = parent.findChild(str(key));
    if (!child) return {};
    return metaObjListValContainerT<double>(child, 0).getValues();
}

// Euclidean length of the values, used to check that a transformed DIRECTION or ORIENTATION comes
// out with length 1; an empty vector gives 0.
double lengthOf(const valuesT& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum);
}

// A rotation of 90 degrees about Z followed by a move by (5, 0, 0).
const double kTurnAndMove[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};

// Every length is set, so scaling shows in each of them. DIRECTION (0, 0, -5) has length 5, depth
// 10 and diameter 4. There is a start counterbore 3 deep and 8 wide, a start countersink angle of
// 90, and an end countersink 1 deep at 120. The countersink depth and the end counterbore are
// absent, so the tests can check that they are not created.
const char* const kFullDrilling =
    "DRILLING { NAME { \"H1\" } STARTPOINT { 1 2 3 } DIRECTION { 0 0 -5 } ORIENTATION { 1 0 0 } DEPTH { 10 } "
    "DIAMETER { 4 } INVERTED { 0 } COUNTERBOREDEPTH { 3 } COUNTERBOREDIAMETER { 8 } COUNTERSINKANGLE { 90 } "
    "ENDCOUNTERSINKDEPTH { 1 } ENDCOUNTERSINKANGLE { 120 } }";

}  // namespace

TEST(Drilling, GettersCreateTheirChildAndTheHasTestsCreateNothing) {
    metaObjectC tree = parsed("DRILLING { DEPTH { 7.5 } DIAMETER { \"wide\" } STARTPOINT { 1 2 } INVERTED { 1 } }");
    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    int found = 0;
    // The found flag reports whether a number was read: 1 for the numeric depth and the inverted
    // flag, 0 for the string diameter.
    EXPECT_DOUBLE_EQ(drilling.getDepth(&found), 7.5);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(drilling.getDiameter(&found), 0.0);  // a string is no number
    EXPECT_EQ(found, 0);
    EXPECT_EQ(drilling.getInverted(&found), 1);
    EXPECT_EQ(found, 1);

    // The has tests only look for the key and leave the tree as parsed, as the unchanged list of
    // child keys shows.
    EXPECT_FALSE(drilling.hasCounterboreDepth());
    EXPECT_FALSE(drilling.hasEndCountersinkDepth());
    EXPECT_EQ(childKeys(tree), "DEPTH DIAMETER STARTPOINT INVERTED");
    // A getter on an absent key returns 0 with found 0 but appends the key empty. That is why
    // hasCounterboreDepth turns true afterwards: it reports the key, not a value.
    EXPECT_DOUBLE_EQ(drilling.getCounterboreDepth(&found), 0.0);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(drilling.hasCounterboreDepth());

    // A point child with two values reads as the zero vector; an absent one
    // is created empty.
    double p[3] = {9, 9, 9};
    // STARTPOINT holds only two numbers, so the read overwrites all three 9s with zeros rather
    // than leaving the output untouched.
    drilling.getStartPoint(p);
    expectNear(valuesT(p, p + 3), {0, 0, 0});
    // DIRECTION is absent, so it is appended after COUNTERBOREDEPTH as a bare key with no values,
    // as the next two checks show.
    drilling.getDirection(p);
    EXPECT_EQ(childKeys(tree), "DEPTH DIAMETER STARTPOINT INVERTED COUNTERBOREDEPTH DIRECTION");
    EXPECT_EQ(textOf(tree.findChild(str("DIRECTION"))), "DIRECTION");

    // Setters write into the keyed children: the start point is read back through valuesAt, the
    // angle and conic flag through their getters.
    const double start[3] = {4, 5, 6};
    drilling.setStartPoint(start);
    drilling.setEndCountersinkAngle(100);
    drilling.setConic(1);
    expectNear(valuesAt(tree, "STARTPOINT"), {4, 5, 6});
    EXPECT_DOUBLE_EQ(drilling.getEndCountersinkAngle(), 100.0);
    EXPECT_EQ(drilling.getConic(), 1);
    // getDirectionPoint wraps the very DIRECTION node created above, not another node.
    EXPECT_EQ(drilling.getDirectionPoint().getTreePtr(), tree.findChild(str("DIRECTION")));

    // Every operation leaves an unbound view alone.
    m3dFeatDrillingC none;
    // A default-built drilling is bound to no tree. Scale and a non-null transform still report 1,
    // invert must simply return, and only a null matrix makes transform report 0.
    EXPECT_EQ(none.scale(2), 1);
    EXPECT_EQ(none.transform(kTurnAndMove), 1);
    none.invert();
    EXPECT_EQ(none.transform(nullptr), 0);
}

TEST(Drilling, TheFrameHasTheOrientationAsXAndTheDirectionAcrossItAsY) {
    metaObjectC tree = parsed("DRILLING { STARTPOINT { 1 2 3 } DIRECTION { 0 0 1 } ORIENTATION { 1 0 0 } }");
    double m[16];
    m3dFeatDrillingC(tree.getTreePtr(), 0).getCoordinateSystem(m);
    // The expected matrix holds the orientation (1, 0, 0) in elements 0 to 2 and (0, 1, 0) in 4 to
    // 6. The direction (0, 0, 1) is in 8 to 10, the start point (1, 2, 3) in 12 to 14, and 1 in
    // element 15.
    expectNear(valuesT(m, m + 16), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
}

TEST(Drilling, ScalingMultipliesTheLengthsPresentAndAlwaysWritesDepthDiameterAndStart) {
    metaObjectC bare = parsed("DRILLING { DIRECTION { 0 0 1 } }");
    // Scaling a drilling with only a direction appends DEPTH and DIAMETER as 0 and STARTPOINT as
    // the origin, while the direction (0, 0, 1) is left unscaled.
    EXPECT_EQ(m3dFeatDrillingC(bare.getTreePtr(), 0).scale(2), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "DRILLING { DIRECTION { 0 0 1 } DEPTH { 0 } DIAMETER { 0 } STARTPOINT { 0 0 0 } }");

    metaObjectC tree = parsed(kFullDrilling);
    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    // Every length doubles: counterbore 3 to 6 and 8 to 16, end countersink depth 1 to 2, depth 10
    // to 20, diameter 4 to 8, and the start (1, 2, 3) to (2, 4, 6). Angles, the DIRECTION and
    // ORIENTATION vectors and the inverted flag keep their values, and absent lengths stay absent.
    EXPECT_EQ(drilling.scale(2), 1);
    EXPECT_DOUBLE_EQ(drilling.getCounterboreDepth(), 6.0);
    EXPECT_DOUBLE_EQ(drilling.getCounterboreDiameter(), 16.0);
    EXPECT_DOUBLE_EQ(drilling.getEndCountersinkDepth(), 2.0);
    EXPECT_FALSE(drilling.hasCountersinkDepth());
    EXPECT_FALSE(drilling.hasEndCounterboreDepth());
    EXPECT_DOUBLE_EQ(drilling.getCountersinkAngle(), 90.0);
    EXPECT_DOUBLE_EQ(drilling.getEndCountersinkAngle(), 120.0);
    EXPECT_DOUBLE_EQ(drilling.getDepth(), 20.0);
    EXPECT_DOUBLE_EQ(drilling.getDiameter(), 8.0);
    expectNear(valuesAt(tree, "STARTPOINT"), {2, 4, 6});
    expectNear(valuesAt(tree, "DIRECTION"), {0, 0, -5});
    expectNear(valuesAt(tree, "ORIENTATION"), {1, 0, 0});
    EXPECT_EQ(drilling.getInverted(), 0);
}

TEST(Drilling, ScaleAndTransformReachTheAnnotationSetsAndTheAlternateHistory) {
    metaObjectC tree = parsed(
        "DRILLING { ANNOTATIONSETS { ANNOTATIONSETTHREAD { ANNOTATIONPOINT { POINT3D { 1 2 3 } } } } "
        "HISTORY { DRILLING { NAME { \"P\" } STARTPOINT { 1 1 1 } } } }");
    // Child 0 is ANNOTATIONSETS and child 1 is HISTORY, so these views reach the annotation point
    // and the drilling inside the alternate history of the original tree.
    metaObjectC sets(tree.getChildAt(0), 0);
    metaObjectC thread(sets.getChildAt(0), 0);
    metaObjectC point(thread.getChildAt(0), 0);
    metaObjectC history(tree.getChildAt(1), 0);
    metaObjectC inner(history.getChildAt(0), 0);

    // Through the items of a part, as the part's unit change reaches it.
    metaObjectC items = parsed("ITEMS");
    // A copy of the drilling goes under ITEMS, so the part-items scale reaches it while the
    // original tree stays unscaled for the transform below.
    ASSERT_TRUE(metaTreeAppend(metaTreeCopy(tree.getTreePtr(), false), items.getTreePtr()));
    m3dPartItemsC(items.getTreePtr(), 0).scale(3);
    metaObjectC copy(items.getChildAt(0), 0);
    metaObjectC copiedSets(copy.getChildAt(0), 0);
    metaObjectC copiedThread(copiedSets.getChildAt(0), 0);
    // Times 3, the annotation point (1, 2, 3) becomes (3, 6, 9), and the history drilling's start
    // (1, 1, 1) becomes (3, 3, 3).
    expectNear(valuesAt(metaObjectC(copiedThread.getChildAt(0), 0), "POINT3D"), {3, 6, 9});
    metaObjectC copiedHistory(copy.getChildAt(1), 0);
    expectNear(valuesAt(metaObjectC(copiedHistory.getChildAt(0), 0), "STARTPOINT"), {3, 3, 3});

    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    // With kTurnAndMove a point (x, y, z) goes to (5 - y, x, z). The annotation point (1, 2, 3)
    // lands on (3, 1, 3), and the history start (1, 1, 1) on (4, 1, 1).
    drilling.transform(kTurnAndMove);
    expectNear(valuesAt(point, "POINT3D"), {3, 1, 3});
    expectNear(valuesAt(inner, "STARTPOINT"), {4, 1, 1});
}

TEST(Drilling, ARotationKeepsTheLengthsAndLeavesUnitDirections) {
    metaObjectC tree = parsed(kFullDrilling);
    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    // The start (1, 2, 3) goes to (5 - 2, 1, 3) = (3, 1, 3). The direction (0, 0, -5) turns onto
    // itself and is cut to length 1. The orientation (1, 0, 0) turns to (0, 1, 0) without the
    // move, as vectors take no translation.
    EXPECT_EQ(drilling.transform(kTurnAndMove), 1);
    expectNear(valuesAt(tree, "STARTPOINT"), {3, 1, 3});
    expectNear(valuesAt(tree, "DIRECTION"), {0, 0, -1});  // length 5 before
    expectNear(valuesAt(tree, "ORIENTATION"), {0, 1, 0});
    EXPECT_DOUBLE_EQ(drilling.getDepth(), 10.0);
    EXPECT_DOUBLE_EQ(drilling.getDiameter(), 4.0);
    EXPECT_DOUBLE_EQ(drilling.getCounterboreDepth(), 3.0);
    EXPECT_DOUBLE_EQ(drilling.getCountersinkAngle(), 90.0);
}

TEST(Drilling, AnyTransformLeavesTheDirectionsOfUnitLengthAndElement15ScalesTheLengths) {
    struct caseS {
        const char* name;
        double m[16];
        double lengthFactor;
    };
    // The stretch, mirror and shear cases all have element 15 equal to 1 and leave the lengths as
    // they were, stretch included; only the last case, with element 15 equal to 2, doubles them.
    const caseS cases[] = {
        {"stretch", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5, 0, 1, 1, 1, 1}, 1.0},
        {"mirror", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0},
        {"shear", {1, 0.5, 0.25, 0, 0, 1, 0, 0, 0.3, 0, 1, 0, 0, 0, 0, 1}, 1.0},
        {"element 15", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 2}, 2.0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(kFullDrilling);
        m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
        drilling.transform(c.m);
        EXPECT_NEAR(lengthOf(valuesAt(tree, "DIRECTION")), 1.0, 1e-12);
        EXPECT_NEAR(lengthOf(valuesAt(tree, "ORIENTATION")), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(drilling.getDepth(), 10.0 * c.lengthFactor);
        EXPECT_DOUBLE_EQ(drilling.getDiameter(), 4.0 * c.lengthFactor);
        EXPECT_DOUBLE_EQ(drilling.getCounterboreDepth(), 3.0 * c.lengthFactor);
        EXPECT_DOUBLE_EQ(drilling.getCounterboreDiameter(), 8.0 * c.lengthFactor);
        EXPECT_DOUBLE_EQ(drilling.getEndCountersinkDepth(), 1.0 * c.lengthFactor);
        EXPECT_DOUBLE_EQ(drilling.getCountersinkAngle(), 90.0);
        EXPECT_FALSE(drilling.hasCountersinkDepth());
        // The start point moved as a point, then times element 15.
        const double p[3] = {1, 2, 3};
        valuesT moved(3);
        // The expected start applies the matrix as kTurnAndMove is applied, with the translation
        // from elements 12 to 14, and then multiplies by element 15.
        for (int j = 0; j < 3; ++j)
            moved[size_t(j)] = (p[0] * c.m[j] + p[1] * c.m[4 + j] + p[2] * c.m[8 + j] + c.m[12 + j]) * c.m[15];
        expectNear(valuesAt(tree, "STARTPOINT"), moved);
    }
    // Element 15 alone: the move of (5, 0, 0) is doubled with the point.
    metaObjectC tree = parsed(kFullDrilling);
    // (1, 2, 3) moves to (3, 1, 3) as under kTurnAndMove, and element 15 doubles that to (6, 2,
    // 6), the move of 5 included.
    m3dFeatDrillingC(tree.getTreePtr(), 0).transform(cases[3].m);
    expectNear(valuesAt(tree, "STARTPOINT"), {6, 2, 6});
}

TEST(Drilling, AZeroOrMissingDirectionIsLeftAsItWasAndNeverBecomesNaN) {
    struct caseS {
        const char* text;
        const char* after;
    };
    // Each case is transformed by kTurnAndMove. A zero direction stays zero while the orientation
    // still turns to (0, 1, 0). An absent orientation is appended as a bare key, and a two-value
    // direction and a string orientation are written back untouched. In all three, the missing
    // start is appended as the origin moved to (5, 0, 0), and DEPTH and DIAMETER are appended as
    // 0.
    const caseS cases[] = {
        {"DRILLING { DIRECTION { 0 0 0 } ORIENTATION { 1 0 0 } }",
         "DRILLING { DIRECTION { 0 0 0 } ORIENTATION { 0 1 0 } STARTPOINT { 5 0 0 } DEPTH { 0 } DIAMETER { 0 } }"},
        {"DRILLING { DIRECTION { 0 0 1 } }",
         "DRILLING { DIRECTION { 0 0 1 } STARTPOINT { 5 0 0 } ORIENTATION DEPTH { 0 } DIAMETER { 0 } }"},
        {"DRILLING { DIRECTION { 1 2 } ORIENTATION { \"x\" } }",
         "DRILLING { DIRECTION { 1 2 } ORIENTATION { \"x\" } STARTPOINT { 5 0 0 } DEPTH { 0 } DIAMETER { 0 } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dFeatDrillingC(tree.getTreePtr(), 0).transform(kTurnAndMove);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
    }
    // A matrix that flattens the direction to nothing keeps the old one.
    const double flatten[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    metaObjectC tree = parsed("DRILLING { DIRECTION { 0 0 2 } ORIENTATION { 3 0 0 } }");
    m3dFeatDrillingC(tree.getTreePtr(), 0).transform(flatten);
    expectNear(valuesAt(tree, "DIRECTION"), {0, 0, 2});
    expectNear(valuesAt(tree, "ORIENTATION"), {1, 0, 0});
}

TEST(Drilling, TheAxisIsParallelToItsDirectionEitherWay) {
    metaObjectC tree = parsed("DRILLING { DIRECTION { 0 0 2 } }");
    // isAxisParallel is called on the generic feature view, which reads the DIRECTION (0, 0, 2).
    m3dFeatGenC plain(tree.getTreePtr(), 0);
    const double along[3] = {0, 0, -7};
    const double tilted[3] = {0, std::sin(1e-3), std::cos(1e-3)};
    // The opposite sign still counts as parallel, while a tilt of 1e-3 radian already does not.
    EXPECT_TRUE(plain.isAxisParallel(along));
    EXPECT_FALSE(plain.isAxisParallel(tilted));
    // No vector gives false, but a zero vector and a drilling without DIRECTION both give true.
    EXPECT_FALSE(plain.isAxisParallel(nullptr));
    const double zero[3] = {0, 0, 0};
    EXPECT_TRUE(plain.isAxisParallel(zero));
    metaObjectC without = parsed("DRILLING");
    EXPECT_TRUE(m3dFeatDrillingC(without.getTreePtr(), 0).isAxisParallel(tilted));
}

TEST(Drilling, InvertingTwiceRestoresTheDrilling) {
    metaObjectC tree = parsed(kFullDrilling);
    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    // The start moves by depth times the direction as stored: 3 + 10 × (-5) = -47. Direction and
    // orientation flip sign, and the inverted flag goes to 1. Each start and end value swaps:
    // counterbore 3 and 8 move to the end, the end countersink depth 1 becomes the start one, and
    // the angles 90 and 120 trade places.
    drilling.invert();
    expectNear(valuesAt(tree, "STARTPOINT"), {1, 2, -47});
    expectNear(valuesAt(tree, "DIRECTION"), {0, 0, 5});
    expectNear(valuesAt(tree, "ORIENTATION"), {-1, 0, 0});
    EXPECT_EQ(drilling.getInverted(), 1);
    EXPECT_DOUBLE_EQ(drilling.getEndCounterboreDepth(), 3.0);
    EXPECT_DOUBLE_EQ(drilling.getCounterboreDepth(), 0.0);
    EXPECT_DOUBLE_EQ(drilling.getEndCounterboreDiameter(), 8.0);
    EXPECT_DOUBLE_EQ(drilling.getCountersinkDepth(), 1.0);
    EXPECT_DOUBLE_EQ(drilling.getCountersinkAngle(), 120.0);
    EXPECT_DOUBLE_EQ(drilling.getEndCountersinkAngle(), 90.0);

    // Inverting again moves the start back by 10 × 5 = 50 and swaps the values back; the start is
    // compared within 1e-9.
    drilling.invert();
    expectNear(valuesAt(tree, "STARTPOINT"), {1, 2, 3}, 1e-9);
    expectNear(valuesAt(tree, "DIRECTION"), {0, 0, -5});
    expectNear(valuesAt(tree, "ORIENTATION"), {1, 0, 0});
    EXPECT_EQ(drilling.getInverted(), 0);
    const char* const keys[] = {"COUNTERBOREDEPTH",    "ENDCOUNTERBOREDEPTH", "COUNTERBOREDIAMETER",
                                "ENDCOUNTERBOREDIAMETER", "COUNTERSINKDEPTH", "ENDCOUNTERSINKDEPTH",
                                "COUNTERSINKANGLE",    "ENDCOUNTERSINKANGLE"};
    // After the round trip all eight start and end keys exist, and the ones absent at first now
    // hold 0.
    const double values[] = {3, 0, 8, 0, 0, 1, 90, 120};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(keys[i]);
        expectNear(valuesAt(tree, keys[i]), {values[i]});
    }
}

TEST(Drilling, AxesComeFromAnExistingHistoryAndNoneIsCreatedForThem) {
    metaObjectC tree = parsed(
        "ITEMS { DRILLING { NAME { \"H0\" } DIRECTION { 0 0 1 } } "
        "DRILLING { NAME { \"H1\" } HISTORY { SKETCH { NAME { \"S\" } LOOP { CIRCLE { POINT { 0 0 } RAD { 2 } } } } "
        "CUT { NAME { \"C\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 5 0 0 } } } } }");
    const std::string before = textOf(tree.getChildAt(0));
    featureAxisListT axes;
    axes.pushBack(featureAxisS());
    // H0 has no HISTORY, yet the call reports 1 with the list already holding one entry. H0's text
    // is unchanged afterwards.
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(0), 0).getAxes(axes), 1u);
    EXPECT_EQ(textOf(tree.getChildAt(0)), before);
    // The axis query attaches no alternate history to H0.
    EXPECT_FALSE(m3dFeatDrillingC(tree.getChildAt(0), 0).hasAlternateHistory());

    featureAxisListT all;
    // Over the whole collection exactly one axis is found, matching H1's history: the circle of
    // radius 2 gives the diameter 4, and the cut parameter 5 gives the end point (0, 0, 5).
    EXPECT_EQ(m3dPartItemsC(tree.getTreePtr(), 0).getAxes(all), 1u);
    ASSERT_EQ(all.size(), 1u);
    expectNear(valuesT(all[0].endPoint, all[0].endPoint + 3), {0, 0, 5});
    EXPECT_DOUBLE_EQ(all[0].diameter, 4.0);
    EXPECT_EQ(textOf(tree.getChildAt(0)), before);
}

TEST(Drilling, WithoutAHistoryTheDrillingIsNotReplaced) {
    metaObjectC tree = parsed("PART { ITEMS { DRILLING { NAME { \"H1\" } DEPTH { 3 } } } }");
    const std::string before = textOf(tree.getTreePtr());
    metaObjectC items(tree.getChildAt(0), 0);
    // A drilling with no HISTORY child is not replaced: the call reports 0 and the part text is
    // unchanged.
    EXPECT_EQ(m3dFeatGenC(items.getChildAt(0), 0).buildAlternateHistory(), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
}

TEST(ThreadSet, AFeatureWithoutAnnotationSetsGetsAnUnboundSetAndStaysAsItWas) {
    metaObjectC tree = parsed("DRILLING { NAME { \"H1\" } }");
    m3dFeatDrillingC drilling(tree.getTreePtr(), 0);
    // Without an ANNOTATIONSETS child there is no thread set. The returned view is unbound with
    // count 0, nothing is added to the drilling, and a default feature view gives the same.
    m3dAnnotationSetThreadC set = drilling.getAnnotationSetThread();
    EXPECT_FALSE(set.isValid());
    EXPECT_EQ(set.getCount(), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), "DRILLING { NAME { \"H1\" } }");
    EXPECT_FALSE(m3dFeatGenC().getAnnotationSetThread().isValid());
}

TEST(ThreadSet, AnEmptyThreadSetIsCreatedInExistingAnnotationSetsAndFoundAgain) {
    metaObjectC tree = parsed("DRILLING { ANNOTATIONSETS { ANNOTATIONSETFACE } }");
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    // With ANNOTATIONSETS present, the first call appends an empty ANNOTATIONSETTHREAD after the
    // existing face set. The second call finds that node instead of appending another.
    m3dAnnotationSetThreadC set = feature.getAnnotationSetThread();
    ASSERT_TRUE(set.isValid());
    EXPECT_EQ(textOf(tree.getTreePtr()), "DRILLING { ANNOTATIONSETS { ANNOTATIONSETFACE ANNOTATIONSETTHREAD } }");
    EXPECT_EQ(feature.getAnnotationSetThread().getTreePtr(), set.getTreePtr());
    EXPECT_EQ(childKeys(tree.getChildAt(0)), "ANNOTATIONSETFACE ANNOTATIONSETTHREAD");
}

TEST(ThreadSet, ScaleAndTransformReachEveryAnnotationWhateverItsKey) {
    metaObjectC tree = parsed(
        "ANNOTATIONSETS { ANNOTATIONSETTHREAD { ANNOTATIONPOINT { POINT3D { 1 0 0 } } "
        "ANNOTATIONFACE { POINT3D { 0 1 0 } VEC3D { 1 0 0 } } "
        "ANNOTATIONTHREAD { ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { } } } } }");
    metaObjectC set(tree.getChildAt(0), 0);
    metaObjectC point(set.getChildAt(0), 0), face(set.getChildAt(1), 0);
    m3dAnnotationSetThreadC thread(set.getTreePtr(), 0);
    // The count of 3 takes in the point, the face and the thread annotation alike.
    EXPECT_EQ(thread.getCount(), 3);
    EXPECT_EQ(thread.scale(2), 1);
    expectNear(valuesAt(point, "POINT3D"), {2, 0, 0});
    expectNear(valuesAt(face, "POINT3D"), {0, 2, 0});
    // Then (x, y, z) goes to (5 - y, x, z): the point (2, 0, 0) to (5, 2, 0) and the face point
    // (0, 2, 0) to (3, 0, 0). VEC3D (1, 0, 0) only turns, to (0, 1, 0).
    EXPECT_EQ(thread.transform(kTurnAndMove), 1);
    expectNear(valuesAt(point, "POINT3D"), {5, 2, 0});
    expectNear(valuesAt(face, "POINT3D"), {3, 0, 0});
    expectNear(valuesAt(face, "VEC3D"), {0, 1, 0});

    // Reached by key from the sets, as a feature's scale reaches them.
    m3dAnnotationSetsC(tree.getTreePtr(), 0).scale(0.5);
    // Scaling by 0.5 through the sets halves (5, 2, 0) to (2.5, 1, 0).
    expectNear(valuesAt(point, "POINT3D"), {2.5, 1, 0});
    // The generic geometry-operation view on the thread set also scales it, doubling the point
    // back to (5, 2, 0).
    EXPECT_EQ(m3dGeomOpBaseC(set.getTreePtr(), 0).scale(2), 1);
    expectNear(valuesAt(point, "POINT3D"), {5, 2, 0});
}
