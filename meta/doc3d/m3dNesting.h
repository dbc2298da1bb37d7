// The nesting bound of the passes that recurse once per nested document or
// alternate history.
//
// The document passes (scale, transform, unit change, the item passes, the
// node lists) call themselves for every document held by a member or a tool
// document, and the feature passes (scale, transform, renaming, lookup,
// replacement) for every alternate history inside a feature. Catalog data
// can nest these as deep as the tree library allows, far deeper than the
// stack of the CAD system's user-interface thread can follow. So the
// outermost such pass on a thread first measures, without recursing, how
// deep documents and histories nest below the node it starts on; a tree
// nested deeper than m3dNestingLimit is refused before anything changes:
// the pass logs an error and answers its failure result, and the tree stays
// node for node as it was. Passes that run inside a checked pass are not
// checked again.
//
// That walk reads every member of a large assembly once more than the pass
// does. The scale therefore checks as it goes instead: while it runs, a
// journal notes its edits, and the scopes of the passes it recurses
// through count the documents and histories they are opened on. When the
// count passes the bound, the scope that would pass it is refused, every
// scope opened after it too, and the outermost scope takes the journal back
// before it closes: the tree ends node for node as it was, the pass logs
// the same error and answers its failure result, and it never recursed
// deeper than a tree nested as deep as the bound. What it counts is its own
// path: a branch it never enters (a member's second document, a feature's
// second history) does not refuse it. A scale with a factor of 1, which
// enters no history, checks first. So does a scale that starts inside
// another journal, whose edits are that journal's to take back.
//
// Some recursion no walk of the tree can foresee: a pattern whose base
// feature is a pattern expands that one first, a mesh assembly's pool holds
// assemblies, and a start node may stand under a key of its own. So every
// outermost scope keeps a journal of the pass's edits (unless another one
// is open on the thread), and two rules stop a pass on the way, as the
// count of a check made as the pass goes does: a scope opened on a link of
// such a chain (m3dNestingLevelE::link) counts one level, and any scope
// opened where less of the thread's stack is left than a pass keeps free is
// refused. The outermost scope then takes the journal back, so the tree
// ends node for node as it was, and writes the error record; completed()
// tells the passes to answer their failure.
//
// Every recursion over a catalog tree in the views, the reader and the
// exchange layer runs through such a scope, or is a loop:
// - documents: the passes of m3dDocumentC, m3dAsmC and m3dPartC over
//   members and tool documents, the node lists, the negative-parts walks of
//   the placement manager, the hole conversion of assemblies; the mesh
//   assembly's scale and unit change (links);
// - records that hold records of their kind (mates, annotation sets, blend
//   faces): the scale and transform of a container's children;
// - alternate histories: the feature slots (scale, transform, renaming and
//   the rest of the rename family), the collection's lookup, renaming,
//   axes, scale, transform and inversion of solid operations, the
//   replacement by an alternate history;
// - patterns of patterns: the expansion of a pattern (links);
// - the reader: every dispatch of a node;
// - loops already: the tree library's walks, the check values, the
//   reference passes and the node index, this nesting walk, a mate's
//   member path in the builder, the name search of copies over histories,
//   the shape conversion of nested drawings, the walks of Solid Edge's
//   occurrences (bounded by m3dNestingLimit sub-assemblies). The runtime class records recurse to a
//   depth of their own (kRuntimeClassMaxDepth).
#pragma once

#include <cstdint>

#include "metaTreeApi.h"

class metaTreeJournalC;

// Documents ("PART", "ASSEMBLY") and alternate histories ("HISTORY")
// nested into each other, counted on the deepest path; far beyond any real
// catalog part.
constexpr int m3dNestingLimit = 256;

// The nesting of documents and alternate histories from node down (node
// itself counts when it is one of them), followed through the records that
// hold them: members, tool document lists and tool documents, feature lists
// and every feature in them. The walk keeps its own stack (one frame per
// node on the path it follows); it stops as soon as the count passes limit
// and then answers limit + 1.
int m3dNestingDepth(metaTreePtrT node, int limit = m3dNestingLimit);

class m3dPassKeysC;

// How the outermost scope checks the nesting: by a walk before the pass
// starts, or, for a pass that edits what it reaches and reaches every
// document and history it could nest too deep through, as the pass goes.
enum class m3dNestingCheckE { walkFirst, asItGoes };

