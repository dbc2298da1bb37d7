// Engine access: named services, creation by class name, class factories and
// running objects registered by the add-in, the first-call and retry cases
// without a usable core library, the thread marshaller's flag, type names,
// deadlines, the start and stop of the server, and the unload cleanup of the
// engine binding, watched through the unload probe's own copy of the runtime.
#include "mzComEngine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "childCaseHelpers.h"
#include "engineTestHelpers.h"
#include "heldStopEvent.h"
#include "mzComEngineClasses.h"
#include "moduleRegistry.h"
#include "mzComServerState.h"
#include "raceTestHelpers.h"
#include "runtimeTestHelpers.h"

using namespace enginetest;

namespace {

mzIUnknown* identityOf(mzIUnknown* object) {
    mzComPtrT<mzIUnknown> unknown;
    if (!object || object->QueryInterface(IID_mzIUnknown(), unknown.cell()) != 0) return nullptr;
    return unknown.get();  // the object stays alive through the caller's reference
}

// A component of the test module, counted while alive.
int liveWidgets = 0;
class widgetC : public mzComDispatchBaseC {
public:
    widgetC() { ++liveWidgets; }
    ~widgetC() override { --liveWidgets; }
    unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                          mzComPtrT<mzIException>&) override {
        return 1;
    }
};

unsigned makeWidget(mzComDefaultClassFactory*, mzIUnknown*, mzIUnknown** cell) {
    widgetC* made = new widgetC();
    return made->QueryInterface(IID_mzIUnknown(), cell);
}

}  // namespace

TEST(Engine, NamedServicesAnswerWithADispatchWhateverTheLetterCase) {
    mzComPtrT<mzIDispatch> service;
    ASSERT_EQ(mzComCreateComponent("iface.commservice", IID_mzIDispatch(), 0, service.cell(), 0), 0u);
    ASSERT_TRUE(service);
    mzComPtrT<mzIDispatch> shouted;
    ASSERT_EQ(mzComCreateComponent("IFACE.COMMSERVICE", IID_mzIDispatch(), 0, shouted.cell(), 0), 0u);
    EXPECT_EQ(identityOf(shouted.get()), identityOf(service.get()));

    // The typed form, and a name the engine does not know: 1, cell emptied.
    mzComPtrT<mzIDispatch> config;
    EXPECT_EQ(mzComCreateComponent("iface.configservice", 0, config), 0u);
    EXPECT_TRUE(config);
    mzComPtrT<mzIDispatch> unknown = service;
    EXPECT_EQ(mzComCreateComponent("iface.nosuchservice", IID_mzIDispatch(), 0, unknown.cell(), 0), 1u);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(mzComCreateComponent(nullptr, IID_mzIDispatch(), 0, unknown.cell(), 0), 1u);

    // Without "mzIComEngineROT2" the plain table answers.
    refuseInterface("mzIComEngineROT2");
    mzComPtrT<mzIDispatch> again;
    EXPECT_EQ(mzComCreateComponent("Iface.CommService", IID_mzIDispatch(), 0, again.cell(), 7), 0u);
    EXPECT_EQ(identityOf(again.get()), identityOf(service.get()));
}

TEST(Engine, CreationByClassNameGivesANewObjectEachCall) {
    int before = engineCounter("liveObjects");
    {
        mzComPtrT<mzIDispatch> first;
        mzComPtrT<mzIDispatch> second;
        ASSERT_EQ(mzComCreateObjectByName("tvntools.matrix4x4", first), 0u);
        ASSERT_EQ(mzComCreateObjectByName("tvntools.matrix4x4", IID_mzIDispatch(), second.cell()), 0u);
        ASSERT_TRUE(first && second);
        EXPECT_NE(identityOf(first.get()), identityOf(second.get()));
        EXPECT_EQ(engineCounter("liveObjects"), before + 2);
    }
    EXPECT_EQ(engineCounter("liveObjects"), before);  // released with the last reference

    mzComPtrT<mzIDispatch> none;
    EXPECT_EQ(mzComCreateObjectByName("tvntools.nosuchclass", none), 1u);
    EXPECT_FALSE(none);
    // A class the engine knows, asked for an interface it does not answer.
    mzComPtrT<mzIException> wrong;
    EXPECT_EQ(mzComCreateObjectByName("tvntools.matrix4x4", wrong), 1u);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(engineCounter("liveObjects"), before);
}

