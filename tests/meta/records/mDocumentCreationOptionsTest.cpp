// Creation options: the setting lookup by normalised name, the typed reads,
// the keys with a prefix and the attribute map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

const char* const kOptions =
    "CREAOPTS { CREAOPTSETS {"
    " CREAOPTSET { KEY { \"poolpath\" } VAL { \"C:/pool\" } }"
    " OTHER { KEY { \"count\" } VAL { \"99\" } }"
    " CREAOPTSET { KEY { \"poolpath\" } VAL { \"second\" } }"
    " CREAOPTSET { KEY { \"PoolName\" } VAL { \"as stored\" } }"
    " CREAOPTSET { KEY { \"count\" } VAL { \"12\" } }"
    " CREAOPTSET { KEY { \"pooldepth\" } }"
    " } }";

std::string valueOf(const mDocumentCreationOptionSettingC& setting) {
    if (!setting.isValid()) return "<none>";
    return setting.getValue().toStdString();
}

}  // namespace

TEST(MetaCreationOptions, SettingsAreFoundByTheNormalisedNameFirstOneFirst) {
    metaObjectC tree = parsed(kOptions);
    mDocumentCreationOptionsC options(tree.getTreePtr(), 0);

    struct caseS {
        const char* key;
        const char* value;
    };
    // The look-up key is trimmed and lowercased, so "  POOLPATH " finds poolpath, and of the two
    // poolpath entries the first wins. OTHER is no setting, so count gives 12. PoolName is stored
    // with capitals and is never matched by a normalised key.
    const caseS cases[] = {
        {"PoolPath", "C:/pool"},    {"poolPath", "C:/pool"},
        {"  POOLPATH ", "C:/pool"}, {"count", "12"},  // the OTHER child is no setting
        {"PoolName", "<none>"},                       // stored without normalising: no normalised key finds it
        {"pool", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(valueOf(options.getSetting(mzComStringC(c.key), 0)), c.value);
    }
    // Reading without create added nothing.
    EXPECT_EQ(options.getSettings().getCount(), 5);
}

TEST(MetaCreationOptions, CreatingTwiceGivesTheSameSettingUnderTheNormalisedKey) {
    metaObjectC tree = parsed("CREAOPTS");
    mDocumentCreationOptionsC options(tree.getTreePtr(), 0);

    // With create set to 1, a missing setting is appended with only its normalised KEY.
    mDocumentCreationOptionSettingC first = options.getSetting(mzComStringC("PoolPath"), 1);
    ASSERT_TRUE(first.isSetting());
    EXPECT_EQ(childKeys(first), "KEY");  // no VAL yet
    first.setValue(mzComStringC("D:/pool"));
    // A different spelling normalises to the same key, so it finds the setting just made instead
    // of adding a second one.
    mDocumentCreationOptionSettingC second = options.getSetting(mzComStringC("poolPath"), 1);
    EXPECT_EQ(second.getTreePtr(), first.getTreePtr());
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "CREAOPTS { CREAOPTSETS { CREAOPTSET { KEY { \"poolpath\" } VAL { \"D:/pool\" } } } }");

    // The lookup's pattern node is released again.
    int live = liveNodes();
    options.getSetting(mzComStringC("PoolPath"), 0);
    options.getSetting(mzComStringC("missing"), 0);
    EXPECT_EQ(liveNodes(), live);

    // A lookup without CREAOPTSETS adds the empty list and finds nothing.
    metaObjectC bare = parsed("CREAOPTS");
    mDocumentCreationOptionsC bareOptions(bare.getTreePtr(), 0);
    // Even a look-up without create appends an empty CREAOPTSETS when the list is missing.
    mDocumentCreationOptionSettingC none = bareOptions.getSetting(mzComStringC("PoolPath"), 0);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.getValue().toStdString(), "");
    EXPECT_EQ(textOf(bare.getTreePtr()), "CREAOPTS { CREAOPTSETS }");
    // On an empty options view everything is empty, also with create.
    EXPECT_FALSE(mDocumentCreationOptionsC().getSetting(mzComStringC("PoolPath"), 1).isValid());
}

TEST(MetaCreationOptions, TypedReadsTakeTheDefaultOnlyForAnEmptyValue) {
    struct caseS {
        const char* setting;
        int asInt;
        double asDouble;
        const char* orText;
    };
    // A missing or empty VAL gives both defaults. "12a" is read as 0 and 0.0, with no partial
    // number and no default. "0.75" gives int 0. A numeric VAL is no text, so it counts as empty.
    const caseS cases[] = {
        {"CREAOPTSET { KEY { \"k\" } }", 5, 2.5, "dflt"},
        {"CREAOPTSET { KEY { \"k\" } VAL { \"\" } }", 5, 2.5, "dflt"},
        {"CREAOPTSET { KEY { \"k\" } VAL { \"12a\" } }", 0, 0.0, "12a"},
        {"CREAOPTSET { KEY { \"k\" } VAL { \"12\" } }", 12, 12.0, "12"},
        {"CREAOPTSET { KEY { \"k\" } VAL { \"0.75\" } }", 0, 0.75, "0.75"},
        {"CREAOPTSET { KEY { \"k\" } VAL { 3 } }", 5, 2.5, "dflt"},  // a number is no text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        metaObjectC tree = parsed(c.setting);
        mDocumentCreationOptionSettingC setting(tree.getTreePtr(), 0);
        EXPECT_EQ(setting.getInt(5), c.asInt);
        EXPECT_EQ(setting.getDouble(2.5), c.asDouble);
        EXPECT_EQ(setting.getValueOr(mzComStringC("dflt")).toStdString(), c.orText);
    }
    // A missing setting reads as its defaults.
    mDocumentCreationOptionSettingC missing;
    EXPECT_EQ(missing.getInt(5), 5);
    EXPECT_EQ(missing.getValueOr(mzComStringC("dflt")).toStdString(), "dflt");
}

