// The application guards, the status text, the mouse placement prompt, the
// message pump and the assembly environment test.

#include <memory>

#include <gtest/gtest.h>

#include "applicationFlagOff.h"
#include "dragCanceller.h"
#include "seApplicationUtils.h"
#include "seDrop.h"
#include "seToolsFixture.h"

using namespace setoolstest;

namespace {

class ApplicationUtils : public toolsFixtureC {
protected:
    bool flag(DISPID id) { return seCom::toBool(seCom::get(application(), id)); }
    void setFlag(DISPID id, bool v) { seCom::put(application(), id, seCom::vbool(v)); }
};

}  // namespace

TEST_F(ApplicationUtils, NestedGuardsLeaveTheAlertsAsTheyWereAndANullApplicationIsNotCalled) {
    for (bool before : {true, false}) {
        setFlag(did::application::DisplayAlerts, before);
        {
            applicationFlagGuardC outer(false, seCom::dispatchPtrT(application()));
            EXPECT_FALSE(flag(did::application::DisplayAlerts));
            {
                applicationFlagGuardC inner(true, seCom::dispatchPtrT(application()));
                EXPECT_TRUE(flag(did::application::DisplayAlerts));
            }
            EXPECT_FALSE(flag(did::application::DisplayAlerts));
        }
        EXPECT_EQ(flag(did::application::DisplayAlerts), before);
    }
    clearJournal();
    { applicationFlagGuardC none(false, seCom::dispatchPtrT()); }
    { applicationFlag44GuardC none{seCom::dispatchPtrT()}; }
    EXPECT_TRUE(calls().empty());
}

TEST_F(ApplicationUtils, TheScreenGuardRestoresWhatItReadAndNothingWhenTheReadFailed) {
    setFlag(did::application::ScreenUpdating, true);
    {
        applicationFlag44GuardC guard{seCom::dispatchPtrT(application())};
        EXPECT_FALSE(flag(did::application::ScreenUpdating));
    }
    EXPECT_TRUE(flag(did::application::ScreenUpdating));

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
        applicationFlagOffGuardC guard;
        setApplicationFlagOff(guard, application());
        EXPECT_FALSE(flag(did::application::Interactive));
    }
    EXPECT_TRUE(flag(did::application::Interactive));  // true, not the earlier false
    applicationFlagOffGuardC guard;
    try {
        setApplicationFlagOff(guard, nullptr);
        FAIL() << "no error for a missing application";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST_F(ApplicationUtils, StatusTextIdlesThenWritesAndAFailedWriteRaises) {
    clearJournal();
    EXPECT_EQ(setStatusText(application(), mzComStringC("Pick a face")), S_OK);
    EXPECT_EQ(calls({L"Application"}),
              (std::vector<std::wstring>{L"DoIdle method()", L"StatusBar put(\"Pick a face\")"}));
    EXPECT_EQ(app->statusText(), L"Pick a face");

    fail(L"Application", L"StatusBar", E_ACCESSDENIED);
    EXPECT_THROW(setStatusText(application(), mzComStringC("x")), _com_error);
    EXPECT_THROW(setStatusText(nullptr, mzComStringC("x")), _com_error);
}

TEST_F(ApplicationUtils, TheMousePlacementPromptsAndADragWithoutADropAnswersZero) {
    std::wstring file = testsupport::scratchDir(L"secomtools-place") + L"\\bolt.par";
    clearJournal();
    int result = -1;
    {
        sestandin::pointerTurnC turn;
        dragCancellerS canceller;
        HANDLE thread = CreateThread(nullptr, 0, dragCancellerS::run, &canceller, 0, nullptr);
        ASSERT_TRUE(thread);
        result = placeFileByMouse(application(), mzComStringC(testsupport::narrow(file).c_str()));
        canceller.done = true;
        WaitForSingleObject(thread, 15000);
        CloseHandle(thread);
    }
    EXPECT_EQ(result, 0);
    mzComStringC prompt = translateAddinString("Dokument mit der Maus platzieren");
    EXPECT_EQ(calls({L"Application"}),
              (std::vector<std::wstring>{L"DoIdle method()", L"StatusBar put(\"" + widen(prompt.toStdString()) + L"\")"}));
    EXPECT_EQ(app->statusText(), widen(prompt.toStdString()));

    // Without an application nothing is called and no drag starts.
    clearJournal();
    EXPECT_THROW(placeFileByMouse(nullptr, mzComStringC("C:\\x.par")), _com_error);
    fail(L"Application", L"StatusBar", E_ACCESSDENIED);
    EXPECT_THROW(placeFileByMouse(application(), mzComStringC("C:\\x.par")), _com_error);
}

TEST_F(ApplicationUtils, OnlyTheTwoAssemblyEnvironmentNamesCount) {
    struct caseS {
        const char* name;
        bool assembly;
    } cases[] = {{"Assembly", true}, {"DMAssembly", true}, {"assembly", false},
                 {"Part", false},    {"", false},          {"DMAssembly ", false}};
    for (const auto& c : cases) EXPECT_EQ(isAssemblyEnvironment(mzComStringC(c.name)), c.assembly) << c.name;
}

namespace {
int delivered = 0;
LRESULT CALLBACK countingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP + 7) ++delivered;
    return DefWindowProcW(w, m, wp, lp);
}
}  // namespace

TEST_F(ApplicationUtils, ThePumpDeliversWaitingMessagesAndReturnsOnAnEmptyQueue) {
    // On a thread of its own, which the test waits for: a pump that kept
    // waiting on the empty queue would never let that thread end.
    struct pumpingS {
        int deliveredAfterPump = -1;
        bool queueEmptyAtTheEnd = false;
        bool windowMade = false;
        static DWORD WINAPI run(void* p) {
            auto* self = static_cast<pumpingS*>(p);
            WNDCLASSW wc = {};
            wc.lpfnWndProc = countingProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"pumpTestWindow";
            RegisterClassW(&wc);
            HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, wc.hInstance,
                                     nullptr);
            self->windowMade = w != nullptr;
            if (!w) return 1;
            pumpMessages();  // whatever the window's creation left
            delivered = 0;
            for (int i = 0; i < 3; ++i) PostMessageW(w, WM_APP + 7, 0, 0);
            pumpMessages();
            self->deliveredAfterPump = delivered;
            pumpMessages();  // the queue is empty now
            MSG msg;
            self->queueEmptyAtTheEnd = !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            DestroyWindow(w);
            return 0;
        }
    };
    // Left to a thread that does not end (the case fails then).
    auto* state = new pumpingS();
    HANDLE thread = CreateThread(nullptr, 0, &pumpingS::run, state, 0, nullptr);
    ASSERT_TRUE(thread);
    const DWORD ended = WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    ASSERT_EQ(ended, DWORD(WAIT_OBJECT_0)) << "the pump did not return on an empty queue";
    std::unique_ptr<pumpingS> owned(state);
    const pumpingS& pumping = *owned;
    ASSERT_TRUE(pumping.windowMade);
    EXPECT_EQ(pumping.deliveredAfterPump, 3);
    EXPECT_TRUE(pumping.queueEmptyAtTheEnd);
}
