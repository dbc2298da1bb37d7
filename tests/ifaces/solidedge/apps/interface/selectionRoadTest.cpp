// The selection road against the CAD stand-in: the selector and its
// highlight, the interactive locate command that fills it, the selection
// scripting object, the placement manager's selection and tear-down, and
// the place-part answer of the add-in object.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadWinComUtils.h"
#include "mySelectionProxy.h"
#include "mySelector.h"
#include "placeDialogStandIn.h"
#include "placementStrategiesClasses.h"
#include "seAddIn.h"
#include "seApplicationUtils.h"
#include "seCommand.h"
#include "seLocateCommand.h"
#include "seModel.h"
#include "seplacementmanager.h"
#include "serviceTestHelpers.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

namespace {

using sestandin::seApplicationC;
using sestandin::seComPtrT;
using sestandin::seDocumentC;
using sestandin::seObjectC;
typedef std::vector<std::string> linesT;

// A located object of the active model (a face, say): only its identity
// matters to the selector.
class pickedC final : public seObjectC {
public:
    // Every instance shares one class record, so three faces made here differ only by object
    // identity; the name reaches nothing but the label.
    explicit pickedC(std::wstring name) : seObjectC(classInfoOf()), name_(std::move(name)) {}
    // A function-local static: the record is built on the first call and the same reference is
    // returned after, as the base constructor needs it before the object exists.
    static const sestandin::seClassS& classInfoOf() {
        static const sestandin::seClassS cls{L"Face", GUID_NULL, {}, {}};
        return cls;
    }
    std::wstring label() const override { return L"Face " + name_; }

private:
    std::wstring name_;
};

// The members called on one stand-in class since the journal was cleared,
// as "<member>" or "<member>(<first argument>)".
linesT callsOn(const wchar_t* objectClass) {
    linesT out;
    // Entries come in the order the journal recorded them; other classes are skipped by exact
    // wide-string comparison.
    for (const auto& e : sestandin::seJournalC::instance().entries()) {
        if (e.objectClass != objectClass) continue;
        std::string line = testsupport::narrow(e.member);
        // Only the first argument is shown: an entry for AddToLocateFilter with argument 22 gives
        // "AddToLocateFilter(22)", one with no arguments gives the bare member name.
        if (!e.args.empty()) line += "(" + testsupport::narrow(e.args[0].value) + ")";
        out.push_back(line);
    }
    return out;
}

void setDialogAnswer(const wchar_t* answer) {
    if (auto fn = enginetest::standInExport<void (*)(const wchar_t*)>("tcTestDialogAnswer")) fn(answer);
}

// A file of its own for this test process.
std::wstring writeScratchFile(const wchar_t* name) {
    // The folder name carries the process id, so process 1234 writes into "selectionroad-1234" and
    // parallel test processes never share the file.
    std::wstring path = testsupport::scratchDir(L"selectionroad-" + std::to_wstring(GetCurrentProcessId())) + L"\\" + name;
    // CREATE_ALWAYS makes the file or truncates it to empty; only its existence matters to the
    // place-part check.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed create is not reported: the path is returned either way.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return path;
}

int countOf(const linesT& lines, const std::string& text) {
    int n = 0;
    // Whole-line equality only: "StartCommand(45000)" does not count a line
    // "StartCommand(450001)".
    for (const auto& l : lines) n += l == text ? 1 : 0;
    return n;
}

class SelectionRoad : public testing::Test {
protected:
    // Every test starts with one active assembly, three pickable faces and an empty journal.
    void SetUp() override {
        OleInitialize(nullptr);
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        app = sestandin::makeObject<seApplicationC>();
        ASSERT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", assembly), S_OK);
        // The assembly is made active so the highlight sets the tests read through highlights()
        // are the ones the selector draws into.
        app->activate(assembly.get());
        // faces[0..2] are named P, Q and R; face(i) gives their dispatch pointers, which the tests
        // compare by address.
        for (const wchar_t* name : {L"P", L"Q", L"R"}) faces.push_back(sestandin::makeObject<pickedC>(name));
        // Cleared last, so the document and face set-up above leave no entries for callsOn to see.
        sestandin::seJournalC::instance().clear();
    }
    void TearDown() override {
        // Runs first so any command the placement manager started is stopped while the application
        // still exists.
        sePlacementManager::Teardown();
        if (runningLocateCommand) {
            // The selector handed to the command lives in the test body, which has ended by now,
            // so it is detached before the stop can reach it.
            runningLocateCommand->selector = nullptr;
            stopLocateCommand(application());
        }
        // The faces go before the shutdown, while the application they belong to still lives.
        faces.clear();
        app->shutdown();
        app.reset();
        // Failures injected by a test would otherwise make calls fail in the next one.
        sestandin::seJournalC::instance().clearFailures();
        OleUninitialize();
    }
    seCom::dispatchPtrT application() { return seCom::dispatchPtrT(app->dispatch()); }
    IDispatch* face(size_t i) { return faces[i]->dispatch(); }
    sestandin::seHighlightSetsC* highlights() { return sestandin::highlightSetsOf(assembly.get()); }
    sestandin::seCommandC* running() { return sestandin::runningCommandOf(app.get()); }
    // Tests use a draft as the active document to make the selector's highlight work fail, as the
    // E_POINTER cases show.
    void activateDraft() {
        seComPtrT<seDocumentC> draft;
        ASSERT_EQ(app->documents()->add(solidedge::progIdDraftDocument, L"", draft), S_OK);
        app->activate(draft.get());
    }

