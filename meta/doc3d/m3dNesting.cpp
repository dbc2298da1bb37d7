#include "m3dNesting.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "baseRuntime.h"
#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dBoundingBox.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dMate.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaKeys.h"
#include "metaTreeJournal.h"
#include "metaObjMatrix.h"
#include "mzComLog.h"

namespace {


constexpr int kKeyCount = int(m3dPassKeyE::count);

// The key texts, made once.
const mzComStringC& keyText(m3dPassKeyE key) {
    static const mzComStringC* const texts[kKeyCount] = {
        &metaKeyKept(m3dPartC::typeKey()),           &metaKeyKept(m3dAsmC::typeKey()),
        &metaKeyKept(m3dFeatAlternateHistoryC::typeKey()), &metaKeyKept(m3dMemberC::typeKey()),
        &metaKeyKept(m3dToolDocumentsC::typeKey()),  &metaKeyKept(m3dToolDocumentC::typeKey()),
        &metaKeyKept(m3dPartItemsC::typeKey()),      &metaKeyKept(m3dPartConstructionItemsC::typeKey()),
        &metaKeyKept(m3dConnectionsC::typeKey()),    &metaKeyKept(m3dAnnotationSetsC::typeKey()),
        &metaKeyKept(m3dBoundingBoxC::typeKey()),    &metaKeyKept(mGeomRepresentationsC::typeKey()),
        &metaKeyKept(mObjMatrix4x4C::typeKey()),     &metaKeyKept(m3dMatesC::typeKey())};
    return *texts[int(key)];
}

}  // namespace

// The keys as pattern nodes that the tree library matches against the
// children itself, so that no key is read out of the tree. Making and
// releasing them moves the tree library's change stamp, so only passes that
// edit the tree keep them.
class m3dPassKeysC {
public:
    m3dPassKeysC() {
        complete_ = true;
        for (int i = 0; i < kKeyCount; ++i) {
            pattern_[i] = metaTreeNewKeyNode(keyText(m3dPassKeyE(i)));
            if (!pattern_[i]) complete_ = false;
        }
    }
    // Inside a journal too, the patterns go at once: no tree ever held
    // them, and putting their release off would note it.
    ~m3dPassKeysC() {
        metaTreeJournalC* journal = metaTreeJournalC::current();
        for (metaTreePtrT p : pattern_) journal ? journal->releaseUnlinked(p) : metaTreeRelease(p);
    }
    m3dPassKeysC(const m3dPassKeysC&) = delete;
    m3dPassKeysC& operator=(const m3dPassKeysC&) = delete;

    bool complete() const { return complete_; }
    // The first node from `from` on, in sibling order, with the key.
    metaTreePtrT next(m3dPassKeyE key, metaTreePtrT from) const {
        return from ? metaTreeQuery(pattern_[int(key)], from, 1) : metaTreePtrT();
    }
    // The keys are kept on one thread, for one pass: the thread's prototypes
    // stay what the first lookup found while they are.
    m3dGeomOpBaseC* prototype(m3dPassKeyE key) const {
        const int i = int(key);
        if (!looked_[i]) {
            prototype_[i] = m3dGeomOpBaseC::prototypeForKey(keyText(key));
            looked_[i] = true;
        }
        return prototype_[i];
    }

private:
    metaTreePtrT pattern_[kKeyCount];
    bool complete_;
    mutable m3dGeomOpBaseC* prototype_[kKeyCount] = {};
    mutable bool looked_[kKeyCount] = {};
};

