// The remote CAD connection, its owner target, the wait on connections and
// the direct export, against the stand-in's simulated server applications,
// which call the owner targets back from threads of their own.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mzComEngine.h"
#include "proxyFactory.h"
#include "raceTestHelpers.h"
#include "remoteCadConnection.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using servicetest::callLines;
using servicetest::countCalls;
using TeskCadXchg::remoteCadConnectionCallbackC;

namespace {

void servers(int count) {
    if (auto fn = standInExport<tcTestRemoteCadServersF>("tcTestRemoteCadServers")) fn(count);
}
int connectionCount(const char* which) {
    auto fn = standInExport<tcTestRemoteCadCountF>("tcTestRemoteCadCount");
    return fn ? fn(which) : -100;
}
// The index-th connection made is called back after delay milliseconds.
void fire(int index, const char* actions, int delay) {
    auto fn = standInExport<tcTestRemoteCadFireF>("tcTestRemoteCadFire");
    ASSERT_TRUE(fn);
    ASSERT_EQ(fn(index, actions, delay), 0);
}
void onActivate(const char* actions, int delay) {
    if (auto fn = standInExport<tcTestRemoteCadOnActivateF>("tcTestRemoteCadOnActivate")) fn(actions, delay);
}
int join(int timeout) {
    auto fn = standInExport<tcTestRemoteCadJoinF>("tcTestRemoteCadJoin");
    return fn ? fn(timeout) : -100;
}
// Lets the server threads end: the calls they carry to this thread are
// served meanwhile. The number still running afterwards.
int settle() {
    for (int i = 0; i < 50; ++i) {
        if (join(0) == 0) return 0;
        mzComEngineWait(100, 0, 0);
    }
    return join(0);
}
// What the owner targets answered the server applications, in order.
linesT serverAnswers() {
    linesT out;
    auto fn = standInExport<tcTestRemoteCadAnswerF>("tcTestRemoteCadAnswer");
    for (int i = 0; fn && fn(i); ++i) out.push_back(fn(i));
    return out;
}
// From now on "Remove" runs the actions on a server thread of its connection
// and answers once they have ended (at most bound milliseconds); null: off.
void onRemove(const char* actions, int bound) {
    auto fn = standInExport<void (*)(const char*, int)>("tcTestRemoteCadOnRemove");
    ASSERT_TRUE(fn);
    fn(actions, bound);
}
int marshallerRecord(const char* which) {
    auto fn = standInExport<int (*)(const char*)>("tcTestMarshallerRecord");
    return fn ? fn(which) : -100;
}

// A connection whose operations count their calls and run what the test
// gives them.
class testTargetC : public remoteCadConnectionCallbackC {
public:
    ~testTargetC() override { detachCallbacks(); }  // the operations use the members below
    int onInsert(mzIDispatchC handler) override {
        ++inserts;
        insertThread = GetCurrentThreadId();
        return insert ? insert(handler) : 1;
    }
    int onCancel(mzIDispatchC handler) override {
        ++cancels;
        return cancel ? cancel(handler) : 1;
    }
    int onUpdate(mzIDispatchC handler) override {
        ++updates;
        return update ? update(handler) : 1;
    }
    bool connect(int anyThread = 0) {
        return initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                 mzComStringC("1"), anyThread);
    }

    std::function<int(mzIDispatchC)> insert, cancel, update;
    int inserts = 0, cancels = 0, updates = 0;
    DWORD insertThread = 0;
};

// A connection whose memory is filled with garbage (and kept) when it is
// deleted, so that any later use of it fails loudly.
class poisonedTargetC : public testTargetC {
public:
    static void operator delete(void* p, std::size_t size) {
        volatile unsigned char* bytes = static_cast<unsigned char*>(p);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = 0xDD;
    }
};

// A connection whose insert tells when it starts and, after a pause, when it
// has ended; after the pause it touches nothing of its own, so that it may
// be destroyed meanwhile.
class slowTargetC : public remoteCadConnectionCallbackC {
public:
    slowTargetC(HANDLE entered, std::atomic<bool>* finished) : entered(entered), finished(finished) {}
    ~slowTargetC() override { detachCallbacks(); }
    int onInsert(mzIDispatchC) override {
        std::atomic<bool>* done = finished;
        SetEvent(entered);
        Sleep(300);
        done->store(true);
        return 1;
    }

private:
    HANDLE entered;
    std::atomic<bool>* finished;
};

