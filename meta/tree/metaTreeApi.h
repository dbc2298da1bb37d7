// The meta tree library as the view layer reaches it: the binding of its one
// interface object (export "getIMetaTreeApi" of the module "TeskMetaApi"),
// the node pointer value metaTreePtrT and thin wrappers over the interface's
// operations.
//
// Every wrapper asks getMetaTreeApi() for the interface and answers neutrally
// (null, 0, false, an empty string) when it is not there, so that nothing
// ever calls through a null interface. The wrappers return the library's
// results; linking and editing wrappers return true on success.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mzComString.h"
#include "mzComVariant.h"
#include "tesk/IMetaTreeApi.h"

// Binds one export that fills an IMetaTreeApi pointer. The first use binds
// the export through the loader (bindModuleExport: a module that failed to
// load is not loaded again) and calls it once; the pointer it fills is then
// kept for the life of the process. When the module or the export cannot be
// bound, or the export fills no interface, every use shows the fatal
// start-up message "Error Load Service:" + export name and answers null.
class metaTreeServiceC {
public:
    constexpr metaTreeServiceC(const wchar_t* moduleName, const char* exportName) noexcept
        : moduleName_(moduleName), exportName_(exportName) {}
    metaTreeServiceC(const metaTreeServiceC&) = delete;
    metaTreeServiceC& operator=(const metaTreeServiceC&) = delete;

    IMetaTreeApi* get();

private:
    const wchar_t* moduleName_;
    const char* exportName_;
    FARPROC slot_ = nullptr;
    std::atomic<IMetaTreeApi*> api_{nullptr};
};

// The interface of the meta tree library, or null (after the fatal message)
// when the library cannot be bound; the next call tries again.
IMetaTreeApi* getMetaTreeApi();

// One node of a meta tree, passed by value; null means no node. It never
// owns or releases anything. Code that works on bare nodes rather than on
// views walks the children of a node this way:
//   for (metaTreePtrT c = parent.getFirstChild(); c; c = c.getNext()) ...
class metaTreePtrT {
public:
    constexpr metaTreePtrT() noexcept = default;
    constexpr metaTreePtrT(metaNodeH node) noexcept : node_(node) {}

    constexpr metaNodeH node() const noexcept { return node_; }
    constexpr bool isNull() const noexcept { return node_ == nullptr; }
    constexpr explicit operator bool() const noexcept { return node_ != nullptr; }
    friend constexpr bool operator==(metaTreePtrT a, metaTreePtrT b) noexcept { return a.node_ == b.node_; }

    // The key text; empty when the node has none (or is null).
    mzComStringC getKey() const;
    metaTreePtrT getFirstChild() const;
    metaTreePtrT getLastChild() const;
    metaTreePtrT getNext() const;
    metaTreePtrT getPrevious() const;
    // Null for a null pointer without asking the library.
    metaTreePtrT getParent() const;
    // Whether the node has a key; false for null. Ask this before reading
    // the key when a node without one must be told apart from an empty key.
    bool hasKey() const;

    // Appends child (with the unattached chain after it) as parent's last
    // child; false when either is null or the library refuses.
    static bool appendChild(const metaTreePtrT& child, const metaTreePtrT& parent);
    // Unlinks the node from its parent and returns the node the library
    // reports (null for null or when the library reports none). The caller
    // owns a non-null result: it releases it or keeps it under an owning
    // view.
    static metaTreePtrT detach(const metaTreePtrT& node);

private:
    metaNodeH node_ = nullptr;
};

// The change stamp of the library: it moves on every edit of any tree.
uint32_t metaTreeGetStamp();

// New unattached roots (with their following top-level siblings); null on
// failure.
metaTreePtrT metaTreeLoadFile(const mzComStringC& path);
metaTreePtrT metaTreeParseText(const mzComStringC& text);
// The library's result of writing the node (a != 0: the node alone) to a
// file: 1 when written completely, else 0.
int metaTreeSaveFile(metaTreePtrT node, const mzComStringC& path, int a, int b);
mzComStringC metaTreeWriteText(metaTreePtrT node, int a, int b);
// The node's text on one line (a != 0: the node alone), which parses back
// into an equal node.
mzComStringC metaTreeValueText(metaTreePtrT node, int a, int b);

// New unattached nodes; null on failure.
metaTreePtrT metaTreeNewNode();
metaTreePtrT metaTreeNewKeyNode(const mzComStringC& key);
metaTreePtrT metaTreeNewIntNode(int value);
metaTreePtrT metaTreeNewDoubleNode(double value);
metaTreePtrT metaTreeNewStringNode(const mzComStringC& value);
// A new empty node given a 64-bit raw value.
metaTreePtrT metaTreeNewRawNode(uint64_t value);
// A new keyed child at position (-1: at the end).
metaTreePtrT metaTreeNewChildAt(metaTreePtrT parent, const mzComStringC& key, int position);
// The node alone, without children.
metaTreePtrT metaTreeCopySingle(metaTreePtrT node);
// Deep copies: withSiblings takes the following siblings along.
metaTreePtrT metaTreeCopy(metaTreePtrT node, bool withSiblings);

