// Tree editing: node lifetime, the change stamp, copies, positions, links,
// node numbers, persistent IDs and values.
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "metaTestSupport.h"

using namespace metatest;

namespace {

// A parsed tree R { A B { C } D } with two free nodes, released at the end.
struct fixtureS {
    // The parsed text gives one root R whose children are A, B and D, with C the only child of B.
    // The handles a, b, c and d walk there so each edit can name its node.
    metaNodeH root = parse(L"R { A B { C } D }");
    metaNodeH a = firstChild(root);
    metaNodeH b = next(a);
    metaNodeH c = firstChild(b);
    metaNodeH d = next(b);
    // free1 and free2 start unattached, so the linking edits have something to move into the tree
    // or into each other.
    metaNodeH free1 = keyNode(L"X");
    metaNodeH free2 = keyNode(L"Y");
    // detached receives what the detach edit takes out; every other edit leaves it null.
    metaNodeH detached = nullptr;
    ~fixtureS() {
        // A node taken out by detach no longer goes with root, so it is released by itself first.
        release(detached);
        // Free nodes that an action linked into the tree go with it.
        for (metaNodeH n : {free1, free2})
            if (n && !parentOf(n)) {
                // A free node with neither parent nor previous sibling still heads its own chain
                // and is released here. One that chainAfter put behind the other goes with that
                // head: chainAfter(free1, free2) puts X after Y, so only free2 is released, taking
                // X along. The release edit nulls free1, so the loop skips it.
                metaNodeH prev = nullptr;
                api()->getPrevious(n, &prev);
                if (!prev) release(n);
            }
        // Root goes last, taking the tree and whatever an edit linked into it.
        release(root);
    }
};

}  // namespace

// Parsing makes eight nodes, A to H. copy takes A with its siblings F and H and all subtrees (8
// nodes). copyAlt takes only A's subtree A B C D E (5). copySingle takes A alone (1). That gives
// start + 8 + 8 + 5 + 1 live nodes.
TEST(MetaTree, ReleaseFreesEveryNodeAndRefusesAttachedOnes) {
    int start = liveNodes();
    metaNodeH tree = parse(L"A { B { C D } E } F { G } H");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(liveNodes(), start + 8);
    metaNodeH chainCopy = nullptr, single = nullptr, one = nullptr;
    api()->copy(tree, &chainCopy);
    api()->copyAlt(tree, &single);
    api()->copySingle(tree, &one);
    EXPECT_EQ(liveNodes(), start + 8 + 8 + 5 + 1);

    // An attached node (or one behind a previous sibling) is refused and stays usable.
    metaNodeH b = firstChild(tree);
    // B is a child of A and F follows A, so both releases return 1 and free nothing, and the count
    // stays at start + 22.
    EXPECT_EQ(api()->release(b), 1u);
    EXPECT_EQ(api()->release(next(tree)), 1u);
    EXPECT_EQ(keyOf(b), L"B");
    EXPECT_EQ(liveNodes(), start + 22);

    // A detached node goes alone with its subtree; a root goes with its siblings.
    metaNodeH out = nullptr;
    // Once detached, B goes together with its children C and D, so 22 - 3 leaves start + 19.
    ASSERT_EQ(api()->detach(b, &out), 0u);
    EXPECT_EQ(out, b);
    EXPECT_EQ(api()->release(b), 0u);
    EXPECT_EQ(liveNodes(), start + 19);
    // Each of the four heads frees its whole chain: the tree's remaining five nodes and the
    // copies' 8, 5 and 1. That brings the count back to start.
    for (metaNodeH n : {tree, chainCopy, single, one}) EXPECT_EQ(api()->release(n), 0u);
    EXPECT_EQ(liveNodes(), start);
}