// A connection that overrides an operation and forgets to detach in its own
// destructor. Its insert tells when it starts, waits until the test lets it
// go and then touches nothing of its own.
class forgetfulTargetC : public remoteCadConnectionCallbackC {
public:
    int onInsert(mzIDispatchC) override {
        HANDLE go = release;
        std::atomic<bool>* done = finished;
        SetEvent(entered);
        WaitForSingleObject(go, 30000);
        if (done) done->store(true);
        return 1;
    }
    HANDLE entered = nullptr, release = nullptr;
    std::atomic<bool>* finished = nullptr;
};

// A call by name on the owner target, as the catalog makes it.
unsigned callOwner(TeskCadXchg::ownerTargetC* owner, const char* method, const mzComVariantArrayC& arguments,
                   mzComVariantC& result) {
    mzComPtrT<mzIException> exception;
    return owner->invokeByName(mzComStringC(method), 1, arguments, result, exception);
}

int intOf(const mzComVariantC& value) {
    int n = -1;
    value.getInt(&n);
    return n;
}

typedef std::vector<remoteCadConnectionCallbackC*> handlersT;

}  // namespace

class RemoteConnection : public xchgFixtureC {};
class RemoteWait : public xchgFixtureC {};

TEST_F(RemoteConnection, InitMakesThePropertyPutsInOrderAndRegisters) {
    EXPECT_TRUE(proxyFactory().hasClass(TeskCadXchg::ownerTargetC::className()));
    testTargetC target;
    EXPECT_TRUE(target.connect());
    ASSERT_TRUE(target.getOwnerTarget());
    std::string owner = servicetest::objectText(static_cast<mzIDispatch*>(target.getOwnerTarget()));
    EXPECT_EQ(callLines({"CadName", "CadDesc", "insertHandler", "cancelHandler", "updateHandler", "Owner",
                         "OutFormat", "OutVersion", "Register"}),
              (linesT{"CadName(SE)", "CadDesc(Solid Edge)", "insertHandler(InsertHandler)",
                      "cancelHandler(CancelHandler)", "Owner(" + owner + ")", "OutFormat(PAR)", "OutVersion(1)",
                      "Register(int:4)"}));
    EXPECT_EQ(connectionCount("registered"), 1);
    EXPECT_EQ(target.connected(), 1);
    EXPECT_EQ(target.getOutFormat().toStdString(), "PAR");
    EXPECT_EQ(target.getOutVersion().toStdString(), "1");
    linesT records = recordsBetween(
        "Enter Frame initCadConnection(cadName, cadDescription, formatName, formatVersion, anyThread)",
        "Leave Frame initCadConnection(cadName, cadDescription, formatName, formatVersion, anyThread)");
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[1], "create Server object");
    EXPECT_EQ(records[2], "create Server object ok");
    EXPECT_TRUE(servicetest::hasLine(records, "setup properties"));
    EXPECT_TRUE(servicetest::hasLine(records, "Enter Call remoteCadConnection.setProperty(\"Owner\",dspOwner.iface())"));
    EXPECT_TRUE(servicetest::hasLine(records, "Leave Call remoteCadConnection.setProperty(\"OutVersion\",formatVersion) -> 0"));
    EXPECT_EQ(records[records.size() - 2], "register handler");

    // enable and disable register again and withdraw, the connection staying.
    servicetest::clearCalls();
    target.disable();
    EXPECT_EQ(target.connected(), 0);
    target.enable();
    EXPECT_EQ(target.connected(), 1);
    EXPECT_EQ(callLines({"Register", "Remove"}), (linesT{"Remove()", "Register(int:4)"}));
}

