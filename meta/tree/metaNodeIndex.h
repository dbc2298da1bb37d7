// The node index: a snapshot of one tree that answers the position of a
// node, the node at a position and the node with an ID quickly.
//
// Positions are 1-based in a depth-first pre-order walk that starts at the
// root and goes on over the root's following siblings. The index holds the
// nodes in walk order and two sorted lists of positions: all positions by
// node address, and the positions of nodes with a non-zero ID by ID.
//
// A query without force builds the index once after each setRoot and then
// trusts it; a forced query rebuilds it whenever the tree stamp has moved.
// The index belongs to one thread and has no lock. Nothing throws: nodes
// outside the index give position 0, positions and IDs without a node give
// null.
//
// Also here: the search by ID around a node, which needs no index.
#pragma once

#include <cstdint>

#include "blockArray.h"
#include "metaTreeApi.h"

class metaNodeIndexC {
public:
    static constexpr unsigned kPage = 65536;

    metaNodeIndexC() = default;
    metaNodeIndexC(const metaNodeIndexC&) = delete;
    metaNodeIndexC& operator=(const metaNodeIndexC&) = delete;

    // Sets the root, marks the index unbuilt and empties it (the pages stay).
    void setRoot(metaTreePtrT node);
    metaTreePtrT root() const { return root_; }

    // Builds the index when it was not built since setRoot, or, with force,
    // when the tree stamp has moved since the last build.
    void rebuild(int force);

    // The node's 1-based position; 0 for null or a node not in the index.
    int positionOf(metaTreePtrT node, int force);
    // The node with the ID; null when none (always for the ID 0).
    metaTreePtrT findById(uint64_t id, int force);
    // The node at the 1-based position; null for positions below 1 or past
    // the end.
    metaTreePtrT nodeAt(int position, int force);
    // The number of nodes indexed at the last build.
    int nodeCount() const { return int(nodes_.size()); }

    // The search by ID within the depth window [-|up|, down] of start, no
    // node skipped.
    static metaTreePtrT searchIdAround(metaTreePtrT start, int up, int down, uint64_t id);
    // The same within [-1000, 1000], skipping the given node.
    static metaTreePtrT searchIdNear(metaTreePtrT start, uint64_t id, metaTreePtrT skip);

    // The search around a node with any window: start and its following
    // siblings with their subtrees down to high levels below, then each
    // ancestor's chain and its other subtrees, up to -low levels above. A
    // node's first child equal to skip is not searched into.
    static metaTreePtrT searchId(metaTreePtrT start, int low, int high, uint64_t id, metaTreePtrT skip);

    // The gaps the Shell sort of n entries uses, largest first.
    static blockArrayT<int, 8> shellGaps(int n);

private:
    typedef blockArrayT<int32_t, kPage> positionsT;

    void collect();
    // Shell sort of the positions by the key of each position.
    template <class KeyF>
    static void shellSort(positionsT& positions, KeyF key);
    // The halving search; the candidate entry, or -1 for an empty array.
    template <class KeyF>
    static int64_t halve(const positionsT& positions, uint64_t wanted, KeyF key);

    blockArrayT<metaTreePtrT, kPage> nodes_;
    positionsT byAddress_;
    positionsT byId_;
    metaTreePtrT root_;
    int64_t stamp_ = -1;  // the tree stamp of the last build; -1: not built since setRoot
    blockArrayT<uint64_t, kPage> ids_;  // the ID of each node at the last build, by position
};
