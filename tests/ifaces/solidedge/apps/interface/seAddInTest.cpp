// The add-in object in process, driven as the CAD system drives it: the
// connection road against the CAD stand-in's model and the engine
// stand-in, the sinks it leaves (none after the disconnection, also after a
// road that failed late), the buttons from the menu service and the model
// events after commands.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SECommandProxy.h"
#include "addInFixture.h"
#include "SEScriptingRootProxy.h"
#include "addInEventsClient.h"
#include "answeringObjects.h"
#include "engineCalls.h"
#include "failingAllocator.h"
#include "registryTestHelpers.h"
#include "seAddIn.h"
#include "seApplicationUtils.h"
#include "seCommands.h"
#include "seModel.h"
#include "seModule.h"
#include "serverEntryTestHelpers.h"
#include "serviceTestHelpers.h"
#include "sinkCallHelpers.h"
#include "testSupport.h"
#include "solidedge/seIds.h"

using namespace proxiestest;
namespace fw = SolidEdgeFramework;
using sestandin::seApplicationC;
using namespace addintest;

namespace {

TEST_F(AddInObject, TheRoadAdvisesInOrderAnnouncesTheInstanceAndTheDisconnectionUndoesIt) {
    const int from = engineCallCount();
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(object->state(), 2);
    std::vector<std::wstring> advised;
    for (const auto& e : journalOf(L"Advise")) advised.push_back(e.args.empty() ? L"" : e.args[0].value);
    ASSERT_EQ(advised.size(), 5u);
    const wchar_t* order[] = {L"ISEApplicationEvents", L"ISEShortCutMenuEvents", L"ISEFileUIEvents", L"ISEAddInEvents",
                              L"ISEAddInEdgeBarEventsEx"};
    for (size_t i = 0; i < advised.size(); ++i) EXPECT_NE(advised[i].find(order[i]), std::wstring::npos) << i;
    linesT engine = engineCallsSince(from, {"RegisterCommand", "Execute:RegisterCadInstance", "RegisterEvent"});
    EXPECT_EQ(countOf(engine, "RegisterCommand"), 2);
    EXPECT_EQ(countOf(engine, "Execute:RegisterCadInstance"), 1);
    EXPECT_EQ(countOf(engine, "RegisterEvent"), 2);
    EXPECT_TRUE(object->modelChangedEvent());
    EXPECT_TRUE(object->modelSavedEvent());
    EXPECT_EQ(object->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_EQ(object->InterfaceSupportsErrorInfo(fw::IID_ISolidEdgeAddIn), S_FALSE);

    const int down = engineCallCount();
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(countOf(engineCallsSince(down, {"Execute:UnregisterCadInstance"}), "UnregisterCadInstance"), 1);
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_FALSE(object->modelChangedEvent());
    EXPECT_FALSE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());
    EXPECT_FALSE(TeskCadProxies::SE::SEEventManagerProxyC::Instance());
    EXPECT_FALSE(object->GetEdgeApp());
}

// The add-in events go to the event source the AddIn hands out, an object of
// its own: each disconnection lets the add-in's sink go there, so no command
// reaches it afterwards, and another client's sink on the source stays.
TEST_F(AddInObject, EachDisconnectionLetsTheAddInEventsSinkGoWhereItWasAdvised) {
    addinevents::otherClientC other(*addIn);
    const size_t events = addIn->events()->sinkCount(fw::IID_ISEAddInEvents);
    ASSERT_EQ(events, 1u);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("connection " + std::to_string(round));
        ASSERT_EQ(connect(), S_OK);
        EXPECT_EQ(addIn->events()->sinkCount(fw::IID_ISEAddInEvents), 2u);
        EXPECT_EQ(addIn->fireCommand(9000 + round).results.size(), 2u);
        EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
        EXPECT_EQ(addIn->events()->sinkCount(fw::IID_ISEAddInEvents), 1u) << "the add-in's sink stayed";
        other.commands.clear();
        EXPECT_EQ(addIn->fireCommand(9100 + round).results, std::vector<HRESULT>{S_OK}) << "only the other client";
        EXPECT_EQ(other.commands, std::vector<long>{9100 + round});
        EXPECT_EQ(sinksLeft(), 1u);
    }
}

