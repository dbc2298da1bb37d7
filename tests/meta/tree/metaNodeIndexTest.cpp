// The node index: positions in walk order, lookups by position, node and ID,
// staleness without force, the search by ID around a node and the gaps of
// the sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metaNodeIndex.h"
#include "metaTestHelpers.h"

using metatest::parsed;

namespace {

// The nodes of the chain from first and their subtrees in pre-order.
void preOrder(metaTreePtrT first, std::vector<metaTreePtrT>& out) {
    for (metaTreePtrT n = first; n; n = n.getNext()) {
        out.push_back(n);
        preOrder(n.getFirstChild(), out);
    }
}

metaTreePtrT child(metaTreePtrT node, int index) { return metaTreeNth(node.getFirstChild(), index); }

std::vector<int> gapsOf(int n) {
    blockArrayT<int, 8> gaps = metaNodeIndexC::shellGaps(n);
    std::vector<int> out;
    for (uint64_t i = 0; i < gaps.size(); ++i) out.push_back(gaps[i]);
    return out;
}

}  // namespace

TEST(MetaNodeIndex, PositionsFollowThePreOrderWalkOverTheRootsChain) {
    metaObjectC tree = parsed("R { A { A1 } B } S { T }");
    metaTreePtrT r = tree.getTreePtr();
    metaTreePtrT a = child(r, 0), a1 = child(a, 0), b = child(r, 1), s = r.getNext(), t = child(s, 0);
    metaObjectC other = parsed("R { A }");

    metaNodeIndexC index;
    index.setRoot(r);
    const std::pair<metaTreePtrT, int> expected[] = {{r, 1}, {a, 2}, {a1, 3}, {b, 4}, {s, 5}, {t, 6}};
    for (const auto& [node, position] : expected) {
        SCOPED_TRACE(position);
        EXPECT_EQ(index.positionOf(node, 0), position);
        EXPECT_EQ(index.nodeAt(position, 0), node);
        EXPECT_EQ(index.findById(metaTreeGetId(node), 0), node);
    }
    EXPECT_EQ(index.nodeCount(), 6);
    EXPECT_EQ(index.positionOf(other.getTreePtr(), 0), 0);
    EXPECT_EQ(index.positionOf(metaTreePtrT(), 0), 0);
    for (int position : {0, -1, 7, -2147483647 - 1})
        EXPECT_EQ(index.nodeAt(position, 0), metaTreePtrT()) << position;
    EXPECT_EQ(index.findById(0, 0), metaTreePtrT());
    EXPECT_EQ(index.findById(metaTreeGetId(other.getTreePtr()), 0), metaTreePtrT());

    // Indexed alone, a subtree's root starts at 1 and its parent's later
    // children are not part of it.
    index.setRoot(a1);
    EXPECT_EQ(index.positionOf(a1, 0), 1);
    EXPECT_EQ(index.positionOf(b, 0), 0);

    // Without a root every query answers nothing.
    metaNodeIndexC empty;
    EXPECT_EQ(empty.positionOf(r, 1), 0);
    EXPECT_EQ(empty.nodeAt(1, 1), metaTreePtrT());
    EXPECT_EQ(empty.findById(metaTreeGetId(r), 1), metaTreePtrT());
}

TEST(MetaNodeIndex, AnUnforcedIndexStaysAsBuiltAndAForcedOneRebuildsAfterAnEdit) {
    metaObjectC tree = parsed("R { A B }");
    metaTreePtrT r = tree.getTreePtr();
    metaNodeIndexC index;
    index.setRoot(r);
    EXPECT_EQ(index.nodeCount(), 0);  // built on the first query
    EXPECT_EQ(index.nodeAt(3, 0), child(r, 1));

    metaTreePtrT added = tree.appendNewChild(mzComStringC("C"));
    EXPECT_EQ(index.nodeAt(4, 0), metaTreePtrT());
    EXPECT_EQ(index.positionOf(added, 0), 0);
    EXPECT_EQ(index.nodeAt(4, 1), added);
    EXPECT_EQ(index.positionOf(added, 0), 4);

    // setRoot marks it for one unforced build again.
    metaTreePtrT more = tree.appendNewChild(mzComStringC("D"));
    index.setRoot(r);
    EXPECT_EQ(index.positionOf(more, 0), 5);
}

