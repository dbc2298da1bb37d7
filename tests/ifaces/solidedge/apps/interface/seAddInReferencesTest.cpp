// The references the add-in's COM objects keep on Solid Edge's objects: the
// event owner one each on the Application, the ISEAddIn, the AddIn's event
// source and the model, and one on the model's event source while its sink is
// connected there, the
// edge-bar controller one each on the AddIn and its event source, the add-in
// object its own; each taken once, however often it is handed over, and
// every one given back by the disconnection and the release.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addInFixture.h"
#include "queryCountHelpers.h"
#include "seAddIn.h"
#include "seCall.h"
#include "seCommands.h"
#include "seEdgeBarController.h"
#include "solidedge/seDispIds.h"

namespace fw = SolidEdgeFramework;
using namespace addintest;
using querytest::referencesOf;

namespace {

namespace refdid = solidedge::dispid;

// The counts above a baseline, as one text for the failure messages.
struct heldCountsS {
    long application = 0;
    long addIn = 0;
    long addInEvents = 0;
    long model = 0;
};

std::string describeCounts(const heldCountsS& c) {
    return "application +" + std::to_string(c.application) + ", add-in +" + std::to_string(c.addIn) +
           ", add-in events +" + std::to_string(c.addInEvents) + ", model +" + std::to_string(c.model);
}

TEST_F(AddInObject, TheEventOwnerHoldsOneReferenceEachAndGivesThemBackWithItsRelease) {
    // The owner opens the catalog's menu: the engine runs.
    ASSERT_EQ(connect(), S_OK);
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    part->state().model.hasModel = true;
    seCom::dispatchPtrT models = seCom::getObject(part->dispatch(), refdid::partDocument::Models);
    seCom::dispatchPtrT model = seCom::callObject(models, refdid::models::Item, {seCom::i4(1)});
    sestandin::seObjectC* modelObject = sestandin::seObjectC::fromUnknown(model);
    ASSERT_TRUE(modelObject);
    _com_ptr_t<_com_IIID<fw::ISEAddIn, &fw::IID_ISEAddIn>> seAddIn;
    ASSERT_EQ(addIn->dispatch()->QueryInterface(fw::IID_ISEAddIn, reinterpret_cast<void**>(&seAddIn)), S_OK);

    ATL::CComObject<CCommands>* commands = nullptr;
    ASSERT_EQ(ATL::CComObject<CCommands>::CreateInstance(&commands), S_OK);
    commands->AddRef();
    const ULONG application0 = referencesOf(app->dispatch());
    const ULONG addIn0 = referencesOf(addIn->dispatch());
    const ULONG addInEvents0 = referencesOf(addIn->events()->dispatch());
    const ULONG model0 = referencesOf(model.GetInterfacePtr());
    auto held = [&] {
        return heldCountsS{long(referencesOf(app->dispatch())) - long(application0),
                           long(referencesOf(addIn->dispatch())) - long(addIn0),
                           long(referencesOf(addIn->events()->dispatch())) - long(addInEvents0),
                           long(referencesOf(model.GetInterfacePtr())) - long(model0)};
    };
    auto sinksOfThisOwner = [&] {
        // The connection's own owner and controller keep their five
        // connections meanwhile.
        return sinksLeft() + modelObject->sinkCount(fw::IID_ISEModelRecomputeEvents) - 5;
    };
    ASSERT_EQ(sinksOfThisOwner(), 0u);

    struct stepS {
        const char* what;
        std::function<void()> run;
        heldCountsS held;
        size_t sinks;
    };
    const std::vector<stepS> steps = {
        {"the Application kept", [&] { commands->SetApplicationObject(app->dispatch()); }, {1, 0, 0, 0}, 3},
        {"the ISEAddIn kept", [&] { commands->SetAddInObject(seAddIn); }, {1, 1, 1, 0}, 4},
        {"the ISEAddIn handed over again", [&] { commands->SetAddInObject(seAddIn); }, {1, 1, 1, 0}, 4},
        // The stand-in's model is its own event source: two.
        {"the model kept", [&] { commands->SetDocumentObject(part->dispatch()); }, {1, 1, 1, 2}, 5},
        {"the model's sink connected anew", [&] { commands->SetDocumentObject(part->dispatch()); }, {1, 1, 1, 2}, 5},
        // The event sources go with their sinks, the rest stays with the
        // owner until it goes.
        {"the sinks disconnected", [&] { commands->UnadviseFromEvents(); }, {1, 1, 0, 1}, 0},
        {"the owner released", [&] { EXPECT_EQ(commands->Release(), 0u); }, {0, 0, 0, 0}, 0},
    };
    for (const stepS& step : steps) {
        step.run();
        EXPECT_EQ(describeCounts(held()), describeCounts(step.held)) << step.what;
        EXPECT_EQ(sinksOfThisOwner(), step.sinks) << step.what;
    }
}

TEST_F(AddInObject, TheEdgeBarControllerHoldsTheAddInAndItsEventSourceUntilItDetaches) {
    ATL::CComObject<CEdgeBarController>* controller = nullptr;
    ASSERT_EQ(ATL::CComObject<CEdgeBarController>::CreateInstance(&controller), S_OK);
    controller->AddRef();
    _com_ptr_t<_com_IIID<fw::ISEAddInEx, &fw::IID_ISEAddInEx>> addInEx;
    ASSERT_EQ(addIn->dispatch()->QueryInterface(fw::IID_ISEAddInEx, reinterpret_cast<void**>(&addInEx)), S_OK);
    const ULONG addIn0 = referencesOf(addIn->dispatch());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(controller->attach(addInEx), S_OK);
        EXPECT_TRUE(controller->advised());
        // The stand-in's edge-bar event source is the AddIn itself: two.
        EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0 + 2);
        EXPECT_EQ(referencesOf(controller), 2u) << "the test's and the event source's";
        EXPECT_EQ(addIn->sinkCount(fw::IID_ISEAddInEdgeBarEventsEx), 1u);

        ASSERT_EQ(controller->detach(), S_OK);
        EXPECT_FALSE(controller->advised());
        EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0);
        EXPECT_EQ(referencesOf(controller), 1u);
        EXPECT_EQ(addIn->sinkCount(fw::IID_ISEAddInEdgeBarEventsEx), 0u);
    }
    EXPECT_EQ(controller->Release(), 0u);
    EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0);
}

TEST_F(AddInObject, AConnectionGivesBackEveryReferenceItTookOnTheApplicationAndTheAddIn) {
    const ULONG application0 = referencesOf(app->dispatch());
    const ULONG addIn0 = referencesOf(addIn->dispatch());

    ASSERT_EQ(connect(), S_OK);
    ASSERT_EQ(object->state(), 2);
    // The AddIn: the add-in object, the event owner's ISEAddIn, and the
    // edge-bar controller's AddIn and event source.
    EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0 + 4);
    // The Application: the add-in object's and the event owner's; the
    // placement manager and the scripting objects hold it too meanwhile.
    EXPECT_GE(referencesOf(app->dispatch()), application0 + 2);

    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(sinksLeft(), 0u);
    EXPECT_EQ(referencesOf(app->dispatch()), application0) << "every Application reference is back";
    EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0 + 1) << "the add-in object keeps the AddIn until it goes";

    EXPECT_EQ(object->Release(), 0u);
    object = nullptr;
    EXPECT_EQ(referencesOf(addIn->dispatch()), addIn0);
    EXPECT_EQ(referencesOf(app->dispatch()), application0);
}

}  // namespace
