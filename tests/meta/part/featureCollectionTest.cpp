// Feature collections: insertion, scale of the items, the passes over the
// part's items, the features using a feature, lookup by position, key and
// name through alternate histories, and renaming with references and
// detail-level exclusions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

m3dNameListT listOf(std::initializer_list<const char*> names) {
    m3dNameListT list;
    for (const char* n : names) list.pushBack(str(n));
    return list;
}

// Turns a name list back into std::string values, so that EXPECT_EQ can compare it with a vector
// literal and print both sides when they differ.
std::vector<std::string> namesOf(const m3dNameListT& list) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i].toStdString());
    return out;
}

std::string nameOf(m3dFeatGenC feature) { return feature.isValid() ? feature.getName().toStdString() : "<none>"; }

// A feature class of the tests' own: records the names of the items whose
// alternate history or whose history test it was asked for; an item named
// "FAIL" fails to build its history.
std::vector<std::string> probeCalls;

// The overrides of buildAlternateHistory and hasAlternateHistory log the item's name before doing
// anything else. That is why a call that fails still shows up in probeCalls.
class featureProbeC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(featureProbeC, m3dFeatGenC)
    static mzComStringC typeKey() { return mzComStringC("FEATPROBE", -1); }
    int buildAlternateHistory() override {
        std::string name = getName().toStdString();
        probeCalls.push_back("build " + name);
        // Only an item named "FAIL" returns 0. The passes tested below stop there, so later probes
        // such as P3 are never asked.
        return name == "FAIL" ? 0 : 1;
    }
    // One axis record per call, numbered by the "NAME" length.
    unsigned getAxes(featureAxisListT& axes) override {
        // The braces zero every field, so documentNumber is the only one that differs between
        // records. The name "A" gives 1 and "BBB" gives 3.
        featureAxisS axis{};
        axis.documentNumber = int32_t(getName().length());
        axes.pushBack(axis);
        return 1;
    }
    bool hasAlternateHistory() override {
        // After logging, the call defers to the base rule, so the taper pass still decides by the
        // real history check. The log only shows which items were asked.
        probeCalls.push_back("has " + getName().toStdString());
        return m3dFeatGenC::hasAlternateHistory();
    }
};

// A namespace-scope object is built before any test body runs, so the FEATPROBE items parsed in
// the tests below already reach these overrides.
metaViewRegistrationT<featureProbeC, m3dFeatGenC> registerProbe(m3dFeatGenC::kInterfaceName);

// The key list the builder hands to the alternate-history pass.
m3dNameListT builderKeys() {
    // The list has no "BLEND" or "FEATPROBE". So under mode 1 both of those keys are selected, and
    // under mode 0 neither is.
    return listOf({"BASE", "CUT", "PLANE", "SKETCH", "FEATPATTERN", "FOEFEAT", "SWEEP", "ANNOTATIONSETS", "DRILLING",
                   "HISTORY"});
}

}  // namespace

