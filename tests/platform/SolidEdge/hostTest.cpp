// sehost.exe with the test add-ins registered (regsvr32) in the test prefix:
// the add-ins are found through the registry, connected, receive events,
// run commands that reconnect add-ins, and are disconnected at the end; the
// running Application is found by other programs.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatchCall.h"
#include "hostRunHelpers.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace setest;
namespace did = solidedge::dispid;

namespace {

// The add-in class ids the tests pass to sehost through --only. Every report line checked below is
// matched against the narrowed form of these strings, either alone or after "AddIn ".
const wchar_t* plainId = L"{35418878-BBCD-4641-9CB5-C145D7A3C0B6}";
const wchar_t* loaderId = L"{92A8F5AA-AED6-4579-9658-041C79F85386}";
const wchar_t* mainId = L"{ED6CC3FE-8935-4AD7-8339-816B19BCC1ED}";
const wchar_t* overrideId = L"{CA28641C-0948-423E-AA7F-875E6BDAEF04}";

using hosttest::binPath;
using hosttest::finish;
using hosttest::reportS;
using hosttest::start;

// The ASSERT only returns from this helper. If regsvr32 does not answer 0, the failure is recorded
// here, but the calling test still goes on to run the host.
void registerTestAddIns() { ASSERT_EQ(hosttest::regsvr32(L"seTestAddIn.dll"), 0u) << "regsvr32 of the test add-ins"; }

// Runs sehost with the options and the steps; the reports go to one folder.
reportS runHost(const char* name, const std::wstring& options, const std::vector<std::wstring>& steps) {
    // Every run writes into the same "solidedge-host" report folder. The options and steps are
    // passed through unchanged, and each step becomes one "step N: ..." line in the report.
    return hosttest::host(L"solidedge-host", name, options, steps);
}

// Converts a wide id to a narrow string so it can be joined into the std::string patterns that
// find and count search for.
std::string narrow(const wchar_t* w) { return testsupport::narrow(w); }

}  // namespace

// Each find starts at the index of the previous match. So the chained comparison holds only when
// every line exists and the lines appear in this order: found, connecting, OnConnection, the Part
// environment, then the Assembly environment, connected, and only after that the first step.
TEST(SolidEdgeHost, FindsConnectsNotifiesAndDisconnectsAnAddIn) {
    registerTestAddIns();
    // Four steps: create a part, run command 4242 (it shows up as an AfterCommandRun event), run
    // 7001 (the add-in's own command), then journal. The Advise and event checks below search the
    // journal's output.
    reportS run = runHost("plain", std::wstring(L"--only ") + plainId, {L"new part", L"command 4242", L"command 7001", L"journal"});
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    std::string addIn = "AddIn " + narrow(plainId);

    // The found line reports the AutoConnect value and the environments taken from the
    // registration. The OnConnectToEnvironment calls then follow in the same Part-then-Assembly
    // order.
    int found = run.find(narrow(plainId) + " \"Stand-in test add-in\" found, AutoConnect 1, environments: Part Assembly");
    int connecting = run.find(addIn + " \"Stand-in test add-in\": connecting", found);
    int connection = run.find(addIn + ": OnConnection -> S_OK", connecting);
    int part = run.find(addIn + ": OnConnectToEnvironment Part (first time) -> S_OK", connection);
    int assembly = run.find(addIn + ": OnConnectToEnvironment Assembly (first time) -> S_OK", part);
    int connected = run.find(addIn + ": connected", assembly);
    int step1 = run.find("step 1: new part", connected);
    EXPECT_TRUE(found >= 0 && connecting > found && connection > connecting && part > connection &&
                assembly > part && connected > assembly && step1 > connected)
        << run.all();
    // The command group and button lines are not tied to the order of connection, so they are
    // searched from the start of the report.
    EXPECT_GE(run.find(addIn + ": command group \"Test commands\" in Part: 7001 \"Test command\""), 0);
    // The doubled backslash matches the two characters backslash and n as the report writes them,
    // not a line break.
    EXPECT_GE(run.find(addIn + ": button for command 7001 on \"Test commands\\nTest commands\" in Assembly"), 0);

    // The application event reached the add-in through its connection point,
    // and the add-in answered by writing the status text.
    int advise = run.find("journal ");
    // The search starts at the "journal " line, so only the Application's Advise entry inside the
    // journal counts.
    EXPECT_GE(run.find("Application.Advise connect(VT_BSTR \"ISEApplicationEvents\") -> S_OK", advise), 0) << run.all();
    EXPECT_GE(run.find(addIn + ".Advise connect(VT_BSTR \"ISEAddInEvents\") -> S_OK"), 0);
    EXPECT_GE(run.find("Application.AfterCommandRun event(VT_I4 4242) -> S_OK"), 0);
    EXPECT_GE(run.find("Application.StatusBar#46 put(VT_BSTR \"test add-in: AfterCommandRun 4242\") -> S_OK"), 0);
    // Its own command went to its OnCommand, and its message box was closed.
    EXPECT_GE(run.find(addIn + ".OnCommand event(VT_I4 7001) -> S_OK"), 0);
    // It was connected at start-up: connect mode 1.
    int connectCall = run.find(addIn + ".OnConnection addin(", advise);
    ASSERT_GE(connectCall, 0) << run.all();
    // Connect mode is a middle argument. Commas on both sides keep a value such as VT_I4 10 from
    // also matching.
    EXPECT_NE(run.lines[size_t(connectCall)].find(", VT_I4 1, "), std::string::npos) << run.lines[size_t(connectCall)];
    // The host recorded what the box showed: an OK box without owner.
    EXPECT_GE(run.find("message box \"Test add-in\": \"Test command ran\" (type 0x0, owner none,"), 0) << run.all();

    int shutdown = run.find("sehost: shutting down");
    int disconnection = run.find(addIn + ": OnDisconnection -> S_OK", shutdown);
    int done = run.find("sehost: done, exit code 0", disconnection);
    // Shutdown must be strictly after index 0. Then OnDisconnection and the final exit line must
    // follow it in that order.
    EXPECT_TRUE(shutdown > 0 && disconnection > shutdown && done > disconnection) << run.all();
    // The host reports sinks still connected at the end. A count of zero shows the add-in's
    // Unadvise through the AddIn object took effect.
    EXPECT_EQ(run.count("event sink(s) still connected"), 0) << "the add-in unadvised through the AddIn object";
}