TEST_F(AddInObject, ARoadThatFailsAfterTheSinksLeavesNoSinkAndNoScriptingObject) {
    servicetest::failCall("RegisterCadInstance");
    HRESULT hr = connect();
    servicetest::failCall("RegisterCadInstance", false);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(object->state(), 1);
    EXPECT_GT(sinksLeft(), 0u);
    const int down = engineCallCount();
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_FALSE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());
    EXPECT_FALSE(TeskCadProxies::SE::SEEventManagerProxyC::Instance());
    // The instance was never announced, so it is not withdrawn.
    EXPECT_TRUE(engineCallsSince(down, {"Execute:UnregisterCadInstance"}).empty());
    // An environment after the failed road builds nothing.
    _bstr_t category(kAssemblyCategory);
    EXPECT_EQ(object->raw_OnConnectToEnvironment(category, app->environment(kAssemblyCategory)->dispatch(), -1), S_OK);
    EXPECT_TRUE(addIn->commandGroups().empty());
}

TEST_F(AddInObject, ButtonsComeInOneGroupPerParentWithTheTableFilled) {
    addAssemblyItems();
    ASSERT_EQ(connect(), S_OK);
    _bstr_t category(kDMAssemblyCategory);
    ASSERT_EQ(object->raw_OnConnectToEnvironment(category, app->environment(kDMAssemblyCategory)->dispatch(), -1),
              S_OK);
    const auto groups = journalOf(L"SetAddInInfoEx");
    ASSERT_EQ(groups.size(), 3u);
    const std::wstring menuName = groups[0].args[2].value;
    for (const auto& g : groups) {
        EXPECT_EQ(g.args[1].value, std::wstring(L"\"") + kDMAssemblyCategory + L"\"");
        EXPECT_EQ(g.args[2].value, menuName);  // the menu name as category name
        for (int i = 3; i < 7; ++i) EXPECT_EQ(g.args[size_t(i)].value, L"0");
    }
    // {Open}, then Tools {Insert, Drill}, then Fix {Bolt, Nut}; each text
    // carries the item's index in the whole list.
    EXPECT_EQ(groups[0].args[7].value, L"1");
    EXPECT_EQ(groups[1].args[7].value, L"2");
    EXPECT_NE(groups[1].args[8].value.find(L"CommandName2\\nDrill\\nDrill help\\nDrill\\n"), std::wstring::npos)
        << groups[1].args[8].value;
    EXPECT_EQ(groups[2].args[7].value, L"2");

    // One button per command, under the menu name and the group's name.
    const std::wstring menu = menuName.substr(1, menuName.size() - 2);
    const auto added = journalOf(L"AddCommandBarButton");
    ASSERT_EQ(added.size(), 5u);
    const wchar_t* bars[] = {L"", L"Tools", L"Tools", L"Fix", L"Fix"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(added[i].args[1].value, L"\"" + menu + L"\\n" + (*bars[i] ? bars[i] : menu) + L"\"")
            << testsupport::narrow(added[i].args[1].value);

    const auto& buttons = addIn->buttons();
    ASSERT_EQ(buttons.size(), 5u);
    const long ids[] = {32, 31, 33, 34, 35};
    const wchar_t* icons[] = {L"open.png", L"insert.png", L"drill.png", L"bolt.png", L"nut.png"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->label(), L"CommandBarButton " + std::to_wstring(ids[i]));
        EXPECT_EQ(buttons[i]->style(), 4);  // no ButtonStyle option
        EXPECT_EQ(buttons[i]->imageFile(), icons[i]);
    }
    for (const wchar_t* key : {L"Openasm", L"Insertasm", L"Drillasm", L"Boltasm", L"Nutasm"})
        EXPECT_EQ(object->commandIds().count(key), 1u) << testsupport::narrow(key);

    // Not the first time: no button, the table still filled; a part
    // environment's keys end in "part".
    _bstr_t weldment(kWeldmentCategory);
    ASSERT_EQ(object->raw_OnConnectToEnvironment(weldment, app->environment(kWeldmentCategory)->dispatch(), 0), S_OK);
    EXPECT_EQ(addIn->buttons().size(), 5u);
    EXPECT_EQ(journalOf(L"AddCommandBarButton").size(), 5u);
    EXPECT_EQ(object->commandIds().count(L"Weldpart"), 1u);
}

