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
#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

using hosttest::regsvr32;
using hosttest::reportS;

const wchar_t* kMainId = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
const wchar_t* kLoaderId = L"{06549BB2-AC05-47C1-BDF2-88D824473B40}";
const wchar_t* kMainUserKey =
    L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}";
// The same add-in's settings as a current release keeps them.
const wchar_t* kMainReleaseKey = L"SOFTWARE\\Siemens\\Solid Edge\\Version 226\\AddIns\\{B6EB5901-E978-11D0-B9E9-080136230602}";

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
    // None of the user's add-in settings, which the host reads over the
    // classes' values; what the case writes there goes again.
    registrytest::keysAwayC settings(HKEY_CURRENT_USER, registrytest::userAddInSettingKeys());
    regsvr32(L"velarixboot.dll", true);
    ASSERT_EQ(regsvr32(L"velarix.dll"), 0u);

    // The main add-in alone connects automatically; the host makes its
    // per-user key.
    reportS first = host("first", {L"quit"});
    EXPECT_EQ(first.exitCode, 0u) << first.all();
    EXPECT_GE(first.find(main + ": connected"), 0) << first.all();
    EXPECT_EQ(first.find(loader), -1);
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, kMainUserKey));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, kMainReleaseKey));

    // The user's release has the main add-in on, which overrides the older
    // key. With the loader registered only the loader connects, with its
    // button in every environment; command 42 connects the main add-in.
    HKEY release = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMainReleaseKey, 0, KEY_SET_VALUE, &release), ERROR_SUCCESS);
    DWORD on = 1;
    RegSetValueExW(release, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(release);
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

    // The unregistration gives the user's release its own value back.
    regsvr32(L"velarixboot.dll", true);
    DWORD value = 99, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, kMainReleaseKey, L"AutoConnect", RRF_RT_REG_DWORD, nullptr, &value, &size);
    EXPECT_EQ(value, 1u);
    regsvr32(L"velarix.dll", true);
}

// The main add-in's placement manager in the host: at connection it
// configures the catalog's place-manager dialog through the engine and
// registers its four strategies; disconnecting withdraws them from the last
// to the first and resets the configuration.
TEST(LoaderRoad, TheMainAddInConfiguresThePlaceManagerDialogAndItsDisconnectionWithdrawsTheStrategies) {
    const std::string main = "AddIn " + testsupport::narrow(kMainId);
    registrytest::keysAwayC settings(HKEY_CURRENT_USER, registrytest::userAddInSettingKeys());
    regsvr32(L"velarixboot.dll", true);
    ASSERT_EQ(regsvr32(L"velarix.dll"), 0u);

    reportS run = host("placement", {L"engine Execute:ConfigurePlaceManagerDialog", std::wstring(L"disconnect ") + kMainId,
                                     L"engine Execute:", L"quit"});
    EXPECT_EQ(run.exitCode, 0u) << run.all();
    const int connected = run.find(main + ": connected");
    const int first = run.find("step 1: engine");
    const int disconnect = run.find("step 2: disconnect");
    const int dump = run.find("step 3: engine");
    ASSERT_TRUE(connected >= 0 && first > connected && disconnect > first && dump > disconnect) << run.all();
    const int configured = run.find("engine call Execute:ConfigurePlaceManagerDialog(", first);
    ASSERT_TRUE(configured > first && configured < disconnect) << run.all();
    for (const char* part : {"AllowAutoRepeat=int:1", "NegativePartsHandlingMode=int:1", "DisplayPreviewImages=int:0", "Callback=object:"})
        EXPECT_NE(run.lines[size_t(configured)].find(part), std::string::npos) << part << "\n" << run.all();

    // The whole log after the disconnection: four strategies registered,
    // withdrawn from the last to the first, then the reset configuration.
    std::vector<std::string> registered, indexes, withdrawn, configurations;
    auto valueAfter = [](const std::string& line, const std::string& key) {
        size_t at = line.find(key);
        if (at == std::string::npos) return std::string();
        size_t end = line.find_first_of("|)", at);
        return line.substr(at + key.size(), end - at - key.size());
    };
    for (size_t i = size_t(dump) + 1; i < run.lines.size(); ++i) {
        const std::string& line = run.lines[i];
        if (line.find("engine call Execute:RegisterPlacementStrategy(") != std::string::npos)
            registered.push_back(valueAfter(line, "Strategy="));
        else if (line.find("engine call Execute:GetPlacementStrategyByIndex(") != std::string::npos)
            indexes.push_back(valueAfter(line, "Index="));
        else if (line.find("engine call Execute:UnregisterPlacementStrategy(") != std::string::npos)
            withdrawn.push_back(valueAfter(line, "Strategy="));
        else if (line.find("engine call Execute:ConfigurePlaceManagerDialog(") != std::string::npos)
            configurations.push_back(line);
    }
    ASSERT_EQ(registered.size(), 4u) << run.all();
    EXPECT_EQ(indexes, (std::vector<std::string>{"int:3", "int:2", "int:1", "int:0"})) << run.all();
    EXPECT_EQ(withdrawn, (std::vector<std::string>{registered[3], registered[2], registered[1], registered[0]}));
    ASSERT_EQ(configurations.size(), 2u) << run.all();
    EXPECT_NE(configurations[1].find("AllowAutoRepeat=int:0"), std::string::npos) << configurations[1];
    EXPECT_NE(configurations[1].find("NegativePartsHandlingMode=int:0"), std::string::npos) << configurations[1];

    regsvr32(L"velarix.dll", true);
}