// Each edit runs on a fresh fixture, so no edit sees what another did, and the fixture's
// destructor frees whatever the edit left.
TEST(MetaTree, EveryKindOfEditChangesTheStamp) {
    struct {
        const char* name;
        std::function<unsigned(fixtureS&)> edit;
    } edits[] = {
        {"setKey", [](fixtureS& f) { cellC k(L"Z"); return api()->setKey(f.a, k); }},
        {"setInt", [](fixtureS& f) { return api()->setInt(f.a, 3); }},
        {"setDouble", [](fixtureS& f) { return api()->setDouble(f.a, 3.5); }},
        {"setString", [](fixtureS& f) { cellC s(L"s"); return api()->setString(f.a, s); }},
        {"setRaw", [](fixtureS& f) { return api()->setRaw(f.a, 7); }},
        {"copyValue", [](fixtureS& f) { return api()->copyValue(f.a, f.c); }},
        {"insertFirst", [](fixtureS& f) { return api()->insertFirst(f.free1, f.b); }},
        {"chainAfter", [](fixtureS& f) { return api()->chainAfter(f.free1, f.free2); }},
        {"insertAfter", [](fixtureS& f) { return api()->insertAfter(f.free1, f.a); }},
        {"insertBefore", [](fixtureS& f) { return api()->insertBefore(f.free1, f.a); }},
        {"append", [](fixtureS& f) { return api()->append(f.free1, f.root); }},
        {"detach", [](fixtureS& f) { return api()->detach(f.c, &f.detached); }},
        {"clear", [](fixtureS& f) { return api()->clear(f.b); }},
        {"release", [](fixtureS& f) { unsigned r = api()->release(f.free1); f.free1 = nullptr; return r; }},
        {"newChildAt", [](fixtureS& f) { cellC k(L"N"); metaNodeH o = nullptr; return api()->newChildAt(f.root, k, 1, &o); }},
    };
    for (auto& e : edits) {
        SCOPED_TRACE(e.name);
        fixtureS f;
        // The fixture is built before the stamp is read, so only the edit itself can move it. The
        // edit must also succeed by returning 0.
        uint32_t before = stamp();
        EXPECT_EQ(e.edit(f), 0u);
        EXPECT_NE(stamp(), before);
    }

    // Reading, making unattached nodes, copying and writing change nothing.
    fixtureS f;
    // This fixture's nodes are only read, copied, made unattached or written out, and the stamp
    // must come through unchanged.
    uint32_t before = stamp();
    metaNodeH copied = nullptr, made = nullptr;
    api()->copy(f.root, &copied);
    api()->newNode(&made);
    metaNodeH parsed = parse(L"Q { 1 }");
    writeText(f.root);
    childKeys(f.root);
    EXPECT_EQ(stamp(), before);
    // These three nodes are unattached, so they are freed here; the fixture frees its own tree.
    for (metaNodeH n : {copied, made, parsed}) release(n);
}

TEST(MetaTree, CopyTakesTheFollowingSiblingsAndCopyAltOnlyTheNode) {
    // P's children are A (holding X), B and C, with Y under C and Z under Y.
    metaNodeH chain = parse(L"P { A { X } B C { Y { Z } } } ");
    ASSERT_NE(chain, nullptr);
    metaNodeH a = firstChild(chain);
    int copies = counter(TM_TEST_COPY_CALLS);

    metaNodeH withSiblings = nullptr, alone = nullptr;
    ASSERT_EQ(api()->copy(a, &withSiblings), 0u);
    ASSERT_EQ(api()->copyAlt(a, &alone), 0u);
    // The counter rises once per copy call, not once per node. The two calls copied A X B C Y Z
    // and then A X, eight nodes in all, yet the counter goes up by only 2.
    EXPECT_EQ(counter(TM_TEST_COPY_CALLS), copies + 2);

    EXPECT_EQ(chainKeys(withSiblings), L"A B C");
    // The copy's head is unattached even though A sits under P.
    EXPECT_EQ(parentOf(withSiblings), nullptr);
    EXPECT_EQ(compareChains(a, withSiblings), 0);
    EXPECT_EQ(chainKeys(alone), L"A");
    EXPECT_EQ(childKeys(alone), L"X");
    EXPECT_EQ(compareTrees(a, alone), 0);

    // Copies are deep and independent, keep IDs and get their own node numbers.
    metaNodeH c = next(next(a));
    metaNodeH cCopy = next(next(withSiblings));
    metaNodeH z = firstChild(firstChild(c));
    metaNodeH zCopy = firstChild(firstChild(cCopy));
    ASSERT_NE(zCopy, nullptr);
    EXPECT_NE(zCopy, z);
    EXPECT_EQ(parentOf(parentOf(zCopy)), cCopy);
    // For a head, a later sibling and a grandchild alike, the persistent ID is nonzero and carried
    // into the copy, while the node number differs.
    for (auto pair : {std::make_pair(a, withSiblings), std::make_pair(c, cCopy), std::make_pair(z, zCopy)}) {
        EXPECT_NE(idOf(pair.first), 0u);
        EXPECT_EQ(idOf(pair.first), idOf(pair.second));
        EXPECT_NE(numberOf(pair.first), numberOf(pair.second));
    }
    // Renaming the copy's Z must leave the original Z unchanged, so the copy shares no nodes with
    // the original.
    cellC k(L"CHANGED");
    api()->setKey(zCopy, k);
    EXPECT_EQ(keyOf(z), L"Z");

    // copySingle takes C without Y and Z, but C keeps its ID.
    metaNodeH one = nullptr;
    ASSERT_EQ(api()->copySingle(c, &one), 0u);
    EXPECT_EQ(keyOf(one), L"C");
    EXPECT_EQ(firstChild(one), nullptr);
    EXPECT_EQ(idOf(one), idOf(c));
    for (metaNodeH n : {withSiblings, alone, one, chain}) release(n);
}

