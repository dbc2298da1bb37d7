// Calls by method name on the test scripting classes: which method a name,
// a call kind and the arguments reach (letter case, overloads strict before
// converting, any-count methods, own table before the base's, default-member
// fallbacks), the failure reports with their exact texts and candidate lines,
// exceptions thrown by methods, by-reference arguments written back, chains
// of default members that come back to their object, the log records, and
// calls from foreign threads: run at once, marshalled to the owning thread
// with the flags the marshaller records, or refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseRuntime.h"
#include "engineTestHelpers.h"
#include "mzComDispatch.h"
#include "mzComEngine.h"
#include "mzComLog.h"
#include "proxyTestClasses.h"
#include "vtableSlot.h"

using namespace proxytest;
using testsupport::vtableSlot;

namespace {

struct callS {
    unsigned rc = 99;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
};

callS invoke(proxyObjectC* object, const char* name, unsigned flags, const mzComVariantArrayC& args) {
    callS c;
    c.rc = object->invokeByName(name, flags, args, c.result, c.exception);
    return c;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

int marshallerRecord(const char* which) {
    auto fn = enginetest::standInExport<int (*)(const char*)>("tcTestMarshallerRecord");
    return fn ? fn(which) : -100;
}

class ProxyInvokeTest : public ::testing::Test {
protected:
    ProxyInvokeTest()
        : widgetHolder(new testWidgetC),
          widget(static_cast<testWidgetC*>(static_cast<proxyObjectC*>(widgetHolder.get()))) {}

    mzComPtrT<mzIDispatch> widgetHolder;
    testWidgetC* widget;
};

TEST_F(ProxyInvokeTest, NameKindAndArgumentsChooseTheMethod) {
    struct caseS {
        const char* what;
        const char* name;
        unsigned flags;
        mzComVariantArrayC args;
        const char* result;
    };
    const caseS cases[] = {
        {"other letter case", "getname", 1, {}, "widget"},
        {"own table before the base's", "GetName", 1, {}, "widget"},
        {"only in the base", "KIND", 1, {}, "shape-kind"},
        {"strict ints", "Add", 1, argsOf(1, 2), "3"},
        {"strict strings win over converted ints", "Add", 1, argsOf("1", "2"), "12"},
        {"first converting match", "Add", 1, argsOf(1, 2.5), "3"},
        {"converting strings", "Add", 1, argsOf(1, "x"), "1x"},
        {"any count, none", "Sum", 1, {}, "0"},
        {"any count, one", "Sum", 1, argsOf(4), "4"},
        {"any count, three", "Sum", 1, argsOf(1, 2, 3), "6"},
        {"property get", "Tag", 2, {}, "plain"},
        {"property holding an object whose default member takes the call", "Child", 1, argsOf(5, 6), "item got 2"},
        {"a method calling back into its object", "Again", 1, {}, "widget"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        callS r = invoke(widget, c.name, c.flags, c.args);
        EXPECT_EQ(r.rc, 0u);
        EXPECT_FALSE(r.exception);
        EXPECT_EQ(r.result.asString().toStdString(), c.result);
    }
    EXPECT_EQ(widget->privatePart()->lockOwnerThread, 0);  // every call let go of the lock
}

TEST_F(ProxyInvokeTest, MethodMarksAreFoundThroughTheWholeClassChain) {
    proxyObjectCPrivate* p = widget->privatePart();
    const proxyClassInfoS& record = widget->getClassInfo();
    struct caseS {
        const char* name;
        unsigned required;
        bool plain, async, threadSafe;
    };
    const caseS cases[] = {
        {"tag", proxyKindGet, true, false, false},   // the base's property, any letter case
        {"Tag", proxyKindPut, true, false, false},
        {"Tag", proxyKindCall, false, false, false},
        {"Slow", proxyKindCall, true, true, false},
        {"Fast", proxyKindCall, true, false, true},
        {"Nope", proxyKindCall, false, false, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.required));
        EXPECT_EQ(p->hasMethod(record, c.name, c.required), c.plain);
        EXPECT_EQ(p->hasAsyncMethod(record, c.name, c.required), c.async);
        EXPECT_EQ(p->hasThreadSafeMethod(record, c.name, c.required), c.threadSafe);
    }
    EXPECT_TRUE(p->classHasThreadSafeMethods(record));
    mzComPtrT<mzIDispatch> shape(new testShapeC);
    auto* s = static_cast<proxyObjectC*>(shape.get());
    EXPECT_FALSE(s->privatePart()->classHasThreadSafeMethods(s->getClassInfo()));
}

TEST_F(ProxyInvokeTest, PutsReachPropertiesAndIndexedDefaultMembers) {
    EXPECT_EQ(invoke(widget, "tag", 4, argsOf("new")).rc, 0u);
    EXPECT_EQ(widget->tag.toStdString(), "new");
    // A put with index and value on a method that gives an object: the value
    // goes to that object's default member.
    callS r = invoke(widget, "Items", 4, argsOf(1, "v"));
    EXPECT_EQ(r.rc, 0u);
    EXPECT_FALSE(r.exception);
    EXPECT_EQ(itemOf(widget->items[1])->value.toStdString(), "v");
    EXPECT_EQ(itemOf(widget->items[0])->value.toStdString(), "");
    // The default member of the item itself ("defcall").
    testItemC* item = itemOf(widget->items[2]);
    EXPECT_EQ(invoke(item, "", 1, {}).result.asString().toStdString(), "item got 0");
    EXPECT_EQ(invoke(item, "", 4, argsOf(7)).rc, 0u);
    EXPECT_EQ(item->value.toStdString(), "7");
}

TEST_F(ProxyInvokeTest, FailureReportsNameTheCallTheClassAndTheCandidates) {
    const std::string addCandidates = "\ncandidates are:\ncall int Add(int,int)\ncall string Add(string,string)";
    mzComPtrT<mzIUnknown> plain(new plainObjectC);
    struct caseS {
        const char* what;
        const char* name;
        unsigned flags;
        mzComVariantArrayC args;
        unsigned rc;
        std::string chain;
    };
    const caseS cases[] = {
        {"no such name", "Nope", 1, {}, 4,
         "'Nope' is not member of object 'testWidgetC' | Object call error | 1\n"},
        {"no such property", "Nope", 2, {}, 4,
         "get 'Nope' is not member of object 'testWidgetC' | Object call error | 1\n"},
        {"no such put, with its argument", "Nope", 4, argsOf(1), 4,
         "set 'Nope(int=1)' is not member of object 'testWidgetC' | Object call error | 1\n"},
        {"the empty name", "", 1, argsOf("x", mzComVariantC()), 4,
         "'defcall(string=\"x\",empty=empty)' is not member of object 'testWidgetC' | Object call error | 1\n"},
        {"no overload of that count", "Add", 1, argsOf(1, 2, 3), 4,
         "'Add(int=1,int=2,int=3)' is not member of object 'testWidgetC' | " + addCandidates + " | 1\n"},
        {"candidates of the class and its base", "GetName", 1, argsOf(1), 4,
         "'GetName(int=1)' is not member of object 'testWidgetC' | \ncandidates are:\ncall string "
         "GetName()\ncall string GetName() | 1\n"},
        {"no overload takes the second argument", "Add", 1, argsOf(1, plain), 1,
         "'Add(int=1,object=object)' on object 'testWidgetC' | type mismatch on parameter 2" + addCandidates +
             " | 1\n"},
        {"the types of a candidate", "Typed", 1, argsOf(5, 6), 1,
         "'Typed(int=5,int=6)' on object 'testWidgetC' | type mismatch on parameter 2\ncandidates are:\ncall int "
         "Typed(string,object) | 1\n"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        callS r;
        r.result = mzComVariantC(5);
        r.rc = widget->invokeByName(c.name, c.flags, c.args, r.result, r.exception);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_TRUE(r.result.isEmpty());
        EXPECT_EQ(joined(chainOf(r.exception)), c.chain);
    }
}

TEST_F(ProxyInvokeTest, QuietProbeOfAMissingNameLeavesTheCellAlone) {
    mzComPtrT<mzIException> sentinel = mzComMakeException("earlier", "kept");
    callS r;
    r.exception = sentinel;
    r.result = mzComVariantC(5);
    r.rc = widget->invokeByName("Nope", 0x101, mzComVariantArrayC(), r.result, r.exception);
    EXPECT_EQ(r.rc, 4u);
    EXPECT_EQ(r.exception.get(), sentinel.get());
    EXPECT_TRUE(r.result.isEmpty());
    // A name that exists still runs under the probe flag.
    EXPECT_EQ(invoke(widget, "GetName", 0x101, {}).result.asString().toStdString(), "widget");
}

TEST_F(ProxyInvokeTest, ExceptionsOfMethodsCarryTheRuntimeErrorRecord) {
    struct caseS {
        const char* name;
        std::string chain;
    };
    const caseS cases[] = {
        {"Fail", "ShapeSource | boom | 1\n'Fail' on object 'testWidgetC' | runtime error | 1\n"},
        {"FailCom", "ComSource | component failure | 1\n'FailCom' on object 'testWidgetC' | runtime error | 1\n"},
        {"FailPtr", "PtrSource | passed on | 1\n'FailPtr' on object 'testWidgetC' | runtime error | 1\n"},
        {"FailOther", " | unhandled exception | 1\n'FailOther' on object 'testWidgetC' | runtime error | 1\n"},
        // Code 0: that exception alone, without the call record.
        {"FailQuiet", "QuietSource | bare | 1\n"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        callS r = invoke(widget, c.name, 1, {});
        EXPECT_EQ(r.rc, 1u);
        EXPECT_EQ(joined(chainOf(r.exception)), c.chain);
    }
    callS r = invoke(widget, "FailComError", 1, {});
    EXPECT_EQ(r.rc, 1u);
    std::vector<std::string> chain = chainOf(r.exception);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].rfind("_com_error | additional info '", 0), 0u) << chain[0];
    EXPECT_NE(chain[0].find("' | 1"), std::string::npos) << chain[0];
    EXPECT_EQ(chain[1], "'FailComError' on object 'testWidgetC' | runtime error | 1");
    EXPECT_EQ(widget->privatePart()->lockOwnerThread, 0);
}

TEST_F(ProxyInvokeTest, ByReferenceArgumentsAreWrittenBackAndAFailedWriteBackFailsTheCall) {
    mzComPtrT<mzScriptSymbolRefI> variable;
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(1), variable), 0u);
    EXPECT_EQ(invoke(widget, "SetRef", 1, argsOf(variable)).rc, 0u);
    mzComVariantC now;
    ASSERT_EQ(variable->getValue(now), 0u);
    EXPECT_EQ(now.asString().toStdString(), "99");

