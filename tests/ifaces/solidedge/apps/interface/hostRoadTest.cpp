// velarix.dll registered with regsvr32 and connected by the CAD host
// stand-in (sehost.exe) as a user starts it: the whole connection road with
// the engine's side of it, the buttons of every environment and the
// disconnection at exit; then with the engine failing to start and with an
// incomplete catalog environment.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostRunHelpers.h"
#include "testSupport.h"

namespace {

using hosttest::reportS;

const wchar_t* kMainId = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
const std::string kMain = "AddIn {B6EB5901-E978-11D0-B9E9-080136230602}";

// One catalog menu item for each kind of environment.
const wchar_t* const kMenuSwitches[] = {
    L"menu-item:asm,menu|Insert|Insert help|31||insert.png",
    L"menu-item:part,menu|Weld|Weld help|36||weld.png",
    L"menu-item:draw,menu|Sheet|Sheet help|37||sheet.png",
    L"menu-item:app,menu|Start|Start help|38||start.png",
};

reportS runHost(const char* name, const std::vector<std::wstring>& switches) {
    std::wstring options = std::wstring(L"--only ") + kMainId + L" --journal --engine-calls";
    for (const wchar_t* s : kMenuSwitches) options += L" --engine-switch \"" + std::wstring(s) + L"\"";
    for (const auto& s : switches) options += L" --engine-switch " + s;
    return hosttest::host(L"addin-host-road", name, options, {L"engine", L"quit"});
}

class HostRoad : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hosttest::regsvr32(L"velarix.dll"), 0u); }
    void TearDown() override { hosttest::regsvr32(L"velarix.dll", true); }
};

TEST_F(HostRoad, TheHostConnectsTheAddInWhichWiresEverythingAndTakesItAllBackAtExit) {
    const reportS run = runHost("complete", {});
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    const int connected = run.find(kMain + ": OnConnection -> S_OK");
    ASSERT_GE(connected, 0) << run.all();

    // The sinks in their order: application, shortcut menu, file UI, the
    // add-in's events (then the edge bar's).
    std::vector<int> advised;
    for (const char* sink : {"ISEApplicationEvents", "ISEShortCutMenuEvents", "ISEFileUIEvents", "ISEAddInEvents"})
        advised.push_back(run.find(std::string("Advise connect(VT_BSTR \"") + sink + "\")"));
    for (size_t i = 0; i < advised.size(); ++i) {
        EXPECT_GE(advised[i], 0) << i << "\n" << run.all();
        if (i) EXPECT_GT(advised[i], advised[i - 1]) << i;
    }

    // Every environment gets its group and its button.
    EXPECT_EQ(run.count(kMain + ": OnConnectToEnvironment"), 10) << run.all();
    for (const std::string& line : run.lines)
        if (line.find(kMain + ": OnConnectToEnvironment") == 0) EXPECT_NE(line.find("(first time) -> S_OK"), std::string::npos) << line;
    EXPECT_EQ(run.count(kMain + ": command group"), 10) << run.all();
    EXPECT_EQ(run.count(kMain + ": button for command"), 10) << run.all();
    for (const char* item : {"31 \"Insert\"", "36 \"Weld\"", "37 \"Sheet\"", "38 \"Start\""})
        EXPECT_GE(run.find(item), 0) << item;

    // The engine's side: started once, the application object announced and
    // in the engine's running-object table, the dialogs parented by the
    // host's main window, both commands registered, the instance announced,
    // both events fetched; at exit the instance withdrawn, one stop.
    const int mainWindowLine = run.find("sehost: main window ");
    ASSERT_GE(mainWindowLine, 0);
    char mainWindow[32];
    std::snprintf(mainWindow, sizeof mainWindow, "%llx",
                  std::stoull(run.lines[size_t(mainWindowLine)].substr(std::string("sehost: main window ").size())));
    const int step = run.find("step 1: engine");
    ASSERT_GT(step, connected) << run.all();
    EXPECT_GE(run.find("sehost: engine: 1 start(s), 0 stop(s)", step), 0) << run.all();
    EXPECT_GE(run.find("sehost: engine running object tvntools.solidedge107 ", step), 0) << run.all();
    const int end = run.find("sehost: engine: 1 start(s), 1 stop(s)", step + 1);
    ASSERT_GT(end, step) << run.all();
    EXPECT_GE(run.find("engine call registerApplication(velarix|11.0.0 Build 194809|"), 0) << run.all();
    EXPECT_GE(run.find("engine call setApplicationObject(object:"), 0) << run.all();
    EXPECT_GE(run.find(std::string("engine call setParentWindow(window:") + mainWindow + ")"), 0) << run.all();
    // The calls of the whole run, as the report at the end lists them.
    EXPECT_EQ(run.count("engine call RegisterCommand(", end), 2) << run.all();
    EXPECT_EQ(run.count("engine call Execute:RegisterCadInstance()", end), 1) << run.all();
    EXPECT_EQ(run.count("engine call GetEvent(Model", end), 2) << run.all();
    EXPECT_EQ(run.count("engine call Execute:UnregisterCadInstance()", end), 1) << run.all();
    EXPECT_LT(run.find("engine call Execute:RegisterCadInstance()", end),
              run.find("engine call Execute:UnregisterCadInstance()", end));
    const int shutdown = run.find("sehost: shutting down");
    ASSERT_GT(shutdown, connected);

    // After the disconnection no sink is left, also none on the Application.
    const int disconnected = run.find(kMain + ": disconnected", shutdown);
    EXPECT_GT(disconnected, shutdown) << run.all();
    EXPECT_EQ(run.count("still connected after OnDisconnection"), 0) << run.all();
    EXPECT_EQ(run.count(kMain + ": holds button"), 10) << run.all();
}

struct failureS {
    const char* name;
    const wchar_t* engineSwitch;
    const char* connection;
    const char* box;
    const char* engine;
};

TEST_F(HostRoad, AFailingEngineOrEnvironmentShowsItsBoxAndLeavesNothingConnected) {
    const failureS cases[] = {
        {"engine-start", L"fail-start", "OnConnection -> S_FALSE",
         "message box \"Quorvane error\": \"Error in initAddin\"", "sehost: engine: 1 start(s), 0 stop(s)"},
        {"environment-check", L"refuse:iface.contextservice", "OnConnection -> S_OK",
         "message box \"Quorvane Addin\": \"Quorvane environment is incomplete. interface deactivated\"",
         "sehost: engine: 1 start(s), 1 stop(s)"},
    };
    for (const failureS& c : cases) {
        SCOPED_TRACE(c.name);
        const reportS run = runHost(c.name, {c.engineSwitch});
        EXPECT_GE(run.find(kMain + ": " + c.connection), 0) << run.all();
        EXPECT_EQ(run.count("message box "), 1) << run.all();
        EXPECT_GE(run.find(c.box), 0) << run.all();
        EXPECT_EQ(run.count(kMain + ": command group"), 0) << run.all();
        EXPECT_EQ(run.count("Advise("), 0) << run.all();
        EXPECT_EQ(run.count("still connected after OnDisconnection"), 0) << run.all();
        EXPECT_GE(run.find(c.engine), 0) << run.all();
    }
}

}  // namespace
