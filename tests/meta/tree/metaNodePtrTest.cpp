// Helpers on bare node pointers: key test, walking, appending and detaching
// with the ownership of the detached node passing to the caller.
#include <gtest/gtest.h>

#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;

TEST(NodePointers, KeyTestAndWalkingEndInNull) {
    metaObjectC tree = parsed("L { A { 5 } B }");
    metaTreePtrT a = tree.getTreePtr().getFirstChild();
    metaTreePtrT value = a.getFirstChild();
    EXPECT_TRUE(tree.getTreePtr().hasKey());
    EXPECT_TRUE(a.hasKey());
    EXPECT_FALSE(value.hasKey());
    EXPECT_FALSE(metaTreePtrT().hasKey());
    EXPECT_EQ(value.getKey().toStdString(), "");
    EXPECT_TRUE(value.getFirstChild().isNull());
    EXPECT_TRUE(value.getNext().isNull());
    EXPECT_EQ(a.getNext().getKey().toStdString(), "B");
    EXPECT_TRUE(a.getNext().getNext().isNull());
    EXPECT_TRUE(metaObjectC().getTreePtr().isNull());
}

TEST(NodePointers, AppendAndDetachHandTheNodeOver) {
    metaObjectC tree = parsed("L { A { X Y } B }");
    metaTreePtrT root = tree.getTreePtr();

    EXPECT_TRUE(metaTreePtrT::appendChild(metaTreeNewKeyNode(mzComStringC("C")), root));
    EXPECT_EQ(childKeys(root), "A B C");
    EXPECT_FALSE(metaTreePtrT::appendChild(metaTreePtrT(), root));
    metaTreePtrT loose = metaTreeNewKeyNode(mzComStringC("D"));
    EXPECT_FALSE(metaTreePtrT::appendChild(loose, metaTreePtrT()));
    metaTreeRelease(loose);

    // The detached subtree lives on until its new owner lets it go.
    int before = liveNodes();
    metaTreePtrT a = root.getFirstChild();
    metaTreePtrT detached = metaTreePtrT::detach(a);
    EXPECT_EQ(detached, a);
    EXPECT_EQ(childKeys(root), "B C");
    EXPECT_TRUE(detached.getParent().isNull());
    EXPECT_EQ(childKeys(detached), "X Y");
    EXPECT_EQ(liveNodes(), before);
    {
        metaObjectC owner(detached, 1);
    }
    EXPECT_EQ(liveNodes(), before - 3);

    // A node without a parent: the library reports the node itself, and
    // nothing about the tree changes.
    metaTreePtrT top = metaTreePtrT::detach(root);
    EXPECT_EQ(top, root);
    EXPECT_EQ(childKeys(root), "B C");
    EXPECT_TRUE(metaTreePtrT::detach(metaTreePtrT()).isNull());
}
