/*
 * Both kinds of container answer reads through cachedLookup, which fills the container's cache
 * lazily in tree order and resumes where the last walk stopped. Each public reader takes the cache
 * lock, then calls lookup; index -1 walks to the end, so the cache's size is the count. Writers
 * edit the tree directly and rely on the tree stamp to empty the cache on the next lookup.
 * editChild is the one writer that carries the cache forward, when its own edit alone moved the
 * stamp.
 */
#include "metaObjContainer.h"

namespace {

// The cache lookup shared by both kinds of container; the caller holds the
// cache lock. index -1 walks to the end (and answers null). first gives the
// first child of the list, next the one after a given child (null at the
// end); sameList tells whether the cache was filled for the same list
// (the same key).
template <class FirstF, class NextF>
metaTreePtrT cachedLookup(metaObjChildCacheC& cache, metaTreePtrT node, int index, bool sameList, FirstF first,
                          NextF next) {
    // A null node answers null without touching the cache, so stale pages can remain; the callers
    // check node_ before trusting pages.
    if (!node) return metaTreePtrT();
    uint32_t stamp = metaTreeGetStamp();
    uint32_t thread = uint32_t(GetCurrentThreadId());
    // Any mismatch in list, owner, thread or stamp sets the count to 0 and clears complete, while
    // the pages keep their storage.
    bool valid = sameList && cache.owner == node && cache.thread == thread && cache.stamp == stamp;
    if (!valid) {
        cache.pages.resize(0);
        cache.complete = false;
    }
    // The owner, stamp and thread are recorded on hits too, so the next call compares against this
    // use.
    cache.owner = node;
    cache.stamp = stamp;
    cache.thread = thread;

    uint64_t count = cache.pages.size();
    if (index >= 0 && uint64_t(index) < count) return cache.pages[uint64_t(index)];
    // Indexes below -1 are refused. A complete cache already holds every child, so an index past
    // its end is a final miss.
    if (index < -1 || cache.complete) return metaTreePtrT();
    // The walk resumes after the last cached child instead of restarting. For example, with 3
    // cached and index 5, it pushes the children at indexes 3, 4 and 5 and returns at size 6.
    metaTreePtrT n = count == 0 ? first() : next(cache.pages[count - 1]);
    for (; n; n = next(n)) {
        cache.pages.pushBack(n);
        if (index >= 0 && cache.pages.size() > uint64_t(index)) return n;
    }
    // Reached only when the walk ran off the end: a -1 walk, or an index beyond the last child.
    cache.complete = true;
    return metaTreePtrT();
}

}  // namespace

void metaObjChildCacheC::reset() {
    lazyCriticalSectionLockC hold(lock);
    owner = metaTreePtrT();
    stamp = 0;
    pages.resize(0);
    complete = false;
}

// ---------------------------------------------------------------------------
// metaObjKeyContainerC

metaObjKeyContainerC::~metaObjKeyContainerC() = default;

metaTreePtrT metaObjKeyContainerC::lookup(const mzComStringC& key, int index) const {
    // An empty cache (no owner, as after reset or a copy) never counts as the same key. A new key
    // is stored so that the next call with it can reuse the pages.
    bool sameKey = cache_.owner && cacheKey_.text == key;
    if (!sameKey) cacheKey_.text = key;
    // Both lambdas search with one matcher: from the first child, and from after the last cached
    // match.
    metaTreeKeyMatcherC matcher(key);
    return cachedLookup(
        cache_, node_, index, sameKey, [&] { return matcher.findFrom(node_.getFirstChild()); },
        [&](metaTreePtrT after) { return matcher.findFrom(after.getNext()); });
}

int metaObjKeyContainerC::getCount(const mzComStringC& key) const {
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(key, -1);
    // Without a node, lookup left the pages untouched, so their size would be stale.
    return node_ ? int(cache_.pages.size()) : 0;
}

metaTreePtrT metaObjKeyContainerC::getChild(const mzComStringC& key, int index) const {
    lazyCriticalSectionLockC hold(cache_.lock);
    return lookup(key, index);
}

metaTreePtrT metaObjKeyContainerC::getFirst(const mzComStringC& key) const { return getChild(key, 0); }

