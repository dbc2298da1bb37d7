// The application guards, the status text, the mouse placement prompt, the
// message pump, the assembly environment test and the application the
// builders attach to.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "applicationFlagOff.h"
#include "draftTestSupport.h"
#include "dragCanceller.h"
#include "raceTestHelpers.h"
#include "seApplicationUtils.h"
#include "seDrop.h"
#include "seToolsFixture.h"

using namespace setoolstest;

namespace {

// The fixture's flag reads a boolean application property by dispatch id and converts the answer
// with seCom::toBool; setFlag writes one as a VARIANT boolean. The guard tests below use both to
// set a starting value and to check what the guards leave behind.
class ApplicationUtils : public toolsFixtureC {
protected:
    bool flag(DISPID id) { return seCom::toBool(seCom::get(application(), id)); }
    void setFlag(DISPID id, bool v) { seCom::put(application(), id, seCom::vbool(v)); }
};

}  // namespace

TEST_F(ApplicationUtils, NestedGuardsLeaveTheAlertsAsTheyWereAndANullApplicationIsNotCalled) {
    // Both starting values are run, so a guard that put back a fixed value rather than the one it
    // found would fail in one of the two rounds.
    for (bool before : {true, false}) {
        setFlag(did::application::DisplayAlerts, before);
        {
            applicationFlagGuardC outer(false, seCom::dispatchPtrT(application()));
            EXPECT_FALSE(flag(did::application::DisplayAlerts));
            {
                // The inner guard is built inside the outer one's scope, so it is destroyed first.
                // After it ends, DisplayAlerts must be the outer guard's false, not the value from
                // before both.
                applicationFlagGuardC inner(true, seCom::dispatchPtrT(application()));
                EXPECT_TRUE(flag(did::application::DisplayAlerts));
            }
            EXPECT_FALSE(flag(did::application::DisplayAlerts));
        }
        EXPECT_EQ(flag(did::application::DisplayAlerts), before);
    }
    // The journal is cleared here so that only calls made by the two guards with an empty dispatch
    // pointer could show up; the empty check below proves neither guard calls anything.
    clearJournal();
    { applicationFlagGuardC none(false, seCom::dispatchPtrT()); }
    { applicationFlag44GuardC none{seCom::dispatchPtrT()}; }
    EXPECT_TRUE(calls().empty());
}

// applicationFlag44GuardC turns ScreenUpdating off while it lives and puts back the value it read.
// The second part makes that read fail: the journal then holds only the failed get with no put,
// and the flag keeps its true.
TEST_F(ApplicationUtils, TheScreenGuardRestoresWhatItReadAndNothingWhenTheReadFailed) {
    setFlag(did::application::ScreenUpdating, true);
    {
        applicationFlag44GuardC guard{seCom::dispatchPtrT(application())};
        EXPECT_FALSE(flag(did::application::ScreenUpdating));
    }
    EXPECT_TRUE(flag(did::application::ScreenUpdating));

    // From here on the ScreenUpdating read fails with E_FAIL, so the guard has no value to
    // restore.
    fail(L"Application", L"ScreenUpdating", E_FAIL, 1);
    clearJournal();
    { applicationFlag44GuardC guard{seCom::dispatchPtrT(application())}; }
    EXPECT_EQ(calls(), std::vector<std::wstring>{L"ScreenUpdating get()"});
    EXPECT_TRUE(flag(did::application::ScreenUpdating));
}