TEST(MetaCreationOptions, KeysWithAPrefixNormaliseOnlyThePrefix) {
    metaObjectC tree = parsed(kOptions);
    mDocumentCreationOptionsC options(tree.getTreePtr(), 0);
    mDocumentCreationOptionSettingsC settings = options.getSettings();

    auto keys = [&](const char* prefix) {
        blockArrayT<mzComStringC, 8> found = settings.getKeysWithPrefix(mzComStringC(prefix));
        std::vector<std::string> out;
        for (uint64_t i = 0; i < found.size(); ++i) out.push_back(found[i].toStdString());
        return out;
    };
    // Only the prefix is normalised, to "pool"; it is compared with the stored keys as they are,
    // so both poolpath entries and pooldepth match in stored order, while PoolName and OTHER do
    // not.
    EXPECT_EQ(keys("Pool"), (std::vector<std::string>{"poolpath", "poolpath", "pooldepth"}));
    EXPECT_EQ(keys("count"), (std::vector<std::string>{"count"}));
    EXPECT_EQ(keys("x"), (std::vector<std::string>{}));

    // Index access counts only the settings.
    EXPECT_EQ(settings.getCount(), 5);
    // Index 1 skips OTHER and lands on the second poolpath.
    EXPECT_EQ(settings.getAt(1).getValue().toStdString(), "second");
    EXPECT_FALSE(settings.getAt(settings.getCount()).isValid());
    EXPECT_FALSE(settings.getAt(-1).isValid());
}

TEST(MetaCreationOptions, TheAttributeMapHoldsAttributeListsUnderGroupKeys) {
    // NOTAPAIR is not counted, so the map holds the two PAIR entries.
    metaObjectC tree = parsed(
        "CREAOPTS { CREAOPTATTRMAP { NOTAPAIR PAIR { CREAOPTATTRMAPKEY { \"SummaryInformation\" }"
        " EXTATTRLIST { EXTATTRSTR { NAME { \"Title\" } VALUE { \"Bracket\" } } } }"
        " PAIR { CREAOPTATTRMAPKEY { \"Custom\" } } } }");
    mDocumentCreationOptionsC options(tree.getTreePtr(), 0);
    mDocumentCreationOptionAttrMapC map = options.getAttrMap();
    ASSERT_EQ(map.getCount(), 2);
    EXPECT_EQ(map.getAt(0).getKey().getValue().toStdString(), "SummaryInformation");
    EXPECT_EQ(map.getAt(1).getKey().getValue().toStdString(), "Custom");
    // The attribute name "title" finds the one stored as "Title", so this look-up ignores case.
    EXPECT_EQ(options.getFirstAttributeList().findAttribute(mzComStringC("title")).getValueText().toStdString(),
              "Bracket");
    // The second group's list is created when it is read.
    EXPECT_EQ(map.getAt(1).getValue().getCount(), 0);
    EXPECT_EQ(childKeys(map.getAt(1)), "CREAOPTATTRMAPKEY EXTATTRLIST");

    metaObjectC empty = parsed("CREAOPTS");
    mDocumentCreationOptionsC emptyOptions(empty.getTreePtr(), 0);
    // Without a map, getFirstAttributeList is invalid, but it appends an empty CREAOPTATTRMAP.
    EXPECT_FALSE(emptyOptions.getFirstAttributeList().isValid());
    EXPECT_EQ(textOf(empty.getTreePtr()), "CREAOPTS { CREAOPTATTRMAP }");
}

TEST(MetaCreationOptions, ABuilderReadsItsSettingsFromTheDocument) {
    metaObjectC tree = parsed("PART { NAME { \"p\" } }");
    mDocumentC document(tree.getTreePtr(), 0);
    // The shell writes under one spelling, the builder reads under another.
    document.getCreationOptions().getSetting(mzComStringC("PoolPath"), 1).setValue(mzComStringC("D:/pool"));
    EXPECT_EQ(document.getCreationOptions().getSetting(mzComStringC("poolPath"), 0).getValue().toStdString(), "D:/pool");
    EXPECT_EQ(
        document.getCreationOptions().getSetting(mzComStringC("Missing"), 0).getValueOr(mzComStringC("x")).toStdString(),
        "x");
    EXPECT_EQ(childKeys(tree), "NAME CREAOPTS");
    // A default document view gives invalid creation options.
    mDocumentC empty;
    EXPECT_FALSE(empty.getCreationOptions().isValid());
}
