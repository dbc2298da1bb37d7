// The load-time wiring of velarix.dll, built into this test program from the
// same objects and libraries as the DLL: what is linked into the module's
// lists before main runs, and what reaches the engine when it starts and
// stops.
#include <windows.h>

#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "metaObjectRef.h"
#include "metaViewClasses.h"
#include "metaViewRegistry.h"
#include "moduleStartup.h"
#include "mzComAutoResource.h"
#include "mzComEngine.h"
#include "mzComServerState.h"
#include "proxyFactory.h"
#include "startupRegistrations.h"
#include "threadSlots.h"

using namespace enginetest;

namespace {

// The type names of the linked events, oldest first.
std::vector<std::string> linkedEventTypes() {
    std::vector<std::string> types;
    mzServerStateBlockS* block = mzComServerStateBlock();
    block->lockList();
    for (mzServerStateEventBaseC* e = block->oldest; e; e = e->newer)
        types.push_back(typeid(*e).name());
    block->unlockList();
    return types;
}

// The state the load-time objects left; every test takes it first, before
// it changes anything.
struct loadStateS {
    std::map<int, int> histogram = linkedEventHistogram();
    std::vector<std::string> order = linkedEventTypes();
    bool coreLoaded = GetModuleHandleW(L"TeskCore.dll") != nullptr;
    // A slot taken now comes after every slot the load allocated.
    unsigned firstSlotAfterLoad = mzTlsAlloc(nullptr);
};
const loadStateS& loadState() {
    static const loadStateS state;
    return state;
}

std::string narrowed(const wchar_t* w) { return w ? testsupport::narrow(w) : std::string(); }

std::string bundleLabel(const void* p) {
    if (p == &velarixCadLibraryBundle) return "DarOdoZiziro_do";
    if (p == &velarixAddinBundle) return "velarix";
    return "other";
}

// The engine's call log as "<operation> <what>" lines, calls of the stand-in's
// services left out.
std::vector<std::string> registrationCalls() {
    std::vector<std::string> lines;
    auto count = standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = standInExport<tcTestEngineCallF>("tcTestEngineCall");
    if (!count || !call) {
        ADD_FAILURE() << "the core library offers no call log";
        return lines;
    }
    static const std::set<std::string> wanted = {"registerResource", "unregisterResource", "registerDomain"};
    for (int i = 0, n = count(); i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) != 0) break;
        if (!wanted.count(c.operation)) continue;
        std::string what = c.argument ? bundleLabel(c.argument) : narrowed(c.text);
        lines.push_back(std::string(c.operation) + " " + what);
    }
    return lines;
}

int engineCallCount() {
    auto count = standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    return count ? count() : -1;
}

void clearCalls() {
    if (auto clear = standInExport<tcTestEngineCallClearF>("tcTestEngineCallClear")) clear();
}

// An event of the test's own that notes, when it runs, the registration
// calls made so far and whether the proxy factory is the engine's class
// factory then.
class probeC : public mzComServerStateEventC {
public:
    explicit probeC(int priority) : mzComServerStateEventC(priority) { initIfServerRunning(); }
    unsigned serverInit() override {
        note("init");
        return 0;
    }
    unsigned serverDone() override {
        note("done");
        return 0;
    }
    std::vector<std::string> notes;

private:
    void note(const char* when) {
        notes.push_back(std::string(when) + " calls " + std::to_string(registrationCalls().size()) +
                        " factories " + std::to_string(engineCounter("classObjects")));
    }
};

void startServer() {
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngineRemote(engine), 0u);
    ASSERT_EQ(mzComStartServer(0), 0u);
}

}  // namespace

// What the finished library creates at load, and what is linked of it now.
// The current numbers grow as the later subsystems add their classes; each
// such change updates its row here, so the gap stays visible.
TEST(ModuleStartup, EventsLinkedAtLoadByPriority) {
    struct rowS {
        int priority;
        int now;
        int full;
    };
    const rowS rows[] = {
        {100, 2, 2}, {90, 2, 2}, {80, 77, 77}, {0, 5, 5}, {-5000, 1, 1},
    };
    std::size_t n = 0;
    const startupEventCountS* full = startupEventCounts(&n);
    ASSERT_EQ(n, std::size(rows));
    int fullTotal = 0, nowTotal = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("priority " + std::to_string(rows[i].priority));
        EXPECT_EQ(full[i].priority, rows[i].priority);
        EXPECT_EQ(full[i].count, rows[i].full);
        auto it = loadState().histogram.find(rows[i].priority);
        EXPECT_EQ(it == loadState().histogram.end() ? 0 : it->second, rows[i].now);
        fullTotal += full[i].count;
        nowTotal += rows[i].now;
    }
    EXPECT_EQ(fullTotal, 87);
    int linked = 0;
    for (const auto& [priority, count] : loadState().histogram) linked += count;
    EXPECT_EQ(linked, nowTotal) << "an event of a priority outside the table is linked at load";
}