TEST(Engine, ClassFactoriesAndRunningObjectsOfTheModuleAreReachedByName) {
    mzComObjPtrT<mzComDefaultClassFactory> factory(new mzComDefaultClassFactory());
    factory->addCreator(mzIIDS("velarix.widget"), &makeWidget);
    unsigned cookie = 0;
    ASSERT_EQ(mzComRegisterClassObject(static_cast<mzIClassFactory*>(factory.get()), &cookie), 0u);
    {
        mzComPtrT<mzIDispatch> widget;
        ASSERT_EQ(mzComCreateObjectByName("VELARIX.WIDGET", widget), 0u);
        EXPECT_TRUE(widget);
        EXPECT_EQ(liveWidgets, 1);
    }
    EXPECT_EQ(liveWidgets, 0);
    EXPECT_EQ(mzComRevokeClassObject(cookie), 0u);
    EXPECT_EQ(mzComRevokeClassObject(cookie), 1u);
    mzComPtrT<mzIDispatch> gone;
    EXPECT_EQ(mzComCreateObjectByName("velarix.widget", gone), 1u);

    mzComObjPtrT<widgetC> application(new widgetC());
    unsigned rotCookie = 0;
    ASSERT_EQ(
        mzComRegisterRunningObject(static_cast<mzComBaseC*>(application.get()), "velarix.application", 0, &rotCookie),
        0u);
    mzComPtrT<mzIDispatch> found;
    EXPECT_EQ(mzComCreateComponent("Velarix.Application", 0, found), 0u);
    EXPECT_EQ(identityOf(found.get()), static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(application.get())));
    found.release();
    EXPECT_EQ(mzComRevokeRunningObject(rotCookie), 0u);
    EXPECT_EQ(mzComCreateComponent("velarix.application", 0, found), 1u);
}

namespace {
// Records what listClasses reports.
class classListC : public mzComBaseC, public mzIClassListCallback {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        return mzComBaseC::QueryInterface(id, cell);
    }
    MZCOM_FORWARD_REFCOUNT_TO_BASE()
    unsigned classListed(mzIClassFactory*, const mzIIDS& classId, const mzComStringC& modulePath) override {
        listed.push_back(std::string(classId.name) + " " +
                         mzComStringC(fileNamePartOf(modulePath.toStdWString().c_str())).toStdString());
        return 0;
    }
    std::vector<std::string> listed;
};
}  // namespace

TEST(Engine, TheDefaultFactoryHandsOutReadyObjectsAndListsItsCreators) {
    mzComObjPtrT<mzComDefaultClassFactory> factory(new mzComDefaultClassFactory());
    mzComObjPtrT<widgetC> shared(new widgetC());
    mzComObjPtrT<widgetC> other(new widgetC());
    factory->addObject(mzIIDS("velarix.shared"), static_cast<mzComBaseC*>(shared.get()));
    factory->addObject(mzIIDS("VELARIX.SHARED"), static_cast<mzComBaseC*>(other.get()));  // the first entry stays
    factory->addCreator(mzIIDS("velarix.widget"), &makeWidget);
    factory->addCreator(mzIIDS("velarix.another"), &makeWidget);

    mzComPtrT<mzIUnknown> got;
    EXPECT_EQ(factory->createInstance(nullptr, mzIIDS("Velarix.Shared"), got.cell()), 0u);
    EXPECT_EQ(got.get(), static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(shared.get())));
    EXPECT_EQ(factory->createInstance(nullptr, mzIIDS("velarix.none"), got.cell()), 1u);

    mzComObjPtrT<classListC> list(new classListC());
    EXPECT_EQ(factory->listClasses(static_cast<mzIClassListCallback*>(list.get()), nullptr), 0u);
    EXPECT_EQ(list->listed,
              (std::vector<std::string>{"velarix.another runtime_tests.exe", "velarix.widget runtime_tests.exe"}));
}

