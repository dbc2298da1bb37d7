// Manual placement run by the place-manager dialog stand-in: the file of
// the chosen representation dragged with the real mouse into the
// assembly's view, the place-part road, and the refusal of a negative part.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "atlbase.h"
#include "metaTestHelpers.h"
#include "mouseDropTestHelpers.h"
#include "placeDialogStandIn.h"
#include "placementStrategiesClasses.h"
#include "seAddIn.h"
#include "seAddInShared.h"
#include "seDrop.h"
#include "seModel.h"
#include "seplacementmanager.h"
#include "serviceTestHelpers.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

namespace {

using namespace PlacementStrategies;
using sestandin::seApplicationC;
using sestandin::seComPtrT;
using sestandin::seDocumentC;
typedef std::vector<std::string> linesT;

class ManualPlacement : public testing::Test {
protected:
    void SetUp() override {
        // OLE is initialised before anything else, as the mouse-drag test needs it; TearDown
        // uninitialises it only after the application is shut down.
        OleInitialize(nullptr);
        app = sestandin::makeObject<seApplicationC>();
        // The static keeps the engine connection to a single attempt per process, and every later
        // SetUp checks that first result.
        static const bool connected = TeskCadComm::TeskCadCommInit(1);
        ASSERT_TRUE(connected);
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing files.
        folder = testsupport::scratchDir(L"manualplace-" + std::to_wstring(GetCurrentProcessId()));
        placed = folder + L"\\flansch.par";
        touch(placed);
        // An empty configuration is written for each test; the test without the mouse overwrites
        // it with its own section.
        servicetest::writeConfiguration(L"velarix", "");
        manager = sePlacementManager::InitInstance(seCom::dispatchPtrT(app->dispatch()), dialog.root());
        dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC::fromWide(placed.c_str())));
        // The journals are cleared after the manager and the placed file are set up, so
        // placePartStarts and dialogCommands ignore setup calls.
        sestandin::seJournalC::instance().clear();
        dialog.clearJournal();
    }
    void TearDown() override {
        // The manager reference is dropped before the shared instance is torn down. The global
        // pending placement is reset, so a file name or flag from one test cannot leak into the
        // next.
        manager.release();
        sePlacementManager::Teardown();
        pendingPlacement = OccurrenceProps();
        app->shutdown();
        app.reset();
        OleUninitialize();
    }
    // CREATE_ALWAYS leaves an empty file, truncating any existing one; a failed create is ignored
    // and shows up later as a failed check.
    static void touch(const std::wstring& file) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    void representation(const char* name) { dialog.setPlaced("CadModelRepresentationName", mzComVariantC(name)); }
    // The new assembly is activated and the active document is returned, so a failed add or
    // activation gives whatever the application reports as active.
    seDocumentC* assembly() {
        seComPtrT<seDocumentC> doc;
        EXPECT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", doc), S_OK);
        app->activate(doc.get());
        return app->activeDocument();
    }
    // The dialog commands after the placed document's reads.
    linesT dialogCommands() {
        // Reads of the placed document may come any number of times; only they are dropped, and
        // the order of the rest is kept.
        linesT out;
        for (const std::string& c : dialog.commands())
            if (c != "GetPlaceManagerPlacedDocument") out.push_back(c);
        return out;
    }
    // Counts StartCommand calls in the journal whose first argument is the place-part command id
    // written as decimal text.
    long placePartStarts() {
        long n = 0;
        for (const auto& e : sestandin::seJournalC::instance().entries())
            if (e.member == L"StartCommand" && !e.args.empty() &&
                e.args[0].value == std::to_wstring(solidedge::commandPlacePart))
                ++n;
        return n;
    }

    seComPtrT<seApplicationC> app;
    placementtest::placeDialogC dialog;
    mzComObjPtrT<sePlacementManager> manager;
    std::wstring folder, placed;
};

// representationFile gives the folder, a forward slash and the file name when that file exists
// beside the placed file, and an empty string otherwise.
TEST_F(ManualPlacement, TheRepresentationFileBesideThePlacedFileIsUsedOnlyWhenItIsAFileThere) {
    const mzComStringC placedFile = mzComStringC::fromWide(placed.c_str());
    const mzComStringC dir = mzComStringC::fromWide(folder.c_str());
    for (const wchar_t* name : {L"Schwer.par", L"Leicht.par", L"Rep1.asm"}) touch(folder + L"\\" + name);
    struct caseS {
        const char* name;
        const char* file;  // beside the placed file; "" none
    } cases[] = {
        {"Schwer", "Schwer.par"},  // the placed file's extension appended
        {"Leicht.par", "Leicht.par"},
        {"Rep1.asm", "Rep1.asm"},  // a dot: no extension appended
        {"Fehlt", ""},             // no such file
        {"", ""},
        // Names that would reach outside the directory or name a directory.
        {"..\\flansch", ""},
        {"../flansch.par", ""},
        {"sub/../Schwer", ""},
        {"C:Schwer", ""},
        {".", ""},
        {"..", ""},
        {"...", ""},
    };
    for (const auto& c : cases) {
        // The expected path uses "/" after the folder, matching what representationFile builds
        // from the wide folder name.
        std::string expected = *c.file ? (dir + "/" + c.file).toStdString() : std::string();
        EXPECT_EQ(ManualPlaceStrategy::representationFile(placedFile, mzComStringC(c.name)).toStdString(), expected)
            << c.name;
    }
}

