// The 2D generation against the CAD stand-in: new drafts saved into a
// folder with their response texts, the run's reports, the figure handler's
// elements, styles and groups, and the drawing handler's centring and pings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "failingAllocator.h"
#include "gen2dHandlers.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "draftTestSupport.h"
#include "seApplicationUtils.h"
#include "seDraft.h"
#include "seErrors.h"
#include "seGen2d.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;
using metatest::parsed;

namespace {

// A catalog object that answers "ping" and counts the calls.
class pingCounterC : public mzComDispatchBaseC {
public:
    // Answers every name with result 1 and return code 0, so each call the generation makes on the
    // catalog callback succeeds; only calls named "ping" are counted.
    unsigned invokeByName(const mzComStringC& name, unsigned, const mzComVariantArrayC&, mzComVariantC& result,
                          mzComPtrT<mzIException>&) override {
        if (name == mzComStringC("ping")) ++pings;
        result = mzComVariantC(1);
        return 0;
    }
    // Read by the drawing test after the run to check the number of pings.
    int pings = 0;
};

class Gen2d : public toolsFixtureC {
protected:
    // Each test starts with the connection initialised, fresh installation data registered, the
    // creation context pointing at the application under the module name "velarix", and its own
    // empty case folder.
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        ASSERT_HRESULT_SUCCEEDED(registerFreshInstallData());
        context.application = seCom::dispatchPtrT(application());
        context.moduleName = mzComStringC("velarix");
        folder = freshCaseFolder(L"gen2d");
    }
    void TearDown() override {
        // Disarms a SetupObjectWithConfigName failure a test may have left armed, so it cannot
        // reach the next test; the remaining steps undo SetUp in reverse order.
        servicetest::failCall("SetupObjectWithConfigName", false);
        sestandin::revokeInstallDataClass();
        // Resets the context so the application pointer and any catalog callback a test set are
        // released before the connection is terminated.
        context = seCreation2dS();
        EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
        toolsFixtureC::TearDown();
    }

    // A new draft made active, with the sheet's extent.
    sestandin::seDocumentC* newDraft(double width = 300, double height = 100) {
        // Adding the draft makes it the active document. The sheet size set below is what the
        // generation centres on: 300 by 100 gives the centre (150, 50) seen in the expected
        // numbers.
        add(L"SolidEdge.DraftDocument");
        sestandin::seDocumentC* draft = app->activeDocument();
        draft->state().draft.sheetWidth = width;
        draft->state().draft.sheetHeight = height;
        return draft;
    }
    // Writes one creation option on the figure tree's document; the style test also writes an
    // empty value to make the style lookup fall back.
    void setOption(metaObjectC& tree, const char* key, const char* value) {
        m2dDocumentC document(tree.getTreePtr(), 0);
        document.getCreationOptions().getSettings().getSetting(mzComStringC(key), 1).setValue(mzComStringC(value));
    }
    // Always the active document's element list, so tests can clear it and inspect what the last
    // run drew.
    std::vector<sestandin::seDraftElementS>& elements() { return app->activeDocument()->state().draft.elements; }

    seCreation2dS context;
    std::filesystem::path folder;
};

// Passes the path's wide text through a BSTR to build the string type the generation takes.
mzComStringC pathText(const std::filesystem::path& p) { return mzComStringC::fromBstr(_bstr_t(p.wstring().c_str())); }

// The sizes are asserted first so the loop never indexes past either vector; each number is
// compared within 1e-9, and a mismatch reports its index.
void expectNumbers(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

// A one-line figure with view number 7; the number shows in saved file names as " 7" before
// ".dft".
const char* kLineFigure = "FIGURE { NAME { \"plate\" } ANSICHTNO { 7 } FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } } }";

}  // namespace

