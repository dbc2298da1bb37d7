// The journal of a thread's edits: taken back, every kind of edit leaves the
// tree node for node as it was and frees what the edits made; kept, the
// edits stand as without a journal and the put-off releases are made.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseRuntime.h"
#include "metaTestHelpers.h"
#include "metaTreeJournal.h"

using metatest::liveNodes;
using metatest::nodesOf;
using metatest::parsed;
using metatest::str;
using metatest::textOf;

namespace {

const char* const kTree =
    "DOC { NAME = \"n\" MAT { 1 2 3 } LIST { A = 1 B { C = 2 D = \"d\" } E = 3 } EMPTY { } TAIL = 4 }";

metaTreePtrT child(metaTreePtrT node, const char* key) { return metaObjectC(node, 0).findChild(str(key)); }

struct editS {
    const char* name;
    std::function<void(metaTreePtrT doc)> run;
};

// Each kind of edit the wrappers offer, and edits whose undoing depends on
// the ones before.
std::vector<editS> edits() {
    return {
        {"numbers", [](metaTreePtrT d) {
             for (metaTreePtrT v = child(d, "MAT").getFirstChild(); v; v = v.getNext()) metaTreeSetDouble(v, -7.5);
             metaTreeSetInt(child(d, "TAIL"), 9);
         }},
        {"a number over a text and a text over a number", [](metaTreePtrT d) {
             metaTreeSetDouble(child(d, "NAME"), 2.0);
             metaTreeSetString(child(d, "TAIL"), str("t"));
         }},
        {"a raw value, twice", [](metaTreePtrT d) {
             metaTreeSetRaw(child(d, "TAIL"), 0x1234567890ULL);
             metaTreeSetRaw(child(d, "TAIL"), 5);
         }},
        {"a value on a node that had none", [](metaTreePtrT d) { metaTreeSetDouble(child(d, "LIST"), 1.0); }},
        {"a copied value", [](metaTreePtrT d) { metaTreeCopyValue(child(d, "TAIL"), child(d, "NAME")); }},
        {"keys, a keyless node's too", [](metaTreePtrT d) {
             metaTreeSetKey(child(d, "NAME"), str("RENAMED"));
             metaTreeSetKey(child(d, "MAT").getFirstChild(), str("K"));
         }},
        {"a cleared node with children", [](metaTreePtrT d) { metaTreeClear(child(d, "LIST")); }},
        {"new children at the front and the end", [](metaTreePtrT d) {
             metaTreeNewChildAt(d, str("FIRST"), 0);
             metaTreeSetDouble(metaTreeNewChildAt(child(d, "EMPTY"), str("X"), -1), 3.0);
         }},
        {"new chains linked every way", [](metaTreePtrT d) {
             metaTreePtrT list = child(d, "LIST");
             metaTreePtrT chain = metaTreeParseText(str("P = 1 Q { R = 2 }"));
             metaTreeInsertFirst(chain, list);
             metaTreeInsertAfter(metaTreeNewIntNode(5), child(list, "B"));
             metaTreeInsertBefore(metaTreeNewStringNode(str("s")), child(list, "E"));
             metaTreeAppend(metaTreeNewKeyNode(str("LAST")), d);
             metaTreePtrT loose = metaTreeNewKeyNode(str("H"));
             metaTreeChainAfter(metaTreeNewKeyNode(str("I")), loose);
             metaTreeAppend(loose, child(d, "EMPTY"));
         }},
        {"nodes removed, a subtree among them", [](metaTreePtrT d) {
             metaTreeRemove(child(child(d, "LIST"), "B"));
             metaTreeRemove(child(d, "MAT").getLastChild());
             metaTreeRemove(child(d, "NAME"));
         }},
        {"an unlink the library refuses right after one it makes", [](metaTreePtrT d) {
             metaTreePtrT tail = child(d, "TAIL");
             metaTreeDetach(tail);
             metaTreeDetach(metaTreePtrT());
             metaTreeAppend(tail, child(d, "EMPTY"));
         }},
        {"a node moved twice", [](metaTreePtrT d) {
             metaTreePtrT b = child(child(d, "LIST"), "B");
             metaTreeDetach(b);
             metaTreeAppend(b, child(d, "EMPTY"));
             metaTreePtrT moved = metaTreePtrT::detach(b);
             metaTreeInsertFirst(moved, d);
             metaTreeSetDouble(child(moved, "C"), 8.0);
         }},
        {"a copy linked in, edited and cut", [](metaTreePtrT d) {
             metaTreePtrT copy = metaTreeCopy(child(d, "LIST"), false);
             metaTreeAppend(copy, d);
             metaTreeSetDouble(child(copy, "A"), 6.0);
             metaTreeRemove(child(copy, "B"));
             metaTreeRelease(metaTreeCopy(child(d, "MAT"), false));
         }},
        {"a cleared node filled again and cleared", [](metaTreePtrT d) {
             metaTreePtrT list = child(d, "LIST");
             metaTreeClear(list);
             metaTreeNewChildAt(list, str("NEW"), -1);
             metaTreePtrT tail = child(d, "TAIL");
             metaTreeDetach(tail);
             metaTreeAppend(tail, list);
             metaTreeClear(list);
         }},
    };
}

// A tree read from kTree, and what it was when read: its text, its nodes
// and the live nodes of the library with it.
struct readTreeS {
    metaObjectC tree = parsed(kTree);
    metaTreePtrT doc = tree.getTreePtr();
    std::string text = textOf(doc);
    std::vector<metaNodeH> nodes = nodesOf(doc);
    int live = liveNodes();
};

}  // namespace

