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
// walks again, except after an edit that a list view made itself below one
// of its children (editChild). A copy of a container starts with an empty cache; assigning
// a container assigns the node handle and empties the cache. The cache is
// guarded by its own lock; the tree itself is not locked here.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "baseRuntime.h"
#include "blockArray.h"
#include "metaGeom.h"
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

    // The key the cache was filled for, made by the first lookup: a view
    // bound for one call that is never asked by key (as the passes bind
    // them on every node) asks the string service for nothing. Copies and
    // assignments carry no key over: the cache they leave is empty.
    struct cacheKeyS {
        mzComStringC text = mzComStringC::adoptHandle(nullptr);
        cacheKeyS() = default;
        cacheKeyS(const cacheKeyS&) {}
        cacheKeyS& operator=(const cacheKeyS&) { return *this; }
    };

    mutable metaObjChildCacheC cache_;
    mutable cacheKeyS cacheKey_;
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
    // The first child, of any key, as a double node view (unbound for an
    // empty list).
    metaObjDoubleNodeC getFirstValueNode() const { return metaObjDoubleNodeC(getFirst(), 0); }

    metaTreePtrT appendChild(const mzComStringC& key);
    bool removeChild(int index);
    // Every child as it is now, in order, for a pass that edits below the
    // children without adding or removing any (see the keyed snapshot).
    blockArrayT<metaTreePtrT, 8> snapshot() const;

    void resetCache();

    using metaObjectC::appendChild;
    using metaObjectC::getKey;
    using metaObjectC::removeChild;
    using metaObjectC::setKey;

protected:
    metaTreePtrT lookup(int index) const;
    // Runs edit on the index-th child; false without one or when the edit
    // fails. The edit changes the child or what lies below it, never which
    // children the list has: when the cache was current before it and this
    // edit alone moved the tree's stamp, the cache stays current, so a loop
    // that edits each child in turn does not walk the list again per child.
    bool editChild(int index, const std::function<bool(metaTreePtrT)>& edit);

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
// types read each number truncated and saturated as metaObjIntC does. The
// order of the children is the order of the coordinates.
//
// The writers go straight to the tree (only counting uses the child cache):
// setValues keeps the existing number nodes when the count matches, so
// repeated transforms of a point or matrix create and release no nodes.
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
    // The three values, (0, 0, 0) unless the list holds exactly three.
    void getVec3(double out[3]) const { getExactly(out, 3, nullptr); }
    void getMatrix4x4(double out[16], int* found) const {
        if (getExactly(out, 16, found)) return;
        for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }

    // Appends n number children holding the values in order, after the
    // existing ones: one chain of new nodes, appended at once. Nothing for
    // an empty view or n 0; nothing at all when a node cannot be made.
    void appendValues(const double* values, unsigned n) {
        if (!isValid() || n == 0 || !values) return;
        metaTreePtrT first = metaTreeNewDoubleNode(values[0]);
        if (!first) return;
        metaTreePtrT last = first;
        for (unsigned i = 1; i < n; ++i) {
            metaTreePtrT node = metaTreeNewDoubleNode(values[i]);
            if (!node || !metaTreeInsertAfter(node, last)) {
                metaTreeRelease(node);
                metaTreeRelease(first);
                return;
            }
            last = node;
        }
        if (!metaTreeAppend(first, getTreePtr())) metaTreeRelease(first);
    }

    // Makes the list hold exactly these n values: overwritten in place when
    // it has n children (of any key), else cleared and filled anew. Nothing
    // for an empty view.
    void setValues(const double* values, unsigned n) {
        if (!isValid() || (n > 0 && !values)) return;
        int count = getChildCount();
        if (count < 0 || unsigned(count) != n) {
            clear();
            appendValues(values, n);
            return;
        }
        unsigned i = 0;
        for (metaTreePtrT child = getTreePtr().getFirstChild(); child && i < n; child = child.getNext(), ++i)
            metaTreeSetDouble(child, values[i]);
    }

    // The nodes and numbers of a list of exactly n children that all hold
    // numbers; false (nothing read that counts) for any other list.
    bool readNumbers(metaTreePtrT nodes[], double numbers[], unsigned n) const {
        if (!isValid()) return n == 0;
        return metaTreeReadNumbers(getTreePtr(), nodes, numbers, n);
    }
    // Writes the values onto the nodes that readNumbers found holding the
    // numbers old.
    static void writeNumbers(const metaTreePtrT nodes[], const double old[], const double values[], unsigned n) {
        metaTreeSetDoublesOver(nodes, old, values, n);
    }

    // Multiplies the number of every child holding one by the factor;
    // children of another kind (a string, a keyed node without a number)
    // are left as they are.
    void scaleValues(double factor) {
        if (!isValid()) return;
        for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext()) {
            double number = 0.0;
            if (metaTreeGetDouble(child, &number)) metaTreeSetDoubleOver(child, number, number * factor);
        }
    }

    // Replaces the stored 3D point by its transform (row vector times the
    // matrix). A list that does not hold exactly 3 values reads as the
    // origin, so it becomes the matrix's translation.
    void transformPoint3d(const double matrix[16]) {
        if (!isValid() || !matrix) return;
        double p[3];
        getPoint3d(p, nullptr);
        applyMatrix4x4(matrix, p, p);
        setValues(p, 3);
    }

    // The same for a direction: the translation is not applied and the
    // result is not normalised.
    void transformVector3d(const double matrix[16]) {
        if (!isValid() || !matrix) return;
        double d[3];
        getPoint3d(d, nullptr);
        applyMatrix4x4ToDirection(matrix, d, d);
        setValues(d, 3);
    }
    void transformDirection3d(const double matrix[16]) { transformVector3d(matrix); }

    // Multiplies the translation (elements 12 to 14) of a 16-value matrix
    // list by the factor; a list that is not a matrix is left alone.
    void scaleTranslation(double factor) {
        double m[16];
        int found = 0;
        getMatrix4x4(m, &found);
        if (!found) return;
        for (int i = 12; i < 15; ++i) m[i] *= factor;
        setValues(m, 16);
    }