// Visits start (and, unless single, each of its following siblings) and
// every node below, in document order: a node before its children. The walk
// keeps no stack: it climbs back through the parents and never above
// start's level, so trees deeper than the stack are walked too. visit
// returns true to end the walk; the result tells whether it ended so.
template <class VisitF>
bool metaTreeWalkPreOrder(metaTreePtrT start, bool single, VisitF&& visit) {
    metaTreePtrT node = start;
    int depth = 0;
    while (node) {
        if (visit(node)) return true;
        metaTreePtrT next = node.getFirstChild();
        if (next) {
            ++depth;
            node = next;
            continue;
        }
        for (;;) {
            if (depth == 0 && single) return false;
            next = node.getNext();
            if (next || depth == 0) break;
            node = node.getParent();
            --depth;
        }
        node = next;
    }
    return false;
}

// Frees an unattached node with its subtree (and the siblings chained after
// it); does nothing for null.
void metaTreeRelease(metaTreePtrT node);

bool metaTreeHasKey(metaTreePtrT node);
// The position of the node among all children of its parent; -1 when it
// has none.
int metaTreeIndexInParent(metaTreePtrT node);
// The node has a key and it equals key exactly (case-sensitive).
bool metaTreeKeyEquals(metaTreePtrT node, const mzComStringC& key);

// Tests node after node against one key text (exact, case-sensitive): every
// key is read into the same string cell, so a search over many candidates
// makes one string, not one per candidate. The key must outlive the matcher.
class metaTreeKeyMatcherC {
public:
    explicit metaTreeKeyMatcherC(const mzComStringC& key) noexcept : key_(key) {}
    metaTreeKeyMatcherC(const metaTreeKeyMatcherC&) = delete;
    metaTreeKeyMatcherC& operator=(const metaTreeKeyMatcherC&) = delete;

    // The node has a key and it equals the text; false for null.
    bool matches(metaTreePtrT node);
    // The first node from first on, in sibling order, that matches; null
    // when none does.
    metaTreePtrT findFrom(metaTreePtrT first);

private:
    const mzComStringC& key_;
    mzComStringC text_ = mzComStringC::adoptHandle(nullptr);  // made by the first read
};
bool metaTreeHasString(metaTreePtrT node);
bool metaTreeHasNumber(metaTreePtrT node);
bool metaTreeHasRaw(metaTreePtrT node);
// True with *out set when the node holds that kind of value.
bool metaTreeGetString(metaTreePtrT node, mzComStringC& out);
bool metaTreeGetDouble(metaTreePtrT node, double* out);
bool metaTreeGetVariant(metaTreePtrT node, mzComVariantC& out);
// Unique among live nodes; 0 for null.
int32_t metaTreeGetNodeNumber(metaTreePtrT node);

bool metaTreeSetKey(metaTreePtrT node, const mzComStringC& key);
bool metaTreeSetInt(metaTreePtrT node, int value);
bool metaTreeSetDouble(metaTreePtrT node, double value);
// The same for a node that holds the number old, as the caller has just read
// it: a journal open on the thread (metaTreeJournal.h) notes old without
// reading the node again.
bool metaTreeSetDoubleOver(metaTreePtrT node, double old, double value);
// The children of list and their numbers when it has exactly n children and
// every one holds a number; false otherwise (what was read then counts for
// nothing). The same calls of the library as reading child after child
// through the wrappers, with the interface asked for once.
bool metaTreeReadNumbers(metaTreePtrT list, metaTreePtrT nodes[], double numbers[], unsigned n);
// metaTreeSetDoubleOver on each of the n nodes in order, with the thread's
// journal and the interface asked for once.
void metaTreeSetDoublesOver(const metaTreePtrT nodes[], const double old[], const double values[], unsigned n);
bool metaTreeSetString(metaTreePtrT node, const mzComStringC& value);
bool metaTreeSetRaw(metaTreePtrT node, uint64_t value);
bool metaTreeCopyValue(metaTreePtrT target, metaTreePtrT source);
bool metaTreeClear(metaTreePtrT node);

// Mode 1: the first node from first on that matches the pattern.
metaTreePtrT metaTreeQuery(metaTreePtrT pattern, metaTreePtrT first, int mode);
int metaTreeCompare(metaTreePtrT a, metaTreePtrT b, int flags);
// The library's second comparison: the two nodes together with the siblings
// after them; 0 when equal, and 0 when the library answers nothing.
int metaTreeCompareAlt(metaTreePtrT a, metaTreePtrT b, int flags);

// Unlinks the node alone from its parent and siblings.
bool metaTreeDetach(metaTreePtrT node);
// Unlinks the node and releases it; false when it is null or stays linked.
bool metaTreeRemove(metaTreePtrT node);
// Nodes from node to the end of its sibling chain.
int metaTreeCountFrom(metaTreePtrT node);
// The index-th node of the chain from first; null when out of range.
metaTreePtrT metaTreeNth(metaTreePtrT first, int index);
// Linking of an unattached node (with the chain after it).
bool metaTreeInsertFirst(metaTreePtrT node, metaTreePtrT parent);
bool metaTreeInsertAfter(metaTreePtrT node, metaTreePtrT sibling);
bool metaTreeInsertBefore(metaTreePtrT node, metaTreePtrT sibling);
bool metaTreeAppend(metaTreePtrT child, metaTreePtrT parent);
// Links an unattached node (with the chain after it) behind previous, also
// on unattached chains.
bool metaTreeChainAfter(metaTreePtrT node, metaTreePtrT previous);

// The persistent ID of the node (kept by copies); 0 for null.
uint64_t metaTreeGetId(metaTreePtrT node);
// The source line of a parsed or loaded node; 0 for nodes made in memory.
uint32_t metaTreeGetLocation(metaTreePtrT node);
// Appends the node's own text (key and value, no children) to out.
bool metaTreeAppendText(metaTreePtrT node, mzComStringC& out);