TEST(FeatureCollections, InsertionPlacesTheItemOrItsCopyAlone) {
    metaObjectC tree = parsed("ITEMS { A { } B { } }");
    metaObjectC source = parsed("R { X { } Y { } }");
    m3dPartItemsC items(tree.getTreePtr(), 0);
    m3dFeatGenC x(source.getChildAt(0), 0);

    // A copy of X alone, not of the Y chained after it.
    m3dFeatGenC first = items.insertItem(x, 1, items.getAt(1).getTreePtr(), metaTreePtrT());
    // The third argument is the item to insert before. Here it is B, so the copy of X lands
    // between A and B.
    EXPECT_EQ(childKeys(tree), "A X B");
    EXPECT_EQ(first.getTreePtr(), tree.getChildAt(1));
    // The fifth argument places the copy after A, so the new X comes ahead of the first copy. With
    // both places empty, the copy goes to the end.
    insertFeature(items, x, 1, metaTreePtrT(), items.getAt(0).getTreePtr());
    EXPECT_EQ(childKeys(tree), "A X X B");
    items.insertItem(x, 1, metaTreePtrT(), metaTreePtrT());
    EXPECT_EQ(childKeys(tree), "A X X B X");
    // Every insertion so far made a copy, so the source still holds X followed by Y.
    EXPECT_EQ(childKeys(source), "X Y");

    // A place outside the collection is refused.
    int before = liveNodes();
    // Y belongs to the source, not to ITEMS, so it is refused whether given as the place before or
    // the place after. The unchanged live-node count shows no orphan copy was left behind.
    EXPECT_FALSE(items.insertItem(x, 1, source.getChildAt(1), metaTreePtrT()).isValid());
    EXPECT_FALSE(items.insertItem(x, 1, metaTreePtrT(), source.getChildAt(1)).isValid());
    EXPECT_EQ(liveNodes(), before);
    EXPECT_EQ(childKeys(source), "X Y");

    // Without copy an unattached node moves in.
    metaTreePtrT loose = metaTreeNewKeyNode(str("Z"));
    // With the copy flag at 0, the returned view wraps the very node passed in, and that node is
    // appended at the end.
    EXPECT_EQ(items.insertItem(m3dFeatGenC(loose, 0), 0, metaTreePtrT(), metaTreePtrT()).getTreePtr(), loose);
    EXPECT_EQ(childKeys(tree), "A X X B X Z");
    // A default-constructed collection has no node to insert into, so the result is invalid.
    EXPECT_FALSE(m3dPartItemsC().insertItem(x, 1, metaTreePtrT(), metaTreePtrT()).isValid());
}

TEST(FeatureCollections, ScalingTheItemsReachesSketchesButNotForeignFeatures) {
    const char* text =
        "ITEMS { SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } "
        "FOEFEAT { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } "
        "HISTORY { SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } } }";
    metaObjectC tree = parsed(text);
    auto translation = [](metaTreePtrT node) {
        // MAT holds 16 values with the translation at indices 12 to 14; the text's "1 2 3 1" row
        // puts 1, 2, 3 there. Any other count returns an empty vector, so the comparison fails
        // visibly.
        std::vector<double> m = metaObjListValContainerT<double>(metaObjectC(node, 0).findChild(str("MAT")), 0).getValues();
        return m.size() == 16 ? std::vector<double>{m[12], m[13], m[14]} : std::vector<double>{};
    };
    metaTreePtrT sketch = tree.getChildAt(0), foreign = tree.getChildAt(1);
    metaTreePtrT inHistory = tree.getChildAt(2).getFirstChild();
    m3dPartItemsC items(tree.getTreePtr(), 0);
    // A scale of 2 takes the sketch's translation from 1, 2, 3 to 2, 4, 6. The FOEFEAT translation
    // is left as it was.
    EXPECT_EQ(items.scale(2.0), 1);
    EXPECT_EQ(translation(sketch), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(translation(foreign), (std::vector<double>{1, 2, 3}));
    // A "HISTORY" item has no class of its own; its owner handles it.
    EXPECT_EQ(translation(inHistory), (std::vector<double>{1, 2, 3}));
    // The rotation part is the identity and the translation is 10 along x. So the sketch moves
    // from 2, 4, 6 to 12, 4, 6.
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    EXPECT_EQ(items.transform(shift), 1);
    EXPECT_EQ(translation(sketch), (std::vector<double>{12, 4, 6}));
    EXPECT_EQ(translation(foreign), (std::vector<double>{1, 2, 3}));

    // The sketches of an alternate history follow its own scale.
    m3dFeatAlternateHistoryC history(tree.getChildAt(2), 0);
    // Scaling the history by 3 takes its own sketch from 1, 2, 3 to 3, 6, 9.
    EXPECT_EQ(history.scale(3.0), 1);
    EXPECT_EQ(translation(inHistory), (std::vector<double>{3, 6, 9}));
}

TEST(FeatureCollections, TheAlternateHistoryPassSelectsByModeAndKey) {
    struct caseS {
        int mode;
        const char* key;
        bool selected;
    };
    const caseS cases[] = {
        {1, "BLEND", true}, {1, "PLANE", false}, {1, "SKETCH", false}, {1, "", true},
        {0, "BLEND", false}, {0, "PLANE", true}, {2, "BLEND", false}, {-1, "PLANE", false},
    };
    m3dNameListT keys = builderKeys();
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.key);
        // Mode 1 selects keys missing from the list, and mode 0 selects keys in it. The mode
        // values 2 and -1 select none of these keys.
        EXPECT_EQ(alternateHistorySelects(c.mode, keys, str(c.key)), c.selected);
    }
    // An empty key was selected under mode 1 in the table above. Once the list also holds an empty
    // name, that key counts as listed and is no longer selected.
    keys.pushBack(mzComStringC());
    EXPECT_FALSE(alternateHistorySelects(1, keys, mzComStringC()));

    metaObjectC tree = parsed(
        "ITEMS { FEATPROBE { NAME { \"P1\" } } BLEND { NAME { \"B\" } } FEATPROBE { NAME { \"FAIL\" } } "
        "FEATPROBE { NAME { \"P3\" } } }");
    m3dPartItemsC items(tree.getTreePtr(), 0);
    probeCalls.clear();
    // With builderKeys, modes 2 and 0 select neither FEATPROBE nor BLEND. Both calls report
    // success without asking any item.
    EXPECT_EQ(items.buildAlternateHistories(2, builderKeys()), 1);
    EXPECT_EQ(items.buildAlternateHistories(0, builderKeys()), 1);
    EXPECT_TRUE(probeCalls.empty());
    // Mode 1 asks every item of another kind, and stops at the failure.
    EXPECT_EQ(items.buildAlternateHistories(1, builderKeys()), 0);
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"build P1", "build FAIL"}));
    probeCalls.clear();
    // Listing both keys under mode 0 selects the same items as mode 1 did. The pass again stops at
    // FAIL.
    EXPECT_EQ(items.buildAlternateHistories(0, listOf({"FEATPROBE", "BLEND"})), 0);
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"build P1", "build FAIL"}));
}

