#include "metaCustomStorage.h"

#include <vector>

#include "metaViewRegistry.h"

// ---------------------------------------------------------------------------
// Lookup and forwarding (the classes are registered with the other view
// classes, metaViewClasses.cpp)

metaObjectCustomStorageC* getCustomStorage(metaTreePtrT node) {
    return metaPrototypeRefT<metaObjectCustomStorageC>(node).get();
}

namespace {

template <class R, class OpF>
R forwardToPrototype(metaObjectCustomStorageC* self, R none, OpF op) {
    return metaForwardToPrototype<metaObjectCustomStorageC>(self, none, op);
}

}  // namespace

int metaObjectCustomStorageC::resolve(metaTreePtrT root) {
    return forwardToPrototype(this, 0, [&](metaObjectCustomStorageC* p) { return p->resolve(root); });
}

metaTreePtrT metaObjectCustomStorageC::copyFor(metaTreePtrT root) {
    return forwardToPrototype(this, metaTreePtrT(), [&](metaObjectCustomStorageC* p) { return p->copyFor(root); });
}

int metaObjectCustomStorageC::beginCopy(metaTreePtrT root) {
    return forwardToPrototype(this, 0, [&](metaObjectCustomStorageC* p) { return p->beginCopy(root); });
}

int metaObjectCustomStorageC::endCopy(metaTreePtrT root) {
    return forwardToPrototype(this, 0, [&](metaObjectCustomStorageC* p) { return p->endCopy(root); });
}

int metaObjectCustomStorageC::beginResolve(metaTreePtrT root) {
    return forwardToPrototype(this, 0, [&](metaObjectCustomStorageC* p) { return p->beginResolve(root); });
}

int metaObjectCustomStorageC::endResolve(metaTreePtrT root) {
    return forwardToPrototype(this, 0, [&](metaObjectCustomStorageC* p) { return p->endResolve(root); });
}

// ---------------------------------------------------------------------------
// The passes

namespace {

// The first node of start's subtree in post-order: the deepest first child.
metaTreePtrT deepestFirst(metaTreePtrT node, int& depth) {
    for (metaTreePtrT child = node.getFirstChild(); child; child = node.getFirstChild()) {
        node = child;
        ++depth;
    }
    return node;
}

// Calls visit for start (and, unless single, each following sibling) and
// every node below, children before their parent; the sum of the answers.
template <class VisitF>
int postOrderPass(metaTreePtrT start, int single, VisitF visit) {
    if (!start) return 0;
    int sum = 0;
    int depth = 0;
    metaTreePtrT node = deepestFirst(start, depth);
    for (;;) {
        sum += visit(node);
        if (depth == 0 && single) break;
        metaTreePtrT next = node.getNext();
        if (next) {
            node = deepestFirst(next, depth);
        } else if (depth > 0) {
            node = node.getParent();
            --depth;
        } else {
            break;
        }
    }
    return sum;
}

template <class OpF>
int perNodePass(metaTreePtrT start, int single, OpF op) {
    return postOrderPass(start, single, [&](metaTreePtrT node) {
        metaObjectCustomStorageC view(node, 0);
        return op(view);
    });
}

}  // namespace

bool hasCustomStorage(metaTreePtrT start, int single) {
    return metaTreeWalkPreOrder(start, single != 0, [](metaTreePtrT node) { return getCustomStorage(node) != nullptr; });
}

void resolveStorage(metaTreePtrT root, int single) {
    if (!hasCustomStorage(root, single)) return;
    perNodePass(root, single, [&](metaObjectCustomStorageC& v) { return v.beginResolve(root); });
    perNodePass(root, single, [&](metaObjectCustomStorageC& v) { return v.resolve(root); });
    perNodePass(root, single, [&](metaObjectCustomStorageC& v) { return v.endResolve(root); });
}

namespace {

// One sibling chain of the copy pass being walked.
struct copyLevelS {
    metaTreePtrT source;      // the node to copy next at this level
    metaTreePtrT parentCopy;  // the copy the level's copies go under; null at the top
    metaTreePtrT lastCopy;    // the copy made last at this level
};

// Links copy as the next of its chain: behind the last copy of the level,
// else as the first child of the parent's copy (or as the head at the top).
bool linkCopy(copyLevelS& level, metaTreePtrT copy) {
    if (level.lastCopy) return metaTreeChainAfter(copy, level.lastCopy);
    if (level.parentCopy) return metaTreeAppend(copy, level.parentCopy);
    return true;
}

// The copies of root's chain (only root with single): a replacement from
// copyFor stands for the node with its whole subtree, else the node is
// copied alone and its children are copied the same way below the copy.
metaTreePtrT copyChain(metaTreePtrT root, int single) {
    metaTreePtrT head;
    std::vector<copyLevelS> levels;
    levels.push_back({root, metaTreePtrT(), metaTreePtrT()});
    while (!levels.empty()) {
        size_t at = levels.size() - 1;
        metaTreePtrT node = levels[at].source;
        if (!node) {
            levels.pop_back();
            continue;
        }
        levels[at].source = (at == 0 && single) ? metaTreePtrT() : node.getNext();

        metaObjectCustomStorageC view(node, 0);
        metaTreePtrT copy = view.copyFor(root);
        bool replaced = bool(copy);
        if (!copy) copy = metaTreeCopySingle(node);
        if (!copy) continue;  // a node that cannot be copied is left out with its subtree
        if (!linkCopy(levels[at], copy)) {
            metaTreeRelease(copy);
            continue;
        }
        levels[at].lastCopy = copy;
        if (!head) head = copy;
        if (!replaced) {
            metaTreePtrT child = node.getFirstChild();
            if (child) levels.push_back({child, copy, metaTreePtrT()});
        }
    }
    return head;
}

}  // namespace

metaTreePtrT prepareCopy(metaTreePtrT root, int single) {
    if (!hasCustomStorage(root, single)) return metaTreePtrT();
    perNodePass(root, single, [&](metaObjectCustomStorageC& v) { return v.beginCopy(root); });
    metaTreePtrT head = copyChain(root, single);
    if (head) perNodePass(head, single, [&](metaObjectCustomStorageC& v) { return v.endCopy(head); });
    return head;
}