    seComPtrT<seApplicationC> app;
    seComPtrT<seDocumentC> assembly;
    std::vector<seComPtrT<pickedC>> faces;
};

// A selector that records what reaches AddSelection beside adding it.
class recordingSelectorC : public mySelectorC {
public:
    using mySelectorC::mySelectorC;
    // Each call is recorded before it is forwarded, so adds keeps clicks that toggled an object
    // off or emptied the list too; the return is always 0.
    long AddSelection(IDispatch* object, int button, double x, double y, double z, IDispatch* window) override {
        adds.push_back({object, button, x, y, z, window});
        addOrToggle(object, button, x, y, z);
        return 0;
    }
    // The pointers are stored as raw values without a reference, so they only serve for comparison
    // while the objects live.
    struct addS {
        IDispatch* object;
        int button;
        double x, y, z;
        IDispatch* window;
    };
    std::vector<addS> adds;
};

}  // namespace

// --- The selector ------------------------------------------------------------------------

TEST_F(SelectionRoad, APickTogglesTheObjectAndEachKeepsItsOwnPoint) {
    // Used on its own, with no locate command, so each AddSelection call below is one pick.
    recordingSelectorC selector(application());
    // Trace: face 0 at 1, face 1 at 2, face 0 again toggles it out with its point 1 and the point
    // 9 is not kept, then face 2 at 3 leaves [face 1, face 2] with points 2 and 3.
    selector.AddSelection(face(0), 1, 1, 1, 1, nullptr);
    selector.AddSelection(face(1), 1, 2, 2, 2, nullptr);
    selector.AddSelection(face(0), 1, 9, 9, 9, nullptr);
    selector.AddSelection(face(2), 1, 3, 3, 3, nullptr);

    ASSERT_EQ(selector.selectedObjects().size(), 2u);
    EXPECT_EQ(selector.selectedObjects()[0].GetInterfacePtr(), face(1));
    EXPECT_EQ(selector.selectedObjects()[1].GetInterfacePtr(), face(2));
    ASSERT_EQ(selector.selectedPoints().count(), 2u);
    EXPECT_EQ(selector.selectedPoints()[0].x, 2);
    EXPECT_EQ(selector.selectedPoints()[1].z, 3);
    // The last point follows the last add, the one at 3, not the last object kept.
    EXPECT_EQ(selector.lastPoint().y, 3);

    // The highlight is one red set of the picks in order, drawn.
    ASSERT_EQ(highlights()->count(), 1u);
    const auto* set = highlights()->at(0);
    ASSERT_EQ(set->items.size(), 2u);
    EXPECT_EQ(set->items[0].get(), face(1));
    EXPECT_EQ(set->items[1].get(), face(2));
    EXPECT_EQ(set->color, 0xFF0000);
    // Earlier sets are discarded at each display, so the set shown after four picks has been drawn
    // once.
    EXPECT_EQ(set->draws, 1);

    // Button 2 empties the list and removes the highlight.
    selector.AddSelection(face(0), 2, 0, 0, 0, nullptr);
    // Both lists go together, so objects and points keep the same count.
    EXPECT_TRUE(selector.selectedObjects().empty());
    EXPECT_EQ(selector.selectedPoints().count(), 0u);
    EXPECT_EQ(highlights()->count(), 0u);
}

TEST_F(SelectionRoad, DisplayingDiscardsEveryHighlightSetAndAnEmptyClearCallsNothing) {
    // Two sets of the user's own.
    highlights()->sets.push_back(sestandin::makeObject<sestandin::seHighlightSetC>(highlights()));
    highlights()->sets.push_back(sestandin::makeObject<sestandin::seHighlightSetC>(highlights()));
    mySelectionProxyC selection(application());
    selection.AddSelection(face(0), 1, 0, 0, 0, nullptr);
    ASSERT_EQ(highlights()->count(), 1u);
    EXPECT_EQ(highlights()->at(0)->items.size(), 1u);
    // Both deletes went through the HighlightSet class, so the count is taken there rather than on
    // the document.
    EXPECT_EQ(countOf(callsOn(L"HighlightSet"), "Delete"), 2);

    selection.ClearSelection();
    EXPECT_EQ(highlights()->count(), 0u);
    // Cleared between the two clears, so the check below covers only the second, which finds the
    // list already empty.
    sestandin::seJournalC::instance().clear();
    selection.ClearSelection();
    EXPECT_TRUE(sestandin::seJournalC::instance().entries().empty()) << "an empty list is left alone";
}

