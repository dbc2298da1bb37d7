// The two add-in libraries as a user installs them, through sehost.exe in
// the test prefix: velarix.dll alone connects at the first start; with
// velarixboot.dll registered only the loader connects and offers its
// command; "command 42" connects the main add-in through the host's add-in
// collection and the loader again without a command; at the end both are
// disconnected.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostRunHelpers.h"
#include "testSupport.h"

namespace {

using hosttest::regsvr32;
using hosttest::reportS;

const wchar_t* kMainId = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
const wchar_t* kLoaderId = L"{06549BB2-AC05-47C1-BDF2-88D824473B40}";
const wchar_t* kMainUserKey =
    L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}";

reportS host(const char* name, const std::vector<std::wstring>& steps) {
    return hosttest::host(L"loader-road", name, std::wstring(L"--only ") + kMainId + L" --only " + kLoaderId, steps);
}

bool exists(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

TEST(LoaderRoad, TheMainAddInConnectsFirstThenOnlyTheLoaderAndCommand42ConnectsTheMainAddIn) {
    const std::string main = "AddIn " + testsupport::narrow(kMainId);
    const std::string loader = "AddIn " + testsupport::narrow(kLoaderId);
    RegDeleteKeyW(HKEY_CURRENT_USER, kMainUserKey);
    regsvr32(L"velarixboot.dll", true);
    ASSERT_EQ(regsvr32(L"velarix.dll"), 0u);

    // The main add-in alone connects automatically; the host makes its
    // per-user key.
    reportS first = host("first", {L"quit"});
    EXPECT_EQ(first.exitCode, 0u) << first.all();
    EXPECT_GE(first.find(main + ": connected"), 0) << first.all();
    EXPECT_EQ(first.find(loader), -1);
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, kMainUserKey));

    // With the loader registered only the loader connects, with its button
    // in every environment; command 42 connects the main add-in.
    ASSERT_EQ(regsvr32(L"velarixboot.dll"), 0u);
    reportS second = host("second", {L"command 42", L"quit"});
    EXPECT_EQ(second.exitCode, 0u) << second.all();
    const int step = second.find("step 1: command 42");
    ASSERT_GT(step, 0) << second.all();
    EXPECT_GE(second.find(loader + ": connected"), 0) << second.all();
    EXPECT_EQ(second.count(main + ": connected", 0, step), 0) << second.all();
    EXPECT_EQ(second.count(loader + ": command group \"Quorvane Loader\"", 0, step), 10) << second.all();
    EXPECT_EQ(second.count(loader + ": button for command 42", 0, step), 10);

    const int mainConnected = second.find(main + ": connected", step);
    const int loaderAgain = second.find(loader + ": connected", step);
    EXPECT_GT(mainConnected, step) << second.all();
    EXPECT_GT(loaderAgain, mainConnected);
    EXPECT_EQ(second.count(loader + ": command group", step), 0) << "the loader reconnects without a command";

    // At the end both are disconnected and no sink is left.
    const int shutdown = second.find("sehost: shutting down");
    ASSERT_GT(shutdown, loaderAgain) << second.all();
    EXPECT_GT(second.find(main + ": disconnected", shutdown), shutdown) << second.all();
    EXPECT_GT(second.find(loader + ": disconnected", shutdown), shutdown);
    EXPECT_EQ(second.find("still connected after OnDisconnection"), -1) << second.all();

    regsvr32(L"velarixboot.dll", true);
    regsvr32(L"velarix.dll", true);
    RegDeleteKeyW(HKEY_CURRENT_USER, kMainUserKey);
}
