// Custom storage: nodes whose in-memory form differs from their written
// form.
//
// A view class derived from metaObjectCustomStorageC and registered under
// the interface "metaObjectCustomStorageC" with its node key takes part in
// two passes over whole trees: the in-place passes after a tree was loaded
// or parsed (beginResolve, resolve, endResolve), and the copy passes that
// produce the tree to write (beginCopy, the copy itself with copyFor, and
// endCopy over the copy). Every operation takes the root of its pass.
//
// The base class forwards each operation to the calling thread's prototype
// of the class registered for the node's key, bound to the node for that
// call; without a registered class (or on the prototype itself, for an
// operation the class does not override) it answers 0 or null. Trees
// without such nodes are never copied and never changed by the passes.
//
// The passes are iterative, so trees of any depth are safe.
#pragma once

#include "metaObject.h"

class metaObjectCustomStorageC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjectCustomStorageC, metaObjectC)
    ~metaObjectCustomStorageC() override = default;

    // The interface name in the view-class registry.
    static constexpr const char* kInterfaceName = "metaObjectCustomStorageC";

    // In-place pass, per node.
    virtual int resolve(metaTreePtrT root);
    // Copy pass, per node: a replacement copy of the node with its subtree,
    // or null for the default copy.
    virtual metaTreePtrT copyFor(metaTreePtrT root);
    // First pass before copying, per node of the source.
    virtual int beginCopy(metaTreePtrT root);
    // Last pass, per node of the copy.
    virtual int endCopy(metaTreePtrT root);
    // First and last in-place passes, per node.
    virtual int beginResolve(metaTreePtrT root);
    virtual int endResolve(metaTreePtrT root);
};

// The calling thread's prototype of the class registered for the node's key
// under "metaObjectCustomStorageC"; null when the node has no key or no
// class is registered for it.
metaObjectCustomStorageC* getCustomStorage(metaTreePtrT node);

// True when start or a node of its subtree (and, unless single, a following
// sibling or a node of its subtree) has a registered class.
bool hasCustomStorage(metaTreePtrT start, int single);

// The in-place passes over root (and, unless single, its following
// siblings); nothing when hasCustomStorage is false.
void resolveStorage(metaTreePtrT root, int single);

// The copy passes: null when hasCustomStorage is false (the source is then
// written itself), else a new unattached copy of root (with copies of its
// following siblings unless single) that the caller writes and releases.
metaTreePtrT prepareCopy(metaTreePtrT root, int single);
