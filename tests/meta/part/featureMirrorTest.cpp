// Mirrored features: the reflection matrix, the expansion of a mirror
// feature into reflected plane, sketch and feature copies, its failures
// (nothing changed), and the detail levels that follow the copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "m3dFeatMirror.h"
#include "m3dPart.h"
#include "m3dPlane.h"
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

std::string nameOf(metaTreePtrT item) { return m3dFeatGenC(item, 0).getName().toStdString(); }

// The NAMEs of the items, joined by spaces.
std::string itemNames(metaTreePtrT items) {
    std::string out;
    for (metaTreePtrT c = items.getFirstChild(); c; c = c.getNext()) out += (out.empty() ? "" : " ") + nameOf(c);
    return out;
}

metaTreePtrT childNamed(metaTreePtrT items, const char* name) {
    for (metaTreePtrT c = items.getFirstChild(); c; c = c.getNext())
        if (nameOf(c) == name) return c;
    return metaTreePtrT();
}

metaTreePtrT at(metaTreePtrT node, int index) { return metaObjectC(node, 0).getChildAt(index); }

metaTreePtrT child(metaTreePtrT node, const char* key) { return metaObjectC(node, 0).findChild(str(key)); }

// The strings of a list node, joined by spaces.
std::string stringsOf(metaTreePtrT list) {
    blockArrayT<mzComStringC, 8> strings;
    metaObjListStrContainerC(list, 0).getStrings(strings);
    std::string out;
    for (uint64_t i = 0; i < strings.size(); ++i) out += (out.empty() ? "" : " ") + strings[i].toStdString();
    return out;
}

// (x, y, 0, 1) * MAT of a sketch.
valuesT sketchToPart(const valuesT& m, const valuesT& p) {
    valuesT out(3);
    for (int i = 0; i < 3; ++i) out[size_t(i)] = p[0] * m[size_t(i)] + p[1] * m[size_t(4 + i)] + m[size_t(12 + i)];
    return out;
}

// The reflection in the plane z = 5.
valuesT reflectZ5(const valuesT& p) { return {p[0], p[1], 10.0 - p[2]}; }

// The points of every line of every loop of a sketch, in part coordinates.
std::vector<valuesT> loopPointsInPart(metaTreePtrT sketch) {
    std::vector<valuesT> out;
    valuesT m = valuesOf(child(sketch, "MAT"));
    for (metaTreePtrT loop = sketch.getFirstChild(); loop; loop = loop.getNext()) {
        if (metatest::keyOf(loop) != "LOOP") continue;
        for (metaTreePtrT shape = loop.getFirstChild(); shape; shape = shape.getNext())
            for (metaTreePtrT point = shape.getFirstChild(); point; point = point.getNext())
                out.push_back(sketchToPart(m, valuesOf(point)));
    }
    return out;
}

// Seven items, the mirror feature last: Extrude1 (with an alternate history
// holding a plane) on Sketch1, an asymmetric triangle on the vertical plane
// Plane2 (an offset plane), mirrored in the plane M, z = 5.
const char* const kItems =
    "PLANE { NAME { \"Plane XY\" } TYP { XY } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
    "PLANE { NAME { \"Plane2\" } TYP { OFF_TO_PLANE } PARAM { 0 4 \"Plane XY\" } "
    "MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 0 4 0 1 } } "
    "SKETCH { NAME { \"Sketch1\" } MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 0 4 0 1 } SKETCHON { PLANE { \"Plane2\" } } "
    "LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 0 } POINT { 0 1 } } "
    "LINE { POINT { 0 1 } POINT { 0 0 } } } } "
    "BASE { NAME { \"Extrude1\" } TYP { EXTRUDE } USED { \"Sketch1\" } PARAM { 10 0 0 } "
    "HISTORY { PLANE { NAME { \"HP\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 1 } } } } "
    "PLANE { NAME { \"M\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } } "
    "BLEND { NAME { \"Round1\" } } "
    "MIRROR { NAME { \"Mirror1\" } MIRRORPLANENAME { \"M\" } FPBASEFEATS { FPBASEFEAT { NAME { \"Extrude1\" } } } }";

