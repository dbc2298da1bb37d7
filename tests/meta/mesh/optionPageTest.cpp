// Option pages: lookups by identifier, the lists a page answers, merging
// one page into another, copying values and the page lists of a
// description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mDllIfaceOptions.h"
#include "meshTestHelpers.h"

using meshtest::at;
using metatest::childKeys;
using metatest::parsed;
using metatest::str;
using metatest::textOf;

namespace {

// Copies the list into std::string values in order, so whole lists compare in one EXPECT_EQ.
std::vector<std::string> texts(const mDllIfaceTextListT& list) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i].toStdString());
    return out;
}

mDllIfaceOptionPageC pageOf(const metaObjectC& tree) { return mDllIfaceOptionPageC(tree.getTreePtr(), 0); }

}  // namespace

TEST(OptionPages, LookupsTakeTheFirstMatchIgnoringCaseAndDependenciesExactly) {
    metaObjectC tree = parsed(
        "OPTPAGE { OPTITEMS {"
        " OPTITEM { ID { \"batchtimeout\" } GROUP { \"x\" } }"
        " OPTITEM { ID { \"dup\" } GROUP { \"X\" } HIG { 1 } }"
        " OPTITEM { ID { \"dup\" } GROUP { \"y\" } HIG { 2 } }"
        " OPTITEM { GROUP { \"x\" } } } }");
    mDllIfaceOptionPageC page = pageOf(tree);
    // Item lookup ignores case: BatchTimeOut finds batchtimeout, and DUP finds the first of the
    // two dup items, index 1 with HIG 1.
    EXPECT_EQ(page.findItem(str("BatchTimeOut")).getTreePtr(), page.getItems().getAt(0).getTreePtr());
    EXPECT_EQ(page.findItem(str("DUP")).getTreePtr(), page.getItems().getAt(1).getTreePtr());
    // There is no prefix matching: batch does not find batchtimeout.
    EXPECT_FALSE(page.containsItem(str("batch")));
    // The search gave the item without an ID an empty one.
    EXPECT_EQ(childKeys(page.getItems().getAt(3)), "GROUP ID");

    // The four items give three IDs because the second dup is listed once. Group names are
    // deduplicated with their case kept, so x and X both appear but the second x does not.
    EXPECT_EQ(texts(page.getItemIds()), (std::vector<std::string>{"batchtimeout", "dup", ""}));
    EXPECT_EQ(texts(page.getGroupNames()), (std::vector<std::string>{"x", "X", "y"}));
    // Group filters compare exactly: x takes items 0 and 3 but not the X item.
    EXPECT_EQ(texts(page.getItemIdsOfGroup(str("x"))), (std::vector<std::string>{"batchtimeout", ""}));
    EXPECT_EQ(page.getItemsOfGroup(str("X")).size(), 1u);

    // Removal takes the first case-insensitive match, so afterwards findItem reaches the HIG 2
    // duplicate.
    EXPECT_TRUE(page.removeItem(str("Dup")));
    EXPECT_EQ(textOf(page.findItem(str("dup")).findChild(str("HIG"))), "HIG { 2 }");
    EXPECT_FALSE(page.removeItem(str("none")));

    metaObjectC deps = parsed("DEPS { DEP { ID { \"Mode\" } } }");
    metaObjListContainerC list(deps.getTreePtr(), 0);
    // Dependencies compare case exactly, unlike items: mode is not found, so findOrAddDependency
    // appends a second DEP.
    EXPECT_FALSE(containsDependency(list, str("mode")));
    EXPECT_TRUE(containsDependency(list, str("Mode")));
    findOrAddDependency(list, str("mode"));
    EXPECT_EQ(textOf(deps.getTreePtr()), "DEPS { DEP { ID { \"Mode\" } } DEP { ID { \"mode\" } } }");
}