TEST_F(AddInObject, ModelChangedFiresOnceAfterTheActiveDocumentChangedItsVersion) {
    ASSERT_EQ(connect(), S_OK);
    auto event = object->modelChangedEvent();
    ASSERT_TRUE(event);
    answeringObjectC* subscriber = nullptr;
    mzComPtrT<mzIDispatch> held = answeringObjectC::make(&subscriber);
    event->AddSubscription(mzIDispatchC(held), mzComStringC("OnModelEvent"));

    // No document: nothing fires, nothing is kept.
    event->Enable();
    object->EVT_AfterActiveDocumentChange(mzComStringC(""));
    object->EVT_AfterCommandRun(1234);
    EXPECT_TRUE(subscriber->calls().empty());
    EXPECT_EQ(object->documentName(), L"");

    sestandin::seComPtrT<sestandin::seDocumentC> doc;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", doc), S_OK);
    doc->state().geometricVersion = 4;
    object->EVT_AfterActiveDocumentChange(mzComStringC(""));
    EXPECT_EQ(object->documentName(), doc->name());
    EXPECT_EQ(object->geometricVersion(), 4);

    doc->state().geometricVersion = 5;
    object->EVT_AfterCommandRun(1234);
    object->EVT_AfterCommandRun(1234);
    ASSERT_EQ(subscriber->calls().size(), 1u);
    mzIDispatchC data = TeskCadProxies::dispatchFromVariant(subscriber->calls()[0].values[0]);
    EXPECT_EQ(kindOf(data.invoke(mzComStringC("Item"), mzComStringC("EventName"))), "string:ModelChanged");

    // A disabled event sends nothing.
    event->Disable();
    doc->state().geometricVersion = 6;
    object->EVT_AfterCommandRun(1234);
    EXPECT_EQ(subscriber->calls().size(), 1u);
}

// While it lives, the first "ExecuteMenu" the catalog receives sends the
// command into the add-in again, as a button pressed while the first press
// runs; the catalog's call hook is put back when it goes.
class commandMeanwhileC {
public:
    commandMeanwhileC(sestandin::seAddInC* addIn, long commandId) {
        target = addIn;
        command = commandId;
        sent = 0;
        servicetest::setCallHook(&sendOnce);
    }
    ~commandMeanwhileC() {
        servicetest::setCallHook(nullptr);
        target = nullptr;
    }
    commandMeanwhileC(const commandMeanwhileC&) = delete;
    commandMeanwhileC& operator=(const commandMeanwhileC&) = delete;
    int sentCount() const { return sent; }

private:
    static void sendOnce(const char* operation) {
        if (std::strcmp(operation, "ExecuteMenu") != 0 || !target || sent) return;
        ++sent;
        target->fireCommand(command);
    }
    static inline sestandin::seAddInC* target = nullptr;
    static inline long command = 0;
    static inline int sent = 0;
};

// The command sent into the add-in's sink as Solid Edge sends it, with the
// n-th allocation inside the sink's call failing; whether the failure was
// reached.
struct failedCommandS {
    HRESULT hr = E_UNEXPECTED;
    bool fired = false;
};
failedCommandS commandFailing(sestandin::seAddInC* addIn, long commandId, int n) {
    failedCommandS out;
    addIn->events()->fire<fw::ISEAddInEvents>(fw::IID_ISEAddInEvents, L"OnCommand", {}, [&](fw::ISEAddInEvents* sink) {
        failingalloc::failureC failure(n);
        out.hr = sink->OnCommand(commandId);
        out.fired = failure.fired();
        return out.hr;
    });
    return out;
}

// The error box's calls of the catalog's dialog since the last clear: one
// line per box, " failed" when the catalog refused it.
linesT errorBoxes() { return servicetest::callLines({"ShowModal"}); }