std::string partText(const std::string& items, const std::string& rest = "") {
    return "PART { ITEMS { " + items + " } " + rest + " }";
}

}  // namespace

TEST(FeatureMirror, TheMatrixReflectsInThePlaneAndUnusableInputGivesTheIdentity) {
    double m[16];
    const double p[3] = {0, 0, 5}, n[3] = {0, 0, 1};
    ASSERT_TRUE(mirrorMatrix(m, p, n));
    double x[3] = {1, 2, 3};
    double y[3];
    for (int c = 0; c < 3; ++c) y[c] = x[0] * m[c] + x[1] * m[4 + c] + x[2] * m[8 + c] + m[12 + c];
    expectNear(valuesT(y, y + 3), {1, 2, 7});

    // An oblique plane through (1, 1, 0): x - 2 ((x - p) . n) n for a few
    // points; points on the plane stay.
    const double q[3] = {1, 1, 0};
    const double s = 1.0 / std::sqrt(2.0);
    const double oblique[3] = {s, s, 0};
    ASSERT_TRUE(mirrorMatrix(m, q, oblique));
    const valuesT points[] = {{0, 0, 0}, {3, 1, 2}, {2, 0, 7}, {-1, 4, 1}};
    for (const valuesT& pt : points) {
        double d = (pt[0] - q[0]) * oblique[0] + (pt[1] - q[1]) * oblique[1] + (pt[2] - q[2]) * oblique[2];
        valuesT expected(3), actual(3);
        for (int c = 0; c < 3; ++c) {
            expected[size_t(c)] = pt[size_t(c)] - 2 * d * oblique[c];
            actual[size_t(c)] = pt[0] * m[c] + pt[1] * m[4 + c] + pt[2] * m[8 + c] + m[12 + c];
        }
        expectNear(actual, expected, 1e-12);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct badS {
        const char* name;
        double p[3];
        double n[3];
    };
    const badS bad[] = {
        {"zero normal", {0, 0, 5}, {0, 0, 0}},
        {"NaN normal", {0, 0, 5}, {0, nan, 1}},
        {"infinite point", {inf, 0, 0}, {0, 0, 1}},
        {"overflowing product", {1e300, 0, 0}, {1e300, 0, 0}},
    };
    const valuesT identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const badS& c : bad) {
        SCOPED_TRACE(c.name);
        for (double& v : m) v = 42;
        EXPECT_FALSE(mirrorMatrix(m, c.p, c.n));
        expectNear(valuesT(m, m + 16), identity, 0);
    }
    EXPECT_FALSE(mirrorMatrix(nullptr, p, n));
}