TEST(FeatureCollections, TheTaperPassTakesExtrusionsWithADraftAngleAndAHistory) {
    struct caseS {
        const char* text;
        bool candidate;
    };
    // The angle counts by size, so -0.5 is taken as well. 1e-13 is treated as no draft while 1e-12
    // is enough. A history record must also be present.
    const caseS cases[] = {
        {"BASE { TYP { EXTRUDE } EXTDFTANGLE { 0.5 } HISTORY { } }", true},
        {"BASE { TYP { EXTRUDE } EXTDFTANGLE { -0.5 } HISTORY { } }", true},
        {"BASE { TYP { EXTRUDE } EXTDFTANGLE { 0.5 } }", false},
        {"BASE { TYP { EXTRUDE } EXTDFTANGLE { 1e-13 } HISTORY { } }", false},
        {"BASE { TYP { EXTRUDE } EXTDFTANGLE { 1e-12 } HISTORY { } }", true},
        {"BASE { TYP { EXTRUDE } HISTORY { } }", false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        EXPECT_EQ(m3dFeatGenC(tree.getTreePtr(), 0).hasTaperAlternate(), c.candidate);
    }

    // The pass asks only extrusions with a draft angle for their history.
    metaObjectC tree = parsed(
        "ITEMS { FEATPROBE { NAME { \"E\" } TYP { EXTRUDE } EXTDFTANGLE { 0.5 } } "
        "FEATPROBE { NAME { \"TINY\" } TYP { EXTRUDE } EXTDFTANGLE { 1e-13 } } "
        "FEATPROBE { NAME { \"R\" } TYP { ROTATE } EXTDFTANGLE { 0.5 } HISTORY { } } "
        "FEATPROBE { NAME { \"FLAT\" } TYP { EXTRUDE } } }");
    probeCalls.clear();
    // Only E is asked. TINY's angle is too small, R is TYP ROTATE despite having a history, and
    // FLAT has no angle. The pass still returns true even though nothing is replaced.
    EXPECT_TRUE(m3dPartItemsC(tree.getTreePtr(), 0).buildTaperAlternates());
    EXPECT_EQ(probeCalls, std::vector<std::string>{"has E"});
    // Without a history nothing is replaced.
    EXPECT_EQ(childKeys(tree), "FEATPROBE FEATPROBE FEATPROBE FEATPROBE");
    // E has a draft angle but no HISTORY, so building its single taper alternate fails.
    EXPECT_FALSE(m3dFeatGenC(tree.getChildAt(0), 0).buildTaperAlternate());
}

TEST(FeatureCollections, TheFeaturesUsingASketchComeInItemOrder) {
    metaObjectC tree = parsed(
        "ITEMS { PLANE { NAME { \"Plane XY\" } TYP { XY } } BASE { NAME { \"E1\" } USED { \"S\" } } "
        "SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Plane XY\" } } } CUT { NAME { \"C1\" } USED { \"S\" } } "
        "SWEEP { NAME { \"W\" } SWEEPSKLIST { \"S\" \"S\" } } FOEFEAT { NAME { \"F\" } USED { \"S\" } } }");
    m3dPartItemsC items(tree.getTreePtr(), 0);
    // E1 is listed even though it comes before S, and W appears once for each "S" entry in its
    // sweep list. F, the FOEFEAT item with USED S, is not listed.
    EXPECT_EQ(namesOf(items.getFeaturesUsing(str("S")).value), (std::vector<std::string>{"E1", "C1", "W", "W"}));
    // The sketch's SKETCHON plane reference counts as a use of "Plane XY".
    EXPECT_EQ(namesOf(items.getFeaturesUsing(str("Plane XY")).value), std::vector<std::string>{"S"});
    // The names are compared by case, so "s" matches no item.
    EXPECT_EQ(namesOf(items.getFeaturesUsing(str("s")).value), std::vector<std::string>{});
    EXPECT_TRUE(items.getFeaturesUsing(str("s")).completed) << "nobody uses it: a complete answer";
}

TEST(FeatureLookup, ItemsAreFoundByPositionKeyAndName) {
    metaObjectC part = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S1\" } } CUT { NAME { \"C1\" } USED { \"S1\" } } FOEFEAT { NAME { \"F\" } } "
        "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"C1\" } } } } }");
    m3dPartItemsC items = m3dDocumentC(part.getTreePtr(), 0).getPartItems();
    EXPECT_EQ(items.getTreePtr(), part.getChildAt(0));
    EXPECT_EQ(nameOf(items.getAt(1)), "C1");
    EXPECT_FALSE(items.getAt(4).isValid());
    EXPECT_FALSE(items.getAt(-1).isValid());
    int found = 1;
    // The out-of-range position sets the optional flag to 0; it was 1 before the call.
    EXPECT_FALSE(items.getAt(9, &found).isValid());
    EXPECT_EQ(found, 0);
    // The key match is case-sensitive, and the first item with that key is returned.
    EXPECT_EQ(nameOf(items.getItemByKey(str("FOEFEAT"))), "F");
    EXPECT_FALSE(items.getItemByKey(str("foefeat")).isValid());
    EXPECT_EQ(nameOf(items.getLast()), "P");
    EXPECT_FALSE(m3dPartItemsC().getLast().isValid());
    EXPECT_EQ(items.getPart().getTreePtr(), part.getTreePtr());

    m3dFeatGenC cut = items.findByName(str("C1"));
    EXPECT_EQ(cut.getCollection().getTreePtr(), items.getTreePtr());
    EXPECT_EQ(nameOf(cut.getNextItem()), "F");
    EXPECT_FALSE(items.getLast().getNextItem().isValid());
    // C1's USED entry names S1, which is item 0.
    EXPECT_EQ(cut.getProfileSketch().getTreePtr(), items.getAt(0).getTreePtr());
    // The pattern is found through its FPBASEFEAT name, C1. The sketch S1 has no pattern of it.
    EXPECT_EQ(nameOf(cut.findPattern()), "P");
    EXPECT_FALSE(items.getAt(0).findPattern().isValid());
    EXPECT_FALSE(m3dFeatGenC().getCollection().isValid());
    EXPECT_FALSE(items.findFeature(str("c1")).isValid());
}