TEST_F(ManualPlacement, TheRepresentationFileIsDraggedIntoTheAssemblyBetweenLockAndUnlock) {
    touch(folder + L"\\Schwer.par");
    representation("Schwer");
    seDocumentC* target = assembly();
    ASSERT_TRUE(target && target->window());
    HWND view = target->window()->viewWindow();
    ASSERT_TRUE(IsWindowVisible(view));
    // The view is the window under its centre point; otherwise the drop would land in whatever
    // window covers it.
    POINT centre = mousedroptest::showViewForDrops(view);
    ASSERT_EQ(WindowFromPoint(centre), view);
    const std::wstring expected = folder + L"/Schwer.par";

    // The pointer is shared with every program on the display: a drag that
    // another program's pointer spoiled is made again, twice at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The drop count is taken again on each attempt, so the loop ends only when this attempt
        // added exactly one drop.
        size_t before = app->drops().size();
        dialog.clearJournal();
        proxiestest::byNameS run;
        // The placement runs inside the mouse helper, so its drag happens while the real pointer
        // is over the view.
        mousedroptest::dragWithTheMouse(view, [&] { run = dialog.execute(0, {"Manual", {}, {}}); });
        ASSERT_EQ(run.rc, 0u) << run.description();
        // Every attempt must lock, unlock and notify in that order, even when the drop itself was
        // spoiled.
        EXPECT_EQ(dialogCommands(), (linesT{"LockPlaceManagerDialog", "UnlockPlaceManagerDialog", "NotifyPlacementFinished"}));
        EXPECT_EQ(dialog.successes().back(), 1);
        EXPECT_FALSE(dialog.locked());
        if (app->drops().size() == before + 1) break;
    }
    ASSERT_FALSE(app->drops().empty());
    // After at most three attempts the last drop must carry only the representation's file, and it
    // becomes the assembly's single occurrence.
    EXPECT_EQ(app->drops().back().files, std::vector<std::wstring>{expected});
    EXPECT_EQ(target->state().occurrences, std::vector<std::wstring>{expected});
    EXPECT_EQ(placePartStarts(), 0);
}

TEST_F(ManualPlacement, WithoutTheMouseThePlacePartCommandGetsThePlacedFileAfterTheUnlock) {
    // Turning the drag-drop handler off in the configuration sends the placement down the
    // place-part road.
    servicetest::writeConfiguration(L"velarix", "[Placement]\nPL_UseDragDropHandler=0\n");
    touch(folder + L"\\Schwer.par");
    representation("Schwer");
    assembly();
    // The place-part command is started through the add-in's Application.
    ATL::CComObject<CSEAddIn>* addIn = nullptr;
    // CreateInstance returns the object with no reference, so AddRef keeps it alive until the
    // Release at the end.
    ASSERT_TRUE(SUCCEEDED(ATL::CComObject<CSEAddIn>::CreateInstance(&addIn)));
    addIn->AddRef();
    // The application is detached from the add-in again before the Release below.
    addIn->GetEdgeApp() = seCom::dispatchPtrT(app->dispatch());
    // The flag is set on the manager and must arrive unchanged in the pending placement.
    manager->occurrenceProps.makeAdjustable = true;

    proxiestest::byNameS run = dialog.execute(0, {"Manual", {}, {}});
    EXPECT_EQ(run.rc, 0u) << run.description();
    // Unlike the drag road there is no lock: only the unlock and the notification.
    EXPECT_EQ(dialogCommands(), (linesT{"UnlockPlaceManagerDialog", "NotifyPlacementFinished"}));
    EXPECT_EQ(dialog.successes(), std::vector<int>{1});
    EXPECT_EQ(pendingPlacement.fileName.toStdWString(), placed) << "never the representation's file";
    EXPECT_TRUE(pendingPlacement.makeAdjustable);
    EXPECT_EQ(placePartStarts(), 1);
    EXPECT_TRUE(app->drops().empty());

    addIn->GetEdgeApp() = nullptr;
    addIn->Release();
}

TEST_F(ManualPlacement, ANegativePartOnlyShowsItsMessage) {
    const std::wstring negative = folder + L"\\bohrung.kx3";
    metaObjectC tree = metatest::parsed("PART { MTYP { NEG } }");
    // saveFile must return 1 here; the MTYP NEG entry is what makes the saved file a negative
    // part.
    ASSERT_EQ(tree.saveFile(mzComStringC::fromWide(negative.c_str()), 1, 0), 1);
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC::fromWide(negative.c_str())));
    assembly();
    // Tracing is switched on and the log cleared so the refusal's log line can be found
    // afterwards.
    servicetest::traceEverything();
    enginetest::clearLog();

    proxiestest::byNameS run = dialog.execute(0, {"Manual", {}, {}});
    EXPECT_EQ(run.rc, 0u) << run.description();
    // The refusal sends no dialog command and no success report. It only writes the translated
    // message to the status bar and the log line.
    EXPECT_EQ(dialogCommands(), linesT{});
    EXPECT_TRUE(dialog.successes().empty());
    mzComStringC expected =
        TeskCadComm::translateResourceText(mzComStringC("Msg_placement_047"), TeskCadComm::getUserApplicationName());
    EXPECT_EQ(mzComStringC(app->statusText().c_str()), expected);
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(),
                                     "5000 manual placement is not applicable on negative feature"));
    EXPECT_TRUE(app->drops().empty());
    EXPECT_EQ(placePartStarts(), 0);
}

}  // namespace
