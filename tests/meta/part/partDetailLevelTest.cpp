// The detail levels of a part: the entries and their exclusion lists, the
// searches by level name, the replacement of an excluded feature and the
// application of a level to the part's items.
#include <gtest/gtest.h>

#include <string>

#include "m3dFeature.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

std::string joined(const m3dNameListT& names) {
    std::string out;
    for (uint64_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i].toStdString();
    return out;
}

// Two levels named "Simple" (the second one excludes B), a "Full" one and
// one without a name.
const char* const kLevels =
    "PARTLOD { PARTLODENTS { "
    "PARTLODENT { NAME { \"Simple\" } PARTLODEXCFEATLST { \"A\" } } "
    "PARTLODENT { NAME { \"Simple\" } PARTLODEXCFEATLST { \"B\" } } "
    "PARTLODENT { NAME { \"Full\" } } "
    "PARTLODENT { PARTLODEXCFEATLST { \"C\" } } } }";

}  // namespace

TEST(PartDetailLevelSearch, TheFirstEntryOfANameIsFoundAndEveryOneOfThatNameIsAsked) {
    metaObjectC lod = parsed(kLevels);
    m3dPartDetailLevelC levels(lod.getTreePtr(), 0);
    const std::string before = textOf(lod.getTreePtr());

    metaTreePtrT entries = lod.getChildAt(0);
    EXPECT_EQ(levels.findEntry(str("Simple")).getTreePtr(), metaObjectC(entries, 0).getChildAt(0));
    EXPECT_EQ(levels.findEntry(str("Full")).getTreePtr(), metaObjectC(entries, 0).getChildAt(2));
    EXPECT_FALSE(levels.findEntry(str("simple")).isValid());
    EXPECT_EQ(joined(levels.getEntryNames()), "Simple,Simple,Full,");

    struct caseS {
        const char* level;
        const char* feature;
        bool excluded;
    };
    const caseS cases[] = {
        {"Simple", "A", true},  {"Simple", "B", true}, {"Simple", "C", false},
        {"Full", "A", false},   {"", "C", true},       {"Other", "A", false},
    };
    for (const caseS& c : cases)
        EXPECT_EQ(levels.isFeatureExcluded(str(c.level), str(c.feature)), c.excluded) << c.level << " " << c.feature;
    // The searches create nothing.
    EXPECT_EQ(textOf(lod.getTreePtr()), before);

    // The accessors create what they are asked for.
    m3dPartDetailLevelEntriesC list = levels.getEntries();
    EXPECT_EQ(list.getCount(), 4);
    m3dPartDetailLevelEntryC unnamed = list.getAt(3);
    int found = 1;
    EXPECT_EQ(unnamed.getName(&found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(list.getAt(2).getExcludeFeatureList().getCount(), 0);
    EXPECT_EQ(childKeys(list.getAt(2).getTreePtr()), "NAME PARTLODEXCFEATLST");

    metaObjectC bare = parsed("PARTLOD");
    EXPECT_FALSE(m3dPartDetailLevelC(bare.getTreePtr(), 0).findEntry(str("")).isValid());
    EXPECT_EQ(m3dPartDetailLevelC(bare.getTreePtr(), 0).getEntries().getCount(), 0);
    EXPECT_EQ(textOf(bare.getTreePtr()), "PARTLOD { PARTLODENTS }");
}

TEST(PartDetailLevelReplace, AReplacedFeatureGivesWayToItsReplacementsInPlace) {
    metaObjectC lod = parsed(
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"F\" \"B\" } } "
        "PARTLODENT { PARTLODEXCFEATLST { \"X\" } } } }");
    m3dPartDetailLevelC levels(lod.getTreePtr(), 0);
    metaTreePtrT untouched = levels.getEntries().getAt(1).getExcludeFeatureList().getChildAt(0);
    m3dNameListT names;
    names.pushBack(str("F1"));
    names.pushBack(str("F2"));
    levels.replaceExcludedFeature(str("F"), names);
    EXPECT_EQ(textOf(lod.getTreePtr()),
              "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"A\" \"F1\" \"F2\" \"B\" } } "
              "PARTLODENT { PARTLODEXCFEATLST { \"X\" } } } }");
    // An entry without the name keeps its very nodes.
    EXPECT_EQ(levels.getEntries().getAt(1).getExcludeFeatureList().getChildAt(0), untouched);
    EXPECT_TRUE(levels.isFeatureExcluded(str(""), str("F2")));
    EXPECT_FALSE(levels.isFeatureExcluded(str(""), str("F")));
}

TEST(PartDetailLevelApply, AKnownLevelRemovesItsFeaturesAndEveryLevel) {
    const char* const kPart =
        "PART { ITEMS { BASE { NAME { \"E\" } HISTORY { SKETCH { NAME { \"S\" } } } } "
        "SKETCH { NAME { \"S\" } } CUT { NAME { \"C\" } } CUT { NAME { \"D\" } } } "
        "PARTLOD { PARTLODENTS { PARTLODENT { NAME { \"Simple\" } PARTLODEXCFEATLST { \"S\" \"missing\" \"D\" } } "
        "PARTLODENT { NAME { \"None\" } PARTLODEXCFEATLST { \"nothing\" } } } } }";

    // An unknown name changes nothing.
    metaObjectC unknown = parsed(kPart);
    EXPECT_FALSE(m3dDocumentC(unknown.getTreePtr(), 0).applyDetailLevel(str("simple")));
    EXPECT_EQ(textOf(unknown.getTreePtr()), textOf(parsed(kPart).getTreePtr()));

    // The items named in the list go (not the namesake inside E's history,
    // which the depth-first lookup would meet first), missing names are
    // skipped, and no level is left behind.
    metaObjectC part = parsed(kPart);
    int nodes = liveNodes();
    EXPECT_TRUE(m3dDocumentC(part.getTreePtr(), 0).applyDetailLevel(str("Simple")));
    EXPECT_EQ(textOf(part.getTreePtr()),
              "PART { ITEMS { BASE { NAME { \"E\" } HISTORY { SKETCH { NAME { \"S\" } } } } CUT { NAME { \"C\" } } } "
              "PARTLOD { PARTLODENTS } }");
    // The removed features (3 nodes each) and entries (7 and 5 nodes) are
    // freed.
    EXPECT_EQ(liveNodes(), nodes - 3 - 3 - 7 - 5);

    // A level none of whose features exist still removes the levels.
    metaObjectC other = parsed(kPart);
    EXPECT_TRUE(m3dDocumentC(other.getTreePtr(), 0).applyDetailLevel(str("None")));
    EXPECT_EQ(childKeys(other.findChild(str("ITEMS"))), "BASE SKETCH CUT CUT");
    EXPECT_EQ(textOf(other.findChild(str("PARTLOD"))), "PARTLOD { PARTLODENTS }");

    // A part without levels has none to apply.
    metaObjectC plain = parsed("PART { ITEMS { CUT { NAME { \"C\" } } } }");
    EXPECT_FALSE(m3dDocumentC(plain.getTreePtr(), 0).applyDetailLevel(str("")));
    EXPECT_EQ(childKeys(plain.findChild(str("ITEMS"))), "CUT");
    // Nor has any other document.
    metaObjectC assembly = parsed("ASSEMBLY { MEMBER { } }");
    EXPECT_FALSE(m3dDocumentC(assembly.getTreePtr(), 0).applyDetailLevel(str("")));
    EXPECT_EQ(textOf(assembly.getTreePtr()), "ASSEMBLY { MEMBER }");
}