TEST_F(ApplicationUtils, TheInteractiveGuardPutsFalseThenTrueAndNeedsAnApplication) {
    setFlag(did::application::Interactive, false);
    clearJournal();
    {
        // setApplicationFlagOff writes false through the guard. The guard's destructor then writes
        // true whatever Interactive held before, which is why the test starts from false.
        applicationFlagOffGuardC guard;
        setApplicationFlagOff(guard, application());
        EXPECT_FALSE(flag(did::application::Interactive));
    }
    EXPECT_TRUE(flag(did::application::Interactive));  // true, not the earlier false
    applicationFlagOffGuardC guard;
    try {
        // A null application makes setApplicationFlagOff raise a _com_error with E_POINTER instead
        // of returning quietly.
        setApplicationFlagOff(guard, nullptr);
        FAIL() << "no error for a missing application";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// setStatusText first lets the application idle, then writes StatusBar, and answers S_OK. A
// refused StatusBar write and a null application each raise rather than returning an error code.
TEST_F(ApplicationUtils, StatusTextIdlesThenWritesAndAFailedWriteRaises) {
    clearJournal();
    EXPECT_EQ(setStatusText(application(), mzComStringC("Pick a face")), S_OK);
    // calls({L"Application"}) keeps only the Application entries, so this checks that DoIdle comes
    // before the StatusBar put.
    EXPECT_EQ(calls({L"Application"}),
              (std::vector<std::wstring>{L"DoIdle method()", L"StatusBar put(\"Pick a face\")"}));
    EXPECT_EQ(app->statusText(), L"Pick a face");

    fail(L"Application", L"StatusBar", E_ACCESSDENIED);
    EXPECT_THROW(setStatusText(application(), mzComStringC("x")), _com_error);
    EXPECT_THROW(setStatusText(nullptr, mzComStringC("x")), _com_error);
}

// placeFileByMouse shows a translated prompt in the status bar and starts a mouse drag of the
// file. With the drag cancelled and nothing dropped, it answers 0.
TEST_F(ApplicationUtils, TheMousePlacementPromptsAndADragWithoutADropAnswersZero) {
    std::wstring file = testsupport::scratchDir(L"secomtools-place") + L"\\bolt.par";
    clearJournal();
    int result = -1;
    {
        sestandin::pointerTurnC turn;
        dragCancellerS canceller;
        // The canceller gets a thread of its own because placeFileByMouse does not return to this
        // thread while the drag is running.
        HANDLE thread = CreateThread(nullptr, 0, dragCancellerS::run, &canceller, 0, nullptr);
        ASSERT_TRUE(thread);
        result = placeFileByMouse(application(), mzComStringC(testsupport::narrow(file).c_str()));
        // done is set only after placeFileByMouse has returned. The wait is bounded at 15 s before
        // the handle is closed.
        canceller.done = true;
        WaitForSingleObject(thread, 15000);
        CloseHandle(thread);
    }
    EXPECT_EQ(result, 0);
    // The prompt is compared through translateAddinString, so the expected status text matches
    // whatever translation is active.
    mzComStringC prompt = translateAddinString("Dokument mit der Maus platzieren");
    EXPECT_EQ(calls({L"Application"}),
              (std::vector<std::wstring>{L"DoIdle method()", L"StatusBar put(\"" + widen(prompt.toStdString()) + L"\")"}));
    EXPECT_EQ(app->statusText(), widen(prompt.toStdString()));

    // Without an application nothing is called and no drag starts.
    clearJournal();
    // A null application raises, and so does a refused StatusBar write on a real application; both
    // happen before any drag could start.
    EXPECT_THROW(placeFileByMouse(nullptr, mzComStringC("C:\\x.par")), _com_error);
    fail(L"Application", L"StatusBar", E_ACCESSDENIED);
    EXPECT_THROW(placeFileByMouse(application(), mzComStringC("C:\\x.par")), _com_error);
}

// isAssemblyEnvironment matches the two names exactly: a lower-case first letter, a trailing
// space, an empty name and "Part" all answer false.
TEST_F(ApplicationUtils, OnlyTheTwoAssemblyEnvironmentNamesCount) {
    struct caseS {
        const char* name;
        bool assembly;
    } cases[] = {{"Assembly", true}, {"DMAssembly", true}, {"assembly", false},
                 {"Part", false},    {"", false},          {"DMAssembly ", false}};
    for (const auto& c : cases) EXPECT_EQ(isAssemblyEnvironment(mzComStringC(c.name)), c.assembly) << c.name;
}

namespace {

// The messages of WM_APP and above that reached the test window, in order.
std::vector<UINT> delivered;
// Only messages from WM_APP upward are recorded, so the system messages that window creation sends
// never reach delivered. Every message still goes on to DefWindowProcW.
LRESULT CALLBACK recordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m >= WM_APP) delivered.push_back(m);
    return DefWindowProcW(w, m, wp, lp);
}

// Runs the body on a thread of its own that holds a message-only window of
// the recording procedure, after pumping what the window's creation left.
// False when no window was made. A thread that has not ended within 30 s (a
// pump that kept waiting on an empty queue) would go on with the caller's
// locals that the body holds, so the test program fails and ends then.
bool onWindowThread(std::function<void(HWND)> body) {
    struct threadS {
        std::function<void(HWND)> body;
        bool windowMade = false;
        static DWORD WINAPI run(void* p) {
            auto* self = static_cast<threadS*>(p);
            WNDCLASSW wc = {};
            wc.lpfnWndProc = recordingProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"pumpTestWindow";
            // The result of RegisterClassW is ignored. When onWindowThread runs again in the same
            // process, the class already exists and registration fails, but CreateWindowExW still
            // finds the class under its name.
            RegisterClassW(&wc);
            // HWND_MESSAGE makes a message-only window: it receives posted messages and is never
            // shown.
            HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, wc.hInstance,
                                     nullptr);
            self->windowMade = w != nullptr;
            if (!w) return 1;
            // Pumping here and then clearing delivered leaves the body with an empty queue and an
            // empty record, so it sees only what it posts itself.
            pumpMessages();
            delivered.clear();
            self->body(w);
            DestroyWindow(w);
            return 0;
        }
    };
    // The state lives on the heap and is freed only after the thread has ended, or when the thread
    // never started, because the thread reads body and writes windowMade.
    auto* state = new threadS{std::move(body)};
    HANDLE thread = CreateThread(nullptr, 0, &threadS::run, state, 0, nullptr);
    if (!thread) {
        delete state;
        return false;
    }
    if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0)
        racetest::failAndEnd("the window thread did not end within 30 s: the pump kept waiting");
    CloseHandle(thread);
    std::unique_ptr<threadS> owned(state);
    return owned->windowMade;
}

