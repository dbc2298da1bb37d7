#include "metaTreeJournal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "baseRuntime.h"

namespace {

// The journal open on each thread, found through a thread slot of the
// system's; the count of open journals spares every other edit the slot
// read.
std::atomic<int> openJournals{0};
std::atomic<DWORD> journalSlotIndex{TLS_OUT_OF_INDEXES};
SRWLOCK storageLock = SRWLOCK_INIT;

// The slot, allocated by the first journal that needs it; the library's
// unload frees it.
DWORD journalSlot() {
    DWORD slot = journalSlotIndex.load(std::memory_order_acquire);
    if (slot != TLS_OUT_OF_INDEXES) return slot;
    DWORD made = TlsAlloc();
    if (made == TLS_OUT_OF_INDEXES) return made;
    DWORD expected = TLS_OUT_OF_INDEXES;
    if (!journalSlotIndex.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        TlsFree(made);
        return expected;
    }
    registerGlobalCleanup(&metaTreeJournalC::releaseProcessState, 0);
    return made;
}

}  // namespace

metaTreeJournalC* metaTreeJournalC::current() {
    if (openJournals.load(std::memory_order_relaxed) == 0) return nullptr;
    DWORD slot = journalSlotIndex.load(std::memory_order_relaxed);
    return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<metaTreeJournalC*>(TlsGetValue(slot));
}

metaTreeJournalC::entriesT*& metaTreeJournalC::keptStorage() {
    static entriesT* kept = nullptr;
    return kept;
}

metaTreeJournalC::entriesT* metaTreeJournalC::takeStorage() {
    AcquireSRWLockExclusive(&storageLock);
    entriesT* storage = keptStorage();
    keptStorage() = nullptr;
    ReleaseSRWLockExclusive(&storageLock);
    return storage ? storage : new entriesT();
}

void metaTreeJournalC::giveBack(entriesT* storage) {
    // What a large pass needed goes with it.
    if (storage->capacity() > kKeptEntries) {
        delete storage;
        return;
    }
    storage->clear();
    // Of two buffers the larger is kept (a journal opened inside another
    // one got a fresh, empty buffer).
    AcquireSRWLockExclusive(&storageLock);
    entriesT*& kept = keptStorage();
    if (!kept || kept->capacity() < storage->capacity()) std::swap(kept, storage);
    ReleaseSRWLockExclusive(&storageLock);
    delete storage;
}

size_t metaTreeJournalC::keptBytes() {
    AcquireSRWLockShared(&storageLock);
    const entriesT* kept = keptStorage();
    size_t bytes = kept ? kept->capacity() * sizeof(entryS) : 0;
    ReleaseSRWLockShared(&storageLock);
    return bytes;
}

size_t metaTreeJournalC::keptBytesLimit() { return kKeptEntries * sizeof(entryS); }

unsigned long metaTreeJournalC::threadSlot() { return journalSlotIndex.load(std::memory_order_acquire); }

void metaTreeJournalC::releaseProcessState() {
    AcquireSRWLockExclusive(&storageLock);
    entriesT* kept = keptStorage();
    keptStorage() = nullptr;
    ReleaseSRWLockExclusive(&storageLock);
    delete kept;
    DWORD slot = journalSlotIndex.exchange(TLS_OUT_OF_INDEXES, std::memory_order_acq_rel);
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}

metaTreeJournalC::metaTreeJournalC() : entriesStorage_(takeStorage()), entries_(*entriesStorage_) {
    DWORD slot = journalSlot();
    if (slot == TLS_OUT_OF_INDEXES || TlsGetValue(slot)) return;
    openJournals.fetch_add(1, std::memory_order_relaxed);
    TlsSetValue(slot, this);
    slot_ = slot;
    open_ = true;
}

metaTreeJournalC::~metaTreeJournalC() {
    keep();
    giveBack(entriesStorage_);
}

void metaTreeJournalC::end() {
    TlsSetValue(slot_, nullptr);
    openJournals.fetch_sub(1, std::memory_order_relaxed);
    open_ = false;
}

void metaTreeJournalC::releaseSaved() {
    for (const entryS& e : entries_)
        if (e.kind == kindE::raw) metaTreeRelease(metaTreePtrT(e.saved));
    metaTreeRelease(empty_);
    empty_ = metaTreePtrT();
    entries_.clear();
    texts_.clear();
    places_.clear();
}

void metaTreeJournalC::keep() {
    if (!open_) return;
    end();
    for (const entryS& e : entries_)
        if (e.kind == kindE::released) metaTreeRelease(e.node);
    releaseSaved();
}

void metaTreeJournalC::takeBack() noexcept {
    if (!open_) return;
    end();
    undoFrom(0, false);
    releaseSaved();
}

void metaTreeJournalC::takeBackTo(const markS& mark) noexcept {
    if (!open_ || mark.entries > entries_.size()) return;
    // The undo's own edits are not noted. The nodes it leaves unattached
    // stay put off as releases of the journal: a note before the mark may
    // still name one (a node the caller unlinked, released by the pass).
    TlsSetValue(slot_, nullptr);
    undoFrom(mark.entries, true);
    if (mark.texts < texts_.size()) texts_.erase(texts_.begin() + ptrdiff_t(mark.texts), texts_.end());
    if (mark.places < places_.size()) places_.erase(places_.begin() + ptrdiff_t(mark.places), places_.end());
    pendingLink_.clear();
    TlsSetValue(slot_, this);
}