// The fourth argument false keeps the draft open after it is saved; the second call further down
// passes true and so asks for the draft to be closed.
TEST_F(Gen2d, ANewDraftIsSavedUnderItsOptionNameAndLeftOpenWithoutClose) {
    metaObjectC tree = parsed(kLineFigure);
    setOption(tree, "FileName", "parts\\plate");
    metaObjectC recordTree = parsed("IFACEEXEC");
    mDllIfaceExecuteIOC record(recordTree.getTreePtr(), 0);
    m2dDocumentC document(tree.getTreePtr(), 0);
    clearJournal();
    EXPECT_EQ(start2DGeneration(document, context, mzComPathC(pathText(folder)), false, &record), 0u);
    // The backslash in the option's file name becomes an underscore and the view number is
    // appended, so "parts\\plate" with ANSICHTNO 7 gives "parts_plate 7.dft" directly in the
    // folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "parts_plate 7.dft"));
    // No journaled call on the draft may start with "Close"; rfind at position 0 tests only the
    // prefix.
    for (const auto& line : calls({L"DraftDocument"})) EXPECT_EQ(line.rfind(L"Close", 0), std::wstring::npos) << line;
    ASSERT_EQ(app->documents()->count(), 1u);
    EXPECT_EQ(app->documents()->at(0)->state().draft.elements.size(), 1u);

    // The saved draft reads back with its element.
    sestandin::seDocumentStateS reread;
    std::wstring error;
    ASSERT_HRESULT_SUCCEEDED(sestandin::loadDocumentFile((folder / "parts_plate 7.dft").wstring(), reread, error)) << error;
    ASSERT_EQ(reread.draft.elements.size(), 1u);
    EXPECT_EQ(reread.draft.elements[0].kind, L"line");

    // Again: the file exists, nothing is made.
    EXPECT_EQ(start2DGeneration(document, context, mzComPathC(pathText(folder)), true, &record), 0u);
    EXPECT_EQ(record.getResultText(), translateAddinString("Datei existiert bereits"));
    EXPECT_EQ(app->documents()->count(), 1u);
}

TEST_F(Gen2d, ADriveOrStreamNameStaysOneFileInTheFolder) {
    metaObjectC tree = parsed("FIGURE { FIGURITEMS }");
    // The colon and each of the six characters *?<>|" become underscores, so "c:plate*?<>|\"x"
    // turns into "c_plate______x". The figure has no view number, which shows as " 0".
    setOption(tree, "FileName", "c:plate*?<>|\"x");
    m2dDocumentC document(tree.getTreePtr(), 0);
    EXPECT_EQ(start2DGeneration(document, context, mzComPathC(pathText(folder)), true, nullptr), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "c_plate______x 0.dft"));
    // With the fourth argument true the draft is closed after saving, which leaves no open
    // documents.
    EXPECT_EQ(app->documents()->count(), 0u);  // closed
}

// A draft whose file name Windows takes for a device is refused with a
// warning before anything is made (the device "exists" as a file would).
TEST_F(Gen2d, ADraftNamedLikeADeviceIsRefusedWithAWarning) {
    // Device names are matched in any letter case and with any extension, including an empty one
    // after the dot and the console name ending in "$".
    for (const char* name : {"CON.x", "nul.", "CONIN$.draft", "lpt3.old"}) {
        SCOPED_TRACE(name);
        metaObjectC tree = parsed(kLineFigure);
        setOption(tree, "FileName", name);
        metaObjectC recordTree = parsed("IFACEEXEC");
        mDllIfaceExecuteIOC record(recordTree.getTreePtr(), 0);
        m2dDocumentC document(tree.getTreePtr(), 0);
        enginetest::clearLog();
        // A refusal answers 1 and records the device text with the full file name, view suffix
        // included.
        EXPECT_EQ(start2DGeneration(document, context, mzComPathC(pathText(folder)), true, &record), 1u);
        EXPECT_EQ(record.getResultText().toStdString(), std::string("file name names a device: ") + name + " 7.dft");
        size_t warnings = 0;
        // Counts only the log records that begin with the warning prefix; exactly one is expected.
        for (const auto& r : enginetest::logRecords()) warnings += r.text.rfind("Creation Warning: ", 0) == 0;
        EXPECT_EQ(warnings, 1u);
        EXPECT_EQ(app->documents()->count(), 0u);
    }
}