    // The method ran, but its first by-reference argument cannot go back:
    // the call fails as a type mismatch there, the second is not written,
    // and nothing is thrown.
    callS r;
    EXPECT_NO_THROW(r = invoke(widget, "SetBadRef", 1, argsOf(1, 2)));
    EXPECT_EQ(r.rc, 1u);
    EXPECT_TRUE(r.result.isEmpty());
    EXPECT_EQ(widget->writeBackRuns, 1);
    EXPECT_EQ(joined(chainOf(r.exception)),
              "'SetBadRef(int=1,int=2)' on object 'testWidgetC' | type mismatch on parameter 1\ncandidates "
              "are:\ncall int SetBadRef(any,any) | 1\n");
}

TEST_F(ProxyInvokeTest, DefaultMemberThatGivesItsOwnObjectEndsInAFailure) {
    auto* loop = new testLoopC;
    mzComPtrT<mzIDispatch> holder(static_cast<mzIDispatch*>(loop));
    struct caseS {
        const char* name;
        unsigned flags;
        mzComVariantArrayC args;
        std::string chain;
    };
    const caseS cases[] = {
        {"Missing", 1, argsOf(1), "'Missing(int=1)' is not member of object 'testLoopC' | Object call error | 1\n"},
        {"Missing", 2, {}, "get 'Missing' is not member of object 'testLoopC' | Object call error | 1\n"},
        {"", 4, argsOf(1),
         "set 'defcall(int=1)' is not member of object 'testLoopC' | \ncandidates are:\nobject defcall() | 1\n"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.chain);
        loop->calls = 0;
        callS r = invoke(loop, c.name, c.flags, c.args);
        EXPECT_EQ(r.rc, 4u);
        EXPECT_EQ(joined(chainOf(r.exception)), c.chain);
        EXPECT_GT(loop->calls, 0);
        EXPECT_LE(loop->calls, proxyObjectCPrivate::kMaxDefaultChain);
    }
    // The object's own default member still answers.
    callS r = invoke(loop, "", 1, {});
    EXPECT_EQ(r.rc, 0u);
    mzComPtrT<mzIDispatch> self;
    EXPECT_EQ(r.result.toDispatch(self), 0u);
    EXPECT_EQ(self.get(), holder.get());
}