TEST(FeatureMirror, TheMirrorIsReplacedByReflectedPlaneSketchAndFeatureCopies) {
    metaObjectC tree = parsed(partText(kItems).c_str());
    metaTreePtrT items = tree.getChildAt(0);
    const std::string before = textOf(items);
    m3dFeatGenC mirror(at(items, 6), 0);

    ASSERT_TRUE(expandMirrorFeature(mirror));
    EXPECT_EQ(itemNames(items), "Plane XY Plane2 Sketch1 Extrude1 M Round1 Plane2_MIOP7 Sketch1_MIOP7 Extrude1_MIOP7");
    EXPECT_EQ(childKeys(items), "PLANE PLANE SKETCH BASE PLANE BLEND PLANE SKETCH BASE");
    // The mirror left the tree; the caller's view owns it now.
    EXPECT_TRUE(mirror.isValid());
    EXPECT_TRUE(mirror.isOwned());
    EXPECT_FALSE(bool(mirror.getParent()));
    EXPECT_EQ(nameOf(mirror.getTreePtr()), "Mirror1");
    // The originals are untouched: the text up to Round1 is the old one.
    std::string after = textOf(items);
    EXPECT_EQ(after.substr(0, after.find("PLANE { MAT")), before.substr(0, before.find("MIRROR {")));

    // The plane copy: MAT, TYP, NAME only, an absolute plane, reflected and
    // kept right-handed (the mirrored Y row turned round again).
    metaTreePtrT plane = at(items, 6);
    EXPECT_EQ(childKeys(plane), "MAT TYP NAME");
    EXPECT_TRUE(m3dPlaneC(plane, 0).isAbsolute());
    expectNear(valuesOf(child(plane, "MAT")), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 4, 10, 1});

    // The sketch copy lies on the plane copy, and every profile point sits
    // at the reflection of the original one: the triangle is mirrored, not
    // merely moved.
    metaTreePtrT sketch = at(items, 7);
    EXPECT_EQ(textOf(child(sketch, "SKETCHON")), "SKETCHON { PLANE { \"Plane2_MIOP7\" } }");
    std::vector<valuesT> original = loopPointsInPart(childNamed(items, "Sketch1"));
    std::vector<valuesT> mirrored = loopPointsInPart(sketch);
    ASSERT_EQ(mirrored.size(), original.size());
    ASSERT_EQ(mirrored.size(), 6u);
    for (size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(mirrored[i], reflectZ5(original[i]));
    }

    // The feature copy uses the sketch copy and was transformed as a
    // feature: the plane in its alternate history is reflected too.
    metaTreePtrT feature = at(items, 8);
    EXPECT_EQ(m3dFeatGenC(feature, 0).getUsed().toStdString(), "Sketch1_MIOP7");
    expectNear(valuesOf(child(feature, "PARAM")), {10, 0, 0});
    metaTreePtrT historyPlane = child(child(feature, "HISTORY"), "PLANE");
    expectNear(valuesOf(child(historyPlane, "MAT")), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 9, 1});
}

TEST(FeatureMirror, FaceSketchesSharedPlanesAndBasesInsideAlternateHistories) {
    // A sketch on a face keeps its face reference, with point and direction
    // reflected, and gets no plane copy. Two sketches on one plane give one
    // plane copy each. The base B lies in X's alternate history; its copies
    // go to the mirror's own list. M's normal row is (0, 0, 2): the pass
    // reflects in the plane all the same.
    const char* const items =
        "PLANE { NAME { \"P1\" } TYP { XY } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
        "SKETCH { NAME { \"SA\" } SKETCHON { PLANE { \"P1\" } } } "
        "BASE { NAME { \"A\" } TYP { EXTRUDE } USED { \"SA\" } } "
        "SKETCH { NAME { \"SF\" } SKETCHON { FACE { NAME { \"A\" } POINT3D { 1 2 3 } VEC3D { 0 0 1 } } } } "
        "CUT { NAME { \"F\" } TYP { EXTRUDE } USED { \"SF\" } } "
        "BASE { NAME { \"X\" } HISTORY { SKETCH { NAME { \"SB\" } SKETCHON { PLANE { \"P1\" } } } "
        "CUT { NAME { \"B\" } TYP { EXTRUDE } USED { \"SB\" } } } } "
        "PLANE { NAME { \"M\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 2 0 0 0 5 1 } } "
        "MIRROR { MIRRORPLANENAME { \"M\" } FPBASEFEATS { FPBASEFEAT { NAME { \"A\" } } "
        "FPBASEFEAT { NAME { \"F\" } } FPBASEFEAT { NAME { \"B\" } } } }";
    metaObjectC tree = parsed(partText(items).c_str());
    metaTreePtrT list = tree.getChildAt(0);
    m3dFeatGenC mirror(at(list, 7), 0);
    const std::string history = textOf(child(childNamed(list, "X"), "HISTORY"));

    ASSERT_TRUE(expandMirrorFeature(mirror));
    EXPECT_EQ(itemNames(list),
              "P1 SA A SF F X M P1_MIOP8 SA_MIOP8 A_MIOP8 SF_MIOP8 F_MIOP8 P1_MIOP8 SB_MIOP8 B_MIOP8");
    EXPECT_EQ(textOf(child(childNamed(list, "X"), "HISTORY")), history);

    metaTreePtrT faceSketch = at(list, 10);
    metaTreePtrT face = child(child(faceSketch, "SKETCHON"), "FACE");
    ASSERT_TRUE(bool(face));
    EXPECT_EQ(m3dSketchOnFaceParamC(face, 0).getName().toStdString(), "A");
    expectNear(valuesOf(child(face, "POINT3D")), {1, 2, 7});
    expectNear(valuesOf(child(face, "VEC3D")), {0, 0, -1});
    EXPECT_EQ(m3dFeatGenC(at(list, 11), 0).getUsed().toStdString(), "SF_MIOP8");

    // Both plane copies are P1 reflected; each sketch copy names its own.
    for (int index : {7, 12}) {
        SCOPED_TRACE(index);
        expectNear(valuesOf(child(at(list, index), "MAT")), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 10, 1});
    }
    EXPECT_EQ(m3dSketchOnC(child(at(list, 13), "SKETCHON"), 0).getPlaneName().toStdString(), "P1_MIOP8");
    EXPECT_EQ(m3dFeatGenC(at(list, 14), 0).getUsed().toStdString(), "SB_MIOP8");
}

