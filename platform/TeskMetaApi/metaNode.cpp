// Node lifetime, copies and links of the meta tree library stand-in.
#include "metaNode.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace metatree {

std::atomic<int> liveNodes{0};
std::atomic<int> copyCalls{0};
std::atomic<int> nextCalls{0};

namespace {

std::atomic<uint32_t> changeStamp{1};
std::atomic<int32_t> nodeNumbers{0};
std::atomic<uint64_t> nodeIds{0};

// A copy of one node without links; keeps the persistent ID.
metaNodeS* cloneOne(const metaNodeS* source) {
    metaNodeS* n = new metaNodeS;
    n->id = source->id;
    n->hasKey = source->hasKey;
    n->key = source->key;
    n->location = source->location;
    copyValueOnto(n, source);
    return n;
}

void appendRaw(metaNodeS* parent, metaNodeS* child) {
    child->parent = parent;
    child->prev = parent->lastChild;
    if (parent->lastChild)
        parent->lastChild->next = child;
    else
        parent->firstChild = child;
    parent->lastChild = child;
}

// Deep copy of one node with its subtree, walking the source by its links.
metaNodeS* copySubtree(const metaNodeS* top) {
    metaNodeS* topCopy = cloneOne(top);
    const metaNodeS* s = top;
    metaNodeS* c = topCopy;
    for (;;) {
        if (s->firstChild) {
            s = s->firstChild;
            metaNodeS* child = cloneOne(s);
            appendRaw(c, child);
            c = child;
            continue;
        }
        // Climb until a node with a next sibling inside the subtree is found.
        while (s != top && !s->next) {
            s = s->parent;
            c = c->parent;
        }
        if (s == top) return topCopy;
        s = s->next;
        metaNodeS* sibling = cloneOne(s);
        appendRaw(c->parent, sibling);
        c = sibling;
    }
}

}  // namespace

}  // namespace metatree

metaNodeS::metaNodeS() {
    number = ++metatree::nodeNumbers;
    ++metatree::liveNodes;
}

metaNodeS::~metaNodeS() {
    magic = 0;
    --metatree::liveNodes;
}

namespace metatree {

bool isNode(const metaNodeS* n) { return n && n->magic == metaNodeS::kAlive; }

uint32_t stamp() { return changeStamp.load(); }
void touch() { ++changeStamp; }

metaNodeS* newNode() {
    metaNodeS* n = new metaNodeS;
    n->id = ++nodeIds;
    return n;
}

void copyValueOnto(metaNodeS* target, const metaNodeS* source) {
    if (target == source) return;
    target->kind = source->kind;
    target->text = source->kind == metaNodeS::kString ? source->text : std::wstring();
    target->value = source->kind == metaNodeS::kNumber ? source->value : 0.0;
    target->raw = source->kind == metaNodeS::kRaw ? source->raw : 0;
}

void freeChain(metaNodeS* head) {
    // Each node's children are spliced into the chain behind it before the
    // node goes, so the whole forest is freed in one linear pass.
    metaNodeS* n = head;
    while (n) {
        if (n->firstChild) {
            n->lastChild->next = n->next;
            n->next = n->firstChild;
        }
        metaNodeS* following = n->next;
        delete n;
        n = following;
    }
}

metaNodeS* copyOne(const metaNodeS* node) { return cloneOne(node); }

metaNodeS* copyDeep(const metaNodeS* node, bool withSiblings) {
    metaNodeS* head = copySubtree(node);
    if (!withSiblings) return head;
    metaNodeS* tail = head;
    for (const metaNodeS* s = node->next; s; s = s->next) {
        metaNodeS* c = copySubtree(s);
        tail->next = c;
        c->prev = tail;
        tail = c;
    }
    return head;
}

void unlink(metaNodeS* node) {
    metaNodeS* p = node->parent;
    if (node->prev)
        node->prev->next = node->next;
    else if (p)
        p->firstChild = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else if (p)
        p->lastChild = node->prev;
    node->parent = node->prev = node->next = nullptr;
}

metaNodeS* chainTail(metaNodeS* head) {
    metaNodeS* t = head;
    while (t->next) t = t->next;
    return t;
}

void cutFromPrevious(metaNodeS* head) {
    if (head->prev) {
        head->prev->next = nullptr;
        head->prev = nullptr;
    }
}

void linkChain(metaNodeS* head, metaNodeS* parent, metaNodeS* after, metaNodeS* before) {
    metaNodeS* tail = head;
    for (;;) {
        tail->parent = parent;
        if (!tail->next) break;
        tail = tail->next;
    }
    head->prev = after;
    if (after)
        after->next = head;
    else if (parent)
        parent->firstChild = head;
    tail->next = before;
    if (before)
        before->prev = tail;
    else if (parent)
        parent->lastChild = tail;
}

bool chainContains(const metaNodeS* head, const metaNodeS* target) {
    const metaNodeS* top = target;
    while (top->parent) top = top->parent;
    for (const metaNodeS* n = head; n; n = n->next)
        if (n == top) return true;
    return false;
}

void complain(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "TeskMetaApi: %s\n", text);
    std::fflush(stderr);
    OutputDebugStringA("TeskMetaApi: ");
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

}  // namespace metatree