// What the thread's queue holds, removed in order: "quit <code>" for a
// WM_QUIT, "app+<n>" for a posted message of WM_APP and above.
std::vector<std::string> drainQueue() {
    // The loop stops at eight entries, so a queue that keeps refilling cannot keep the drain going
    // forever. Messages below WM_APP other than WM_QUIT are removed but not listed.
    std::vector<std::string> left;
    MSG msg;
    while (left.size() < 8 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            left.push_back("quit " + std::to_string(msg.wParam));
        else if (msg.message >= WM_APP)
            left.push_back("app+" + std::to_string(msg.message - WM_APP));
    }
    return left;
}

}  // namespace

TEST_F(ApplicationUtils, ThePumpDeliversWaitingMessagesAndReturnsOnAnEmptyQueue) {
    std::vector<UINT> deliveredAfterPump;
    // left starts as "not run", so if the body never ran the empty check below fails instead of
    // passing by default.
    std::vector<std::string> left = {"not run"};
    ASSERT_TRUE(onWindowThread([&](HWND w) {
        // Three posts of WM_APP + 7 must all be dispatched by a single pumpMessages call.
        for (int i = 0; i < 3; ++i) PostMessageW(w, WM_APP + 7, 0, 0);
        pumpMessages();
        deliveredAfterPump = delivered;
        // The second pump returns on an empty queue; a pump that waited instead would hit the 30 s
        // limit in onWindowThread.
        pumpMessages();  // the queue is empty now
        left = drainQueue();
    })) << "no window was made";
    EXPECT_EQ(deliveredAfterPump, std::vector<UINT>(3, WM_APP + 7));
    EXPECT_TRUE(left.empty());
}

