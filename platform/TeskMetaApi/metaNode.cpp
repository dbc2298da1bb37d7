// Node lifetime, copies and links of the meta tree library stand-in.
#include "metaNode.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <new>
#include <unordered_set>
#include <vector>

namespace metatree {

std::atomic<int> liveNodes{0};
std::atomic<int> copyCalls{0};
std::atomic<int> nextCalls{0};
std::atomic<unsigned> interfaceCalls{0};

namespace {

std::atomic<uint32_t> changeStamp{1};
std::atomic<int32_t> nodeNumbers{0};
std::atomic<uint64_t> nodeIds{0};

// The node blocks. A freed node goes onto a list of free places that later
// nodes take first; the blocks themselves stay for the life of the library.
// A free place keeps the freed node's cleared mark, so that a stale handle
// still reads as no node.
struct freePlaceS {
    uint32_t magic;  // 0, as the freed node left it
    freePlaceS* next;
};
static_assert(sizeof(freePlaceS) <= sizeof(metaNodeS), "a free place fits in a node's place");

class nodeBlocksC {
public:
    void* take() {
        AcquireSRWLockExclusive(&lock_);
        void* place;
        if (free_) {
            place = free_;
            free_ = free_->next;
        } else {
            if (used_ == kNodesPerBlock) {
                blocks_.push_back(static_cast<char*>(
                    ::operator new(kNodesPerBlock * sizeof(metaNodeS), std::align_val_t(alignof(metaNodeS)))));
                used_ = 0;
            }
            place = blocks_.back() + used_ * sizeof(metaNodeS);
            ++used_;
        }
        ReleaseSRWLockExclusive(&lock_);
        return place;
    }
    void give(void* place) {
        AcquireSRWLockExclusive(&lock_);
        free_ = new (place) freePlaceS{0, free_};
        ReleaseSRWLockExclusive(&lock_);
    }

private:
    static constexpr size_t kNodesPerBlock = 1024;
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::vector<char*> blocks_;
    size_t used_ = kNodesPerBlock;  // in the last block
    freePlaceS* free_ = nullptr;
};

nodeBlocksC& nodeBlocks() {
    // Never destroyed: nodes may still be released while the process ends.
    static nodeBlocksC* const blocks = new nodeBlocksC();
    return *blocks;
}

// The kept key texts.
class keptKeysC {
public:
    const std::wstring* keep(const std::wstring& text) {
        AcquireSRWLockShared(&lock_);
        auto found = texts_.find(text);
        const std::wstring* kept = found != texts_.end() ? &*found : nullptr;
        ReleaseSRWLockShared(&lock_);
        if (kept) return kept;
        AcquireSRWLockExclusive(&lock_);
        kept = &*texts_.insert(text).first;
        ReleaseSRWLockExclusive(&lock_);
        return kept;
    }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::unordered_set<std::wstring> texts_;  // its elements never move
};

keptKeysC& keptKeys() {
    static keptKeysC* const keys = new keptKeysC();
    return *keys;
}

const std::wstring noKey;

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

void* metaNodeS::operator new(std::size_t) { return metatree::nodeBlocks().take(); }

void metaNodeS::operator delete(void* p) noexcept {
    if (p) metatree::nodeBlocks().give(p);
}

const std::wstring& metaNodeS::keyText() const { return key ? *key : metatree::noKey; }

void metaNodeS::setKey(const std::wstring& text) {
    key = text.empty() ? nullptr : metatree::keepKey(text);
    hasKey = key != nullptr;
}

namespace metatree {

bool isNode(const metaNodeS* n) { return n && n->magic == metaNodeS::kAlive; }

const std::wstring* keepKey(const std::wstring& text) { return keptKeys().keep(text); }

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
