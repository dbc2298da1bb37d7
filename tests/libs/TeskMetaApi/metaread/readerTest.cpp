// The meta tree reader: dispatch by key, its errors, location changes,
// handler ownership and its trace records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engineTestHelpers.h"
#include "metaObject.h"
#include "metaTestHelpers.h"
#include "mzComLog.h"
#include "reader.h"
#include "uiStackTestHelpers.h"

namespace {

// The ordered entries the recorders append; each test compares the whole list, so both order and
// count matter.
typedef std::vector<std::string> journalT;

// Gives "null" for an empty pointer and "~" for a node without a key (such as a number), so a
// journal entry shows whether a handler got no first child or a keyless one.
std::string keyOf(metaTreePtrT node) { return node ? (metaTreeHasKey(node) ? node.getKey().toStdString() : "~") : "null"; }

// Records "<handler key>(<key of the first child>)" and the data pointer.
class recorderC : public metaComC {
public:
    // The destroyed counter is optional, and the tag is put before the entry so that two handlers
    // with the same key can be told apart in the journal.
    recorderC(const char* key, journalT* journal, int* destroyed = nullptr, const char* tag = "")
        : metaComC(mzComStringC(key)), journal_(journal), destroyed_(destroyed), tag_(tag) {}
    // Counting destructions lets the ownership test see how many handlers a reader deleted.
    ~recorderC() override {
        if (destroyed_) ++*destroyed_;
    }
    // Appends tag + key + "(" + key of the first child + ")", for example "A(X)" for "A { X Y }",
    // and keeps the data pointer so a test can check it was passed through.
    void execute(metaReaderC&, metaTreePtrT firstChild, void* data) override {
        journal_->push_back(tag_ + key.toStdString() + "(" + keyOf(firstChild) + ")");
        lastData = data;
    }
    void* lastData = nullptr;

private:
    journalT* journal_;
    int* destroyed_;
    std::string tag_;
};

struct handlerFailureS {};

// Throws a type that is not metaApiErrorC, so tests can see that the reader lets a handler's own
// exception through unchanged.
class throwerC : public metaComC {
public:
    throwerC() : metaComC(mzComStringC("FAIL")) {}
    void execute(metaReaderC&, metaTreePtrT, void*) override { throw handlerFailureS{}; }
};

// Runs its arguments as commands.
class nestingC : public metaComC {
public:
    nestingC() : metaComC(mzComStringC("N")) {}
    // Hands its first child back to reader.execute with the same data, so its argument list is
    // walked as a chain of commands, one level deeper.
    void execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) override { reader.execute(firstChild, data); }
};

// Overrides the reader's location hook and records every location it reports, in order.
class locationReaderC : public metaReaderC {
public:
    void locationChanged(uint32_t location) override { changes.push_back(location); }
    std::vector<uint32_t> changes;
};

metaObjectC parsed(const char* text) { return metaObjectC(metaParseTextS{}, mzComStringC(text), 1, 0); }

