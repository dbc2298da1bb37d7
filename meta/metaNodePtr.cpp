/*
 * Null-guarded wrappers: a null argument returns false or a null node before the tree library is
 * called.
 */
#include "metaNodePtr.h"

bool metaTreePtrHasKey(const metaTreePtrT& node) { return node && metaTreeHasKey(node); }

bool metaTreePtrAppendChild(const metaTreePtrT& child, const metaTreePtrT& parent) {
    return child && parent && metaTreeAppend(child, parent);
}

metaTreePtrT metaTreePtrDetach(const metaTreePtrT& node) {
    if (!node) return metaTreePtrT();
    IMetaTreeApi* api = getMetaTreeApi();
    if (!api) return metaTreePtrT();
    metaNodeH reported = nullptr;
    // A nonzero status counts as failure, and whatever was reported is then dropped.
    if (api->detach(node.node(), &reported) != 0) return metaTreePtrT();
    return reported;
}
