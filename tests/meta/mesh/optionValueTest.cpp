// Option values: which of "VAL" and "DEFVAL" a getter reads, what counts as
// set, how the writers place "VAL", and which texts may become a "VAL".
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mDllIfaceOptions.h"
#include "meshTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::str;
using metatest::textOf;

namespace {

// A view of the tree's root node; the 0, unlike the 1 given to owning views, leaves freeing the
// nodes to tree.
mDllIfaceOptItemC itemOf(const metaObjectC& tree) { return mDllIfaceOptItemC(tree.getTreePtr(), 0); }

}  // namespace

// Each row is parsed on its own. hasValue decides what the defaulting getters return: with a value
// they give the same reading as the plain getters, and without one they give the fallback.
TEST(OptionValues, GettersReadTheValueElseTheDefaultAndTheDefaultingGettersAskHasValue) {
    struct caseS {
        std::string item;
        bool hasValue;
        const char* text;
        double number;
        int integer;
        bool boolean;
        double numberOr9;
        int intOr5;
    };
    // numberOr9 and intOr5 hold the results of the defaulting getters with fallbacks 9 and 5. For
    // example, in the "int" row with only DEFVAL "3.25", getNumberValue reads 3.25 and getIntValue
    // reads 3. hasValue is false, so getNumberValueOr(9.0) gives 9. In the 1e-300 row the integer
    // reading is 0 but the boolean reading is true.
    const caseS cases[] = {
        {"OPTITEM { TYP { \"dbl\" } VAL { -2.5 } DEFVAL { 4 } }", true, "-2.5", -2.5, -2, true, -2.5, -2},
        {"OPTITEM { TYP { \"int\" } DEFVAL { \"3.25\" } }", false, "3.25", 3.25, 3, true, 9, 5},
        // A childless VAL: unset for a plain type, set for a selection
        // type; both read DEFVAL.
        {"OPTITEM { TYP { \"file\" } VAL DEFVAL { 7 } }", false, "7", 7, 7, true, 9, 5},
        {"OPTITEM { TYP { \"intsel\" } VAL DEFVAL { 6 } }", true, "6", 6, 6, true, 6, 6},
        {"OPTITEM { TYP { \"bool\" } VAL { 1e-300 } }", true, "1e-300", 1e-300, 0, true, 1e-300, 0},
        {"OPTITEM { TYP { \"bool\" } VAL { \"0\" } DEFVAL { 1 } }", true, "0", 0, 0, false, 0, 0},
        {"OPTITEM { TYP { \"bool\" } VAL { #nan } }", true, "nan", NAN, 0, true, NAN, 0},
        {"OPTITEM { TYP { \"dbl\" } VAL { " + metatest::num(1.0 / 3.0) + " } }", true, "0.33333333333333",
         1.0 / 3.0, 0, true, 1.0 / 3.0, 0},
        {"OPTITEM { TYP { \"str\" } }", false, "", 0, 0, false, 9, 5},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.item);
        metaObjectC tree = parsed(c.item.c_str());
        mDllIfaceOptItemC item = itemOf(tree);
        EXPECT_EQ(item.hasValue(), c.hasValue);
        // NaN never compares equal to itself, so the NaN row checks only isnan and skips the text
        // and defaulting number checks.
        if (!std::isnan(c.number)) {
            EXPECT_EQ(item.getStringValue().toStdString(), c.text);
            EXPECT_DOUBLE_EQ(item.getNumberValue(), c.number);
            EXPECT_DOUBLE_EQ(item.getNumberValueOr(9.0), c.numberOr9);
            // getStringValueOr returns the text only when hasValue is true; for the unset rows it
            // returns the fallback "dflt", even when DEFVAL gives a text.
            EXPECT_EQ(item.getStringValueOr("dflt").toStdString(), c.hasValue ? std::string(c.text) : "dflt");
        } else {
            EXPECT_TRUE(std::isnan(item.getNumberValue()));
        }
        EXPECT_EQ(item.getIntValue(), c.integer);
        EXPECT_EQ(item.getBoolValue(), c.boolean);
        EXPECT_EQ(item.getIntValueOr(5), c.intOr5);
        // The fallback true shows up only in the unset rows. The set "0" row must still read
        // false.
        EXPECT_EQ(item.getBoolValueOr(true), c.hasValue ? c.boolean : true);
    }
}

// The writers remove VAL and append it again, so VAL ends up as the last child whatever its old
// position. setDefault does not turn a string default into a number.
TEST(OptionValues, WritersPutVALLastAndLeaveValuesOfAnotherKindAlone) {
    // Asking for a value creates the missing type.
    metaObjectC untyped = parsed("OPTITEM { ID { \"a\" } }");
    EXPECT_FALSE(itemOf(untyped).hasValue());
    // hasValue on an item without TYP appends an empty TYP after ID.
    EXPECT_EQ(childKeys(untyped), "ID TYP");

    metaObjectC tree = parsed("OPTITEM { ID { \"a\" } VAL { 1 } HIG { 2 } DEFVAL { \"x\" } }");
    mDllIfaceOptItemC item = itemOf(tree);
    // VAL { 1 } sat before HIG and DEFVAL; after the write it follows them.
    item.setNumberValue(7.5);
    EXPECT_EQ(childKeys(tree), "ID HIG DEFVAL VAL");
    item.setStringValue(str("b"));
    EXPECT_EQ(textOf(tree.getTreePtr()), "OPTITEM { ID { \"a\" } HIG { 2 } DEFVAL { \"x\" } VAL { \"b\" } }");
    item.setDefault(3.0);  // the default holds a string
    EXPECT_EQ(textOf(tree.findChild(str("DEFVAL"))), "DEFVAL { \"x\" }");

    // The text of a value moves it to another item; the empty text removes it.
    metaObjectC other = parsed("OPTITEM { TYP { \"str\" } VAL { \"old\" } }");
    // getValueNodeText gives the whole VAL node as text, and setValueNodeText replaces the other
    // item's VAL with it, so "old" becomes "b".
    itemOf(other).setValueNodeText(item.getValueNodeText());
    EXPECT_EQ(textOf(other.findChild(str("VAL"))), "VAL { \"b\" }");
    itemOf(other).setValueNodeText(mzComStringC());
    EXPECT_EQ(childKeys(other), "TYP");
    EXPECT_EQ(itemOf(other).getValueNodeText().toStdString(), "");
}