TEST(MetaNodeIndex, LookupsHoldForEveryNodeOfALargerTree) {
    // Enough nodes for several sort gaps; siblings are made in an order
    // unrelated to their addresses.
    std::string text = "ROOT {";
    for (int i = 0; i < 60; ++i) text += " K" + std::to_string(i) + " { V { " + std::to_string(i) + " } W }";
    text += " }";
    metaObjectC tree = parsed(text.c_str());
    std::vector<metaTreePtrT> nodes;
    preOrder(tree.getTreePtr(), nodes);
    ASSERT_EQ(nodes.size(), 241u);

    metaNodeIndexC index;
    index.setRoot(tree.getTreePtr());
    for (size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_EQ(index.positionOf(nodes[i], 0), int(i + 1)) << i;
        ASSERT_EQ(index.findById(metaTreeGetId(nodes[i]), 0), nodes[i]) << i;
    }
}

TEST(MetaNodeIndex, TheSortsGapSequences) {
    EXPECT_EQ(gapsOf(100), (std::vector<int>{13, 4, 1}));
    EXPECT_EQ(gapsOf(18), (std::vector<int>{4, 1}));
    EXPECT_EQ(gapsOf(17), (std::vector<int>{1}));
    EXPECT_EQ(gapsOf(0), (std::vector<int>{1}));
    EXPECT_EQ(gapsOf(1000), (std::vector<int>{121, 40, 13, 4, 1}));
}

TEST(MetaNodeIndex, TheSearchAroundANodeKeepsToItsDepthWindow) {
    //   R { A { A1 { A11 } A2 } B { B1 } }
    metaObjectC tree = parsed("R { A { A1 { A11 } A2 } B { B1 } }");
    metaTreePtrT r = tree.getTreePtr();
    metaTreePtrT a = child(r, 0), a1 = child(a, 0), a11 = child(a1, 0), a2 = child(a, 1);
    metaTreePtrT b = child(r, 1), b1 = child(b, 0);
    struct caseS {
        const char* what;
        metaTreePtrT start;
        int up, down;
        metaTreePtrT target;
        bool found;
    };
    const caseS cases[] = {
        {"the start itself", a1, 0, 0, a1, true},
        {"a following sibling", a1, 0, 0, a2, true},
        {"not the children with down 0", a1, 0, 0, a11, false},
        {"the children with down 1", a1, 0, 1, a11, true},
        {"not the parent with up 0", a1, 0, 5, a, false},
        {"the parent with up 1", a1, 1, 0, a, true},
        {"the parent's sibling with up 1", a1, -1, 0, b, true},
        {"a cousin at the start's depth with up 1", a1, 1, 0, b1, true},
        {"not a cousin with up 0", a1, 0, 5, b1, false},
        {"a previous sibling through the parent", a2, 1, 0, a1, true},
        {"the root three levels up with up 3", a11, 3, 0, r, true},
        {"not the root with up 2", a11, 2, 5, r, false},
        {"a node below the window", r, 0, 2, a11, false},
        {"the same node with down 3", r, 0, 3, a11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        metaTreePtrT hit = metaNodeIndexC::searchIdAround(c.start, c.up, c.down, metaTreeGetId(c.target));
        EXPECT_EQ(hit, c.found ? c.target : metaTreePtrT());
    }
    // The near search skips the given node's subtree on the way up, not the
    // node's own chain.
    EXPECT_EQ(metaNodeIndexC::searchIdNear(b1, metaTreeGetId(a11), metaTreePtrT()), a11);
    EXPECT_EQ(metaNodeIndexC::searchIdNear(a2, metaTreeGetId(a11), a), metaTreePtrT());
    EXPECT_EQ(metaNodeIndexC::searchIdNear(metaTreePtrT(), metaTreeGetId(a), metaTreePtrT()), metaTreePtrT());
}