TEST_F(SelectionRoad, DisplayingWithADraftActiveFailsAfterTheListsChanged) {
    mySelectionProxyC selection(application());
    // The draft is activated after the proxy was made, so the proxy holds the application and
    // meets the draft only when it displays.
    activateDraft();
    try {
        selection.AddSelection(face(0), 1, 0, 0, 0, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        // The failure surfaces as a _com_error out of AddSelection itself, not as a return code.
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // The object was added before the display failed, and stays in the list.
    EXPECT_EQ(selection.selectedObjects().size(), 1u);
}

// --- The locate command ---------------------------------------------------------------------

TEST_F(SelectionRoad, TheLocateCommandSetsUpTheMouseAndHandsArmedClicksToTheSelector) {
    recordingSelectorC selector(application());
    // The selector is passed by address; the command keeps it until the command ends or TearDown
    // detaches it.
    startLocateCommand(application(), &selector);
    ASSERT_TRUE(runningLocateCommand);
    ASSERT_TRUE(running());
    // Counts commands created by the application, so a second start without a stop would show here
    // as 2.
    EXPECT_EQ(sestandin::commandsMadeBy(app.get()), 1);
    // The mouse set up at activation: window types 1, moves enabled, quick
    // pick; the dynamics mode is left alone.
    auto* mouse = running()->mouse();
    EXPECT_EQ(mouse->scaleMode, 1);
    EXPECT_EQ(mouse->windowTypes, SolidEdgeFramework::mouseWindowTypesOfLocate);
    EXPECT_EQ(mouse->enabledMove, VARIANT_TRUE);
    EXPECT_EQ(mouse->locateMode, SolidEdgeFramework::mouseLocateQuickPick);
    EXPECT_EQ(mouse->dynamicsMode, 0);
    // Each property write on the mouse is journaled with its dispatch id; the order of the list is
    // the order the command set them.
    linesT settings;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.objectClass == L"Mouse" && e.member.rfind(L"put_", 0) == 0)
            settings.push_back(testsupport::narrow(e.member) + " " + std::to_string(e.dispId));
    // DynamicsMode is absent: the command never writes it, which is why it reads 0 above.
    EXPECT_EQ(settings, (linesT{"put_ScaleMode 3", "put_WindowTypes 32", "put_EnabledMove 6", "put_LocateMode 37"}));

    // The sixth argument defaults to an armed click; the picked object, button and coordinates
    // travel to the selector unchanged.
    running()->pick(face(0), 1, 1, 2, 3);
    // The point of the pick is asked of the mouse as ISEMouseEx, not past
    // the table of the ISEMouse pointer.
    EXPECT_EQ(countOf(callsOn(L"Mouse"), "PointOnGraphic"), 1);
    // Counts a journal entry under that name, which stays at zero when the point is asked through
    // ISEMouseEx.
    EXPECT_EQ(countOf(callsOn(L"Mouse"), "PointOnGraphic past ISEMouse's table"), 0);
    ASSERT_EQ(selector.adds.size(), 1u);
    EXPECT_EQ(selector.adds[0].object, face(0));
    EXPECT_EQ(selector.adds[0].button, 1);
    EXPECT_EQ(selector.adds[0].x, 1);
    EXPECT_EQ(selector.adds[0].y, 2);
    EXPECT_EQ(selector.adds[0].z, 3);
    // The window handed on is the command's own window object.
    EXPECT_EQ(selector.adds[0].window, running()->window()->dispatch());

    // A click without the first mouse event adds nothing.
    running()->pick(face(1), 1, 0, 0, 0, false);
    // An unarmed click on a face is dropped before it reaches the selector.
    EXPECT_EQ(selector.adds.size(), 1u);
    // A click on empty space keeps the arming: the next click adds.
    running()->pick(nullptr, 1, 0, 0, 0);
    // A pick of nullptr reaches no AddSelection and does not clear the arming.
    EXPECT_EQ(selector.adds.size(), 1u);
    running()->pick(face(1), 1, 0, 0, 0, false);
    // The click is unarmed but the earlier arming still holds, so this one adds.
    EXPECT_EQ(selector.adds.size(), 2u);
    // Unlike a pick of nullptr, an empty click disarms, so the unarmed pick after it is dropped.
    running()->clickEmpty(1);
    running()->pick(face(2), 1, 0, 0, 0, false);
    EXPECT_EQ(selector.adds.size(), 2u) << "the click disarmed";
}

TEST_F(SelectionRoad, SolidEdgeEndingTheCommandEmptiesTheSelectorAndANewStartWorks) {
    recordingSelectorC selector(application());
    startLocateCommand(application(), &selector);
    // The test keeps its own reference so the command object survives its end and can be asked
    // about its sinks.
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    command->pick(face(0), 1, 0, 0, 0);
    ASSERT_EQ(highlights()->count(), 1u);
    // An end from the platform side: the command clears the selector and its highlight and drops
    // every sink.
    command->end();
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_TRUE(selector.selectedObjects().empty());
    EXPECT_EQ(highlights()->count(), 0u);
    EXPECT_EQ(command->sinksLeft(), 0u);

    // The same selector is reused; the first end left it empty and usable.
    startLocateCommand(application(), &selector);
    ASSERT_TRUE(runningLocateCommand);
    running()->pick(face(1), 1, 0, 0, 0);
    EXPECT_EQ(selector.selectedObjects().size(), 1u);
}

TEST_F(SelectionRoad, AStopFromOutsideResetsTheFilterAndRunsCommand45000) {
    recordingSelectorC selector(application());
    startLocateCommand(application(), &selector);
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    // A filter entry set on purpose so the stop can be seen to clear it.
    runningLocateCommand->AddLocateFilter(32);
    // The stop clears the filter, turns locating off and runs command 45000 through the
    // application.
    stopLocateCommand(application());
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_TRUE(command->mouse()->locateFilter.empty());
    EXPECT_EQ(command->mouse()->locateMode, SolidEdgeFramework::mouseLocateOff);
    EXPECT_EQ(command->mouse()->dynamicsMode, 0);
    // The window sink left the window object it was advised on: the command
    // answers a new one at every ask, and was asked once.
    EXPECT_EQ(command->sinksLeft(), 0u);
    // The command answers a new window object at every ask; a count of 1 shows the sink was
    // advised once and left that same object.
    EXPECT_EQ(command->windowsGiven(), 1u);
    EXPECT_FALSE(running()) << "command 45000 ended the interactive command";
    EXPECT_EQ(countOf(callsOn(L"Application"), "StartCommand(45000)"), 1);

    sestandin::seJournalC::instance().clear();
    // With runningLocateCommand already null, a second stop makes no calls on the application.
    stopLocateCommand(application());
    EXPECT_TRUE(callsOn(L"Application").empty()) << "nothing runs: nothing to stop";
}

TEST_F(SelectionRoad, AFailingClickOrAnEndWithADraftActiveLeavesNothingTowardsSolidEdge) {
    recordingSelectorC selector(application());
    startLocateCommand(application(), &selector);
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    // PointOnGraphic is made to fail, so the point of the next armed pick cannot be read.
    sestandin::seJournalC::instance().addFailure({L"Mouse", L"PointOnGraphic"});
    command->pick(face(0), 1, 0, 0, 0);
    // Cleared at once so the later picks meet a working mouse.
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_TRUE(selector.adds.empty());
    // The empty click and the unarmed pick that follow add nothing: no arming is left over from
    // the failed click.
    command->clickEmpty(1);
    command->pick(face(0), 1, 0, 0, 0, false);
    EXPECT_TRUE(selector.adds.empty()) << "the failed click disarmed";

    // A fresh armed pick works again, so the failure left the command running.
    command->pick(face(0), 1, 0, 0, 0);
    ASSERT_EQ(selector.selectedObjects().size(), 1u);
    // With a draft active the highlight clean-up at the end fails, but the selector is still
    // emptied and the command still ends.
    activateDraft();
    // Tracing is opened fully and the log emptied, so the records checked below come only from the
    // end.
    servicetest::traceEverything();
    enginetest::clearLog();
    command->end();
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_TRUE(selector.selectedObjects().empty());
    bool logged = false;
    // A record at level 40000 shows that the failing clean-up was logged rather than thrown out of
    // end.
    for (const auto& r : enginetest::logRecords()) logged |= r.level == 40000;
    EXPECT_TRUE(logged);
}

// --- The selection scripting object ---------------------------------------------------------

TEST_F(SelectionRoad, InterActiveSelectStartsTheLocateCommandWithTheFilterOfItsType) {
    struct caseS {
        const char* type;
        bool starts;
        std::vector<long> filter;
    };
    // "Edge" starts a command with an empty filter while "edge" sets 31, so types are compared
    // case-sensitively; "component" starts nothing.
    const caseS cases[] = {
        {"all", true, {32, 31, 23, 33, 35, 67, 51}},
        {"face", true, {32}},
        {"edge", true, {31}},
        {"Edge", true, {}},
        {"component", false, {}},
    };
    for (const caseS& c : cases) {
        // The raw pointer is kept only to read the proxy's lists; every call goes through the
        // mzIDispatch interface taken next.
        mySelectionProxyC* selection = new mySelectionProxyC(application());
        mzComPtrT<mzIDispatch> object;
        selection->QueryInterface(IID_mzIDispatch(), object.cell());
        // The answer of the box becomes the string result of interActiveSelect.
        setDialogAnswer(L"ok");
        mzComVariantArrayC list;
        // The sixth argument is a list; the call is checked only for its return code, result,
        // status text and command.
        list.append(mzComVariantC(7));
        // Arguments in order: the type, the prompt, an empty third string, two zeros and the list.
        proxiestest::byNameS call = proxiestest::callByName(
            object.get(), "interActiveSelect",
            proxiestest::listOf({mzComVariantC(c.type), mzComVariantC("Pick an edge"), mzComVariantC(""),
                                 mzComVariantC(0), mzComVariantC(0), mzComVariantC(list)}));
        EXPECT_EQ(call.rc, 0u) << c.type;
        EXPECT_EQ(proxiestest::describe(call.result), "string:ok") << c.type;
        // The prompt goes to the application's status bar for every type, including one that
        // starts no command.
        EXPECT_EQ(app->statusText(), L"Pick an edge") << c.type;
        EXPECT_EQ(running() != nullptr, c.starts) << c.type;
        if (running()) EXPECT_EQ(running()->mouse()->locateFilter, c.filter) << c.type;

        // The picks come back wrapped, in order; cleanUp stops the picking.
        if (running()) {
            // Picked in the order face 1 then face 0, so the first element returned must be face
            // 1.
            running()->pick(face(1), 1, 0, 0, 0);
            running()->pick(face(0), 1, 0, 0, 0);
            proxiestest::byNameS picks = proxiestest::callByName(object.get(), "getSelections");
            mzComVariantArrayC got;
            ASSERT_EQ(picks.result.toVariantArray(&got), 0u) << c.type;
            ASSERT_EQ(got.size(), 2) << c.type;
            IDispatch* first = nullptr;
            // The array holds scripting wrappers; resolving one gives the wrapped dispatch with a
            // reference, released just below.
            ASSERT_TRUE(TeskCadWin::resolveScriptingProxy(TeskCadProxies::dispatchFromVariant(got[0]), &first));
            EXPECT_EQ(first, face(1)) << c.type;
            if (first) first->Release();
        }
        // Called for every type, including ones where nothing runs.
        proxiestest::callByName(object.get(), "cleanUp");
        EXPECT_FALSE(runningLocateCommand) << c.type;
        EXPECT_TRUE(selection->selectedObjects().empty()) << c.type;
    }
}

TEST_F(SelectionRoad, ReleasingTheSelectionObjectWhileItPicksStopsTheCommandFirst) {
    mySelectionProxyC* selection = new mySelectionProxyC(application());
    mzComPtrT<mzIDispatch> object;
    selection->QueryInterface(IID_mzIDispatch(), object.cell());
    // Started directly with the type string, without the box interActiveSelect shows.
    selection->SwitchOnLocateCommand(true, mzComStringC("face"));
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    ASSERT_TRUE(command);
    command->pick(face(0), 1, 0, 0, 0);
    // A draft active: the stop's clean-up fails and is only logged.
    activateDraft();
    // Dropping the last interface reference stops the command before the proxy goes; the clean-up
    // failing under the draft is only logged.
    object.release();
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_EQ(command->sinksLeft(), 0u);
    // The command was already ended from this side, so this end finds no selector or sink to
    // reach.
    command->end();  // Solid Edge ending it later reaches nothing
}

TEST_F(SelectionRoad, TheTestMethodShowsItsBoxAndThenCleansUp) {
    // Message boxes shown while the catcher lives are recorded instead of displayed.
    testsupport::messageBoxCatcherC boxes;
    mySelectionProxyC* selection = new mySelectionProxyC(application());
    mzComPtrT<mzIDispatch> object;
    selection->QueryInterface(IID_mzIDispatch(), object.cell());
    selection->SwitchOnLocateCommand(true, mzComStringC("all"));
    ASSERT_TRUE(runningLocateCommand);
    // test shows one box, returns 1 and then stops the command it finds running.
    proxiestest::byNameS call = proxiestest::callByName(object.get(), "test");
    EXPECT_EQ(proxiestest::describe(call.result), "int:1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Hello");
    EXPECT_FALSE(runningLocateCommand);
}

// --- The placement manager's selection -------------------------------------------------------

class PlacementManagerRoad : public SelectionRoad {
protected:
    mzComObjPtrT<sePlacementManager> start() {
        // InitInstance takes the dialog's root; the dialog is then configured and given its
        // strategies, which is journaled.
        mzComObjPtrT<sePlacementManager> made = sePlacementManager::InitInstance(application(), dialog.root());
        // Both journals are cleared after start-up so each test sees only its own calls.
        dialog.clearJournal();
        sestandin::seJournalC::instance().clear();
        return made;
    }
    placementtest::placeDialogC dialog;
};

TEST_F(PlacementManagerRoad, PrePlaceMakesOneCommandAndEmptiesTheSelectorEachTime) {
    auto manager = start();
    // PrePlace starts the locate command the picks below go through.
    manager->PrePlace();
    running()->pick(face(0), 1, 0, 0, 0);
    EXPECT_EQ(manager->getSelectedObjects().size(), 1u);
    // A second PrePlace empties the list but reuses the running command, so one command is ever
    // made.
    manager->PrePlace();
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_EQ(sestandin::commandsMadeBy(app.get()), 1);
}

TEST_F(PlacementManagerRoad, TheFilterFunctionsStartTheSelectionAndSetTheEntriesInOrder) {
    auto manager = start();
    // Setting filters starts a command when none runs.
    manager->setSelectionFilters({22, 21});
    ASSERT_TRUE(running());
    EXPECT_EQ(callsOn(L"Mouse").size() >= 3, true);
    linesT filter;
    for (const auto& line : callsOn(L"Mouse"))
        if (line.rfind("ClearLocateFilter", 0) == 0 || line.rfind("AddToLocateFilter", 0) == 0) filter.push_back(line);
    // The filter is cleared first, then the entries go in the order given.
    EXPECT_EQ(filter, (linesT{"ClearLocateFilter", "AddToLocateFilter(22)", "AddToLocateFilter(21)"}));

    // An empty list leaves only the clearing, so the filter ends up empty.
    manager->setSelectionFilters({});
    EXPECT_TRUE(running()->mouse()->locateFilter.empty());
    // One entry replaces the whole filter rather than adding to it.
    manager->setSelectionFilter(16);
    EXPECT_EQ(running()->mouse()->locateFilter, (std::vector<long>{16}));
    stopLocateCommand(application());

    // With no command running, adding a filter starts one, which is why two commands were made in
    // all.
    manager->addSelectionFilter(16);
    ASSERT_TRUE(running()) << "addSelectionFilter starts a command first";
    EXPECT_EQ(running()->mouse()->locateFilter, (std::vector<long>{16}));
    EXPECT_EQ(sestandin::commandsMadeBy(app.get()), 2);
}

TEST_F(PlacementManagerRoad, PicksAreAnnouncedToTheDialogAndButtonTwoEmptiesSilently) {
    auto manager = start();
    manager->PrePlace();
    running()->pick(face(0), 1, 0, 0, 0);
    running()->pick(face(1), 1, 0, 0, 0);
    running()->pick(face(0), 1, 0, 0, 0);
    // Each pick is announced, the toggle that removed face 0 included, with a success value of 1
    // each time.
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1, 1, 1}));
    running()->pick(face(1), 2, 0, 0, 0);
    // Button 2 empties the list without a fourth announcement.
    EXPECT_EQ(dialog.successes().size(), 3u);
    EXPECT_TRUE(manager->getSelectedObjects().empty());
}

