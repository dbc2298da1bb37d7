/*
 * Builds a snapshot index of one tree and answers queries from it, and also searches the live tree
 * by ID without any index. rebuild collects the nodes in pre-order into nodes_ and records each
 * node's ID in ids_. It then Shell-sorts two lists of positions: one by node address, and one for
 * the nodes with a non-zero ID, by ID. positionOf and findById answer by a halving search on those
 * lists and then check the candidate for equality, while nodeAt reads nodes_ directly. Every query
 * calls rebuild first, so the first query after setRoot builds the index; searchId and its two
 * wrappers keep no state.
 */
#include "metaNodeIndex.h"

#include <vector>

void metaNodeIndexC::setRoot(metaTreePtrT node) {
    root_ = node;
    // -1 marks the index as unbuilt so that the next query of any kind builds it; resizing to 0
    // keeps the allocated pages.
    stamp_ = -1;
    nodes_.resize(0);
    byAddress_.resize(0);
    byId_.resize(0);
    ids_.resize(0);
}

void metaNodeIndexC::rebuild(int force) {
    if (!root_) return;
    // Without force, an index built once is trusted even if the tree has changed since.
    if (!force && stamp_ != -1) return;
    uint32_t stamp = metaTreeGetStamp();
    // stamp_ is 64-bit, so its -1 cannot equal any 32-bit stamp; an unchanged stamp skips the
    // rebuild.
    if (stamp_ != -1 && uint32_t(stamp_) == stamp) return;

    collect();
    uint64_t count = nodes_.size();
    byAddress_.resize(count);
    ids_.resize(count);
    // Only nodes with a non-zero ID enter byId_, so byId_ is refilled by pushing rather than
    // resized like the others.
    byId_.resize(0);
    for (uint64_t i = 0; i < count; ++i) {
        byAddress_[i] = int32_t(i);
        ids_[i] = metaTreeGetId(nodes_[i]);
        if (ids_[i] != 0) byId_.pushBack(int32_t(i));
    }
    // The lists hold positions, not nodes, and are sorted by a key read through nodes_ or ids_;
    // nodes_ itself stays in walk order for nodeAt.
    shellSort(byAddress_, [this](int32_t p) { return uint64_t(uintptr_t(nodes_[uint64_t(p)].node())); });
    shellSort(byId_, [this](int32_t p) { return ids_[uint64_t(p)]; });
    stamp_ = int64_t(metaTreeGetStamp());
}

// Document order from the root over the root's sibling chain.
void metaNodeIndexC::collect() {
    nodes_.resize(0);
    metaTreeWalkPreOrder(root_, false, [this](metaTreePtrT node) {
        nodes_.pushBack(node);
        return false;
    });
}

template <class KeyF>
void metaNodeIndexC::shellSort(positionsT& a, KeyF key) {
    int64_t n = int64_t(a.size());
    blockArrayT<int, 8> gaps = shellGaps(int(n));
    for (uint64_t g = 0; g < gaps.size(); ++g) {
        int64_t h = gaps[g];
        // Each pass is an insertion sort over entries h apart, shifting larger keys right; the
        // last gap is always 1, which leaves the list fully sorted.
        for (int64_t j = h; j < n; ++j) {
            int32_t v = a[uint64_t(j)];
            uint64_t keyV = key(v);
            int64_t k = j;
            while (k >= h && keyV < key(a[uint64_t(k - h)])) {
                a[uint64_t(k)] = a[uint64_t(k - h)];
                k -= h;
            }
            a[uint64_t(k)] = v;
        }
    }
}

blockArrayT<int, 8> metaNodeIndexC::shellGaps(int n) {
    blockArrayT<int, 8> gaps;
    int h = 1;
    // For example, n = 100 gives n / 9 = 11, so h grows 4 then 13 and the gaps are 13, 4, 1; any n
    // below 18 gets only the gap 1.
    if (n / 9 >= 2) {
        h = 4;
        while (h < n / 9) h = 3 * h + 1;
    }
    for (; h > 0; h /= 3) gaps.pushBack(h);
    return gaps;
}

template <class KeyF>
int64_t metaNodeIndexC::halve(const positionsT& a, uint64_t wanted, KeyF key) {
    int64_t n = int64_t(a.size());
    if (n == 0) return -1;
    int64_t lo = 0, hi = n;
    for (;;) {
        int64_t mid = (lo + hi) / 2;
        uint64_t atMid = key(a[uint64_t(mid)]);
        // A key equal to wanted returns at once; otherwise the range [lo, hi) is halved toward
        // wanted.
        if (wanted >= atMid) {
            if (atMid >= wanted) return mid;
            lo = mid;
        } else {
            hi = mid;
        }
        // Once the range has narrowed to one entry without a match, that nearest entry is
        // returned. For keys 10, 20, 30 and wanted 25: mid 1 (20) sets lo 1, then mid 2 (30) sets
        // hi 2, and entry 1 is returned, which the caller then rejects.
        if (hi - lo <= 1) return (lo + hi) / 2;
    }
}

