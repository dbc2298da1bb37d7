#include "m3dNesting.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "baseRuntime.h"
#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dBoundingBox.h"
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
    ~m3dPassKeysC() {
        for (metaTreePtrT p : pattern_) metaTreeRelease(p);
    }
    m3dPassKeysC(const m3dPassKeysC&) = delete;
    m3dPassKeysC& operator=(const m3dPassKeysC&) = delete;

    bool complete() const { return complete_; }
    // The first node from `from` on, in sibling order, with the key.
    metaTreePtrT next(m3dPassKeyE key, metaTreePtrT from) const {
        return from ? metaTreeQuery(pattern_[int(key)], from, 1) : metaTreePtrT();
    }

private:
    metaTreePtrT pattern_[kKeyCount];
    bool complete_;
};

namespace {

// The passes of checked scopes open on this thread and the keys kept by the
// outermost of them: the state the outermost scope holds, found through a
// thread slot of the system's (a compiler's emulated thread-local value
// costs a lock and several calls, and inner scopes open on every member).
using passStateS = m3dNestingScopeC::stateS;

std::atomic<DWORD> passSlotIndex{TLS_OUT_OF_INDEXES};

// The slot, allocated by the first scope that needs it; the library's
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

// Set by the outermost scope (which allocates the slot when there is none
// yet) and cleared when it closes.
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

void logTooDeep(const char* pass, passStateS::stopE stop) {
    if (!logChannelAllows(logChannelCodetrack, logLevelException)) return;
    const char* what =
        stop == passStateS::stopE::stack
            ? "%1: the records nest deeper than the thread's stack can follow; the tree is left unchanged"
        : stop == passStateS::stopE::links
            ? "%1: records that refer to or hold one another nest deeper than %2 levels; the tree is left unchanged"
            : "%1: documents and alternate histories nest deeper than %2 levels; the tree is left unchanged";
    mzComStringC text(what, -1);
    text = text.arg(mzComStringC(pass ? pass : "", -1));
    if (stop != passStateS::stopE::stack) text = text.arg(m3dNestingLimit);
    logChannelWrite(logChannelCodetrack, logLevelException, "meta\\doc3d\\m3dNesting", pass ? pass : "", __LINE__,
                    text);
}

// The part of the thread's stack that a pass keeps free: the frames between
// two scopes, the way back out and what the outermost scope does when it
// closes (taking the journal back, the error record) must fit in it. A
// quarter of what is left when the pass starts, at most 192 KiB.
constexpr uintptr_t kStackKeptFree = uintptr_t(192) << 10;

uintptr_t stackFloorBelow(const void* here) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(here, &region, sizeof region) == 0) return 0;
    const uintptr_t low = reinterpret_cast<uintptr_t>(region.AllocationBase);
    const uintptr_t at = reinterpret_cast<uintptr_t>(here);
    if (at <= low) return 0;
    uintptr_t free = (at - low) / 4;
    return low + (free < kStackKeptFree ? free : kStackKeptFree);
}

// Whether the node is a document or history of the kind the scope names:
// told by the kept pass keys where they are kept (no key is read), else by
// reading the key.
bool isLevel(passStateS& state, metaTreePtrT node, m3dNestingLevelE level) {
    if (level == m3dNestingLevelE::none || !node) return false;
    using K = m3dPassKeyE;
    if (const m3dPassKeysC* kept = state.keptKeys && state.keptKeys->complete() ? state.keptKeys : nullptr) {
        if (level == m3dNestingLevelE::history) return kept->next(K::history, node) == node;
        return kept->next(K::part, node) == node || kept->next(K::assembly, node) == node;
    }
    if (!metaTreeReadKey(node, state.keyText)) return false;
    if (level == m3dNestingLevelE::history) return state.keyText == keyText(K::history);
    return state.keyText == keyText(K::part) || state.keyText == keyText(K::assembly);
}

}  // namespace

m3dNestingScopeC::m3dNestingScopeC(metaTreePtrT node, const char* pass, bool keepKeys, m3dNestingCheckE check,
                                   m3dNestingLevelE level)
    : pass_(pass) {
    // Where this scope opens on the stack; every scope's frame lies close
    // below its caller's.
    volatile char probe = 0;
    passStateS* open = passState();
    if (open && open->openScopes > 0) {
        state_ = open;
        if (open->stopped) {
            allowed_ = false;
            return;
        }
        if (reinterpret_cast<uintptr_t>(&probe) < open->stackFloor) {
            open->stopped = true;
            open->stop = passStateS::stopE::stack;
            allowed_ = false;
            return;
        }
        if (level == m3dNestingLevelE::link || (open->asItGoes && isLevel(*open, node, level))) {
            if (open->levels >= m3dNestingLimit) {
                open->stopped = true;
                open->stop = level == m3dNestingLevelE::link ? passStateS::stopE::links : passStateS::stopE::bound;
                allowed_ = false;
                return;
            }
            ++open->levels;
            counted_ = true;
        }
        ++open->openScopes;
        return;
    }
    // The outermost scope: its state serves the check and the passes inside.
    // The kept keys serve the check too.
    state_ = &ownState_;
    setPassState(state_);
    ownState_.stackFloor = stackFloorBelow(const_cast<const char*>(&probe));
    if (keepKeys) {
        outermostKeys_ = new m3dPassKeysC();
        ownState_.keptKeys = outermostKeys_;
    }
    // A pass checked first is refused before anything changes; the journal
    // serves it when a link chain or the stack stops it on the way, which
    // no walk can foresee. Inside another pass's journal the edits are that
    // pass's to take back.
    auto refuseTooDeep = [&] {
        allowed_ = false;
        setPassState(nullptr);
        ownState_.keptKeys = nullptr;
        delete outermostKeys_;
        outermostKeys_ = nullptr;
        logTooDeep(pass, passStateS::stopE::bound);
    };
    if (check == m3dNestingCheckE::walkFirst && m3dNestingDepth(node) > m3dNestingLimit) {
        refuseTooDeep();
        return;
    }
    ownState_.journal = new metaTreeJournalC();
    if (!ownState_.journal->opened()) {
        delete ownState_.journal;
        ownState_.journal = nullptr;
    }
    if (check == m3dNestingCheckE::asItGoes) {
        // A scale inside another journal checks first.
        if (ownState_.journal) {
            ownState_.asItGoes = true;
        } else if (m3dNestingDepth(node) > m3dNestingLimit) {
            refuseTooDeep();
            return;
        }
    }
    if (level == m3dNestingLevelE::link || (ownState_.asItGoes && isLevel(ownState_, node, level))) {
        ownState_.levels = 1;
        counted_ = true;
    }
    ++ownState_.openScopes;
}

m3dNestingScopeC::~m3dNestingScopeC() {
    if (!allowed_) return;
    if (counted_) --state_->levels;
    --state_->openScopes;
    if (state_ != &ownState_) return;
    if (metaTreeJournalC* journal = ownState_.journal) {
        if (ownState_.stopped)
            journal->takeBack();
        else
            journal->keep();
        ownState_.journal = nullptr;
        delete journal;
    }
    if (ownState_.stopped) logTooDeep(pass_, ownState_.stop);
    setPassState(nullptr);
    ownState_.keptKeys = nullptr;
    delete outermostKeys_;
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

unsigned long m3dNestingThreadSlot() { return passSlotIndex.load(std::memory_order_acquire); }

void m3dNestingReleaseProcessState() {
    DWORD slot = passSlotIndex.exchange(TLS_OUT_OF_INDEXES, std::memory_order_acq_rel);
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}