TEST_F(ProxyInvokeTest, CallsWriteTheirLogRecords) {
    enginetest::setLogLevel("tarvenn.libs.TeskCore.mzcom.proxyobj", 5000);
    enginetest::clearLog();
    invoke(widget, "GetName", 1, {});
    invoke(widget, "Fail", 1, {});
    invoke(widget, "FailOther", 1, {});
    invoke(widget, "Nope", 2, {});
    std::vector<std::string> lines;
    for (const auto& rec : enginetest::logRecords())
        if (rec.channel == "tarvenn.libs.TeskCore.mzcom.proxyobj")
            lines.push_back(std::to_string(rec.level) + " " + rec.text);
    const std::vector<std::string> expected = {
        "10000 called invokebyname with name=GetName,flags=1",
        "5000 called invokebyname in correct thread=GetName,flags=1",
        "10000 invokebyname ok",
        "10000 called invokebyname with name=Fail,flags=1",
        "5000 called invokebyname in correct thread=Fail,flags=1",
        "10000 execute exception s=ShapeSource,d=boom",
        "10000 invokebyname failed: 'Fail' on object 'testWidgetC', runtime error",
        "10000 called invokebyname with name=FailOther,flags=1",
        "5000 called invokebyname in correct thread=FailOther,flags=1",
        "10000 unhandled exception",
        "10000 invokebyname failed: 'FailOther' on object 'testWidgetC', runtime error",
        "10000 called invokebyname with name=Nope,flags=2",
        "5000 called invokebyname in correct thread=Nope,flags=2",
        "10000 invokebyname failed: get 'Nope' is not member of object 'testWidgetC', Object call error",
    };
    EXPECT_EQ(lines, expected);
}

