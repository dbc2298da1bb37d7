// Comparisons and the pattern query of the meta tree library stand-in.
#pragma once

#include "metaNode.h"

namespace metatree {

// Three-way comparison of the values of two nodes (kind first, then value;
// two NaNs are equal). 0 when equal.
int compareValues(const metaNodeS* a, const metaNodeS* b);

// Three-way comparison of two subtrees in pre-order: values, keys (withKeys)
// and the shape of the child lists; withSiblings compares the siblings after
// the two nodes too. 0 when equal.
int compareTrees(const metaNodeS* a, const metaNodeS* b, bool withKeys, bool withSiblings);

// The first node from first on, in sibling order, whose key equals the
// pattern's key and which has, for each child of the pattern, a child with the
// same key holding the same string value (the string of the child's first
// child; a child without one holds the empty string). Null when none.
const metaNodeS* queryFirst(const metaNodeS* pattern, const metaNodeS* first);

}  // namespace metatree