// What the node of a scope may be, for the count of a check made as the pass
// goes: a document ("PART", "ASSEMBLY"), an alternate history ("HISTORY"), or
// neither. The key tells; a scope of another kind counts nothing. A link of
// a chain that the walk cannot measure (a pattern whose base feature is a
// pattern, a class whose base is a class, a mesh member's document) counts
// one level whatever the check and whatever its key.
enum class m3dNestingLevelE { none, document, history, link };

// The scope of one recursive pass. The outermost scope on a thread checks
// the nesting below its node; allowed() is false when the tree is nested
// too deep, after an error record naming the pass. Scopes opened while an
// allowed scope is open on the thread are allowed without a check, unless
// the outermost one checks as the pass goes: then a scope whose node is a
// document or history is counted while it is open, and the one that passes
// the bound is refused, as is every scope opened after it. completed() tells
// the pass whether it ran to its end; when the outermost scope of such a
// check closes, it keeps the pass's edits or, when the bound was passed,
// takes them back and writes the error record. With keepKeys, the outermost
// scope keeps the pass keys below while it is open; making and releasing
// them moves the tree library's change stamp, so only passes that edit the
// tree anyway ask for them.
class m3dNestingScopeC {
public:
    m3dNestingScopeC(metaTreePtrT node, const char* pass, bool keepKeys,
                     m3dNestingCheckE check = m3dNestingCheckE::walkFirst,
                     m3dNestingLevelE level = m3dNestingLevelE::none);
    ~m3dNestingScopeC();
    m3dNestingScopeC(const m3dNestingScopeC&) = delete;
    m3dNestingScopeC& operator=(const m3dNestingScopeC&) = delete;

    bool allowed() const noexcept { return allowed_; }
    // Allowed, and no scope on the thread was refused since (the pass's
    // work below was not cut short).
    bool completed() const noexcept { return allowed_ && !state_->stopped; }

    // The passes open on a thread: held by the outermost scope, which the
    // thread's slot points to while it is open.
    struct stateS {
        int openScopes = 0;
        m3dPassKeysC* keptKeys = nullptr;
        // A check as the pass goes: the journal of the pass's edits, the
        // documents and histories on the path of the open scopes, and
        // whether a scope was refused.
        metaTreeJournalC* journal = nullptr;
        bool asItGoes = false;
        int levels = 0;
        bool stopped = false;
        // Why the pass was stopped: the documents and histories passed the
        // bound, a chain of links did, or the thread's stack ran low.
        enum class stopE : unsigned char { bound, links, stack } stop = stopE::bound;
        // The lowest address of the thread's stack that a scope may open
        // at: below it, a scope is refused as one past the bound is.
        uintptr_t stackFloor = 0;
        mzComStringC keyText = mzComStringC::adoptHandle(nullptr);  // made by the first read
    };

private:
    bool allowed_ = true;
    // Whether this scope's node counts in the levels.
    bool counted_ = false;
    const char* pass_ = nullptr;
    // The kept keys, owned by the outermost scope.
    m3dPassKeysC* outermostKeys_ = nullptr;
    // The thread's state as this scope found or made it (read once, so that
    // closing the scope asks the thread for nothing).
    stateS* state_ = nullptr;
    stateS ownState_;
};

// The keys that the passes inside a checked scope look up on nearly every
// node. While the outermost scope on a thread is open they are kept as
// pattern nodes that the tree library matches against the children itself,
// so that such a lookup reads no key out of the tree.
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
// Whether the keys are kept on this thread (a checked scope is open).
bool m3dPassKeysKept();
// The keys kept on this thread, null when none are. Reading a thread's own
// value costs a call where thread-local storage is emulated, so a caller
// that looks several keys up asks once and passes the keys on.
const m3dPassKeysC* m3dPassKeysHeld();
// The first node from `from` on, in sibling order, with the key; null when
// there is none or the keys are not kept.
metaTreePtrT m3dPassFindFrom(m3dPassKeyE key, metaTreePtrT from);
metaTreePtrT m3dPassFindFrom(const m3dPassKeysC& keys, m3dPassKeyE key, metaTreePtrT from);

// The thread slot the open passes are found through, TLS_OUT_OF_INDEXES
// while none is allocated (before the first scope, and after
// m3dNestingReleaseProcessState).
unsigned long m3dNestingThreadSlot();
// Frees the thread slot; registered to run when the library unloads. A
// scope opened afterwards allocates a slot again.
void m3dNestingReleaseProcessState();
