// The variant list service of the core library stand-in. A handle is a
// pointer to a heap list of variant handles of the variant service, owned by
// the list; a null element is the empty value. Elements go in and out as
// copies. Lists hold at most kMaxElements elements, so that a size from bad
// data fails instead of exhausting the memory.
#include "services.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace teskcore {

namespace {

// 1u << 24 is 16,777,216, so a list can hold at most 16,777,216 handles, and any request past that
// fails at once.
constexpr unsigned kMaxElements = 1u << 24;

mzIVariantService* variants() { return theVariantService(); }

struct tcList {
    std::vector<mzVarH> elements;

    // Each list passes +1 to countValue under the variantlist kind when built and -1 when
    // destroyed, so every list is counted exactly once while it exists.
    tcList() { countValue(valueKindE::variantlist, 1); }
    tcList(const tcList&) = delete;
    tcList& operator=(const tcList&) = delete;
    ~tcList() {
        releaseAll(elements);
        countValue(valueKindE::variantlist, -1);
    }

    // This is used both on a list's own elements and on temporary vectors of copies. Null handles
    // are skipped, since they stand for the empty value and own nothing.
    static void releaseAll(std::vector<mzVarH>& handles) {
        for (mzVarH& h : handles)
            if (h) variants()->release(&h);
        handles.clear();
    }
};

tcList* list(mzVarArrH h) { return static_cast<tcList*>(h); }

// A copy of a value as a new handle, null for a null source (the empty
// value); false when the copy could not be made.
bool copyHandle(mzVarH source, mzVarH* out) {
    *out = nullptr;
    // A null source succeeds without calling the variant service, so an empty element copies as
    // another null.
    return !source || variants()->createCopy(source, out) == 0;
}

// Copies of all elements; false (nothing kept) when one could not be made.
bool copyElements(const tcList* source, std::vector<mzVarH>& out) {
    out.clear();
    // A null list handle copies as an empty list rather than failing.
    if (!source) return true;
    // Both reserve and push_back can throw. Each copy made so far is released before false is
    // returned, so callers never receive a partial set.
    try {
        out.reserve(source->elements.size());
        for (mzVarH element : source->elements) {
            mzVarH copy = nullptr;
            if (!copyHandle(element, &copy)) {
                tcList::releaseAll(out);
                return false;
            }
            out.push_back(copy);
        }
    } catch (const std::bad_alloc&) {
        tcList::releaseAll(out);
        return false;
    }
    return true;
}

// Negative indexes are rejected before the size_t cast; otherwise -1 would wrap to a huge value.
bool validIndex(const tcList* l, int index) { return index >= 0 && size_t(index) < l->elements.size(); }

// Inserts a copy of the cell's value before position; false on failure.
bool insertCopy(tcList* l, size_t position, const mzVariantCellS* value) {
    // A position equal to the size appends to the end. A null cell fails, while a cell whose
    // handle is null inserts the empty value.
    if (!value || position > l->elements.size() || l->elements.size() >= kMaxElements) return false;
    mzVarH copy = nullptr;
    if (!copyHandle(value->handle, &copy)) return false;
    try {
        l->elements.insert(l->elements.begin() + std::ptrdiff_t(position), copy);
    } catch (const std::bad_alloc&) {
        // The copy is not yet owned by the list when insert throws, so it has to be released here.
        if (copy) variants()->release(&copy);
        return false;
    }
    return true;
}

struct variantArrayService final : staticServiceT<mzIVariantArrayService> {
    variantArrayService() : staticServiceT("mzIVariantArrayService") {}