metaTreePtrT metaObjKeyContainerC::getLast(const mzComStringC& key) const {
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(key, -1);
    uint64_t count = node_ ? cache_.pages.size() : 0;
    return count ? cache_.pages[count - 1] : metaTreePtrT();
}

int metaObjKeyContainerC::getChildren(const mzComStringC& key, blockArrayT<metaTreePtrT, 8>& out) const {
    lazyCriticalSectionLockC hold(cache_.lock);
    out.resize(0);
    lookup(key, -1);
    if (!node_) return 0;
    for (uint64_t i = 0; i < cache_.pages.size(); ++i) out.pushBack(cache_.pages[i]);
    return int(out.size());
}

int metaObjKeyContainerC::indexOf(metaTreePtrT node, const mzComStringC& key) const {
    if (!node) return -1;
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(key, -1);
    if (!node_) return -1;
    for (uint64_t i = 0; i < cache_.pages.size(); ++i)
        if (cache_.pages[i] == node) return int(i);
    return -1;
}

metaTreePtrT metaObjKeyContainerC::appendChild(const mzComStringC& key) { return appendNewChild(key); }

void metaObjKeyContainerC::ensureCount(const mzComStringC& key, int n) {
    if (!node_) return;
    // For example, with 2 children under the key and n 5, missing is 3: the head plus two linked
    // after it.
    int missing = n - getCount(key);
    if (missing <= 0) return;
    metaTreePtrT head = metaTreeNewKeyNode(key);
    if (!head) return;
    metaTreePtrT last = head;
    for (int i = 1; i < missing; ++i) {
        metaTreePtrT added = metaTreeNewKeyNode(key);
        // A failed node or link stops the chain short, so fewer than n children can result.
        if (!added || !metaTreeInsertAfter(added, last)) {
            metaTreeRelease(added);
            break;
        }
        last = added;
    }
    // The whole chain is attached to node_ with one append; if that fails the head is released.
    if (!metaTreeAppend(head, node_)) metaTreeRelease(head);
}

metaTreePtrT metaObjKeyContainerC::getOrCreateChild(const mzComStringC& key, int index) {
    // For a negative index, n is at most 0, so nothing is created and getChild answers null.
    ensureCount(key, index + 1);
    return getChild(key, index);
}

bool metaObjKeyContainerC::removeChild(const mzComStringC& key, int index) {
    if (index < 0) return false;
    return removeChildNr(index, key);
}

int metaObjKeyContainerC::removeChildren(const mzComStringC& key) {
    if (!node_) return 0;
    int removed = 0;
    metaTreePtrT cursor = node_.getFirstChild();
    // cursor is taken from the found child before it is removed, so the search resumes after it.
    // The loop stops at the first failed removal.
    for (metaTreePtrT found = findMatch(cursor, key, 0); found; found = findMatch(cursor, key, 0)) {
        cursor = found.getNext();
        if (!metaTreeRemove(found)) break;
        ++removed;
    }
    return removed;
}

void metaObjKeyContainerC::resetCache() { cache_.reset(); }

// ---------------------------------------------------------------------------
// metaObjListContainerC

metaObjListContainerC::~metaObjListContainerC() = default;

metaTreePtrT metaObjListContainerC::lookup(int index) const {
    // The key plays no part here, so sameList is always true; only owner, thread and stamp decide
    // validity.
    return cachedLookup(
        cache_, node_, index, true, [&] { return node_.getFirstChild(); },
        [](metaTreePtrT after) { return after.getNext(); });
}

int metaObjListContainerC::getCount() const {
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(-1);
    return node_ ? int(cache_.pages.size()) : 0;
}

metaTreePtrT metaObjListContainerC::getChild(int index) const {
    lazyCriticalSectionLockC hold(cache_.lock);
    return lookup(index);
}

metaTreePtrT metaObjListContainerC::getFirst() const { return getChild(0); }

metaTreePtrT metaObjListContainerC::getLast() const {
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(-1);
    uint64_t count = node_ ? cache_.pages.size() : 0;
    return count ? cache_.pages[count - 1] : metaTreePtrT();
}

metaTreePtrT metaObjListContainerC::getChildNode(int index, int* found) const {
    metaTreePtrT child = getChild(index);
    if (found) *found = child ? 1 : 0;
    return child;
}

mzComStringC metaObjListContainerC::getKey(int index, int* found) const {
    metaTreePtrT child = getChildNode(index, found);
    return child ? child.getKey() : mzComStringC();
}

