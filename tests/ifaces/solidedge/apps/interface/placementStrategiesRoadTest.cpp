// The Solid Edge strategies with the placement manager and the dialog
// stand-in: registration, applicability, preparation of the pick and the
// clean-up of a placement that cannot be completed.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "metaTestHelpers.h"
#include "placeDialogStandIn.h"
#include "placementStrategies.h"
#include "placementStrategiesClasses.h"
#include "seCommand.h"
#include "seLocateCommand.h"
#include "seModel.h"
#include "sePart.h"
#include "seplacementmanager.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

namespace {

using namespace PlacementStrategies;
using sestandin::seApplicationC;
using sestandin::seComPtrT;
using sestandin::seDocumentC;

// A placement of the dialog that answers only its type.
TeskCadXchg::cadPlacementC placementOfType(const std::string& type) {
    // The placement answers a call by name only when the name is "GetType", and then returns the
    // given text unchanged. Any other member raises through raiseFrom with "no <name>", so a
    // strategy that reads more than the type fails the test instead of getting an empty answer.
    return TeskCadXchg::cadPlacementC(placementtest::byNameObjectC::make(
        [type](const std::string& name, const mzComVariantArrayC&, mzComVariantC& result, mzComPtrT<mzIException>& exception) {
            if (name != "GetType") return placementtest::raiseFrom(exception, "placement", "no " + name);
            result = mzComVariantC(mzComStringC(type.c_str()));
            return 0u;
        }));
}

// Each test gets OLE initialised, a fresh application object and an empty journal, and the manager
// exists only after start(). TearDown works in reverse: it releases and tears down the manager
// while the application still lives, stops any locate command still running, and only then shuts
// down the application and uninitialises OLE.
class StrategyRoad : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        app = sestandin::makeObject<seApplicationC>();
        // The engine connection is made once per process and kept.
        static const bool connected = TeskCadComm::TeskCadCommInit(1);
        ASSERT_TRUE(connected);
        // Cleared so that the calls made while connecting and creating the application are not
        // seen by journalHas or by the filter checks.
        sestandin::seJournalC::instance().clear();
    }
    void TearDown() override {
        manager.release();
        sePlacementManager::Teardown();
        // The selector is detached before the command is stopped. The stop comes before
        // app->shutdown() because stopLocateCommand is handed application(), which reads app.
        if (runningLocateCommand) {
            runningLocateCommand->selector = nullptr;
            stopLocateCommand(application());
        }
        app->shutdown();
        app.reset();
        // A failure added with addFailure would otherwise stay in the process-wide journal and
        // make the next test's calls fail.
        sestandin::seJournalC::instance().clearFailures();
        OleUninitialize();
    }
    seCom::dispatchPtrT application() { return seCom::dispatchPtrT(app->dispatch()); }
    // With withApplication false the manager gets an empty dispatch pointer, which the E_POINTER
    // test needs. The journal is cleared after InitInstance, so tests see only the calls of the
    // strategy under test and not those of the manager's start-up.
    void start(bool withApplication = true) {
        manager = sePlacementManager::InitInstance(withApplication ? application() : seCom::dispatchPtrT(), dialog.root());
        sestandin::seJournalC::instance().clear();
    }
    // The add result is only EXPECTed, so a failed add still returns doc and the test goes on. The
    // document becomes the active one, which is what the strategies read.
    seComPtrT<seDocumentC> activate(const wchar_t* progId) {
        seComPtrT<seDocumentC> doc;
        EXPECT_EQ(app->documents()->add(progId, L"", doc), S_OK);
        app->activate(doc.get());
        return doc;
    }
    // The ids that the last preparation or clean-up left on the running command's mouse, in order.
    // The tests compare the whole vector, so both order and count matter.
    std::vector<long> filter() { return sestandin::runningCommandOf(app.get())->mouse()->locateFilter; }
    // A new part saved under the name in the test process's folder and
    // closed; its full name.
    std::wstring savedPart(const wchar_t* name) {
        // One folder per process, so test processes running side by side do not share files. The
        // file stays on disk after the document is closed, and the caller deletes it.
        std::wstring file =
            testsupport::scratchDir(L"strategyroad-" + std::to_wstring(GetCurrentProcessId())) + L"\\" + name;
        seComPtrT<seDocumentC> part = activate(solidedge::progIdPartDocument);
        seCom::call(part->dispatch(), 35, {seCom::bstr(file.c_str())});
        seCom::call(part->dispatch(), 6, {seCom::vbool(false)});
        return file;
    }
    // Scans every entry since the last clear and matches the member name alone, whatever object it
    // was called on.
    bool journalHas(const wchar_t* member) {
        for (const auto& e : sestandin::seJournalC::instance().entries())
            if (e.member == member) return true;
        return false;
    }

    seComPtrT<seApplicationC> app;
    placementtest::placeDialogC dialog;
    mzComObjPtrT<sePlacementManager> manager;
};

