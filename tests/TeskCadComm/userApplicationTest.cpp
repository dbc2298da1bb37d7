// The announcement of the user application to the engine's service
// framework, the start-up window shown meanwhile (a real window: these tests
// run on the X display of the test session), the framework's loops and the
// reduced announcement.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "cadApplicationProxy.h"
#include "serviceTestHelpers.h"
#include "splashWindow.h"

using namespace enginetest;
using namespace servicetest;
using TeskCadComm::setUserApplication;

namespace {

typedef std::vector<std::string> linesT;

// The start-up window of this thread: a visible pop-up push button.
HWND findSplash() {
    // Walks the windows of the calling thread and stops at the first visible pop-up of the button
    // class, with the class name compared without case and read into a 32-character buffer. It
    // gives null when there is none.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
            if (_wcsicmp(name, L"Button") == 0 && (style & WS_POPUP) && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Reads at most 255 characters of the caption and narrows them.
std::string captionOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return testsupport::narrow(text);
}

// What the window showed at each call the framework received.
std::vector<std::string> seenCaptions;
// The rectangle of the splash at the last recorded call that found it.
RECT seenRect;

// Whether the splash stood at the framework's calls.
bool splashSeen = false;

void recordCaption(const char* operation) {
    HWND splash = findSplash();
    if (splash) GetWindowRect(splash, &seenRect);
    if (splash) splashSeen = true;
    seenCaptions.push_back(std::string(operation) + " " + (splash ? captionOf(splash) : "(no window)"));
}

// Gives "11.0.0 Build 194809", as the first test checks, which is also part of the expected
// registration line.
mzComStringC versionText() { return TeskCadComm::formatVersionText(11, 0, 0, 194809); }

const char* const kRegistration = "registerApplication(velarix|11.0.0 Build 194809|tesk|ifaces|velarix)";

}  // namespace

TEST(UserApplication, AFullAnnouncementConnectsTheSignalsUnderAGrowingSplash) {
    EXPECT_EQ(versionText().toStdString(), "11.0.0 Build 194809");
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // The code-track channel is set to level 10000 so that only the two frame lines of
    // setUserApplication show in the log.
    setLogLevel("tarvenn.codetrack", 10000);
    logChannelCodetrack.level = -2;
    testApplicationC* object = nullptr;
    mzComPtrT<mzIDispatch> app = newApplication(&object);
    std::string appText = objectText(app.get());

    clearCalls();
    clearLog();
    seenCaptions.clear();
    splashSeen = false;
    // The hook is set only around the announcement, so later calls are not recorded.
    setCallHook(&recordCaption);
    EXPECT_TRUE(setUserApplication(app, mzComStringC("velarix"), versionText()));
    setCallHook(nullptr);

    // The expected sequence: getDispatch twice, the application handed over with 0, the five
    // signals connected to methods of the application, then registration and initialisation.
    EXPECT_EQ(callLines(), (linesT{
                               "getDispatch()",
                               "setApplicationObject(" + appText + "|int:0)",
                               "getDispatch()",
                               "connectsignal(commandLineInitialized()|" + appText + "|OncommandLineInitialized)",
                               "connectsignal(guiInitialized()|" + appText + "|OnGuiInitialized)",
                               "connectsignal(scriptingInitialized()|" + appText + "|OnScriptingInitialized)",
                               "connectsignal(applicationInitialized()|" + appText + "|OnApplicationInitialized)",
                               "connectsignal(applicationTerminated()|" + appText + "|OnApplicationTerminated)",
                               kRegistration,
                               "initApplication(int:0)",
                           }));
    // The splash starts with one dot and gains one before the first call, one before registration
    // and one before initialisation, so the captions grow from two dots to four.
    EXPECT_EQ(seenCaptions, (linesT{
                                "getDispatch Quorvane..",
                                "setApplicationObject Quorvane..",
                                "getDispatch Quorvane..",
                                "connectsignal Quorvane..",
                                "connectsignal Quorvane..",
                                "connectsignal Quorvane..",
                                "connectsignal Quorvane..",
                                "connectsignal Quorvane..",
                                "registerApplication Quorvane...",
                                "initApplication Quorvane....",
                            }));
    // 150 x 40 (where it stands is checked with the splash alone, where the
    // foreground window can be read around its making).
    EXPECT_EQ(seenRect.right - seenRect.left, 150);
    EXPECT_EQ(seenRect.bottom - seenRect.top, 40);
    EXPECT_TRUE(splashSeen);
    // The splash is gone once the announcement returns.
    EXPECT_EQ(findSplash(), nullptr);

    EXPECT_EQ(logLines(), (linesT{"10000 Enter Frame setUserApplication", "10000 Leave Frame setUserApplication"}));
    EXPECT_TRUE(TeskCadComm::isApplicationInitialised());
    EXPECT_EQ(TeskCadComm::getUserApplicationName().toStdString(), "velarix");
    EXPECT_EQ(TeskCadComm::getUserApplication().get(), app.get());

    // The connected methods are reached by the catalog's signals.
    EXPECT_EQ(emitSignal("commandLineInitialized()"), 1);
    // The command-line counter goes to 1, and emitSignal answers 1 for a signal that reached its
    // method.
    EXPECT_EQ(object->commandLineCalls, 1);
    EXPECT_EQ(emitSignal("applicationTerminated()"), 1);

    // The framework's dispatch is reachable now.
    int connections = -1;
    // Once announced, the connection count answers status 0 and gives 5, as many as the signals
    // connected above.
    EXPECT_EQ(TeskCadComm::cadApplicationProxyC::getExternalConnectionCount(connections), 0u);
    EXPECT_EQ(connections, 5);
    clearCalls();
    EXPECT_EQ(TeskCadComm::cadApplicationProxyC::eventLoop(), 0u);
    EXPECT_EQ(TeskCadComm::cadApplicationProxyC::serviceLoop(), 0u);
    EXPECT_EQ(callLines({"EventLoop", "ServiceLoop"}), (linesT{"EventLoop()", "ServiceLoop()"}));

    // The stop hands the application back and clears the flag.
    clearCalls();
    ASSERT_TRUE(TeskCadComm::TeskCadCommTerm());
    // The hand-back with 128 is the only call. Afterwards no framework dispatch is held and
    // eventLoop answers 1.
    EXPECT_EQ(callLines(), (linesT{"setApplicationObject(" + appText + "|int:128)"}));
    EXPECT_FALSE(TeskCadComm::isApplicationInitialised());
    EXPECT_FALSE(TeskCadComm::getFrameworkDispatch());
    EXPECT_EQ(TeskCadComm::cadApplicationProxyC::eventLoop(), 1u);
    // The end of the server emptied the connection's holder: nothing of the
    // engine's is held past it.
    EXPECT_FALSE(TeskCadComm::getUserApplication());
}

TEST(UserApplication, AFailedStepEndsTheAnnouncement) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    mzComPtrT<mzIDispatch> app = newApplication();
    std::string appText = objectText(app.get());
    // The reduced announcement first stores the name "before", so each case can show whether its
    // failure replaced the name.
    ASSERT_TRUE(TeskCadComm::loadEnvironment(app, "before", versionText()));