// The seen set must accept each number exactly once across all three rounds, even though each
// round's nodes are released before the next round's are made.
TEST(MetaTree, NodeNumbersAreUniqueAndNeverReused) {
    std::set<int32_t> seen;
    for (int round = 0; round < 3; ++round) {
        metaNodeH tree = parse(L"A { B C D } E");
        std::vector<metaNodeH> nodes;
        for (int i = 0; i < 50; ++i) nodes.push_back(keyNode(L"N"));
        metaNodeH copied = nullptr;
        api()->copy(tree, &copied);
        for (metaNodeH n : nodes) EXPECT_TRUE(seen.insert(numberOf(n)).second);
        for (metaNodeH root : {tree, copied}) {
            // Two levels cover this tree: the roots A and E, plus A's children B, C and D. That is
            // five nodes in the tree and five in its copy.
            for (metaNodeH n = root; n; n = next(n)) {
                EXPECT_TRUE(seen.insert(numberOf(n)).second);
                for (metaNodeH ch = firstChild(n); ch; ch = next(ch)) EXPECT_TRUE(seen.insert(numberOf(ch)).second);
            }
        }
        for (metaNodeH n : nodes) release(n);
        release(tree);
        release(copied);
    }
    // Each round numbers 50 single nodes plus five in the tree and five in its copy, 60 in all, so
    // three rounds give 180 distinct numbers.
    EXPECT_EQ(seen.size(), size_t(3 * (50 + 2 * 5)));
}

TEST(MetaTree, PositionsCountsAndNewChildren) {
    metaNodeH root = parse(L"R { A B C }");
    metaNodeH a = firstChild(root);
    struct {
        int index;
        const wchar_t* key;
    } nthCases[] = {{0, L"A"}, {2, L"C"}, {3, nullptr}, {-1, nullptr}, {100, nullptr}};
    for (const auto& c : nthCases) {
        // out is preset to a non-null value, so a missing node is seen to be written as null
        // rather than left alone.
        metaNodeH out = reinterpret_cast<metaNodeH>(1);
        // nth counts from a along its siblings. 0 gives A and 2 gives C, while 3, -1 and 100 give
        // no node even though the call still returns 0.
        EXPECT_EQ(api()->nth(a, c.index, &out), 0u);
        if (c.key) {
            EXPECT_EQ(keyOf(out), c.key) << c.index;
        } else {
            EXPECT_EQ(out, nullptr) << c.index;
        }
    }
    int count = -1;
    // countFrom counts the node and its following siblings: 3 from A, 2 from B and 0 for null.
    api()->countFrom(a, &count);
    EXPECT_EQ(count, 3);
    api()->countFrom(next(a), &count);
    EXPECT_EQ(count, 2);
    api()->countFrom(nullptr, &count);
    EXPECT_EQ(count, 0);

    struct {
        int position;
        const wchar_t* key;
        const wchar_t* children;
    } childCases[] = {{-1, L"E1", L"A B C E1"}, {0, L"F", L"F A B C E1"}, {2, L"M", L"F A M B C E1"},
                      {6, L"E2", L"F A M B C E1 E2"}, {99, L"E3", L"F A M B C E1 E2 E3"}};
    // Each case runs on the children the previous case left. -1 appends; 0 puts F first; 2 puts M
    // before B, the third child of F A B C E1. Both 6 (equal to the six children) and 99 (past
    // them) append.
    for (const auto& c : childCases) {
        cellC k(c.key);
        metaNodeH made = nullptr;
        ASSERT_EQ(api()->newChildAt(root, k, c.position, &made), 0u);
        EXPECT_EQ(keyOf(made), c.key);
        EXPECT_EQ(parentOf(made), root);
        EXPECT_EQ(childKeys(root), c.children);
    }
    metaNodeH last = nullptr;
    api()->getLastChild(root, &last);
    EXPECT_EQ(keyOf(last), L"E3");
    cellC k(L"BAD");
    // -2 is refused with 1; among the cases, -1 is the only negative position accepted.
    EXPECT_EQ(api()->newChildAt(root, k, -2, &last), 1u);
    release(root);
}

