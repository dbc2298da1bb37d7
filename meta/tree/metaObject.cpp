/*
 * Implements the handle's ownership rules and, on top of them, the view operations of metaObjectC.
 * The shared handle state is node_ and the owned bit. Assigning from an owning handle deep-copies
 * the node, and letting go releases only an owned node. View constructors bind only an empty
 * handle. Searches run as iterative walks over sibling chains, driven by predicate objects. The
 * lookups by key or index feed the editing methods, which copy values through linkable and release
 * any copy they could not link.
 */
#include "metaObject.h"

#include <vector>

#include "metaCustomStorage.h"

// ---------------------------------------------------------------------------
// metaObjectVirtualDataBaseC

metaObjectVirtualDataBaseC::metaObjectVirtualDataBaseC(metaTreePtrT node, int owned) noexcept
    : flags_(owned != 0 ? kOwned : 0), node_(node) {}

metaObjectVirtualDataBaseC::metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& source, int owned) {
    bindFrom(source, owned);
}

metaObjectVirtualDataBaseC::metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& source) {
    bindFrom(source, -1);
}

// Only an owned node is released here; an unowned handle leaves the tree to its owner.
metaObjectVirtualDataBaseC::~metaObjectVirtualDataBaseC() { letGo(); }

void metaObjectVirtualDataBaseC::letGo() noexcept {
    if (isOwned() && node_) metaTreeRelease(node_);
    // Both node and bit are reset, so a second call (for instance from the destructor after
    // attach) finds nothing to release.
    node_ = metaTreePtrT();
    flags_ = 0;
}

void metaObjectVirtualDataBaseC::bindFrom(const metaObjectVirtualDataBaseC& source, int owned) {
    // A view that is not to own anything looks at the source's node itself,
    // also when the source owns it: a copy here would be owned by nobody and
    // would take every write made through the view.
    if (owned == 0 && source.isOwned()) {
        attach(source.node_, 0);
        return;
    }
    *this = source;
    // With owned -1 the bit stays as operator= set it: owned exactly when the source owned and had
    // a node. A source without a node always leaves the handle unowned.
    if (source.node_ && owned != -1) setOwned(owned != 0);
}

metaObjectVirtualDataBaseC& metaObjectVirtualDataBaseC::operator=(const metaObjectVirtualDataBaseC& source) {
    if (this == &source) return *this;
    // The new node is taken before the old one goes, so that a target that
    // already holds the source's node never frees what it is about to share.
    bool owned = source.isOwned();
    metaTreePtrT node = source.node_;
    // An owned source is never shared: the handle gets its own deep copy, made with the same call
    // that copyNode's variant 0 uses.
    if (node && owned) node = metaTreeCopy(node, true);
    // Only a different node is let go. When both handles already point at the same unowned node,
    // that node is kept and only the bit is rewritten.
    if (node_ != node) letGo();
    node_ = node;
    setOwned(owned && node);
    return *this;
}

void metaObjectVirtualDataBaseC::attach(metaTreePtrT node, int owned) {
    // A handle attached again to its own node keeps it and changes only the bit.
    if (node_ != node) letGo();
    node_ = node;
    setOwned(owned != 0);
}

// ---------------------------------------------------------------------------
// Predicates

int metaNodeCompareKeyC::matches(metaTreePtrT node) { return matcher_.matches(node); }

