// Helpers on a bare node pointer, for code that works on nodes rather than
// on views: each is one call of the tree library's interface. The key, the
// first child and the next sibling are members of metaTreePtrT; a view's
// node is getTreePtr() of the view.
//
// Walking the children of a node without a container:
//   for (metaTreePtrT c = parent.getFirstChild(); c; c = c.getNext()) ...
#pragma once

#include "metaTreeApi.h"

// Whether the node has a key; false for null. Ask this before reading the
// key when a node without one must be told apart from an empty key.
bool metaTreePtrHasKey(const metaTreePtrT& node);

// Appends child (with the unattached chain after it) as parent's last
// child; false when either is null or the library refuses.
bool metaTreePtrAppendChild(const metaTreePtrT& child, const metaTreePtrT& parent);

// Unlinks the node from its parent and returns the node the library reports
// (null for null or when the library reports none). The caller owns a
// non-null result: it releases it or keeps it under an owning view.
metaTreePtrT metaTreePtrDetach(const metaTreePtrT& node);