TEST_F(Gen2d, EachFailureOfTheGenerationAnswersOneWithItsResponse) {
    struct caseS {
        const char* name;
        const wchar_t* failClass;
        const wchar_t* failMember;
        mzComStringC response;
        bool saved;
    };
    // Each case fails one named call once with E_FAIL. Only when closing fails has the file
    // already been written, hence the saved column.
    const caseS cases[] = {
        {"no draft interface", L"DraftDocument", L"QueryInterface", translateAddinString("Es konnte kein Dokument angelegt werden"), false},
        {"save fails", L"DraftDocument", L"SaveAs", translateAddinString("Dokument konnte nicht gespeichert werden"), false},
        {"close fails", L"DraftDocument", L"Close", translateAddinString("Dokument konnte nicht geschlossen werden"), true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes into its own subfolder, so a file saved by an earlier case cannot
        // trigger the exists response.
        std::filesystem::path target = folder / c.name;
        std::filesystem::create_directories(target);
        metaObjectC tree = parsed(kLineFigure);
        setOption(tree, "FileName", "plate");
        metaObjectC recordTree = parsed("IFACEEXEC");
        mDllIfaceExecuteIOC record(recordTree.getTreePtr(), 0);
        fail(c.failClass, c.failMember, E_FAIL, 1);
        m2dDocumentC document(tree.getTreePtr(), 0);
        EXPECT_EQ(start2DGeneration(document, context, mzComPathC(pathText(target)), true, &record), 1u);
        EXPECT_EQ(record.getResultText(), c.response);
        EXPECT_EQ(std::filesystem::exists(target / "plate 7.dft"), c.saved);
        // Clears the armed failure so it cannot fire in the next case or in the empty-document
        // call below.
        seJournalC::instance().clearFailures();
    }
    metaObjectC recordTree = parsed("IFACEEXEC");
    mDllIfaceExecuteIOC record(recordTree.getTreePtr(), 0);
    // A default-constructed document has no tree; the run answers 1 with the bad-document response
    // instead of throwing.
    m2dDocumentC none;
    EXPECT_EQ(start2DGeneration(none, context, mzComPathC(pathText(folder)), true, &record), 1u);
    EXPECT_EQ(record.getResultText(), translateAddinString(L"Fehlerhaftes Dokument wurde \u00fcbergeben"));
}

// Unlike the failures above, these are not turned into a response but propagate to the caller as
// errorC.
TEST_F(Gen2d, TheOptionSetUpAndTheTemplateServiceRaiseToTheCaller) {
    metaObjectC tree = parsed(kLineFigure);
    m2dDocumentC document(tree.getTreePtr(), 0);
    // While this failure is armed, both start2DGeneration and place2dDocument throw. It is
    // disarmed before Documents.Add is failed, so the last throw comes from adding the draft.
    servicetest::failCall("SetupObjectWithConfigName");
    EXPECT_THROW(start2DGeneration(document, context, mzComPathC(pathText(folder)), true, nullptr), errorC);
    metaObjectC placed = parsed(kLineFigure);
    EXPECT_THROW(place2dDocument(placed), errorC);
    servicetest::failCall("SetupObjectWithConfigName", false);
    fail(L"Documents", L"Add", E_FAIL);
    EXPECT_THROW(start2DGeneration(document, context, mzComPathC(pathText(folder)), true, nullptr), errorC);
}

TEST_F(Gen2d, TheRunReportsEveryExceptionAsAWarningAndRestoresTheFlag) {
    newDraft();
    // The flag is switched on before the runs so its restoration can be checked after each one.
    seCom::put(application(), did::application::DisplayAlerts, seCom::vbool(true));
    metaObjectC tree = parsed(kLineFigure);
    auto alertsShown = [&] { return seCom::toBool(seCom::get(application(), did::application::DisplayAlerts)); };

    // The run's own error (no installation data): its text and level.
    sestandin::installDataState().available = false;
    enginetest::clearLog();
    EXPECT_EQ(seGen2d(context, tree.getTreePtr()), 0);
    sestandin::installDataState().available = true;
    EXPECT_TRUE(logHas("Level =0"));
    EXPECT_TRUE(logHas("Source=Create Document"));
    EXPECT_TRUE(logHas("Msg   =Initialization of InstallData failed"));
    EXPECT_TRUE(alertsShown());
    EXPECT_TRUE(elements().empty());

    // A Solid Edge call failing: an automation error.
    fail(L"InstallData", L"GetLanguageID", E_FAIL);
    enginetest::clearLog();
    EXPECT_EQ(seGen2d(context, tree.getTreePtr()), 0);
    seJournalC::instance().clearFailures();
    EXPECT_TRUE(logHas("Msg   =Automation Error:"));
    EXPECT_TRUE(alertsShown());
    EXPECT_TRUE(elements().empty());

    // Anything else (the walk runs out of memory): the export's failure text.
    // Each allocation of the run fails in turn until one fails inside the walk.
    // The stand-in shares the test program's allocator, so a failure inside its
    // own put of the flag can leave the flag off: each round starts with it on,
    // and the round that reports the failure must leave it on.
    const std::string exportFailed =
        "Msg   =" +
        TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"), TeskCadComm::getUserApplicationName())
            .toStdString();
    int reported = 0;
    // Allocation n is made to fail, with n rising from 1, until a round's log carries the export
    // failure text or 400 rounds have passed.
    for (int n = 1; n <= 400 && !reported; ++n) {
        seCom::put(application(), did::application::DisplayAlerts, seCom::vbool(true));
        enginetest::clearLog();
        int result = -1;
        bool fired = false;
        try {
            // The failure object lives only for the run, so the checks after it allocate normally.
            failingalloc::failureC failure(n);
            result = seGen2d(context, tree.getTreePtr());
            fired = failure.fired();
        } catch (const std::bad_alloc&) {
            continue;  // before the walk began
        }
        // A round that returns must have used up its failing allocation; otherwise n has passed
        // the run's last allocation and no later round can fail inside the walk.
        ASSERT_TRUE(fired) << "the run ended at allocation " << n << " without a failure reported";
        if (logHas(exportFailed)) {
            reported = n;
            // Even when the failure is reported, the run returns 0.
            EXPECT_EQ(result, 0) << "allocation " << n;
        }
    }
    EXPECT_GT(reported, 0) << "no failing allocation was reported with the export's failure text";
    EXPECT_TRUE(alertsShown());
    EXPECT_TRUE(elements().empty());

    // A tree whose root is a part rather than a figure answers 1 and draws nothing into the draft.
    metaObjectC part = parsed("PART { NAME { \"bolt\" } }");
    EXPECT_EQ(seGen2d(context, part.getTreePtr()), 1);
    EXPECT_TRUE(elements().empty());
}

TEST_F(Gen2d, PlaceDrawsIntoTheActiveDraftOfTheRunningApplication) {
    newDraft();
    // Registers the application as the running one so place2dDocument, which is given only the
    // tree, can find it; the registration is revoked right after.
    DWORD cookie = registerRunningApplication(application());
    ASSERT_NE(cookie, 0u);
    metaObjectC tree = parsed(kLineFigure);
    EXPECT_EQ(place2dDocument(tree), 1);
    RevokeActiveObject(cookie, nullptr);
    // The figure without a unit base is brought to 1000 first.
    ASSERT_EQ(elements().size(), 1u);
    // With no UNITBASE the figure is scaled by 1/1000, so the line (0,0)-(1,0) becomes 0.001 long
    // and runs from the sheet centre (150, 50) to (150.001, 50).
    expectNumbers(elements()[0].numbers, {150, 50, 150.001, 50});
}

TEST_F(Gen2d, TheFigureIsTurnedMovedAndDrawnWithItsStyles) {
    newDraft();
    metaObjectC tree = parsed(
        "FIGURE { FIGUREPREFS { UNITBASE { 1000 } } INSERTPOINT { POINT { 5 5 } ROTATION { 180 } }"
        " FIGURITEMS { SHAPEATTR { SHAPETYP { 4 } } LINE { POINT { 1 0 } POINT { 2 0 } } LINE { POINT { 1 0 } POINT { 1.0000005 0 } } } }");
    // Shape type 4 takes the cosmetic line style, and the setting with the suffix _1033 is
    // preferred while it is non-empty.
    setOption(tree, "cosmeticLineName", "Thin");
    setOption(tree, "cosmeticLineName_1033", "Thin EN");
    ASSERT_EQ(seGen2d(context, tree.getTreePtr()), 1);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].kind, L"line");
    // Trace: (1,0)-(2,0) turned by 180° gives (-1,0)-(-2,0); moving it by the insert point (5,5)
    // gives (4,5)-(3,5); shifting it by the sheet centre gives (154,55)-(153,55). The second line,
    // 0.0000005 long, is not drawn.
    expectNumbers(elements()[0].numbers, {154, 55, 153, 55});
    EXPECT_EQ(elements()[0].style, L"Thin EN");

    elements().clear();
    // With the suffixed name emptied, the style falls back to the plain setting.
    setOption(tree, "cosmeticLineName_1033", "");
    ASSERT_EQ(seGen2d(context, tree.getTreePtr()), 1);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].style, L"Thin");
}

