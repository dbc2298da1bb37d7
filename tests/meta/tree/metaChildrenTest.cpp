// Child lookup and editing on views: finding by key and number, creating,
// replacing, inserting, moving and removing children, searches with depth
// and the walk up to ancestors.
#include <gtest/gtest.h>

#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::keyOf;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

mzComStringC str(const char* text) { return mzComStringC(text); }

// The index of node among the children of view, -1 when it is none of them.
int indexIn(const metaObjectC& view, metaTreePtrT node) {
    // Children are compared by node identity, so a null or foreign node falls through to -1.
    for (int i = 0; i < view.getChildCount(); ++i)
        if (view.getChildAt(i) == node) return i;
    return -1;
}

}  // namespace

TEST(MetaChildren, FindByKeyAndNumberIsExactAndCaseSensitive) {
    // POINT sits at indices 0, 2 and 3, X at 1 and NAME at 4. The "= n" values play no part in
    // matching.
    metaObjectC list = parsed("L { POINT = 1 X POINT = 2 POINT = 3 NAME }");
    struct caseS {
        int n;
        const char* key;
        int index;  // -1: not found
    };
    // n counts matches of the key from zero, so {1, POINT} is the second POINT at index 2 and {3,
    // POINT} is past the last one. "name" and "POINTS" miss because the match is exact and
    // case-sensitive.
    const caseS cases[] = {
        {0, "POINT", 0}, {1, "POINT", 2}, {2, "POINT", 3}, {3, "POINT", -1},
        {0, "X", 1},     {0, "NAME", 4},  {0, "name", -1}, {0, "POINTS", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " #" + std::to_string(c.n));
        metaTreePtrT found = list.findChildNr(c.n, str(c.key));
        EXPECT_EQ(indexIn(list, found), c.index);
        EXPECT_EQ(found.isNull(), c.index < 0);
        // Only n == 0 is compared, because findChild and hasChild look at the first match.
        if (c.n == 0) {
            EXPECT_EQ(list.findChild(str(c.key)), found);
            EXPECT_EQ(list.hasChild(str(c.key)), c.index >= 0);
        }
    }
    EXPECT_EQ(list.countChildrenWithKey(str("POINT")), 3);
    EXPECT_EQ(list.getChildCount(), 5);
    // Index 5 equals the count, so it is out of range just like -1, and both give null.
    EXPECT_TRUE(list.getChildAt(5).isNull());
    EXPECT_TRUE(list.getChildAt(-1).isNull());
}

