// Pattern expansion: the cache of a pattern's copies, the copies of drilling,
// sweep and body bases with their planes and sketches, the copy transform,
// and the passes that put the copies in the pattern's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dDocument.h"
#include "m3dFeatPattern.h"
#include "m3dFeatPatternExpand.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "m3dPlane.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;
using metatest::valuesOf;
using metatest::valuesT;

namespace {

// The NAMEs of the children, joined by spaces.
std::string childNames(metaTreePtrT node) {
    // A null node gives an empty string, and a child without NAME contributes an empty name. A
    // name with spaces such as "PAT Plane 1" reads as several words in the result.
    std::string out;
    for (metaTreePtrT c = node ? node.getFirstChild() : metaTreePtrT(); c; c = c.getNext())
    {
        metaTreePtrT name = metaObjectC(c, 0).findChild(str("NAME"));
        mzComStringC text;
        // The NAME value is the first child of the NAME node; text stays empty when the child has
        // no NAME.
        if (name) metaTreeGetString(name.getFirstChild(), text);
        out += (out.empty() ? "" : " ") + text.toStdString();
    }
    return out;
}

metaTreePtrT at(metaTreePtrT node, int index) { return metaObjectC(node, 0).getChildAt(index); }

metaTreePtrT child(metaTreePtrT node, const char* key) { return metaObjectC(node, 0).findChild(str(key)); }

// The child of the collection with the NAME.
metaTreePtrT named(metaTreePtrT collection, const char* name) {
    // Looks the name up through the feature collection rather than by position, so checks do not
    // depend on where copies were inserted.
    return m3dFeatureBaseCollectionC(collection, 0).findFeature(str(name)).getTreePtr();
}

std::string stringOf(metaTreePtrT node, const char* key) {
    metaTreePtrT c = child(node, key);
    return c ? textOf(c.getFirstChild()) : "<none>";
}

// Forwards to the shared helper with a default tolerance of 1e-9.
void expectNear(const valuesT& actual, const valuesT& expected, double tolerance = 1e-9) {
    metatest::expectNear(actual, expected, tolerance);
}

valuesT movedBy(const std::array<double, 16>& m, const valuesT& p) {
    valuesT out(3);
    // Applies a 16-element matrix to a point in the layout of the copy transforms: columns start
    // at elements 0, 4 and 8, and the translation is in 12 to 14. Element 15 is ignored.
    for (int i = 0; i < 3; ++i) out[size_t(i)] = p[0] * m[size_t(i)] + p[1] * m[size_t(4 + i)] + p[2] * m[size_t(8 + i)] + m[size_t(12 + i)];
    return out;
}

const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A part with drilling H1 at the origin along -z, whose alternate history
// is a sketch HS on "Plane XY" and a cut HC, and pattern PAT with three
// points in the plane z = 0; before is put in front of H1, after behind
// the pattern.
std::string drillingPart(const std::string& before, const std::string& after, bool withHistory = true) {
    // With withHistory false the drilling gets no HISTORY at all, for the case of plain moved
    // copies.
    std::string history = withHistory ? std::string("HISTORY { SKETCH { NAME { \"HS\" } MAT { ") + kIdentity +
                                            " } SKETCHON { PLANE { \"Plane XY\" } } } "
                                            "CUT { NAME { \"HC\" } USED { \"HS\" } } } "
                                      : std::string();
    // In the identity pattern frame, the points (10, 0), (20, 0) and (0, 30) put copies of H1,
    // based at the origin, at (10, 0, 0), (20, 0, 0) and (0, 30, 0).
    return "PART { ITEMS { " + before +
           "DRILLING { NAME { \"H1\" } STARTPOINT { 0 0 0 } DIRECTION { 0 0 -1 } ORIENTATION { 1 0 0 } DEPTH { 5 } "
           "DIAMETER { 2 } " + history + "} "
           "FEATPATTERN { NAME { \"PAT\" } FPBASEFEAT { NAME { \"H1\" } POINT3D { 0 0 0 } } "
           "FPSKETCH { MAT { " + kIdentity + " } FPSKETCHPOINTS { POINT { 10 0 } POINT { 20 0 } POINT { 0 30 } } } } " +
           after + "} }";
}

}  // namespace