TEST(MetaTree, LinkingMovesUnattachedChains) {
    metaNodeH parent = parse(L"P { A B }");
    metaNodeH a = firstChild(parent);
    metaNodeH b = next(a);

    // A chain built node by node, then appended as a whole.
    metaNodeH x = keyNode(L"X"), y = keyNode(L"Y"), z = keyNode(L"Z");
    // insertAfter(y, x) puts Y after X and chainAfter(z, y) puts Z after Y. The result is the
    // unattached chain X Y Z, none of whose members has a parent.
    ASSERT_EQ(api()->insertAfter(y, x), 0u);
    ASSERT_EQ(api()->chainAfter(z, y), 0u);
    EXPECT_EQ(chainKeys(x), L"X Y Z");
    EXPECT_EQ(parentOf(y), nullptr);
    // Appending the head moves the whole chain to the end of P's children and gives each of its
    // nodes the parent P.
    ASSERT_EQ(api()->append(x, parent), 0u);
    EXPECT_EQ(childKeys(parent), L"A B X Y Z");
    EXPECT_EQ(parentOf(z), parent);

    metaNodeH f1 = parse(L"F1 F2");
    // A parsed chain of two goes in whole. insertFirst puts F1 F2 in front, insertBefore puts G1
    // G2 before B, and insertAfter puts H right after B.
    ASSERT_EQ(api()->insertFirst(f1, parent), 0u);
    EXPECT_EQ(childKeys(parent), L"F1 F2 A B X Y Z");
    metaNodeH g1 = parse(L"G1 G2");
    ASSERT_EQ(api()->insertBefore(g1, b), 0u);
    EXPECT_EQ(childKeys(parent), L"F1 F2 A G1 G2 B X Y Z");
    metaNodeH h = keyNode(L"H");
    ASSERT_EQ(api()->insertAfter(h, b), 0u);
    EXPECT_EQ(childKeys(parent), L"F1 F2 A G1 G2 B H X Y Z");

    // The middle of an unattached chain takes its followers; the head keeps the rest.
    metaNodeH loose = parse(L"L1 L2 L3");
    metaNodeH l2 = next(loose);
    // append(l2, a) cuts the loose chain at L2: L2 and L3 become A's children and L1 is left on
    // its own.
    ASSERT_EQ(api()->append(l2, a), 0u);
    EXPECT_EQ(chainKeys(loose), L"L1");
    EXPECT_EQ(childKeys(a), L"L2 L3");

    // Detach takes the node alone and closes the gap.
    metaNodeH out = nullptr;
    // Only B leaves, so H moves up next to G2, and B keeps neither a parent nor a next sibling.
    ASSERT_EQ(api()->detach(b, &out), 0u);
    EXPECT_EQ(childKeys(parent), L"F1 F2 A G1 G2 H X Y Z");
    EXPECT_EQ(parentOf(b), nullptr);
    EXPECT_EQ(next(b), nullptr);

    // Refused: an attached node, a target inside the moving chain, the node itself.
    std::wstring before = writeText(parent);
    // Each of these returns 1. H is already attached under P. append(parent, a) would move P's
    // chain under its own child A. insertAfter(b, b) names one node twice. Inserting Q1's chain
    // after Q2 would put the chain inside itself.
    EXPECT_EQ(api()->append(h, a), 1u);
    EXPECT_EQ(api()->append(parent, a), 1u);
    EXPECT_EQ(api()->insertAfter(b, b), 1u);
    metaNodeH pair = parse(L"Q1 Q2");
    EXPECT_EQ(api()->insertAfter(pair, next(pair)), 1u);
    EXPECT_EQ(writeText(parent), before);
    EXPECT_EQ(chainKeys(pair), L"Q1 Q2");
    // b was detached and pair stays unattached, so each is freed by itself, along with parent and
    // loose.
    for (metaNodeH n : {parent, loose, b, pair}) release(n);
}