TEST(SolidEdgeHost, PerUserAutoConnectOverridesTheRegistration) {
    registerTestAddIns();
    // The per-user key for one add-in is the user add-ins key plus a backslash plus its class id.
    std::wstring key = std::wstring(solidedge::userAddInsKey) + L"\\" + overrideId;
    HKEY h = nullptr;
    // The key is created, and AutoConnect is set to 0, before the host starts, so the host reads
    // them during its search.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    DWORD off = 0;
    RegSetValueExW(h, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    // The test never creates this key for the main add-in. The check after the run looks for it.
    std::wstring mainKey = std::wstring(solidedge::userAddInsKey) + L"\\" + mainId;

    // No steps are given, so the host only finds the add-ins, connects those whose AutoConnect
    // allows it, and shuts down.
    reportS run = runHost("override", std::wstring(L"--only ") + overrideId + L" --only " + mainId, {});
    // The value is removed as soon as the run ends, before any check. The key itself stays.
    RegDeleteValueW(h, L"AutoConnect");
    RegCloseKey(h);
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    EXPECT_GE(run.find(narrow(overrideId) + " \"Stand-in test override\" found, AutoConnect 0"), 0) << run.all();
    EXPECT_GE(run.find(narrow(mainId) + " \"Stand-in test main\" found, AutoConnect 0"), 0);
    // No line with ": connecting" appears, so neither add-in was connected.
    EXPECT_EQ(run.count(": connecting"), 0) << run.all();
    // The host made the per-user key of every add-in it knows.
    HKEY made = nullptr;
    // Opening with KEY_READ succeeds only if the key for mainId exists under the current user.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, mainKey.c_str(), 0, KEY_READ, &made), 0);
    if (made) RegCloseKey(made);
}

// The per-user settings of the release (as current releases keep them)
// override those of the older layout, which override the registration.
TEST(SolidEdgeHost, TheReleasesPerUserAutoConnectOverridesTheOlderKey) {
    registerTestAddIns();
    const std::wstring releaseKey = std::wstring(solidedge::userReleaseAddInsKey) + L"\\" + overrideId;
    const std::wstring olderKey = std::wstring(solidedge::userAddInsKey) + L"\\" + overrideId;
    struct caseS {
        const char* name;
        // A value of -1 means AutoConnect is deleted from that key before the run, rather than
        // written.
        int release, older;  // -1: no value
        int expected;
    };
    // First case: the release's 1 wins over the older key's 0. Second case: the release's 0 alone
    // gives 0, with no value in the older key.
    const caseS cases[] = {
        {"on in the release, off in the older key", 1, 0, 1},
        {"off in the release alone", 0, -1, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are written or cleared in every case. This way a value left by the previous
        // case cannot carry over into this one.
        for (const auto& [path, value] : {std::pair{releaseKey, c.release}, std::pair{olderKey, c.older}}) {
            HKEY h = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
            // DWORD(value) is only written when value is 0 or more. For -1 the value is deleted
            // instead.
            DWORD v = DWORD(value);
            if (value < 0)
                RegDeleteValueW(h, L"AutoConnect");
            else
                RegSetValueExW(h, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
            RegCloseKey(h);
        }
        reportS run = runHost("release-override", std::wstring(L"--only ") + overrideId, {});
        // After each run, AutoConnect is removed from both keys. A key that cannot be opened with
        // KEY_SET_VALUE is skipped.
        for (const std::wstring& path : {releaseKey, olderKey}) {
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &h) == 0) {
                RegDeleteValueW(h, L"AutoConnect");
                RegCloseKey(h);
            }
        }
        EXPECT_EQ(run.exitCode, 0u) << run.all();
        // find matches a substring. Appending the expected digit tells "AutoConnect 1" apart from
        // "AutoConnect 0".
        EXPECT_GE(run.find(narrow(overrideId) + " \"Stand-in test override\" found, AutoConnect " + std::to_string(c.expected)), 0)
            << run.all();
    }
}

TEST(SolidEdgeHost, ConnectPutFromInsideOnCommandReconnectsInJournalOrder) {
    registerTestAddIns();
    // Command 42 goes to the loader's OnCommand. The journal then shows the loader switching
    // itself off through Connect, switching the main add-in on, and switching itself back on, all
    // within that call.
    reportS run = runHost("loader", std::wstring(L"--only ") + loaderId + L" --only " + mainId, {L"command 42", L"journal"});
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    std::string loader = "AddIn " + narrow(loaderId);
    std::string main = "AddIn " + narrow(mainId);
    // Only one command-group line for the loader appears in the whole report, so its reconnection
    // added no second group.
    EXPECT_EQ(run.count(loader + ": command group"), 1) << "reconnected while the main add-in runs: no command";

    // The journal in call order.
    int from = run.find("step 2: journal");
    // Every search below starts at the journal step. If that step is missing, the test stops here
    // instead of comparing unrelated indices.
    ASSERT_GT(from, 0) << run.all();
    int command = run.find(loader + ".OnCommand event(VT_I4 42)", from);
    int loaderOff = run.find(loader + ".Connect#2 put(VT_BOOL false) -> S_OK", command);
    // Switched through Connect, both roads run in the modes of the user: 2.
    int loaderDisconnection = run.find(loader + ".OnDisconnection addin(VT_I4 2) -> S_OK", loaderOff);
    // The loader unadvises its AddIn events only after its OnDisconnection has returned.
    int unadvise = run.find(loader + ".Unadvise connect(VT_BSTR \"ISEAddInEvents\"", loaderDisconnection);
    int mainOn = run.find(main + ".Connect#2 put(VT_BOOL true) -> S_OK", unadvise);
    int mainConnection = run.find(main + ".OnConnection addin(", mainOn);
    // The loader's own Connect true comes after the main add-in's OnConnection. So the call it
    // made second runs second, nested inside its OnCommand.
    int loaderOn = run.find(loader + ".Connect#2 put(VT_BOOL true) -> S_OK", mainConnection);
    int loaderConnection = run.find(loader + ".OnConnection addin(", loaderOn);
    int loaderEnvironment = run.find(loader + ".OnConnectToEnvironment addin(VT_BSTR", loaderConnection);
    EXPECT_TRUE(command > from && loaderOff > command && loaderDisconnection > loaderOff && unadvise > loaderDisconnection &&
                mainOn > unadvise && mainConnection > mainOn && loaderOn > mainConnection &&
                loaderConnection > loaderOn && loaderEnvironment > loaderConnection)
        << run.all();
    // The chain matched OnCommand without its result. This separate check confirms the command
    // returned S_OK even though it reconnected the loader.
    EXPECT_GE(run.find(loader + ".OnCommand event(VT_I4 42) -> S_OK", from), 0);
    // Both OnConnection calls made through Connect must carry connect mode 2. An index that was
    // not found is skipped here, since the chain above already fails in that case.
    for (int call : {mainConnection, loaderConnection})
        if (call >= 0) EXPECT_NE(run.lines[size_t(call)].find(", VT_I4 2, "), std::string::npos) << run.lines[size_t(call)];

    // At the end both are disconnected: the main add-in by the loader's own
    // disconnection or by the host, each once.
    int shutdown = run.find("sehost: shutting down");
    // Both searches start at shutdown, so each "disconnected" line must come after the host began
    // shutting down.
    EXPECT_GT(run.find(main + ": disconnected", shutdown), shutdown) << run.all();
    EXPECT_GT(run.find(loader + ": disconnected", shutdown), shutdown);
    EXPECT_GE(run.find("sehost: done, exit code 0"), 0);
}

TEST(SolidEdgeHost, OtherProgramsFindTheRunningApplication) {
    std::wstring file = hosttest::reportFile(L"solidedge-host", "active");
    // Deleting the report first means a file left over from an earlier run cannot be read as this
    // run's report.
    DeleteFileW(file.c_str());
    // With --no-autoconnect, nothing connects at start-up. The serve step keeps the host running
    // until the Quit call below ends it, which the report confirms with "served until Quit".
    HANDLE host = start(L"\"" + binPath(L"sehost.exe") + L"\" --no-autoconnect --only " + plainId + L" --report \"" +
                        file + L"\" \"new part\" \"serve 60000\"");
    ASSERT_NE(host, nullptr);
    // CoInitialize answers S_FALSE when COM is already initialised on this thread, so the check
    // requires that this test initialises it.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CLSID clsid = GUID_NULL;
    seComPtrT<IUnknown> unknown;
    // The host registers the program id and its Application once it is up.
    for (int i = 0; i < 200 && !unknown; ++i) {
        // The loop polls up to 200 times, pausing 100 ms after each miss (about 20 seconds), until
        // the program id resolves and an Application is in the running object table.
        if (SUCCEEDED(CLSIDFromProgID(L"SolidEdge.Application", &clsid)))
            GetActiveObject(clsid, nullptr, unknown.put());
        if (!unknown) Sleep(100);
    }
    ASSERT_TRUE(unknown) << "GetActiveObject found no Application";
    // The class id found through the program id must be the Application's own class id.
    EXPECT_TRUE(IsEqualGUID(clsid, solidedge::CLSID_Application));
    auto app = unknown.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(app);
    // Querying with the Application interface id must succeed, not just IDispatch.
    auto typed = unknown.as<IUnknown>(SolidEdgeFramework::IID_Application);
    EXPECT_TRUE(typed) << "the Application answers its interface id";
    EXPECT_TRUE(IsEqualGUID(typeInfoGuid(app.get()), SolidEdgeFramework::IID_Application));
    // With a part active, the Application's name is the part environment's.
    EXPECT_EQ(text(get(app.get(), did::application::Name)), L"Part");
    auto doc = getObject(app.get(), did::application::ActiveDocument);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(IsEqualGUID(typeInfoGuid(doc.get()), SolidEdgePart::IID_PartDocument))
        << "the part document's type information carries its interface id";
    EXPECT_EQ(text(get(doc.get(), did::document::Name)), L"Part1");
    // After Quit answers S_OK, every reference is released before CoUninitialize. No COM pointer
    // may outlive the apartment it was obtained in.
    EXPECT_EQ(invoke(app.get(), did::application::Quit, DISPATCH_METHOD, {}), S_OK);
    doc.reset();
    typed.reset();
    app.reset();
    unknown.reset();
    CoUninitialize();
    // The report is read only after finish(host). Its result supplies the exit code checked next.
    reportS run = hosttest::readReport(file, finish(host));
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    EXPECT_GE(run.find("served until Quit"), 0) << run.all();
}