TEST_F(PlacementManagerRoad, OnDialogClosedStopsARunningCommandAndOtherwiseChangesNothing) {
    auto manager = start();
    manager->PrePlace();
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    command->pick(face(0), 1, 0, 0, 0);
    // Closing the dialog reaches OnDialogClosed, which stops the command and so empties the picks.
    dialog.close();
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_EQ(command->sinksLeft(), 0u);
    EXPECT_TRUE(manager->getSelectedObjects().empty());

    // Without a command the picks stay.
    manager->selectedObjects().emplace_back(face(2));
    manager->selectedPoints().append();
    sestandin::seJournalC::instance().clear();
    // With no command running it returns 0, keeps the picks and makes no platform calls.
    EXPECT_EQ(manager->OnDialogClosed(), 0u);
    EXPECT_EQ(manager->getSelectedObjects().size(), 1u);
    EXPECT_TRUE(sestandin::seJournalC::instance().entries().empty());
}

TEST_F(PlacementManagerRoad, TeardownDuringAPickStopsTheCommandAndALaterEndTouchesNothing) {
    auto manager = start();
    manager->PrePlace();
    sestandin::seComPtrT<sestandin::seCommandC> command(running());
    command->pick(face(0), 1, 0, 0, 0);
    // The test's reference goes first, so Teardown is left with the singleton's own.
    manager.release();
    sePlacementManager::Teardown();
    // Instance answers null after Teardown, and the command was stopped with the manager.
    EXPECT_FALSE(sePlacementManager::Instance());
    EXPECT_FALSE(runningLocateCommand);
    EXPECT_EQ(command->sinksLeft(), 0u);
    // The command, held by the test, is ended afterwards and finds nothing left to reach.
    command->end();
}

