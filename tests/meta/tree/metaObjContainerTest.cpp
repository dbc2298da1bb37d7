// Container views: keyed and ordered lookups through the child cache, the
// cache following every edit, a key change and a thread change, linear
// indexed access, removal, string lists and value lists.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "metaObjContainer.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::keyOf;
using metatest::liveNodes;
using metatest::nextCalls;
using metatest::parsed;
using metatest::textOf;

namespace {

// Wraps a C string in the key type that the container calls take. Each lookup below builds a new
// key object this way.
mzComStringC str(const char* text) { return mzComStringC(text); }

// Reads the number held by the node's first child. v starts at -1 and is returned as it is if the
// read does not set it.
double valueOf(metaTreePtrT node) {
    double v = -1;
    metaTreeGetDouble(node.getFirstChild(), &v);
    return v;
}

}  // namespace

TEST(MetaContainers, KeyedLookupMissesPastTheEndAndCountsWithoutWalkingAgain) {
    metaObjectC tree = parsed("L { P { 1 } Q P { 2 } P { 3 } }");
    metaObjKeyContainerC list(tree.getTreePtr(), 0);
    const mzComStringC p = str("P");
    // Index 5 lies beyond the three P children, so this lookup walks past the last child. After
    // that, every count, index, first and last lookup below must be answered from the cache.
    EXPECT_TRUE(list.getChild(p, 5).isNull());
    // This snapshot of the step counter must not change through the lookups down to the getLast
    // check.
    int before = nextCalls();
    EXPECT_EQ(list.getCount(p), 3);
    // The walk reached the end: counting again walks nothing.
    EXPECT_EQ(nextCalls(), before);
    EXPECT_EQ(valueOf(list.getChild(p, 1)), 2);
    EXPECT_EQ(valueOf(list.getFirst(p)), 1);
    EXPECT_EQ(valueOf(list.getLast(p)), 3);
    EXPECT_EQ(nextCalls(), before);
    // Negative indices do not count back from the end, so both lookups miss.
    EXPECT_TRUE(list.getChild(p, -1).isNull());
    EXPECT_TRUE(list.getChild(p, -2).isNull());
    EXPECT_EQ(list.indexOf(list.getChild(p, 2), p), 2);
    // Child 1 is Q, which is not among the P children, so its index within the P children is -1.
    EXPECT_EQ(list.indexOf(tree.getChildAt(1), p), -1);
    blockArrayT<metaTreePtrT, 8> all;
    EXPECT_EQ(list.getChildren(p, all), 3);
    EXPECT_EQ(all[2], list.getLast(p));
    // A default container is bound to no node, so it counts 0 and finds nothing.
    metaObjKeyContainerC empty;
    EXPECT_EQ(empty.getCount(p), 0);
    EXPECT_TRUE(empty.getFirst(p).isNull());
}

TEST(MetaContainers, OneKeyedContainerAskedWithTwoKeysAnswersEach) {
    metaObjectC tree = parsed("L { P { 1 } Q { 10 } P { 2 } Q { 20 } Q { 30 } }");
    metaObjKeyContainerC list(tree.getTreePtr(), 0);
    struct caseS {
        const char* key;
        int index;
        double value;  // -1: no child
        int count;
    };
    // The keys alternate, so answers for one key must not leak into the other. For example, Q#1 is
    // the second Q, which holds 20, and there are three Q children. R is absent, and the last case
    // repeats P#1 to show that P's answer survived the Q and R lookups.
    const caseS cases[] = {{"P", 1, 2, 2}, {"Q", 1, 20, 3}, {"P", 0, 1, 2}, {"Q", 2, 30, 3}, {"R", 0, -1, 0}, {"P", 1, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "#" + std::to_string(c.index));
        metaTreePtrT child = list.getChild(str(c.key), c.index);
        // Here -1 marks a missing child, because valueOf is only called on a non-null node.
        EXPECT_EQ(child ? valueOf(child) : -1, c.value);
        EXPECT_EQ(list.getCount(str(c.key)), c.count);
    }
}