TEST_F(RemoteConnection, TheFormsOptionsAndFailures) {
    // An empty name sets no "CadName"; the four-argument form takes the description.
    testTargetC unnamed;
    EXPECT_TRUE(unnamed.initCadConnection(mzComStringC(), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                          mzComStringC("1"), 0));
    EXPECT_EQ(callLines({"CadName", "CadDesc"}), (linesT{"CadDesc(Solid Edge)"}));
    servicetest::clearCalls();
    testTargetC described;
    EXPECT_TRUE(described.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("PAR"), mzComStringC("1"), 0));
    EXPECT_EQ(callLines({"CadName", "CadDesc"}), (linesT{"CadName(Solid Edge)", "CadDesc(Solid Edge)"}));
    EXPECT_TRUE(hasRecord("Enter Frame initCadConnection(cadDescription, formatName, formatVersion, anyThread)"));

    // Three options: three "Add" calls in the order of the list.
    TeskComApi::DictionaryObj options(mzIDispatchC::createByName("scripting.dictionary"));
    for (const char* key : {"Units", "Colors", "Layers"})
        options.invoke(mzComStringC("add"), mzComStringC(key), mzComStringC((std::string("v-") + key).c_str()));
    servicetest::clearCalls();
    testTargetC withOptions;
    EXPECT_TRUE(withOptions.initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                              mzComStringC("1"), options, 0));
    EXPECT_EQ(callLines({"Add"}), (linesT{"Add(Units|v-Units)", "Add(Colors|v-Colors)", "Add(Layers|v-Layers)"}));

    // addOption replaces an option; resetOptions removes them all.
    servicetest::clearCalls();
    enginetest::clearLog();
    withOptions.addOption(mzComStringC("Units"), mzComVariantC(25));
    withOptions.resetOptions();
    EXPECT_EQ(callLines({"Remove", "add", "RemoveAll"}), (linesT{"Remove(Units)", "add(Units|int:25)", "RemoveAll()"}));
    EXPECT_TRUE(hasRecord("add option Units='25'"));

    // A property that cannot be set ends the function; nothing after it is set.
    servicetest::failCall("Owner");
    servicetest::clearCalls();
    testTargetC refused;
    EXPECT_FALSE(refused.connect());
    EXPECT_EQ(countCalls("OutFormat"), 0);
    EXPECT_EQ(countCalls("Register"), 0);
    EXPECT_TRUE(hasRecord("Leave Call remoteCadConnection.setProperty(\"Owner\",dspOwner.iface()) -> 1"));
    servicetest::failCall("Owner", false);
    // No connection object: false, nothing made.
    enginetest::refuseInterface("tvntools.remotecadconn");
    testTargetC none;
    EXPECT_FALSE(none.connect());
    EXPECT_FALSE(none.getOwnerTarget());
    EXPECT_EQ(none.connected(), 0);
}

TEST_F(RemoteConnection, TerminationAndTheEndOfTheEngineConnection) {
    testTargetC target;
    enginetest::clearLog();
    EXPECT_TRUE(target.terminateCadConnection());  // nothing to end
    EXPECT_TRUE(recordTexts().empty());

    ASSERT_TRUE(target.connect());
    enginetest::clearLog();
    servicetest::clearCalls();
    EXPECT_EQ(target.serverDone(), 0u);
    EXPECT_EQ(recordsBetween("Enter Frame remoteCadConnectionCallbackC::serverDone",
                             "handler terminate in ServerDone is maybe not safe")
                  .size(),
              2u);
    EXPECT_EQ(callLines({"Remove"}), (linesT{"Remove()"}));
    EXPECT_FALSE(target.getConnection());
    EXPECT_FALSE(target.getOwnerTarget());
    EXPECT_EQ(connectionCount("registered"), 0);
    // The connection can be made again; the end of the engine connection ends it too.
    ASSERT_TRUE(target.connect());
    EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
    EXPECT_FALSE(target.getConnection());
    EXPECT_TRUE(hasRecord("handler terminate in ServerDone is maybe not safe"));
}

