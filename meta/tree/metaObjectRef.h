// Node references: a "MOREF" node points at another node of the same tree.
//
// Its one child "REFTRGPTR" is a binary value (code 0). In memory it holds
// the target's node ID as 8 bytes (unsigned, little-endian; 0 = no target).
// In a written tree it holds the target's 1-based position in the pre-order
// walk of the written tree instead, as 4 bytes (signed, little-endian; 0 =
// no target). The custom-storage passes switch between the two forms: the
// copy pass before writing turns IDs into positions in the written copy
// (the source keeps its IDs), the in-place pass after reading turns
// positions back into IDs.
//
// Positions written name the same nodes in the tree read back because the
// copy has the source's pre-order shape: before positions are taken, every
// reference of the source is brought into the form the copy gets (its
// "REFTRGPTR" exactly "CODE", "SIZE" and "DATA" with one value each).
//
// When reading, a position below 1 or past the end of the tree, and a
// position naming a node inside a reference's stored value (which the pass
// itself rewrites), resolve to no target.
//
// Each thread keeps its own pass state (the pass root and a node index of
// it), so passes on different threads share nothing.
#pragma once

#include <cstdint>

#include "metaCustomStorage.h"
#include "metaKeys.h"
#include "metaObjBinData.h"

// The stored value of a reference.
class mRefTargetPtrC : public metaObjBinDataC {
public:
    META_VIEW_CONSTRUCTORS(mRefTargetPtrC, metaObjBinDataC)
    static const mzComStringC& typeKey() { return metaKeyOnce<"REFTRGPTR">(); }
};

class m2dShapeBaseC;

class metaObjectRefC : public metaObjectCustomStorageC {
public:
    META_VIEW_CONSTRUCTORS(metaObjectRefC, metaObjectCustomStorageC)
    ~metaObjectRefC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"MOREF">(); }

    // The node with the stored ID within 1000 levels up and down of the
    // reference (its own chain and subtrees, then ever higher ancestors);
    // null when none is found or the ID is 0.
    metaTreePtrT getTarget() const;
    // The same search within the window [-|up|, down].
    metaTreePtrT findTarget(int up, int down) const;
    // The target as a non-owning 2D shape view; empty when not found.
    // Defined with the 2D shapes (m2dShapes.cpp).
    m2dShapeBaseC getTargetShape() const;
    // Stores the node's ID (0 for a null node).
    void setTarget(metaTreePtrT node);
    // The 4-byte form; 0 when missing or unreadable.
    int getPosition() const;
    void setPosition(int position);
    // The "REFTRGPTR" child, found or created.
    mRefTargetPtrC getTargetPtr() const;

    // The pass operations.
    int resolve(metaTreePtrT root) override;
    metaTreePtrT copyFor(metaTreePtrT root) override;
    int beginCopy(metaTreePtrT root) override;
    int beginResolve(metaTreePtrT root) override;

    // Whether the reference's stored value has exactly the shape that
    // writing a value gives it.
    bool hasCanonicalValue() const;

private:
    uint64_t storedId() const;
};

// The thread slot of the reference passes' per-thread state; allocated when
// the library loads.
unsigned metaReferencePassSlot();
