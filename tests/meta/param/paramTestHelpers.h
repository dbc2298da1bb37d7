// Shared by the parametric document tests: documents from text and the
// numbers and names found in them.
#pragma once

#include <string>

#include "m3dParamDocument.h"
#include "metaTestHelpers.h"

namespace paramtest {

using metatest::parsed;
using metatest::str;
using metatest::textOf;
using metatest::valuesOf;
using metatest::valuesT;

// The node at a path of child keys below root, each the first child with
// that key; null when one is missing.
inline metaTreePtrT at(const metaObjectC& root, std::initializer_list<const char*> keys) {
    metaTreePtrT node = root.getTreePtr();
    for (const char* key : keys) node = node ? metaObjectC(node, 0).findChild(str(key)) : metaTreePtrT();
    return node;
}

// The child at a position of the document list with the key.
inline metaTreePtrT element(const metaObjectC& document, const char* list, int position) {
    return metaObjectC(at(document, {list}), 0).getChildAt(position);
}

// The numbers below the node at the path.
inline valuesT valuesAt(const metaObjectC& root, std::initializer_list<const char*> keys) {
    return valuesOf(at(root, keys));
}

// Every node of the tree, the root included.
inline int nodesIn(const metaObjectC& tree) {
    int n = 0;
    metaTreeWalkPreOrder(tree.getTreePtr(), true, [&](metaTreePtrT) {
        ++n;
        return false;
    });
    return n;
}

// The live nodes of the tree library outside the tree: what a pass leaves
// behind beyond what it adds to the tree.
inline int nodesOutside(const metaObjectC& tree) { return metatest::liveNodes() - nodesIn(tree); }

}  // namespace paramtest