// ---------------------------------------------------------------------------
// Calls from foreign threads. The owning thread (the test's) serves
// marshalled calls while it waits in the engine; every wait is bounded.

// Runs call on a worker thread while this thread serves carried calls;
// false when the worker did not finish in time.
bool callFromWorker(const std::function<void()>& call, DWORD* workerId = nullptr) {
    workerThreadC worker(call);
    if (workerId) *workerId = worker.id();
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!worker.finished()) {
        if (GetTickCount64() > end) return false;
        mzComEngineWait(10);
    }
    return true;
}

int resultInt(const callS& c) {
    int v = -1;
    c.result.getInt(&v);
    return v;
}

TEST_F(ProxyInvokeTest, ForeignThreadCallsRunThereOnlyForThreadSafeMethods) {
    const int self = int(GetCurrentThreadId());
    const int callsBefore = marshallerRecord("calls");
    ASSERT_GE(callsBefore, 0) << "the stand-in has no marshaller record";

    // Marked 0x8000: runs at once in the calling thread, without the object
    // lock, which the owning thread holds meanwhile and does not serve.
    widget->lock();
    callS fast;
    workerThreadC worker([&] { fast = invoke(widget, "Fast", 1, {}); });
    const bool finished = worker.join(10000);
    widget->unlock();
    ASSERT_TRUE(finished);
    EXPECT_EQ(fast.rc, 0u);
    EXPECT_EQ(resultInt(fast), int(worker.id()));
    EXPECT_EQ(widget->lockOwnerSeenByFast, LONG(self));
    EXPECT_EQ(marshallerRecord("calls"), callsBefore);

    // Every other method is carried to the owning thread; a method marked
    // 0x4000 goes with 0x200 added.
    struct caseS {
        const char* name;
        int flags;
    };
    const caseS cases[] = {{"Slow", 0x201}, {"Plain", 0x1}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        const int carried = marshallerRecord("carried");
        callS r;
        ASSERT_TRUE(callFromWorker([&] { r = invoke(widget, c.name, 1, {}); }));
        EXPECT_EQ(r.rc, 0u);
        EXPECT_EQ(resultInt(r), self);
        EXPECT_EQ(marshallerRecord("lastFlags"), c.flags);
        EXPECT_EQ(marshallerRecord("carried"), carried + 1);
        EXPECT_EQ(marshallerRecord("lastThread"), self);
    }

    // A marshalled failure comes back with its report.
    callS failed;
    ASSERT_TRUE(callFromWorker([&] { failed = invoke(widget, "Nope", 1, {}); }));
    EXPECT_EQ(failed.rc, 4u);
    EXPECT_EQ(joined(chainOf(failed.exception)),
              "'Nope' is not member of object 'testWidgetC' | Object call error | 1\n");
}