// InitInstance hands the strategies to the dialog given as its second argument.
TEST_F(StrategyRoad, TheManagerRegistersTheFourStrategies) {
    start();
    EXPECT_EQ(dialog.strategies().size(), 4u);
}

// Point on surface and constrain by cylinder both accept "TVN_CP_PLACE_PA", and touch surface
// accepts "TVN_CP_PLACE_TS". The lower-case row shows the type is compared with case. The journal
// check shows the active document is read in exactly the supported rows, so the target test runs
// only after the type matched.
TEST_F(StrategyRoad, EachStrategyTakesItsOwnPlacementTypeAndAsksForATargetOnlyThen) {
    start();
    activate(solidedge::progIdPartDocument);
    mzComObjPtrT<SEBaseStrategy> cylinder = new ConstrainByCylinderStrategy;
    mzComObjPtrT<SEBaseStrategy> point = new PointOnSurfaceStrategy;
    mzComObjPtrT<SEBaseStrategy> touch = new TouchSurfaceStrategy;
    struct caseS {
        SEBaseStrategy* strategy;
        const char* type;
        bool supported;
    } cases[] = {
        {cylinder.get(), "TVN_CP_PLACE_PA", true}, {point.get(), "TVN_CP_PLACE_PA", true},
        {touch.get(), "TVN_CP_PLACE_TS", true},    {cylinder.get(), "TVN_CP_PLACE_TS", false},
        {point.get(), "tvn_cp_place_pa", false},   {touch.get(), "TVN_CP_PLACE_PA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sestandin::seJournalC::instance().clear();
        TeskCadXchg::cadPlacementC placement = placementOfType(c.type);
        // Seeded with the opposite of the expected answer, so a Supports that never writes the
        // flag fails the next check.
        bool supported = !c.supported;
        EXPECT_EQ(c.strategy->Supports(placement, supported), 0u);
        EXPECT_EQ(supported, c.supported);
        // The target test reads the active document (2) after 94.
        EXPECT_EQ(journalHas(L"ActiveDocument"), c.supported);
    }
}

// Without an application the target test cannot read the active document. The _com_error with
// E_POINTER leaves Supports instead of being turned into a false answer.
TEST_F(StrategyRoad, WithoutAnApplicationTheTargetTestRaisesThroughSupports) {
    start(false);
    mzComObjPtrT<TouchSurfaceStrategy> touch = new TouchSurfaceStrategy;
    TeskCadXchg::cadPlacementC placement = placementOfType("TVN_CP_PLACE_TS");
    bool supported = false;
    try {
        touch->Supports(placement, supported);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST_F(StrategyRoad, PreparationSetsTheLocateFilterAndTheModellingMode) {
    start();
    seComPtrT<seDocumentC> part = activate(solidedge::progIdPartDocument);
    // With 24753 at 2, preparation must put no ModelingMode. After 24753 is set to 1, the next
    // preparation leaves it at 2.
    seCom::put(part->dispatch(), 24753, seCom::i4(2));
    mzComObjPtrT<PointOnSurfaceStrategy> point = new PointOnSurfaceStrategy;
    bool ready = false;
    sestandin::seJournalC::instance().clear();
    EXPECT_EQ(point->PrepareExecute(ready), 0u);
    EXPECT_TRUE(ready);
    // Each preparation replaces the whole filter: point on surface leaves {20}, touch surface {22,
    // 21} and constrain by cylinder {16}. The manual strategy reports ready but keeps what touch
    // surface left.
    EXPECT_EQ(filter(), (std::vector<long>{20}));
    for (const auto& e : sestandin::seJournalC::instance().entries())
        EXPECT_FALSE(e.member == L"ModelingMode" && e.kind == sestandin::seCallKindE::put) << "an ordered part keeps its mode";
    seCom::put(part->dispatch(), 24753, seCom::i4(1));
    point->PrepareExecute(ready);
    EXPECT_EQ(seCom::toLong(seCom::get(part->dispatch(), 24753)), 2);

    mzComObjPtrT<TouchSurfaceStrategy> touch = new TouchSurfaceStrategy;
    touch->PrepareExecute(ready);
    EXPECT_EQ(filter(), (std::vector<long>{22, 21}));
    mzComObjPtrT<ManualPlaceStrategy> manual = new ManualPlaceStrategy;
    manual->PrepareExecute(ready);
    EXPECT_TRUE(ready);
    EXPECT_EQ(filter(), (std::vector<long>{22, 21})) << "the manual strategy leaves the filter";
    mzComObjPtrT<ConstrainByCylinderStrategy> cylinder = new ConstrainByCylinderStrategy;
    cylinder->PrepareExecute(ready);
    EXPECT_EQ(filter(), (std::vector<long>{16}));
}

// Each case builds an assembly with one occurrence of the saved part, starts a manager on it,
// picks the occurrence and runs the clean-up. The manager is released and torn down at the end of
// every case, so the next start() makes a new one for the next assembly. In the third case
// Occurrence.Delete fails, and the occurrence and relation counts stay at 1. The selection,
// pattern list, dialog lock, reported result and filter are still handled as in the other rows.
TEST_F(StrategyRoad, CleanUpRemovesTheOccurrenceAndHandsThePickBack) {
    std::wstring file = savedPart(L"placed.par");
    struct caseS {
        bool touch;
        std::vector<long> filter;
        // "Delete" by name fails: the occurrence stays, the rest of the
        // clean-up is done all the same.
        bool deleteFails = false;
    } cases[] = {{false, {16}}, {true, {20, 22, 20}}, {false, {16}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.touch ? "touch surface" : "constrain by cylinder");
        SCOPED_TRACE(c.deleteFails ? "Delete fails" : "");
        seComPtrT<seDocumentC> assembly = activate(solidedge::progIdAssemblyDocument);
        start();
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly->dispatch(), 16390);
        seCom::dispatchPtrT occurrence = seCom::callObject(occurrences, 1093, {seCom::bstr(file.c_str())});
        ASSERT_TRUE(occurrence);
        manager->PrePlace();
        // The picked occurrence is what the clean-up must remove from the manager's selection.
        sestandin::runningCommandOf(app.get())->pick(occurrence, 1, 1, 2, 3);
        mzComObjPtrT<SEBaseStrategy> strategy;
        if (c.touch)
            strategy = new TouchSurfaceStrategy;
        else
            strategy = new ConstrainByCylinderStrategy;
        // An entry in the pattern list that the clean-up must drop.
        strategy->patternNums().push_back({1, 0, 2, 3, -1, 0});
        size_t reported = dialog.successes().size();
        if (c.deleteFails) {
            sestandin::seFailureS failure;
            failure.objectClass = L"Occurrence";
            failure.member = L"Delete";
            sestandin::seJournalC::instance().addFailure(failure);
        }
        // The second argument is 20 for touch surface and 16 for constrain by cylinder. The
        // cylinder rows end with exactly {16}, the touch row with {20, 22, 20}.
        strategy->cleanSelAndDelPart(occurrence, c.touch ? 20 : 16);
        // Cleared at once, so the reads below and the later rows run without the injected failure.
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(seCom::toLong(seCom::get(occurrences, 3)), c.deleteFails ? 1 : 0);
        // The relation attached on insertion goes with the occurrence.
        EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(assembly->dispatch(), 16386), 3)), c.deleteFails ? 1 : 0);
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_TRUE(strategy->patternNums().empty());
        EXPECT_FALSE(dialog.locked());
        // The clean-up adds exactly one result to the dialog, and that result is 1.
        ASSERT_EQ(dialog.successes().size(), reported + 1);
        EXPECT_EQ(dialog.successes().back(), 1);
        EXPECT_EQ(filter(), c.filter);

        // A second pick, this time of the assembly itself, then EndExecute: it returns 0 and
        // leaves the selection empty.
        manager->PrePlace();
        sestandin::runningCommandOf(app.get())->pick(assembly->dispatch(), 1, 0, 0, 0);
        EXPECT_EQ(strategy->EndExecute(), 0u);
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        manager.release();
        sePlacementManager::Teardown();
    }
    DeleteFileW(file.c_str());
}