// With run set, the node goes through execute, which walks the node and its siblings; otherwise
// only exeNode runs on that one node, with forceClass. Returns the metaApiErrorC message or "no
// error"; any other exception type propagates to the test.
std::string errorOf(metaReaderC& reader, metaTreePtrT node, bool run, int forceClass = 1) {
    try {
        if (run)
            reader.execute(node, nullptr);
        else
            reader.exeNode(node, nullptr, forceClass);
    } catch (const metaApiErrorC& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

// Only the first handler added for a key runs, so the second "A" stays silent. "B" has no handler
// and execute skips it without an error. "c" does not match "C", and C has no children, so its
// entry is "C(null)".
TEST(MetaReader, HandlersRunInChainOrderWithTheFirstChildAndUnknownKeysAreSkipped) {
    journalT journal;
    metaReaderC reader;
    auto* a = new recorderC("A", &journal);
    reader.addHandler(a);
    reader.addHandler(new recorderC("C", &journal));
    reader.addHandler(new recorderC("A", &journal, nullptr, "second "));  // never called
    reader.addHandler(new recorderC("c", &journal));                      // keys are case-sensitive
    metaObjectC tree = parsed("A { X Y } B { Z } C");
    int data = 0;
    reader.execute(tree.getTreePtr(), &data);
    EXPECT_EQ(journal, (journalT{"A(X)", "C(null)"}));
    EXPECT_EQ(a->lastData, &data);

    // A handler dispatching its arguments through the reader.
    journal.clear();
    reader.addHandler(new nestingC());
    // N's first child is A, and A's siblings B and C are walked after it; the journal therefore
    // matches the flat run above.
    metaObjectC nested = parsed("N { A { X } B C }");
    reader.execute(nested.getTreePtr(), &data);
    EXPECT_EQ(journal, (journalT{"A(X)", "C(null)"}));
}

TEST(MetaReader, WalkErrorsAreThrownWithTheirMessagesAndHandlerErrorsPassUnchanged) {
    journalT journal;
    metaReaderC reader;
    reader.addHandler(new recorderC("A", &journal));
    reader.addHandler(new throwerC());
    metaObjectC tree = parsed("B A { 5 } FAIL");
    metaTreePtrT b = tree.getTreePtr();
    // The number 5, which is A's first child and has no key.
    metaTreePtrT value = b.getNext().getFirstChild();

    // exeNode rejects an unknown key only when forceClass is 1; with 0 it returns quietly. A value
    // node is rejected either way, and a null node gets a different message from exeNode than from
    // execute.
    EXPECT_EQ(errorOf(reader, b, false), "unknown commando:B");
    EXPECT_EQ(errorOf(reader, b, false, 0), "no error");
    EXPECT_EQ(errorOf(reader, value, false), "non name token");
    EXPECT_EQ(errorOf(reader, value, false, 0), "non name token");
    EXPECT_EQ(errorOf(reader, metaTreePtrT(), false), "Exe to a NULL node");
    EXPECT_EQ(errorOf(reader, metaTreePtrT(), true), "Run to empty Node");
    // Through execute, B is skipped, A runs, and then FAIL throws; so the journal holds A's entry
    // and nothing after it.
    EXPECT_THROW(reader.execute(b, nullptr), handlerFailureS);
    EXPECT_EQ(journal, (journalT{"A(~)"}));  // the value node as A's first child
}

TEST(MetaReader, LocationChangesAreReportedOnlyWhenTheLocationDiffers) {
    locationReaderC reader;
    journalT journal;
    reader.addHandler(new recorderC("A", &journal));
    metaObjectC tree = parsed("A B\nC\n\nD E");
    reader.execute(tree.getTreePtr(), nullptr);
    EXPECT_EQ(reader.changes, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(reader.location(), 4u);
    // The stored location persists between runs.
    reader.exeNode(tree.getTreePtr().getNext().getNext().getNext().getNext(), nullptr, 0);
    EXPECT_EQ(reader.changes.size(), 3u);
    reader.checkLocation(tree.getTreePtr());
    EXPECT_EQ(reader.changes.back(), 1u);
}

TEST(MetaReader, AReaderDeletesItsHandlersOnlyWhenItOwnsThem) {
    journalT journal;
    int destroyed = 0;
    // A stack object: only the borrowing reader may hold it, since deleting it would be undefined
    // behaviour.
    recorderC kept("A", &journal, &destroyed);
    {
        metaReaderC owning;
        for (int i = 0; i < 10; ++i) owning.addHandler(new recorderC("X", &journal, &destroyed));
        // Built with 0, the reader does not delete its handlers and has no context.
        metaReaderC borrowing(0);
        borrowing.addHandler(&kept);
        EXPECT_EQ(borrowing.context(), nullptr);
    }
    // Only the owning reader's ten handlers were deleted. kept is destroyed after this check.
    EXPECT_EQ(destroyed, 10);
}

TEST(MetaReader, DispatchesAreRecordedAtTheInfoLevel) {
    // At threshold 10000 the 5000-level frame records are left out, leaving only the dispatch
    // records.
    enginetest::setLogLevel("tarvenn.codetrack", 10000);
    enginetest::clearLog();
    journalT journal;
    metaReaderC reader;
    reader.addHandler(new recorderC("A", &journal));
    metaObjectC tree = parsed("B\nA { X }");
    reader.execute(tree.getTreePtr(), nullptr);

    std::vector<enginetest::logRecordS> records = enginetest::logRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "ExeNode Start Name 'A' at location 2");
    EXPECT_EQ(records[1].text, "ExeNode End Name 'A' at location 2");
    for (const auto& r : records) {
        EXPECT_EQ(r.channel, "tarvenn.codetrack");
        EXPECT_EQ(r.level, 10000u);
        EXPECT_EQ(r.sourceFile, "libs\\TeskMetaApi\\metaread\\reader");
    }
}

TEST(MetaReader, TraceFramesWrapTheWalkAndExceptionsAreRecordedAndRethrown) {
    // At 5000 the frame records of execute and exeNode are kept as well, and they enclose the
    // dispatch records.
    enginetest::setLogLevel("tarvenn.codetrack", 5000);
    enginetest::clearLog();
    journalT journal;
    metaReaderC reader;
    reader.addHandler(new recorderC("A", &journal));
    metaObjectC tree = parsed("A");
    reader.execute(tree.getTreePtr(), nullptr);
    EXPECT_EQ(enginetest::logLines(), (journalT{"5000 Enter Frame execute(root,data)",
                                                "5000 Enter Frame exeNode(node,data,forceClass)",
                                                "10000 ExeNode Start Name 'A' at location 1",
                                                "10000 ExeNode End Name 'A' at location 1",
                                                "5000 Leave Frame exeNode(node,data,forceClass)",
                                                "5000 Leave Frame execute(root,data)"}));
    std::vector<enginetest::logRecordS> records = enginetest::logRecords();
    EXPECT_EQ(records[0].line, 61);
    EXPECT_EQ(records[1].line, 75);

    enginetest::clearLog();
    // An unknown key under exeNode: the exception is recorded at 40000 between Enter and Leave,
    // and the metaApiErrorC still reaches the caller.
    metaObjectC unknown = parsed("B");
    EXPECT_EQ(errorOf(reader, unknown.getTreePtr(), false), "unknown commando:B");
    EXPECT_EQ(enginetest::logLines(), (journalT{"5000 Enter Frame exeNode(node,data,forceClass)",
                                                "40000 Exception in exeNode(node,data,forceClass)",
                                                "5000 Leave Frame exeNode(node,data,forceClass)"}));
    records = enginetest::logRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].line, 75);
    EXPECT_EQ(records[1].sourceFile, "libs\\TeskMetaApi\\metaread\\reader");

    // A handler's exception leaves both frames.
    enginetest::clearLog();
    reader.addHandler(new throwerC());
    metaObjectC failing = parsed("FAIL");
    // The seven lines are: two Enters, Start, the exeNode exception, Leave exeNode, the execute
    // exception and Leave execute. There is no End record, because the handler threw.
    EXPECT_THROW(reader.execute(failing.getTreePtr(), nullptr), handlerFailureS);
    journalT lines = enginetest::logLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "10000 ExeNode Start Name 'FAIL' at location 1");
    EXPECT_EQ(lines[3], "40000 Exception in exeNode(node,data,forceClass)");
    EXPECT_EQ(lines[5], "40000 Exception in execute(root,data)");
}