TEST(FeatureMirror, AMirrorWithoutBaseFeaturesIsRemovedAndSketchPlanesNotFoundStillGetACopy) {
    metaObjectC empty = parsed(partText("PLANE { NAME { \"M\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } } "
                                        "MIRROR { NAME { \"Mi\" } MIRRORPLANENAME { \"M\" } }")
                                   .c_str());
    m3dFeatGenC mirror(at(empty.getChildAt(0), 1), 0);
    EXPECT_TRUE(expandMirrorFeature(mirror));
    EXPECT_EQ(itemNames(empty.getChildAt(0)), "M");
    EXPECT_TRUE(mirror.isOwned());

    // The plane the sketch names is missing: the copy has the identity
    // reflected and the suffix alone as its NAME.
    metaObjectC lost = parsed(partText("PLANE { NAME { \"M\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } } "
                                       "SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Gone\" } } } "
                                       "BASE { NAME { \"E\" } USED { \"S\" } } "
                                       "MIRROR { MIRRORPLANENAME { \"M\" } FPBASEFEATS { FPBASEFEAT { NAME { \"E\" } } } }")
                                  .c_str());
    m3dFeatGenC lostMirror(at(lost.getChildAt(0), 3), 0);
    ASSERT_TRUE(expandMirrorFeature(lostMirror));
    metaTreePtrT items = lost.getChildAt(0);
    EXPECT_EQ(itemNames(items), "M S E _MIOP4 S_MIOP4 E_MIOP4");
    expectNear(valuesOf(child(at(items, 3), "MAT")), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 10, 1});
}