// ---------------------------------------------------------------------------
// The cache

TEST(PatternExpansionCache, DroppingTheCacheRemovesEveryHistoryAndNothingElse) {
    metaObjectC tree = parsed(
        "FEATPATTERN { NAME { \"P\" } HISTORY { BASE { NAME { \"E1_1\" } } } FPBASEFEAT { NAME { \"E1\" } } "
        "HISTORY { } }");
    m3dFeatPatternC pattern(tree.getTreePtr(), 0);
    // Both HISTORY children go, the filled one and the empty one, while NAME and FPBASEFEAT stay.
    // A second drop, or a drop on an unbound pattern, changes nothing.
    pattern.dropAlternateHistory();
    EXPECT_EQ(childKeys(tree), "NAME FPBASEFEAT");
    pattern.dropAlternateHistory();
    EXPECT_EQ(childKeys(tree), "NAME FPBASEFEAT");
    m3dFeatPatternC().dropAlternateHistory();
}

TEST(PatternExpansionCache, TheCacheIsReusedUntilAScaleOrARenameOfTheBaseDropsIt) {
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
        "BASE { NAME { \"E1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } "
        "FEATPATTERN { NAME { \"PAT\" } FPBASEFEAT { NAME { \"E1\" } POINT3D { 0 0 0 } } "
        "FPSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } FPSKETCHPOINTS { POINT { 5 0 } } } } } }");
    metaTreePtrT items = tree.getChildAt(0);
    m3dFeatPatternC pattern(at(items, 2), 0);
    m3dFeatGenC generic(pattern.getTreePtr(), 0);

    // The first read computes the copies and keeps them: the plane "PAT Plane 1", the moved sketch
    // PAT_SKETCH_1 and the extrusion copy E1_1. A second read returns the same node.
    m3dFeatAlternateHistoryC first = generic.getAlternateHistory();
    EXPECT_EQ(childNames(first.getTreePtr()), "PAT Plane 1 PAT_SKETCH_1 E1_1");
    EXPECT_EQ(generic.getAlternateHistory().getTreePtr(), first.getTreePtr());
    // Whatever the cache holds is taken as it is.
    metaObjectC(first.getTreePtr(), 0).removeChildAt(0);
    EXPECT_EQ(childNames(generic.getAlternateHistory().getTreePtr()), "PAT_SKETCH_1 E1_1");

    // A scale makes the next read compute the copies anew, at the new size.
    pattern.scale(2);
    EXPECT_FALSE(pattern.hasChild(str("HISTORY")));
    metaTreePtrT second = generic.getAlternateHistory().getTreePtr();
    EXPECT_EQ(childNames(second), "PAT Plane 1 PAT_SKETCH_1 E1_1");
    expectNear(valuesOf(child(named(second, "PAT_SKETCH_1"), "MAT")), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});

    // Renaming the base leaves no copy of it under its old name.
    EXPECT_TRUE(m3dPartItemsC(items, 0).renameFeature(str("E1"), str("E9")));
    EXPECT_EQ(stringOf(child(pattern.getTreePtr(), "FPBASEFEAT"), "NAME"), "\"E9\"");
    EXPECT_EQ(childNames(generic.getAlternateHistory().getTreePtr()), "PAT Plane 1 PAT_SKETCH_1 E9_1");
}

