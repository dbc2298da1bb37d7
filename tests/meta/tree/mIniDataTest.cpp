// Ini data views: sections and entries found ignoring case with the last
// match winning, the two forms of the text lookup, and what a scan leaves.
#include <gtest/gtest.h>

#include <string>

#include "mIniData.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;

namespace {

// Three sections, of which "Main" and "MAIN" both match "main" when case is ignored, so lookups
// must land on the third. Inside it, "Width" and "WIDTH" both match, and the later one gives "30".
// "Empty" has a key but no TEXT, and the last entry has a TEXT but no KEY.
const char* const kIni =
    "INI {"
    "  SECTION { NAME { \"Main\" } ENTRY { KEY { \"Width\" } TEXT { \"10\" } } }"
    "  SECTION { NAME { \"Other\" } }"
    "  SECTION { NAME { \"MAIN\" }"
    "    ENTRY { KEY { \"Width\" } TEXT { \"20\" } }"
    "    ENTRY { KEY { \"height\" } TEXT { \"5\" } }"
    "    ENTRY { KEY { \"WIDTH\" } TEXT { \"30\" } }"
    "    ENTRY { KEY { \"Empty\" } }"
    "    ENTRY { TEXT { \"no key\" } }"
    "  }"
    "}";

}  // namespace

TEST(MetaIniData, SectionsAndEntriesMatchIgnoringCaseAndTheLastMatchWins) {
    metaObjectC tree = parsed(kIni);
    mIniBaseC ini(tree.getTreePtr(), 0);
    // The count covers every SECTION child. Index 3 equals that count, so it gives an invalid view
    // instead of wrapping or clamping.
    EXPECT_EQ(ini.getSectionCount(), 3);
    EXPECT_EQ(ini.getSection(1).getName().toStdString(), "Other");
    EXPECT_FALSE(ini.getSection(3).isValid());

    struct sectionCaseS {
        const char* name;
        const char* found;  // null: none
    };
    // "Mai" shows that a prefix is not a match, and an empty name matches no section.
    const sectionCaseS sections[] = {{"main", "MAIN"}, {"Main", "MAIN"}, {"OTHER", "Other"}, {"Mai", nullptr},
                                     {"", nullptr}};
    for (const auto& c : sections) {
        SCOPED_TRACE(c.name);
        mIniSectionC section = ini.findSection(mzComStringC(c.name));
        EXPECT_EQ(section.isValid(), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(section.getName().toStdString(), c.found);
        }
    }

    mIniSectionC main = ini.findSection(mzComStringC("main"));
    // All five ENTRY children are counted, including the keyless one and the one without TEXT.
    EXPECT_EQ(main.getEntryCount(), 5);
    EXPECT_EQ(main.getEntry(1).getKey().toStdString(), "height");
    struct entryCaseS {
        const char* key;
        const char* text;  // null: no entry
    };
    // "Empty" exists without TEXT, so it reports found with an empty text; "depth" is missing, so
    // it reports not found and gets the fallback.
    const entryCaseS entries[] = {{"width", "30"}, {"HEIGHT", "5"}, {"Empty", ""}, {"depth", nullptr}};
    for (const auto& c : entries) {
        SCOPED_TRACE(c.key);
        mIniEntryC entry = main.findEntry(mzComStringC(c.key));
        EXPECT_EQ(entry.isEntry(), c.text != nullptr);
        int found = -1;
        // This form writes 1 or 0 into the out flag and returns an empty string when nothing
        // matched. The other form returns the caller's default instead.
        mzComStringC text = main.getText(mzComStringC(c.key), &found);
        EXPECT_EQ(found, c.text ? 1 : 0);
        EXPECT_EQ(text.toStdString(), c.text ? c.text : "");
        EXPECT_EQ(main.getText(mzComStringC(c.key), mzComStringC("fallback")).toStdString(),
                  c.text ? c.text : "fallback");
    }
}

TEST(MetaIniData, AScanLeavesAnEmptyKeyInEntriesWithoutOneAndDataWithoutSectionsFindsNothing) {
    metaObjectC tree = parsed(kIni);
    mIniBaseC ini(tree.getTreePtr(), 0);
    mIniSectionC main = ini.findSection(mzComStringC("MAIN"));
    // Entry 4 is the keyless one. The scan below gives it an empty KEY child as a side effect,
    // which the second check shows.
    mIniEntryC keyless = main.getEntry(4);
    EXPECT_EQ(childKeys(keyless), "TEXT");
    main.findEntry(mzComStringC("anything"));
    EXPECT_EQ(childKeys(keyless), "TEXT KEY");

    metaObjectC bare = parsed("INI { OTHER }");
    mIniBaseC none(bare.getTreePtr(), 0);
    EXPECT_EQ(none.getSectionCount(), 0);
    EXPECT_FALSE(none.findSection(mzComStringC("Main")).isValid());
    EXPECT_FALSE(none.findSection(mzComStringC("")).isValid());
    // A view on no node finds nothing and returns the given default.
    mIniBaseC empty;
    EXPECT_FALSE(empty.findEntry(mzComStringC("x")).isValid());
    EXPECT_EQ(empty.getText(mzComStringC("x"), mzComStringC("d")).toStdString(), "d");
}