TEST_F(PlacementManagerRoad, TheDialogsFileNameAndTheUncalledHelpers) {
    auto manager = start();
    // A value placed on the dialog under the name CadDocumentFileName is what getnewDoc reads
    // back.
    dialog.setPlaced("CadDocumentFileName", mzComVariantC("C:\\parts\\bolt.par"));
    servicetest::traceEverything();
    enginetest::clearLog();
    EXPECT_EQ(manager->getnewDoc().toStdString(), "C:\\parts\\bolt.par");
    // getnewDoc also logs the name it read, prefixed with 5000.
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 C:\\parts\\bolt.par"));

    dialog.setOpen(false);
    dialog.clearJournal();
    // The state is asked every time; the close command follows only when the dialog reports itself
    // open.
    manager->closeDialogIfOpen();
    EXPECT_EQ(dialog.commands(), (linesT{"GetPlaceManagerState"}));
    dialog.setOpen(true);
    dialog.clearJournal();
    manager->closeDialogIfOpen();
    EXPECT_EQ(dialog.commands(), (linesT{"GetPlaceManagerState", "ClosePlaceManagerDialog"}));

    // The stored file name must survive setting the flags.
    manager->occurrenceProps.fileName = mzComStringC("kept");
    OccurrenceProps flags;
    flags.makeAdjustable = true;
    flags.adjustable = true;
    flags.fileName = mzComStringC("ignored");
    // Only the two flags are copied; the file name of the argument is ignored.
    manager->setOccurrenceFlags(flags);
    OccurrenceProps copy = manager->getOccurrenceProps();
    EXPECT_TRUE(copy.makeAdjustable && copy.adjustable);
    EXPECT_EQ(copy.fileName.toStdString(), "kept");
}