// The command with each allocation inside its handler failing in turn, the
// error box shown or refused by the catalog: no exception leaves the sink,
// a command shown in the box answers S_OK, and the next command runs its
// menu item (the busy mark was cleared). Returns how many of the runs
// showed the box (or tried to).
int commandsWithEachAllocationFailing(sestandin::seAddInC* addIn, bool boxRefused) {
    // Traced, the handler and its menu item allocate their trace texts.
    servicetest::traceEverything();
    int boxed = 0;
    for (int n = 1; n <= 2000; ++n) {
        const std::string name = "allocation " + std::to_string(n) + " failing";
        servicetest::clearCalls();
        if (boxRefused) servicetest::failCall("ShowModal");
        failedCommandS failed;
        EXPECT_NO_THROW(failed = commandFailing(addIn, 36, n)) << name;
        servicetest::failCall("ShowModal", false);
        if (!failed.fired) return boxed;
        const linesT boxes = errorBoxes();
        EXPECT_LE(boxes.size(), 1u) << name;
        if (!boxes.empty()) {
            ++boxed;
            EXPECT_EQ(failed.hr, S_OK) << name << ": a command shown in the box";
            EXPECT_EQ(boxes[0].find(" failed") != std::string::npos, boxRefused) << name << ": " << boxes[0];
            if (!boxRefused) {
                const linesT box = servicetest::callLines({"SetProperty"});
                const std::string text =
                    "SetProperty(text|" + translateAddinString("Fehler in Quorvane Addin").toStdString() + ")";
                for (const std::string& line :
                     {text, std::string("SetProperty(dialogtype|ok)"), std::string("SetProperty(icontype|critical)")})
                    EXPECT_EQ(countOf(box, line), 1) << name << ": " << line;
            }
        }
        servicetest::clearCalls();
        EXPECT_TRUE(addIn->fireCommand(35).ok()) << name;
        EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:35)"})) << name;
    }
    ADD_FAILURE() << "the command's allocations never ended";
    return boxed;
}

TEST_F(AddInObject, ACommandRunsItsMenuItemOnceAndOneArrivingMeanwhileIsDropped) {
    ASSERT_EQ(connect(), S_OK);
    // Through the menu service, inside an API context.
    servicetest::clearCalls();
    EXPECT_TRUE(addIn->fireCommand(34).ok());
    EXPECT_EQ(servicetest::callLines({"activate", "ExecuteMenu", "Deactivate"}),
              (linesT{"activate()", "ExecuteMenu(int:34)", "Deactivate()"}));
    // A failing "ExecuteMenu" is shown; the command still answers S_OK.
    servicetest::clearCalls();
    servicetest::failCall("ExecuteMenu");
    sestandin::seFireResultS failed = addIn->fireCommand(34);
    servicetest::failCall("ExecuteMenu", false);
    ASSERT_EQ(failed.results.size(), 1u);
    EXPECT_EQ(failed.results[0], S_OK);
    EXPECT_EQ(servicetest::callLines({"showException"}).size(), 1u);

    // A command arriving while the menu item runs is dropped; the next one
    // runs again.
    servicetest::clearCalls();
    {
        commandMeanwhileC meanwhile(addIn, 35);
        EXPECT_TRUE(addIn->fireCommand(34).ok());
        EXPECT_EQ(meanwhile.sentCount(), 1) << "no command arrived while the item ran";
    }
    EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:34)"}));
    addIn->fireCommand(35);
    EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:34)", "ExecuteMenu(int:35)"}));
    // An exception out of the item: the add-in's error box through the
    // dialog manager, and the next command runs again.
    EXPECT_GT(commandsWithEachAllocationFailing(addIn, false), 0) << "no failure reached the error box";
}

TEST_F(AddInObject, ACommandWhoseErrorBoxIsRefusedStillReturnsAndTheNextCommandRuns) {
    ASSERT_EQ(connect(), S_OK);
    // The item throws, and the catalog refuses the box that would show it.
    EXPECT_GT(commandsWithEachAllocationFailing(addIn, true), 0) << "no failure reached the error box";
}

