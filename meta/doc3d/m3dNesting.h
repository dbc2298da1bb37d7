// The bound of the passes that recurse over catalog trees.
//
// Catalog data can nest documents, alternate histories and records that
// hold or refer to records of their kind far deeper than the stack of the
// CAD system's user-interface thread can follow. Every pass that recurses
// once per such level is bounded by a guard, and a pass that edits the tree
// is undone by a transaction when it stops. What a new tree pass must do:
//
// - Write each function of the recursion as m3dRunPass(node, "class::function",
//   edits, failure, body): it opens a guard on the node the function works
//   on and, when the function edits the tree (or writes a result into a
//   container), a transaction right after it, runs the body and answers an
//   m3dPassAnswerT: the body's value with completed true, or the pass's
//   failure (0, nothing found, an empty list) with completed false when
//   the guard refused the pass or a guard deeper down stopped it. A body
//   that loops ends its loop when guard.completed() turns false.
// - An accessor that makes a child the record lacks edits the tree too;
//   passes that only read open no transaction.
// - A caller that edits or deletes on the strength of a pass's answer does
//   nothing when the pass did not complete: it takes the m3dPassAnswerT
//   where the pass hands one out, and otherwise runs as a pass itself
//   (m3dRunPass), so that the stop of the pass it calls is its own stop.
// - When the pass stops or an exception leaves it, the tree ends node for
//   node as it was: a transaction that closes while its pass goes on hands
//   its journal to the pass, whose first guard keeps it or takes it back
//   when the pass ends.
// - A void pass answers only whether it completed; the error record says
//   it stopped.
//
// A guard joins the pass open on its thread (the first guard of a pass
// opens it), so a pass is everything that runs inside its first guard, the
// passes it calls for its work included: their stop is its stop, since it
// cannot do its work without their answers. A stop never reaches a pass
// that is not open (a later call) or a dispatch walk: the reader's walk
// (m3dNestingPassE::dispatch) hands its nodes to handlers, and each pass a
// handler runs is a pass of its own, whose failure the handler sees in the
// pass's answer.
//
// The pass counts the levels it is inside: the nodes of its open guards
// that are documents ("PART", "ASSEMBLY"), alternate histories ("HISTORY")
// or patterns ("FEATPATTERN", whose expansion looks up a base feature that
// may be a pattern), and the nodes whose key is that of the node of the
// guard just outside (mates in mates, sets in sets, a mesh assembly in the
// pool of one, a command in a command). A node counts once for guards that
// open on it one right inside the other (a function handing its node on),
// and again each time the pass comes back to it through another node. The
// guard that would pass m3dNestingLimit levels, and any guard opened where
// less of the thread's stack is left than a pass keeps free, stops the
// pass: it writes one error record naming the pass's first function, and
// every later guard of that pass is refused.
//
// Loops, not recursions, walk the tree library's walks, the check values,
// the reference passes and the node index, m3dNestingDepth below, a mate's
// member path in the builder, the name search of copies over histories,
// the shape conversion of nested drawings and the walks of Solid Edge's
// occurrences (bounded by m3dNestingLimit sub-assemblies). The runtime
// class records recurse to a depth of their own (kRuntimeClassMaxDepth).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "metaTreeApi.h"
#include "metaTreeJournal.h"

// Levels of documents, alternate histories and records of their kind
// nested into each other, counted on the path a pass follows; far beyond
// any real catalog part.
constexpr int m3dNestingLimit = 256;

// The nesting of documents and alternate histories from node down (node
// itself counts when it is one of them), followed through the records that
// hold them: members, tool document lists and tool documents, feature lists
// and every feature in them. The walk keeps its own stack (one frame per
// node on the path it follows); it stops as soon as the count passes limit
// and then answers limit + 1.
int m3dNestingDepth(metaTreePtrT node, int limit = m3dNestingLimit);

class m3dGeomOpBaseC;
class m3dPassKeysC;

// A pass over the tree, or a dispatch walk that hands its nodes to handlers
// (its guards join only a dispatch walk; the passes of its handlers are
// their own).
enum class m3dNestingPassE : unsigned char { tree, dispatch };

// What stopped a pass: nothing, documents and histories nested past the
// bound, records of one kind nested or chained past it, or the thread's
// stack running low.
enum class m3dNestingStopE : unsigned char { none, bound, links, stack };

struct m3dNestingStopS {
    // The pass's first function, as its guard named it.
    const char* pass = nullptr;
    m3dNestingStopE why = m3dNestingStopE::none;
    bool stopped() const noexcept { return why != m3dNestingStopE::none; }
};

// The text of the error record of a stopped pass.
mzComStringC m3dNestingStopText(const m3dNestingStopS& stop);

class m3dNestingTransactionC;