namespace {

// The innermost pass open on this thread, held by its first guard and found
// through a thread slot of the system's (a compiler's emulated thread-local
// value costs a lock and several calls, and guards open on every member).
using passStateS = m3dNestingGuardC::runS;

std::atomic<DWORD> passSlotIndex{TLS_OUT_OF_INDEXES};

// The slot, allocated by the first guard that needs it; the library's
// unload frees it.
DWORD passSlot() {
    DWORD slot = passSlotIndex.load(std::memory_order_acquire);
    if (slot != TLS_OUT_OF_INDEXES) return slot;
    DWORD made = TlsAlloc();
    if (made == TLS_OUT_OF_INDEXES) return made;
    DWORD expected = TLS_OUT_OF_INDEXES;
    if (!passSlotIndex.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        TlsFree(made);
        return expected;
    }
    registerGlobalCleanup(&m3dNestingReleaseProcessState, 0);
    return made;
}

// The state open on the thread; reading it allocates no slot.
passStateS* passState() {
    DWORD slot = passSlotIndex.load(std::memory_order_acquire);
    return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<passStateS*>(TlsGetValue(slot));
}

// Set by the first guard of a pass (which allocates the slot when there is
// none yet) and set back when it closes.
void setPassState(passStateS* state) {
    DWORD slot = state ? passSlot() : passSlotIndex.load(std::memory_order_acquire);
    if (slot != TLS_OUT_OF_INDEXES) TlsSetValue(slot, state);
}

m3dPassKeysC* keptKeysOf(const passStateS* state) { return state ? state->keptKeys : nullptr; }

// How the walk finds children by key: through the kept patterns, or by
// reading every key into one string.
class keyFinderC {
public:
    explicit keyFinderC(const m3dPassKeysC* kept) : kept_(kept && kept->complete() ? kept : nullptr) {}

    metaTreePtrT next(m3dPassKeyE key, metaTreePtrT from) {
        if (kept_) return kept_->next(key, from);
        const mzComStringC& wanted = keyText(key);
        for (metaTreePtrT n = from; n; n = n.getNext())
            if (metaTreeReadKey(n, text_) && text_ == wanted) return n;
        return metaTreePtrT();
    }
    bool is(m3dPassKeyE key, metaTreePtrT node) {
        if (!node) return false;
        if (kept_) return kept_->next(key, node) == node;
        return metaTreeReadKey(node, text_) && text_ == keyText(key);
    }

private:
    const m3dPassKeysC* kept_;
    mzComStringC text_ = mzComStringC::adoptHandle(nullptr);  // made by the first read
};

// What the walk follows below a node: the children with these keys, or,
// below a feature list, every item.
// A start node whose key names none of these may be any of them: a feature,
// or a list of features, a document or a holder under a key of its own (a
// view may stand on any node); the walk follows it every way.
enum class followE { features, document, assembly, holder, toolDocuments, feature, anyStart };

// One search among the children of a node the walk follows: the children
// with the key (or every child), followed as `follow`, one level of nesting
// deeper (deeper) or at the node's own level.
struct searchS {
    m3dPassKeyE key;
    bool everyChild;
    bool deeper;
    followE follow;
};

struct searchesS {
    const searchS* first;
    int count;
};

searchesS searchesBelow(followE follow) {
    using K = m3dPassKeyE;
    static const searchS features[] = {{K::count, true, false, followE::feature}};
    static const searchS feature[] = {{K::history, false, true, followE::features}};
    static const searchS document[] = {{K::items, false, false, followE::features},
                                       {K::constructionItems, false, false, followE::features},
                                       {K::toolDocuments, false, false, followE::toolDocuments}};
    static const searchS assembly[] = {{K::member, false, false, followE::holder}};
    static const searchS toolDocuments[] = {{K::toolDocument, false, false, followE::holder}};
    static const searchS holder[] = {{K::part, false, true, followE::document},
                                     {K::assembly, false, true, followE::assembly}};
    static const searchS anyStart[] = {{K::history, false, true, followE::features},
                                       {K::count, true, false, followE::feature},
                                       {K::items, false, false, followE::features},
                                       {K::constructionItems, false, false, followE::features},
                                       {K::toolDocuments, false, false, followE::toolDocuments},
                                       {K::member, false, false, followE::holder},
                                       {K::toolDocument, false, false, followE::holder},
                                       {K::part, false, true, followE::document},
                                       {K::assembly, false, true, followE::assembly}};
    switch (follow) {
    case followE::features: return {features, 1};
    case followE::feature: return {feature, 1};
    case followE::document: return {document, 3};
    case followE::assembly: return {assembly, 1};
    case followE::toolDocuments: return {toolDocuments, 1};
    case followE::holder: return {holder, 2};
    case followE::anyStart: return {anyStart, 9};
    }
    return {nullptr, 0};
}

}  // namespace