TEST(PatternExpansionCache, ACopiedPatternPointedAtAnotherBaseCopiesThatBase) {
    metaObjectC tree = parsed(
        "PART { ITEMS { BASE { NAME { \"E1\" } TYP { EXTRUDE } } BASE { NAME { \"E1_CPY\" } TYP { EXTRUDE } } "
        "FEATPATTERN { NAME { \"PAT\" } FPBASEFEAT { NAME { \"E1\" } POINT3D { 0 0 0 } } "
        "FPSKETCH { FPSKETCHPOINTS { POINT { 5 0 } } } } } }");
    metaTreePtrT items = tree.getChildAt(0);
    metaTreePtrT original = at(items, 2);
    // PAT itself caches the copy of E1 as E1_1.
    EXPECT_EQ(childNames(m3dFeatGenC(original, 0).getAlternateHistory().getTreePtr()), "PAT Plane 1 E1_1");
    // The copy takes the cache along; pointing it at the other base drops it.
    metaTreePtrT copy = metaObjectC(items, 0).insertChild(metaTreePtrT(), original, original, 1);
    m3dFeatGenC twin(copy, 0);
    twin.setName(str("PAT_CPY"));
    // renameReference retargets the copy to E1_CPY and reports 1. The build then replaces the copy
    // in items by "PAT_CPY Plane 1" and E1_CPY_1, so the carried cache with E1_1 is not what is
    // emitted.
    EXPECT_EQ(twin.renameReference(str("E1"), str("E1_CPY")), 1);
    EXPECT_EQ(twin.buildAlternateHistory(), 1);
    EXPECT_EQ(childNames(items), "E1 E1_CPY PAT PAT_CPY Plane 1 E1_CPY_1");
}

// ---------------------------------------------------------------------------
// The copies

TEST(PatternExpansionCopies, ADrillingBaseGivesOneSharedPlaneAndRenamedHistoriesInThePatternsPlace) {
    metaObjectC tree = parsed(
        drillingPart("", "PLANE { NAME { \"Late\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } ").c_str());
    metaTreePtrT items = tree.getChildAt(0);
    const std::string base = textOf(items.getFirstChild());
    m3dFeatGenC pattern(at(items, 1), 0);
    // Building the alternate history replaces PAT in items by its copies, and H1 keeps its text.
    EXPECT_EQ(pattern.buildAlternateHistory(), 1);

    // A plane behind the pattern is not reused.
    EXPECT_EQ(childNames(items), "H1 PAT_PLANE_0 PAT_DRILLING_0 PAT_DRILLING_1 PAT_DRILLING_2 Late");
    EXPECT_EQ(textOf(items.getFirstChild()), base);
    // The one new plane PAT_PLANE_0 is an ABS_PLANE placed at the first point, (10, 0, 0). All
    // three copies lie in z = 0 with the same normal, so they share it.
    expectNear(valuesOf(child(at(items, 1), "MAT")), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    EXPECT_EQ(stringOf(at(items, 1), "TYP"), "ABS_PLANE");

    const char* const copies[] = {"PAT_DRILLING_0", "PAT_DRILLING_1", "PAT_DRILLING_2"};
    const valuesT starts[] = {{10, 0, 0}, {20, 0, 0}, {0, 30, 0}};
    // Each copy starts at its point with the direction unchanged. Its history items take the
    // prefix PAT_ and the copy's index, and the sketch moves onto the shared plane. The cut's USED
    // follows the renamed sketch, and the sketch frame's origin equals the copy's start.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(copies[i]);
        metaTreePtrT copy = named(items, copies[i]);
        ASSERT_TRUE(copy);
        expectNear(valuesOf(child(copy, "STARTPOINT")), starts[i]);
        expectNear(valuesOf(child(copy, "DIRECTION")), {0, 0, -1});
        metaTreePtrT history = child(copy, "HISTORY");
        const std::string n = std::to_string(i);
        EXPECT_EQ(childNames(history), "PAT_HS_" + n + " PAT_HC_" + n);
        EXPECT_EQ(stringOf(child(history.getFirstChild(), "SKETCHON"), "PLANE"), "\"PAT_PLANE_0\"");
        EXPECT_EQ(stringOf(at(history, 1), "USED"), "\"PAT_HS_" + n + "\"");
        valuesT frame = valuesOf(child(history.getFirstChild(), "MAT"));
        ASSERT_EQ(frame.size(), 16u);
        expectNear(valuesT(frame.begin() + 12, frame.begin() + 15), starts[i]);
    }
}