// Example with n 2: the first two key matches count n_ down to 1 and then 0 and answer 0, and the
// third answers 1. Because n_ stays 0 afterwards, every later key match also answers 1. A negative
// n behaves as 0.
int metaNodeCompareKeyNrC::matches(metaTreePtrT node) {
    if (!matcher_.matches(node)) return 0;
    if (n_ > 0) {
        --n_;
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// metaObjectC: construction

namespace {

// Loads into a temporary handle with the requested bit and assigns the view
// from it: an owned load gives the view its own copy and the temporary
// releases the loaded tree; an unowned one hands over the loaded root.
void bindLoaded(metaObjectVirtualDataBaseC& view, metaTreePtrT root, int owned, int withStorage) {
    // A failed load or parse gives a null root, so the view stays empty.
    if (!root) return;
    if (withStorage) resolveStorage(root, 0);
    metaObjectVirtualDataBaseC loaded(root, owned);
    // With owned set, the assignment copies the loaded root, and the temporary's destructor at the
    // end of this function releases the loaded one. Unowned, both handles share the root and
    // nothing releases it.
    view = loaded;
}

}  // namespace

metaObjectC::metaObjectC(metaTreePtrT node, int owned) {
    // Under a virtual base the most-derived class constructs the handle, so a handle that another
    // constructor of the hierarchy already bound is left alone.
    if (!node_) attach(node, owned);
}

metaObjectC::metaObjectC(const metaObjectVirtualDataBaseC& source, int owned) {
    if (!node_) bindFrom(source, owned);
}

// The base is named here so that, when metaObjectC is the most-derived class, the handle starts
// empty and bindFrom always runs; an owned source is then deep-copied.
metaObjectC::metaObjectC(const metaObjectC& source) : metaObjectVirtualDataBaseC() {
    if (!node_) bindFrom(source, -1);
}

metaObjectC::metaObjectC(const mzComStringC& key, int owned) {
    // The new key node is unattached; with owned 0 no view releases it.
    if (!node_) attach(metaTreeNewKeyNode(key), owned);
}

metaObjectC::metaObjectC(metaLoadFileS, const mzComStringC& fileName, int owned, int resolveStorage) {
    if (!node_) bindLoaded(*this, metaTreeLoadFile(fileName), owned, resolveStorage);
}

metaObjectC::metaObjectC(metaParseTextS, const mzComStringC& text, int owned, int resolveStorage) {
    if (!node_) bindLoaded(*this, metaTreeParseText(text), owned, resolveStorage);
}

metaObjectC::~metaObjectC() = default;

// ---------------------------------------------------------------------------
// metaObjectC: the node

bool metaObjectC::hasKey() const { return node_ && metaTreeHasKey(node_); }

mzComStringC metaObjectC::getKey() const {
    if (node_) return node_.getKey();
    // A static empty string serves every empty view, so no string is built per call.
    static const mzComStringC empty;
    return empty;
}

bool metaObjectC::keyEquals(const mzComStringC& text) const { return metaTreeKeyEquals(node_, text); }

bool metaObjectC::setKey(const mzComStringC& text) {
    if (!node_) return false;
    metaTreeSetKey(node_, text);
    return true;
}

int metaObjectC::compare(const metaObjectVirtualDataBaseC& other, int flags) const {
    return metaTreeCompare(node_, other.getTreePtr(), flags);
}

void metaObjectC::clear() {
    if (node_) metaTreeClear(node_);
}

bool metaObjectC::detach(int owned) {
    if (!node_) return false;
    metaTreeDetach(node_);
    // The handle keeps pointing at the unlinked node; only the owned bit changes.
    setOwned(owned != 0);
    return true;
}

metaTreePtrT metaObjectC::copyNode(int variant) const {
    if (!node_) return metaTreePtrT();
    // Variant 0 maps to metaTreeCopy's true argument, every other value to false.
    return metaTreeCopy(node_, variant == 0);
}

void metaObjectC::assignContent(metaTreePtrT source, int keepValue) {
    if (!node_ || !source || source == node_) return;
    // The copies are taken before the node is cleared: the source may lie
    // inside the node's own subtree, which the clear frees. The clear also
    // removes the node's value, so a value to keep is saved first.
    metaTreePtrT sourceChild = source.getFirstChild();
    metaTreePtrT children = sourceChild ? metaTreeCopy(sourceChild, true) : metaTreePtrT();
    bool inside = false;
    // Walks up from the source's parent to learn whether the source lies under the node, the one
    // case in which the clear would free it.
    for (metaTreePtrT up = source.getParent(); up && !inside; up = up.getParent()) inside = up == node_;
    // keepValue takes a single copy of the node itself. A source inside the node gets a single
    // copy of itself. A source outside is read in place, since the clear cannot reach it.
    metaTreePtrT value = keepValue ? metaTreeCopySingle(node_) : inside ? metaTreeCopySingle(source) : source;
    metaTreeClear(node_);
    if (value) metaTreeCopyValue(node_, value);
    // Only a copy is released; an outside source stays with the caller.
    if (value != source) metaTreeRelease(value);
    // The copied chain is linked as a whole under the cleared node, and is released when it cannot
    // be linked so the copies do not leak.
    if (children && !metaTreeAppend(children, node_)) metaTreeRelease(children);
}

mzComStringC metaObjectC::getText(int a, int b) const {
    if (!node_) return mzComStringC();
    // When prepareCopy gives a tree, the text is written from it instead of the node, and that
    // tree is released afterwards.
    metaTreePtrT prepared = prepareCopy(node_, a);
    mzComStringC text = metaTreeWriteText(prepared ? prepared : node_, a, b);
    metaTreeRelease(prepared);
    return text;
}

int metaObjectC::saveFile(const mzComStringC& path, int a, int b) const {
    if (!node_) return 0;
    metaTreePtrT prepared = prepareCopy(node_, a);
    // Answers 0 for an empty view, otherwise whatever metaTreeSaveFile returns, written from the
    // prepared tree when there is one.
    int result = metaTreeSaveFile(prepared ? prepared : node_, path, a, b);
    metaTreeRelease(prepared);
    return result;
}

// ---------------------------------------------------------------------------
// metaObjectC: searches
//
// The descent is iterative: trees may be deeper than the stack allows.

namespace {

struct searchFrameS {
    // Each frame stands for one level: node moves along that level's sibling chain while deeper
    // levels sit above it on the stack.
    metaTreePtrT node;  // the node being tested at this level
    int depth;          // the depth left at this level
};

// Walks start and its following siblings in document order, descending into
// children while depth allows (-1 without limit), and tests every node. With
// firstOnly, the walk ends at the first match, which is not descended into:
// found is that node and top the start-level node at or under which it was
// found. Otherwise every match is counted, its subtree included. Iterative,
// so that deep trees cannot overflow the stack.
struct walkResultS {
    metaTreePtrT found;
    metaTreePtrT top;
    int count = 0;
};

walkResultS walkForward(metaTreePtrT start, metaNodeCompareInterfaceC& predicate, int depth, bool firstOnly) {
    walkResultS result;
    if (depth == 0) {
        // The siblings alone: no descent, so no stack either.
        for (metaTreePtrT node = start; node; node = node.getNext()) {
            if (!predicate.matches(node)) continue;
            if (firstOnly) {
                result.found = result.top = node;
                return result;
            }
            ++result.count;
        }
        return result;
    }
    std::vector<searchFrameS> stack;
    // depth counts the levels below the start chain. With depth 1, the start chain and its
    // children are tested, and the children's frames get 0 and do not descend. A negative depth
    // never reaches 0.
    stack.push_back({start, depth});
    while (!stack.empty()) {
        searchFrameS& frame = stack.back();
        if (!frame.node) {
            stack.pop_back();
            // An exhausted level is popped and the frame below moves to its next sibling, whose
            // subtree is now done. Example: start A with children A1 and A2, then sibling B. The
            // order is A, A1, A2, pop, then B.
            if (!stack.empty()) stack.back().node = stack.back().node.getNext();
            continue;
        }
        if (predicate.matches(frame.node)) {
            if (firstOnly) {
                result.found = frame.node;
                // The bottom frame's node is the start-level node whose subtree is being walked.
                result.top = stack.front().node;
                return result;
            }
            // Without firstOnly the walk goes on into the matched node's subtree, so nested
            // matches are counted too.
            ++result.count;
        }
        metaTreePtrT child = frame.depth != 0 ? frame.node.getFirstChild() : metaTreePtrT();
        if (child) {
            int below = frame.depth - 1;
            stack.push_back({child, below});  // frame is not used after this
        } else {
            // No child, or depth used up: the level moves on to the next sibling.
            frame.node = frame.node.getNext();
        }
    }
    return result;
}

}  // namespace

metaTreePtrT metaObjectC::findMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth) {
    walkResultS walk = walkForward(cursor, predicate, depth, true);
    // walk.top stays null when nothing matched, so the cursor then becomes null.
    cursor = walk.top;
    return walk.found;
}

metaTreePtrT metaObjectC::findNextMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth) {
    // The search starts at the sibling after the cursor, so the node the last search left it on,
    // and that node's subtree, are not searched again; repeated calls step through the chain.
    cursor = cursor.getNext();
    return findMatch(cursor, predicate, depth);
}