// The walk goes depth first and enters a child as soon as a search finds
// it, so that it reads a member, its document and the document's records
// one after the other, in the order they were made (and mostly lie in
// memory), before it goes on to the next member. Its stack holds one frame
// per node on the path it follows.
int m3dNestingDepth(metaTreePtrT node, int limit) {
    if (!node) return 0;
    if (!getMetaTreeApi()) return 0;
    keyFinderC keys(keptKeysOf(passState()));
    // A node being searched: its first child, the child the current search
    // looks at next, and which of its searches runs.
    struct frameS {
        metaTreePtrT first;
        metaTreePtrT next;
        int depth;
        followE follow;
        int search;
    };
    std::vector<frameS> stack;
    // The start node: a document, a holder, a list, or a feature.
    using K = m3dPassKeyE;
    int deepest = 0;
    followE follow = followE::anyStart;
    if (keys.is(K::part, node)) {
        deepest = 1;
        follow = followE::document;
    } else if (keys.is(K::assembly, node)) {
        deepest = 1;
        follow = followE::assembly;
    } else if (keys.is(K::history, node)) {
        deepest = 1;
        follow = followE::features;
    } else if (keys.is(K::member, node) || keys.is(K::toolDocument, node)) {
        follow = followE::holder;
    } else if (keys.is(K::toolDocuments, node)) {
        follow = followE::toolDocuments;
    } else if (keys.is(K::items, node) || keys.is(K::constructionItems, node)) {
        follow = followE::features;
    }
    if (deepest > limit) return deepest;
    if (metaTreePtrT first = node.getFirstChild()) stack.push_back({first, first, deepest, follow, 0});
    while (!stack.empty()) {
        frameS& frame = stack.back();
        searchesS searches = searchesBelow(frame.follow);
        if (frame.search >= searches.count) {
            stack.pop_back();
            continue;
        }
        const searchS& search = searches.first[frame.search];
        metaTreePtrT found = frame.next;
        if (found && !search.everyChild) found = keys.next(search.key, found);
        if (!found) {
            ++frame.search;
            frame.next = frame.first;
            continue;
        }
        frame.next = found.getNext();
        int depth = frame.depth + (search.deeper ? 1 : 0);
        if (depth > limit) return limit + 1;
        if (depth > deepest) deepest = depth;
        if (metaTreePtrT first = found.getFirstChild()) stack.push_back({first, first, depth, search.follow, 0});
    }
    return deepest;
}

namespace {

// The part of the thread's stack that a pass keeps free: the frames between
// two guards, the way back out and what the pass does when it stops (the
// error record, taking its edits back) must fit in it. A quarter of what is
// left when the first pass on the thread starts, at most 192 KiB.
constexpr uintptr_t kStackKeptFree = uintptr_t(192) << 10;

uintptr_t stackFloorBelow(uintptr_t at) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) return 0;
    const uintptr_t low = reinterpret_cast<uintptr_t>(region.AllocationBase);
    if (at <= low) return 0;
    uintptr_t free = (at - low) / 4;
    return low + (free < kStackKeptFree ? free : kStackKeptFree);
}

using runS = passStateS;

// The error record of a stopped pass; a record that cannot be written is
// dropped.
void recordStop(const m3dNestingStopS& stop) noexcept {
    try {
        if (!logChannelAllows(logChannelCodetrack, logLevelException)) return;
        logChannelWrite(logChannelCodetrack, logLevelException, "meta\\doc3d\\m3dNesting", stop.pass ? stop.pass : "",
                        __LINE__, m3dNestingStopText(stop));
    } catch (...) {
    }
}

// The keys that make a node a level of every pass: documents, histories and
// patterns (a pattern's expansion looks up its base feature, which may be a
// pattern).
enum class levelKeyE { none, document, link };