// Each case starts from VAL { 1 }. A result of "ID TYP" therefore means a rejected text also
// removed the old value rather than leaving it in place. A childless VAL is taken only for the
// selection type "strsel".
TEST(OptionValues, OnlyASingleVALNodeFromTextBecomesTheValue) {
    struct caseS {
        const char* type;
        const char* text;
        const char* val;  // the VAL afterwards; null: none
    };
    const caseS cases[] = {
        {"int", "VAL { 5 }", "VAL { 5 }"},
        {"strsel", "VAL", "VAL"},
        {"int", "VAL", nullptr},                     // no value for a plain type
        {"int", "ID { \"intruder\" }", nullptr},     // another key
        {"int", "VAL { 5 } ID { \"x\" }", nullptr},  // more than one node
        {"int", "5", nullptr},                       // a bare value
        {"int", "VAL { 5", nullptr},                 // no tree at all
    };
    // liveNodes is read before the loop and compared after it. Each tree is freed at the end of
    // its iteration, so any rejected parse that was not released would show up as a higher count.
    int live = metatest::liveNodes();
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = std::string("OPTITEM { ID { \"a\" } TYP { \"") + c.type + "\" } VAL { 1 } }";
        metaObjectC tree = parsed(text.c_str());
        itemOf(tree).setValueNodeText(str(c.text));
        EXPECT_EQ(childKeys(tree), c.val ? "ID TYP VAL" : "ID TYP");
        if (c.val) {
            EXPECT_EQ(textOf(tree.findChild(str("VAL"))), c.val);
        }
    }
    EXPECT_EQ(metatest::liveNodes(), live) << "a text that is not taken is freed";
}

// copyValueFrom replaces only what the source has. A source without VAL leaves the target's VAL {
// 1 }, but its DEFVAL replaces the target's and lands after DESC. The source's TYP is not copied.
TEST(OptionValues, CopiesTakeTheSourcesValueAndDefaultOnlyWhenItHasThem) {
    metaObjectC source = parsed("OPTITEM { TYP { \"int\" } DEFVAL { 4 } }");
    metaObjectC target = parsed("OPTITEM { VAL { 1 } DEFVAL { 2 } DESC { \"d\" } }");
    itemOf(target).copyValueFrom(itemOf(source));
    EXPECT_EQ(textOf(target.getTreePtr()), "OPTITEM { VAL { 1 } DESC { \"d\" } DEFVAL { 4 } }");

    metaObjectC valued = parsed("OPTITEM { TYP { \"int\" } VAL { 8 } }");
    // Now the source has VAL { 8 }, so the target's VAL is removed and the copy appended last;
    // DEFVAL { 4 } stays.
    itemOf(target).copyValueFrom(itemOf(valued));
    EXPECT_EQ(textOf(target.getTreePtr()), "OPTITEM { DESC { \"d\" } DEFVAL { 4 } VAL { 8 } }");

    // From itself: nothing is lost.
    itemOf(valued).copyValueFrom(itemOf(valued));
    EXPECT_EQ(textOf(valued.getTreePtr()), "OPTITEM { TYP { \"int\" } VAL { 8 } }");

    // The content copy keeps the node's own value and key.
    metaObjectC holder = parsed("OPTTYPE = 3 { ID { \"t\" } }");
    // copyContentFrom swaps the children for copies of the source's children, which drops ID,
    // while "OPTTYPE = 3" keeps its own key and value.
    mDllIfaceOptTypeC(holder.getTreePtr(), 0).copyContentFrom(source);
    EXPECT_EQ(textOf(holder.getTreePtr()), "OPTTYPE = 3 { TYP { \"int\" } DEFVAL { 4 } }");
}

// isTextItem finds the item by ID ("NAME" finds "name") and then judges its type. "int" is not
// text, "strsel" is, and a custom type "LEVEL" resolving to "intsel" is not. An unknown ID answers
// false.
TEST(OptionValues, ATextItemIsOneOfTheTextTypesOrNamesACustomTypeThatIs) {
    metaObjectC tree = parsed(
        "OPTPAGE { OPTITEMS {"
        " OPTITEM { ID { \"target\" } TYP { \"path\" } }"
        " OPTITEM { ID { \"count\" } TYP { \"int\" } }"
        " OPTITEM { ID { \"name\" } TYP { \"strsel\" } }"
        " OPTITEM { ID { \"level\" } TYP { \"LEVEL\" } } }"
        " OPTTYPES { OPTTYPE { ID { \"PATH\" } TYP { \"dir\" } } OPTTYPE { ID { \"level\" } TYP { \"intsel\" } } } }");
    mDllIfaceOptionPageC page(tree.getTreePtr(), 0);
    EXPECT_TRUE(page.isTextItem(str("target")));
    EXPECT_FALSE(page.isTextItem(str("count")));
    EXPECT_TRUE(page.isTextItem(str("NAME")));
    EXPECT_FALSE(page.isTextItem(str("level")));
    EXPECT_FALSE(page.isTextItem(str("missing")));
}
