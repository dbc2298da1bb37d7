// velarix.dll registered with regsvr32 and connected by the CAD host
// stand-in (sehost.exe) as a user starts it: the whole connection road with
// the engine's side of it, the buttons of every environment and the
// disconnection at exit; a catalog button whose script converts a fixture
// part and places it into the open assembly; then with the engine failing
// to start and with an incomplete catalog environment.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostRunHelpers.h"
#include "registryTestHelpers.h"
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

reportS runHost(const char* name, const std::vector<std::wstring>& switches,
                const std::vector<std::wstring>& steps = {L"engine", L"quit"}) {
    std::wstring options = std::wstring(L"--only ") + kMainId + L" --journal --engine-calls";
    for (const wchar_t* s : kMenuSwitches) options += L" --engine-switch " + hosttest::quotedArgument(s);
    for (const auto& s : switches) options += L" --engine-switch " + hosttest::quotedArgument(s);
    return hosttest::host(L"addin-host-road", name, options, steps);
}

// Each case starts from the registry state it relies on: the main add-in
// registered, and none of the user's add-in settings, which the host reads
// over the class's "AutoConnect" (a loader registered before in the prefix
// leaves them at 0); what the case's host writes there goes again.
class HostRoad : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hosttest::regsvr32(L"velarix.dll"), 0u); }
    void TearDown() override { hosttest::regsvr32(L"velarix.dll", true); }

private:
    registrytest::keysAwayC userSettings_{HKEY_CURRENT_USER, registrytest::userAddInSettingKeys()};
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

