// The custom-storage passes that loading and writing a tree run. Nodes of
// classes with registered custom storage keep their data in a stored form
// inside the tree: a loaded tree is resolved in place, and a tree to be
// written is first prepared as a temporary copy.
//
// Both forward to the custom-storage passes (metaCustomStorage.h): a tree
// without nodes of such classes is kept as read and written itself.
#pragma once

#include "metaTreeApi.h"

// Runs the in-place passes over a freshly loaded root and its following
// siblings.
void metaStorageResolveLoaded(metaTreePtrT root);

// A temporary copy of node prepared for writing (nodeOnly: the node without
// its following siblings), or null when the subtree holds no node with
// custom storage and the node itself is to be written. The caller releases
// the copy.
metaTreePtrT metaStoragePrepareWrite(metaTreePtrT node, int nodeOnly);