TEST(MetaChildren, GetOrCreateChildCreatesOnceAtTheEnd) {
    metaObjectC rec = parsed("REC { A }");
    // The second call finds the NAME made by the first, in both the const char* and the string
    // forms, so no duplicate is appended.
    metaTreePtrT first = rec.getOrCreateChild("NAME");
    metaTreePtrT second = rec.getOrCreateChild(str("NAME"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(childKeys(rec), "A NAME");
    // Case matters: a lower-case key is another child.
    rec.getOrCreateChild("name");
    EXPECT_EQ(childKeys(rec), "A NAME name");
    // A view without a node can hold no children, so both calls give null and create nothing.
    metaObjectC empty;
    EXPECT_TRUE(empty.getOrCreateChild("NAME").isNull());
    EXPECT_TRUE(empty.appendNewChild(str("NAME")).isNull());
}

TEST(MetaChildren, SetChildReplacesInPlaceOrAppends) {
    struct caseS {
        const char* name;
        int which;  // 0 setChild(key), 1 setChildNr(1, key), 2 setChildAt(1)
        const char* key;
        const char* result;
    };
    // Here setChildNr(1, "B") finds no second B and so appends. setChildAt(1) replaces whatever
    // sits at index 1, and here that is B.
    const caseS cases[] = {
        {"existing child keeps its place", 0, "B", "R { A B { 7 } C }"},
        {"missing child is appended", 0, "D", "R { A B { OLD } C D { 7 } }"},
        {"second child with the key", 1, "B", "R { A B { OLD } C B { 7 } }"},
        {"child at an index", 2, nullptr, "R { A B { 7 } C }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC rec = parsed("R { A B { OLD } C }");
        metaObjectC value = parsed("7");
        metaTreePtrT child = c.which == 0   ? rec.setChild(str(c.key), value.getTreePtr(), 1)
                             : c.which == 1 ? rec.setChildNr(1, str(c.key), value.getTreePtr(), 1)
                                            : rec.setChildAt(1, value.getTreePtr(), 1);
        EXPECT_FALSE(child.isNull());
        EXPECT_EQ(textOf(rec.getTreePtr()), c.result);
        EXPECT_TRUE(value.isValid());  // a copy went in; the value is still the caller's
    }
    metaObjectC rec = parsed("R { A }");
    // An index past the count with a null value gives null and leaves the tree as it was.
    EXPECT_TRUE(rec.setChildAt(3, metaTreePtrT(), 0).isNull());
    EXPECT_EQ(textOf(rec.getTreePtr()), "R { A }");
}

TEST(MetaChildren, MoveChildPlacesInFrontOfTheFormerTarget) {
    struct caseS {
        int from;
        int to;
        const char* result;
        const char* moved;  // key of the returned node
    };
    // The target is read as the child in front of which the moved one lands, taken before the
    // move. So 0 -> 2 puts A before C, and -1 means the end. An equal pair leaves the order but
    // still returns the node, while any out-of-range index gives null and no change.
    const caseS cases[] = {
        {0, 2, "B A C", "A"}, {0, -1, "B C A", "A"}, {2, 0, "C A B", "C"}, {1, 1, "A B C", "B"},
        {0, 5, "A B C", "<null>"}, {5, 0, "A B C", "<null>"}, {-2, 0, "A B C", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        metaObjectC rec = parsed("R { A B C }");
        EXPECT_EQ(keyOf(rec.moveChild(c.from, c.to)), c.moved);
        EXPECT_EQ(childKeys(rec), c.result);
    }
}

TEST(MetaChildren, InsertChildPrefersBeforeThenAfterThenTheEnd) {
    struct caseS {
        const char* name;
        int before;  // index of the child or -1 for none
        int after;
        const char* result;
    };
    // When both neighbours are given, "before" wins and "after" is ignored. With neither, the node
    // goes to the end.
    const caseS cases[] = {
        {"both set", 2, 0, "A B X C"},
        {"after only", -1, 0, "A X B C"},
        {"neither", -1, -1, "A B C X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC rec = parsed("R { A B C }");
        metaObjectC x = parsed("X");
        metaTreePtrT before = c.before >= 0 ? rec.getChildAt(c.before) : metaTreePtrT();
        metaTreePtrT after = c.after >= 0 ? rec.getChildAt(c.after) : metaTreePtrT();
        metaTreePtrT added = rec.insertChild(before, after, x.getTreePtr(), 1);
        // With the copy flag set, a new node goes in, never x's own node.
        EXPECT_NE(added, x.getTreePtr());
        EXPECT_EQ(childKeys(rec), c.result);
    }
}

TEST(MetaChildren, LinkingWithoutCopyTakesOnlyUnattachedNodes) {
    metaObjectC rec = parsed("R { A }");
    metaObjectC other = parsed("O { B }");
    // B still belongs to O: the library refuses it, nothing changes.
    EXPECT_TRUE(rec.appendChild(other.getTreePtr().getFirstChild(), 0).isNull());
    EXPECT_EQ(childKeys(rec), "A");
    EXPECT_EQ(childKeys(other), "B");
    // An unattached node goes in as it is.
    metaTreePtrT loose = metaTreeNewKeyNode(str("C"));
    // Without copying, the very node passed in is linked and returned.
    EXPECT_EQ(rec.appendChild(loose, 0), loose);
    EXPECT_EQ(childKeys(rec), "A C");
    metaTreePtrT d = metaTreeNewKeyNode(str("D"));
    // The node passed with the new key becomes that new child's first child.
    EXPECT_EQ(rec.appendNewChild(str("HOLDER"), d, 0).getFirstChild(), d);
    EXPECT_EQ(textOf(rec.getTreePtr()), "R { A C HOLDER { D } }");
}

TEST(MetaChildren, RemovalReleasesTheRemovedSubtree) {
    struct caseS {
        const char* name;
        int which;  // 0 removeChild(key), 1 removeChildNr(1, key), 2 removeChildAt(index 1)
        const char* key;
        bool removed;
        const char* result;
        int freed;
    };
    // "by key" drops the first P, a single node. "by number" drops the second P together with Z,
    // so two nodes are freed. "by index" drops Q. A missing key reports false and frees nothing.
    const caseS cases[] = {
        {"by key", 0, "P", true, "Q P { Z }", 1},
        {"by number", 1, "P", true, "P Q", 2},
        {"by index", 2, nullptr, true, "P P { Z }", 1},
        {"missing key", 0, "X", false, "P Q P { Z }", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC rec = parsed("R { P Q P { Z } }");
        int before = liveNodes();
        bool removed = c.which == 0   ? rec.removeChild(str(c.key))
                       : c.which == 1 ? rec.removeChildNr(1, str(c.key))
                                      : rec.removeChildAt(1);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(textOf(rec.getTreePtr()), std::string("R { ") + c.result + " }");
        EXPECT_EQ(liveNodes(), before - c.freed);
    }
}

TEST(MetaChildren, SearchesDescendAsFarAsTheDepthAllows) {
    // The match T sits two levels below the chain's second node.
    metaObjectC tree = parsed("ROOT { A B { C { T = 1 } } T = 2 }");
    metaTreePtrT first = tree.getTreePtr().getFirstChild();
    struct caseS {
        int depth;
        double found;  // value of the T found first
        int count;
    };
    // Depths 0 and 1 do not reach T = 1, which lies two levels under B, so only the chain's own T
    // = 2 is found and counted. From depth 2, and with -1 for no limit, T = 1 is found first
    // because B comes before T = 2.
    const caseS cases[] = {{0, 2, 1}, {1, 2, 1}, {2, 1, 2}, {-1, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        metaTreePtrT cursor = first;
        metaTreePtrT found = metaObjectC::findMatch(cursor, str("T"), c.depth);
        double value = 0;
        metaTreeGetDouble(found, &value);
        EXPECT_EQ(value, c.found);
        // The cursor stands on the chain node at or under which it was found.
        EXPECT_EQ(keyOf(cursor), c.found == 1 ? "B" : "T");
        // The count adds the chain's own matches to those within the depth below each chain node.
        EXPECT_EQ(metaObjectC::countMatches(first, str("T"), c.depth), c.count);
    }
    // From the sibling after the cursor, and backwards from the last child.
    metaTreePtrT cursor = first;
    // The search starts at the sibling after the cursor, so A itself is skipped. With no later A
    // it gives null and leaves the cursor null.
    EXPECT_EQ(keyOf(metaObjectC::findNextMatch(cursor, str("A"), 0)), "<null>");
    EXPECT_TRUE(cursor.isNull());
    metaTreePtrT last = tree.getTreePtr().getLastChild();
    cursor = last;
    EXPECT_EQ(keyOf(metaObjectC::findPreviousMatch(cursor, str("A"), 0)), "A");
    cursor = last.getPrevious();
    // The cursor is on B, and unlimited depth lets the backward search reach T = 1 inside B's
    // subtree.
    metaTreePtrT deep = metaObjectC::findPreviousMatch(cursor, str("T"), -1);
    double value = 0;
    metaTreeGetDouble(deep, &value);
    EXPECT_EQ(value, 1);
}

TEST(MetaChildren, AncestorsByKey) {
    // "~" is a node without a key, used to check that the parent walk passes through it.
    metaObjectC tree = parsed("DOC { ~ { PART { ITEMS { F } } } }");
    metaTreePtrT unnamed = tree.getTreePtr().getFirstChild();
    metaTreePtrT part = unnamed.getFirstChild();
    metaObjectC f(part.getFirstChild().getFirstChild(), 0);
    metaObjectC inUnnamed(part, 0);
    // Only ancestors are searched, so F's own key is never matched.
    EXPECT_EQ(keyOf(f.findAncestor(str("PART"))), "PART");
    EXPECT_EQ(keyOf(f.findAncestor(str("DOC"))), "DOC");
    EXPECT_TRUE(f.findAncestor(str("F")).isNull());
    // An empty key gives the parent, also a parent without a key.
    EXPECT_EQ(keyOf(f.findAncestor(str(""))), "ITEMS");
    EXPECT_EQ(inUnnamed.findAncestor(str("")), unnamed);
    // With an empty key the outermost ancestor is the root. The root itself has no ancestor, so it
    // gets null.
    EXPECT_EQ(keyOf(f.findOutermostAncestor(str(""))), "DOC");
    EXPECT_TRUE(tree.findOutermostAncestor(str("")).isNull());
    EXPECT_TRUE(metaObjectC().findAncestor(str("")).isNull());
}

TEST(MetaChildren, QueriesResolveTheQueryViewsFirstChild) {
    metaObjectC root = parsed("LIST { M { NAME { \"a\" } } M { NAME { \"b\" } } M { NAME { \"a\" } } }");
    metaObjectC query = parsed("Q { M { NAME { \"a\" } } }");
    metaObjectC members(root.getTreePtr().getFirstChild(), 0);
    // The query's first child is M with NAME "a", and matching starts at the members view's node.
    // The first M matches itself, and queryAll collects it together with the third M. A query with
    // no child matches nothing.
    metaTreePtrT first = metaObjectC::queryFirst(query, members);
    EXPECT_EQ(first, members.getTreePtr());
    blockArrayT<metaTreePtrT, 8> all;
    EXPECT_EQ(metaObjectC::queryAll(query, members, all), 2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], root.getChildAt(2));
    EXPECT_TRUE(metaObjectC::queryFirst(parsed("Q"), members).isNull());
}