// The two sinks that show their handler's failure in the error box, with the
// handler breaking off (the first allocation inside the call fails) and the
// box shown or refused by the catalog: the close still answers S_OK, the
// place-part event E_NOTIMPL with both texts null and the placement still
// pending; nothing leaves either sink, and the next call answers as usual.
// Whichever allocation of the place-part event fails, it answers with both
// texts or with none, also when one was written before the failure.
TEST_F(AddInObject, AHandlerThatThrowsIsShownItsSinkStillAnswersAndTheNextCallWorks) {
    ASSERT_EQ(connect(), S_OK);
    servicetest::traceEverything();
    const std::wstring file =
        testsupport::scratchDir(L"addin-handlers-" + std::to_wstring(GetCurrentProcessId())) + L"\\nut.par";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::wstring quoted = L"\"" + file + L"\"";
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);

    struct answerS {
        HRESULT hr;
        std::wstring texts;  // the place-part event's two out texts
    };
    // The allocation of the sink call that fails (0: none).
    int failing = 0;
    bool fired = false;
    auto callFailing = [&](const std::function<HRESULT()>& call) {
        if (!failing) return call();
        failingalloc::failureC failure(failing);
        HRESULT hr = call();
        fired = failure.fired();
        return hr;
    };
    // Method 11 of the application events and method 5 of the file events,
    // at their vtable positions.
    auto closeDocument = [&]() -> answerS {
        std::vector<HRESULT> answers;
        app->fire<IUnknown>(fw::IID_ISEApplicationEvents, L"by position", {}, [&](IUnknown* sink) {
            answers.push_back(callFailing([&] { return sinkcall::atPosition(sink, 13, part->dispatch()); }));
            return answers.back();
        });
        return {answers.size() == 1 ? answers[0] : E_UNEXPECTED, L""};
    };
    auto placePart = [&]() -> answerS {
        sinkcall::outArgsC out;
        std::vector<HRESULT> answers;
        app->fire<IUnknown>(fw::IID_ISEFileUIEvents, L"by position", {}, [&](IUnknown* sink) {
            answers.push_back(callFailing([&] { return sinkcall::atPosition(sink, 7, &out.texts[0], &out.texts[1]); }));
            return answers.back();
        });
        return {answers.size() == 1 ? answers[0] : E_UNEXPECTED, out.describe(2, 0)};
    };
    struct caseS {
        const char* handler;
        std::function<answerS()> call;
        answerS failed;
        answerS working;
    };
    const caseS cases[] = {
        {"EVT_BeforeDocumentClose", closeDocument, {S_OK, L""}, {S_OK, L""}},
        {"EVT_OnPlacePartUI", placePart, {E_NOTIMPL, L"null, null"}, {S_OK, quoted + L", " + quoted}},
    };
    for (const caseS& c : cases) {
        for (bool boxRefused : {false, true}) {
            const std::string name = std::string(c.handler) + (boxRefused ? " / the box is refused" : " / the box is shown");
            pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());
            servicetest::clearCalls();
            if (boxRefused) servicetest::failCall("ShowModal");
            failing = 1;
            fired = false;
            answerS failed{};
            EXPECT_NO_THROW(failed = c.call()) << name;
            failing = 0;
            servicetest::failCall("ShowModal", false);
            EXPECT_TRUE(fired) << name << ": nothing inside the sink allocated";
            EXPECT_EQ(failed.hr, c.failed.hr) << name;
            EXPECT_EQ(failed.texts, c.failed.texts) << name;
            const linesT boxes = errorBoxes();
            ASSERT_EQ(boxes.size(), 1u) << name;
            EXPECT_EQ(boxes[0].find(" failed") != std::string::npos, boxRefused) << name << ": " << boxes[0];
            EXPECT_FALSE(pendingPlacement.fileName.isEmpty()) << name << ": the placement is still pending";

            servicetest::clearCalls();
            answerS working = c.call();
            EXPECT_EQ(working.hr, c.working.hr) << name;
            EXPECT_EQ(working.texts, c.working.texts) << name;
            EXPECT_TRUE(errorBoxes().empty()) << name << ": a box without a failure";
        }
    }

    pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());
    answerS last{};
    // Each allocation inside the sink call failing in turn, until a call
    // makes no allocation that fails.
    int broken = 0;
    for (failing = 1; failing <= 20000; ++failing) {
        fired = false;
        last = placePart();
        if (!fired) break;
        ++broken;
        const std::string name = "place part, allocation " + std::to_string(failing) + " failing";
        if (last.hr == S_OK) {
            EXPECT_EQ(last.texts, quoted + L", " + quoted) << name;
            pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());  // taken: pending again
        } else {
            EXPECT_EQ(last.hr, E_NOTIMPL) << name;
            EXPECT_EQ(last.texts, L"null, null") << name;
            EXPECT_FALSE(pendingPlacement.fileName.isEmpty()) << name << ": the placement is still pending";
        }
    }
    failing = 0;
    EXPECT_GT(broken, 1);
    EXPECT_EQ(last.hr, S_OK);
    EXPECT_EQ(last.texts, quoted + L", " + quoted);
    pendingPlacement.fileName = mzComStringC("");
}