class m3dNestingGuardC {
public:
    m3dNestingGuardC(metaTreePtrT node, const char* pass, m3dNestingPassE kind = m3dNestingPassE::tree) noexcept;
    ~m3dNestingGuardC();
    m3dNestingGuardC(const m3dNestingGuardC&) = delete;
    m3dNestingGuardC& operator=(const m3dNestingGuardC&) = delete;

    // False when the pass is stopped (by this guard or one before it).
    bool allowed() const noexcept { return allowed_; }
    // Allowed, and the pass was not stopped since.
    bool completed() const noexcept { return allowed_ && run_->stop == m3dNestingStopE::none; }
    // What stopped the pass, if anything did.
    m3dNestingStopS stop() const noexcept;
    // For a pass whose work cannot be taken back (the reader's handlers
    // build in the CAD system) or that works on the whole document at once
    // (the expansion of all patterns): the guard that opens the pass
    // measures the nesting below its node with m3dNestingDepth and stops the
    // pass when it passes the bound, before any work. Whether the pass may
    // go on.
    bool measureFirst() const;

    // The pass open on a thread, held by its first guard; the thread's slot
    // points to the innermost one.
    struct runS {
        runS* outer = nullptr;
        const m3dNestingGuardC* innermost = nullptr;
        const char* pass = nullptr;
        m3dPassKeysC* keptKeys = nullptr;
        // Whether the pass's edits are journaled: by a transaction open in
        // it, or by the journal one handed over when it closed.
        bool journaled = false;
        // What a transaction that closed while the pass went on handed over:
        // its own journal, or its mark in the journal open outside the pass.
        // The pass's first guard keeps it or takes it back.
        std::unique_ptr<metaTreeJournalC> heldJournal;
        metaTreeJournalC* heldOuter = nullptr;
        metaTreeJournalC::markS heldMark;
        // The exceptions under way when the pass began.
        int uncaught = 0;
        // The lowest address of the thread's stack that a guard may open at.
        uintptr_t stackFloor = 0;
        int levels = 0;
        // The open guards whose keys are not read yet: each may be a level.
        int unknown = 0;
        m3dNestingPassE kind = m3dNestingPassE::tree;
        m3dNestingStopE stop = m3dNestingStopE::none;
    };

private:
    friend class m3dNestingTransactionC;
    void open(metaTreePtrT node, const char* pass, m3dNestingPassE kind, uintptr_t here);
    void stopRun(m3dNestingStopE why) noexcept;
    // By the pass's first guard: keeps or takes back what a transaction
    // handed over.
    void closeHeldEdits() noexcept;

    runS* run_ = nullptr;
    runS ownRun_;
    // The guard of the pass that was innermost when this one opened.
    const m3dNestingGuardC* outerGuard_ = nullptr;
    metaNodeH node_ = nullptr;
    // What is known of the node: it is the node of the guard outside (and
    // counts nothing of its own), its key is not read yet, it was read, or
    // the node has none.
    enum class shapeE : unsigned char { sameNode, unread, read, keyless };
    // Reads the keys of the guards of the pass not read yet, outermost
    // first, and counts their levels; what this guard's level passes.
    m3dNestingStopE readOpenKeys(runS& run);
    // Reads this guard's key; what its level passes, if it is one.
    m3dNestingStopE readKey();

    mzComStringC key_ = mzComStringC::adoptHandle(nullptr);  // made by the read
    shapeE shape_ = shapeE::keyless;
    // Whether the key read is that of a document, history or pattern.
    bool level_ = false;
    bool allowed_ = true;
    bool counted_ = false;
};

// The edits of a pass, taken back node for node when the pass stops or an
// exception leaves it, kept otherwise. Opened after the pass's guard; the
// first transaction of a pass journals it (in the journal already open on
// the thread, when there is one, back to where it stood), the others of
// the same pass leave it to that one. A transaction that closes while its
// pass goes on (one of a function the pass calls) hands its journal to the
// pass, so that a later stop takes its edits back too; the pass's first
// guard ends it. While a journal is open, releases of unattached nodes
// wait for its end (it may have to link them again). With keepKeys, the
// pass keys below are kept while it is open; making and releasing them
// moves the tree library's change stamp, so only passes that edit the tree
// anyway ask for them.
class m3dNestingTransactionC {
public:
    explicit m3dNestingTransactionC(const m3dNestingGuardC& guard, bool keepKeys = false);
    // Takes back, keeps or hands over. Taking back makes nothing of its own
    // (metaTreeJournal.h).
    ~m3dNestingTransactionC();
    m3dNestingTransactionC(const m3dNestingTransactionC&) = delete;
    m3dNestingTransactionC& operator=(const m3dNestingTransactionC&) = delete;

private:
    // The pass this transaction journals; null when another one does.
    m3dNestingGuardC::runS* run_ = nullptr;
    // Whether its guard is the pass's first (the transaction then ends the
    // journal itself).
    bool passOwner_ = false;
    // The pass that holds the keys this transaction made.
    m3dNestingGuardC::runS* keysRun_ = nullptr;
    std::unique_ptr<m3dPassKeysC> keys_;
    // On the heap: a transaction stands in the frame of every function of
    // a recursion, and most of them journal nothing.
    std::unique_ptr<metaTreeJournalC> journal_;
    metaTreeJournalC* outerJournal_ = nullptr;
    metaTreeJournalC::markS mark_;
    int uncaught_ = 0;
};