TEST(PatternExpansionCopies, ADrillingCopyUsesAnEarlierPlaneAndGetsNoEmptyHistory) {
    {
        // "Plane XY" before the drilling holds every history sketch.
        metaObjectC tree = parsed(
            drillingPart("PLANE { NAME { \"Plane XY\" } TYP { XY } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } ", "").c_str());
        metaTreePtrT items = tree.getChildAt(0);
        // The earlier "Plane XY", in z = 0 with the same normal, serves every history sketch, so
        // no PAT_PLANE is emitted.
        EXPECT_EQ(m3dFeatGenC(at(items, 2), 0).buildAlternateHistory(), 1);
        EXPECT_EQ(childNames(items), "Plane XY H1 PAT_DRILLING_0 PAT_DRILLING_1 PAT_DRILLING_2");
        metaTreePtrT history = child(named(items, "PAT_DRILLING_2"), "HISTORY");
        EXPECT_EQ(stringOf(child(history.getFirstChild(), "SKETCHON"), "PLANE"), "\"Plane XY\"");
    }
    {
        // A drilling without an alternate history: plain moved copies.
        metaObjectC tree = parsed(drillingPart("", "", false).c_str());
        metaTreePtrT items = tree.getChildAt(0);
        // Without a history the copies need no plane. Only the three moved drillings replace the
        // pattern, and none of the items has a HISTORY.
        EXPECT_EQ(m3dFeatGenC(at(items, 1), 0).buildAlternateHistory(), 1);
        EXPECT_EQ(childNames(items), "H1 PAT_DRILLING_0 PAT_DRILLING_1 PAT_DRILLING_2");
        for (metaTreePtrT c = items.getFirstChild(); c; c = c.getNext()) EXPECT_FALSE(child(c, "HISTORY")) << textOf(c);
    }
}

TEST(PatternExpansionCopies, AnExtrusionBaseGetsAPlaneSketchCopiesAndNumberedCopies) {
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 1 0 1 } SKETCHON { PLANE { \"XY\" } } "
        "LOOPS { LOOP } } "
        "BASE { NAME { \"E1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } "
        "FEATPATTERN { NAME { \"PAT\" } FPBASEFEAT { NAME { \"E1\" } POINT3D { 1 1 0 } } "
        "FPSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } FPSKETCHPOINTS { POINT { 4 1 } POINT { 1 5 } } } } } }");
    metaTreePtrT items = tree.getChildAt(0);
    const std::string before = textOf(items.getFirstChild()) + textOf(at(items, 1));
    // resolvePatterns reports 1 and replaces PAT by a plane, two sketch copies and two extrusion
    // copies. These are numbered from 1, where the drilling copies count from 0, and S1 and E1
    // keep their text.
    EXPECT_EQ(m3dPartItemsC(items, 0).resolvePatterns(), 1);
    EXPECT_EQ(childNames(items), "S1 E1 PAT Plane 1 PAT_SKETCH_1 PAT_SKETCH_2 E1_1 E1_2");
    EXPECT_EQ(textOf(items.getFirstChild()) + textOf(at(items, 1)), before);

    const char* const sketches[] = {"PAT_SKETCH_1", "PAT_SKETCH_2"};
    const char* const copies[] = {"E1_1", "E1_2"};
    // S1 sits at (1, 1, 0), the pattern's base point. The point (4, 1) moves it by (3, 0), giving
    // the sketch copy the frame origin (4, 1, 0); likewise (1, 5) gives (1, 5, 0).
    const valuesT origins[] = {{4, 1, 0}, {1, 5, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(copies[i]);
        // Each sketch copy keeps its LOOPS and sits on the new plane, and the extrusion copy of
        // the same number uses it.
        metaTreePtrT sketch = named(items, sketches[i]);
        expectNear(valuesOf(child(sketch, "MAT")), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, origins[i][0], origins[i][1], 0, 1});
        EXPECT_EQ(stringOf(child(sketch, "SKETCHON"), "PLANE"), "\"PAT Plane 1\"");
        EXPECT_TRUE(child(sketch, "LOOPS"));
        metaTreePtrT copy = named(items, copies[i]);
        EXPECT_EQ(stringOf(copy, "USED"), std::string("\"") + sketches[i] + "\"");
        EXPECT_EQ(stringOf(copy, "TYP"), "EXTRUDE");
    }
}