TEST(MetaContainers, CachesFollowEditsOfTheTree) {
    metaObjectC tree = parsed("L { A P B }");
    metaObjListContainerC all(tree.getTreePtr(), 0);
    metaObjKeyContainerC keyed(tree.getTreePtr(), 0);
    const mzComStringC p = str("P");
    EXPECT_EQ(all.getCount(), 3);
    EXPECT_EQ(keyed.getCount(p), 1);
    // Through the container itself and through another view of the tree.
    all.appendChild(p);
    EXPECT_EQ(all.getCount(), 4);
    EXPECT_EQ(keyed.getCount(p), 2);
    // Removing A through the tree object leaves P B P, so the list view's first child is now P and
    // its count drops back to 3.
    tree.removeChildAt(0);
    EXPECT_EQ(keyOf(all.getChild(0)), "P");
    EXPECT_EQ(all.getCount(), 3);
    // A P inserted at the front through the tree must become the keyed view's P number 0.
    tree.insertChild(tree.getChildAt(0), {}, metaTreeNewKeyNode(p), 0);
    EXPECT_EQ(keyed.getCount(p), 3);
    EXPECT_EQ(keyed.getChild(p, 0), tree.getChildAt(0));
    // Rebinding to another node walks that node's children.
    metaObjectC other = parsed("M { P P P P }");
    keyed.attach(other.getTreePtr(), 0);
    // other has four P children, so this count comes from a fresh walk and not from the three
    // cached for tree.
    EXPECT_EQ(keyed.getCount(p), 4);
}

TEST(MetaContainers, AssigningOrCopyingAContainerStartsWithAnEmptyCache) {
    metaObjectC first = parsed("L { P P }");
    metaObjectC second = parsed("M { P P P }");
    const mzComStringC p = str("P");
    metaObjKeyContainerC a(first.getTreePtr(), 0);
    metaObjKeyContainerC b(second.getTreePtr(), 0);
    EXPECT_EQ(a.getCount(p), 2);
    EXPECT_EQ(b.getCount(p), 3);
    // a had cached first's two P children. After the assignment it is bound to second and answers
    // 3, so none of the old entries are carried over.
    a = b;
    EXPECT_EQ(a.getTreePtr(), second.getTreePtr());
    EXPECT_EQ(a.getCount(p), 3);
    EXPECT_EQ(a.getChild(p, 2), second.getChildAt(2));
    metaObjKeyContainerC c(a);
    EXPECT_EQ(c.getCount(p), 3);
    // Dropping the cache forces the next count to walk the children again, which the rising step
    // counter shows.
    a.resetCache();
    int before = nextCalls();
    EXPECT_EQ(a.getCount(p), 3);
    EXPECT_GT(nextCalls(), before);
}

TEST(MetaContainers, AnotherThreadRefillsTheCache) {
    metaObjectC tree = parsed("L { A B C }");
    metaObjListContainerC list(tree.getTreePtr(), 0);
    ASSERT_EQ(list.getCount(), 3);
    int before = nextCalls();
    int counted = 0;
    metaTreePtrT last;
    // The cache was filled on this thread above. The rising step counter shows that the other
    // thread walks the children itself instead of using that cache.
    std::thread other([&] {
        counted = list.getCount();
        last = list.getLast();
    });
    // Joining before the checks makes counted and last, which the other thread wrote, visible
    // here.
    other.join();
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(last, tree.getChildAt(2));
    EXPECT_GT(nextCalls(), before);
    // Back on this thread the cache is refilled once more.
    before = nextCalls();
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_GT(nextCalls(), before);
}