int metaNodeIndexC::positionOf(metaTreePtrT node, int force) {
    rebuild(force);
    if (!node) return 0;
    uint64_t address = uint64_t(uintptr_t(node.node()));
    int64_t entry =
        halve(byAddress_, address, [this](int32_t p) { return uint64_t(uintptr_t(nodes_[uint64_t(p)].node())); });
    if (entry < 0) return 0;
    int32_t position = byAddress_[uint64_t(entry)];
    // The halving search only gives a candidate, so the node at it is compared; positions are
    // stored 0-based and reported 1-based.
    return nodes_[uint64_t(position)] == node ? position + 1 : 0;
}

metaTreePtrT metaNodeIndexC::findById(uint64_t id, int force) {
    rebuild(force);
    if (id == 0) return metaTreePtrT();
    int64_t entry = halve(byId_, id, [this](int32_t p) { return ids_[uint64_t(p)]; });
    if (entry < 0) return metaTreePtrT();
    int32_t position = byId_[uint64_t(entry)];
    return ids_[uint64_t(position)] == id ? nodes_[uint64_t(position)] : metaTreePtrT();
}

metaTreePtrT metaNodeIndexC::nodeAt(int position, int force) {
    rebuild(force);
    if (position < 1 || uint64_t(position) > nodes_.size()) return metaTreePtrT();
    return nodes_[uint64_t(position - 1)];
}

// ---------------------------------------------------------------------------
// The search by ID around a node.

namespace {

// Pre-order over first's chain and the subtrees below it, first's level
// being depth; nothing deeper than high is visited.
metaTreePtrT searchBelow(metaTreePtrT first, int depth, int high, uint64_t id) {
    if (depth > high) return metaTreePtrT();
    // A null entry means the chain at that level is used up.
    std::vector<metaTreePtrT> stack;  // the node being tested at each level
    stack.push_back(first);
    while (!stack.empty()) {
        metaTreePtrT node = stack.back();
        if (!node) {
            stack.pop_back();
            // The level is popped and the parent level moves on to its next sibling, so this is a
            // pre-order walk without recursion.
            if (!stack.empty()) stack.back() = stack.back().getNext();
            continue;
        }
        if (metaTreeGetId(node) == id) return node;
        int level = depth + int(stack.size()) - 1;
        // level is this node's depth; children are entered only while it is below high, so a node
        // at high is tested but its subtree is not.
        metaTreePtrT child = level < high ? node.getFirstChild() : metaTreePtrT();
        if (child)
            stack.push_back(child);
        else
            stack.back() = node.getNext();
    }
    return metaTreePtrT();
}

}  // namespace

metaTreePtrT metaNodeIndexC::searchId(metaTreePtrT start, int low, int high, uint64_t id, metaTreePtrT skip) {
    metaTreePtrT node = start;
    int depth = 0;
    while (node) {
        // depth starts at 0 and falls by one per step up, so low is negative for a window that
        // reaches above start.
        if (depth < low || depth > high) return metaTreePtrT();
        for (metaTreePtrT n = node; n; n = n.getNext()) {
            if (metaTreeGetId(n) == id) return n;
            metaTreePtrT child = n.getFirstChild();
            if (child && !(child == skip)) {
                metaTreePtrT found = searchBelow(child, depth + 1, high, id);
                if (found) return found;
            }
        }
        metaTreePtrT parent = node.getParent();
        // The search stops at the top of the tree, or when the parent is the node that was passed
        // in as skip.
        if (!parent || parent == skip) return metaTreePtrT();
        // One level up: the parent's chain, not searching into the node
        // just searched when it is the parent's first child.
        skip = node;
        node = parent;
        --depth;
    }
    return metaTreePtrT();
}

metaTreePtrT metaNodeIndexC::searchIdAround(metaTreePtrT start, int up, int down, uint64_t id) {
    // low is always -|up|: both up = 2 and up = -2 give -2.
    int low = up < 0 ? up : -up;
    return searchId(start, low, down, id, metaTreePtrT());
}

metaTreePtrT metaNodeIndexC::searchIdNear(metaTreePtrT start, uint64_t id, metaTreePtrT skip) {
    // The fixed window [-1000, 1000], with skip passed through.
    return searchId(start, -1000, 1000, id, skip);
}