private:
    static ValueT convert(double number) {
        if constexpr (std::is_floating_point_v<ValueT>)
            return static_cast<ValueT>(number);
        else
            return static_cast<ValueT>(metaNumberToInt(number));
    }

    // One walk over the children: it stops at the (n+1)-th, which makes the
    // list inexact.
    bool getExactly(double* out, int n, int* found) const {
        int read = 0;
        bool exact = isValid();
        for (metaTreePtrT child = exact ? getTreePtr().getFirstChild() : metaTreePtrT(); child;
             child = child.getNext()) {
            if (read == n) {
                exact = false;
                break;
            }
            double number = 0.0;
            metaTreeGetDouble(child, &number);
            out[read++] = double(convert(number));
        }
        exact = exact && read == n;
        if (!exact)
            for (int i = 0; i < n; ++i) out[i] = 0.0;
        if (found) *found = exact ? 1 : 0;
        return exact;
    }
};

// A keyed list of element views: the children under T's type key, handed
// out as non-owning T views. T has the node form and a static typeKey().
template <class T>
class metaObjKeyContainerTemplateC : public metaObjKeyContainerC {
public:
    META_VIEW_CONSTRUCTORS(metaObjKeyContainerTemplateC, metaObjKeyContainerC)
    ~metaObjKeyContainerTemplateC() override = default;

    // T's type key, made once.
    static const mzComStringC& elementKey() {
        static const mzComStringC key = T::typeKey();
        return key;
    }
    // The number of children under T's key.
    int getCount() const { return metaObjKeyContainerC::getCount(elementKey()); }
    // The index-th child under T's key; an empty view, found 0, when there
    // is none.
    T getChild(int index, int* found = nullptr) const {
        metaTreePtrT child = metaObjKeyContainerC::getChild(elementKey(), index);
        if (found) *found = child ? 1 : 0;
        return T(child, 0);
    }
    // The same without the flag.
    T getAt(int index) const { return getChild(index); }
    // A new child under T's key, without content, as last child; an empty
    // view for an empty container.
    T add() { return T(appendNewChild(elementKey()), 0); }
    // The children under T's key as they are now, in order. A pass that
    // edits below the children but adds or removes none of them walks this
    // fixed list: every edit moves the tree's stamp, so asking the count and
    // the index-th child after each edit would walk the whole list again.
    blockArrayT<metaTreePtrT, 8> snapshot() const {
        blockArrayT<metaTreePtrT, 8> children;
        metaObjKeyContainerC::getChildren(elementKey(), children);
        return children;
    }
    // op(T view) on every child of the snapshot, in order.
    template <class OpF>
    void forEachFixed(OpF&& op) const {
        blockArrayT<metaTreePtrT, 8> children = snapshot();
        for (uint64_t i = 0; i < children.size(); ++i) op(T(children[i], 0));
    }

    using metaObjKeyContainerC::getChild;
    using metaObjKeyContainerC::getCount;
};

// An ordered list of element views: every child, of any key, handed out as
// a non-owning T view.
template <class T>
class metaObjListObjectCommonBaseTemplateC : public metaObjListObjectContainerC {
public:
    META_VIEW_CONSTRUCTORS(metaObjListObjectCommonBaseTemplateC, metaObjListObjectContainerC)
    ~metaObjListObjectCommonBaseTemplateC() override = default;

    // The index-th child; an empty view, found 0, when there is none.
    T getAt(int index, int* found = nullptr) const { return T(getChildNode(index, found), 0); }
    // op(T view) on every child as they are now, in order (see snapshot).
    template <class OpF>
    void forEachFixed(OpF&& op) const {
        blockArrayT<metaTreePtrT, 8> children = snapshot();
        for (uint64_t i = 0; i < children.size(); ++i) op(T(children[i], 0));
    }
};
