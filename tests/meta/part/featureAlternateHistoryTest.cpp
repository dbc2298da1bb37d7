// Replacing a feature by its alternate history: the renamed copies take
// its place, sketches on its faces and patterns of it are pointed at the
// last alternate, detail-level exclusions follow, and what only the
// feature used leaves with it.
#include <gtest/gtest.h>

#include <string>

#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

// The "NAME"s of the children, joined by spaces.
std::string childNames(metaTreePtrT node) {
    std::string out;
    for (metaTreePtrT c = node.getFirstChild(); c; c = c.getNext()) {
        metaTreePtrT name = metaObjectC(c, 0).findChild(mzComStringC("NAME", -1));
        out += (out.empty() ? "" : " ") + getNodeStringValue(name ? name.getFirstChild() : metaTreePtrT()).toStdString();
    }
    return out;
}

metaTreePtrT child(metaTreePtrT node, const char* key) {
    return metaObjectC(node, 0).findChild(mzComStringC(key, -1));
}

// The part of the worked example: a plane P, a sketch S1 on it, the
// extrusion E1 on S1 whose history builds it from SA (on P) and BA, a
// sketch S2 on a face of E1, a cut C1 on S2 and a pattern of E1 with
// copies cached from before. One detail level excludes E1, another the
// history item SA under its old name.
const char* const kExample =
    "PART { ITEMS { "
    "PLANE { NAME { \"P\" } TYP { XY } } "
    "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P\" } } } "
    "BASE { NAME { \"E1\" } TYP { EXTRUDE } USED { \"S1\" } HISTORY { "
    "SKETCH { NAME { \"SA\" } SKETCHON { PLANE { \"P\" } } } BASE { NAME { \"BA\" } USED { \"SA\" } } } } "
    "SKETCH { NAME { \"S2\" } SKETCHON { FACE { NAME { \"E1\" } POINT3D { 1 2 3 } VEC3D { 0 0 1 } } } } "
    "CUT { NAME { \"C1\" } USED { \"S2\" } } "
    "FEATPATTERN { NAME { \"PT\" } FPBASEFEAT { NAME { \"E1\" } } HISTORY { BASE { NAME { \"STALE\" } } } } } "
    "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"Z\" \"E1\" } } "
    "PARTLODENT { PARTLODEXCFEATLST { \"SA\" } } } } }";

}  // namespace

TEST(AlternateHistory, TheWorkedExampleReplacesTheFeatureAndWhatOnlyItUsed) {
    metaObjectC tree = parsed(kExample);
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    m3dFeatGenC e1(metaObjectC(items, 0).getChildAt(2), 0);
    EXPECT_EQ(e1.replaceByAlternateHistory(), 1);
    EXPECT_FALSE(e1.isValid());

    // S1 went (only E1 used it); P stays, SA_ALT_E1 stands on it.
    EXPECT_EQ(childNames(items), "P SA_ALT_E1 BA_ALT_E1 S2 C1 PT");
    EXPECT_EQ(childKeys(items), "PLANE SKETCH BASE SKETCH CUT FEATPATTERN");
    metaObjectC list(items, 0);
    EXPECT_EQ(textOf(list.getChildAt(1)), "SKETCH { NAME { \"SA_ALT_E1\" } SKETCHON { PLANE { \"P\" } } }");
    EXPECT_EQ(textOf(list.getChildAt(2)), "BASE { NAME { \"BA_ALT_E1\" } USED { \"SA_ALT_E1\" } }");
    // The face record is rebuilt: point, direction, then the new owner.
    EXPECT_EQ(textOf(list.getChildAt(3)),
              "SKETCH { NAME { \"S2\" } SKETCHON { FACE { POINT3D { 1 2 3 } VEC3D { 0 0 1 } NAME { \"BA_ALT_E1\" } } } }");
    // The pattern repeats the last alternate, and its copies of E1 are gone.
    m3dFeatPatternC pattern(list.getChildAt(5), 0);
    EXPECT_EQ(pattern.getBaseFeatureRef().getName().toStdString(), "BA_ALT_E1");
    EXPECT_EQ(textOf(list.getChildAt(5)).find("STALE"), std::string::npos);

    // The exclusion of E1 now names its alternates; the rename inside the
    // history left the exclusion of a part item named SA alone.
    EXPECT_EQ(textOf(child(tree.getTreePtr(), "PARTLOD")),
              "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"Z\" \"SA_ALT_E1\" \"BA_ALT_E1\" } } "
              "PARTLODENT { PARTLODEXCFEATLST { \"SA\" } } } }");
}