    struct caseS {
        const char* failing;
        const char* name;
        linesT calls;
        std::string lastCaption;
        const char* nameAfter;
    };
    // Only the initApplication case leaves its own name, so the name is replaced only once
    // registration has gone through. Cases with an empty call list check only the captions, whose
    // last entry is the failing step.
    const caseS cases[] = {
        {"getDispatch", "first", {"getDispatch() failed"}, "getDispatch Quorvane..", "before"},
        {"setApplicationObject",
         "second",
         {"getDispatch()", "setApplicationObject(" + appText + "|int:0) failed"},
         "setApplicationObject Quorvane..",
         "before"},
        {"registerApplication", "third", {}, "registerApplication Quorvane...", "before"},
        {"initApplication", "fourth", {}, "initApplication Quorvane....", "fourth"},
    };
    for (const caseS& c : cases) {
        failCall(c.failing);
        clearCalls();
        seenCaptions.clear();
        setCallHook(&recordCaption);
        EXPECT_FALSE(setUserApplication(app, mzComStringC(c.name), versionText())) << c.failing;
        setCallHook(nullptr);
        failCall(c.failing, false);
        if (!c.calls.empty()) {
            EXPECT_EQ(callLines(), c.calls) << c.failing;
        }
        ASSERT_FALSE(seenCaptions.empty()) << c.failing;
        EXPECT_EQ(seenCaptions.back(), c.lastCaption) << c.failing;
        EXPECT_EQ(findSplash(), nullptr) << c.failing;
        EXPECT_EQ(TeskCadComm::getUserApplicationName().toStdString(), c.nameAfter) << c.failing;
        EXPECT_FALSE(TeskCadComm::isApplicationInitialised()) << c.failing;
        // On failure the flag stays clear and the splash is gone, but the application passed in is
        // still the one held.
        EXPECT_EQ(TeskCadComm::getUserApplication().get(), app.get()) << c.failing;
    }
    // Only the last case got past registration.
    EXPECT_EQ(countCalls("initApplication"), 1);  // made only in the last case