void metaObjListContainerC::setKey(int index, const mzComStringC& key, int* found) {
    bool present = false;
    // present is set whenever a child exists, even if setting the key fails, so found reports
    // presence rather than success.
    editChild(index, [&](metaTreePtrT child) {
        present = true;
        return metaTreeSetKey(child, key);
    });
    if (found) *found = present ? 1 : 0;
}

bool metaObjListContainerC::editChild(int index, const std::function<bool(metaTreePtrT)>& edit) {
    lazyCriticalSectionLockC hold(cache_.lock);
    metaTreePtrT child = lookup(index);
    if (!child) return false;
    // The lookup left the cache current at this stamp.
    uint32_t before = cache_.stamp;
    if (!edit(child)) return false;
    if (metaTreeGetStamp() == before + 1) cache_.stamp = before + 1;
    return true;
}

int metaObjListContainerC::indexOf(metaTreePtrT node) const {
    if (!node) return -1;
    lazyCriticalSectionLockC hold(cache_.lock);
    lookup(-1);
    if (!node_) return -1;
    for (uint64_t i = 0; i < cache_.pages.size(); ++i)
        if (cache_.pages[i] == node) return int(i);
    return -1;
}

metaTreePtrT metaObjListContainerC::appendChild(const mzComStringC& key) { return appendNewChild(key); }

bool metaObjListContainerC::removeChild(int index) { return removeChildAt(index); }

blockArrayT<metaTreePtrT, 8> metaObjListContainerC::snapshot() const {
    blockArrayT<metaTreePtrT, 8> children;
    if (!node_) return children;
    // The walk goes straight over the tree and neither reads nor changes the cache.
    for (metaTreePtrT child = node_.getFirstChild(); child; child = child.getNext()) children.pushBack(child);
    return children;
}

void metaObjListContainerC::resetCache() { cache_.reset(); }

metaObjListObjectContainerC::~metaObjListObjectContainerC() = default;

// ---------------------------------------------------------------------------
// metaObjListStrContainerC

metaObjListStrContainerC::~metaObjListStrContainerC() = default;

metaTreePtrT metaObjListStrContainerC::append(const mzComStringC& text) {
    if (!node_) return metaTreePtrT();
    metaTreePtrT value = metaTreeNewStringNode(text);
    if (value && !metaTreeAppend(value, node_)) {
        metaTreeRelease(value);
        return metaTreePtrT();
    }
    return value;
}

mzComStringC metaObjListStrContainerC::getString(int index, int* found) const {
    mzComStringC text;
    metaTreePtrT child = getChild(index);
    // found is 1 only when the child exists and holds a string.
    bool read = child && metaTreeGetString(child, text);
    if (found) *found = read ? 1 : 0;
    return text;
}

void metaObjListStrContainerC::setString(int index, const mzComStringC& text, int* found) {
    // found reports whether the write succeeded, not only whether the child exists.
    bool written = editChild(index, [&](metaTreePtrT child) { return metaTreeSetString(child, text); });
    if (found) *found = written ? 1 : 0;
}

int metaObjListStrContainerC::indexOf(const mzComStringC& text) const {
    int count = getCount();
    // Each getString reuses the cache filled by getCount, as long as nothing edits the tree in
    // between.
    for (int i = 0; i < count; ++i) {
        int found = 0;
        mzComStringC value = getString(i, &found);
        if (found && value == text) return i;
    }
    return -1;
}

int metaObjListStrContainerC::getStrings(blockArrayT<mzComStringC, 8>& out) const {
    out.resize(0);
    int count = getCount();
    for (int i = 0; i < count; ++i) out.pushBack(getString(i, nullptr));
    return int(out.size());
}

void metaObjListStrContainerC::setStrings(const blockArrayT<mzComStringC, 8>& strings) {
    if (!node_) return;
    // A failed append is skipped, so the node can end with fewer children than entries.
    metaTreeClear(node_);
    for (uint64_t i = 0; i < strings.size(); ++i) append(strings[i]);
}

void metaObjListStrContainerC::ensureCount(int n, const mzComStringC& text) {
    if (!node_) return;
    // Stops at the first failed append, leaving fewer than n children.
    for (int count = getCount(); count < n; ++count)
        if (!append(text)) break;
}