TEST(AlternateHistory, SharedAndMissingUsesAndNamesakesInOtherHistories) {
    // The sweep W uses S1 (also used by C2), S3 (only by W) and GHOST (no
    // item has that name). The drilling before it holds a sketch named S3
    // in its own history, which is not the part's S3.
    metaObjectC tree = parsed(
        "ITEMS { "
        "DRILLING { NAME { \"H0\" } HISTORY { SKETCH { NAME { \"S3\" } } } } "
        "SKETCH { NAME { \"S1\" } } SKETCH { NAME { \"S3\" } } "
        "SWEEP { NAME { \"W\" } SWEEPSKLIST { \"S1\" \"S3\" \"GHOST\" } HISTORY { BASE { NAME { \"B\" } } } } "
        "CUT { NAME { \"C2\" } USED { \"S1\" } } }");
    metaObjectC items(tree.getTreePtr(), 0);
    const int nodesBefore = liveNodes();
    EXPECT_EQ(m3dFeatGenC(items.getChildAt(3), 0).replaceByAlternateHistory(), 1);
    EXPECT_EQ(childNames(tree.getTreePtr()), "H0 S1 B_ALT_W C2");
    EXPECT_EQ(textOf(items.getChildAt(0)), "DRILLING { NAME { \"H0\" } HISTORY { SKETCH { NAME { \"S3\" } } } }");
    // Nothing removed is left over (the sweep and S3 are released).
    EXPECT_LT(liveNodes(), nodesBefore);
}

TEST(AlternateHistory, FeaturesThatAreNotReplaced) {
    struct caseS {
        const char* text;
        bool replaceable;  // the second item has a history with items
        int built;         // slot 4 on a plain view of it
    };
    const caseS cases[] = {
        // No history: nothing to replace.
        {"PART { ITEMS { SKETCH { NAME { \"S\" } } DRILLING { NAME { \"H\" } USED { \"S\" } } } }", false, 0},
        // A history without items is none: the hole is kept and the answer
        // says that it could not be replaced.
        {"PART { ITEMS { SKETCH { NAME { \"S\" } } DRILLING { NAME { \"H\" } USED { \"S\" } HISTORY { } } } }", false, 0},
        // Base, sweep and plane keep the default slot 4 even with a history.
        {"ITEMS { SKETCH { NAME { \"S\" } } BASE { NAME { \"E\" } USED { \"S\" } HISTORY { SKETCH } } }", true, 1},
        {"ITEMS { SKETCH { NAME { \"S\" } } SWEEP { NAME { \"W\" } HISTORY { SKETCH } } }", true, 1},
        {"ITEMS { SKETCH { NAME { \"S\" } } PLANE { NAME { \"P\" } TYP { XY } HISTORY { SKETCH } } }", true, 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        for (int viaSlot = 0; viaSlot < 2; ++viaSlot) {
            metaObjectC tree = parsed(c.text);
            metaTreePtrT items = nodeKeyIs(tree.getTreePtr(), "PART") ? child(tree.getTreePtr(), "ITEMS") : tree.getTreePtr();
            const std::string before = textOf(tree.getTreePtr());
            m3dFeatGenC feature(metaObjectC(items, 0).getChildAt(1), 0);
            if (viaSlot) {
                EXPECT_EQ(feature.buildAlternateHistory(), c.built);
                EXPECT_EQ(textOf(tree.getTreePtr()), before);
            } else if (!c.replaceable) {
                EXPECT_EQ(feature.replaceByAlternateHistory(), 0);
                EXPECT_EQ(textOf(tree.getTreePtr()), before);
            }
        }
    }

    // A feature outside any collection has no place for its alternates.
    metaObjectC loose = parsed("DRILLING { NAME { \"H\" } HISTORY { SKETCH { NAME { \"S\" } } } }");
    EXPECT_EQ(m3dFeatGenC(loose.getTreePtr(), 0).replaceByAlternateHistory(), 0);
    EXPECT_EQ(textOf(loose.getTreePtr()), "DRILLING { NAME { \"H\" } HISTORY { SKETCH { NAME { \"S\" } } } }");
}

TEST(AlternateHistory, DrillingsAndDraftedExtrusionsAreReplacedByTheirPasses) {
    // Slot 4 of a drilling is the replacement; the taper pass replaces each
    // drafted extrusion with a history and walks on past the released one.
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S\" } } "
        "DRILLING { NAME { \"H\" } USED { \"S\" } HISTORY { SKETCH { NAME { \"K\" } } CUT { NAME { \"C\" } USED { \"K\" } } } } "
        "BASE { NAME { \"E\" } TYP { EXTRUDE } EXTDFTANGLE { 3 } USED { \"S\" } HISTORY { BASE { NAME { \"X\" } } } } "
        "BASE { NAME { \"F\" } TYP { EXTRUDE } EXTDFTANGLE { 3 } HISTORY { BASE { NAME { \"Y\" } } } } } }");
    m3dPartC part(tree.getTreePtr(), 0);
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dFeatGenC(metaObjectC(items, 0).getChildAt(1), 0).buildAlternateHistory(), 1);
    // The drilling does not use S (a drilling's slot 5 names nothing), so
    // S stays for E.
    EXPECT_EQ(childNames(items), "S K_ALT_H C_ALT_H E F");
    part.buildTaperAlternates(false);
    EXPECT_EQ(childNames(items), "K_ALT_H C_ALT_H X_ALT_E Y_ALT_F");
}