TEST_F(Gen2d, CurvedItemsGoToTheirCollections) {
    newDraft();
    struct caseS {
        const char* item;
        const wchar_t* kind;
        std::vector<double> numbers;  // empty: nothing drawn
    };
    const double pi = 3.141592653589793;
    // Ellipses carry the centre, the major-axis vector, the minor-to-major ratio and a trailing 1.
    // ANGLE 90 with RAD1 8 gives the vector (8cos 90°, 8) and the ratio 2/8 = 0.25. Radii that
    // differ by 0.000001 stay an ellipse, equal radii become a circle, and arc angles are passed
    // in radians, so 90° and 270° become π/2 and 3π/2.
    const caseS cases[] = {
        {"ELLIPSE { POINT { 0 0 } ANGLE { 90 } RAD1 { 8 } RAD2 { 2 } }", L"ellipse", {150, 50, 8 * std::cos(pi / 2), 8, 0.25, 1}},
        {"ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 3 } RAD2 { 2.999999 } }", L"ellipse", {150, 50, 3, 0, 2.999999 / 3, 1}},
        {"ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 3 } RAD2 { 3 } }", L"circle", {150, 50, 3}},
        {"ELLIPSEARC { POINT { 0 0 } ANGLE { 0 } RAD1 { 2 } RAD2 { 1 } ANGLE1 { 90 } ANGLE2 { 270 } }", L"ellipticarc",
         {150, 50, 2, 0, 0.5, 1, 1.5707963267948966, 4.71238898038469}},
        {"CIRCLE { POINT { 1 1 } RAD { 2.5 } }", L"circle", {151, 51, 2.5}},
        {"CIRCLE { POINT { 0 0 } RAD { 0 } }", L"circle", {150, 50, 0}},
        {"ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }", L"arc", {151, 50, 150, 51, 149, 50}},
        // No major radius: nothing (no division by zero).
        {"ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 0 } RAD2 { 2 } }", L"", {}},
        {"ELLIPSEARC { POINT { 0 0 } RAD2 { 2 } ANGLE1 { 0 } ANGLE2 { 90 } }", L"", {}},
        {"TEXT { POINT { 1 1 } HEIGHT { 3 } }", L"", {}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.item);
        elements().clear();
        // Every item is wrapped in a figure with unit base 1000, so its coordinates are not
        // rescaled and are only shifted by the sheet centre.
        std::string text = std::string("FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { ") + c.item + " } }";
        metaObjectC tree = parsed(text.c_str());
        ASSERT_EQ(seGen2d(context, tree.getTreePtr()), 1);
        // An empty expectation means the item adds nothing: a zero major radius, a missing RAD1,
        // and text.
        if (c.numbers.empty()) {
            EXPECT_TRUE(elements().empty());
            continue;
        }
        ASSERT_EQ(elements().size(), 1u);
        EXPECT_EQ(elements()[0].kind, c.kind);
        expectNumbers(elements()[0].numbers, c.numbers);
    }
}

