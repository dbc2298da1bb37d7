/*
 * Computes CRC-32 check values over a subtree's rendered text and stores or verifies them on a
 * check value node. compute resets the text, walks the subject through appendNodeText, and runs
 * metaCrc32 over the resulting bytes. beginCopy stores a fresh value and check compares a fresh
 * value with the stored one, and both find their subject through getSubject.
 */
#include "metaObjectCRC.h"

#include <string>
#include <vector>

#include "metaObjScalar.h"

uint32_t metaCrc32(const void* bytes, size_t n) {
    // Built once, on the first call, as a function-local static; each entry is the CRC of a single
    // byte value.
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    // With n = 0 the register stays 0xFFFFFFFF, so an empty input gives 0.
    return crc ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// metaSubtreeCrcC

void metaSubtreeCrcC::compute(metaTreePtrT subject, int subjectOnly) {
    // Resetting here lets one object compute several subjects without text carrying over.
    text_ = mzComStringC();
    subjectOnly_ = subjectOnly;
    appendNodeText(subject, 0);
    std::string bytes = text_.toByteString();
    crc_ = metaCrc32(bytes.data(), bytes.size());
}

// Iterative pre-order walk, so deep trees cannot exhaust the call stack.
void metaSubtreeCrcC::appendNodeText(metaTreePtrT node, int depth) {
    if (!node) return;
    // The walk keeps one entry per level: the node to visit next there.
    std::vector<metaTreePtrT> stack{node};
    // Only the starting level at depth 0 is cut to the node alone; at any other depth the node's
    // following siblings are walked too.
    const bool alone = depth == 0 && subjectOnly_;
    while (!stack.empty()) {
        metaTreePtrT n = stack.back();
        // A null entry means that level is exhausted, so the walk resumes at the parent's next
        // sibling.
        if (!n) {
            stack.pop_back();
            continue;
        }
        // The level is advanced before descending, so the sibling comes up once the children are
        // done; for the lone subject the entry becomes null.
        stack.back() = (stack.size() == 1 && alone) ? metaTreePtrT() : n.getNext();
        if (metaTreeHasKey(n) && getCustomStorage(n)) continue;  // left out with its subtree
        if (metaTreeHasNumber(n))
            text_ += "VAL";
        else
            metaTreeAppendText(n, text_);
        // Pushed after advancing, so the child is visited next, which gives pre-order.
        if (metaTreePtrT child = n.getFirstChild()) stack.push_back(child);
    }
}

// ---------------------------------------------------------------------------
// metaObjectCRCC

metaObjectRefC metaObjectCRCC::getReference() const {
    metaObjectC& self = const_cast<metaObjectCRCC&>(*this);
    return metaObjectRefC(self.getOrCreateChild(metaObjectRefC::typeKey()), 0);
}

bool metaObjectCRCC::hasReference() const { return hasChild(metaObjectRefC::typeKey()); }

int metaObjectCRCC::getCrcValue(int* found) const {
    return getTypedProperty<metaObjIntC>(const_cast<metaObjectCRCC&>(*this), "CRCVALUE", found);
}
void metaObjectCRCC::setCrcValue(int value) { setTypedProperty<metaObjIntC>(*this, "CRCVALUE", value); }
void metaObjectCRCC::setCrcType(int type) { setTypedProperty<metaObjIntC>(*this, "CRCTYPE", type); }

metaTreePtrT metaObjectCRCC::getSubject() const {
    if (!isValid()) return metaTreePtrT();
    metaTreePtrT subject;
    // hasReference is checked first because getReference creates a "MOREF" child when none exists.
    if (hasReference()) subject = getReference().getTarget();
    if (!subject) subject = getParent();
    return subject;
}

int metaObjectCRCC::beginCopy(metaTreePtrT) {
    metaTreePtrT subject = getSubject();
    if (!subject) return 0;
    metaSubtreeCrcC text;
    text.compute(subject, 1);
    setCrcType(0);
    // Same bits as signed: a CRC of 0xFFFFFFFF is stored as -1.
    setCrcValue(int(int32_t(text.crc())));
    return 1;
}

bool metaObjectCRCC::check() const {
    metaTreePtrT subject = getSubject();
    if (!subject) return false;
    metaSubtreeCrcC text;
    text.compute(subject, 1);
    return getCrcValue(nullptr) == int(int32_t(text.crc()));
}
