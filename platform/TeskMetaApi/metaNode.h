// Nodes of the meta tree library stand-in and the tree operations that the
// interface table and the text reader share.
//
// A node has an optional key, an optional value (string, number or raw 64-bit
// value), ordered children and parent and sibling links. Every walk over a
// tree is iterative (parent links instead of recursion), so trees of any depth
// can be copied, compared, written and released without exhausting the stack.
//
// Passes over large trees mostly follow links and compare keys, so nodes are
// laid out for that: they are handed out from blocks of many nodes, in the
// order they are made (a tree built or read in order lies in order in
// memory), and a key is a pointer to its text kept once for every node with
// that key, so that two keys are equal exactly when the pointers are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The fields a walk reads (the mark, the kind, the key, the links and a
// number's value) fill the node's first cache line; the rest lie in the
// second, so a pass that follows links and compares keys reads one line per
// node.
//
// Built with TESK_META_PLAIN_LAYOUT (a copy of the library for the
// benchmark only), the node is a plain record: the text and the identities
// lie between the key and the links, nodes are not aligned to cache lines,
// and the library fetches nothing ahead. The benchmark runs its large trees
// on both layouts, so that its figures show what the passes cost and not
// what this layout saves them.
#ifdef TESK_META_PLAIN_LAYOUT
struct metaNodeS final {
#else
struct alignas(64) metaNodeS final {
#endif
    enum kindE : uint8_t { kNone = 0, kString = 1, kNumber = 2, kRaw = 3 };

    static constexpr uint32_t kAlive = 0x6d4e6f64u;  // marks a node that has not been freed

#ifdef TESK_META_PLAIN_LAYOUT
    uint32_t magic = kAlive;
    kindE kind = kNone;
    bool hasKey = false;
    int32_t number = 0;     // unique among live nodes, never reused
    uint32_t location = 0;  // source line of a parsed node, 0 for nodes made in memory
    uint64_t id = 0;        // persistent ID, kept by copies
    const std::wstring* key = nullptr;  // the kept text (see keepKey); null without a key
    std::wstring text;      // string value
    double value = 0.0;     // number value
    uint64_t raw = 0;       // raw value

    metaNodeS* parent = nullptr;
    metaNodeS* prev = nullptr;
    metaNodeS* next = nullptr;
    metaNodeS* firstChild = nullptr;
    metaNodeS* lastChild = nullptr;
#else
    uint32_t magic = kAlive;
    kindE kind = kNone;
    bool hasKey = false;
    const std::wstring* key = nullptr;  // the kept text (see keepKey); null without a key
    metaNodeS* next = nullptr;
    metaNodeS* firstChild = nullptr;
    double value = 0.0;     // number value
    metaNodeS* parent = nullptr;
    metaNodeS* prev = nullptr;
    metaNodeS* lastChild = nullptr;

    int32_t number = 0;     // unique among live nodes, never reused
    uint32_t location = 0;  // source line of a parsed node, 0 for nodes made in memory
    uint64_t id = 0;        // persistent ID, kept by copies
    uint64_t raw = 0;       // raw value
    std::wstring text;      // string value
#endif

    metaNodeS();
    ~metaNodeS();
    metaNodeS(const metaNodeS&) = delete;
    metaNodeS& operator=(const metaNodeS&) = delete;

    // From the node blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;

    // The key's text; empty without a key.
    const std::wstring& keyText() const;
    // Sets the key; an empty text leaves the node without one.
    void setKey(const std::wstring& text);
};

namespace metatree {

// Global counters; trees are used by one thread at a time, but these are
// shared by all of them.
extern std::atomic<int> liveNodes;
extern std::atomic<int> copyCalls;
extern std::atomic<int> nextCalls;
// Calls of the interface table's operations. Counted with a plain load and
// store rather than a locked increment, so that counting costs a walk next
// to nothing; the count is exact while one thread at a time calls.
extern std::atomic<unsigned> interfaceCalls;
inline void countCall() {
    interfaceCalls.store(interfaceCalls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Deepest nesting the text reader accepts (the root is level 1).
constexpr int kMaxNesting = 10000;

bool isNode(const metaNodeS* n);

// The change stamp: bumped by every change of any tree.
uint32_t stamp();
void touch();

// The kept text equal to text, made on its first use and kept as long as
// the library is loaded: keys are few and repeat on many nodes.
const std::wstring* keepKey(const std::wstring& text);

// A new node with a fresh persistent ID.
metaNodeS* newNode();

// Value of source onto target (the key is left alone).
void copyValueOnto(metaNodeS* target, const metaNodeS* source);

// Frees the node, its subtree and the siblings chained after it. The node
// must already be unlinked from any parent and previous sibling.
void freeChain(metaNodeS* head);

// Copy of the node alone (key, value, persistent ID), without links.
metaNodeS* copyOne(const metaNodeS* node);
// Deep copy of the node (withSiblings: and of the siblings after it); the
// copies keep key, value and persistent ID and get new node numbers.
metaNodeS* copyDeep(const metaNodeS* node, bool withSiblings);

// Unlinks the node alone from its parent and siblings.
void unlink(metaNodeS* node);

// Cuts an unattached chain in front of head, so that head starts a chain.
void cutFromPrevious(metaNodeS* head);
// Links the chain that starts at head (head and the siblings after it, cut
// from any previous sibling) between the neighbours after and before (either
// may be null) under parent (null: into an unattached chain).
void linkChain(metaNodeS* head, metaNodeS* parent, metaNodeS* after, metaNodeS* before);
metaNodeS* chainTail(metaNodeS* head);

// True when target is one of the nodes of the chain from head on or lies in
// the subtree of one of them (linking would make a cycle).
bool chainContains(const metaNodeS* head, const metaNodeS* target);

// Reports a misuse or a missing operation on stderr and the debugger output.
void complain(const char* format, ...);

}  // namespace metatree