TEST_F(AddInObject, TheContextMenuOffersTheContextItemsThatHaveCommandIds) {
    auto add = enginetest::standInExport<void (*)(const wchar_t*, const wchar_t*, const wchar_t*, int, const wchar_t*,
                                                  const wchar_t*)>("tcTestMenuAddItemEx");
    ASSERT_TRUE(add);
    addAssemblyItems();
    add(L"asm,context", L"Nut", L"", 50, L"", L"");
    add(L"asm,context", L"Unbuilt", L"", 51, L"", L"");  // no button, so no command id
    add(L"asm,context", L"Open", L"", 52, L"", L"");
    add(L"part,context", L"Weld", L"", 53, L"", L"");
    ASSERT_EQ(connect(), S_OK);
    for (const wchar_t* category : {kDMAssemblyCategory, kWeldmentCategory}) {
        _bstr_t c(category);
        ASSERT_EQ(object->raw_OnConnectToEnvironment(c, app->environment(category)->dispatch(), -1), S_OK);
    }
    const std::wstring nut = std::to_wstring(object->commandIds().at(L"Nutasm"));
    const std::wstring open = std::to_wstring(object->commandIds().at(L"Openasm"));
    const std::wstring weld = std::to_wstring(object->commandIds().at(L"Weldpart"));

    sestandin::seComPtrT<sestandin::seDocumentC> assembly;
    ASSERT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", assembly), S_OK);
    std::wstring outcome;
    ASSERT_TRUE(app->fireEvent(L"BuildMenu", {kDMAssemblyCategory, L"1100034230"}, outcome));
    EXPECT_NE(outcome.find(L"Nut"), std::wstring::npos) << testsupport::narrow(outcome);
    EXPECT_LT(outcome.find(L"Nut"), outcome.find(L"Open")) << testsupport::narrow(outcome);
    EXPECT_EQ(outcome.find(L"Unbuilt"), std::wstring::npos) << testsupport::narrow(outcome);
    EXPECT_EQ(outcome.find(L"Weld"), std::wstring::npos) << testsupport::narrow(outcome);
    EXPECT_LT(outcome.find(nut), outcome.find(open, outcome.find(nut) + 1)) << testsupport::narrow(outcome);

    // Another located type: S_OK, the lists untouched.
    ASSERT_TRUE(app->fireEvent(L"BuildMenu", {kDMAssemblyCategory, L"1100034231"}, outcome));
    EXPECT_EQ(outcome, L"BuildMenu: 1 sink: S_OK") << testsupport::narrow(outcome);

    // A part document offers the part's context items.
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    ASSERT_TRUE(app->fireEvent(L"BuildMenu", {kWeldmentCategory, L"1100034230"}, outcome));
    EXPECT_NE(outcome.find(L"Weld"), std::wstring::npos) << testsupport::narrow(outcome);
    EXPECT_NE(outcome.find(weld), std::wstring::npos) << testsupport::narrow(outcome);
    EXPECT_EQ(outcome.find(L"Nut"), std::wstring::npos) << testsupport::narrow(outcome);
}

TEST_F(AddInObject, AFailingAddInQueryEndsTheConnectionWithItsResult) {
    failMember(L"AddIn", L"QueryInterface", E_NOINTERFACE);
    HRESULT hr = connect();
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(hr, E_NOINTERFACE);
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_FALSE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());
}

TEST_F(AddInObject, TheButtonStyleOptionGoesToEveryButton) {
    servicetest::writeConfiguration(L"velarix", "[UI]\nButtonStyle=2\n");
    addAssemblyItems();
    ASSERT_EQ(connect(), S_OK);
    _bstr_t category(kDMAssemblyCategory);
    ASSERT_EQ(object->raw_OnConnectToEnvironment(category, app->environment(kDMAssemblyCategory)->dispatch(), -1), S_OK);
    servicetest::writeConfiguration(L"velarix", "");
    const auto& buttons = addIn->buttons();
    ASSERT_EQ(buttons.size(), 5u);
    for (const auto& b : buttons) EXPECT_EQ(b->style(), 2) << testsupport::narrow(b->label());

    // The three groups share the menu name, so the host keeps one group
    // with all five commands, each of which the add-in runs.
    ASSERT_EQ(addIn->commandGroups().size(), 1u);
    EXPECT_EQ(addIn->commandGroups()[0].commands.size(), 5u);
    for (const wchar_t* key : {L"Openasm", L"Insertasm", L"Drillasm", L"Boltasm", L"Nutasm"}) {
        const long id = object->commandIds().at(key);
        EXPECT_TRUE(addIn->hasCommand(id)) << testsupport::narrow(key);
        servicetest::clearCalls();
        addIn->fireCommand(id);
        EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:" + std::to_string(id) + ")"}))
            << testsupport::narrow(key);
    }
}