// A guard tells its node's kind on every node a pass enters, so the test
// asks the string service once for most keys: where the key stands in one
// text of all four (a key that is none of them, as nearly every key is, is
// found nowhere in it), and only a key found at the start of one of them is
// compared with it.
levelKeyE levelKeyOf(const mzComStringC& key) {
    using K = m3dPassKeyE;
    struct levelS {
        const mzComStringC* key;
        int at;
        levelKeyE level;
    };
    static const struct tableS {
        levelS levels[4];
        const mzComStringC* all;
        tableS() {
            const mzComStringC* keys[4] = {&keyText(K::part), &keyText(K::assembly), &keyText(K::history),
                                           &metaKeyKept(m3dFeatPatternC::typeKey())};
            mzComStringC text;
            for (int i = 0; i < 4; ++i) {
                levels[i] = {keys[i], text.length(), i < 3 ? levelKeyE::document : levelKeyE::link};
                text += *keys[i];
                text += " ";
            }
            all = &metaKeyKept(text);
        }
    } table;
    const int at = table.all->indexOf(key);
    if (at < 0) return levelKeyE::none;
    for (const levelS& level : table.levels)
        if (level.at == at) return key == *level.key ? level.level : levelKeyE::none;
    return levelKeyE::none;
}

}  // namespace

mzComStringC m3dNestingStopText(const m3dNestingStopS& stop) {
    const char* what =
        stop.why == m3dNestingStopE::stack
            ? "%1: the records nest deeper than the thread's stack can follow; the tree is left unchanged"
        : stop.why == m3dNestingStopE::links
            ? "%1: records that refer to or hold one another nest deeper than %2 levels; the tree is left unchanged"
            : "%1: documents and alternate histories nest deeper than %2 levels; the tree is left unchanged";
    mzComStringC text(what, -1);
    text = text.arg(mzComStringC(stop.pass ? stop.pass : "", -1));
    if (stop.why != m3dNestingStopE::stack) text = text.arg(m3dNestingLimit);
    return text;
}

m3dNestingGuardC::m3dNestingGuardC(metaTreePtrT node, const char* pass, m3dNestingPassE kind) noexcept
    : node_(node.node()) {
    // Where this guard opens on the stack; every guard's frame lies close
    // below its caller's.
    volatile char probe = 0;
    try {
        open(node, pass, kind, reinterpret_cast<uintptr_t>(&probe));
    } catch (...) {
        // Nothing of the thread's state is left changed: the guard stands
        // alone and allows its pass, as a guard without a slot does.
        if (run_ && shape_ == shapeE::unread) --run_->unknown;
        run_ = &ownRun_;
        ownRun_ = runS();
        ownRun_.pass = pass;
        outerGuard_ = nullptr;
        shape_ = shapeE::keyless;
        allowed_ = true;
        counted_ = false;
    }
}

void m3dNestingGuardC::open(metaTreePtrT node, const char* pass, m3dNestingPassE kind, uintptr_t here) {
    runS* open = passState();
    if (open && open->kind == kind) {
        run_ = open;
        if (open->stop != m3dNestingStopE::none) {
            allowed_ = false;
            return;
        }
    } else {
        // The first guard of a pass: the thread's stack floor and the kept
        // keys come from the pass it runs in.
        run_ = &ownRun_;
        ownRun_.outer = open;
        ownRun_.pass = pass;
        ownRun_.kind = kind;
        ownRun_.keptKeys = open ? open->keptKeys : nullptr;
        ownRun_.stackFloor = open ? open->stackFloor : stackFloorBelow(here);
        ownRun_.uncaught = std::uncaught_exceptions();
    }
    runS& run = *run_;
    if (here < run.stackFloor) {
        stopRun(m3dNestingStopE::stack);
        return;
    }
    // Whether the node is one more level of the pass: not when a guard of
    // the pass stands on it already. Its key tells, and a key costs the
    // string service a new string and a search: it is read only when the
    // pass may come near the bound, counting every guard whose key is not
    // read yet as a level.
    const m3dNestingGuardC* outside = run.innermost;
    outerGuard_ = outside;
    if (outside && outside->node_ == node_) {
        shape_ = shapeE::sameNode;
    } else if (node_) {
        shape_ = shapeE::unread;
        ++run.unknown;
    }
    if (run.levels + run.unknown > m3dNestingLimit) {
        m3dNestingStopE passing = readOpenKeys(run);
        // The guards outside this one kept within the bound as they opened;
        // only this one's level can pass it.
        if (run.levels > m3dNestingLimit) {
            counted_ = false;
            --run.levels;
            stopRun(passing);
            return;
        }
    }
    // Nothing below can fail: the guard joins its pass.
    run.innermost = this;
    if (run_ == &ownRun_) setPassState(&ownRun_);
}