TEST(OptionPages, RemovingAGroupLeavesItsItemsAndListsHoldOneValuePerElement) {
    metaObjectC tree = parsed(
        "OPTPAGE { OPTGROUPS { OPTGROUP { ID { \"main\" } } }"
        " OPTITEMS { OPTITEM { ID { \"a\" } GROUP { \"main\" } } } SHOWINAPP { \"old\" } }");
    mDllIfaceOptionPageC page = pageOf(tree);
    // Group removal ignores case and leaves the item's GROUP value in place.
    EXPECT_TRUE(page.removeGroup(str("MAIN")));
    EXPECT_FALSE(page.containsGroup(str("main")));
    EXPECT_EQ(page.findItem(str("a")).getGroup().toStdString(), "main");

    blockArrayT<int, 8> numbers;
    for (int n : {3, -1, 7}) numbers.pushBack(n);
    // setList replaces the old SHOWINAPP content each time, writing ints unquoted and strings
    // quoted.
    page.getShowInApp().setList(numbers);
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"SHOWINAPP"})), "SHOWINAPP { 3 -1 7 }");
    blockArrayT<mzComStringC, 8> names;
    names.pushBack(str("Harbrook"));
    page.getShowInApp().setList(names);
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"SHOWINAPP"})), "SHOWINAPP { \"Harbrook\" }");
}

TEST(OptionPages, MergeAddsWhatThisPageLacksAndDropsValuesEqualToTheOthers) {
    const char* const mine =
        "OPTPAGE { ID { \"p\" } OPTGROUPS { OPTGROUP { ID { \"main\" } } }"
        " OPTITEMS { OPTITEM { ID { \"mode\" } TYP { \"intsel\" } DEFVAL { 0 } VAL { 1 2 } } } }";
    struct caseS {
        const char* theirValue;
        bool keeps;
    };
    // Their VAL is compared with mine, 1 2. Only an equal list drops mine; a shorter list, a
    // different number, or a string in place of a number keeps it.
    const caseS cases[] = {{"1 2", false}, {"1", true}, {"1 3", true}, {"\"1\" 2", true}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.theirValue);
        metaObjectC tree = parsed(mine);
        metaObjectC other = parsed((std::string("OPTPAGE { ID { \"q\" } DESC { \"other\" }"
                                                " OPTGROUPS { OPTGROUP { ID { \"MAIN\" } } OPTGROUP { ID { \"more\" } } }"
                                                " OPTITEMS { OPTITEM { ID { \"MODE\" } TYP { \"intsel\" } VAL { ") +
                                    c.theirValue +
                                    " } }"
                                    " OPTITEM { ID { \"extra\" } TYP { \"str\" } VAL { \"v\" } HIG { 3 } } } }")
                                       .c_str());
        mDllIfaceOptionPageC page = pageOf(tree);
        mDllIfaceOptionPageC theirs = pageOf(other);
        // Groups and items match by ID ignoring case: MAIN meets main and more is added, making
        // two groups. The extra item is copied with all its children, and their ID and DESC do not
        // replace the page's own.
        page.mergeFrom(theirs);
        EXPECT_EQ(page.findItem(str("mode")).hasChild(str("VAL")), c.keeps);
        EXPECT_EQ(page.getGroups().getCount(), 2);
        EXPECT_EQ(textOf(page.findItem(str("extra")).getTreePtr()),
                  "OPTITEM { ID { \"extra\" } TYP { \"str\" } VAL { \"v\" } HIG { 3 } }");
        EXPECT_EQ(childKeys(tree), "ID OPTGROUPS OPTITEMS");  // the page's own attributes stay
    }

    // A page merged into itself, or into a copy of itself, keeps its values.
    metaObjectC tree = parsed(mine);
    mDllIfaceOptionPageC page = pageOf(tree);
    // Merging a page into itself leaves its VAL in place.
    page.mergeFrom(page);
    EXPECT_TRUE(page.findItem(str("mode")).hasChild(str("VAL")));
    // mergedCopy of the page with itself gives a new owned page whose VAL is dropped as equal,
    // while the source page keeps its VAL.
    mDllIfaceOptionPageC merged = mDllIfaceOptionPageC::mergedCopy(page, page);
    EXPECT_TRUE(merged.isOwned());
    EXPECT_FALSE(merged.findItem(str("mode")).hasChild(str("VAL")));
    EXPECT_TRUE(page.findItem(str("mode")).hasChild(str("VAL")));
}