// --- The place-part answer ---------------------------------------------------------------

TEST_F(SelectionRoad, ThePlacePartEventHandsThePendingFileOverOnce) {
    // The file must exist for the add-in to hand it over.
    const std::wstring file = writeScratchFile(L"bolt.par");
    ATL::CComObject<CSEAddIn>* addIn = nullptr;
    ASSERT_TRUE(SUCCEEDED(ATL::CComObject<CSEAddIn>::CreateInstance(&addIn)));
    addIn->AddRef();
    // pendingPlacement is global, so this test must reset it before ending.
    pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());
    pendingPlacement.makeAdjustable = true;

    BSTR first = SysAllocString(L"old");
    BSTR second = SysAllocString(L"");
    OccurrenceProps props;
    // Both string arguments are replaced by the pending file's path and the flags are copied into
    // props; adjustable was never set and stays false.
    EXPECT_EQ(addIn->EVT_OnPlacePartUI(&first, &second, props), S_OK);
    EXPECT_EQ(std::wstring(first), file);
    EXPECT_EQ(std::wstring(second), file);
    EXPECT_TRUE(props.makeAdjustable);
    EXPECT_FALSE(props.adjustable);
    // The pending name is emptied once handed over, so the second call just below finds nothing
    // and answers E_NOTIMPL.
    EXPECT_TRUE(pendingPlacement.fileName.isEmpty());
    EXPECT_EQ(addIn->EVT_OnPlacePartUI(&first, &second, props), E_NOTIMPL);

    // A file that is gone keeps the pending placement.
    pendingPlacement.fileName = mzComStringC("C:\\nowhere\\gone.par");
    // A pending name whose file is missing gets E_NOTIMPL and is left in place.
    EXPECT_EQ(addIn->EVT_OnPlacePartUI(&first, &second, props), E_NOTIMPL);
    EXPECT_EQ(pendingPlacement.fileName.toStdString(), "C:\\nowhere\\gone.par");
    // Reset so the global does not reach later tests.
    pendingPlacement.fileName = mzComStringC("");
    SysFreeString(first);
    SysFreeString(second);
    // Released after the AddRef taken above.
    addIn->Release();
}