TEST_F(RemoteConnection, TheEngineConnectionEndsWhileTheCatalogWaitsForItsOwnCallsIntoTheAddIn) {
    // The catalog withdraws the connection ("Remove", from the end of the
    // engine connection) only once the callback its server thread makes has
    // ended, and that callback reaches the engine.
    testTargetC target;
    ASSERT_TRUE(target.connect(1));
    std::atomic<int> reached{-1};
    std::atomic<DWORD> callbackThread{0};
    target.update = [&](mzIDispatchC) {
        callbackThread = GetCurrentThreadId();
        mzComPtrT<mzIDispatch> service;
        reached = int(mzComCreateComponent("iface.commservice", 0, service));
        return 1;
    };
    onRemove("update", 30000);
    EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
    onRemove(nullptr, 0);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(serverAnswers(), (linesT{"UpdateHandler=1", "Remove waited for its callbacks"}));
    EXPECT_NE(callbackThread.load(), GetCurrentThreadId());
    EXPECT_EQ(reached.load(), 0) << "the callback did not reach the engine";
    EXPECT_FALSE(target.getConnection());
}

TEST_F(RemoteConnection, ATargetDestroyedWithoutDetachingIsRecordedAsAFault) {
    const std::string fault = "40000 target forgetfulTargetC was destroyed without detaching its callbacks first";
    auto faultRecorded = [&] { return servicetest::hasLine(enginetest::logLines(), fault); };
    struct caseS {
        const char* name;
        std::function<void()> run;
        bool recorded;
    };
    const caseS cases[] = {
        {"a connected target of a derived class that forgot",
         [] {
             forgetfulTargetC target;
             ASSERT_TRUE(target.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("PAR"), mzComStringC("1"), 0));
         },
         true},
        {"its owner detached it before destroying it",
         [] {
             forgetfulTargetC target;
             ASSERT_TRUE(target.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("PAR"), mzComStringC("1"), 0));
             target.detachCallbacks();
         },
         false},
        {"it never connected", [] { forgetfulTargetC target; }, false},
        {"it detached in its own destructor",
         [] {
             testTargetC target;
             ASSERT_TRUE(target.connect());
         },
         false},
        {"the base class itself, connected",
         [] {
             remoteCadConnectionCallbackC target;
             ASSERT_TRUE(target.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("PAR"), mzComStringC("1"), 0));
         },
         false},
    };
    for (const caseS& c : cases) {
        enginetest::clearLog();
        c.run();
        EXPECT_EQ(faultRecorded(), c.recorded) << c.name;
    }

    // After the record the destruction still waits for a call running in the
    // target on another thread.
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> finished{false}, finishedAtTheEnd{false};
    auto* target = new forgetfulTargetC;
    target->entered = entered;
    target->release = release;
    target->finished = &finished;
    ASSERT_TRUE(target->initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                          mzComStringC("1"), 1));
    fire(connectionCount("made") - 1, "insert", 0);
    ASSERT_EQ(WaitForSingleObject(entered, 30000), WAIT_OBJECT_0);
    enginetest::clearLog();
    std::thread destroyer([&] {
        delete target;
        finishedAtTheEnd = finished.load();
    });
    bool seen = false;
    for (int i = 0; i < 3000 && !(seen = faultRecorded()); ++i) Sleep(10);
    EXPECT_TRUE(seen);
    SetEvent(release);
    destroyer.join();
    EXPECT_TRUE(finishedAtTheEnd.load()) << "the destruction did not wait for the call running in the target";
    EXPECT_EQ(settle(), 0);
    CloseHandle(entered);
    CloseHandle(release);
}