// The answer of a pass and whether the pass completed. A pass that was
// refused or stopped answers its failure value (0, nothing found, an empty
// list) with completed false, so that a caller tells an answer that is
// known from one that is not.
template <class T>
struct m3dPassAnswerT {
    T value{};
    bool completed = false;
};

// Whether a pass edits the tree: not at all (it opens no transaction), or
// through a transaction, which keeps the pass keys with keptKeys.
enum class m3dPassEditsE : unsigned char { none, edits, keptKeys };

// Runs body(guard) as one function of a pass: inside a guard on node named
// pass and, unless edits is none, a transaction opened right after it.
// Answers the body's value, completed, or failure, not completed, when the
// guard refused the pass (the body does not run) or a guard deeper down
// stopped it on the way. A body answering nothing makes the answer's value
// whether the pass completed.
template <class T, class BodyF>
m3dPassAnswerT<T> m3dRunPass(metaTreePtrT node, const char* pass, m3dPassEditsE edits, T failure, BodyF&& body) {
    m3dNestingGuardC guard(node, pass);
    if (!guard.allowed()) return {std::move(failure), false};
    std::optional<m3dNestingTransactionC> transaction;
    if (edits != m3dPassEditsE::none) transaction.emplace(guard, edits == m3dPassEditsE::keptKeys);
    if constexpr (std::is_void_v<std::invoke_result_t<BodyF&, const m3dNestingGuardC&>>) {
        body(static_cast<const m3dNestingGuardC&>(guard));
        if (!guard.completed()) return {std::move(failure), false};
        return {T(true), true};
    } else {
        T value = body(static_cast<const m3dNestingGuardC&>(guard));
        if (!guard.completed()) return {std::move(failure), false};
        return {std::move(value), true};
    }
}

// The same for a pass that answers only whether it completed.
template <class BodyF>
bool m3dRunPass(metaTreePtrT node, const char* pass, m3dPassEditsE edits, BodyF&& body) {
    return m3dRunPass(node, pass, edits, false, std::forward<BodyF>(body)).completed;
}

// The keys that the passes inside a transaction that keeps them look up on
// nearly every node. While it is open they are kept as pattern nodes that
// the tree library matches against the children itself, so that such a
// lookup reads no key out of the tree.
enum class m3dPassKeyE {
    part,
    assembly,
    history,
    member,
    toolDocuments,
    toolDocument,
    items,
    constructionItems,
    connections,
    annotationSets,
    boundingBox,
    geomReps,
    matrix,
    mates,
    count
};

// The text of the key, made once.
const mzComStringC& m3dPassKeyText(m3dPassKeyE key);
// Which key the text is, when it is one of the texts m3dPassKeyText hands
// out (told by identity, not by comparing).
bool m3dPassKeyOf(const mzComStringC& text, m3dPassKeyE& key);
// Whether the keys are kept on this thread.
bool m3dPassKeysKept();
// The keys kept on this thread, null when none are. Reading a thread's own
// value costs a call where thread-local storage is emulated, so a caller
// that looks several keys up asks once and passes the keys on.
const m3dPassKeysC* m3dPassKeysHeld();
// The first node from `from` on, in sibling order, with the key; null when
// there is none or the keys are not kept.
metaTreePtrT m3dPassFindFrom(m3dPassKeyE key, metaTreePtrT from);
metaTreePtrT m3dPassFindFrom(const m3dPassKeysC& keys, m3dPassKeyE key, metaTreePtrT from);
// The calling thread's prototype of the class registered for the key under
// "m3dGeomOpBaseC" (m3dGeomOpBaseC::prototypeForKey), looked up once while
// the keys are kept: a pass binds it on every member it enters. Null when
// there is none.
m3dGeomOpBaseC* m3dPassPrototype(const m3dPassKeysC& keys, m3dPassKeyE key);

// The thread slot the open passes are found through, TLS_OUT_OF_INDEXES
// while none is allocated (before the first guard, and after
// m3dNestingReleaseProcessState).
unsigned long m3dNestingThreadSlot();
// Frees the thread slot; registered to run when the library unloads. A
// guard opened afterwards allocates a slot again.
void m3dNestingReleaseProcessState();