TEST(MetaTree, ValuesKeysAndVariants) {
    metaNodeH n = nullptr;
    // A node made from the int 7 reads back as the double 7.0. Asked for a string or a key it does
    // not have, the call returns 1 and leaves the cell's text unchanged.
    api()->newIntNode(7, &n);
    bool has = false;
    api()->hasNumber(n, &has);
    EXPECT_TRUE(has);
    double d = 0;
    EXPECT_EQ(api()->getDouble(n, &d), 0u);
    EXPECT_EQ(d, 7.0);
    cellC wrong(L"untouched");
    EXPECT_EQ(api()->getString(n, wrong), 1u);
    EXPECT_EQ(wrong.text(), L"untouched");
    EXPECT_EQ(api()->getKey(n, wrong), 1u);

    // setKey with an empty text takes the key away; copyValue leaves the key alone.
    metaNodeH keyed = nullptr;
    api()->newKeyNodeA("VAL", &keyed);
    EXPECT_EQ(keyOf(keyed), L"VAL");
    // copyValue copies the second node's value into the first, so keyed gets 7 while its key VAL
    // stays.
    ASSERT_EQ(api()->copyValue(keyed, n), 0u);
    EXPECT_EQ(keyOf(keyed), L"VAL");
    api()->getDouble(keyed, &d);
    EXPECT_EQ(d, 7.0);
    cellC empty(L"");
    api()->setKey(keyed, empty);
    api()->hasKey(keyed, &has);
    EXPECT_FALSE(has);

    // getVariant: raw as the 64-bit kind, number as double, string as string, none as empty.
    mzIVariantService* v = variants();
    metaNodeH raw = nullptr, str = stringNode(L"text"), none = nullptr;
    api()->newNode(&raw);
    // The raw value fills all 64 bits with the top bit set. Comparing it after a cast back to
    // unsigned therefore checks that no bit was lost.
    api()->setRaw(raw, 0xFEDCBA9876543210ull);
    api()->hasRaw(raw, &has);
    EXPECT_TRUE(has);
    api()->newNode(&none);
    mzVariantCellS cell{nullptr};
    ASSERT_EQ(api()->getVariant(raw, cell), 0u);
    ASSERT_NE(cell.handle, nullptr);
    int64_t i64 = 0;
    EXPECT_EQ(v->getInt64(cell.handle, &i64), 0u);
    EXPECT_EQ(uint64_t(i64), 0xFEDCBA9876543210ull);
    ASSERT_EQ(api()->getVariant(n, cell), 0u);
    EXPECT_EQ(v->getDouble(cell.handle, &d), 0u);
    EXPECT_EQ(d, 7.0);
    ASSERT_EQ(api()->getVariant(str, cell), 0u);
    cellC s;
    EXPECT_EQ(v->getString(cell.handle, &s.cell), 0u);
    EXPECT_EQ(s.text(), L"text");
    ASSERT_EQ(api()->getVariant(none, cell), 0u);
    int kind = -1;
    // A node with no value gives a variant of kind 0.
    v->kind(cell.handle, &kind);
    EXPECT_EQ(kind, 0);
    v->release(&cell.handle);

    // clear removes children and value, keeps the key.
    metaNodeH tree = parse(L"K = \"v\" { A B { C } }");
    // Of the tree's four nodes, only A, B and C go, so the count falls by 3.
    int live = liveNodes();
    ASSERT_EQ(api()->clear(tree), 0u);
    EXPECT_EQ(liveNodes(), live - 3);
    EXPECT_EQ(firstChild(tree), nullptr);
    api()->hasString(tree, &has);
    EXPECT_FALSE(has);
    EXPECT_EQ(keyOf(tree), L"K");
    for (metaNodeH x : {n, keyed, raw, str, none, tree}) release(x);
}

TEST(MetaTree, DeepTreesBuiltInMemoryAreSafeEverywhere) {
    // The loop builds 30000 levels of N, each the only child of the next, with LEAF at the bottom
    // and top as the outermost node.
    const int depth = 30000;
    int start = liveNodes();
    metaNodeH top = keyNode(L"LEAF");
    for (int i = 0; i < depth; ++i) {
        metaNodeH up = keyNode(L"N");
        ASSERT_EQ(api()->append(top, up), 0u);
        top = up;
    }
    metaNodeH copied = nullptr;
    // The copy, both comparisons and the written text all have to get through all 30001 levels.
    ASSERT_EQ(api()->copyAlt(top, &copied), 0u);
    EXPECT_EQ(compareTrees(top, copied), 0);
    EXPECT_EQ(compareChains(top, copied), 0);
    std::wstring text = writeText(top);
    EXPECT_GT(text.size(), size_t(depth));
    EXPECT_FALSE(valueText(top).empty());
    // Deeper than the reader's limit: its own text does not parse back.
    EXPECT_EQ(parse(text), nullptr);
    cellC k(L"M");
    // Only the deepest node of the copy is renamed, so a nonzero result shows the comparison
    // reached the bottom.
    metaNodeH deepest = copied;
    while (firstChild(deepest)) deepest = firstChild(deepest);
    api()->setKey(deepest, k);
    EXPECT_NE(compareTrees(top, copied), 0);
    release(copied);
    release(top);
    // Releasing each head frees all 30001 nodes under it, which brings the count back to start.
    EXPECT_EQ(liveNodes(), start);
}

