// Server-state events: the order in which the engine (and the library's own
// runner) calls them, events destroyed or created while the events run,
// assignment, and the start count of start and stop.
#include "mzComServerState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"

using namespace enginetest;

namespace {

// Records "init <name>" and "done <name>" into a shared journal.
class recorderC : public mzComServerStateEventC {
public:
    recorderC(std::vector<std::string>* journal, const char* name, int priority)
        : mzComServerStateEventC(priority), journal_(journal), name_(name) {}
    // A copy under another name.
    recorderC(const recorderC& other, const char* name)
        : mzComServerStateEventC(other), journal_(other.journal_), name_(name) {}
    // Only the event part is assigned; the name stays.
    recorderC& operator=(const recorderC& other) {
        mzComServerStateEventC::operator=(other);
        return *this;
    }
    unsigned serverInit() override {
        journal_->push_back(std::string("init ") + name_);
        return onInit ? onInit() : 0;
    }
    unsigned serverDone() override {
        journal_->push_back(std::string("done ") + name_);
        return 1;  // results are not looked at
    }
    std::function<unsigned()> onInit;

private:
    std::vector<std::string>* journal_;
    const char* name_;
};

// An event that follows the rule of derived classes: initIfServerRunning as
// the last step of its constructor.
class lateRecorderC : public recorderC {
public:
    lateRecorderC(std::vector<std::string>* journal, const char* name, int priority)
        : recorderC(journal, name, priority) {
        initIfServerRunning();
    }
};

typedef std::vector<std::string> journalT;

bool bindEngine() {
    mzComPtrT<mzIComEngine> engine;
    return mzComGetEngineRemote(engine) == 0 && engine;
}

}  // namespace

TEST(ServerState, InitsRunByDescendingPriorityInConstructionOrderAndDonesInReverse) {
    journalT journal;
    recorderC first(&journal, "first", 0);
    recorderC second(&journal, "second", 100);
    recorderC third(&journal, "third", 0);
    const journalT expected = {"init second", "init first", "init third",
                               "done third",  "done first", "done second"};

    // The library's own runner.
    runServerInit();
    EXPECT_EQ(mzComServerStateBlock()->state, 2);
    runServerDone();
    EXPECT_EQ(mzComServerStateBlock()->state, 0);
    EXPECT_EQ(journal, expected);

    // The engine: binding hands it the block, the last stop withdraws it.
    journal.clear();
    ASSERT_TRUE(bindEngine());
    EXPECT_EQ(engineCounter("attached"), 1);
    EXPECT_EQ(mzComServerStateBlock()->state, 2);
    EXPECT_EQ(mzComStartServer(1), 0u);
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(engineCounter("attached"), 0);
    EXPECT_EQ(journal, expected);
}

TEST(ServerState, AnEventDestroyedByAnEarlierInitIsSkipped) {
    journalT journal;
    auto* victim = new recorderC(&journal, "victim", 0);
    recorderC killer(&journal, "killer", 100);
    killer.onInit = [&] {
        delete victim;
        victim = nullptr;
        return 0u;
    };
    recorderC survivor(&journal, "survivor", 0);

    ASSERT_TRUE(bindEngine());
    ASSERT_EQ(mzComStartServer(1), 0u);
    ASSERT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(journal, (journalT{"init killer", "init survivor", "done survivor", "done killer"}));
}

TEST(ServerState, EventsCreatedWhileTheServerRunsInitAtOnceAndOnlyOnce) {
    journalT journal;
    std::unique_ptr<lateRecorderC> madeDuringInit;
    recorderC maker(&journal, "maker", 100);
    maker.onInit = [&] {
        madeDuringInit = std::make_unique<lateRecorderC>(&journal, "during", 50);
        return 0u;
    };
    lateRecorderC before(&journal, "before", 0);  // state 0: nothing runs yet
    EXPECT_TRUE(journal.empty());

    ASSERT_TRUE(bindEngine());
    EXPECT_EQ(journal, (journalT{"init maker", "init during", "init before"}));

    lateRecorderC after(&journal, "after", 10);
    EXPECT_EQ(journal.back(), "init after");
    runServerInit();  // the server is started: nothing runs again
    EXPECT_EQ(journal.size(), 4u);

    journal.clear();
    ASSERT_EQ(mzComStartServer(1), 0u);
    ASSERT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(journal, (journalT{"done before", "done after", "done during", "done maker"}));
}

TEST(ServerState, AssignmentMovesTheEventToTheNewestEndWithTheSourcesPriority) {
    journalT journal;
    recorderC a(&journal, "a", 0);
    recorderC b(&journal, "b", 50);
    recorderC c(&journal, "c", 0);
    mzServerStateBlockS* block = mzComServerStateBlock();
    ASSERT_EQ(block->newest, &c);

    a = b;
    EXPECT_EQ(a.eventPriority(), 50);
    EXPECT_EQ(block->newest, &a);
    EXPECT_EQ(c.newer, &a);
    EXPECT_EQ(a.older, &c);
    EXPECT_EQ(a.newer, nullptr);

    recorderC copy(b, "copy");
    EXPECT_EQ(copy.eventPriority(), 50);
    EXPECT_EQ(block->newest, &copy);

    runServerInit();
    runServerDone();
    // The list is b, c, a, copy: the three of priority 50 in that order, then c.
    EXPECT_EQ(journal,
              (journalT{"init b", "init a", "init copy", "init c", "done c", "done copy", "done a", "done b"}));
}

