// The child cache of the containers: a lookup after any edit of any tree
// walks again from the first child, and assigning a container empties the
// target's cache even when both look at the same node.
#include <gtest/gtest.h>

#include "metaObjValue.h"
#include "metaTestHelpers.h"

using metatest::nextCalls;
using metatest::parsed;

TEST(ChildCache, AChangedTreeStampRefillsFromTheFirstChild) {
    metaObjectC tree = parsed("L { P X P P P }");
    metaObjectC elsewhere = parsed("OTHER");
    const mzComStringC p("P");
    metaObjKeyContainerC keyed(tree.getTreePtr(), 0);
    metaObjListContainerC ordered(tree.getTreePtr(), 0);
    ASSERT_EQ(keyed.getCount(p), 4);
    ASSERT_EQ(ordered.getCount(), 5);
    int before = nextCalls();
    EXPECT_EQ(keyed.getChild(p, 3), tree.getChildAt(4));
    EXPECT_EQ(ordered.getChild(4), tree.getChildAt(4));
    EXPECT_EQ(nextCalls(), before);

    // An edit of another tree moves the stamp: both walk from the first
    // child again although their own children did not change.
    elsewhere.setKey(mzComStringC("RENAMED"));
    before = nextCalls();
    EXPECT_EQ(keyed.getChild(p, 3), tree.getChildAt(4));
    EXPECT_GE(nextCalls() - before, 4);
    before = nextCalls();
    EXPECT_EQ(ordered.getChild(4), tree.getChildAt(4));
    EXPECT_GE(nextCalls() - before, 4);

    // A child put in front is found at index 0 by the refilled cache.
    metaTreePtrT front = tree.insertChild(tree.getChildAt(0), {}, metaTreeNewKeyNode(p), 0);
    EXPECT_EQ(keyed.getChild(p, 0), front);
    EXPECT_EQ(ordered.getChild(0), front);
    EXPECT_EQ(keyed.getCount(p), 5);
}

TEST(ChildCache, AssignmentEmptiesTheTargetsCache) {
    metaObjectC tree = parsed("POINTS3D { POINT3D { 1 2 3 } POINT3D { 4 5 6 } POINT3D { 7 8 9 } }");
    metaObjectC other = parsed("POINTS3D { POINT3D { 0 0 1 } }");
    metaObjListPoint3dContainerC a(tree.getTreePtr(), 0);
    metaObjListPoint3dContainerC b(tree.getTreePtr(), 0);
    ASSERT_EQ(a.getCount(), 3);
    ASSERT_EQ(b.getCount(), 3);
    int before = nextCalls();
    EXPECT_EQ(a.getCount(), 3);
    EXPECT_EQ(nextCalls(), before);

    // The same node before and after: the cache is emptied all the same,
    // so the next lookup walks.
    a = b;
    before = nextCalls();
    EXPECT_EQ(a.getCount(), 3);
    EXPECT_GT(nextCalls(), before);

    // Another node: its children, not the ones cached before.
    metaObjListPoint3dContainerC c(other.getTreePtr(), 0);
    a = c;
    EXPECT_EQ(a.getCount(), 1);
    EXPECT_EQ(a.getPoint(0).getTreePtr(), other.getChildAt(0));
    EXPECT_FALSE(a.getPoint(1).isValid());
    // The source keeps its own cache and node.
    EXPECT_EQ(b.getCount(), 3);
}