// Nodes and their keys are shared by every thread: trees built, edited and
// released on several threads at once keep each node's own key and value,
// keys made on different threads are the same key, and every node is freed.
TEST(MetaTree, TreesOfSeveralThreadsAtOnceKeepTheirNodesKeysAndValues) {
    // Six threads each build 60 trees of 150 children.
    const int threads = 6, rounds = 60, children = 150;
    int start = liveNodes();
    std::atomic<int> faults{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                // Children alternate keys. Odd positions take one of K0 to K6, shared by all
                // threads; even positions take R<thread>_<round>, which no other thread or round
                // uses.
                metaNodeH root = keyNode(L"T" + std::to_wstring(t));
                for (int i = 0; i < children; ++i) {
                    // Keys shared by all threads, and keys of this round alone.
                    metaNodeH child = keyNode(i % 2 ? L"K" + std::to_wstring(i % 7)
                                                    : L"R" + std::to_wstring(t) + L"_" + std::to_wstring(r));
                    // Each child gets one double node as its child, encoding thread, round and
                    // position. For example, t = 2, r = 5 and i = 7 give 205007. Because i stays
                    // under 1000 and r under 100, no two children share a value.
                    api()->append(doubleNode(double(t * 100000 + r * 1000 + i)), child);
                    api()->append(child, root);
                }
                // Workers count faults in an atomic instead of asserting, and the main thread
                // checks the total after every worker has joined.
                int i = 0;
                for (metaNodeH c = firstChild(root); c; c = next(c), ++i) {
                    std::wstring want = i % 2 ? L"K" + std::to_wstring(i % 7)
                                              : L"R" + std::to_wstring(t) + L"_" + std::to_wstring(r);
                    double value = -1;
                    api()->getDouble(firstChild(c), &value);
                    if (keyOf(c) != want || value != double(t * 100000 + r * 1000 + i)) ++faults;
                }
                if (i != children) ++faults;
                // Child 3 has the key K3 (3 is odd and 3 % 7 = 3), so the query over root's
                // children must find a K3 node.
                metaNodeH pattern = keyNode(L"K3");
                metaNodeH found = nullptr;
                api()->query(pattern, firstChild(root), 1, &found);
                if (!found || keyOf(found) != L"K3") ++faults;
                release(pattern);
                // Releasing the root frees its 150 children and their value nodes, so the count
                // returns to start once all threads are done.
                release(root);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(liveNodes(), start);
}

TEST(MetaTree, NullAndForeignArgumentsFailWithoutHarm) {
    // out starts non-null so the test sees each failing getter write null into it.
    metaNodeH out = reinterpret_cast<metaNodeH>(1);
    EXPECT_EQ(api()->getFirstChild(nullptr, &out), 1u);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<metaNodeH>(1);
    EXPECT_EQ(api()->getNext(nullptr, &out), 1u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(api()->release(nullptr), 1u);
    EXPECT_EQ(api()->append(nullptr, nullptr), 1u);
    bool has = true;
    EXPECT_EQ(api()->hasKey(nullptr, &has), 1u);
    EXPECT_FALSE(has);

    // A block that is not a node of the library is recognised and refused.
    alignas(16) unsigned char notANode[256] = {0};
    // The zero-filled block was never made by the library. release, getParent and compare must
    // each return 1, and compare must leave r at 5.
    auto foreign = reinterpret_cast<metaNodeH>(notANode);
    EXPECT_EQ(api()->release(foreign), 1u);
    EXPECT_EQ(api()->getParent(foreign, &out), 1u);
    int r = 5;
    metaNodeH real = keyNode(L"A");
    EXPECT_EQ(api()->compare(real, foreign, 1, &r), 1u);
    EXPECT_EQ(r, 5);
    release(real);
}