TEST(ServerState, DestroyingEventsUnlinksThemFromBothEnds) {
    mzServerStateBlockS* block = mzComServerStateBlock();
    mzServerStateEventBaseC* oldestBefore = block->oldest;
    mzServerStateEventBaseC* newestBefore = block->newest;
    {
        journalT journal;
        recorderC only(&journal, "only", 0);
        EXPECT_EQ(block->newest, &only);
        EXPECT_EQ(only.older, newestBefore);
        if (!oldestBefore) {
            EXPECT_EQ(block->oldest, &only);
        }
    }
    EXPECT_EQ(block->oldest, oldestBefore);
    EXPECT_EQ(block->newest, newestBefore);
    if (newestBefore) {
        EXPECT_EQ(newestBefore->newer, nullptr);
    }
}

// The start count: every start counts, only the start from 0 to 1 asks the
// engine, only the stop back to 0 drops it.
TEST(ServerState, EveryStartCountsAndNeedsItsStop) {
    EXPECT_EQ(mzComStopServer(), 1u);  // a stop without a start changes nothing
    EXPECT_EQ(engineCounter("disconnects"), 0);

    EXPECT_EQ(mzComStartServer(1), 0u);
    EXPECT_EQ(engineCounter("starts"), 1);
    EXPECT_EQ(engineCounter("lastMode"), 1);
    EXPECT_EQ(mzComStartServer(7), 1u);  // counted, the engine is not asked again
    EXPECT_EQ(engineCounter("starts"), 1);

    EXPECT_EQ(mzComStopServer(), 1u);  // the engine keeps running
    EXPECT_TRUE(moduleHoldsAnEngine());
    EXPECT_EQ(engineCounter("attached"), 1);
    EXPECT_EQ(engineCounter("disconnects"), 0);
    EXPECT_EQ(mzComStopServer(), 0u);  // withdraws the block and drops the engine
    EXPECT_FALSE(moduleHoldsAnEngine());
    EXPECT_EQ(engineCounter("attached"), 0);
    EXPECT_EQ(engineCounter("disconnects"), 1);
    EXPECT_EQ(engineCounter("refs"), 0);

    // A failed start stays counted: the next start fails too until a stop.
    failEngineStart(true);
    EXPECT_EQ(mzComStartServer(1), 1u);
    failEngineStart(false);
    EXPECT_EQ(mzComStartServer(1), 1u);
    EXPECT_EQ(engineCounter("starts"), 2);  // only the failed start asked the engine
    EXPECT_EQ(mzComStopServer(), 1u);
    EXPECT_EQ(engineCounter("disconnects"), 1);
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(engineCounter("disconnects"), 2);
    // After the last stop the next access binds and attaches again.
    EXPECT_EQ(mzComStartServer(1), 0u);
    EXPECT_EQ(engineCounter("attached"), 1);
    EXPECT_EQ(mzComStopServer(), 0u);
}

TEST(ServerState, StartFailsCleanlyWithoutAnEngineExport) {
    ASSERT_TRUE(useVariant(L"noengine"));
    EXPECT_EQ(mzComStartServer(1), 1u);
    EXPECT_EQ(mzComStopServer(), 1u);  // lowers the count, nothing to drop
    EXPECT_EQ(mzComStartServer(1), 1u);
}

// The count that a start whose engine cannot be bound leaves, seen once the
// engine can be bound again.
TEST(ServerState, AStartWhoseEngineCannotBeBoundStaysCountedUntilItsStop) {
    {
        failingEngineExportC failing;
        EXPECT_EQ(mzComStartServer(1), 1u);
        EXPECT_EQ(mzComStopServer(), 1u);  // lowers the count, nothing to drop
        EXPECT_EQ(mzComStartServer(1), 1u);
    }
    // With the engine bound, only a start from 0 asks it.
    EXPECT_FALSE(nextStartAsksTheEngine()) << "a failed start was not counted, or its stop did not lower the count";
    // The start made to see it bound the engine: the last stop drops it.
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_TRUE(nextStartAsksTheEngine()) << "the stop left the count raised";
}

TEST(ServerState, AnEngineWithoutItsEngineInterfaceIsNotStarted) {
    refuseInterface("mzIComEngine");
    EXPECT_EQ(mzComStartServer(1), 1u);
    EXPECT_EQ(engineCounter("starts"), 0);
    EXPECT_EQ(mzComStopServer(), 0u);  // the bound engine is still dropped
    EXPECT_EQ(engineCounter("attached"), 0);
}
