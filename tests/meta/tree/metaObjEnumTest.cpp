// The child enumerator: a live one survives edits of the tree without
// delivering a child twice, a fixed one follows the sibling chain.
#include <gtest/gtest.h>

#include <functional>

#include "metaTestHelpers.h"

using metatest::keyOf;
using metatest::parsed;

namespace {

mzComStringC str(const char* text) { return mzComStringC(text); }

// Keys delivered by next() until it answers false.
std::string rest(metaObjEnumC& e) {
    // Keys are joined by single spaces, so a walk that delivers nothing gives the empty string
    // that the cases expect.
    std::string out;
    while (e.next()) out += (out.empty() ? "" : " ") + keyOf(e.getCurrent());
    return out;
}

}  // namespace

TEST(MetaEnumerator, AWalkDeliversEveryChildOnceAndStopsOnTheLast) {
    metaObjectC tree = parsed("R { A B C }");
    metaObjEnumC e = tree.getChildEnum();
    ASSERT_TRUE(e.isValid());
    // The enumerator already stands on the first child before any next(), so next() delivers only
    // B and C.
    EXPECT_EQ(keyOf(e.getCurrent()), "A");
    EXPECT_EQ(e.getCount(), 3);
    EXPECT_TRUE(e.hasNext());
    EXPECT_EQ(rest(e), "B C");
    // After the last child the enumerator still stands on it.
    EXPECT_TRUE(e.isValid());
    EXPECT_TRUE(e.keyEquals(str("C")));
    // Key comparison is case-sensitive.
    EXPECT_FALSE(e.keyEquals(str("c")));
    EXPECT_FALSE(e.hasNext());
    EXPECT_FALSE(e.next());
    // rewind goes back to standing on A, and the same walk repeats.
    e.rewind();
    EXPECT_EQ(keyOf(e.getCurrent()), "A");
    EXPECT_EQ(rest(e), "B C");
}

TEST(MetaEnumerator, EditsWhileStandingOnTheSecondChild) {
    struct caseS {
        const char* name;
        bool fixed;
        std::function<void(metaObjectC& tree, metaObjectC& other)> edit;
        const char* current;    // where a query stands after the edit
        const char* delivered;  // what next() delivers then
    };
    auto child = [](metaObjectC& tree, int i) { return tree.getChildAt(i); };
    // A live enumerator delivers each child it has not yet delivered, wherever that child appears.
    // So an X inserted in front still comes, an A moved behind C does not come again, and removing
    // B moves it onto C with nothing left. A fixed enumerator just follows the sibling chain from
    // B, so it only sees an X inserted behind B.
    const caseS cases[] = {
        {"no edit", false, [](metaObjectC&, metaObjectC&) {}, "B", "C"},
        {"insert before the first child", false,
         [&](metaObjectC& tree, metaObjectC&) { tree.insertChild(child(tree, 0), {}, metaTreeNewKeyNode(str("X")), 0); },
         "B", "X C"},
        {"append a child", false, [](metaObjectC& tree, metaObjectC&) { tree.appendNewChild(str("D")); }, "B", "C D"},
        {"remove the current child", false, [](metaObjectC& tree, metaObjectC&) { tree.removeChildAt(1); }, "C", ""},
        {"edit an unrelated tree", false, [](metaObjectC&, metaObjectC& other) { other.setKey(str("Y")); }, "B", "C"},
        {"move a delivered child behind the rest", false, [](metaObjectC& tree, metaObjectC&) { tree.moveChild(0, -1); },
         "B", "C"},
        {"fixed: insert before the first child", true,
         [&](metaObjectC& tree, metaObjectC&) { tree.insertChild(child(tree, 0), {}, metaTreeNewKeyNode(str("X")), 0); },
         "B", "C"},
        {"fixed: insert behind the current child", true,
         [&](metaObjectC& tree, metaObjectC&) { tree.insertChild({}, child(tree, 1), metaTreeNewKeyNode(str("X")), 0); },
         "B", "X C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed("R { A B C }");
        metaObjectC other = parsed("OTHER");
        metaObjEnumC live = tree.getChildEnum();
        // e copies live, which stands on A, and takes the case's fixed flag, so one next() brings
        // it to B.
        metaObjEnumC e(live, c.fixed);
        ASSERT_TRUE(e.next());
        ASSERT_EQ(keyOf(e.getCurrent()), "B");
        c.edit(tree, other);
        EXPECT_EQ(keyOf(e.getCurrent()), c.current);
        // The enumerator stays valid even after its current child was removed.
        EXPECT_TRUE(e.isValid());
        EXPECT_EQ(rest(e), c.delivered);
    }
}

TEST(MetaEnumerator, LoneNodesEmptyViewsAndCopies) {
    metaObjectC lone = parsed("R { ONLY }");
    metaObjEnumC e = lone.getChildEnum();
    EXPECT_EQ(e.getCount(), 1);
    // The only child is already current, so there is nothing left to deliver.
    EXPECT_FALSE(e.next());
    EXPECT_TRUE(e.isValid());

    metaObjectC empty;
    metaObjEnumC none = empty.getChildEnum();
    // Both an empty object and a childless node give an enumerator that is not valid.
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.getCurrent().isNull());
    EXPECT_FALSE(none.next());
    EXPECT_EQ(none.getCount(), 0);
    metaObjectC childless = parsed("R");
    EXPECT_FALSE(childless.getChildEnum().isValid());

    // A copy starts on the other's current child with only that delivered;
    // assignment takes the fixed flag along.
    metaObjectC tree = parsed("R { A B C }");
    metaObjEnumC live = tree.getChildEnum();
    live.next();
    metaObjEnumC copy(live);
    EXPECT_FALSE(copy.isFixed());
    EXPECT_EQ(keyOf(copy.getCurrent()), "B");
    metaObjEnumC fixed(live, true);
    metaObjEnumC assigned;
    assigned = fixed;
    EXPECT_TRUE(assigned.isFixed());
    EXPECT_EQ(keyOf(assigned.getCurrent()), "B");
    tree.moveChild(0, -1);  // B C A
    // Only B counts as delivered for both copies, so after the move each delivers C and then A.
    // The live copy does so because A is new to it, and the fixed one by following B's siblings.
    EXPECT_EQ(rest(copy), "C A");
    EXPECT_EQ(rest(assigned), "C A");
}
