// Subtree check values: a "MOCRC" node records a CRC-32 of a subtree, so
// that a reader can tell whether the subtree still has the content the
// value was taken from.
//
// The subject is the target of the node's "MOREF" child, or, without one
// or when its target cannot be found, the parent of the "MOCRC" node. The
// value covers a text made of the subject's subtree in pre-order (the
// subject's siblings are never visited): each node's own text as the tree
// service renders it, every number replaced by "VAL", and every node of a
// class with registered custom storage left out with its subtree (so the
// check value node itself and references contribute nothing). So the value
// changes when the structure, a key or a string changes, and stays when
// only numbers change.
//
// "CRCVALUE" holds the CRC as the signed 32-bit integer with the same bits,
// "CRCTYPE" 0. Writing a tree recomputes every check value in it (the copy
// pass), in the source as well as in the copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "metaCustomStorage.h"
#include "metaKeys.h"
#include "metaObjectRef.h"

// CRC-32 of ISO 3309 / ITU-T V.42: reflected polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, final value complemented.
uint32_t metaCrc32(const void* bytes, size_t n);

// Builds the text of a subject and its CRC.
class metaSubtreeCrcC {
public:
    // The text of subject's subtree (subjectOnly 0: and of its following
    // siblings and theirs) and its CRC.
    void compute(metaTreePtrT subject, int subjectOnly);
    // Appends the text of node (and, except at depth 0 with subjectOnly,
    // of its following siblings) with their subtrees.
    void appendNodeText(metaTreePtrT node, int depth);

    const mzComStringC& text() const { return text_; }
    uint32_t crc() const { return crc_; }

private:
    mzComStringC text_;
    uint32_t crc_ = 0;
    int subjectOnly_ = 1;
};

class metaObjectCRCC : public metaObjectCustomStorageC {
public:
    META_VIEW_CONSTRUCTORS(metaObjectCRCC, metaObjectCustomStorageC)
    ~metaObjectCRCC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"MOCRC">(); }

    // The update: recomputes and stores the check value; 1 when stored, 0
    // when the view has no node or no subject was found.
    int beginCopy(metaTreePtrT root) override;
    // Whether the stored "CRCVALUE" (0 when missing) equals the value now.
    bool check() const;

    metaObjectRefC getReference() const;
    bool hasReference() const;
    int getCrcValue(int* found) const;
    void setCrcValue(int value);
    void setCrcType(int type);

    // The subject: the reference's target, else the parent; null when there
    // is neither.
    metaTreePtrT getSubject() const;
};