namespace {

// Runs its arguments as commands, under any key.
class dispatcherC : public metaComC {
public:
    // Counts every call, and walks the first child as a command chain only when there is one; LEAF
    // has no handler and is skipped.
    explicit dispatcherC(const char* key, int* calls) : metaComC(mzComStringC(key)), calls_(calls) {}
    void execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) override {
        ++*calls_;
        if (firstChild) reader.execute(firstChild, data);
    }

private:
    int* calls_;
};

// `levels` copies of the level, each holding the next in its first node
// with the key `hole` (pre-order, the level included), built in memory from
// the inside out: deeper than any text the tree library reads.
metaTreePtrT deepReaderChain(const char* level, const char* hole, int levels) {
    // The tree is built in memory rather than parsed, because it must nest deeper than the parser
    // reads.
    return metatest::nestInLevels(metaTreeParseText(mzComStringC("LEAF")), level, hole, levels);
}

}  // namespace

// A tree whose handlers call back into the reader for every level, 5,000
// deep, on a thread with the CAD system's user-interface stack: the walk
// ends with the reader's error naming the node and one error record, and
// the tree is left as it was. Documents nested deeper than the bound are
// refused before any handler runs; other nodes when the stack runs low.
TEST(MetaReader, ATreeNestedTooDeepEndsTheWalkWithTheReadersError) {
    // Only exception-level records are kept, so the count below finds the single stop record.
    enginetest::setLogLevel("tarvenn.codetrack", logLevelException);
    logChannelCodetrack.level = -2;
    struct chainS {
        const char* name;
        const char* level;
        const char* hole;
        const char* error;
        bool handlersRun;
    };
    // The ASSEMBLY document is refused before any handler runs, so calls stays 0. The N chain
    // recurses through handlers until the reader stops it.
    const chainS chains[] = {
        {"assemblies in members", "ASSEMBLY { MEMBER }", "MEMBER", "the tree nests deeper than the reader follows at: ASSEMBLY",
         false},
        {"commands in commands", "N", "N", "the tree nests deeper than the reader follows at: N", true},
    };
    for (const chainS& chain : chains) {
        SCOPED_TRACE(chain.name);
        metaObjectC tree(deepReaderChain(chain.level, chain.hole, 5000), 1);
        ASSERT_TRUE(tree.getTreePtr());
        // A copy of the tree, kept to prove that the walk leaves the tree unchanged.
        metaObjectC before(metaTreeCopy(tree.getTreePtr(), false), 1);
        int calls = 0;
        metaReaderC reader;
        for (const char* key : {"ASSEMBLY", "MEMBER", "N"}) reader.addHandler(new dispatcherC(key, &calls));
        enginetest::clearLog();
        std::string error = "no error";
        // The walk runs on a stack sized like the user-interface thread's; a false result is
        // reported as an overflow.
        EXPECT_TRUE(uistack::runOnUiSizedStack([&] {
            try {
                reader.execute(tree.getTreePtr(), nullptr);
            } catch (const metaApiErrorC& e) {
                error = e.what();
            }
        })) << "the stack overflowed";
        EXPECT_EQ(error, chain.error);
        EXPECT_EQ(calls > 0, chain.handlersRun);
        int stopped = 0;
        for (const auto& r : enginetest::logRecords())
            if (r.level == unsigned(logLevelException) && r.text.find("nest deeper than") != std::string::npos) ++stopped;
        EXPECT_EQ(stopped, 1);
        // metaTreeCompare gives 0 when the trees are equal.
        EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
    }
    // Puts the log levels back so that later tests start from the same state.
    enginetest::setLogLevel("tarvenn.codetrack", logLevelNothing);
    logChannelCodetrack.level = -2;
}