TEST_F(RemoteConnection, TheOwnerTargetCountsItsCallsAndAnswersZeroOnceTheConnectionEnded) {
    testTargetC target;
    ASSERT_TRUE(target.connect());
    ProxyPtrT<TeskCadXchg::ownerTargetC> owner = target.getOwnerTarget();  // the catalog's own reference
    mzComVariantArrayC handler = dispatchPackArguments(mzIDispatchC::createByName("scripting.dictionary"));
    mzComVariantC result;
    target.cancel = [](mzIDispatchC) { return 7; };
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(callOwner(owner.get(), "CancelHandler", handler, result), 0u);
        EXPECT_EQ(intOf(result), 7);
    }
    EXPECT_EQ(owner->cancelCount, 2);
    ASSERT_EQ(callOwner(owner.get(), "UpdateHandler", handler, result), 0u);
    ASSERT_EQ(callOwner(owner.get(), "InsertHandler", handler, result), 0u);
    EXPECT_EQ(owner->insertCount, 1);
    EXPECT_EQ(target.updates, 1);
    EXPECT_TRUE(hasRecord("Enter Frame InsertHandler"));
    // The one argument must be an object.
    EXPECT_NE(callOwner(owner.get(), "InsertHandler", dispatchPackArguments("no object"), result), 0u);

    // After the end of the connection a late call reaches nothing and answers 0.
    EXPECT_TRUE(target.terminateCadConnection());
    ASSERT_EQ(callOwner(owner.get(), "InsertHandler", handler, result), 0u);
    EXPECT_EQ(intOf(result), 0);
    EXPECT_EQ(owner->insertCount, 1);
    EXPECT_EQ(target.inserts, 1);
}

TEST_F(RemoteConnection, ACallbackOnAnotherThreadMayWaitForTheEndOfItsConnection) {
    // A free-threaded connection is called on the server's thread; its insert
    // waits until this thread has ended the connection.
    testTargetC target;
    ASSERT_TRUE(target.connect(1));
    ProxyPtrT<TeskCadXchg::ownerTargetC> owner = target.getOwnerTarget();
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // An end that waited for the callback would let its wait run out.
    DWORD waited = WAIT_FAILED;
    target.insert = [&](mzIDispatchC) {
        SetEvent(entered);
        waited = WaitForSingleObject(ended, 30000);
        return 1;
    };
    fire(0, "insert", 0);
    ASSERT_EQ(WaitForSingleObject(entered, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(target.terminateCadConnection());
    SetEvent(ended);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(waited, DWORD(WAIT_OBJECT_0))
        << "the end of the connection waited for the callback that waited for it";
    // The call that began before the end is answered and counted.
    EXPECT_EQ(owner->insertCount, 1);
    EXPECT_EQ(serverAnswers(), (linesT{"InsertHandler=1"}));
    CloseHandle(entered);
    CloseHandle(ended);

    // Destroying a connection still waits for a callback running on another
    // thread: the object outlives every call that reached it.
    entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> finished{false};
    auto* slow = new slowTargetC(entered, &finished);
    ASSERT_TRUE(slow->initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                        mzComStringC("1"), 1));  // connection 1
    fire(1, "insert", 0);
    ASSERT_EQ(WaitForSingleObject(entered, 5000), WAIT_OBJECT_0);
    delete slow;
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(settle(), 0);
    CloseHandle(entered);
}

TEST_F(RemoteConnection, ExportFileAndServerApplications) {
    std::wstring file = testsupport::scratchDir(L"remote") + L"\\part.par";
    mzComStringC target(testsupport::narrow(file).c_str());
    testTargetC connection;
    EXPECT_EQ(connection.exportFile(mzIDispatchC(), target), 0);  // no connection
    ASSERT_TRUE(connection.connect());

    // The simulated server hands an export handler to "InsertHandler".
    struct caseS {
        const char* name;
        const char* handlerAnswer;
        int expected;
        bool fileThere;
    };
    const caseS cases[] = {
        {"written", nullptr, 1, true},
        {"answers 1 but writes nothing", "int:1", 0, false},
        {"answers 0", "int:0", 0, false},
    };
    int expectedInserts = 0;
    for (const caseS& c : cases) {
        answer("handler.Export", c.handlerAnswer);
        FILE* stale = _wfopen(file.c_str(), L"wb");  // deleted before the export
        ASSERT_TRUE(stale);
        std::fclose(stale);
        int exported = -1;
        connection.insert = [&](mzIDispatchC handler) { return exported = connection.exportFile(handler, target); };
        fire(0, "insert", 0);
        handlersT handlers{&connection};
        EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers), 0) << c.name;
        EXPECT_EQ(settle(), 0);
        EXPECT_EQ(exported, c.expected) << c.name;
        EXPECT_EQ(fileText(file) == "part PAR 1\n", c.fileThere) << c.name;
        EXPECT_TRUE(hasRecord("Export=" + std::to_string(c.expected))) << c.name;
        EXPECT_EQ(connection.inserts, ++expectedInserts);
    }
    linesT exports = callLines({"Export"});
    ASSERT_FALSE(exports.empty());
    EXPECT_EQ(exports[0], "Export(" + servicetest::objectText(connection.getConnection().get()) + "|" +
                              testsupport::narrow(file) + ")");

    // Server applications: the exchange service's wrapper where it has one.
    servers(2);
    servicetest::clearCalls();
    EXPECT_EQ(connection.getServerApplications().size(), 2);
    EXPECT_EQ(countCalls("GetServerApplicationWrapper"), 2);
    answer("xchg.GetServerApplicationWrapper", "empty");
    EXPECT_EQ(connection.getServerApplications().size(), 2);
}