metaTreePtrT metaObjectC::findPreviousMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth) {
    // Each node is tested before its subtree and its subtree before the previous sibling. With
    // depth 1 only each node's children are looked at, not grandchildren.
    for (metaTreePtrT n = cursor; n; n = n.getPrevious()) {
        if (predicate.matches(n)) {
            cursor = n;
            return n;
        }
        metaTreePtrT child = depth != 0 ? n.getFirstChild() : metaTreePtrT();
        if (child) {
            // depth - 1 stays negative for a negative depth, so the descent below remains
            // unlimited.
            metaTreePtrT found = walkForward(child, predicate, depth - 1, true).found;
            if (found) {
                cursor = n;
                return found;
            }
        }
    }
    cursor = metaTreePtrT();
    return metaTreePtrT();
}

int metaObjectC::countMatches(metaTreePtrT first, metaNodeCompareInterfaceC& predicate, int depth) {
    return walkForward(first, predicate, depth, false).count;
}

// Among the siblings alone the key is matched in place, without a copy of
// the key for the predicate.
metaTreePtrT metaObjectC::findMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth) {
    if (depth == 0) {
        // At depth 0 the found node is both the cursor and the result, as when walkForward's top
        // equals found.
        cursor = metaTreeKeyMatcherC(key).findFrom(cursor);
        return cursor;
    }
    metaNodeCompareKeyC predicate(key);
    return findMatch(cursor, predicate, depth);
}

