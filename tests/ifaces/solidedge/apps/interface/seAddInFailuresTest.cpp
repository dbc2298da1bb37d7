// The add-in object's connection road where it fails: an engine that does
// not start and an incomplete catalog environment (each with its box, what
// the environments then build and whether the engine is stopped), and a
// road that fails after the sinks were advised, which the disconnection
// still clears before the engine stops.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SEScriptingRootProxy.h"
#include "addInFixture.h"
#include "engineCalls.h"
#include "mzComLog.h"
#include "seBoxes.h"
#include "testSupport.h"

using namespace addintest;

namespace {

// The records of the log service whose text contains the text.
int logRecordsWith(const std::string& text) {
    int n = 0;
    for (const auto& r : enginetest::logRecords()) n += r.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class AddInRoadFailures : public AddInObject {
protected:
    void SetUp() override {
        enginetest::setLogLevel("tarvenn.codetrack", 5000);
        logChannelCodetrack.level = -2;
        AddInObject::SetUp();
    }
    // Every environment of the host, as the host connects them.
    void connectEveryEnvironment() {
        for (const wchar_t* category : {kAssemblyCategory, kDMAssemblyCategory, kWeldmentCategory}) {
            _bstr_t c(category);
            EXPECT_EQ(object->raw_OnConnectToEnvironment(c, app->environment(category)->dispatch(), -1), S_OK);
        }
    }

    std::vector<std::string> boxes;
    sestandin::seBoxRecorderC recorder{[this](const shownbox::shownBoxS& box, int) {
        boxes.push_back(testsupport::narrow(box.caption) + ": " + testsupport::narrow(box.text));
    }};
};

struct startFailureS {
    const char* name;
    void (*failingSwitch)();
    HRESULT result;
    int state;
    const char* box;
    int engineStops;  // by the disconnection
};

const startFailureS kStartFailures[] = {
    {"EngineStart", [] { enginetest::failEngineStart(true); }, S_FALSE, 0, "Quorvane error: Error in initAddin", 0},
    {"EnvironmentCheck", [] { enginetest::refuseInterface("iface.contextservice"); }, S_OK, 1,
     "Quorvane Addin: Quorvane environment is incomplete. interface deactivated", 1},
};

class StartFailures : public AddInRoadFailures, public testing::WithParamInterface<startFailureS> {};

TEST_P(StartFailures, ShowTheirBoxWireNothingAndStopTheEngineOnlyWhenItWasAnnounced) {
    const startFailureS& c = GetParam();
    c.failingSwitch();
    const int from = proxiestest::engineCallCount();
    EXPECT_EQ(connect(), c.result);
    EXPECT_EQ(object->state(), c.state);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_TRUE(proxiestest::engineCallsSince(from, {"Execute:RegisterCadInstance"}).empty());
    EXPECT_FALSE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());

    // Every environment logs that the road is not complete and builds
    // nothing.
    const int before = logRecordsWith("return because init is not complete");
    connectEveryEnvironment();
    EXPECT_EQ(logRecordsWith("return because init is not complete") - before, 3);
    EXPECT_TRUE(addIn->commandGroups().empty());
    EXPECT_TRUE(addIn->buttons().empty());
    EXPECT_TRUE(journalOf(L"SetAddInInfoEx").empty());

    const int stops = logRecordsWith("at shutdown");
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(logRecordsWith("at shutdown") - stops, c.engineStops);
    EXPECT_FALSE(object->GetEdgeApp());
    EXPECT_EQ(boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AddInObject, StartFailures, testing::ValuesIn(kStartFailures),
                         [](const testing::TestParamInfo<startFailureS>& info) { return std::string(info.param.name); });

TEST_F(AddInRoadFailures, AFailingEdgeBarQueryLeavesNothingBehindTheEngineStop) {
    failMember(L"AddIn", L"QueryInterface ISEAddInEx", E_NOINTERFACE);
    const int from = proxiestest::engineCallCount();
    EXPECT_EQ(connect(), E_NOINTERFACE);
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(object->state(), 1);
    EXPECT_GT(sinksLeft(), 0u);
    EXPECT_TRUE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());
    EXPECT_EQ(proxiestest::engineCallsSince(from, {"Execute:RegisterCadInstance"}).size(), 1u);

    const int stops = logRecordsWith("at shutdown");
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_FALSE(TeskCadProxies::SE::SEScriptingRootProxyC::Instance());
    EXPECT_FALSE(TeskCadProxies::SE::SEEventManagerProxyC::Instance());
    EXPECT_FALSE(object->modelChangedEvent());
    EXPECT_EQ(proxiestest::engineCallsSince(from, {"Execute:UnregisterCadInstance"}).size(), 1u);
    // The model events went before the engine connection stopped: none was
    // left for the stop to warn about. (The place commands are the
    // engine's: its command manager keeps what was registered.)
    EXPECT_EQ(logRecordsWith("at shutdown") - stops, 1);
    EXPECT_EQ(logRecordsWith("native event was not destroyed before TeskCadCommTerm"), 0);

    // A later event reaches no handler.
    sestandin::seComPtrT<sestandin::seDocumentC> doc;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", doc), S_OK);
    std::wstring outcome;
    ASSERT_TRUE(app->fireEvent(L"AfterCommandRun", {L"1234"}, outcome));
    EXPECT_EQ(outcome, L"AfterCommandRun: no sink");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
