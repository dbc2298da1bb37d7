// Helpers on bare node pointers: key test, walking, appending and detaching
// with the ownership of the detached node passing to the caller.
#include <gtest/gtest.h>

#include "metaNodePtr.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;

TEST(NodePointers, KeyTestAndWalkingEndInNull) {
    metaObjectC tree = parsed("L { A { 5 } B }");
    metaTreePtrT a = tree.getTreePtr().getFirstChild();
    metaTreePtrT value = a.getFirstChild();
    EXPECT_TRUE(metaTreePtrHasKey(tree.getTreePtr()));
    EXPECT_TRUE(metaTreePtrHasKey(a));
    EXPECT_FALSE(metaTreePtrHasKey(value));
    EXPECT_FALSE(metaTreePtrHasKey(metaTreePtrT()));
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

    EXPECT_TRUE(metaTreePtrAppendChild(metaTreeNewKeyNode(mzComStringC("C")), root));
    EXPECT_EQ(childKeys(root), "A B C");
    EXPECT_FALSE(metaTreePtrAppendChild(metaTreePtrT(), root));
    metaTreePtrT loose = metaTreeNewKeyNode(mzComStringC("D"));
    EXPECT_FALSE(metaTreePtrAppendChild(loose, metaTreePtrT()));
    metaTreeRelease(loose);

    // The detached subtree lives on until its new owner lets it go.
    int before = liveNodes();
    metaTreePtrT a = root.getFirstChild();
    metaTreePtrT detached = metaTreePtrDetach(a);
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
    metaTreePtrT top = metaTreePtrDetach(root);
    EXPECT_EQ(top, root);
    EXPECT_EQ(childKeys(root), "B C");
    EXPECT_TRUE(metaTreePtrDetach(metaTreePtrT()).isNull());
}