TEST(MetaContainers, IndexedLoopsWalkTheChildrenOnce) {
    std::string text = "L {";
    // Even i gives Q and odd i gives P, so there are 5000 of each, interleaved.
    for (int i = 0; i < 10000; ++i) text += i % 2 ? " P" : " Q";
    text += " }";
    metaObjectC tree = parsed(text.c_str());
    ASSERT_EQ(tree.getChildCount(), 10000);
    {
        metaObjListContainerC list(tree.getTreePtr(), 0);
        int before = nextCalls();
        int visited = 0;
        // getCount runs on every pass, yet the whole loop should take about one step per child.
        for (int i = 0; i < list.getCount(); ++i) visited += list.getChild(i) ? 1 : 0;
        EXPECT_EQ(visited, 10000);
        int calls = nextCalls() - before;
        // Going from the first of 10000 children to the last takes 9999 steps, and one more step
        // off the end is allowed. A walk restarted for each index would far exceed this range.
        EXPECT_GE(calls, 9999);
        EXPECT_LE(calls, 10001);
    }
    {
        metaObjKeyContainerC keyed(tree.getTreePtr(), 0);
        const mzComStringC p = str("P");
        int before = nextCalls();
        int visited = 0;
        // The P children sit between Q children, so reaching all 5000 P still walks all 10000
        // siblings, within the same step range.
        for (int i = 0; i < keyed.getCount(p); ++i) visited += keyed.getChild(p, i) ? 1 : 0;
        EXPECT_EQ(visited, 5000);
        int calls = nextCalls() - before;
        EXPECT_GE(calls, 9999);
        EXPECT_LE(calls, 10001);
    }
}

TEST(MetaContainers, RemovingAndCreatingKeyedChildren) {
    metaObjectC tree = parsed("L { P Q P { X } P }");
    metaObjKeyContainerC list(tree.getTreePtr(), 0);
    int before = liveNodes();
    // Three P children go, and the third carries an X child, so four nodes are freed in all.
    EXPECT_EQ(list.removeChildren(str("P")), 3);
    EXPECT_EQ(childKeys(tree), "Q");
    EXPECT_EQ(liveNodes(), before - 4);
    EXPECT_EQ(list.removeChildren(str("P")), 0);

    // Creating up to an index appends the missing children at the end.
    metaTreePtrT third = list.getOrCreateChild(str("P"), 2);
    // Index 2 needs three P children and none exist, so three are appended after Q. The third of
    // them, tree child 3, is returned.
    EXPECT_EQ(childKeys(tree), "Q P P P");
    EXPECT_EQ(third, tree.getChildAt(3));
    // An existing child is returned, not created: P number 0 is tree child 1.
    EXPECT_EQ(list.getOrCreateChild(str("P"), 0), tree.getChildAt(1));
    EXPECT_EQ(list.getCount(str("P")), 3);
    EXPECT_TRUE(list.removeChild(str("P"), 1));
    // After P number 1 is removed only two P children remain, so index 2 is out of range and
    // nothing is removed.
    EXPECT_FALSE(list.removeChild(str("P"), 2));
    EXPECT_EQ(list.getCount(str("P")), 2);
    EXPECT_EQ(keyOf(list.appendChild(str("R"))), "R");
    EXPECT_EQ(childKeys(tree), "Q P P R");
}