m3dNestingStopE m3dNestingGuardC::readOpenKeys(runS& run) {
    m3dNestingStopE mine = m3dNestingStopE::none;
    // The outermost guard not read yet first: a guard's count depends on
    // the key of the guard outside it.
    while (run.unknown > 0) {
        m3dNestingGuardC* outermost = nullptr;
        int seen = 0;
        for (m3dNestingGuardC* g = this; g && seen < run.unknown; g = const_cast<m3dNestingGuardC*>(g->outerGuard_)) {
            if (g->shape_ != shapeE::unread) continue;
            outermost = g;
            ++seen;
        }
        if (!outermost) break;
        m3dNestingStopE passing = outermost->readKey();
        --run.unknown;
        if (passing != m3dNestingStopE::none) {
            outermost->counted_ = true;
            ++run.levels;
        }
        if (outermost == this) mine = passing;
    }
    return mine;
}

m3dNestingStopE m3dNestingGuardC::readKey() {
    if (!metaTreeReadKey(metaTreePtrT(node_), key_)) {
        shape_ = shapeE::keyless;
        return m3dNestingStopE::none;
    }
    const levelKeyE level = levelKeyOf(key_);
    m3dNestingStopE passing = level == levelKeyE::document ? m3dNestingStopE::bound
                              : level == levelKeyE::link   ? m3dNestingStopE::links
                                                           : m3dNestingStopE::none;
    if (level == levelKeyE::none) {
        // A record in a record of its key; a key of a level is none of this
        // one's, so only two keys of no level are compared.
        const m3dNestingGuardC* holder = outerGuard_;
        while (holder && holder->shape_ == shapeE::sameNode) holder = holder->outerGuard_;
        if (holder && holder->shape_ == shapeE::read && !holder->level_ && key_ == holder->key_)
            passing = m3dNestingStopE::links;
    }
    level_ = level != levelKeyE::none;
    shape_ = shapeE::read;
    return passing;
}

void m3dNestingGuardC::stopRun(m3dNestingStopE why) noexcept {
    allowed_ = false;
    run_->stop = why;
    recordStop(stop());
}

m3dNestingGuardC::~m3dNestingGuardC() {
    if (!allowed_) return;
    runS& run = *run_;
    run.innermost = outerGuard_;
    if (counted_) --run.levels;
    if (shape_ == shapeE::unread) --run.unknown;
    if (run_ != &ownRun_) return;
    closeHeldEdits();
    if (passState() == &ownRun_) setPassState(ownRun_.outer);
}

void m3dNestingGuardC::closeHeldEdits() noexcept {
    if (!ownRun_.heldJournal && !ownRun_.heldOuter) return;
    const bool takeBack = ownRun_.stop != m3dNestingStopE::none || std::uncaught_exceptions() > ownRun_.uncaught;
    if (ownRun_.heldJournal) {
        if (takeBack)
            ownRun_.heldJournal->takeBack();
        else
            ownRun_.heldJournal->keep();
        ownRun_.heldJournal.reset();
    } else if (takeBack) {
        ownRun_.heldOuter->takeBackTo(ownRun_.heldMark);
    }
    ownRun_.heldOuter = nullptr;
    ownRun_.journaled = false;
}