// Two occurrences with their relations exist before the insertion, so the relation attached by
// insertComponent is the third one. The journal shows Item is read with index 3 only. After
// insertion there are three occurrences but the relation count is back at 2, and the count read
// through 17 on the new occurrence is 0.
TEST_F(StrategyRoad, InsertionPlacesTheDialogsFileFreeOfTheRelationSolidEdgeAttached) {
    std::wstring file = savedPart(L"inserted.par");
    seComPtrT<seDocumentC> assembly = activate(solidedge::progIdAssemblyDocument);
    seCom::dispatchPtrT occurrences = seCom::getObject(assembly->dispatch(), 16390);
    seCom::dispatchPtrT relations = seCom::getObject(assembly->dispatch(), 16386);
    // Two occurrences, each with the ground relation its insertion attached.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(seCom::callObject(occurrences, 1093, {seCom::bstr(file.c_str())}));
    ASSERT_EQ(seCom::toLong(seCom::get(relations, 3)), 2);
    // insertComponent takes the file it inserts from the dialog's CadDocumentFileName.
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC::fromWide(file.c_str())));
    start();

    dispatchT inserted = insertComponent(assembly->dispatch());
    ASSERT_TRUE(inserted);
    EXPECT_EQ(seCom::toLong(seCom::get(occurrences, 3)), 3);
    EXPECT_EQ(seCom::toLong(seCom::get(relations, 3)), 2);
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(inserted, 17), 3)), 0) << "the new occurrence is free";
    std::vector<std::wstring> relationCalls;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.objectClass == L"Relations3d" && e.member == L"Item") relationCalls.push_back(e.args.empty() ? L"" : e.args[0].value);
    EXPECT_EQ(relationCalls, (std::vector<std::wstring>{L"3"})) << "only the relation of the insertion is looked at";
    EXPECT_TRUE(dialog.successes().empty()) << "a successful insertion reports nothing yet";

    // A part document active: no occurrence, the status line says why, and
    // the placement is reported as failed.
    activate(solidedge::progIdPartDocument);
    // With a part active there is no assembly to insert into, so insertComponent returns null. The
    // status line then shows the translated Msg_placement_025 text, ": " and the file, and the
    // dialog gets a single result, 0.
    EXPECT_FALSE(insertComponent(app->activeDocument()->dispatch()));
    mzComStringC expected =
        TeskCadComm::translateResourceText(mzComStringC("Msg_placement_025"), TeskCadComm::getUserApplicationName()) + ": " +
        mzComStringC::fromWide(file.c_str());
    EXPECT_EQ(mzComStringC::fromWide(app->statusText().c_str()), expected);
    EXPECT_EQ(dialog.successes(), (std::vector<int>{0}));
    DeleteFileW(file.c_str());
}