// --- The placement manager's life -------------------------------------------------------------

TEST_F(PlacementManagerRoad, InitInstanceConfiguresTheDialogAndRegistersTheFourStrategiesInOrder) {
    // The option value "1" reaches the dialog as the integer 1 under DisplayPreviewImages.
    dialog.setOption("PL_DisplayPreviewImages", "1");
    sePlacementManager::InitInstance(application(), dialog.root());  // the reference is dropped at once
    // Instance still answers after the returned reference was dropped, so the singleton keeps its
    // own.
    mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
    ASSERT_TRUE(manager);
    const auto& configuration = dialog.configuration();
    EXPECT_EQ(proxiestest::describe(configuration.at("AllowAutoRepeat")), "int:1");
    EXPECT_EQ(proxiestest::describe(configuration.at("NegativePartsHandlingMode")), "int:1");
    EXPECT_EQ(proxiestest::describe(configuration.at("DisplayPreviewImages")), "int:1");
    // The callback handed to the dialog is the manager's controlling object, compared by COM
    // identity.
    EXPECT_EQ(placementtest::heldObject(configuration.at("Callback")),
              proxiestest::identityOf(manager->getControllingObject()));

    using namespace PlacementStrategies;
    // Registration order is manual, cylinder, point on surface, touch surface.
    std::vector<mzIUnknown*> strategies = dialog.strategies();
    ASSERT_EQ(strategies.size(), 4u);
    auto* manual = proxyNativeObjectOf<SEBaseStrategy>(strategies[0]);
    auto* cylinder = proxyNativeObjectOf<SEBaseStrategy>(strategies[1]);
    auto* point = proxyNativeObjectOf<SEBaseStrategy>(strategies[2]);
    auto* touch = proxyNativeObjectOf<SEBaseStrategy>(strategies[3]);
    EXPECT_TRUE(dynamic_cast<ManualPlaceStrategy*>(manual));
    EXPECT_TRUE(dynamic_cast<ConstrainByCylinderStrategy*>(cylinder));
    EXPECT_TRUE(dynamic_cast<PointOnSurfaceStrategy*>(point));
    ASSERT_TRUE(dynamic_cast<TouchSurfaceStrategy*>(touch));
    EXPECT_EQ(touch->iconNameKey().toStdString(), "PL_StrategyTouchIcon");
    EXPECT_EQ(touch->iconPreviewNameKey().toStdString(), "PL_StrategyTouchPreview");
    // The manual strategy has no icon key, unlike the touch strategy.
    EXPECT_TRUE(manual->iconNameKey().isEmpty());
    EXPECT_EQ(manager->getApplication().GetInterfacePtr(), app->dispatch());

    // Tear-down withdraws the strategies from the last to the first and
    // resets the configuration; a new start registers again.
    manager.release();
    dialog.clearJournal();
    sePlacementManager::Teardown();
    EXPECT_FALSE(sePlacementManager::Instance());
    linesT indexes;
    for (const auto& line : dialog.journal())
        if (line.rfind("set Index=", 0) == 0) indexes.push_back(line.substr(10));
    // Strategies are withdrawn by index from 3 down to 0, the reverse of registration.
    EXPECT_EQ(indexes, (linesT{"int:3", "int:2", "int:1", "int:0"}));
    EXPECT_TRUE(dialog.strategies().empty());
    // Tear-down sets AllowAutoRepeat back to 0 and removes DisplayPreviewImages.
    EXPECT_EQ(proxiestest::describe(dialog.configuration().at("AllowAutoRepeat")), "int:0");
    EXPECT_EQ(dialog.configuration().count("DisplayPreviewImages"), 0u);

    // A new InitInstance after Teardown registers all four strategies again.
    sePlacementManager::InitInstance(application(), dialog.root());
    EXPECT_TRUE(sePlacementManager::Instance());
    EXPECT_EQ(dialog.strategies().size(), 4u);
}

// --- The manager's pick list ------------------------------------------------------------------