TEST(PatternExpansionCopies, ASweepBaseCountsOnePerCopiedSketch) {
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"A\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
        "SKETCH { NAME { \"B\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 10 1 } } "
        "SWEEP { NAME { \"W\" } SWEEPSKLIST { \"A\" \"B\" } } "
        "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"W\" } POINT3D { 0 0 0 } } "
        "FPSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } "
        "FPSKETCHPOINTS { POINT { 1 0 } POINT { 2 0 } POINT { 3 0 } } } } } }");
    metaTreePtrT items = tree.getChildAt(0);
    // Only the cached copies are read here; the pattern is not replaced in items.
    metaTreePtrT history = m3dFeatGenC(at(items, 3), 0).getAlternateHistory().getTreePtr();
    // Sketch A at z = 0 and B at z = 10 give two planes shared by all three copies, and two
    // sketches per copy. Each sweep copy takes the number of its first sketch, hence 0, 2 and 4.
    EXPECT_EQ(childNames(history),
              "P_PLANE_0 P_PLANE_1 P_SKETCH_0 P_SKETCH_1 P_SKETCH_2 P_SKETCH_3 P_SKETCH_4 P_SKETCH_5 "
              "P_SWEEP_0 P_SWEEP_2 P_SWEEP_4");
    metaTreePtrT sweep = named(history, "P_SWEEP_2");
    EXPECT_EQ(textOf(child(sweep, "SWEEPSKLIST")), "SWEEPSKLIST { \"P_SKETCH_2\" \"P_SKETCH_3\" }");
    // P_SKETCH_3 is B carried to the second point (2, 0): frame origin (2, 0, 10), on P_PLANE_1.
    metaTreePtrT upper = named(history, "P_SKETCH_3");
    expectNear(valuesOf(child(upper, "MAT")), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 10, 1});
    EXPECT_EQ(stringOf(child(upper, "SKETCHON"), "PLANE"), "\"P_PLANE_1\"");
    // The original sweep keeps its sketch list.
    EXPECT_EQ(textOf(child(at(items, 2), "SWEEPSKLIST")), "SWEEPSKLIST { \"A\" \"B\" }");
}