    unsigned createEmpty(mzVarArrH* out) override {
        if (!out) return 1;
        *out = new tcList;
        return 0;
    }
    // The copies are built before the new list exists, so a failed copy leaves no new list behind.
    unsigned createCopy(mzVarArrH source, mzVarArrH* out) override {
        if (!out) return 1;
        std::vector<mzVarH> copies;
        if (!copyElements(list(source), copies)) return 1;
        tcList* l = new tcList;
        l->elements.swap(copies);
        *out = l;
        return 0;
    }
    // A null *handle deletes nothing and still returns 0.
    unsigned release(mzVarArrH* handle) override {
        if (!handle) return 1;
        tcList* l = list(*handle);
        *handle = nullptr;
        delete l;
        return 0;
    }
    unsigned assign(mzVarArrH target, mzVarArrH source) override {
        if (!target) return 1;
        // Copies of the source are made before the target changes, so a failed copy leaves the
        // target as it was.
        if (target == source) return 0;
        std::vector<mzVarH> copies;
        if (!copyElements(list(source), copies)) return 1;
        list(target)->elements.swap(copies);
        tcList::releaseAll(copies);  // the old elements, after the list holds the new ones
        return 0;
    }
    // Shrinking releases trailing handles from the back, and growing fills with nulls. For
    // example, going from 5 to 3 releases elements 4 and 3, and going from 3 to 5 adds two empty
    // values.
    unsigned setSize(mzVarArrH h, unsigned size) override {
        if (!h || size > kMaxElements) return 1;
        std::vector<mzVarH>& elements = list(h)->elements;
        while (elements.size() > size) {
            mzVarH last = elements.back();
            elements.pop_back();
            if (last) variants()->release(&last);
        }
        try {
            elements.resize(size, nullptr);
        } catch (const std::bad_alloc&) {
            return 1;
        }
        return 0;
    }
    unsigned getElement(mzVarArrH h, int index, mzVarH* out) override {
        if (!h || !out || !validIndex(list(h), index)) return 1;
        // The caller receives and owns a fresh copy, never the stored handle.
        return variants()->createCopy(list(h)->elements[size_t(index)], out);
    }
    unsigned setElement(mzVarArrH h, int index, mzVarH value) override {
        if (!h || !validIndex(list(h), index)) return 1;
        // An occupied slot is overwritten in place through the variant service's assign, while an
        // empty slot receives a new copy.
        mzVarH& element = list(h)->elements[size_t(index)];
        if (element) return variants()->assign(element, value);
        return variants()->createCopy(value, &element);
    }
    unsigned size(mzVarArrH h, unsigned* out) override {
        if (!out) return 1;
        *out = h ? unsigned(list(h)->elements.size()) : 0;
        return 0;
    }
    unsigned append(mzVarArrH h, const mzVariantCellS* value) override {
        if (!h) return 1;
        return insertCopy(list(h), list(h)->elements.size(), value) ? 0 : 1;
    }
    // The result is 0 only on a match. Bad arguments, a failed comparison and no match all return
    // 1.
    unsigned contains(mzVarArrH h, const mzVariantCellS* value) override {
        if (!h || !value) return 1;
        for (mzVarH element : list(h)->elements) {
            uint8_t same = 0;
            if (variants()->equal(element, value->handle, 0, &same) == 0 && same) return 0;
        }
        return 1;
    }
    // Slots 13 to 15 only report themselves through reportMissing and fail.
    unsigned unused13() override { return reportMissing("mzIVariantArrayService", 13), 1; }
    unsigned unused14() override { return reportMissing("mzIVariantArrayService", 14), 1; }
    unsigned unused15() override { return reportMissing("mzIVariantArrayService", 15), 1; }
    unsigned slice(mzVarArrH h, unsigned start, unsigned count, mzVarArrH* out) override {
        if (!h || !out) return 1;
        const std::vector<mzVarH>& elements = list(h)->elements;
        tcList part;
        // The count is clipped to what remains after start. With 5 elements, start 3 and count 10,
        // end is 3 + min(10, 2) = 5, so elements 3 and 4 are copied. A start of 7 gives end 7,
        // which produces an empty list.
        size_t end = start < elements.size() ? start + std::min<size_t>(count, elements.size() - start) : start;
        for (size_t k = start; k < end; ++k) {
            mzVarH copy = nullptr;
            // When a copy fails, the destructor of part releases the copies already made.
            if (!copyHandle(elements[k], &copy)) return 1;
            part.elements.push_back(copy);
        }
        tcList* l = new tcList;
        l->elements.swap(part.elements);
        *out = l;
        return 0;
    }
    unsigned clear(mzVarArrH h) override {
        if (!h) return 1;
        std::vector<mzVarH> old;
        // The list is emptied by the swap before any handle is released.
        old.swap(list(h)->elements);
        tcList::releaseAll(old);
        return 0;
    }
    unsigned insertAt(mzVarArrH h, unsigned index, const mzVariantCellS* value) override {
        if (!h) return 1;
        return insertCopy(list(h), index, value) ? 0 : 1;
    }
    unsigned removeAt(mzVarArrH h, unsigned index) override {
        if (!h || index >= list(h)->elements.size()) return 1;
        std::vector<mzVarH>& elements = list(h)->elements;
        // The handle is kept aside so that it can be released after the slot is erased.
        mzVarH removed = elements[index];
        elements.erase(elements.begin() + std::ptrdiff_t(index));
        if (removed) variants()->release(&removed);
        return 0;
    }
};

}  // namespace

mzIVariantArrayService* theVariantArrayService() {
    // There is one service object per process, built on the first call.
    static variantArrayService service;
    return &service;
}

// This returns the live vector rather than copies, so the pointer reflects later changes to the
// list. It is null for a null handle.
const std::vector<mzVarH>* listElements(mzVarArrH h) { return h ? &list(h)->elements : nullptr; }

}  // namespace teskcore