TEST_F(Gen2d, AGroupedFigureDrawsThroughItsGroupAndHatchLinesAsStored) {
    newDraft();
    const char* text =
        "FIGURE { NAME { \"bracket\" } GROUP { \"YES\" } FIGUREPREFS { UNITBASE { 1000 } }"
        " FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } }"
        " M2DHATCHES { M2DHATCH { M2DHATCHLINES { LINE { POINT { 1 1 } POINT { 2 2 } } } } } }";
    // forceNoGroup "0" lets the figure's GROUP request through; "2" suppresses it.
    for (const char* force : {"0", "2"}) {
        SCOPED_TRACE(force);
        elements().clear();
        // Groups and elements are cleared each round so the second round cannot see the first
        // round's group.
        app->activeDocument()->state().draft.groups.clear();
        metaObjectC tree = parsed(text);
        setOption(tree, "forceNoGroup", force);
        setOption(tree, "hatchLineName", "Hatch");
        ASSERT_EQ(seGen2d(context, tree.getTreePtr()), 1);
        ASSERT_EQ(elements().size(), 2u);
        bool grouped = std::string(force) == "0";
        // Grouping adds one group named after the figure, and the figure's element refers to it by
        // index 0; without grouping the index is -1.
        EXPECT_EQ(app->activeDocument()->state().draft.groups, grouped ? std::vector<std::wstring>{L"bracket"} : std::vector<std::wstring>{});
        EXPECT_EQ(elements()[0].group, grouped ? 0 : -1);
        // The hatch line keeps its stored coordinates, without the sheet-centre shift the figure
        // line gets, and it takes the hatch line style.
        expectNumbers(elements()[1].numbers, {1, 1, 2, 2});
        EXPECT_EQ(elements()[1].style, L"Hatch");
    }
}