metaTreePtrT metaObjectC::findNextMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth) {
    if (depth == 0) {
        cursor = metaTreeKeyMatcherC(key).findFrom(cursor.getNext());
        return cursor;
    }
    metaNodeCompareKeyC predicate(key);
    return findNextMatch(cursor, predicate, depth);
}

metaTreePtrT metaObjectC::findPreviousMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth) {
    // No siblings-only shortcut here: every depth goes through the predicate.
    metaNodeCompareKeyC predicate(key);
    return findPreviousMatch(cursor, predicate, depth);
}

int metaObjectC::countMatches(metaTreePtrT first, const mzComStringC& key, int depth) {
    if (depth == 0) {
        metaTreeKeyMatcherC matcher(key);
        int count = 0;
        for (metaTreePtrT node = first; node; node = node.getNext()) count += matcher.matches(node) ? 1 : 0;
        return count;
    }
    metaNodeCompareKeyC predicate(key);
    return countMatches(first, predicate, depth);
}

// ---------------------------------------------------------------------------
// metaObjectC: lookup

metaTreePtrT metaObjectC::findChild(const mzComStringC& key) const {
    if (!node_) return metaTreePtrT();
    metaTreePtrT cursor = node_.getFirstChild();
    // Depth 0: only direct children are tested, and the first with the key wins.
    return findMatch(cursor, key, 0);
}

metaTreePtrT metaObjectC::findChildNr(int n, const mzComStringC& key) const {
    if (!node_) return metaTreePtrT();
    // n counts the key matches skipped: n 1 gives the second child with the key, n 0 or a negative
    // n the first.
    metaNodeCompareKeyNrC predicate(key, n);
    metaTreePtrT cursor = node_.getFirstChild();
    return findMatch(cursor, predicate, 0);
}

bool metaObjectC::hasChild(const mzComStringC& key) const { return bool(findChild(key)); }