// A path as the report's lines hold it, compared without regard to case:
// lower case, and a quoted text's doubled backslashes single.
std::string pathForm(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
        out += char(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return out;
}

// The catalog's action of the assembly's button 31 as the main job gives
// it: examples/insertPart.vbs after the lines that name the meta file and
// the target folder.
std::wstring insertPartAction(const std::wstring& meta, const std::wstring& target) {
    std::ifstream in("Z:" VELARIX_EXAMPLES_UNIX_DIR "/insertPart.vbs", std::ios::binary);
    std::stringstream script;
    script << in.rdbuf();
    return L"menu-action:31|source = \"" + meta + L"\"\ntarget = \"" + target + L"\"\n" +
           testsupport::widen(script.str());
}

struct catalogButtonS {
    const char* name;
    const wchar_t* document;  // the document open when the button is pressed
    bool placed;
};

// The button's script runs inside the host: the part is built and saved,
// and with an assembly open it becomes the assembly's new occurrence
// through Solid Edge's place-part command (the placement option "0"); a
// part document open instead gets nothing placed. The saved part opened
// again has its feature and its body.
TEST_F(HostRoad, ACatalogButtonConvertsAFixturePartAndPlacesItIntoTheOpenAssembly) {
    const catalogButtonS cases[] = {
        {"into-assembly", L"new assembly", true},
        {"no-assembly", L"new part", false},
    };
    const std::wstring meta =
        L"Z:" + testsupport::widen(VELARIX_EXAMPLES_UNIX_DIR) + L"\\plate.meta";
    for (const catalogButtonS& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = testsupport::scratchDir(L"addin-host-road\\" + testsupport::widen(c.name));
        const std::wstring config = folder + L"\\config", parts = folder + L"\\parts";
        CreateDirectoryW(config.c_str(), nullptr);
        CreateDirectoryW(parts.c_str(), nullptr);
        const std::wstring part = parts + L"\\plate.par";
        DeleteFileW(part.c_str());
        {
            std::ofstream cfg(testsupport::narrow(config + L"\\velarix.cfg"), std::ios::binary);
            cfg << "[Placement]\nPL_UseDragDropHandler=0\n";
        }
        const reportS run = runHost(c.name, {insertPartAction(meta, parts), L"config-directory:" + config},
                                    {c.document, L"command 31", L"open \"" + part + L"\"", L"show", L"engine", L"quit"});
        EXPECT_EQ(run.exitCode, 0u) << run.all();
        EXPECT_EQ(run.count("message box "), 0) << run.all();

        // The button reached the catalog's menu, whose script converted and
        // placed the part.
        const int pressed = run.find("step 2: command 31");
        const int opened = run.find("step 3: open");
        ASSERT_TRUE(pressed > 0 && opened > pressed) << run.all();
        EXPECT_GE(run.find("engine call ExecuteMenu(int:31)", opened), 0) << run.all();
        EXPECT_EQ(run.count("engine call ExecuteMenu(int:31) failed"), 0) << run.all();
        const std::string partName = pathForm(testsupport::narrow(part));
        auto lineHasPart = [&](int line) {
            return line >= 0 && pathForm(run.lines[size_t(line)]).find(partName) != std::string::npos;
        };
        EXPECT_TRUE(lineHasPart(run.find("sehost: engine script record converted "))) << run.all();
        EXPECT_GE(run.find("sehost: engine script record PlaceDocument 1"), 0) << run.all();

        // Placed through the place-part command while the button's command
        // ran; the assembly holds the part as its occurrence.
        const int placedLine = run.find("place part: placed ", pressed);
        EXPECT_EQ(placedLine > pressed && placedLine < opened, c.placed) << run.all();
        if (c.placed) EXPECT_TRUE(lineHasPart(placedLine)) << run.all();
        const int shown = run.find("step 4: show");
        const int engine = run.find("step 5: engine");
        ASSERT_TRUE(shown > opened && engine > shown) << run.all();
        const int assembly = run.find("document AssemblyDocument Assembly1:", shown);
        EXPECT_EQ(assembly > shown && assembly < engine, c.placed) << run.all();
        if (c.placed) {
            const int occurrence = run.find("  occurrence ", assembly);
            EXPECT_EQ(occurrence, assembly + 1) << run.all();
            EXPECT_TRUE(lineHasPart(occurrence)) << run.all();
            EXPECT_EQ(run.count("  occurrence ", shown, engine), 1) << run.all();
        } else {
            EXPECT_EQ(run.count("  occurrence ", shown, engine), 0) << run.all();
        }

        // The saved part, opened again, has the plate's feature and its
        // body's six faces.
        EXPECT_GE(run.find("open PartDocument plate.par -> S_OK", opened), 0) << run.all();
        const int reopened = run.find("document PartDocument plate.par:", shown);
        ASSERT_TRUE(reopened > shown && reopened < engine) << run.all();
        EXPECT_TRUE(lineHasPart(reopened)) << run.all();
        EXPECT_GT(run.find("  body: 6 faces, 12 edges", reopened), reopened) << run.all();
        const int feature = run.find("  feature \"ExtrudedProtrusion1\"", reopened);
        EXPECT_TRUE(feature > reopened && feature < engine) << run.all();
    }
}

// A catalog file whose part is followed at the top of the tree by a plane:
// the conversion fails with the message that names the plane, the button's
// script receives it, and the host goes on with the session's next steps
// and leaves as it should.
TEST_F(HostRoad, AConversionOfAPlaneBesideThePartFailsAndLeavesTheHostRunning) {
    const std::wstring folder = testsupport::scratchDir(L"addin-host-road\\plane-beside");
    const std::wstring parts = folder + L"\\parts", meta = folder + L"\\beside.meta";
    CreateDirectoryW(parts.c_str(), nullptr);
    DeleteFileW((parts + L"\\p.par").c_str());
    {
        std::ofstream out(testsupport::narrow(meta), std::ios::binary);
        out << "PART { NAME { \"p\" } CREAOPTS { CREAOPTSETS { CREAOPTSET { KEY { \"filename\" } VAL { \"p.par\" } } } } }\n"
               "PLANE { NAME { \"P0\" } TYP { XY } }\n";
    }
    // The button's script keeps what the conversion answered.
    const std::wstring action = L"menu-action:31|Set args = Application.CreateObject(\"scripting.dictionary\")\n"
                                L"args.Add \"source\", \"" + meta + L"\"\nargs.Add \"target\", \"" + parts + L"\"\n"
                                L"result = Application.ConvertFile(args)\n"
                                L"test.Record \"converted \" & result & \" \" & args.Item(\"errorMsg\")\n";
    const reportS run = runHost("plane-beside", {action}, {L"new assembly", L"command 31", L"show", L"engine", L"quit"});
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    const int pressed = run.find("step 2: command 31");
    const int shown = run.find("step 3: show", pressed);
    ASSERT_TRUE(pressed > 0 && shown > pressed) << run.all();
    EXPECT_GE(run.find("sehost: engine script record converted 0 item outside a part: PLANE"), 0) << run.all();
    EXPECT_EQ(run.count("engine call ExecuteMenu(int:31) failed"), 0) << run.all();
    EXPECT_GT(run.find("step 4: engine", shown), shown) << run.all();
    EXPECT_GT(run.find("sehost: shutting down", shown), shown) << run.all();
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