    // The framework cannot be reached: false before the first dot is added.
    refuseInterface("mzIComAppFramework");
    clearCalls();
    EXPECT_FALSE(setUserApplication(app, mzComStringC("fifth"), versionText()));
    EXPECT_TRUE(calls().empty());
    refuseInterface("mzIComAppFramework", false);
}

TEST(UserApplication, AFailedSignalIsShownAndTheOthersAreStillConnected) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    mzComPtrT<mzIDispatch> app = newApplication();
    // Only the connection of the guiInitialized signal fails.
    failCall("connectsignal:guiInitialized()");
    clearCalls();
    EXPECT_TRUE(setUserApplication(app, mzComStringC("velarix"), versionText()));
    linesT lines = callLines({"connectsignal", "showException"});
    // The filter leaves five connections and one shown exception, which comes right after the
    // failed connection. The later connections are made all the same.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].substr(0, 30), "connectsignal(guiInitialized()");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 7), " failed");
    EXPECT_EQ(lines[2], "showException(connectsignal failed|service framework|)");
    // The failed signal reaches nothing (-1), while a later signal is still connected (1).
    EXPECT_EQ(emitSignal("guiInitialized()"), -1);
    EXPECT_EQ(emitSignal("scriptingInitialized()"), 1);
}

TEST(UserApplication, WithoutAnApplicationTheAnnouncementStillRuns) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    clearCalls();
    clearLog();
    // A null application skips the proxy: there is no setApplicationObject and no signal, only
    // getDispatch, registration and initialisation, and no application is held afterwards.
    EXPECT_TRUE(setUserApplication(mzComPtrT<mzIDispatch>(), mzComStringC("velarix"), versionText()));
    EXPECT_EQ(callLines(), (linesT{"getDispatch()", kRegistration, "initApplication(int:0)"}));
    EXPECT_EQ(logLines(), (linesT{"10000 Enter Frame setUserApplication", "5000 engine OK", "5000 Framework ok",
                                  "5000 Skip Application Proxy", "5000 Application Info OK",
                                  "5000 Init Application Done", "10000 Leave Frame setUserApplication"}));
    EXPECT_FALSE(TeskCadComm::getUserApplication());
    EXPECT_TRUE(TeskCadComm::isApplicationInitialised());
}