TEST(FeatureLookup, AnItemInsideAHistoryIsFoundWhereItComesFirst) {
    metaObjectC tree = parsed(
        "ITEMS { BASE { NAME { \"A\" } HISTORY { CUT { NAME { \"B\" } } SKETCH { NAME { \"C\" } } } } "
        "BASE { NAME { \"B\" } } FOEFEAT { } }");
    m3dPartItemsC items(tree.getTreePtr(), 0);
    metaTreePtrT history = tree.getChildAt(0).getLastChild();
    // C lies only in the history; B of the history comes before B of the items.
    EXPECT_EQ(items.findFeature(str("C")).getTreePtr(), history.getLastChild());
    // The search looks into A's history before the items that follow A, so the history's B hides
    // the later item B. The found view reports the history node as its collection.
    EXPECT_EQ(items.findFeature(str("B")).getTreePtr(), history.getFirstChild());
    EXPECT_EQ(items.findFeature(str("B")).getCollection().getTreePtr(), history);
    EXPECT_EQ(items.findFeature(str("A")).getTreePtr(), tree.getChildAt(0));
    // The empty name finds the first item without a name.
    EXPECT_EQ(items.findFeature(mzComStringC()).getTreePtr(), tree.getChildAt(2));
    EXPECT_FALSE(items.findFeature(str("X")).isValid());
}