TEST(OptionPages, ValuesMoveBetweenItemsOfExactlyTheSameType) {
    metaObjectC tree = parsed(
        "OPTPAGE { ID { \"p\" } OPTITEMS { OPTITEM { ID { \"a\" } TYP { \"dbl\" } VAL { 1 } }"
        " OPTITEM { ID { \"b\" } TYP { \"Dbl\" } VAL { 1 } } } }");
    metaObjectC other = parsed(
        "OPTPAGE { ID { \"P\" } OPTITEMS { OPTITEM { ID { \"A\" } TYP { \"dbl\" } VAL { 5 } DEFVAL { 6 } }"
        " OPTITEM { ID { \"b\" } TYP { \"dbl\" } VAL { 5 } } OPTITEM { ID { \"c\" } TYP { \"dbl\" } VAL { 5 } } } }");
    mDllIfaceOptionPageC page = pageOf(tree);
    mDllIfaceOptionPageC theirs = pageOf(other);
    // Item IDs match ignoring case, so A feeds a and a's DEFVAL comes along. b keeps 1 because Dbl
    // differs from dbl in case, and c is not added.
    page.applyValuesFrom(theirs);
    EXPECT_DOUBLE_EQ(page.findItem(str("a")).getNumberValue(), 5.0);
    EXPECT_TRUE(page.findItem(str("a")).hasDefault());
    EXPECT_DOUBLE_EQ(page.findItem(str("b")).getNumberValue(), 1.0);
    EXPECT_FALSE(page.containsItem(str("c")));

    // Through a list: the list's page with the same ID gives its values.
    metaObjectC listTree = parsed("TRANSFEROPTPAGES");
    mDllIfaceLocalOptionPagesC list(listTree.getTreePtr(), 0);
    // The list now holds a copy of page p. theirs, with ID P, takes its values back from that
    // copy, so 9 is overwritten with 5.
    list.addPageIfMissing(page);
    theirs.findItem(str("A")).setNumberValue(9.0);
    EXPECT_TRUE(list.applyValuesToPage(theirs));
    EXPECT_DOUBLE_EQ(theirs.findItem(str("A")).getNumberValue(), 5.0);
    mDllIfaceOptionPageC bare;
    // A default-constructed page finds nothing in the list.
    EXPECT_FALSE(list.applyValuesFromPage(bare));
}

TEST(OptionPages, APageListCopiesPagesInByTheirIDAndTheDescriptionReadsBack) {
    metaObjectC description = parsed("IFACE");
    mDllIfaceLocalOptionPagesC pages = getOptions(description).getTransferPages();
    // getTransferPages reaches the transfer page list of the IFACE description, and the page
    // Export is added to it.
    pages.findOrAddPage(str("Export"), str("export settings"));

    metaObjectC noId = parsed("OPTPAGE { DESC { \"nameless\" } }");
    mDllIfaceOptionPageC nameless = pageOf(noId);
    std::string before = textOf(description.getTreePtr());
    // A page without an ID is refused, and the description stays text-identical.
    EXPECT_FALSE(pages.addPageIfMissing(nameless));
    EXPECT_EQ(textOf(description.getTreePtr()), before);

    metaObjectC others = parsed(
        "TRANSFEROPTPAGES { OPTPAGE { DESC { \"nameless\" } }"
        " OPTPAGE { ID { \"EXPORT\" } OPTITEMS { OPTITEM { ID { \"x\" } } } }"
        " OPTPAGE { ID { \"Page 2\" } DESC { \"second\" } } }");
    mDllIfaceLocalOptionPagesC otherList(others.getTreePtr(), 0);
    // The nameless page is skipped, EXPORT merges its item x into Export, and Page 2 is added with
    // its ID as written and its children in order, making two pages in all.
    EXPECT_TRUE(pages.mergePages(otherList));
    EXPECT_EQ(pages.getCount(), 2);
    EXPECT_TRUE(pages.findPage(str("export")).containsItem(str("x")));
    mDllIfaceOptionPageC second = pages.findPage(str("page 2"));
    EXPECT_EQ(second.getKey().toStdString(), "Page 2");
    EXPECT_EQ(childKeys(second), "ID DESC");
    // Page 2 is present now, so adding it again is refused.
    EXPECT_FALSE(pages.addPageIfMissing(second));

    // Written out as text and parsed again, the description comes back identical.
    metaObjectC reread(metaParseTextS{}, metaTreeWriteText(description.getTreePtr(), 1, 0), 1, 0);
    ASSERT_TRUE(reread.isValid());
    EXPECT_EQ(textOf(reread.getTreePtr()), textOf(description.getTreePtr()));

    // Page removal and lookup ignore case as well.
    EXPECT_TRUE(pages.removePage(str("PAGE 2")));
    EXPECT_FALSE(pages.containsPage(str("Page 2")));
    EXPECT_EQ(pages.getCount(), 1);
}