// Only the unreadable file with the exact type "Manual" is accepted. "manual" fails on case, and
// the file whose tree holds MTYP "NEG" is refused under either type. An unreadable file is thus no
// reason to refuse.
TEST_F(StrategyRoad, TheManualStrategyRefusesANegativePartAndOtherwiseGoesByTheType) {
    std::wstring folder = testsupport::scratchDir(L"strategyroad-manual-" + std::to_wstring(GetCurrentProcessId()));
    const std::wstring garbled = folder + L"\\garbled.kx3", negative = folder + L"\\negative.kx3";
    {
        HANDLE h = CreateFileW(garbled.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // 14 bytes, the length of the text without its terminating zero; the text opens a brace
        // and never closes it.
        WriteFile(h, "no meta tree {", 14, &written, nullptr);
        CloseHandle(h);
    }
    metaObjectC negativeTree = metatest::parsed("PART { NAME { \"bore\" } MTYP { \"NEG\" } }");
    // saveFile answers 1 when the tree is written. The manual strategy reaches this file through
    // the dialog's CadDocumentFileName.
    ASSERT_EQ(negativeTree.saveFile(mzComStringC::fromWide(negative.c_str()), 1, 0), 1);
    start();
    mzComObjPtrT<ManualPlaceStrategy> manual = new ManualPlaceStrategy;
    struct caseS {
        const std::wstring* file;
        const char* type;
        bool supported;
    } cases[] = {
        {&garbled, "Manual", true}, {&garbled, "manual", false}, {&negative, "Manual", false}, {&negative, "TVN_CP_PLACE_PA", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::narrow(*c.file) + " " + c.type);
        // Set for each row, because Supports reads the placed file from the dialog, not from the
        // placement.
        dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC::fromWide(c.file->c_str())));
        TeskCadXchg::cadPlacementC placement = placementOfType(c.type);
        bool supported = !c.supported;
        EXPECT_EQ(manual->Supports(placement, supported), 0u);
        EXPECT_EQ(supported, c.supported);
    }
    DeleteFileW(garbled.c_str());
    DeleteFileW(negative.c_str());
}