TEST(PatternExpansionCopies, PatternsWithoutPointsOrWithoutABaseGiveNoCopies) {
    struct caseS {
        const char* name;
        const char* pattern;
    };
    const caseS cases[] = {
        {"no points", "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"E1\" } } FPSKETCH { FPSKETCHPOINTS } }"},
        {"unknown base",
         "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"GHOST\" } } FPSKETCH { FPSKETCHPOINTS { POINT { 1 0 } } } }"},
        {"no base reference", "FEATPATTERN { NAME { \"P\" } FPSKETCH { FPSKETCHPOINTS { POINT { 1 0 } } } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(("PART { ITEMS { BASE { NAME { \"E1\" } } " + std::string(c.pattern) + " } }").c_str());
        metaTreePtrT items = tree.getChildAt(0);
        m3dFeatGenC pattern(at(items, 1), 0);
        // No points, an unknown base name and no FPBASEFEAT all give an empty alternate history.
        // Building it still reports 1 and removes the pattern from items, leaving only E1.
        EXPECT_EQ(childKeys(pattern.getAlternateHistory().getTreePtr()), "");
        EXPECT_EQ(pattern.buildAlternateHistory(), 1);
        EXPECT_EQ(childNames(items), "E1");
    }
}

// ---------------------------------------------------------------------------
// The copy transform

TEST(PatternExpansionTransform, TheCopyTransformCarriesTheBaseToEachPointAndTurnsRoundTheCentre) {
    struct caseS {
        const char* name;
        const char* frame;
        const char* centre;  // "" for none
        valuesT base, point;
        valuesT baseTo, unitXTo;  // where the base and the base + (1, 0, 0) go
    };
    // In the turned frame sketch X runs along part y and the origin is (0, 0, 5), so sketch (3, 0)
    // is part (0, 3, 5). A base off the plane at z = 7 still lands in it at z = 0, and an empty
    // MAT acts as the identity.
    const caseS cases[] = {
        {"translation", kIdentity, "", {1, 2, 0}, {5, 5}, {5, 5, 0}, {6, 5, 0}},
        {"turned frame", "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 5 1", "", {0, 0, 5}, {3, 0}, {0, 3, 5}, {1, 3, 5}},
        {"base off the plane", kIdentity, "", {1, 0, 7}, {4, 0}, {4, 0, 0}, {5, 0, 0}},
        {"frame without values", "", "", {1, 2, 0}, {5, 5}, {5, 5, 0}, {6, 5, 0}},
        {"quarter turn", kIdentity, "FPSKETCHROTCP { 0 0 }", {10, 0, 0}, {0, 10}, {0, 10, 0}, {0, 11, 0}},
        {"half turn, centre aside", kIdentity, "FPSKETCHROTCP { 5 5 }", {5, 0, 0}, {5, 10}, {5, 10, 0}, {4, 10, 0}},
        {"point on the centre", kIdentity, "FPSKETCHROTCP { 2 3 }", {10, 0, 0}, {2, 3 + 1e-6}, {2, 3 + 1e-6, 0},
         {3, 3 + 1e-6, 0}},
        // Sketch X along part y: the base at sketch (10, 0) turns a quarter
        // to sketch (0, 10), which is part (-10, 0).
        {"quarter turn in a turned frame", "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 5 1", "FPSKETCHROTCP { 0 0 }", {0, 10, 5},
         {0, 10}, {-10, 0, 5}, {-10, 1, 5}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "FEATPATTERN { FPBASEFEAT { POINT3D { " + std::to_string(c.base[0]) + " " +
                           std::to_string(c.base[1]) + " " + std::to_string(c.base[2]) + " } } FPSKETCH { MAT { " +
                           c.frame + " } " + c.centre + " } }";
        metaObjectC tree = parsed(text.c_str());
        m3dFeatPatternC pattern(tree.getTreePtr(), 0);
        // Only the first two values of point are used: the sketch point in the pattern frame.
        const double w[2] = {c.point[0], c.point[1]};
        std::array<double, 16> m = pattern.computeCopyTransform(w);
        // The quarter turn: from centre (0, 0) the base is at 0 degrees and the point (0, 10) at
        // 90, so base + x turns to (0, 11, 0). The half turn: from (5, 5) the base (5, 0) lies
        // below and the point (5, 10) above, so (6, 0) lands on (4, 10). A point 1e-6 from the
        // centre gives no turn here.
        expectNear(movedBy(m, c.base), c.baseTo);
        expectNear(movedBy(m, {c.base[0] + 1, c.base[1], c.base[2]}), c.unitXTo);
    }
    // Without a pattern: the sketch point from the origin.
    const double w[2] = {2, 3};
    // A default pattern has no frame or base point, so the matrix moves the origin to the sketch
    // point, (2, 3, 0).
    expectNear(movedBy(m3dFeatPatternC().computeCopyTransform(w), {0, 0, 0}), {2, 3, 0});
}

// ---------------------------------------------------------------------------
// Planes and emitting

TEST(PatternExpansionPlanes, APlaneMatchesWithItsOriginInTheTargetPlaneAndTheSameNormal) {
    metaObjectC tree = parsed(
        "ITEMS { PLANE { NAME { \"Z0\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
        "SKETCH { NAME { \"S\" } } PLANE { NAME { \"Z5\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } } }");
    m3dFeatureBaseCollectionC items(tree.getTreePtr(), 0);
    struct caseS {
        const char* name;
        int count;
        double m[16];
        const char* expected;
    };
    const caseS cases[] = {
        {"moved in the plane", 3, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1}, "Z0"},
        {"the second plane", 3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}, "Z5"},
        {"beyond the count", 2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}, "NEW"},
        {"opposite normal", 3, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, "NEW"},
        {"off the plane", 3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1e-6, 1}, "NEW"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        featPatternExpansionC set(str("P"));
        // Only the first count children of items are searched, then the planes already made in the
        // set. A plane matches when its origin lies in the target plane and the normals agree, so
        // the in-plane turn with move (7, 8, 0) still finds Z0. Z5 is the third child, found with
        // count 3 but not 2. An opposite normal, or an origin 1e-6 off, makes a new plane in the
        // set.
        m3dPlaneC plane = featPatternExpansionC::findOrCreatePlane(set, items, c.count, str("NEW"), c.m);
        EXPECT_EQ(plane.getName().toStdString(), c.expected);
        EXPECT_EQ(set.countPlanes(), std::string(c.expected) == "NEW" ? 1 : 0);
        // A plane made before is found again by the next search.
        EXPECT_EQ(featPatternExpansionC::findOrCreatePlane(set, items, 0, str("OTHER"), c.m).getName().toStdString(),
                  std::string(c.expected) == "NEW" ? "NEW" : "OTHER");
    }
    // No search added anything to items.
    EXPECT_EQ(childNames(tree.getTreePtr()), "Z0 S Z5");
}

TEST(PatternExpansionPlanes, EmittingIntoPartItemsInsertsInGroupOrderAndMovesTheExclusions) {
    const int nodesBefore = metatest::liveNodes();
    {
        metaObjectC tree = parsed(
            "PART { ITEMS { SKETCH { NAME { \"A\" } } FEATPATTERN { NAME { \"P\" } } SKETCH { NAME { \"Z\" } } } "
            "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"P\" } } } } }");
        metaTreePtrT items = tree.getChildAt(0);
        featPatternExpansionC set(str("P"));
        const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
        m3dFeatureBaseCollectionC empty;
        // With an empty collection to search, PL is made in the set.
        featPatternExpansionC::findOrCreatePlane(set, empty, 0, str("PL"), m);
        metaObjectC source = parsed("SKETCH { NAME { \"SRC\" } }");
        // copySketch puts a copy of SRC, named SK and on plane PL, into the set; an unbound source
        // gives an unbound result.
        featPatternExpansionC::copySketch(set, m3dSketchC(source.getTreePtr(), 0), str("SK"), m, str("PL"));
        EXPECT_FALSE(featPatternExpansionC::copySketch(set, m3dSketchC(), str("X"), m, str("PL")).isValid());
        set.features.appendChild(metaTreeCopy(parsed("BASE { NAME { \"F1\" } }").getTreePtr(), false), 0);
        set.features.appendChild(metaTreeCopy(parsed("BASE { NAME { \"F2\" } }").getTreePtr(), false), 0);
        m3dFeatureBaseCollectionC target(items, 0);
        // Planes, sketches and features follow the insertion node P in that order, and P stays in
        // items. In PARTLOD the exclusion entry "P" is replaced by the names of all four emitted
        // copies.
        featPatternExpansionC::emitCopies(set, target, at(items, 1));
        EXPECT_EQ(childNames(items), "A P PL SK F1 F2 Z");
        EXPECT_EQ(textOf(child(tree.getTreePtr(), "PARTLOD")),
                  "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"PL\" \"SK\" \"F1\" \"F2\" } } } }");
        // Without an insertion node the copies go in front.
        metaObjectC history = parsed("HISTORY { BASE { NAME { \"OLD\" } } }");
        m3dFeatureBaseCollectionC front(history.getTreePtr(), 0);
        // The same set is emitted again, so the first emit left its contents in place; with a null
        // insertion node they go before OLD.
        featPatternExpansionC::emitCopies(set, front, metaTreePtrT());
        EXPECT_EQ(childNames(history.getTreePtr()), "PL SK F1 F2 OLD");
        // clear empties planes, sketches and features, and after the scope the live node count
        // returns to its start.
        set.clear();
        EXPECT_EQ(set.countPlanes() + set.countSketches() + set.features.getCount(), 0);
    }
    // The working set released its nodes.
    EXPECT_EQ(metatest::liveNodes(), nodesBefore);
}

// ---------------------------------------------------------------------------
// The passes

TEST(PatternExpansionPasses, ExpandAllPatternsPutsTheCachedCopiesInEachPatternsPlace) {
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S1\" } } "
        "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"S1\" } } "
        "HISTORY { PLANE { NAME { \"P Plane 1\" } } BASE { NAME { \"E1_1\" } } } } "
        "BASE { NAME { \"E2\" } } "
        "FEATPATTERN { NAME { \"Q\" } FPBASEFEAT { NAME { \"S1\" } } HISTORY { BASE { NAME { \"E2_1\" } } } } } "
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"E2\" \"P\" \"Q\" } } } } }");
    m3dDocumentC document(tree.getTreePtr(), 0);
    // expandAllPatterns reports 2, one per pattern, and splices each pattern's cached HISTORY
    // children into its place. P gives the plane and E1_1 before E2, and Q gives E2_1 at the end.
    EXPECT_EQ(document.expandAllPatterns(), 2);
    EXPECT_EQ(childNames(tree.findChild(str("ITEMS"))), "S1 P Plane 1 E1_1 E2 E2_1");
    // In the exclusion list "P" is replaced by the names from its cache and "Q" by E2_1, while E2
    // stays.
    EXPECT_EQ(textOf(metaObjectC(tree.findChild(str("PARTLOD")), 0).getChildAt(0)),
              "PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"E2\" \"P Plane 1\" \"E1_1\" \"E2_1\" } } }");
    // With no patterns left, the second pass reports 0.
    EXPECT_EQ(document.expandAllPatterns(), 0);
}

