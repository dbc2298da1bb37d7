// Container views: lists of children with a cache of the children already
// walked, so that a loop over a list visits each node once.
//
// metaObjKeyContainerC addresses children by key and by index among the
// children with that key; metaObjListContainerC addresses all children by
// index. Each container object has its own cache: the children found so far
// in tree order, in pages of 32. The cache is valid only while it was filled
// for the view's current node, by the calling thread, at the current tree
// stamp (and, for a keyed container, for the same key); any lookup that
// finds one of them changed empties it (the pages stay allocated) and walks
// again. Every edit of any tree moves the stamp, so a lookup after an edit
// walks again. A copy of a container starts with an empty cache; assigning
// a container assigns the node handle and empties the cache. The cache is
// guarded by its own lock; the tree itself is not locked here.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "baseRuntime.h"
#include "blockArray.h"
#include "metaObjScalar.h"
#include "metaObject.h"

// The cache of one container object.
class metaObjChildCacheC {
public:
    metaObjChildCacheC() = default;
    // A copy starts empty; assigning empties the cache.
    metaObjChildCacheC(const metaObjChildCacheC&) : metaObjChildCacheC() {}
    metaObjChildCacheC& operator=(const metaObjChildCacheC&) {
        reset();
        return *this;
    }

    // Under the lock: owner null, stamp 0, count 0; the pages stay.
    void reset();

    lazyCriticalSectionC lock;
    blockArrayT<metaTreePtrT, 32> pages;  // the cached children; size() is their number
    metaTreePtrT owner;                   // the node the cache was filled for
    uint32_t stamp = 0;                   // the tree stamp at the last use
    uint32_t thread = 0;                  // the thread of the last use
    bool complete = false;                // walked to the end of the children
};

class metaObjKeyContainerC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjKeyContainerC, metaObjectC)
    ~metaObjKeyContainerC() override;

    int getCount(const mzComStringC& key) const;
    // The index-th child with the key (0-based); null when missing.
    metaTreePtrT getChild(const mzComStringC& key, int index) const;
    metaTreePtrT getFirst(const mzComStringC& key) const;
    metaTreePtrT getLast(const mzComStringC& key) const;
    // All children with the key into out (emptied first); their number.
    int getChildren(const mzComStringC& key, blockArrayT<metaTreePtrT, 8>& out) const;
    // Position of node among the children with the key, -1 when absent.
    int indexOf(metaTreePtrT node, const mzComStringC& key) const;

    // A new child with the key at the end.
    metaTreePtrT appendChild(const mzComStringC& key);
    // Appends the children missing for n with the key, in one chain.
    void ensureCount(const mzComStringC& key, int n);
    metaTreePtrT getOrCreateChild(const mzComStringC& key, int index);
    bool removeChild(const mzComStringC& key, int index);
    // Removes and releases every child with the key; how many.
    int removeChildren(const mzComStringC& key);

    void resetCache();

    using metaObjectC::appendChild;
    using metaObjectC::getOrCreateChild;
    using metaObjectC::removeChild;

private:
    metaTreePtrT lookup(const mzComStringC& key, int index) const;

    mutable metaObjChildCacheC cache_;
    mutable mzComStringC cacheKey_;  // the key the cache was filled for
};

class metaObjListContainerC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjListContainerC, metaObjectC)
    ~metaObjListContainerC() override;

    int getCount() const;
    // Null when missing (also for negative indexes).
    metaTreePtrT getChild(int index) const;
    metaTreePtrT getFirst() const;
    metaTreePtrT getLast() const;
    metaTreePtrT getChildNode(int index, int* found) const;
    // The key of the index-th child; empty with found 0 when it is missing.
    mzComStringC getKey(int index, int* found) const;
    void setKey(int index, const mzComStringC& key, int* found);
    // Position among all children, -1 when absent.
    int indexOf(metaTreePtrT node) const;

    metaTreePtrT appendChild(const mzComStringC& key);
    bool removeChild(int index);

    void resetCache();

    using metaObjectC::appendChild;
    using metaObjectC::getKey;
    using metaObjectC::removeChild;
    using metaObjectC::setKey;

protected:
    metaTreePtrT lookup(int index) const;

private:
    mutable metaObjChildCacheC cache_;
};

// Base of the typed object lists.
class metaObjListObjectContainerC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(metaObjListObjectContainerC, metaObjListContainerC)
    ~metaObjListObjectContainerC() override;
};

// A list of string value children.
class metaObjListStrContainerC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(metaObjListStrContainerC, metaObjListContainerC)
    ~metaObjListStrContainerC() override;

    // A new string value node at the end.
    metaTreePtrT append(const mzComStringC& text);
    mzComStringC getString(int index, int* found) const;
    void setString(int index, const mzComStringC& text, int* found);
    // The first index whose string equals text (case-sensitive), -1 when none.
    int indexOf(const mzComStringC& text) const;
    // Every child's string (empty for a child without one) into out, emptied
    // first; their number.
    int getStrings(blockArrayT<mzComStringC, 8>& out) const;
    // Clears the node, then appends one string node per entry.
    void setStrings(const blockArrayT<mzComStringC, 8>& strings);
    // Appends string nodes holding text until there are n children.
    void ensureCount(int n, const mzComStringC& text);

    using metaObjListContainerC::indexOf;
};

// A list of number children read as ValueT (double, int or long); integer
// types read each number truncated and saturated as metaObjIntC does.
template <class ValueT>
class metaObjListValContainerT : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(metaObjListValContainerT, metaObjListContainerC)
    ~metaObjListValContainerT() override = default;

    // Every value from the first child on; empty for an empty view or a
    // list without children (a child without a number reads 0).
    std::vector<ValueT> getValues() const {
        std::vector<ValueT> values;
        int count = getCount();
        values.reserve(size_t(count > 0 ? count : 0));
        metaTreePtrT child = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT();
        for (int i = 0; i < count && child; ++i, child = child.getNext()) {
            double number = 0.0;
            metaTreeGetDouble(child, &number);
            values.push_back(convert(number));
        }
        return values;
    }

    // The values when the list holds exactly 2 (3, 16) of them, found 1;
    // else zeros (the identity matrix), found 0.
    void getPoint2d(double out[2], int* found) const { getExactly(out, 2, found); }
    void getPoint3d(double out[3], int* found) const { getExactly(out, 3, found); }
    void getMatrix4x4(double out[16], int* found) const {
        if (getExactly(out, 16, found)) return;
        for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }

private:
    static ValueT convert(double number) {
        if constexpr (std::is_floating_point_v<ValueT>)
            return static_cast<ValueT>(number);
        else
            return static_cast<ValueT>(metaNumberToInt(number));
    }

    bool getExactly(double* out, int n, int* found) const {
        std::vector<ValueT> values = getCount() == n ? getValues() : std::vector<ValueT>();
        bool exact = int(values.size()) == n;
        for (int i = 0; i < n; ++i) out[i] = exact ? double(values[size_t(i)]) : 0.0;
        if (found) *found = exact ? 1 : 0;
        return exact;
    }
};