TEST(FeatureMirror, WhatCannotBeFoundOrHasNoPlaneFailsWithTheListUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct caseS {
        const char* name;
        const char* planeName;
        const char* baseName;
        const char* used;
        double plane[16];
    };
    const caseS cases[] = {
        {"no mirror plane", "Gone", "E", "S", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        {"no base feature", "M", "Gone", "S", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        {"no profile sketch", "M", "E", "Gone", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        {"zero normal", "M", "E", "S", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1}},
        {"NaN in the normal", "M", "E", "S", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan, 0, 0, 0, 5, 1}},
        {"infinite origin", "M", "E", "S", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, inf, 1}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        std::string items = "PLANE { NAME { \"M\" } TYP { ABS_PLANE } MAT { 0 } } "
                            "SKETCH { NAME { \"S\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } SKETCHON { PLANE { \"M\" } } } "
                            "BASE { NAME { \"E\" } TYP { EXTRUDE } USED { \"" +
                            std::string(c.used) +
                            "\" } } "
                            "MIRROR { NAME { \"Mi\" } MIRRORPLANENAME { \"" +
                            c.planeName + "\" } FPBASEFEATS { FPBASEFEAT { NAME { \"" + c.baseName + "\" } } } }";
        metaObjectC tree = parsed(partText(items).c_str());
        metaTreePtrT list = tree.getChildAt(0);
        m3dFeatGenC(at(list, 0), 0).setMatrix(c.plane);
        const std::string before = textOf(list);
        m3dFeatGenC mirror(at(list, 3), 0);
        EXPECT_FALSE(expandMirrorFeature(mirror));
        EXPECT_EQ(textOf(list), before);
        EXPECT_FALSE(mirror.isOwned());
    }

    // A mirror in no list, and an empty view.
    metaObjectC loose = parsed("MIRROR { MIRRORPLANENAME { \"M\" } }");
    m3dFeatGenC looseMirror(loose.getTreePtr(), 0);
    EXPECT_FALSE(expandMirrorFeature(looseMirror));
    m3dFeatGenC none;
    EXPECT_FALSE(expandMirrorFeature(none));
}

TEST(FeatureMirror, DetailLevelsExcludeTheCopiesOfAnExcludedMirrorOrBaseFeature) {
    const std::string levels =
        "PARTLOD { PARTLODENTS { PARTLODENT { NAME { \"L1\" } PARTLODEXCFEATLST { \"Round1\" \"Mirror1\" } } "
        "PARTLODENT { NAME { \"L2\" } PARTLODEXCFEATLST { \"Extrude1\" \"Round1\" } } "
        "PARTLODENT { NAME { \"L3\" } PARTLODEXCFEATLST { \"Sketch1\" } } } }";
    metaObjectC tree = parsed(partText(kItems, levels).c_str());
    m3dFeatGenC mirror(at(tree.getChildAt(0), 6), 0);
    ASSERT_TRUE(expandMirrorFeature(mirror));
    metaTreePtrT entries = child(tree.findChild(str("PARTLOD")), "PARTLODENTS");
    EXPECT_EQ(stringsOf(child(at(entries, 0), "PARTLODEXCFEATLST")),
              "Round1 Plane2_MIOP7 Sketch1_MIOP7 Extrude1_MIOP7");
    EXPECT_EQ(stringsOf(child(at(entries, 1), "PARTLODEXCFEATLST")),
              "Extrude1 Plane2_MIOP7 Sketch1_MIOP7 Extrude1_MIOP7 Round1");
    EXPECT_EQ(stringsOf(child(at(entries, 2), "PARTLODEXCFEATLST")), "Sketch1");

    // A part without detail levels gets none.
    metaObjectC bare = parsed(partText(kItems).c_str());
    m3dFeatGenC bareMirror(at(bare.getChildAt(0), 6), 0);
    ASSERT_TRUE(expandMirrorFeature(bareMirror));
    EXPECT_EQ(childKeys(bare), "ITEMS");

    // A mirror inside an alternate history expands there and leaves the
    // part's levels alone, even when they name a namesake.
    metaObjectC nested = parsed(partText("BASE { NAME { \"Owner\" } HISTORY { " + std::string(kItems) + " } }",
                                         levels)
                                    .c_str());
    metaTreePtrT history = child(at(nested.getChildAt(0), 0), "HISTORY");
    const std::string lod = textOf(nested.findChild(str("PARTLOD")));
    m3dFeatGenC nestedMirror(at(history, 6), 0);
    ASSERT_TRUE(expandMirrorFeature(nestedMirror));
    EXPECT_EQ(itemNames(history), "Plane XY Plane2 Sketch1 Extrude1 M Round1 Plane2_MIOP7 Sketch1_MIOP7 Extrude1_MIOP7");
    EXPECT_EQ(textOf(nested.findChild(str("PARTLOD"))), lod);
}