TEST(Engine, WithoutACoreLibraryEveryCallFailsAndTriesAgain) {
    ASSERT_TRUE(useNoCoreLibrary());
    testsupport::messageBoxCatcherC boxes;
    mzComPtrT<mzIDispatch> service;
    EXPECT_EQ(mzComCreateComponent("iface.commservice", IID_mzIDispatch(), 0, service.cell(), 0), 1u);
    EXPECT_FALSE(service);
    EXPECT_EQ(mzComCreateComponent("iface.commservice", IID_mzIDispatch(), 0, service.cell(), 0), 1u);
    mzComPtrT<mzIComEngine> engine;
    EXPECT_EQ(mzComGetEngineRemote(engine), 1u);
    EXPECT_EQ(mzComEngineWait(1), 1u);
    EXPECT_EQ(mzComMarshallerSetFlag(1), 1u);
    EXPECT_FALSE(moduleHoldsAnEngine());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Engine, AFailedFirstBindIsRetriedByTheNextCall) {
    failEngineExport(true);
    mzComPtrT<mzIComEngine> engine;
    EXPECT_EQ(mzComGetEngineRemote(engine), 1u);
    EXPECT_EQ(engineCounter("attached"), 0);
    failEngineExport(false);
    EXPECT_EQ(mzComGetEngineRemote(engine), 0u);
    EXPECT_TRUE(engine);
    EXPECT_EQ(engineCounter("attached"), 1);
}

TEST(Engine, WithoutTheEngineExportTheOtherServicesStillWork) {
    ASSERT_TRUE(useVariant(L"noengine"));
    mzComPtrT<mzIDispatch> service;
    EXPECT_EQ(mzComCreateComponent("iface.commservice", IID_mzIDispatch(), 0, service.cell(), 0), 1u);
    EXPECT_EQ(mzComStringC("still").length(), 5);
}

TEST(Engine, AnEngineThatDoesNotAnswerItsEngineInterfaceIsBoundWithAnEmptyCell) {
    refuseInterface("mzIComEngine");
    mzComPtrT<mzIComEngine> engine;
    EXPECT_EQ(mzComGetEngineRemote(engine), 0u);
    EXPECT_FALSE(engine);
    EXPECT_EQ(mzComEngineWait(1), 1u);
    // Its other interfaces still answer.
    mzComPtrT<mzIDispatch> service;
    EXPECT_EQ(mzComCreateComponent("iface.commservice", IID_mzIDispatch(), 0, service.cell(), 0), 0u);
}