// A WM_QUIT from PostQuitMessage is retrieved only once no posted messages remain, so the pump
// dispatches both messages and the quit follows with code 7. A WM_QUIT posted between the two
// stops the pump there: WM_APP + 2 stays queued, and the quit with code 7 is still retrieved after
// it.
TEST(MessagePump, AQuitMetWhilePumpingIsLeftForTheThreadsLoopWithItsCode) {
    struct caseS {
        const char* name;
        bool quitInOrder;  // posted like any message between the two; else PostQuitMessage after both
        std::vector<UINT> dispatched;        // what the pump dispatched
        std::vector<std::string> leftAfter;  // what the queue holds afterwards
    };
    const caseS cases[] = {
        {"PostQuitMessage", false, {WM_APP + 1, WM_APP + 2}, {"quit 7"}},
        {"WM_QUIT between two messages", true, {WM_APP + 1}, {"app+2", "quit 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a thread of its own: the quit ends that thread's loop only.
        std::vector<UINT> dispatched;
        std::vector<std::string> left;
        ASSERT_TRUE(onWindowThread([&](HWND w) {
            PostMessageW(w, WM_APP + 1, 0, 0);
            // PostThreadMessageW queues WM_QUIT in order among the posted messages, with 7 as its
            // wParam.
            if (c.quitInOrder) PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 7, 0);
            PostMessageW(w, WM_APP + 2, 0, 0);
            if (!c.quitInOrder) PostQuitMessage(7);
            pumpMessages();
            dispatched = delivered;
            left = drainQueue();
        })) << "no window was made";
        EXPECT_EQ(dispatched, c.dispatched);
        EXPECT_EQ(left, c.leftAfter);
    }
}

TEST_F(ApplicationUtils, TheConnectedApplicationComesBeforeTheRunningObjectTable) {
    // Another CAD application registered first: the table answers it.
    sestandin::seComPtrT<sestandin::seApplicationC> other = sestandin::makeObject<sestandin::seApplicationC>();
    struct registeredS {
        IDispatch* own;
        IDispatch* other;
        // The members are initialised in declaration order after own and other are set from the
        // braces, so other is registered in the running object table before own.
        DWORD otherCookie = registerRunningApplication(other);
        DWORD ownCookie = registerRunningApplication(own);
        // The destructor drops both connections and revokes whichever registrations succeeded, so
        // later tests find neither application.
        ~registeredS() {
            forgetConnectedApplication(own);
            forgetConnectedApplication(other);
            if (ownCookie) RevokeActiveObject(ownCookie, nullptr);
            if (otherCookie) RevokeActiveObject(otherCookie, nullptr);
        }
    } registered{application(), other->dispatch()};
    ASSERT_NE(registered.otherCookie, 0u);
    ASSERT_TRUE(seCom::sameObject(runningApplication(), other->dispatch()))
        << "the running object table answers the one registered later";

    struct stepS {
        const char* step;
        void (*act)(IDispatch* own, IDispatch* other);
        bool answersOwn;
    };
    // Each step acts on the state the previous one left. Forgetting another application keeps own
    // connected, and forgetting own falls back to the table's answer, other. Connecting null also
    // falls back to it.
    const stepS steps[] = {
        {"connected", [](IDispatch* own, IDispatch*) { setConnectedApplication(own); }, true},
        {"another one forgotten", [](IDispatch*, IDispatch* o) { forgetConnectedApplication(o); }, true},
        {"disconnected", [](IDispatch* own, IDispatch*) { forgetConnectedApplication(own); }, false},
        {"connected again", [](IDispatch* own, IDispatch*) { setConnectedApplication(own); }, true},
        {"set to none", [](IDispatch*, IDispatch*) { setConnectedApplication(nullptr); }, false},
    };
    for (const auto& s : steps) {
        s.act(application(), other->dispatch());
        IDispatch* expected = s.answersOwn ? application() : other->dispatch();
        EXPECT_TRUE(seCom::sameObject(runningApplication(), expected)) << s.step;
    }
}