TEST(PatternExpansionPasses, APatternOutsideAPartsItemsStaysAndAResolvedOneLeavesNoNode) {
    const char* const outside[] = {
        "ITEMS { FEATPATTERN { NAME { \"P\" } HISTORY { BASE } } }",
        "PART { PARTCONSTITEMS { FEATPATTERN { NAME { \"P\" } HISTORY { BASE } } } ITEMS { BASE } }",
    };
    for (const char* text : outside) {
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text);
        const std::string before = textOf(tree.getTreePtr());
        // Both collections lie outside a PART's ITEMS: one is an ITEMS at the root, the other a
        // PARTCONSTITEMS. Building reports 0, and the tree stays as parsed.
        metaTreePtrT collection = tree.keyEquals(str("PART")) ? tree.getChildAt(0) : tree.getTreePtr();
        EXPECT_EQ(m3dFeatGenC(collection.getFirstChild(), 0).buildAlternateHistory(), 0);
        EXPECT_EQ(textOf(tree.getTreePtr()), before);
    }

    // Through the part's pass, the pattern node and its cache are released.
    const int nodesBefore = metatest::liveNodes();
    {
        metaObjectC tree = parsed(drillingPart("", "").c_str());
        // resolvePatterns(false) replaces PAT by its plane and three drilling copies. After the
        // scope the live node count matches, so the pattern node and its cache were released.
        m3dPartC(tree.getTreePtr(), 0).resolvePatterns(false);
        EXPECT_EQ(childNames(tree.getChildAt(0)), "H1 PAT_PLANE_0 PAT_DRILLING_0 PAT_DRILLING_1 PAT_DRILLING_2");
    }
    EXPECT_EQ(metatest::liveNodes(), nodesBefore);
}