TEST(Engine, MarshallerFlagWaitAndTheCallsTheStandInDoesNotOffer) {
    EXPECT_EQ(mzComMarshallerSetFlag(1), 0u);
    int flag = 0;
    EXPECT_EQ(mzComMarshallerGetFlag(flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(engineCounter("marshallerFlag"), 1);
    EXPECT_EQ(mzComEngineWait(1), 0u);

    // Interfaces the engine does not answer: 1 and empty cells.
    int state = 5;
    EXPECT_EQ(mzComExternalConnectionStateV2(state), 1u);
    mzComPtrT<mzIUnknown> mutex;
    EXPECT_EQ(mzComCreateMutex(nullptr, mutex.cell()), 1u);
    EXPECT_FALSE(mutex);
    EXPECT_EQ(mzComObjectStubCall(1), 1u);
    EXPECT_EQ(mzComFrameworkQuit(), 0u);
}

// ---------------------------------------------------------------------------
// Type names.

struct plainS {};
namespace ns1 {
template <class T>
struct holderT {};
}  // namespace ns1
namespace ns2 {
class argC {};
}  // namespace ns2
namespace TeskCadComm {
class cadApplicationProxyC {};
}  // namespace TeskCadComm
template <class T>
class proxyAutoRegisterT {};

TEST(Engine, TypeNamesAreCleanedAndComputedOncePerType) {
    struct caseS {
        const std::type_info& type;
        const char* expected;
    };
    const caseS cases[] = {
        {typeid(plainS), "plainS"},
        {typeid(TeskCadComm::cadApplicationProxyC), "cadApplicationProxyC"},
        {typeid(proxyAutoRegisterT<TeskCadComm::cadApplicationProxyC>), "proxyAutoRegisterT<cadApplicationProxyC>"},
        {typeid(ns1::holderT<ns2::argC>), "ns1::holderT<argC>"},
    };
    for (const auto& c : cases) {
        mzComStringC name;
        EXPECT_EQ(mzComTypeName(c.type, name), 0u);
        EXPECT_EQ(name.toStdString(), c.expected) << c.type.name();
    }
    // A name found again is handed out from the cache: no string is made
    // from its text.
    auto stringsFromBytes = standInExport<int (*)()>("tcTestStringsFromBytes");
    ASSERT_TRUE(stringsFromBytes);
    mzComStringC again;
    const int made = stringsFromBytes();
    mzComTypeName(typeid(plainS), again);
    EXPECT_EQ(stringsFromBytes(), made);
    EXPECT_EQ(again.toStdString(), "plainS");

    // The cleaning of name texts, also in the other compiler's form.
    const std::pair<const char*, const char*> texts[] = {
        {"class TeskCadComm::cadApplicationProxyC", "cadApplicationProxyC"},
        {"class proxyAutoRegisterT<class TeskCadComm::cadApplicationProxyC>",
         "proxyAutoRegisterT<cadApplicationProxyC>"},
        {"struct plainS", "plainS"},
        // Only the last argument loses its namespace; a namespace in front
        // of the template itself stays.
        {"class a::b<class c::d,struct e::f const >", "a::b<c::d,f>"},
        {"a::b<c::d<e::f> >", "a::b<c::d<f>>"},
        {"::x", "x"},
        {"", ""},
    };
    for (const auto& t : texts) EXPECT_EQ(mzComCleanTypeName(t.first).toStdString(), t.second) << t.first;
}

TEST(Engine, DeadlinesWithAndWithoutATimeout) {
    mzComDeadlineS none = mzComDeadlineFromTimeout(4294967295u);
    EXPECT_EQ(none.seconds, -1);
    EXPECT_FALSE(mzComDeadlinePassed(none));
    EXPECT_EQ(mzComDeadlineRemaining(none), 4294967295u);

    mzComDeadlineS now = mzComDeadlineFromTimeout(0);
    EXPECT_TRUE(mzComDeadlinePassed(now));
    EXPECT_EQ(mzComDeadlineRemaining(now), 0u);

    mzComDeadlineS later = mzComDeadlineFromTimeout(100000);
    EXPECT_FALSE(mzComDeadlinePassed(later));
    unsigned left = mzComDeadlineRemaining(later);
    EXPECT_GT(left, 90000u);
    EXPECT_LE(left, 100000u);
    later.seconds -= 200;  // moved into the past: passed, and it stays so
    EXPECT_TRUE(mzComDeadlinePassed(later));
    later.seconds += 400;
    EXPECT_TRUE(mzComDeadlinePassed(later));
    EXPECT_EQ(mzComDeadlineRemaining(later), 0u);
}

// ---------------------------------------------------------------------------
// A class module of the test program.

namespace {
mzIUnknown* makeWidgetFactory() {
    auto* factory = new mzComDefaultClassFactory();
    factory->addCreator(mzIIDS("velarix.modulewidget"), &makeWidget);
    return static_cast<mzIClassFactory*>(factory);
}

class testModuleC : public mzComClassModule {
public:
    testModuleC() { initIfServerRunning(); }
    void declareClasses() override {
        addFactoryCreator(&makeWidgetFactory);
        addMarshallerEntry(mzIIDS("velarix.entry"), this);
    }
};
}  // namespace

TEST(Engine, AClassModuleRegistersItsFactoriesWhileTheServerRuns) {
    ASSERT_EQ(mzComStartServer(1), 0u);
    {
        testModuleC module;  // built after the start: registers at once
        EXPECT_EQ(module.registeredFactoryCount(), 1u);
        EXPECT_EQ(engineCounter("classObjects"), 1);
        mzComPtrT<mzIDispatch> widget;
        EXPECT_EQ(mzComCreateObjectByName("velarix.modulewidget", widget), 0u);
        widget.release();
        EXPECT_EQ(module.serverDone(), 0u);
        EXPECT_EQ(engineCounter("classObjects"), 0);
    }
    EXPECT_EQ(liveWidgets, 0);
    EXPECT_EQ(mzComStopServer(), 0u);
}

// ---------------------------------------------------------------------------
// Start and stop make their calls into the engine without the engine lock.

namespace {

// An event whose serverDone, as the catalog's "Remove" can, waits for a call
// into the engine that another thread makes meanwhile (at most 30 seconds).
class waitingForAnotherThreadC : public mzComServerStateEventC {
public:
    waitingForAnotherThreadC() : mzComServerStateEventC(0) { initIfServerRunning(); }
    unsigned serverDone() override {
        HANDLE thread = CreateThread(nullptr, 0, &waitingForAnotherThreadC::callEngine, this, 0, nullptr);
        if (!thread) return 1;
        otherEnded = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
        CloseHandle(thread);
        return 0;
    }
    static DWORD WINAPI callEngine(void* p) {
        auto* self = static_cast<waitingForAnotherThreadC*>(p);
        mzComPtrT<mzIDispatch> service;
        self->otherResult = int(mzComCreateComponent("iface.commservice", 0, service));
        return 0;
    }
    std::atomic<bool> otherEnded{false};
    std::atomic<int> otherResult{-1};
};

}  // namespace

TEST(EngineThreads, AStopWhoseEventsWaitForAnotherThreadsEngineCallEnds) {
    waitingForAnotherThreadC event;
    ASSERT_EQ(mzComStartServer(1), 0u);
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_TRUE(event.otherEnded.load()) << "the other thread's call waited for the stop that waited for it";
    EXPECT_EQ(event.otherResult.load(), 0) << "the engine was not there for the other thread during the stop";
    EXPECT_FALSE(moduleHoldsAnEngine());
    EXPECT_TRUE(nextStartAsksTheEngine());
}

// ---------------------------------------------------------------------------
// A stop held in its events: the unload cleanup and another start meanwhile.

namespace {

// Sets the event when it goes: declared after a thread that a held stop
// keeps waiting (the stop's own, or one that waits for the stop), it lets
// the stop go before that thread is waited for, also when the case ends
// early.
class letGoAtEndC {
public:
    explicit letGoAtEndC(HANDLE letGo) : letGo_(letGo) {}
    ~letGoAtEndC() { SetEvent(letGo_); }
    letGoAtEndC(const letGoAtEndC&) = delete;
    letGoAtEndC& operator=(const letGoAtEndC&) = delete;

private:
    HANDLE letGo_;
};

// A piece of work on a thread of its own; ended() tells whether it has
// ended within the time. The thread must end before the test's locals go.
class workThreadC {
public:
    explicit workThreadC(std::function<void()> work) : work_(std::move(work)) {
        thread_ = CreateThread(nullptr, 0, &workThreadC::run, this, 0, nullptr);
    }
    ~workThreadC() {
        if (!thread_) return;
        if (WaitForSingleObject(thread_, 300000) != WAIT_OBJECT_0)
            racetest::failAndEnd("a thread of the engine test did not end within five minutes");
        CloseHandle(thread_);
    }
    workThreadC(const workThreadC&) = delete;
    workThreadC& operator=(const workThreadC&) = delete;
    bool ended(DWORD milliseconds) const { return thread_ && WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI run(void* p) {
        static_cast<workThreadC*>(p)->work_();
        return 0;
    }
    std::function<void()> work_;
    HANDLE thread_ = nullptr;
};

// A stop on a thread of its own; its answer once it has ended.
struct stopThreadC {
    explicit stopThreadC(unsigned (*stop)()) : thread([this, stop] { answer = int(stop()); }) {}
    bool ended(DWORD milliseconds) const { return thread.ended(milliseconds); }
    std::atomic<int> answer{-1};
    workThreadC thread;
};

// Runs work as the system runs an unload: under the loader lock.
void underTheLoaderLock(void (*work)()) {
    using lockF = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    using unlockF = LONG(NTAPI*)(ULONG, ULONG_PTR);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto lock = reinterpret_cast<lockF>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock")));
    auto unlock = reinterpret_cast<unlockF>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
    ULONG_PTR cookie = 0;
    const bool locked = lock && unlock && lock(0, nullptr, &cookie) >= 0;
    work();
    if (locked) unlock(0, cookie);
}

// The unload probe, loaded for the case: a library with its own copy of the
// runtime, and so its own engine binding, start count, server-state events
// and unload cleanup. It shares the core library, and so the engine and its
// counters, with the test program.
struct engineProbeC {
    HMODULE module = LoadLibraryW(rttest::probePath().c_str());
    unsigned (*bindEngine)() = entry<unsigned (*)()>("probeBindEngine");
    int (*handedAnEngine)() = entry<int (*)()>("probeHandedAnEngine");
    unsigned (*startServer)(unsigned) = entry<unsigned (*)(unsigned)>("probeStartServer");
    unsigned (*stopServer)() = entry<unsigned (*)()>("probeStopServer");
    void (*holdTheLastStop)(HANDLE, HANDLE) = entry<void (*)(HANDLE, HANDLE)>("probeHoldTheLastStop");
    void (*runUnloadCleanups)() = entry<void (*)()>("probeRunUnloadCleanups");
    void (*callTheEngineAtUnload)() = entry<void (*)()>("probeCallTheEngineAtUnload");

    engineProbeC() = default;
    ~engineProbeC() { unload(); }
    engineProbeC(const engineProbeC&) = delete;
    engineProbeC& operator=(const engineProbeC&) = delete;

    bool ready() const {
        return module && bindEngine && handedAnEngine && startServer && stopServer && holdTheLastStop &&
               runUnloadCleanups && callTheEngineAtUnload;
    }
    // FreeLibrary: the system runs the probe's cleanups under the loader lock.
    void unload() {
        if (module) FreeLibrary(module);
        module = nullptr;
    }
    // Whether the probe holds an engine: with the core library's export
    // failing, only an engine it holds is handed out.
    bool holdsAnEngine() const {
        failingEngineExportC failing;
        return handedAnEngine() != 0;
    }

    template <class F>
    F entry(const char* name) const {
        return module ? rttest::exportOf<F>(module, name) : nullptr;
    }
};

// The engine's counters that tell what a library did with its binding.
struct engineCountsS {
    int refs = engineCounter("refs");
    int attached = engineCounter("attached");
    int disconnects = engineCounter("disconnects");
};

}  // namespace

// The probe unloaded while its last stop runs its events on another thread
// and holds on longer than a start or stop would wait: its cleanup, run as
// the unload runs it (on a thread of its own, under the loader lock), waits
// for nothing and leaves the engine to the stop, which releases it once.
// The cleanup has left the probe's list: the next binding registers it
// again, and the unload releases that binding too.
TEST(EngineThreads, AnUnloadWhileAStopIsHeldWaitsForNothingAndTheEngineIsReleasedOnce) {
    const engineCountsS before;
    rttest::eventC entered, letGo;  // live until the probe is gone
    engineProbeC probe;
    ASSERT_TRUE(probe.ready());
    probe.holdTheLastStop(entered.handle(), letGo.handle());
    ASSERT_EQ(probe.startServer(1), 0u);
    {
        stopThreadC stop(probe.stopServer);
        letGoAtEndC release(letGo.handle());
        ASSERT_TRUE(entered.wait(60000));
        workThreadC cleanup([&] { underTheLoaderLock(probe.runUnloadCleanups); });
        // A cleanup that waits for the stop ends once the stop is let go.
        letGoAtEndC releaseTheCleanup(letGo.handle());
        ASSERT_TRUE(cleanup.ended(60000)) << "the cleanup waited for the stop under the loader lock";
        // (Asking the probe for its engine now would wait for the stop when
        // the engine was taken from it.)
        EXPECT_EQ(engineCounter("disconnects"), before.disconnects) << "the engine was taken from the stop under way";
        EXPECT_EQ(engineCounter("refs"), before.refs + 1);
        letGo.set();
        ASSERT_TRUE(stop.ended(60000));
        EXPECT_EQ(stop.answer.load(), 0);
    }
    EXPECT_FALSE(probe.holdsAnEngine());
    EXPECT_EQ(engineCounter("disconnects"), before.disconnects + 1);
    EXPECT_EQ(engineCounter("attached"), before.attached);
    EXPECT_EQ(engineCounter("refs"), before.refs);

    ASSERT_EQ(probe.bindEngine(), 0u);
    EXPECT_EQ(engineCounter("attached"), before.attached + 1);
    probe.unload();
    EXPECT_EQ(engineCounter("attached"), before.attached);
    EXPECT_EQ(engineCounter("disconnects"), before.disconnects + 2);
    EXPECT_EQ(engineCounter("refs"), before.refs);
}

// A start that gave up waiting for a stop under way counted nothing and needs
// no stop; a start the engine refused counted and needs its stop. The two
// answer differently. The stop is held past the two minutes a start waits
// (the case has a longer time limit of its own).
TEST(EngineThreads, AStartThatTimedOutAndAStartThatFailedAnswerDifferently) {
    ASSERT_EQ(mzComStartServer(1), 0u);
    rttest::eventC entered, letGo;
    heldStopEventC held(entered.handle(), letGo.handle());
    unsigned timedOut = 0;
    int startsWhileHeld = -1;
    {
        stopThreadC stop(&mzComStopServer);
        letGoAtEndC release(letGo.handle());
        ASSERT_TRUE(entered.wait(60000));
        timedOut = mzComStartServer(1);
        startsWhileHeld = engineCounter("starts");
        letGo.set();
        ASSERT_TRUE(stop.ended(60000));
        EXPECT_EQ(stop.answer.load(), 0);
    }
    EXPECT_EQ(timedOut, mzComStartNotCounted);

    // Only a start from 0 asks the engine: this one does unless the start
    // that timed out counted.
    failEngineStart(true);
    const unsigned failed = mzComStartServer(1);
    failEngineStart(false);
    EXPECT_EQ(failed, mzComStartCountedNotStarted);
    EXPECT_EQ(engineCounter("starts"), startsWhileHeld + 1) << "the start that timed out counted";
    EXPECT_NE(failed, timedOut);
    // The failed start is counted: its stop is the last one and drops the
    // engine.
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_FALSE(moduleHoldsAnEngine());
    EXPECT_TRUE(nextStartAsksTheEngine());
}

// ---------------------------------------------------------------------------
// The unload cleanup of the binding.

// Unloaded while the process goes on, the probe withdraws its events and
// releases the engine it holds, once, however it got there.
TEST(Engine, TheUnloadCleanupReleasesTheEngineWhenTheLibraryIsFreed) {
    struct rowS {
        const char* what;
        void (*before)(const engineProbeC&);
        int disconnects;  // by the whole row, the unload included
    };
    const rowS rows[] = {
        {"bound", [](const engineProbeC& p) { EXPECT_EQ(p.bindEngine(), 0u); }, 1},
        {"started and never stopped", [](const engineProbeC& p) { EXPECT_EQ(p.startServer(1), 0u); }, 1},
        // The cleanup has left the list when it ran: the next binding
        // registers it again.
        {"bound again after its cleanups ran",
         [](const engineProbeC& p) {
             EXPECT_EQ(p.bindEngine(), 0u);
             p.runUnloadCleanups();
             EXPECT_FALSE(p.holdsAnEngine());
             EXPECT_EQ(p.bindEngine(), 0u);
         },
         2},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.what);
        const engineCountsS before;
        engineProbeC probe;
        ASSERT_TRUE(probe.ready());
        row.before(probe);
        EXPECT_TRUE(probe.holdsAnEngine());
        EXPECT_EQ(engineCounter("attached"), before.attached + 1);
        EXPECT_EQ(engineCounter("refs"), before.refs + 1);
        probe.unload();
        EXPECT_EQ(engineCounter("attached"), before.attached);
        EXPECT_EQ(engineCounter("disconnects"), before.disconnects + row.disconnects);
        EXPECT_EQ(engineCounter("refs"), before.refs);
    }
}

namespace {

// The child part of the exit case: the variable names what the child does
// with the probe before it ends its process with kChildExitCode.
constexpr wchar_t kExitRoleVariable[] = L"VELARIX_ENGINE_EXIT_ROLE";
constexpr DWORD kChildExitCode = 21;
constexpr DWORD kCoreLoadedTooEarlyCode = 22;  // the detach order would not show a call
constexpr DWORD kProbeFailedCode = 23;

[[noreturn]] void exitWithTheProbe(const std::wstring& role) {
    // The core library must be loaded by the probe: the system detaches it
    // before the probe then, so that the probe's cleanup finds it gone.
    if (GetModuleHandleW(L"TeskCore.dll")) ExitProcess(kCoreLoadedTooEarlyCode);
    auto* probe = new engineProbeC();  // never unloaded: the process ends with it loaded
    if (!probe->ready()) ExitProcess(kProbeFailedCode);
    const unsigned bound = role == L"started" ? probe->startServer(1) : probe->bindEngine();
    if (bound != 0 || !GetModuleHandleW(L"TeskCore.dll")) ExitProcess(kProbeFailedCode);
    if (role == L"engine call") probe->callTheEngineAtUnload();
    std::fflush(stdout);
    ExitProcess(kChildExitCode);
}

}  // namespace

// A process that exits with the probe holding the engine: the probe's
// cleanup runs at its detach, after the core library's, and only forgets
// the engine. The stand-in ends a process that calls its engine after its
// detach with its own exit code, which the last row shows.
TEST(Engine, TheUnloadCleanupMakesNoEngineCallWhileTheProcessTerminates) {
    const std::wstring role = childcase::environmentValue(kExitRoleVariable);
    if (!role.empty()) exitWithTheProbe(role);

    struct rowS {
        const wchar_t* role;
        DWORD exitCode;
    };
    const rowS rows[] = {
        {L"bound", kChildExitCode},
        {L"started", kChildExitCode},
        {L"engine call", DWORD(tcCallAfterExitDetachCode)},
    };
    for (const rowS& row : rows) {
        const childcase::childRunS child = childcase::runThisCaseInAChild({{kExitRoleVariable, row.role}});
        const std::string what = testsupport::narrow(row.role) + ":\n" + child.output;
        ASSERT_TRUE(child.started) << what;
        EXPECT_TRUE(child.ended) << what;
        EXPECT_EQ(child.exitCode, row.exitCode) << what;
    }
    EXPECT_FALSE(mzComProcessTerminating());
}

// ---------------------------------------------------------------------------
// The first binding seen by several threads at once.

namespace {

std::atomic<int> liveStartupWidgets{0};
class startupWidgetC : public mzComDispatchBaseC {
public:
    startupWidgetC() { ++liveStartupWidgets; }
    ~startupWidgetC() override { --liveStartupWidgets; }
    unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                          mzComPtrT<mzIException>&) override {
        return 1;
    }
};

unsigned makeStartupWidget(mzComDefaultClassFactory*, mzIUnknown*, mzIUnknown** cell) {
    return (new startupWidgetC())->QueryInterface(IID_mzIUnknown(), cell);
}

// The module's class registration at start-up, as the proxy factory makes
// it: slow enough that other threads ask the engine meanwhile, and reaching
// the engine itself from the start-up thread.
class slowClassRegistrationC : public mzComServerStateEventC {
public:
    slowClassRegistrationC() : mzComServerStateEventC(100) { initIfServerRunning(); }
    unsigned serverInit() override {
        Sleep(15);
        factory = new mzComDefaultClassFactory();
        factory->addCreator(mzIIDS("velarix.startupwidget"), &makeStartupWidget);
        registered = mzComRegisterClassObject(static_cast<mzIClassFactory*>(factory.get()), &cookie) == 0;
        ++inits;
        return 0;
    }
    unsigned serverDone() override {
        if (registered) mzComRevokeClassObject(cookie);
        registered = false;
        factory = mzComObjPtrT<mzComDefaultClassFactory>();
        return 0;
    }
    mzComObjPtrT<mzComDefaultClassFactory> factory;
    unsigned cookie = 0;
    bool registered = false;
    std::atomic<int> inits{0};
};

}  // namespace

TEST(EngineThreads, NoThreadIsHandedTheEngineBeforeTheModulesStartUpHasRun) {
    // Round 0 is the first use in this process; before each later round the
    // binding is dropped by the last stop (of a start made here, or of the
    // start a thread made), so that the engine is bound again while eight
    // threads ask for a class that the start-up registers.
    racetest::watchdogC watchdog("the rounds of the first engine binding", 90000);
    slowClassRegistrationC registration;
    constexpr int kRounds = 40;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        const bool withStart = round % 2 == 1;
        std::atomic<int> created{0}, failed{0}, startResult{-1};
        racetest::runTogether(kThreads, [&](int i) {
            if (withStart && i == 0) {
                startResult = int(mzComStartServer(1));  // waits for a start-up another thread runs
                return;
            }
            mzComPtrT<mzIDispatch> widget;
            if (mzComCreateObjectByName("velarix.startupwidget", widget) == 0 && widget)
                ++created;
            else
                ++failed;
        });
        const int askers = withStart ? kThreads - 1 : kThreads;
        ASSERT_EQ(failed.load(), 0) << "round " << round << ": threads went on before the start-up had registered";
        ASSERT_EQ(created.load(), askers) << "round " << round;
        ASSERT_EQ(registration.inits.load(), round + 1) << "round " << round << ": the start-up runs once per binding";
        if (withStart) {
            ASSERT_EQ(startResult.load(), 0) << "round " << round;
            ASSERT_EQ(mzComStopServer(), 0u);
        } else {
            ASSERT_EQ(mzComStartServer(1), 0u);
            ASSERT_EQ(mzComStopServer(), 0u);
        }
        ASSERT_FALSE(moduleHoldsAnEngine());
        ASSERT_FALSE(registration.registered);
    }
    EXPECT_EQ(liveStartupWidgets.load(), 0);
    EXPECT_EQ(engineCounter("classObjects"), 0);
}