TEST_F(Gen2d, ADrawingIsCentredFigureByFigureWithAPingPerNode) {
    newDraft();
    metaObjectC tree = parsed(
        "DRAWING { DRAWINGPREFS { UNITBASE { 1000 } } DRAWINGITEMS {"
        " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 10 10 } POINT { 20 10 } } } }"
        " NOTE { NAME { \"note\" } }"
        " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 20 20 } POINT { 30 20 } } } }"
        " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 30 10 } POINT { 30 15 } } } } } }");
    // The counter becomes the context's catalog callback; it is expected to be pinged once for
    // each of the four drawing items, the note included.
    auto* counter = new pingCounterC();
    context.catalogCallback = mzIDispatchC(counter->dispatchInterface());
    ASSERT_EQ(seGen2d(context, tree.getTreePtr()), 1);
    EXPECT_EQ(counter->pings, 4);
    ASSERT_EQ(elements().size(), 3u);
    // All three figures are moved by the same (140, 45): (10,10) lands at (150,55), (20,20) at
    // (160,65) and (30,10) at (170,55).
    expectNumbers(elements()[0].numbers, {150, 55, 160, 55});
    expectNumbers(elements()[1].numbers, {160, 65, 170, 65});
    expectNumbers(elements()[2].numbers, {170, 55, 170, 60});
    // The other child is not run (it only gained the empty item list the
    // box looked at).
    metaObjectC note(metaObjectC(metaObjectC(tree.getTreePtr(), 0).findChild(mzComStringC("DRAWINGITEMS")), 0).getChildAt(1), 0);
    EXPECT_EQ(metatest::textOf(note.getTreePtr()), "NOTE { NAME { \"note\" } FIGURITEMS }");
}
