// Comparisons and the pattern query; the tree walks follow the parent links
// instead of recursing.
#include "metaCompare.h"

#include <cmath>

namespace metatree {

namespace {

template <class T>
int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(double a, double b) {
    bool na = std::isnan(a), nb = std::isnan(b);
    // NaN sorts after every number and equals another NaN, so the order stays total: (NaN, 3)
    // gives 1 and (NaN, NaN) gives 0.
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return order(a, b);
}

// Equal keys share their kept text, so only unequal ones are compared by
// their texts.
int compareKeys(const metaNodeS* a, const metaNodeS* b) {
    if (a->key == b->key) return 0;
    // A keyless node sorts before a keyed one; two keyless nodes both have a null key and already
    // returned 0 above.
    if (a->hasKey != b->hasKey) return a->hasKey ? 1 : -1;
    // Distinct kept pointers mean distinct texts, so the text comparison never yields 0 here.
    return a->key->compare(*b->key) < 0 ? -1 : 1;
}

bool sameKey(const metaNodeS* a, const metaNodeS* b) { return a->key == b->key; }

const std::wstring& heldString(const metaNodeS* n) {
    static const std::wstring empty;
    const metaNodeS* v = n->firstChild;
    // A node whose first child is missing or not a string yields the shared empty text.
    return v && v->kind == metaNodeS::kString ? v->text : empty;
}

bool matches(const metaNodeS* candidate, const metaNodeS* pattern) {
    if (!sameKey(candidate, pattern)) return false;
    // Each pattern child needs some candidate child with its key and string; one candidate child
    // may satisfy several pattern children, and a childless pattern matches on the key alone.
    for (const metaNodeS* p = pattern->firstChild; p; p = p->next) {
        bool found = false;
        for (const metaNodeS* c = candidate->firstChild; c && !found; c = c->next)
            found = sameKey(c, p) && heldString(c) == heldString(p);
        if (!found) return false;
    }
    return true;
}

}  // namespace

int compareValues(const metaNodeS* a, const metaNodeS* b) {
    // Nodes of different kinds order by the kind's enum value: none, string, number, raw.
    if (a->kind != b->kind) return order(int(a->kind), int(b->kind));
    switch (a->kind) {
    case metaNodeS::kString: return order(a->text, b->text);
    case metaNodeS::kNumber: return compareNumbers(a->value, b->value);
    case metaNodeS::kRaw: return order(a->raw, b->raw);
    case metaNodeS::kNone: break;
    }
    return 0;
}

int compareTrees(const metaNodeS* a, const metaNodeS* b, bool withKeys, bool withSiblings) {
    // A node with its following siblings trivially equals itself; without siblings the loop
    // reaches 0 at once anyway.
    if (a == b && withSiblings) return 0;
    const metaNodeS* x = a;
    const metaNodeS* y = b;
    long depth = 0;
    for (;;) {
        if (x != y) {
            int c = withKeys ? compareKeys(x, y) : 0;
            if (!c) c = compareValues(x, y);
            if (c) return c;
            if (x->firstChild || y->firstChild) {
                // The side without children sorts first.
                if (!x->firstChild) return -1;
                if (!y->firstChild) return 1;
                x = x->firstChild;
                y = y->firstChild;
                ++depth;
                continue;
            }
        }
        // The same node on both sides has the same subtree; step past it.
        for (;;) {
            // Without siblings the walk ends once it climbs back to the starting pair.
            if (depth == 0 && !withSiblings) return 0;
            if (x->next && y->next) {
                x = x->next;
                y = y->next;
                break;
            }
            // The side whose sibling list runs longer sorts after.
            if (x->next || y->next) return x->next ? 1 : -1;
            if (depth == 0) return 0;
            // Both sides always sit at the same depth, so climbing in step keeps x and y paired.
            x = x->parent;
            y = y->parent;
            --depth;
        }
    }
}

const metaNodeS* queryFirst(const metaNodeS* pattern, const metaNodeS* first) {
    // Only the chain from first is scanned; children are not searched.
    for (const metaNodeS* n = first; n; n = n->next)
        if (matches(n, pattern)) return n;
    return nullptr;
}

}  // namespace metatree
