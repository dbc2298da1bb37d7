// The batch-export page: the tree it builds, what it makes of a node that
// already holds parts of a page, and the readers of its settings.
#include <gtest/gtest.h>

#include <string>

#include "mDllBatchExportPage.h"
#include "meshTestHelpers.h"

using meshtest::at;
using metatest::childKeys;
using metatest::parsed;
using metatest::str;
using metatest::textOf;

namespace {

// The page as built; "\u00fc" is the text format's escape of U+00FC.
const char* const kPage =
    "OPTPAGE { MODULE { \"DarOdoZiziro_do\" } ID { \"OPTPAGEBATCHEXPORT\" } DESC { \"Batch Export\" }"
    " PRIORITY { 0 } OPTITEMS {"
    " OPTITEM { ID { \"batchmode\" } DESC { \"Meldungen im CAD-System unterdr\\u00fccken\" } TYP { \"bool\" }"
    " GROUP { \"\" } DEFVAL { 0 } }"
    " OPTITEM { ID { \"batchrestartlimit\" } DESC { \"Anzahl Teile vor Neustart\" } TYP { \"int\" }"
    " GROUP { \"\" } DEFVAL { 100 } }"
    " OPTITEM { ID { \"batchtimeout\" } DESC { \"Maximale Verarbeitungszeit f\\u00fcr einen Schritt (Sekunden)\" }"
    " TYP { \"int\" } GROUP { \"\" } DEFVAL { 180 } }"
    " OPTITEM { ID { \"batchallcadformats\" } DESC { \"Auf alle CAD-Formate anwenden\" } TYP { \"bool\" }"
    " GROUP { \"\" } DEFVAL { 1 } HIG { 1 } } }"
    " SHOWINAPP { \"Harbrook\" \"Calderhub\" \"tollimar\" } }";

// This is the index-th transfer option page under the description's OPTIONS.
mDllIfaceOptionPageC batchPage(metaObjectC& description, int index) {
    return getOptions(description).getTransferPages().getPageAt(index);
}

}  // namespace

TEST(BatchExportPage, ADescriptionGainsThePageWithEveryChildInOrder) {
    metaObjectC description = parsed("IFACE");
    // On a bare IFACE node the call creates OPTIONS and TRANSFEROPTPAGES as well as the page, and
    // every child appears in the order of kPage.
    addBatchExportPage(description);
    EXPECT_EQ(textOf(description.getTreePtr()),
              "IFACE { OPTIONS { TRANSFEROPTPAGES { " + textOf(parsed(kPage).getTreePtr()) + " } } }");
    // The escape in DESC is stored as the wide character U+00FC, not as its six escape characters.
    mzComStringC stored;
    metaTreeGetString(at(batchPage(description, 0).findItem(str("batchtimeout")).getTreePtr(), {"DESC"}).getFirstChild(),
                      stored);
    EXPECT_EQ(stored.toStdWString(), std::wstring(L"Maximale Verarbeitungszeit f\u00fcr einen Schritt (Sekunden)"));

    // Twice: a second page with the same ID, which the readers never reach.
    addBatchExportPage(description);
    EXPECT_EQ(getOptions(description).getTransferPages().getCount(), 2);
    // The readers take the first page with the batch-export ID. A value of 5 set on the second
    // page leaves them at the first page's defaults of 180, 100 and 0.
    batchPage(description, 1).findItem(str("batchtimeout")).setNumberValue(5.0);
    EXPECT_EQ(readBatchTimeout(getOptions(description)), 180);
    EXPECT_EQ(readBatchRestartLimit(getOptions(description)), 100);
    EXPECT_EQ(readBatchMode(getOptions(description)), 0);
}

TEST(BatchExportPage, ANodeWithAnIDIsOnlyWrapped) {
    // Any ID child, even an empty one, makes the constructor wrap the node as it is. The text
    // compared against is freshly parsed, so any edit would show.
    for (const char* text : {"OPTPAGE { ID { \"OPTPAGEOTHER\" } }", "OPTPAGE { ID }"}) {
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text);
        mDllBatchExportPageC page(tree, 0);
        EXPECT_EQ(page.getTreePtr(), tree.getTreePtr());
        EXPECT_EQ(textOf(tree.getTreePtr()), textOf(parsed(text).getTreePtr()));
    }
}