metaTreePtrT metaObjectC::getOrCreateChild(const mzComStringC& key) {
    if (!node_) return metaTreePtrT();
    metaTreePtrT found = findChild(key);
    // A missing child is appended with no value under it.
    return found ? found : appendNewChild(key, metaTreePtrT(), 0);
}

metaTreePtrT metaObjectC::getOrCreateChild(const char* key) { return getOrCreateChild(mzComStringC(key, -1)); }

metaTreePtrT metaObjectC::getChildAt(int index) const {
    // A negative index answers null without walking.
    if (!node_ || index < 0) return metaTreePtrT();
    metaTreePtrT first = node_.getFirstChild();
    return first ? metaTreeNth(first, index) : metaTreePtrT();
}

int metaObjectC::getChildCount() const {
    if (!node_) return 0;
    metaTreePtrT first = node_.getFirstChild();
    return first ? metaTreeCountFrom(first) : 0;
}

int metaObjectC::countChildrenWithKey(const mzComStringC& key) const {
    if (!node_) return 0;
    return countMatches(node_.getFirstChild(), key, 0);
}

metaTreePtrT metaObjectC::getParent() const { return node_.getParent(); }

metaObjEnumC metaObjectC::getChildEnum() const {
    if (!node_) return metaObjEnumC();
    return metaObjEnumC(node_.getFirstChild(), false);
}

metaTreePtrT metaObjectC::findAncestor(const mzComStringC& key) const {
    metaTreePtrT up = node_.getParent();
    // An empty key answers the parent itself, null for a node without parent.
    if (key.isEmpty()) return up;
    for (; up; up = up.getParent())
        if (metaTreeKeyEquals(up, key)) return up;
    return metaTreePtrT();
}

metaTreePtrT metaObjectC::findOutermostAncestor(const mzComStringC& key) const {
    bool any = key.isEmpty();
    metaTreePtrT outermost;
    for (metaTreePtrT up = node_.getParent(); up; up = up.getParent())
        if (any || metaTreeKeyEquals(up, key)) outermost = up;
    return outermost;
}

metaTreePtrT metaObjectC::queryFirst(const metaObjectC& queryView, const metaObjectC& root) {
    metaTreePtrT pattern = queryView.node_.getFirstChild();
    if (!pattern || !root.node_) return metaTreePtrT();
    return metaTreeQuery(pattern, root.node_, 1);
}