TEST_F(RemoteWait, EmptyListsAndConnectionsWithoutServers) {
    handlersT none;
    EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(none), -1);
    EXPECT_EQ(recordTexts(), (linesT{"Enter Frame waitRemoteCadConnectionComplete(handler)", "get current state",
                                     "fall back no valid", "Leave Frame waitRemoteCadConnectionComplete(handler)"}));
    testTargetC target;
    ASSERT_TRUE(target.connect());
    servers(0);
    handlersT one{&target};
    const int waits = enginetest::engineCounter("waits");
    EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(one), -1);
    EXPECT_EQ(enginetest::engineCounter("waits"), waits);  // at once, without an engine wait
}

TEST_F(RemoteWait, InsertsAndCancelsFromTheServersThread) {
    testTargetC first, second;
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(second.connect());
    handlersT handlers{&first, &second};
    struct caseS {
        const char* name;
        int index;
        const char* actions;
        int expected;
        const char* record;
    };
    const caseS cases[] = {
        {"an insert to the second", 1, "insert", 1, "valid found"},
        {"a cancel", 0, "cancel", -1, "cancel found"},
        {"an insert and a cancel between two passes", 1, "insert,cancel", 1, "valid found"},
    };
    for (const caseS& c : cases) {
        int carried = marshallerRecord("carried");
        enginetest::clearLog();
        fire(c.index, c.actions, 150);
        const int waits = enginetest::engineCounter("waits");
        EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers), c.expected) << c.name;
        EXPECT_GT(enginetest::engineCounter("waits"), waits) << c.name;  // it waited through the engine's wait
        EXPECT_TRUE(hasRecord(c.record)) << c.name;
        EXPECT_EQ(settle(), 0);
        // The calls were carried to this thread and run here.
        EXPECT_GT(marshallerRecord("carried"), carried) << c.name;
    }
    EXPECT_EQ(first.cancels, 1);
    EXPECT_EQ(second.inserts, 2);
    EXPECT_EQ(second.cancels, 1);
    EXPECT_EQ(second.insertThread, GetCurrentThreadId());
    EXPECT_EQ(serverAnswers(), (linesT{"InsertHandler=1", "CancelHandler=1", "InsertHandler=1", "CancelHandler=1"}));
}

TEST_F(RemoteWait, AFreeThreadedConnectionIsCalledOnTheServersThread) {
    testTargetC target;
    ASSERT_TRUE(target.connect(1));
    handlersT handlers{&target};
    fire(0, "insert", 150);
    EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers), 0);
    EXPECT_EQ(settle(), 0);
    EXPECT_NE(target.insertThread, GetCurrentThreadId());
}

TEST_F(RemoteWait, HandlersConnectedOrDestroyedDuringTheWait) {
    // A handler not connected at the start counts from zero once it is.
    testTargetC early, late;
    ASSERT_TRUE(early.connect());
    ASSERT_TRUE(late.connect());
    late.disable();
    early.update = [&](mzIDispatchC) {
        late.enable();
        return 1;
    };
    handlersT handlers{&early, &late};
    fire(0, "update", 100);
    fire(1, "insert", 400);
    EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers), 1);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(late.getOwnerTarget()->insertCount, 1);

    // A handler destroyed by a call the wait serves is not used afterwards.
    auto* doomed = new poisonedTargetC;
    testTargetC survivor;
    ASSERT_TRUE(doomed->connect());    // connection 2
    ASSERT_TRUE(survivor.connect());   // connection 3
    survivor.update = [&](mzIDispatchC) {
        delete doomed;
        return 1;
    };
    handlersT withDoomed{doomed, &survivor};
    fire(3, "update", 100);
    fire(3, "insert", 400);
    EXPECT_EQ(remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(withDoomed), 1);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(survivor.updates, 1);
    EXPECT_EQ(connectionCount("registered"), 3);  // early, late and survivor stay; doomed is gone
}