TEST(MetaTreeJournal, EveryEditTakenBackLeavesTheSameNodesAsTheyWere) {
    for (const editS& edit : edits()) {
        SCOPED_TRACE(edit.name);
        const readTreeS read;
        const metaTreePtrT doc = read.doc;
        const std::string& text = read.text;
        {
            metaTreeJournalC journal;
            ASSERT_TRUE(journal.opened());
            edit.run(doc);
            EXPECT_NE(textOf(doc), text) << "the edit changes the tree";
            journal.takeBack();
            EXPECT_FALSE(journal.opened());
        }
        EXPECT_EQ(textOf(doc), text);
        EXPECT_EQ(nodesOf(doc), read.nodes);
        EXPECT_EQ(metaTreeCompare(doc, parsed(kTree).getTreePtr(), 1), 0);
        EXPECT_EQ(liveNodes(), read.live);
    }
}

TEST(MetaTreeJournal, KeptEditsStandAsWithoutAJournalAndTheReleasesAreMade) {
    for (const editS& edit : edits()) {
        SCOPED_TRACE(edit.name);
        metaObjectC plain = parsed(kTree);
        const int livePlain = liveNodes();
        edit.run(plain.getTreePtr());
        // What the edit adds to the live nodes (fewer when it removes some).
        const int added = liveNodes() - livePlain;
        metaObjectC tree = parsed(kTree);
        const int live = liveNodes();
        {
            metaTreeJournalC journal;
            edit.run(tree.getTreePtr());
            // The edits stand while the journal is open; what they released
            // is still there.
            EXPECT_EQ(textOf(tree.getTreePtr()), textOf(plain.getTreePtr()));
            EXPECT_GE(liveNodes(), live + added);
        }
        EXPECT_EQ(textOf(tree.getTreePtr()), textOf(plain.getTreePtr()));
        EXPECT_EQ(liveNodes(), live + added);
    }
}