// The start-up unit's events are the newest at load, in its fixed order:
// the static CAD library's pair, the command handler's dispatch holder and
// the add-in module's pair last.
TEST(ModuleStartup, StartupUnitEventsAreBuiltLastInTheirOrder) {
    const std::vector<std::string>& order = loadState().order;
    ASSERT_GE(order.size(), 5u);
    const std::vector<std::string> newest(order.end() - 5, order.end());
    const std::vector<std::string> expected = {
        typeid(mzComAutoResource).name(), typeid(mzComAutoTranslator).name(),
        typeid(TeskCadComm::mzComApiPtrT<mzIDispatchC>).name(), typeid(mzComAutoResource).name(),
        typeid(mzComAutoTranslator).name()};
    EXPECT_EQ(newest, expected);
    // The first two are the static CAD library's, the last two the add-in's.
    mzServerStateEventBaseC* last = mzComServerStateBlock()->newest;
    EXPECT_EQ(last, static_cast<mzServerStateEventBaseC*>(addinModuleTranslator()));
    EXPECT_EQ(last->older->older, static_cast<mzServerStateEventBaseC*>(&addinShellValues().commandHandler));
    EXPECT_EQ(last->older->older->older->older, static_cast<mzServerStateEventBaseC*>(mzComAutoResource::instance()));
}

TEST(ModuleStartup, TablesListEveryRegistration) {
    std::size_t classes = 0;
    const startupProxyClassS* rows = startupProxyClasses(&classes);
    EXPECT_EQ(classes, 77u);
    std::map<std::string, int> perNamespace;
    std::set<std::string> names;
    for (std::size_t i = 0; i < classes; ++i) {
        ++perNamespace[rows[i].nameSpace];
        EXPECT_TRUE(names.insert(rows[i].className).second) << rows[i].className << " twice";
    }
    const std::map<std::string, int> expected = {
        {"TeskCadComm", 1}, {"TeskCadXchg", 4}, {"TeskCadProxies", 60}, {"TeskCadProxies::SE", 5}, {"", 7}};
    EXPECT_EQ(perNamespace, expected);

    std::size_t interfaces = 0;
    const startupViewInterfaceS* views = startupViewInterfaces(&interfaces);
    int total = 0;
    for (std::size_t i = 0; i < interfaces; ++i) {
        total += views[i].registrations;
        // The view table of the meta layer never holds more than the
        // finished library registers under an interface.
        EXPECT_LE(metaRegisteredViewCount(views[i].interfaceName), views[i].registrations)
            << views[i].interfaceName;
    }
    EXPECT_EQ(interfaces, 12u);
    EXPECT_EQ(total, 101);
}

TEST(ModuleStartup, LoadReachesTheCoreLibraryButNotTheEngine) {
    EXPECT_TRUE(loadState().coreLoaded) << "the service-backed values load the core library";
    EXPECT_EQ(engineCounter("attached"), 0);
    EXPECT_EQ(engineCallCount(), 0);
    EXPECT_EQ(mzComServerStateBlock()->state, 0);
}

TEST(ModuleStartup, ComInitialisationFlagSlotIsAllocatedAtLoad) {
    loadState();
    // Allocated by the start-up unit: asking again hands out the same slot.
    unsigned slot = comInitFlagSlot();
    EXPECT_EQ(comInitFlagSlot(), slot);
    EXPECT_EQ(ensureThreadComInitialised(), S_OK);
    EXPECT_EQ(ensureThreadComInitialised(), S_OK) << "the first result is kept";
    ASSERT_NE(mzTlsValue(slot), nullptr);
    EXPECT_NE(*mzTlsValue(slot), nullptr);
    // Freeing the thread's value balances its initialisation: a fresh
    // initialisation then answers S_OK again, not S_FALSE.
    EXPECT_EQ(mzTlsDestroySlotValues(slot), 0u);
    HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again)) CoUninitialize();
}