// The server's entry points with an allocation failing inside them: the
// check both libraries share, with this library's records.
// The registration's entries record on the debugger output, the others
// through the catalog's log; the registration makes no string of the core
// library, not even for its record.
TEST(AddInModule, EachServerEntryWithAFailingAllocationAnswersAFailureAndNoObject) {
    OleInitialize(nullptr);
    servicetest::traceEverything();
    serverentrytest::debugOutputC output;
    using stringsMadeF = int (*)();
    const stringsMadeF stringsMade = enginetest::standInExport<stringsMadeF>("tcTestStringsMade");
    ASSERT_TRUE(stringsMade) << "the core library counts the strings it makes";
    const bool perUser = ATL::AtlModule().perUser;
    serverentrytest::libraryS velarixEntries{
        "velarix",
        &velarixGetClassObject,
        CLSID_SEAddIn,
        fw::IID_ISolidEdgeAddIn,
        &velarixRegisterServer,
        &velarixUnregisterServer,
        &velarixInstall,
        [&] {
            std::vector<std::string> records;
            for (const std::string& line : enginetest::logLines())
                if (line.rfind("40000 ", 0) == 0) records.push_back(line);
            for (const std::string& line : output.lines())
                if (line.rfind("velarix: ", 0) == 0) records.push_back(line);
            return records;
        },
        [&] {
            enginetest::clearLog();
            output.clear();
        },
        [](const std::string& entry) {
            const bool registration = entry.rfind("Dll", 0) == 0 && entry != "DllGetClassObject";
            return (registration ? "velarix: exception in " : "40000 exception in ") + entry + ": out of memory";
        },
        // The registry script's keys and the type library's.
        {L"AppID\\{ED5D5D50-C987-479F-AE1A-67C08C121E23}", L"AppID\\velarix.DLL", L"VelarixTesk.Addin",
         L"TypeLib\\{2CB4BD4A-64BF-46E4-A5C1-98D58F5F6FAB}"},
        {},
        stringsMade,
    };
    serverentrytest::checkEntriesWithFailingAllocations(velarixEntries);
    ATL::AtlModule().perUser = perUser;
    OleUninitialize();
}

// The test program is a module without the add-in's registry script: its
// registration fails as a library built without its resources would. The
// per-machine entry that the undo takes away (the add-in's Solid Edge
// category) stands in the registry before each call and is put back as it
// was by the guard.
TEST(AddInModule, AFailingModuleRegistrationIsReturnedAndInstallUndoesWhatWasWritten) {
    ASSERT_EQ(FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), L"REGISTRY"), nullptr)
        << "the test program carries a registry script";
    wchar_t classText[40] = {0};
    ASSERT_GT(StringFromGUID2(CLSID_SEAddIn, classText, 40), 0);
    const std::wstring classKey = std::wstring(L"CLSID\\") + classText;
    const std::wstring category = classKey + L"\\Implemented Categories\\{26B1D2D1-2B03-11D2-B589-080036E8B802}";
    registrytest::keysAwayC away(HKEY_CLASSES_ROOT, {classKey});
    struct perMachineC {
        const bool perUser = ATL::AtlModule().perUser;
        perMachineC() { ATL::AtlModule().perUser = false; }
        ~perMachineC() { ATL::AtlModule().perUser = perUser; }
    } perMachine;
    auto plantCategory = [&] {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, category.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    // The registration alone answers its failure and takes nothing away.
    plantCategory();
    EXPECT_EQ(velarixRegisterServer(), missing);
    EXPECT_TRUE(registrytest::exists(HKEY_CLASSES_ROOT, category)) << "the registration unregistered";
    // The installation answers the registration's failure and unregisters.
    plantCategory();
    EXPECT_EQ(velarixInstall(TRUE, L"users"), missing);
    EXPECT_FALSE(registrytest::exists(HKEY_CLASSES_ROOT, category)) << "the failed installation was not undone";
    EXPECT_FALSE(registrytest::exists(HKEY_CLASSES_ROOT, classKey));
}

}  // namespace
