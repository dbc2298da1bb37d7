// A journal of the edits one thread makes through the wrappers of
// metaTreeApi.h, kept so that a pass can take all of them back.
//
// While a journal is open on a thread, every edit of that thread is noted
// before it is made: the old value of a node whose value, key or children
// change, the place of a node that is unlinked, the nodes that are linked.
// Releasing an unattached node is put off until the journal ends, so that
// every node an edit names is still there when the journal is taken back.
// keep() ends the journal and makes the put-off releases; takeBack() undoes
// the edits newest first, so that each is undone on the tree as that edit
// left it: the tree ends node for node as it was (the same nodes, values,
// keys and order; only the library's change stamp moves on), and every
// node the edits made is released.
//
// A pass inside an open journal takes a mark and, to undo only its own
// edits, takes the journal back to the mark: the journal goes on noting.
// Taking back makes nothing of its own, so that it may run while an
// exception passes (a failed allocation among them): every text, copy and
// node it restores was made when the edit was noted, and it only hands
// them back to the tree library (which copies a restored text into its
// node, as it does for every text it is given).
//
// Other threads' edits are not noted. One journal at a time is open on a
// thread: a second one opened there notes nothing (opened() is false), and
// the first goes on noting.
#pragma once

#include <vector>

#include "metaTreeApi.h"

class metaTreeJournalC {
public:
    metaTreeJournalC();
    // Keeps the edits when neither keep() nor takeBack() was called.
    ~metaTreeJournalC();
    metaTreeJournalC(const metaTreeJournalC&) = delete;
    metaTreeJournalC& operator=(const metaTreeJournalC&) = delete;

    // Whether this journal notes the thread's edits (it was opened while no
    // other journal was open on the thread and has not ended).
    bool opened() const noexcept { return open_; }
    void keep();
    void takeBack() noexcept;

    // Where the notes stand: the edits noted after it can be taken back
    // alone.
    struct markS {
        size_t entries = 0, texts = 0, places = 0;
    };
    markS mark() const noexcept { return {entries_.size(), texts_.size(), places_.size()}; }
    // Undoes the edits noted since the mark, newest first; the journal
    // stays open, and releases the nodes they made when it ends. Nothing
    // when it is closed.
    void takeBackTo(const markS& mark) noexcept;

    // The journal open on this thread, or null. Costs one atomic read while
    // no journal is open anywhere.
    static metaTreeJournalC* current();

    // The storage of notes kept for the next journal, in bytes: at most
    // keptBytesLimit(). A journal that needed more frees its storage when
    // it ends.
    static size_t keptBytes();
    static size_t keptBytesLimit();
    // The thread slot the journals are found through, TLS_OUT_OF_INDEXES
    // while none is allocated (before the first journal, and after
    // releaseProcessState).
    static unsigned long threadSlot();
    // Frees the kept storage and the thread slot; registered to run when
    // the library unloads. A journal opened afterwards allocates a slot
    // again.
    static void releaseProcessState();

    // The notes the wrappers take: before a value (a number the caller has
    // just read: that number), a key or a node's children change, and before
    // a node is unlinked (true when noted; dropDetach takes that note back
    // when the library refuses).
    void beforeValue(metaTreePtrT node);
    void beforeNumber(metaTreePtrT node, double old);
    void beforeKey(metaTreePtrT node);
    void beforeClear(metaTreePtrT node);
    bool beforeDetach(metaTreePtrT node);
    void dropDetach();
    // The unattached chain from first on, about to be linked: noted when
    // linked() says the library linked it.
    void beforeLink(metaTreePtrT first);
    void linked(bool done);
    // A new child the library made below a parent (beforeChild makes room
    // for its note first, so that noting it cannot fail once it is made).
    void beforeChild();
    void madeChild(metaTreePtrT node);
    // True when the release of node is put off (the node is unattached and
    // its release taken on by the journal).
    bool putOffRelease(metaTreePtrT node);
    // Releases at once a node that was never linked into a tree, so that no
    // note names it; notes nothing and allocates nothing.
    void releaseUnlinked(metaTreePtrT node) noexcept;

private:
    enum class kindE : unsigned char { number, string, raw, none, key, keyless, detached, linked, released };
    // Three words, as nearly every note is a number.
    struct entryS {
        kindE kind;
        metaNodeH node;
        union {
            double number;
            // The index of the saved text (string and key) or of the place
            // of a detached node; the saved copy of a raw value.
            size_t index;
            metaNodeH saved;
        };
    };
    // Where a detached node was: its parent, the sibling before and the one
    // after it.
    struct placeS {
        metaNodeH parent, previous, next;
    };

    void end();
    void push(const entryS& entry) { entries_.push_back(entry); }
    // Undoes the notes from first on, newest first, and drops the notes;
    // the nodes they leave unattached are released, or with putOff noted
    // as put-off releases in their place.
    void undoFrom(size_t first, bool putOff) noexcept;
    // Undoes one note; the node it leaves unattached, if any.
    metaNodeH undo(const entryS& entry) noexcept;
    void releaseSaved();

    bool open_ = false;
    // The slot this journal set while it is open.
    unsigned long slot_ = 0;
    // The notes, in storage that outlives the journal while it is small: a
    // thread that opens one journal after another reuses what the last one
    // grew, instead of asking the heap for fresh pages on every pass. One
    // such buffer is kept, of at most kKeptEntries notes.
    using entriesT = std::vector<entryS>;
    static constexpr size_t kKeptEntries = size_t(1) << 16;
    static entriesT*& keptStorage();
    static entriesT* takeStorage();
    static void giveBack(entriesT* storage);
    entriesT* entriesStorage_ = nullptr;
    entriesT& entries_;
    std::vector<mzComStringC> texts_;
    std::vector<placeS> places_;
    // The chain that beforeLink saw, until linked() tells its fate.
    std::vector<metaNodeH> pendingLink_;
    // An empty node whose value is copied onto a node that had none, and
    // the empty key given back to a node that had none; both made by the
    // first note that needs them.
    metaTreePtrT empty_;
    mzComStringC noKey_ = mzComStringC::adoptHandle(nullptr);
};