TEST(FeatureRenaming, ASuffixRenamesItemsTheirReferencesAndTheirExclusions) {
    metaObjectC part = parsed(
        "PART { ITEMS { SKETCH { NAME { \"A\" } } CUT { NAME { \"B\" } USED { \"A\" } } } "
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"Z\" \"B\" } } "
        "PARTLODENT { PARTLODEXCFEATLST { \"B\" } } } } }");
    m3dPartItemsC items(part.getChildAt(0), 0);
    EXPECT_TRUE(items.appendNameSuffix(str("X")));
    // Each item name, each USED reference and each exclusion naming an item gains the suffix. Z
    // names no item and keeps its text. The sketch also gains an empty SKETCHON record.
    EXPECT_EQ(textOf(part.getTreePtr()),
              "PART { ITEMS { SKETCH { NAME { \"AX\" } SKETCHON } CUT { NAME { \"BX\" } USED { \"AX\" } } } "
              "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"AX\" \"Z\" \"BX\" } } "
              "PARTLODENT { PARTLODEXCFEATLST { \"BX\" } } } } }");
    // A collection without items reports false.
    EXPECT_FALSE(m3dPartItemsC(parsed("ITEMS").getTreePtr(), 0).appendNameSuffix(str("X")));

    // Unknown and differently cased names change nothing.
    std::string before = textOf(part.getTreePtr());
    // Both lookups fail, one on case and one on an unknown name, and the text is left unchanged.
    EXPECT_FALSE(items.renameFeature(str("ax"), str("Q")));
    EXPECT_FALSE(items.renameFeature(str("Q"), str("R")));
    EXPECT_EQ(textOf(part.getTreePtr()), before);
}

TEST(FeatureRenaming, RenamesInsideAHistoryLeaveTheDetailLevelsAlone) {
    metaObjectC part = parsed(
        "PART { ITEMS { BASE { NAME { \"E\" } USED { \"S\" } HISTORY { SKETCH { NAME { \"S\" } } "
        "BASE { NAME { \"H\" } USED { \"S\" } } } } SKETCH { NAME { \"S\" } } CUT { NAME { \"C\" } USED { \"S\" } } } "
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"S\" \"H\" } } } } }");
    m3dPartItemsC items(part.getChildAt(0), 0);
    // S is found in E's history first; every reference to S in the items
    // and histories follows, the exclusion of the namesake item S stays.
    EXPECT_TRUE(items.renameFeature(str("S"), str("T")));
    EXPECT_EQ(textOf(part.getChildAt(0)),
              "ITEMS { BASE { NAME { \"E\" } USED { \"T\" } HISTORY { SKETCH { NAME { \"T\" } SKETCHON } "
              "BASE { NAME { \"H\" } USED { \"T\" } } } } SKETCH { NAME { \"S\" } SKETCHON } "
              "CUT { NAME { \"C\" } USED { \"T\" } } }");
    m3dFeatAlternateHistoryC history = m3dFeatGenC(items.getAt(0).getTreePtr(), 0).getAlternateHistory();
    // The renames made inside the history, H to H_ALT_E and T to T_ALT_E, do not touch the
    // exclusion list.
    EXPECT_TRUE(history.appendNameSuffix(str("_ALT_E")));
    EXPECT_EQ(textOf(part.getChildAt(1)), "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"S\" \"H\" } } } }");
    EXPECT_EQ(nameOf(history.getAt(1)), "H_ALT_E");
    EXPECT_EQ(m3dFeatGenC(history.getAt(1).getTreePtr(), 0).getUsed().toStdString(), "T_ALT_E");

    // A rename of an item of the items moves its exclusion.
    EXPECT_TRUE(items.renameFeature(str("C"), str("C2")));
    // The history's S was renamed earlier, so this finds the item S, and its exclusion becomes S2.
    // C had no exclusion to move.
    EXPECT_TRUE(items.renameFeature(str("S"), str("S2")));
    EXPECT_EQ(textOf(part.getChildAt(1)), "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"S2\" \"H\" } } } }");
}