TEST(UserApplication, TheReducedAnnouncementOnlyRegisters) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // Before any announcement the count answers 1 and leaves its argument at 41.
    int connections = 41;
    EXPECT_EQ(TeskCadComm::cadApplicationProxyC::getExternalConnectionCount(connections), 1u);
    EXPECT_EQ(connections, 41);

    setLogLevel("tarvenn.codetrack", 10000);
    logChannelCodetrack.level = -2;
    mzComPtrT<mzIDispatch> app = newApplication();
    clearCalls();
    clearLog();
    // The reduced announcement only registers. It stores the application but does not mark the
    // application initialised.
    EXPECT_TRUE(TeskCadComm::loadEnvironment(app, "velarix", versionText()));
    EXPECT_EQ(callLines(), (linesT{kRegistration}));
    EXPECT_EQ(logLines(), (linesT{"10000 Enter Frame loadEnvironment", "10000 engine OK",
                                  "10000 Leave Frame loadEnvironment"}));
    EXPECT_EQ(TeskCadComm::getUserApplication().get(), app.get());
    EXPECT_FALSE(TeskCadComm::isApplicationInitialised());

    // A rejected registration: the name is stored all the same.
    failCall("registerApplication");
    EXPECT_FALSE(TeskCadComm::loadEnvironment(app, "other", versionText()));
    EXPECT_EQ(TeskCadComm::getUserApplicationName().toStdString(), "other");
}

// The splash stands centred on the window that had the foreground when it
// was made (the desktop when none had). Other programs on the display take
// the foreground and move their windows at any time: a splash made while
// the foreground window changed or moved is made again.
TEST(SplashWindow, ItIsCentredOnTheForegroundWindow) {
    // The loop makes up to 10 attempts. An attempt counts only if the window it centres on kept
    // its rectangle while the splash was made.
    bool centred = false;
    RECT splashRect{}, overRect{};
    for (int attempt = 0; attempt < 10 && !centred; ++attempt) {
        HWND over = GetForegroundWindow();
        if (!over) over = GetDesktopWindow();
        RECT before{};
        GetWindowRect(over, &before);
        TeskCadComm::splashWindowC splash(mzComStringC("Quorvane"));
        ASSERT_NE(splash.handle(), nullptr);
        GetWindowRect(splash.handle(), &splashRect);
        GetWindowRect(over, &overRect);
        // A changed rectangle skips the check, and the next attempt makes the splash again.
        if (!EqualRect(&before, &overRect)) continue;
        // Centred means the window's middle minus half of the 150 by 40 splash. For a window from
        // 100 to 900 across, that is 100 + 800/2 - 75 = 425, and integer division rounds odd sizes
        // down.
        centred = splashRect.left == overRect.left + (overRect.right - overRect.left) / 2 - 75 &&
                  splashRect.top == overRect.top + (overRect.bottom - overRect.top) / 2 - 20;
        EXPECT_EQ(splashRect.right - splashRect.left, 150);
        EXPECT_EQ(splashRect.bottom - splashRect.top, 40);
    }
    EXPECT_TRUE(centred) << "splash at " << splashRect.left << "," << splashRect.top << ", window " << overRect.left
                         << "," << overRect.top << "-" << overRect.right << "," << overRect.bottom;
}

TEST(SplashWindow, EachDotIsAddedToTheCaption) {
    HWND window;
    {
        TeskCadComm::splashWindowC splash(mzComStringC("Quorvane"));
        window = splash.handle();
        ASSERT_NE(window, nullptr);
        // The first caption already carries one dot. setText replaces the text and starts the dots
        // again, and leaving the scope destroys the window.
        EXPECT_EQ(captionOf(window), "Quorvane.");
        splash.addDot();
        EXPECT_EQ(captionOf(window), "Quorvane..");
        splash.setText(mzComStringC("Loading"));
        splash.addDot();
        EXPECT_EQ(captionOf(window), "Loading.");
    }
    EXPECT_FALSE(IsWindow(window));
}