TEST_F(RemoteWait, TheDirectExportWritesTheChosenPart) {
    std::wstring file = testsupport::scratchDir(L"direct") + L"\\chosen.par";
    mzComStringC target(testsupport::narrow(file).c_str());
    auto stale = [&] {
        FILE* f = _wfopen(file.c_str(), L"wb");
        std::fputs("stale", f);
        std::fclose(f);
    };
    stale();
    onActivate("insert", 150);
    EXPECT_TRUE(TeskCadXchg::exportFileFromNerrowdeskDirect(mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                                            mzComStringC("V20"), target));
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(fileText(file), "part PAR V20\n");
    EXPECT_TRUE(hasRecord("Format =PAR"));
    EXPECT_TRUE(hasRecord("Version=V20"));
    EXPECT_TRUE(hasRecord("Target =" + testsupport::narrow(file)));
    EXPECT_EQ(connectionCount("registered"), 0);  // the private connection is gone

    struct caseS {
        const char* name;
        const char* actions;
        const char* handlerAnswer;
        int servers;
        bool refuseManager;
    };
    const caseS cases[] = {
        {"cancelled", "cancel", nullptr, 1, false},
        {"exported nothing", "insert", "int:1", 1, false},
        {"no server application", nullptr, nullptr, 0, false},
        {"no part data manager", nullptr, nullptr, 1, true},
    };
    for (const caseS& c : cases) {
        stale();
        onActivate(c.actions, 150);
        answer("handler.Export", c.handlerAnswer);
        servers(c.servers);
        enginetest::refuseInterface("Nerrowdesk.application", c.refuseManager);
        EXPECT_FALSE(TeskCadXchg::exportFileFromNerrowdeskDirect(mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                                                 mzComStringC("V20"), target))
            << c.name;
        // The stale file went before the connection was made (unless nothing was tried).
        EXPECT_EQ(fileText(file).empty(), !c.refuseManager) << c.name;
        EXPECT_EQ(connectionCount("registered"), 0) << c.name;
        settle();
    }
}

// ---------------------------------------------------------------------------
// Threads of the catalog racing the add-in.

namespace {

// A free-threaded connection (connection index) and the owner reference the
// catalog keeps.
struct racedConnectionS {
    int index = -1;
    ProxyPtrT<TeskCadXchg::ownerTargetC> owner;
};

template <class T>
racedConnectionS connectFreeThreaded(T& target) {
    racedConnectionS raced;
    raced.index = connectionCount("made");
    EXPECT_TRUE(target.initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                         mzComStringC("1"), 1));
    raced.owner = target.getOwnerTarget();
    return raced;
}

// A connection with state of its own, which its insert reads before and
// after a pause: an insert that runs once that state is gone, or that runs
// the base class's operation instead (answer 1), is a fault.
class statefulTargetC : public remoteCadConnectionCallbackC {
public:
    explicit statefulTargetC(std::atomic<int>* faults) : faults(faults), label("derived part") {}
    ~statefulTargetC() override {
        detachCallbacks();
        alive.store(false);
        label.assign("destroyed");
    }
    int onInsert(mzIDispatchC) override {
        if (!alive.load()) ++*faults;
        SwitchToThread();
        if (!alive.load() || label != "derived part") ++*faults;
        return 5;
    }

private:
    std::atomic<bool> alive{true};
    std::atomic<int>* faults;
    std::string label;
};

}  // namespace