// This node has no ID, so the constructor completes it. The existing children stay first, and
// MODULE, ID, DESC and PRIORITY are appended after them.
TEST(BatchExportPage, AnExistingItemIsReusedAndOnlyValuesOfTheSameKindAreOverwritten) {
    metaObjectC tree = parsed(
        "OPTPAGE { OPTITEMS {"
        " OPTITEM { ID { \"BatchRestartLimit\" } DESC { \"old\" } TYP { \"str\" } GROUP { \"g\" } DEFVAL { 5 } }"
        " OPTITEM { ID { \"batchtimeout\" } DEFVAL { \"long\" } } }"
        " SHOWINAPP { \"Existing\" } }");
    mDllBatchExportPageC page(tree, 0);
    // There are four items: the two existing ones are reused and batchmode and batchallcadformats
    // are added.
    EXPECT_EQ(childKeys(tree), "OPTITEMS SHOWINAPP MODULE ID DESC PRIORITY");
    EXPECT_EQ(page.getItems().getCount(), 4);
    // "BatchRestartLimit" matches its ID regardless of case. Its string TYP and number DEFVAL are
    // overwritten in place with values of the same kind.
    EXPECT_EQ(textOf(page.getItems().getAt(0).getTreePtr()),
              "OPTITEM { ID { \"BatchRestartLimit\" } DESC { \"Anzahl Teile vor Neustart\" } TYP { \"int\" }"
              " GROUP { \"\" } DEFVAL { 100 } }");
    // A string DEFVAL is kept where a number is due. The missing DESC, TYP and GROUP are appended
    // after it.
    EXPECT_EQ(textOf(page.getItems().getAt(1).findChild(str("DEFVAL"))), "DEFVAL { \"long\" }");
    EXPECT_EQ(childKeys(page.getItems().getAt(1)), "ID DEFVAL DESC TYP GROUP");
    // The existing application entry stays first, and the three built-in entries are appended
    // after it.
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"SHOWINAPP"})),
              "SHOWINAPP { \"Existing\" \"Harbrook\" \"Calderhub\" \"tollimar\" }");
}

TEST(BatchExportPage, ReadersTruncateTheValueAndAnswer0WithoutThePage) {
    struct caseS {
        const char* item;
        const char* text;  // a string VAL, or null
        double number;     // else a number VAL
        int (*reader)(mDllIfaceOptionsC);
        int expected;
    };
    const caseS cases[] = {
        {"batchrestartlimit", "250", 0, &readBatchRestartLimit, 250},
        {"batchrestartlimit", nullptr, 42.9, &readBatchRestartLimit, 42},
        {"batchtimeout", "abc", 0, &readBatchTimeout, 0},
        {"batchmode", nullptr, 1, &readBatchMode, 1},
        {"BATCHMODE", nullptr, -1.5, &readBatchMode, -1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.item);
        metaObjectC description = parsed("IFACE");
        addBatchExportPage(description);
        mDllIfaceOptItemC item = batchPage(description, 0).findItem(str(c.item));
        if (c.text)
            item.setStringValue(str(c.text));
        else
            item.setNumberValue(c.number);
        EXPECT_EQ(c.reader(getOptions(description)), c.expected);
    }

    metaObjectC built = parsed("IFACE");
    addBatchExportPage(built);
    // The built page writes no VAL, yet batchallcadformats reads as true.
    EXPECT_TRUE(batchPage(built, 0).findItem(str("batchallcadformats")).getBoolValue());

    // These items sit on a page with another ID. Every reader answers 0 despite the VAL values of
    // 1 and 9.
    metaObjectC other = parsed(
        "IFACE { OPTIONS { TRANSFEROPTPAGES { OPTPAGE { ID { \"OPTPAGEOTHER\" } OPTITEMS {"
        " OPTITEM { ID { \"batchmode\" } VAL { 1 } } OPTITEM { ID { \"batchtimeout\" } VAL { 9 } } } } } } }");
    for (auto reader : {&readBatchMode, &readBatchRestartLimit, &readBatchTimeout})
        EXPECT_EQ(reader(getOptions(other)), 0);
}