TEST(FeatureRenaming, ExcludedFeaturesAreReplacedByTheGivenNamesInOrder) {
    metaObjectC lod = parsed(
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"D\" \"A\" } } PARTLODENT { } OTHER { } } }");
    m3dPartDetailLevelC levels(lod.getTreePtr(), 0);
    // The empty PARTLODENT and the OTHER record gain no list. They print as bare keys because they
    // have no children.
    levels.replaceExcludedFeature(str("A"), listOf({"B", "C"}));
    EXPECT_EQ(textOf(lod.getTreePtr()),
              "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"D\" \"B\" \"C\" } } "
              "PARTLODENT OTHER } }")
        << "only the last occurrence is replaced";
    // An empty replacement list removes D. X is absent, so nothing is added for it.
    levels.replaceExcludedFeature(str("D"), listOf({}));
    levels.replaceExcludedFeature(str("X"), listOf({"Y"}));
    EXPECT_EQ(textOf(lod.getTreePtr()),
              "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"B\" \"C\" } } "
              "PARTLODENT OTHER } }");
    // Nothing to replace in: nothing is created.
    metaObjectC bare = parsed("PARTLOD");
    m3dPartDetailLevelC(bare.getTreePtr(), 0).replaceExcludedFeature(str("A"), listOf({"B"}));
    EXPECT_EQ(textOf(bare.getTreePtr()), "PARTLOD");
}

TEST(FeatureRenaming, DirectlyUsedFeaturesDropWhatTheOthersUseInTurn) {
    metaObjectC tree = parsed(
        "ITEMS { SWEEP { NAME { \"F\" } SWEEPSKLIST { \"S\" \"P\" } } CUT { NAME { \"S\" } USED { \"P\" } } "
        "PLANE { NAME { \"P\" } } }");
    m3dPartItemsC items(tree.getTreePtr(), 0);
    // S itself uses P. With the flag set, P is dropped from F's direct uses; without it, both stay
    // in list order.
    EXPECT_EQ(namesOf(items.getDirectlyUsedFeatures(str("F"), true)), std::vector<std::string>{"S"});
    EXPECT_EQ(namesOf(items.getDirectlyUsedFeatures(str("F"), false)), (std::vector<std::string>{"S", "P"}));
    EXPECT_EQ(namesOf(items.getDirectlyUsedFeatures(str("P"), true)), std::vector<std::string>{});
    EXPECT_EQ(namesOf(items.getDirectlyUsedFeatures(str("none"), true)), std::vector<std::string>{});
}

TEST(FeatureCollections, TheAxesOfEveryItemAreAppendedInOrder) {
    metaObjectC tree = parsed(
        "ITEMS { FEATPROBE { NAME { \"A\" } } FOEFEAT { } FEATPROBE { NAME { \"BBB\" } } }");
    featureAxisListT axes;
    featureAxisS first{};
    first.documentNumber = 7;
    axes.pushBack(first);
    // The result is 3, the list's size afterwards. That is the entry already there plus one record
    // per probe; FOEFEAT adds none.
    EXPECT_EQ(m3dPartItemsC(tree.getTreePtr(), 0).getAxes(axes), 3u);
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[0].documentNumber, 7);
    EXPECT_EQ(axes[1].documentNumber, 1);
    EXPECT_EQ(axes[2].documentNumber, 3);
}
