// The references the loader's add-in object keeps while it is connected: the
// Application and the AddIn, one each for the add-in object and one each
// for its event owner, and one on the add-in object for each connected sink;
// its disconnection gives back all but the AddIn, which goes with the
// object.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "queryCountHelpers.h"
#include "seLoaderAddIn.h"
#include "seLoaderCommands.h"
#include "seModel.h"
#include "solidedge/seIds.h"

namespace {

namespace refw = SolidEdgeFramework;
using querytest::referencesOf;

class LoaderReferences : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        sestandin::seJournalC::instance().clear();
        app = sestandin::makeObject<sestandin::seApplicationC>();
        sestandin::seAddInRegistrationS reg;
        reg.classId = CLSID_SEAddIn;
        reg.classIdText = loader::kLoaderText;
        reg.description = loader::kRegistryDescription;
        for (const auto& env : solidedge::environments) reg.environmentCategories.push_back(env.categoryId);
        entry = app->addIns()->add(reg);
        ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
        object->AddRef();
    }
    void TearDown() override {
        if (object) {
            object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
            object->Release();
        }
        app->shutdown();
        app.reset();
        OleUninitialize();
    }
    size_t sinks() const {
        return app->sinkCount(refw::IID_ISEApplicationEvents) + app->sinkCount(refw::IID_ISEFileUIEvents) +
               entry->events()->sinkCount(refw::IID_ISEAddInEvents);
    }

    sestandin::seComPtrT<sestandin::seApplicationC> app;
    sestandin::seAddInC* entry = nullptr;
    ATL::CComObject<CSEAddIn>* object = nullptr;
};

TEST_F(LoaderReferences, ConnectedItHoldsTwoOnTheApplicationAndTheAddInAndItsDisconnectionGivesThemBack) {
    const long application0 = long(referencesOf(app->dispatch()));
    const long addIn0 = long(referencesOf(entry->dispatch()));
    auto counts = [&] {
        return "application +" + std::to_string(long(referencesOf(app->dispatch())) - application0) + ", add-in +" +
               std::to_string(long(referencesOf(entry->dispatch())) - addIn0) + ", loader object " +
               std::to_string(referencesOf(object)) + ", sinks " + std::to_string(sinks());
    };
    auto connect = [&] {
        ASSERT_EQ(object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, entry->dispatch()), S_OK);
    };
    auto disconnect = [&] { ASSERT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK); };

    struct stepS {
        const char* what;
        std::function<void()> run;
        std::string counts;
    };
    // The loader object: the test's reference and one per connected sink.
    const std::vector<stepS> steps = {
        {"connected", connect, "application +2, add-in +2, loader object 4, sinks 3"},
        // Connected while connected: the sinks are connected anew, each
        // reference is still taken once.
        {"connected twice", connect, "application +2, add-in +2, loader object 4, sinks 3"},
        {"disconnected", disconnect, "application +0, add-in +1, loader object 1, sinks 0"},
        // The same AddIn again: the add-in object keeps its one reference.
        {"connected again", connect, "application +2, add-in +2, loader object 4, sinks 3"},
        {"disconnected again", disconnect, "application +0, add-in +1, loader object 1, sinks 0"},
    };
    for (const stepS& step : steps) {
        step.run();
        EXPECT_EQ(counts(), step.counts) << step.what;
    }

    EXPECT_EQ(object->Release(), 0u);
    object = nullptr;
    EXPECT_EQ(long(referencesOf(entry->dispatch())), addIn0) << "the AddIn goes with the add-in object";
    EXPECT_EQ(long(referencesOf(app->dispatch())), application0);
}

// Solid Edge hands a second Application over: the sinks leave the first
// one, which gets every reference back.
TEST_F(LoaderReferences, ConnectedToASecondApplicationItsSinksLeaveTheFirst) {
    const ULONG first0 = referencesOf(app->dispatch());
    ASSERT_EQ(object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, entry->dispatch()), S_OK);
    sestandin::seComPtrT<sestandin::seApplicationC> second = sestandin::makeObject<sestandin::seApplicationC>();
    const ULONG second0 = referencesOf(second->dispatch());
    ASSERT_EQ(object->raw_OnConnection(second->dispatch(), solidedge::connectAtStartup, entry->dispatch()), S_OK);
    for (const IID* events : {&refw::IID_ISEApplicationEvents, &refw::IID_ISEFileUIEvents}) {
        EXPECT_EQ(app->sinkCount(*events), 0u);
        EXPECT_EQ(second->sinkCount(*events), 1u);
    }
    EXPECT_EQ(referencesOf(app->dispatch()), first0);
    EXPECT_EQ(referencesOf(second->dispatch()), second0 + 2);
    EXPECT_EQ(referencesOf(object), 4u) << "the test's and one per sink";

    ASSERT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(referencesOf(second->dispatch()), second0);
    EXPECT_EQ(second->sinkCount(refw::IID_ISEApplicationEvents), 0u);
    second->shutdown();
}

}  // namespace