// Every kind of edit made after a mark and taken back to it: the tree is
// node for node as the caller's edits before the mark left it, the journal
// goes on noting, and taken back whole it leaves the tree as it was and
// frees what every edit made; kept, the caller's edit stands and what the
// edits after the mark made is freed.
TEST(MetaTreeJournal, EditsTakenBackToAMarkLeaveTheEditsBeforeIt) {
    for (const bool keep : {false, true}) {
        for (const editS& edit : edits()) {
            SCOPED_TRACE(std::string(edit.name) + (keep ? ", kept" : ", taken back"));
            const readTreeS read;
            const metaTreePtrT doc = read.doc;
            std::string callerText;
            {
                metaTreeJournalC journal;
                ASSERT_TRUE(journal.opened());
                // The caller's edit, before the mark.
                metaTreeSetDouble(metaTreeNewChildAt(doc, str("CALLER"), -1), 1.0);
                callerText = textOf(doc);
                const std::vector<metaNodeH> callerNodes = nodesOf(doc);
                const metaTreeJournalC::markS mark = journal.mark();
                edit.run(doc);
                EXPECT_NE(textOf(doc), callerText) << "the edit changes the tree";
                journal.takeBackTo(mark);
                EXPECT_TRUE(journal.opened());
                EXPECT_EQ(metaTreeJournalC::current(), &journal);
                EXPECT_EQ(textOf(doc), callerText);
                EXPECT_EQ(nodesOf(doc), callerNodes);
                if (keep)
                    journal.keep();
                else
                    journal.takeBack();
            }
            EXPECT_EQ(textOf(doc), keep ? callerText : read.text);
            if (!keep) EXPECT_EQ(nodesOf(doc), read.nodes);
            EXPECT_EQ(liveNodes(), read.live + (keep ? 1 : 0));
        }
    }
}

// A node the caller unlinked before the mark and an edit after it released:
// taken back to the mark, the node is still there, and the caller's journal
// links it again where it stood.
TEST(MetaTreeJournal, ANodeTheCallerUnlinkedOutlivesATakeBackToAMark) {
    const readTreeS read;
    const metaTreePtrT doc = read.doc;
    {
        metaTreeJournalC journal;
        metaTreePtrT list = child(doc, "LIST");
        metaTreeDetach(list);
        const metaTreeJournalC::markS mark = journal.mark();
        metaTreeRelease(list);
        metaTreeSetDouble(child(doc, "TAIL"), 8.0);
        journal.takeBackTo(mark);
        EXPECT_EQ(liveNodes(), read.live);
        double a = 0;
        EXPECT_TRUE(metaTreeGetDouble(child(list, "A"), &a));
        EXPECT_EQ(a, 1.0);
        journal.takeBack();
    }
    EXPECT_EQ(textOf(doc), read.text);
    EXPECT_EQ(nodesOf(doc), read.nodes);
    EXPECT_EQ(liveNodes(), read.live);
}

// One journal per thread: a second one on the thread notes nothing and the
// first takes back the edits made while both were open; another thread's
// edits are its own.
TEST(MetaTreeJournal, OnlyTheFirstJournalOfAThreadNotesAndOnlyItsThread) {
    metaObjectC tree = parsed(kTree);
    metaTreePtrT doc = tree.getTreePtr();
    const std::string text = textOf(doc);
    metaObjectC other = parsed(kTree);
    std::string otherAfter;
    {
        metaTreeJournalC journal;
        ASSERT_TRUE(journal.opened());
        EXPECT_EQ(metaTreeJournalC::current(), &journal);
        {
            metaTreeJournalC inner;
            EXPECT_FALSE(inner.opened());
            metaTreeSetDouble(child(doc, "TAIL"), 10.0);
            inner.takeBack();
        }
        EXPECT_EQ(metaTreeJournalC::current(), &journal);
        struct argS {
            metaTreePtrT doc;
            metaTreeJournalC* seen;
        } arg{other.getTreePtr(), &journal};
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* a = static_cast<argS*>(p);
                a->seen = metaTreeJournalC::current();
                metaTreeRemove(child(a->doc, "LIST"));
                return 0;
            },
            &arg, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(arg.seen, nullptr);
        otherAfter = textOf(other.getTreePtr());
        journal.takeBack();
    }
    EXPECT_EQ(textOf(doc), text);
    EXPECT_EQ(textOf(other.getTreePtr()), otherAfter);
    EXPECT_EQ(child(other.getTreePtr(), "LIST"), metaTreePtrT());
    EXPECT_EQ(metaTreeJournalC::current(), nullptr);
}

