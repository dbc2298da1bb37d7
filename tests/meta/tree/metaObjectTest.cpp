// Node handles: ownership through assignment, construction and loading,
// the key reads, content assignment and the node's text and file output.
#include <gtest/gtest.h>

#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

mzComStringC str(const char* text) { return mzComStringC(text); }

// The key of the sibling after the view's node, used to show that a load keeps the following
// siblings.
std::string keyOfNext(const metaObjectC& view) { return metatest::keyOf(view.getTreePtr().getNext()); }

}  // namespace

TEST(MetaHandles, AssigningFromAnOwnerMakesAnIndependentOwnedCopy) {
    struct caseS {
        const char* text;
        int copied;  // nodes the copy adds: the subtree and the siblings after it
    };
    // The second case counts A, B and the siblings E and F, so copying from an owner takes the
    // whole sibling chain, not just the node.
    const caseS cases[] = {{"A { B C { D } }", 4}, {"A { B } E F", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC owner = parsed(c.text);
        ASSERT_TRUE(owner.isValid());
        std::string original = textOf(owner.getTreePtr());
        int before = liveNodes();
        {
            metaObjectC copy;
            // Assigning from an owner copies rather than shares; a shared node would be freed by
            // the owned copy when it went.
            copy = owner;
            EXPECT_TRUE(copy.isOwned());
            EXPECT_NE(copy.getTreePtr(), owner.getTreePtr());
            EXPECT_EQ(liveNodes(), before + c.copied);
            // A compare result of 0 means the copy matches node for node.
            EXPECT_EQ(metaTreeCompare(copy.getTreePtr(), owner.getTreePtr(), 1), 0);
            // Copy construction copies as well, which doubles the added count.
            metaObjectC constructed(owner);
            EXPECT_TRUE(constructed.isOwned());
            EXPECT_EQ(liveNodes(), before + 2 * c.copied);
        }
        // The copies went; the original is whole.
        EXPECT_EQ(liveNodes(), before);
        EXPECT_EQ(textOf(owner.getTreePtr()), original);
    }
}

TEST(MetaHandles, AssigningFromANonOwnerSharesAndReleasesNothing) {
    metaObjectC tree = parsed("ROOT { A { B } }");
    metaTreePtrT a = tree.getTreePtr().getFirstChild();
    int before = liveNodes();
    {
        metaObjectC view(a, 0);
        metaObjectC shared;
        // Assignment and construction from an unowned view only share the node: nothing is
        // created, and nothing is freed when they go.
        shared = view;
        metaObjectC constructed(view, -1);
        EXPECT_EQ(shared.getTreePtr(), a);
        EXPECT_EQ(constructed.getTreePtr(), a);
        EXPECT_FALSE(shared.isOwned());
        EXPECT_FALSE(constructed.isOwned());
    }
    EXPECT_EQ(liveNodes(), before);
    EXPECT_EQ(childKeys(tree), "A");
}

TEST(MetaHandles, SelfAssignmentAndReattachingTheOwnNodeReleaseNothing) {
    metaObjectC owner = parsed("A { B }");
    metaTreePtrT node = owner.getTreePtr();
    int before = liveNodes();
    metaObjectC& alias = owner;
    // Self-assignment must not release the held tree before copying, or it would copy freed nodes.
    owner = alias;
    // Attaching the node already held, with ownership, must not free it first, or the handle would
    // be left holding a freed node.
    owner.attach(node, 1);
    EXPECT_EQ(owner.getTreePtr(), node);
    EXPECT_TRUE(owner.isOwned());
    EXPECT_EQ(liveNodes(), before);
    EXPECT_EQ(childKeys(owner), "B");
}

TEST(MetaHandles, AnOwnedNullHandleHoldsAndReleasesNothing) {
    int before = liveNodes();
    {
        // Owned handles over a null node have nothing to free at scope end, and copying an invalid
        // view gives an invalid one.
        metaObjectVirtualDataBaseC handle(metaTreePtrT(), 1);
        EXPECT_TRUE(handle.getTreePtr().isNull());
        metaObjectC view(metaTreePtrT(), 1);
        metaObjectC copy(view, 1);
        EXPECT_FALSE(copy.isValid());
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(MetaHandles, ViewConstructorWithOwnedSetTakesOverADetachedNode) {
    // A node detached from its tree, handed from an unowned view to one that
    // owns it: the new owner frees it.
    metaObjectC tree = parsed("ROOT { A { B } }");
    metaObjectC a(tree.getTreePtr().getFirstChild(), 0);
    // Detaching with 0 removes A from the tree but keeps A and B alive, which is why before is
    // taken afterwards.
    a.detach(0);
    int before = liveNodes();
    { metaObjectC owner(a, 1); }
    // The owning view freed A and B when it went.
    EXPECT_EQ(liveNodes(), before - 2);
    EXPECT_EQ(childKeys(tree), "");
}

TEST(MetaHandles, DetachWithOwnedRemovesAndFreesTheSubtreeWithTheView) {
    metaObjectC tree = parsed("ROOT { A { B C } D }");
    int before = liveNodes();
    {
        metaObjectC a(tree.getTreePtr().getFirstChild(), 0);
        // With 1, the view owns the detached A, B and C and frees all three at scope end, while D
        // stays.
        EXPECT_TRUE(a.detach(1));
        EXPECT_TRUE(a.getParent().isNull());
    }
    EXPECT_EQ(liveNodes(), before - 3);
    EXPECT_EQ(childKeys(tree), "D");
    metaObjectC empty;
    // An empty view has nothing to detach and reports false.
    EXPECT_FALSE(empty.detach(1));
}

TEST(MetaHandles, LoadingKeepsOrCopiesTheTreeByTheOwnedFlag) {
    std::wstring file = testsupport::scratchDir(L"meta") + L"\\handles.txt";
    {
        metaObjectC tree = parsed("DOC { NAME { \"x\" } } NEXT");
        // The first argument 0 writes the following sibling NEXT too, so the file holds four
        // nodes: DOC, NAME, the string and NEXT.
        ASSERT_EQ(tree.saveFile(mzComStringC(file.c_str()), 0, 0), 1);
    }
    struct caseS {
        const char* name;
        bool fromFile;
        int owned;
        int leftAlive;  // nodes alive after the view is gone
    };
    const caseS cases[] = {
        {"file, not owned", true, 0, 4},
        {"file, owned", true, 1, 0},
        {"text, not owned", false, 0, 4},
        {"text, owned", false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int before = liveNodes();
        metaTreePtrT root;
        {
            // The owned flag decides who frees the tree: an owned view frees it on leaving, while
            // an unowned one leaves all four nodes alive.
            metaObjectC view = c.fromFile ? metaObjectC(metaLoadFileS{}, mzComStringC(file.c_str()), c.owned, 1)
                                          : metaObjectC(metaParseTextS{}, str("DOC { NAME { \"x\" } } NEXT"), c.owned, 1);
            ASSERT_TRUE(view.isValid());
            EXPECT_EQ(view.isOwned(), c.owned != 0);
            EXPECT_TRUE(view.keyEquals(str("DOC")));
            EXPECT_EQ(keyOfNext(view), "NEXT");
            // Only the view's tree is alive while it is there.
            EXPECT_EQ(liveNodes(), before + 4);
            root = view.getTreePtr();
        }
        EXPECT_EQ(liveNodes(), before + c.leftAlive);
        // Nothing frees a tree loaded unowned; the test does.
        if (c.leftAlive) metaTreeRelease(root);
    }
}

TEST(MetaHandles, FailedLoadsGiveAnEmptyView) {
    // An unclosed brace and a missing file both fail the load.
    metaObjectC badText(metaParseTextS{}, str("A { B"), 1, 1);
    metaObjectC noFile(metaLoadFileS{}, mzComStringC((testsupport::scratchDir(L"meta") + L"\\absent.txt").c_str()), 0, 1);
    for (const metaObjectC* view : {&badText, &noFile}) {
        EXPECT_FALSE(view->isValid());
        // An empty view writes empty text and reports no children instead of failing.
        EXPECT_EQ(view->getText(1, 0).toStdString(), "");
        EXPECT_EQ(view->getChildCount(), 0);
    }
}

TEST(MetaHandles, KeysAreReadExactlyAndEmptyWhereThereIsNone) {
    metaObjectC tree = parsed("Name { 5 }");
    metaObjectC value(tree.getTreePtr().getFirstChild(), 0);
    metaObjectC empty;
    struct caseS {
        const char* name;
        const metaObjectC& view;
        const char* key;
        bool equalsName;
        bool equalsNAME;
        bool equalsEmpty;
    };
    // Keys compare case-sensitively, a value node such as 5 has an empty key, and keyEquals with
    // "" is false even for an empty key.
    const caseS cases[] = {
        {"keyed node", tree, "Name", true, false, false},
        {"value node", value, "", false, false, false},
        {"empty view", empty, "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view.getKey().toStdString(), c.key);
        EXPECT_EQ(c.view.keyEquals(str("Name")), c.equalsName);
        EXPECT_EQ(c.view.keyEquals(str("NAME")), c.equalsNAME);
        EXPECT_EQ(c.view.keyEquals(str("")), c.equalsEmpty);
    }
    // setKey renames the node in place, and an empty view refuses it.
    EXPECT_TRUE(tree.setKey(str("NAME")));
    EXPECT_TRUE(tree.keyEquals(str("NAME")));
    EXPECT_FALSE(empty.setKey(str("X")));
}

TEST(MetaHandles, AssignContentCopiesValueAndChildren) {
    struct caseS {
        const char* name;
        const char* source;  // the child of ROOT that is copied from
        int keepValue;
        const char* result;  // the first child of ROOT afterwards
    };
    // The target keeps its key T and loses its old child OLD. With keepValue 1, only the children
    // are replaced, so T stays 1.
    const caseS cases[] = {
        {"value and children", "S = 2 { X Y { Z } }", 0, "T = 2 { X Y { Z } }"},
        {"children, value kept", "S = 2 { X }", 1, "T = 1 { X }"},
        {"no children", "S = \"s\"", 0, "T = \"s\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed((std::string("ROOT { T = 1 { OLD } ") + c.source + " }").c_str());
        metaObjectC target(tree.getTreePtr().getFirstChild(), 0);
        metaTreePtrT source = target.getTreePtr().getNext();
        std::string sourceText = textOf(source);
        target.assignContent(source, c.keepValue);
        EXPECT_EQ(textOf(target.getTreePtr()), c.result);
        // The source is only read, so its text is unchanged afterwards.
        EXPECT_EQ(textOf(source), sourceText);
    }
}

TEST(MetaHandles, AssignContentFromItselfChangesNothingAndFromItsOwnChildIsSafe) {
    metaObjectC tree = parsed("T = 1 { A = 2 { B C } D }");
    int before = liveNodes();
    // Assigning from itself changes nothing and adds or frees no node.
    tree.assignContent(tree.getTreePtr(), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), "T = 1 { A = 2 { B C } D }");
    EXPECT_EQ(liveNodes(), before);
    // The source lies inside the subtree that the assignment replaces.
    tree.assignContent(tree.getTreePtr().getFirstChild(), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), "T = 2 { B C }");
    EXPECT_EQ(liveNodes(), before - 2);
}

TEST(MetaHandles, CopiesAndTextOfTheNode) {
    metaObjectC tree = parsed("ROOT { A { B } C }");
    metaObjectC a(tree.getTreePtr().getFirstChild(), 0);
    struct caseS {
        int variant;
        const char* chain;  // keys of the copy and the siblings copied along
    };
    // Variant 0 copies A with its following sibling C; variant 1 copies A alone.
    const caseS cases[] = {{0, "A C"}, {1, "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        // The copy is held owned, so it and any siblings copied along are freed at the end of each
        // round.
        metaObjectC copy(a.copyNode(c.variant), 1);
        std::string chain = metatest::keyOf(copy.getTreePtr());
        for (metaTreePtrT n = copy.getTreePtr().getNext(); n; n = n.getNext()) chain += " " + metatest::keyOf(n);
        EXPECT_EQ(chain, c.chain);
        // The copy is detached and has no parent.
        EXPECT_TRUE(copy.getParent().isNull());
    }
    // getText(1, 0) begins with A's own key, followed by its children.
    EXPECT_EQ(a.getText(1, 0).toStdString().find("A {"), 0u);
    // An empty view copies nothing and refuses to save, returning 0.
    EXPECT_TRUE(metaObjectC().copyNode(0).isNull());
    EXPECT_EQ(metaObjectC().saveFile(str("C:\\unused.txt"), 0, 0), 0);
}

TEST(MetaHandles, AnUnownedViewOfAnOwnerSharesItsNode) {
    metaObjectC owner = parsed("REC { A }");
    int before = liveNodes();
    {
        // An unowned view built from an owner shares its node rather than copying it, so edits
        // through the view change the owner's tree.
        metaObjectC view(owner, 0);
        EXPECT_EQ(view.getTreePtr(), owner.getTreePtr());
        EXPECT_FALSE(view.isOwned());
        view.appendNewChild(str("B"));
    }
    // No copy was made, and the edit landed in the owner's tree.
    EXPECT_EQ(liveNodes(), before + 1);
    EXPECT_EQ(childKeys(owner), "A B");
}
