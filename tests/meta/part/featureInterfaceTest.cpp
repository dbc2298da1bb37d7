// The feature interface: plain views forwarding by node key, the defaults
// of keys without a class, alternate histories, solid operations, used
// features and renamed references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

std::vector<std::string> namesOf(const m3dNameListT& list) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i].toStdString());
    return out;
}

std::vector<std::string> usedBy(metaTreePtrT node) {
    m3dNameListT names;
    EXPECT_EQ(m3dFeatGenC(node, 0).getUsedFeatures(names), 1);
    return namesOf(names);
}

}  // namespace

TEST(FeatureInterface, APlainViewAnswersTheSolidOperationOfTheClassOfItsKey) {
    struct caseS {
        const char* text;
        int operation;
    };
    const caseS cases[] = {
        {"CUT", 1},
        {"BASE", 0},
        {"BLEND", 2},
        {"PLANE", 2},
        {"DRILLING", 1},
        {"SWEEP { SOLIDOP { 2 } }", 1},
        {"SWEEP { SOLIDOP { 0 } }", 0},
        {"SWEEP", 0},
        {"FOEFEAT", 2},
        {"HISTORY", 2},
        {"LOOP", 2},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        EXPECT_EQ(m3dFeatGenC(tree.getTreePtr(), 0).getSolidOperation(), c.operation);
    }
    // A typed view keeps the default slot 3, which forwards by the key.
    metaObjectC cut = parsed("CUT { TYP { EXTRUDE } }");
    EXPECT_EQ(m3dFeatExtrudeC(cut.getTreePtr(), 0).getSolidOperation(), 1);
    // A node without key.
    metaObjectC items = parsed("ITEMS { 5 }");
    EXPECT_EQ(m3dFeatGenC(items.getTreePtr().getFirstChild(), 0).getSolidOperation(), 2);
    EXPECT_EQ(m3dFeatGenC().getSolidOperation(), 2);
}

TEST(FeatureInterface, AForwardedCallLeavesThePrototypeUnbound) {
    metaObjectC tree = parsed("CUT { USED { \"S\" } }");
    m3dFeatGenC* prototype = m3dFeatGenC::prototypeForKey(str("CUT"));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(usedBy(tree.getTreePtr()), std::vector<std::string>{"S"});
    EXPECT_FALSE(prototype->getTreePtr());
}

TEST(FeatureInterface, KeysWithoutAClassGetEveryDefault) {
    for (const char* text : {"FOEFEAT { USED { \"S\" } }", "HISTORY", "UNKNOWN { TYP { EXTRUDE } }"}) {
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text);
        std::string before = textOf(tree.getTreePtr());
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        featureAxisListT axes;
        EXPECT_EQ(feature.getAxes(axes), 0u);
        EXPECT_EQ(axes.size(), 0u);
        const double z[3] = {0, 0, 1};
        EXPECT_FALSE(feature.isAxisParallel(z));
        EXPECT_EQ(feature.buildAlternateHistory(), 1);
        EXPECT_EQ(usedBy(tree.getTreePtr()), std::vector<std::string>{});
        EXPECT_EQ(feature.renameReference(str("S"), str("T")), 0);
        EXPECT_FALSE(feature.hasAlternateHistory());
        EXPECT_EQ(textOf(tree.getTreePtr()), before);
        // Only taking the history creates it.
        m3dFeatAlternateHistoryC history = feature.getAlternateHistory();
        EXPECT_TRUE(history.isValid());
        EXPECT_TRUE(history.keyEquals(str("HISTORY")));
        EXPECT_TRUE(feature.hasAlternateHistory());
    }
    // A node without key and an unbound view answer too and change nothing.
    metaObjectC items = parsed("ITEMS { 5 }");
    m3dFeatGenC value(items.getTreePtr().getFirstChild(), 0);
    featureAxisListT axes;
    EXPECT_EQ(value.getAxes(axes), 0u);
    EXPECT_FALSE(value.hasAlternateHistory());
    EXPECT_EQ(value.renameReference(str("5"), str("6")), 0);
    EXPECT_EQ(textOf(items.getTreePtr()), "ITEMS { 5 }");
    m3dFeatGenC none;
    EXPECT_FALSE(none.hasAlternateHistory());
    EXPECT_FALSE(none.getAlternateHistory().isValid());
}

TEST(FeatureInterface, BodiesAndSweepsListWhatTheyUse) {
    metaObjectC tree = parsed(
        "ITEMS { BASE { } CUT { USED { \"S1\" } } SWEEP { SWEEPSKLIST { \"S1\" \"S2\" } } BLEND { USED { \"X\" } } }");
    // A base without USED lists one empty name (and gains USED).
    EXPECT_EQ(usedBy(tree.getChildAt(0)), std::vector<std::string>{""});
    EXPECT_EQ(childKeys(tree.getChildAt(0)), "USED");
    EXPECT_EQ(usedBy(tree.getChildAt(1)), std::vector<std::string>{"S1"});
    EXPECT_EQ(usedBy(tree.getChildAt(2)), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(usedBy(tree.getChildAt(3)), std::vector<std::string>{});
}

TEST(FeatureInterface, RenamingAReferenceCountsEachChangeOnce) {
    struct caseS {
        const char* text;
        const char* from;
        const char* to;
        int first;
        const char* after;
    };
    const caseS cases[] = {
        {"CUT { USED { \"S1\" } }", "S1", "T1", 1, "CUT { USED { \"T1\" } }"},
        {"SWEEP { SWEEPSKLIST { \"S1\" \"S2\" \"S1\" } }", "S1", "T", 2, "SWEEP { SWEEPSKLIST { \"T\" \"S2\" \"T\" } }"},
        // Letter case makes another name.
        {"CUT { USED { \"S1\" } }", "s1", "T1", 0, "CUT { USED { \"S1\" } }"},
        // Inside the history too, also when the call was forwarded; the
        // second pass over the history finds nothing left to count.
        {"CUT { USED { \"S1\" } HISTORY { BASE { USED { \"S1\" } } SWEEP { SWEEPSKLIST { \"S1\" } } } }", "S1", "T", 3,
         "CUT { USED { \"T\" } HISTORY { BASE { USED { \"T\" } } SWEEP { SWEEPSKLIST { \"T\" } } } }"},
        // A feature of a key without class renames in its history alone.
        {"FOEFEAT { USED { \"S1\" } HISTORY { CUT { USED { \"S1\" } } } }", "S1", "T", 1,
         "FOEFEAT { USED { \"S1\" } HISTORY { CUT { USED { \"T\" } } } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        EXPECT_EQ(feature.renameReference(str(c.from), str(c.to)), c.first);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
        EXPECT_EQ(feature.renameReference(str(c.from), str(c.to)), 0);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
    }
}