m3dNestingStopS m3dNestingGuardC::stop() const noexcept { return {run_->pass, run_->stop}; }

bool m3dNestingGuardC::measureFirst() const {
    if (!allowed_) return false;
    if (run_ != &ownRun_ || run_->innermost != this) return completed();
    if (m3dNestingDepth(metaTreePtrT(node_)) > m3dNestingLimit) {
        run_->stop = m3dNestingStopE::bound;
        recordStop(stop());
    }
    return completed();
}

m3dNestingTransactionC::m3dNestingTransactionC(const m3dNestingGuardC& guard, bool keepKeys) {
    if (!guard.allowed()) return;
    runS* run = guard.run_;
    // Everything that may fail comes first; the pass learns of the
    // transaction only when nothing more can.
    if (keepKeys && !run->keptKeys) keys_ = std::make_unique<m3dPassKeysC>();
    if (!run->journaled) {
        if (metaTreeJournalC* open = metaTreeJournalC::current()) {
            outerJournal_ = open;
            mark_ = open->mark();
        } else {
            journal_ = std::make_unique<metaTreeJournalC>();
            if (!journal_->opened()) journal_.reset();
        }
        // Only a transaction that journals asks which exceptions are under
        // way: most of them stand in the frames of a recursion and journal
        // nothing.
        uncaught_ = std::uncaught_exceptions();
        passOwner_ = guard.run_ == &guard.ownRun_;
        run_ = run;
        run->journaled = true;
    }
    if (keys_) {
        keysRun_ = run;
        run->keptKeys = keys_.get();
    }
}

m3dNestingTransactionC::~m3dNestingTransactionC() {
    if (run_) {
        const bool takeBack = run_->stop != m3dNestingStopE::none || std::uncaught_exceptions() > uncaught_;
        if (takeBack || passOwner_) {
            run_->journaled = false;
            if (journal_) {
                if (takeBack)
                    journal_->takeBack();
                else
                    journal_->keep();
                journal_.reset();
            } else if (outerJournal_ && takeBack) {
                outerJournal_->takeBackTo(mark_);
            }
        } else {
            // A function the pass called: its edits stay the pass's to take
            // back until the pass ends.
            run_->heldJournal = std::move(journal_);
            run_->heldOuter = outerJournal_;
            run_->heldMark = mark_;
            run_->journaled = run_->heldJournal || run_->heldOuter;
        }
    }
    // The keys go after the journal: their release is no edit to note.
    if (keys_) {
        keysRun_->keptKeys = nullptr;
        keys_.reset();
    }
}

const mzComStringC& m3dPassKeyText(m3dPassKeyE key) { return keyText(key); }

bool m3dPassKeyOf(const mzComStringC& text, m3dPassKeyE& key) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (&keyText(m3dPassKeyE(i)) != &text) continue;
        key = m3dPassKeyE(i);
        return true;
    }
    return false;
}

bool m3dPassKeysKept() { return m3dPassKeysHeld() != nullptr; }

const m3dPassKeysC* m3dPassKeysHeld() {
    const m3dPassKeysC* kept = keptKeysOf(passState());
    return kept && kept->complete() ? kept : nullptr;
}

metaTreePtrT m3dPassFindFrom(m3dPassKeyE key, metaTreePtrT from) {
    const m3dPassKeysC* kept = m3dPassKeysHeld();
    return kept ? kept->next(key, from) : metaTreePtrT();
}

metaTreePtrT m3dPassFindFrom(const m3dPassKeysC& keys, m3dPassKeyE key, metaTreePtrT from) {
    return keys.next(key, from);
}

m3dGeomOpBaseC* m3dPassPrototype(const m3dPassKeysC& keys, m3dPassKeyE key) { return keys.prototype(key); }

unsigned long m3dNestingThreadSlot() { return passSlotIndex.load(std::memory_order_acquire); }

void m3dNestingReleaseProcessState() {
    DWORD slot = passSlotIndex.exchange(TLS_OUT_OF_INDEXES, std::memory_order_acq_rel);
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}