TEST(MetaContainers, OrderedListsByIndex) {
    metaObjectC tree = parsed("L { A B C }");
    metaObjListContainerC list(tree.getTreePtr(), 0);
    int found = -1;
    EXPECT_EQ(list.getKey(1, &found).toStdString(), "B");
    EXPECT_EQ(found, 1);
    // Index 3 is past the three children, so the key is empty and found is 0.
    EXPECT_EQ(list.getKey(3, &found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(list.getChildNode(-2, &found).isNull());
    EXPECT_EQ(found, 0);
    list.setKey(2, str("Z"), &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(list.indexOf(list.getChild(2)), 2);
    metaObjectC other = parsed("M { A }");
    // A node from another tree is not among this list's children.
    EXPECT_EQ(list.indexOf(other.getTreePtr().getFirstChild()), -1);
    EXPECT_TRUE(list.removeChild(0));
    EXPECT_EQ(keyOf(list.getFirst()), "B");
    EXPECT_EQ(keyOf(list.getLast()), "Z");
    EXPECT_EQ(list.getCount(), 2);
}

TEST(MetaContainers, StringLists) {
    metaObjectC tree = parsed("NAMES { \"a\" \"b\" 5 }");
    metaObjListStrContainerC names(tree.getTreePtr(), 0);
    int found = -1;
    // found is 1 only when the indexed child exists and is a string. Index 2 holds the number 5
    // and index 7 is past the end, and both give an empty string with found 0.
    EXPECT_EQ(names.getString(1, &found).toStdString(), "b");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(names.getString(2, &found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(names.getString(7, &found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(names.indexOf(str("b")), 1);
    // Lookup by string is case-sensitive.
    EXPECT_EQ(names.indexOf(str("B")), -1);
    names.setString(0, str("x"), &found);
    EXPECT_EQ(found, 1);
    names.append(str("c"));
    // After the append the list holds four children, so ensureCount adds two fillers to reach six.
    // The number 5 stays where it is.
    names.ensureCount(6, str("-"));
    EXPECT_EQ(textOf(tree.getTreePtr()), "NAMES { \"x\" \"b\" 5 \"c\" \"-\" \"-\" }");
    blockArrayT<mzComStringC, 8> strings;
    EXPECT_EQ(names.getStrings(strings), 6);
    EXPECT_EQ(strings[3].toStdString(), "c");
    // The number at index 2 reads back as an empty string.
    EXPECT_EQ(strings[2].toStdString(), "");
    blockArrayT<mzComStringC, 8> replacement;
    replacement.pushBack(str("p"));
    replacement.pushBack(str("q"));
    // Replacing removes every old child, the number included.
    names.setStrings(replacement);
    EXPECT_EQ(textOf(tree.getTreePtr()), "NAMES { \"p\" \"q\" }");
}

TEST(MetaContainers, ValueListsAsPointsAndMatrices) {
    auto numbers = [](int n) {
        std::string text = "M {";
        // numbers(n) gives the n values 2 to n + 1. So the second value is 3, the third is 4, and
        // element i of a 16-value list is i + 2.
        for (int i = 0; i < n; ++i) text += " " + std::to_string(i + 2);
        return text + " }";
    };
    struct caseS {
        int count;
        int point2dFound;
        int point3dFound;
        int matrixFound;
    };
    // Each shape is read only when the count matches exactly: 2 for a 2D point, 3 for a 3D point,
    // and 16 for a matrix, so 15 and 17 miss.
    const caseS cases[] = {{0, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {15, 0, 0, 0}, {16, 0, 0, 1}, {17, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        metaObjectC tree = parsed(numbers(c.count).c_str());
        metaObjListValContainerT<double> values(tree.getTreePtr(), 0);
        EXPECT_EQ(values.getValues().size(), size_t(c.count));
        double p2[2] = {-1, -1}, p3[3] = {-1, -1, -1}, m[16];
        int found = -1;
        values.getPoint2d(p2, &found);
        EXPECT_EQ(found, c.point2dFound);
        EXPECT_EQ(p2[1], c.point2dFound ? 3.0 : 0.0);
        values.getPoint3d(p3, &found);
        EXPECT_EQ(found, c.point3dFound);
        EXPECT_EQ(p3[2], c.point3dFound ? 4.0 : 0.0);
        values.getMatrix4x4(m, &found);
        EXPECT_EQ(found, c.matrixFound);
        // A missing matrix comes back as the identity. Entries 0, 5, 10 and 15 of a row-major 4x4
        // lie on the diagonal, hence i % 5 == 0.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], c.matrixFound ? i + 2.0 : (i % 5 == 0 ? 1.0 : 0.0)) << i;
    }
    metaObjectC ints = parsed("V { 2.9 -2.9 3e10 }");
    // The fraction is dropped toward zero (2.9 gives 2, -2.9 gives -2), and a value beyond int
    // range is clamped to 2147483647.
    EXPECT_EQ(metaObjListValContainerT<int>(ints.getTreePtr(), 0).getValues(), (std::vector<int>{2, -2, 2147483647}));
    EXPECT_TRUE(metaObjListValContainerT<double>().getValues().empty());
}