// Another thread's flag destroyed on this thread (as freeing the slot or
// the unload does) leaves this thread's COM initialisation alone.
TEST(ModuleStartup, ReferencePassSlotIsAllocatedAtLoad) {
    const unsigned probe = loadState().firstSlotAfterLoad;
    EXPECT_LT(metaReferencePassSlot(), probe);
    EXPECT_LT(comInitFlagSlot(), probe);
    mzTlsFree(probe);
}

TEST(ModuleStartup, AnotherThreadsComFlagIsNotBalancedOnThisThread) {
    loadState();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    HANDLE thread = CreateThread(
        nullptr, 0, [](void*) -> DWORD { return DWORD(ensureThreadComInitialised()); }, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(HRESULT(code), S_OK);
    // Destroys the ended thread's value here.
    EXPECT_EQ(mzTlsDestroySlotValues(comInitFlagSlot()), 0u);
    // This thread's initialisation is still there: a second one counts it.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

TEST(ModuleStartup, StartRegistersInPriorityOrderAndStopWithdrawsBundlesLast) {
    const int proxyEvents = loadState().histogram.at(80);
    // Probes around the phases: after the domains (85), after the proxy
    // classes (75), and among the bundles (100, newer than both bundles and
    // older than the factory's own event, which the start creates).
    probeC afterDomains(85), afterClasses(75), amongBundles(100);
    clearCalls();
    setLogLevel(nullptr, 0);
    startServer();
    const std::vector<std::string> atStart = {
        "registerResource DarOdoZiziro_do", "registerResource velarix", "registerDomain DarOdoZiziro_do",
        "registerDomain velarix"};
    EXPECT_EQ(registrationCalls(), atStart);
    // The factory became the engine's class factory in the priority-80 phase.
    EXPECT_EQ(afterDomains.notes, std::vector<std::string>{"init calls 4 factories 0"});
    EXPECT_EQ(afterClasses.notes, std::vector<std::string>{"init calls 4 factories 1"});
    EXPECT_EQ(engineCounter("classObjects"), 1);

    // Every linked proxy class is one of the table's and was registered with
    // the factory during the start.
    std::size_t n = 0;
    const startupProxyClassS* rows = startupProxyClasses(&n);
    int registered = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (proxyFactory().hasClass(mzComStringC(rows[i].className))) ++registered;
    EXPECT_EQ(registered, proxyEvents);

    // The plain listeners ran, among them the connection layer's.
    bool serverInitFrame = false;
    for (const logRecordS& r : logRecords())
        if (r.level == 5000 && r.text.find("TeskCadComm Server Init") != std::string::npos) serverInitFrame = true;
    EXPECT_TRUE(serverInitFrame);

    // A module-wide dispatch holder filled while the server runs is emptied
    // by the stop, while the engine is still there.
    addinShellValues().commandHandler = mzIDispatchC::createComponent("iface.menuservice", 0);
    EXPECT_NE(addinShellValues().commandHandler.get(), nullptr);

    clearCalls();
    ASSERT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(addinShellValues().commandHandler.get(), nullptr);
    const std::vector<std::string> atStop = {"unregisterResource velarix", "unregisterResource DarOdoZiziro_do"};
    EXPECT_EQ(registrationCalls(), atStop) << "domains are never withdrawn";
    // The factory withdrew its registration before the bundles went.
    EXPECT_EQ(amongBundles.notes.back(), "done calls 0 factories 0");
    EXPECT_EQ(afterClasses.notes.back(), "done calls 0 factories 1");
}

TEST(ModuleStartup, EngineWithoutTranslationRegistryStillHandlesTheBundles) {
    loadState();
    refuseInterface("mzITranslationRegistry");
    clearCalls();
    startServer();
    EXPECT_EQ(engineCounter("classObjects"), 1);
    ASSERT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(engineCounter("classObjects"), 0);
    const std::vector<std::string> calls = {"registerResource DarOdoZiziro_do", "registerResource velarix",
                                            "unregisterResource velarix", "unregisterResource DarOdoZiziro_do"};
    EXPECT_EQ(registrationCalls(), calls);
}