// Runs without the fixture; the strategy is used only for its pattern list. The entry {1, 0, 3, 2,
// -1, 0} makes edge (1, 2, 3) a duplicate but not (1, 2, 4). The entry {4, 0, -1, 5, 6, 1} makes
// face (4, 5, 6) a duplicate but not (4, 5, 7). clearNums returns 0 and empties the list, after
// which (4, 5, 6) no longer matches.
TEST(PatternNumbers, ADuplicateMatchesPatternFeatureAndItsOwnNumber) {
    mzComObjPtrT<ManualPlaceStrategy> strategy = new ManualPlaceStrategy;
    EXPECT_EQ(strategy->isDuplicateEdge(1, 2, 3), 0u);
    strategy->patternNums().push_back({1, 0, 3, 2, -1, 0});
    strategy->patternNums().push_back({4, 0, -1, 5, 6, 1});
    EXPECT_EQ(strategy->isDuplicateEdge(1, 2, 3), 1u);
    EXPECT_EQ(strategy->isDuplicateEdge(1, 2, 4), 0u);
    EXPECT_EQ(strategy->isDuplicateFace(4, 5, 6), 1u);
    EXPECT_EQ(strategy->isDuplicateFace(4, 5, 7), 0u);
    EXPECT_EQ(strategy->clearNums(), 0u);
    EXPECT_EQ(strategy->isDuplicateFace(4, 5, 6), 0u);
}

}  // namespace