namespace {

// A second interface pointer of a picked object: its own pointer, the
// object's IUnknown.
class otherPointerC final : public IDispatch {
public:
    // The object pointer is kept without a reference; the object must outlive this wrapper.
    explicit otherPointerC(IDispatch* object) : object_(object) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Only IUnknown is forwarded, so COM identity gives the object while the IDispatch pointer
        // stays different.
        if (IsEqualIID(iid, IID_IUnknown)) return object_->QueryInterface(iid, out);
        if (!IsEqualIID(iid, IID_IDispatch)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    // Fixed counts: the wrapper lives on the stack and is never freed through Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    IDispatch* object_;
};

}  // namespace

TEST_F(PlacementManagerRoad, EachPickKeepsItsPointAndEveryPickButAClearingOneIsAnnounced) {
    auto manager = start();
    // Picks left from an earlier placement go at PrePlace.
    manager->AddSelection(face(2), 1, 7, 7, 7, nullptr);
    manager->PrePlace();
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_EQ(manager->getSelectedPoints().count(), 0u);
    dialog.clearJournal();
    // The announcements made so far are kept so only the picks below are compared.
    const std::vector<int> announced = dialog.successes();

    manager->AddSelection(face(0), 1, 1, 1, 1, nullptr);
    manager->AddSelection(face(1), 1, 2, 2, 2, nullptr);
    manager->AddSelection(face(2), 1, 3, 3, 3, nullptr);
    ASSERT_EQ(manager->getSelectedObjects().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->getSelectedObjects()[i].GetInterfacePtr(), face(i)) << i;
        // Points follow their picks: face i was picked at i + 1.
        EXPECT_EQ(manager->getSelectedPoints()[i].y, double(i + 1)) << i;
    }
    // The second again, through another pointer of the same object: it goes
    // with its point, and the others keep theirs.
    otherPointerC second(face(1));
    // Matched by identity through IUnknown, so face 1 is toggled out with its point 2, leaving
    // face 0 at 1 and face 2 at 3.
    manager->AddSelection(&second, 1, 9, 9, 9, nullptr);
    ASSERT_EQ(manager->getSelectedObjects().size(), 2u);
    EXPECT_EQ(manager->getSelectedObjects()[1].GetInterfacePtr(), face(2));
    ASSERT_EQ(manager->getSelectedPoints().count(), 2u);
    EXPECT_EQ(manager->getSelectedPoints()[0].x, 1);
    EXPECT_EQ(manager->getSelectedPoints()[1].x, 3);
    std::vector<int> expected = announced;
    // Three adds plus the toggle make four announcements, each with success 1.
    expected.insert(expected.end(), {1, 1, 1, 1});
    EXPECT_EQ(dialog.successes(), expected);
    // Every announcement goes as a NotifyPlacementFinished command.
    EXPECT_EQ(dialog.commands(), linesT(4, "NotifyPlacementFinished"));

    // Button 2 empties both lists without a word to the dialog.
    manager->AddSelection(face(0), 2, 0, 0, 0, nullptr);
    // Both lists empty and the highlight goes, with nothing sent to the dialog.
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_EQ(manager->getSelectedPoints().count(), 0u);
    EXPECT_EQ(dialog.successes(), expected);
    EXPECT_EQ(highlights()->count(), 0u);
}

TEST_F(SelectionRoad, InterActiveSelectAsksThroughTheCatalogsBoxAndAnEmptyListGivesAnEmptyArray) {
    mySelectionProxyC* selection = new mySelectionProxyC(application());
    mzComPtrT<mzIDispatch> object;
    selection->QueryInterface(IID_mzIDispatch(), object.cell());
    // Recorded service calls are cleared so the box's property calls can be counted alone.
    servicetest::clearCalls();
    // The answer "cancel" is returned as the result; the box does not stop the command.
    setDialogAnswer(L"cancel");
    mzComVariantArrayC list;
    list.append(mzComVariantC("kept"));
    proxiestest::byNameS call = proxiestest::callByName(
        object.get(), "interActiveSelect",
        proxiestest::listOf({mzComVariantC("face"), mzComVariantC("Pick a face"), mzComVariantC("unused"),
                             mzComVariantC(3), mzComVariantC(4), mzComVariantC(list)}));
    // Set back at once so later tests get "ok" again.
    setDialogAnswer(L"ok");
    EXPECT_EQ(call.rc, 0u);
    EXPECT_EQ(proxiestest::describe(call.result), "string:cancel");
    // The box is configured through SetProperty calls: title, text, dialog type and icon type,
    // each set exactly once.
    const linesT box = servicetest::callLines({"SetProperty"});
    for (const std::string& line :
         {"SetProperty(title|" + translateAddinString("Quorvane").toStdString() + ")", std::string("SetProperty(text|Pick a face)"),
          std::string("SetProperty(dialogtype|okcancel)"), std::string("SetProperty(icontype|information)")})
        EXPECT_EQ(countOf(box, line), 1) << line;

    // The command runs on after the box; no pick yet: an empty array.
    ASSERT_TRUE(running());
    // With no pick yet the result is still an array, empty rather than an error.
    proxiestest::byNameS picks = proxiestest::callByName(object.get(), "getSelections");
    mzComVariantArrayC got;
    ASSERT_EQ(picks.result.toVariantArray(&got), 0u);
    EXPECT_EQ(got.size(), 0);
    // cleanUp stops the command that the cancelled box left running.
    proxiestest::callByName(object.get(), "cleanUp");
    EXPECT_FALSE(runningLocateCommand);
}