void metaTreeJournalC::undoFrom(size_t first, bool putOff) noexcept {
    // Each note's slot, once it is undone, holds the node it left
    // unattached: those the pass released and those it had linked. The ones
    // that no undone note links again were made by the pass.
    for (size_t i = entries_.size(); i-- > first;) entries_[i].node = undo(entries_[i]);
    auto begin = entries_.begin() + ptrdiff_t(first);
    std::sort(begin, entries_.end(), [](const entryS& a, const entryS& b) { return std::less<metaNodeH>()(a.node, b.node); });
    // Only the heads of unattached chains: a node below or behind another
    // goes with it. All are found before the first is released.
    size_t heads = first;
    metaNodeH last = nullptr;
    for (size_t i = first; i < entries_.size(); ++i) {
        metaNodeH n = entries_[i].node;
        if (!n || n == last) continue;
        last = n;
        metaTreePtrT node(n);
        if (!node.getParent() && !node.getPrevious()) entries_[heads++].node = n;
    }
    if (!putOff) {
        for (size_t i = first; i < heads; ++i) metaTreeRelease(metaTreePtrT(entries_[i].node));
        heads = first;
    } else {
        for (size_t i = first; i < heads; ++i) entries_[i].kind = kindE::released;
    }
    entries_.erase(entries_.begin() + ptrdiff_t(heads), entries_.end());
}

metaNodeH metaTreeJournalC::undo(const entryS& e) noexcept {
    metaTreePtrT node(e.node);
    switch (e.kind) {
    case kindE::number: metaTreeSetDouble(node, e.number); break;
    case kindE::string: metaTreeSetString(node, texts_[e.index]); break;
    case kindE::raw:
        metaTreeCopyValue(node, e.saved);
        metaTreeRelease(e.saved);
        break;
    case kindE::none: metaTreeCopyValue(node, empty_); break;
    case kindE::key: metaTreeSetKey(node, texts_[e.index]); break;
    case kindE::keyless: metaTreeSetKey(node, noKey_); break;
    case kindE::detached: {
        const placeS& place = places_[e.index];
        if (place.previous)
            place.parent ? metaTreeInsertAfter(node, place.previous) : metaTreeChainAfter(node, place.previous);
        else if (place.parent)
            metaTreeInsertFirst(node, place.parent);
        else if (place.next)
            metaTreeInsertBefore(node, place.next);
        break;
    }
    case kindE::linked: metaTreeDetach(node); return e.node;
    case kindE::released: return e.node;
    }
    return nullptr;
}

void metaTreeJournalC::beforeNumber(metaTreePtrT node, double old) {
    if (node) push(entryS{kindE::number, node.node(), {old}});
}

void metaTreeJournalC::beforeValue(metaTreePtrT node) {
    if (!node) return;
    entryS e{kindE::number, node.node(), {0.0}};
    if (metaTreeGetDouble(node, &e.number)) {
        push(e);
        return;
    }
    if (metaTreeHasString(node)) {
        mzComStringC text;
        metaTreeGetString(node, text);
        e.kind = kindE::string;
        e.index = texts_.size();
        texts_.push_back(text);
    } else if (metaTreeHasRaw(node)) {
        e.kind = kindE::raw;
        e.saved = metaTreeCopySingle(node).node();
    } else {
        if (!empty_) empty_ = metaTreeNewNode();
        e.kind = kindE::none;
    }
    push(e);
}

void metaTreeJournalC::beforeKey(metaTreePtrT node) {
    if (!node) return;
    entryS e{kindE::keyless, node.node(), {0.0}};
    if (node.hasKey()) {
        e.kind = kindE::key;
        e.index = texts_.size();
        texts_.push_back(node.getKey());
    } else if (!noKey_.handle()) {
        noKey_ = mzComStringC();
    }
    push(e);
}

void metaTreeJournalC::beforeClear(metaTreePtrT node) {
    // The children are unlinked and released one by one, as the journal
    // notes it, rather than freed by the library with the value.
    while (metaTreePtrT child = node.getFirstChild())
        if (!metaTreeRemove(child)) break;
    beforeValue(node);
}

bool metaTreeJournalC::beforeDetach(metaTreePtrT node) {
    if (!node) return false;
    entryS e{kindE::detached, node.node(), {0.0}};
    e.index = places_.size();
    places_.push_back(placeS{node.getParent().node(), node.getPrevious().node(), node.getNext().node()});
    push(e);
    return true;
}

void metaTreeJournalC::dropDetach() {
    if (entries_.empty() || entries_.back().kind != kindE::detached) return;
    entries_.pop_back();
    places_.pop_back();
}

void metaTreeJournalC::beforeLink(metaTreePtrT first) {
    pendingLink_.clear();
    for (metaTreePtrT n = first; n; n = n.getNext()) pendingLink_.push_back(n.node());
    // Room for the notes of linked(), which runs after the link is made.
    entries_.reserve(entries_.size() + pendingLink_.size());
}

void metaTreeJournalC::linked(bool done) {
    if (done)
        for (metaNodeH n : pendingLink_) push(entryS{kindE::linked, n, {0.0}});
    pendingLink_.clear();
}

void metaTreeJournalC::beforeChild() { entries_.reserve(entries_.size() + 1); }

void metaTreeJournalC::madeChild(metaTreePtrT node) {
    if (node && node.getParent()) push(entryS{kindE::linked, node.node(), {0.0}});
}

void metaTreeJournalC::releaseUnlinked(metaTreePtrT node) noexcept {
    if (open_) TlsSetValue(slot_, nullptr);
    metaTreeRelease(node);
    if (open_) TlsSetValue(slot_, this);
}

bool metaTreeJournalC::putOffRelease(metaTreePtrT node) {
    if (!node || node.getParent()) return false;
    push(entryS{kindE::released, node.node(), {0.0}});
    return true;
}