int metaObjectC::queryAll(const metaObjectC& queryView, const metaObjectC& root, blockArrayT<metaTreePtrT, 8>& out) {
    metaTreePtrT pattern = queryView.node_.getFirstChild();
    if (!pattern || !root.node_) return 0;
    int count = 0;
    for (metaTreePtrT result = metaTreeQuery(pattern, root.node_, 1); result;
         result = metaTreeQuery(pattern, result.getNext(), 1)) {
        out.pushBack(result);
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// metaObjectC: creation and insertion

metaTreePtrT metaObjectC::linkable(metaTreePtrT value, int copy) {
    if (!value) return metaTreePtrT();
    // Without copy the caller's node itself is what gets linked.
    return copy ? metaTreeCopy(value, true) : value;
}

bool metaObjectC::appendOwnedOrCopy(metaTreePtrT parent, metaTreePtrT value, int copy) {
    metaTreePtrT node = linkable(value, copy);
    if (!node) return false;
    if (metaTreeAppend(node, parent)) return true;
    // Only a copy made here is released; a caller's node that could not be linked stays with the
    // caller.
    if (copy) metaTreeRelease(node);
    return false;
}

metaTreePtrT metaObjectC::appendNewChild(const mzComStringC& key, metaTreePtrT value, int copy) {
    if (!node_) return metaTreePtrT();
    metaTreePtrT child = metaTreeNewKeyNode(key);
    if (!child) return metaTreePtrT();
    if (!metaTreeAppend(child, node_)) {
        // The new key node is released when it cannot be linked, so a failed append leaves nothing
        // behind.
        metaTreeRelease(child);
        return metaTreePtrT();
    }
    // The outcome of linking value is not checked; the keyed child is returned either way.
    if (value) appendOwnedOrCopy(child, value, copy);
    return child;
}

metaTreePtrT metaObjectC::appendChild(metaTreePtrT node, int copy) {
    if (!node_ || !node) return metaTreePtrT();
    metaTreePtrT added = linkable(node, copy);
    if (metaTreeAppend(added, node_)) return added;
    if (copy) metaTreeRelease(added);
    return metaTreePtrT();
}

metaTreePtrT metaObjectC::insertChild(metaTreePtrT before, metaTreePtrT after, metaTreePtrT value, int copy) {
    if (!node_ || !value) return metaTreePtrT();
    metaTreePtrT added = linkable(value, copy);
    // before wins over after, and node_ is used only when both are null.
    bool linked = before  ? metaTreeInsertBefore(added, before)
                  : after ? metaTreeInsertAfter(added, after)
                          : metaTreeAppend(added, node_);
    if (linked) return added;
    if (copy) metaTreeRelease(added);
    return metaTreePtrT();
}

// ---------------------------------------------------------------------------
// metaObjectC: replacement

metaTreePtrT metaObjectC::setChild(const mzComStringC& key, metaTreePtrT value, int copy) {
    if (!node_) return metaTreePtrT();
    metaTreePtrT child = findChild(key);
    // The existing child loses its value and children before value is added, so setChild replaces
    // rather than adds.
    if (child)
        metaTreeClear(child);
    else
        child = metaTreeNewChildAt(node_, key, -1);
    if (child && value) appendOwnedOrCopy(child, value, copy);
    return child;
}

metaTreePtrT metaObjectC::setChildNr(int n, const mzComStringC& key, metaTreePtrT value, int copy) {
    if (!node_) return metaTreePtrT();
    metaTreePtrT child = findChildNr(n, key);
    if (child)
        metaTreeClear(child);
    else
        child = metaTreeNewChildAt(node_, key, -1);
    if (child && value) appendOwnedOrCopy(child, value, copy);
    return child;
}

metaTreePtrT metaObjectC::setChildAt(int index, metaTreePtrT value, int copy) {
    metaTreePtrT child = getChildAt(index);
    if (!child) return metaTreePtrT();
    metaTreeClear(child);
    if (value) appendOwnedOrCopy(child, value, copy);
    return child;
}

// ---------------------------------------------------------------------------
// metaObjectC: moving and removing

metaTreePtrT metaObjectC::moveChild(int from, int to) {
    metaTreePtrT moved = getChildAt(from);
    if (!moved) return metaTreePtrT();
    // Moving a child onto its own index changes nothing and returns it.
    if (from == to) return moved;
    if (to == -1) {
        if (!metaTreeDetach(moved)) return metaTreePtrT();
        // to -1 unlinks the child and appends it at the end.
        metaTreeAppend(moved, node_);
        return moved;
    }
    // The target is looked up before the detach, so to indexes the order before the move. For A B
    // C D, moveChild(0, 2) gives B A C D and moveChild(3, 1) gives A D B C. moveChild(0, 3) gives
    // B C A D, so reaching the end needs -1.
    metaTreePtrT target = getChildAt(to);
    if (!target) return metaTreePtrT();
    // Nothing is unlinked until both indices have a child, so a bad index leaves the order as it
    // was.
    if (!metaTreeDetach(moved)) return metaTreePtrT();
    metaTreeInsertBefore(moved, target);
    return moved;
}

// Each removal finds the node with the same lookup that the getters use, and answers false when
// that lookup answers null.
bool metaObjectC::removeChild(const mzComStringC& key) { return metaTreeRemove(findChild(key)); }
bool metaObjectC::removeChildAt(int index) { return metaTreeRemove(getChildAt(index)); }
bool metaObjectC::removeChildNr(int n, const mzComStringC& key) { return metaTreeRemove(findChildNr(n, key)); }