TEST_F(RemoteConnection, EndingAConnectionWhileOtherThreadsCallThroughItFreesNothingInUse) {
    // Seven threads call through the connection (the five calls that read
    // it, and the wait) while the eighth ends it; the stand-in counts every
    // call that reaches a connection object after its last reference went.
    racetest::watchdogC watchdog("the rounds of calls racing the end of the connection", 100000);
    std::wstring file = testsupport::scratchDir(L"remote-race") + L"\\part.par";
    mzComStringC target(testsupport::narrow(file).c_str());
    mzIDispatchC handler = mzIDispatchC::createByName("scripting.dictionary");
    // Calls into the catalog take a while, so that the end meets calls in
    // flight.
    auto callDelay = standInExport<void (*)(int)>("tcTestRemoteCadCallDelay");
    ASSERT_TRUE(callDelay);
    callDelay(1);
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        testTargetC connection;
        ASSERT_TRUE(connection.connect(1));
        std::atomic<int> waitResult{-2};
        racetest::runTogether(8, [&](int i) {
            if (i == 0) {
                Sleep(DWORD(1 + round % 4));
                connection.terminateCadConnection();
                return;
            }
            if (i == 1) {
                handlersT handlers{&connection};
                waitResult = remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers);
                return;
            }
            for (int n = 0; n < 20; ++n) {
                switch ((n + i) % 5) {
                    case 0: connection.connected(); break;
                    case 1: connection.getOutFormat(); break;
                    case 2: connection.getOutVersion(); break;
                    case 3: connection.exportFile(handler, target); break;
                    default: connection.addOption(mzComStringC("Quality"), mzComVariantC(n)); break;
                }
            }
        });
        ASSERT_EQ(connectionCount("callsOnReleased"), 0) << "round " << round << ": a call ran in a freed connection";
        ASSERT_EQ(waitResult.load(), -1) << "round " << round;
        ASSERT_FALSE(connection.getConnection());
        ASSERT_EQ(connection.connected(), 0);
    }
    callDelay(0);
    EXPECT_EQ(connectionCount("registered"), 0);
}

TEST_F(RemoteConnection, NoCallOfTheCatalogRunsInATargetBeingDestroyed) {
    // Seven catalog threads call "InsertHandler" on the owner target of a
    // free-threaded connection while the eighth destroys the target: each
    // call runs in the complete object (5) or finds the connection ended
    // (0), never in destroyed state and never in the base class's operation.
    racetest::watchdogC watchdog("the rounds of calls racing the destruction of their target", 100000);
    mzComVariantArrayC handler = dispatchPackArguments(mzIDispatchC::createByName("scripting.dictionary"));
    constexpr int kRounds = 40;
    std::atomic<int> faults{0};
    int handled = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto* target = new statefulTargetC(&faults);
        racedConnectionS raced = connectFreeThreaded(*target);
        ASSERT_TRUE(raced.owner);
        std::atomic<int> answeredFive{0}, answeredZero{0}, answeredOther{0};
        racetest::runTogether(8, [&](int i) {
            if (i == 0) {
                Sleep(DWORD(round % 3));
                delete target;
                return;
            }
            for (int n = 0; n < 200; ++n) {
                mzComVariantC result;
                if (callOwner(raced.owner.get(), "InsertHandler", handler, result) != 0) {
                    ++answeredOther;
                    continue;
                }
                int answer = intOf(result);
                if (answer == 0) {
                    ++answeredZero;
                    break;  // ended: every later call answers 0 as well
                }
                if (answer == 5)
                    ++answeredFive;
                else
                    ++answeredOther;
            }
        });
        ASSERT_EQ(faults.load(), 0) << "round " << round << ": an insert ran in a destroyed target";
        ASSERT_EQ(answeredOther.load(), 0) << "round " << round << ": an insert ran the base class's operation";
        handled += answeredFive.load();
        refused += answeredZero.load();
        mzComVariantC late;
        ASSERT_EQ(callOwner(raced.owner.get(), "InsertHandler", handler, late), 0u);
        EXPECT_EQ(intOf(late), 0);
    }
    // Both outcomes were met: the calls did race the destruction.
    EXPECT_GT(handled, 0);
    EXPECT_GT(refused, 0);
}