namespace {

// n notes on the number nodes of the tree, taken back.
void noteEdits(metaTreePtrT doc, int n) {
    metaTreeJournalC journal;
    ASSERT_TRUE(journal.opened());
    metaTreePtrT tail = child(doc, "TAIL");
    for (int i = 0; i < n; ++i) metaTreeSetDouble(tail, double(i));
    journal.takeBack();
}

}  // namespace

// The notes of a small pass are kept for the next journal (a pass in a
// loop asks the heap for nothing); what a large pass needed is freed when
// it ends, and a journal opened inside another leaves the larger buffer.
TEST(MetaTreeJournal, OnlyASmallBufferIsKeptForTheNextJournal) {
    metaObjectC tree = parsed(kTree);
    metaTreePtrT doc = tree.getTreePtr();
    const size_t limit = metaTreeJournalC::keptBytesLimit();
    ASSERT_GT(limit, 0u);
    ASSERT_LE(limit, size_t(4) << 20) << "a small buffer";

    noteEdits(doc, 1000);
    const size_t small = metaTreeJournalC::keptBytes();
    EXPECT_GT(small, 0u);
    EXPECT_LE(small, limit);
    {
        metaTreeJournalC outer;
        metaTreeSetDouble(child(doc, "TAIL"), 1.0);
        {
            metaTreeJournalC inner;
            EXPECT_FALSE(inner.opened());
        }
        outer.takeBack();
    }
    EXPECT_EQ(metaTreeJournalC::keptBytes(), small) << "the inner journal's empty buffer is not kept instead";

    // Far more notes than the bound holds.
    noteEdits(doc, int(4 * limit / sizeof(double)));
    EXPECT_LE(metaTreeJournalC::keptBytes(), limit);
    noteEdits(doc, 1000);
    EXPECT_GT(metaTreeJournalC::keptBytes(), 0u);
    EXPECT_LE(metaTreeJournalC::keptBytes(), limit);
    EXPECT_EQ(textOf(doc), textOf(parsed(kTree).getTreePtr()));
}

// What the library's unload runs: the kept notes and the thread slot are
// freed (the slot can be handed out again); a journal opened afterwards
// takes a slot of its own and works as before.
TEST(MetaTreeJournal, TheUnloadFreesTheKeptNotesAndTheThreadSlot) {
    metaObjectC tree = parsed(kTree);
    metaTreePtrT doc = tree.getTreePtr();
    const std::string text = textOf(doc);
    noteEdits(doc, 10);
    const DWORD slot = metaTreeJournalC::threadSlot();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    ASSERT_GT(metaTreeJournalC::keptBytes(), 0u);

    // The cleanup registered for the unload, run alone.
    runSelectedGlobalCleanups(
        [](globalCleanupFn callback, void*) { return callback == &metaTreeJournalC::releaseProcessState; }, nullptr);
    EXPECT_EQ(metaTreeJournalC::threadSlot(), TLS_OUT_OF_INDEXES);
    EXPECT_EQ(metaTreeJournalC::keptBytes(), 0u);
    // The system hands the slot out again.
    EXPECT_TRUE(metatest::threadSlotIsFree(slot)) << "slot " << slot << " is still allocated";

    {
        metaTreeJournalC journal;
        ASSERT_TRUE(journal.opened());
        EXPECT_EQ(metaTreeJournalC::current(), &journal);
        metaTreeRemove(child(doc, "LIST"));
        journal.takeBack();
    }
    EXPECT_EQ(textOf(doc), text);
    EXPECT_NE(metaTreeJournalC::threadSlot(), TLS_OUT_OF_INDEXES);
}