// A thread waiting for a token lock waits in the engine and serves the
// calls carried to it meanwhile: a holder that needs such a call answered
// before it lets go does not lock the waiter out (nor itself).
TEST_F(ProxyInvokeTest, AThreadWaitingForATokenLockServesTheCallsCarriedToIt) {
    const int self = int(GetCurrentThreadId());
    tokenLockC lock;
    eventC held, answered;
    callS r;
    workerThreadC holder([&] {
        LONG token = lock.acquireExclusive(0);
        held.set();
        workerThreadC caller([&] { r = invoke(widget, "Plain", 1, {}); });
        if (caller.join(10000)) answered.set();
        lock.releaseExclusive(token);
        caller.join(30000);
    });
    ASSERT_TRUE(held.wait());
    LONG mine = lock.acquireShared(0);
    EXPECT_TRUE(answered.wait(0)) << "the carried call waited until the holder gave up";
    lock.releaseShared(mine);
    // Serves a call left over, so that the holder ends either way.
    ASSERT_TRUE(callFromWorker([&] { holder.join(30000); }));
    EXPECT_EQ(r.rc, 0u);
    EXPECT_EQ(resultInt(r), self);
}

TEST_F(ProxyInvokeTest, WithoutAMarshallerAForeignCallFailsSilently) {
    enginetest::refuseInterface("mzISystemMarshaller");
    callS r;
    r.result = mzComVariantC(5);
    workerThreadC worker([&] { r.rc = widget->invokeByName("Plain", 1, mzComVariantArrayC(), r.result, r.exception); });
    ASSERT_TRUE(worker.join(10000));
    enginetest::refuseInterface("mzISystemMarshaller", false);
    EXPECT_EQ(r.rc, 1u);
    EXPECT_FALSE(r.exception);
    EXPECT_EQ(resultInt(r), 5);  // untouched
}

TEST_F(ProxyInvokeTest, UnboundObjectsRunForeignCallsInTheCallingThread) {
    widget->disableThreadAffinity();
    const int callsBefore = marshallerRecord("calls");
    callS r;
    DWORD workerId = 0;
    ASSERT_TRUE(callFromWorker([&] { r = invoke(widget, "Plain", 1, {}); }, &workerId));
    EXPECT_EQ(r.rc, 0u);
    EXPECT_EQ(resultInt(r), int(workerId));
    EXPECT_EQ(marshallerRecord("calls"), callsBefore);
}

TEST_F(ProxyInvokeTest, ACallForAThreadThatHasEndedFailsInsteadOfWaiting) {
    // The maker's handle stays open, so that its thread id is not handed to
    // another thread meanwhile.
    mzComPtrT<mzIDispatch> orphanHolder;
    workerThreadC maker([&] { orphanHolder = mzComPtrT<mzIDispatch>(new testShapeC); });
    ASSERT_TRUE(maker.join(10000));
    auto* orphan = static_cast<proxyObjectC*>(orphanHolder.get());
    callS r;
    workerThreadC caller([&] { r = invoke(orphan, "GetName", 1, {}); });
    ASSERT_TRUE(caller.join(10000));
    EXPECT_EQ(r.rc, 1u);
    EXPECT_EQ(marshallerRecord("lastFlags"), 1);
}

TEST(ProxyMarshallerTest, CarriedCallsUseSlotThirty) {
    EXPECT_EQ(vtableSlot(&mzISystemMarshallerV5::invokeInThread), 30);
    mzComPtrT<mzIUnknown> marshaller;
    ASSERT_EQ(mzComCreateObject(IID_mzISystemMarshaller(), IID_mzISystemMarshallerV5(), marshaller.cell()), 0u);
    EXPECT_TRUE(marshaller);
}

}  // namespace
