// The native place commands executed as the catalog executes them, with the
// add-in object connected to the CAD stand-in in-process: figures drawn into
// the active draft, parts and assemblies handed to Solid Edge's place-part
// command and its place-part event, and the failures reported as one
// creation warning. The placement option is "0" unless a test drives the
// mouse drag itself.
#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SEPlaceCommands.h"
#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadXchg.h"
#include "cadProxyFamily.h"
#include "draftTestSupport.h"
#include "dragCanceller.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "myAppProxy.h"
#include "mouseDropTestHelpers.h"
#include "scriptObjects.h"
#include "addInTestHelpers.h"
#include "seAddIn.h"
#include "seAddInShared.h"
#include "seDrop.h"
#include "seApplicationUtils.h"
#include "seModel.h"
#include "seToolsFixture.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace setoolstest;
using metatest::parsed;
using TeskCadProxies::SE::SEPlace2dDocumentCommandProxyC;
using TeskCadProxies::SE::SEPlaceDocumentCommandProxyC;

namespace {

// One figure with a single line; placing it adds exactly one element to the active draft.
const char* kLineFigure = "FIGURE { NAME { \"plate\" } ANSICHTNO { 7 } FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } } }";
// A drawing of two figures, each holding one line; placing it adds one draft element per figure,
// so two.
const char* kTwoFigureDrawing =
    "DRAWING { NAME { \"sheet\" } ANSICHTNO { 3 } DRAWINGPREFS { UNITBASE { 1000 } } DRAWINGITEMS {"
    " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 0 0 } POINT { 10 0 } } } }"
    " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 0 5 } POINT { 10 5 } } } } } }";

// Converts a wide path into the component string type that command parameters and meta-file calls
// take.
mzComStringC textOf(const std::wstring& w) { return mzComStringC::fromWide(w.c_str()); }

// Sets the "adjustable" creation option on the node's document settings; the event test sets it to
// "1" on an assembly and on a part inside it, and expects both adjustable flags of the pending
// placement to be true.
void setAdjustable(metaTreePtrT node, const char* text) {
    mDocumentC(node, 0).getCreationOptions().getSetting(mzComStringC("adjustable"), 1).setValue(mzComStringC(text));
}

// The system's message text for an HRESULT, with trailing line breaks and spaces removed, so it
// can be matched inside a warning text; empty when the system has no message for the code.
std::string systemText(HRESULT hr) {
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of the pointer's address and the LocalFree
    // below.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(hr), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n && text ? std::string(text, n) : std::string();
    if (text) LocalFree(text);
    // System messages end in "\r\n", which the translated warning does not carry after the
    // inserted text.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

class PlaceCommand : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // The tests that drive or drop with the mouse overwrite this section at their start.
        servicetest::writeConfiguration(L"velarix", "[Placement]\nPL_UseDragDropHandler=0\n");
        ASSERT_HRESULT_SUCCEEDED(registerFreshInstallData());
        // The process id keeps the folder apart from that of another test process running at the
        // same time.
        folder = freshCaseFolder(L"placecommand-" + std::to_wstring(GetCurrentProcessId()));
        ASSERT_TRUE(addintest::addMainAddIn(*app.get(), addIn, object));
        // The connection must succeed and leave this object as the current add-in, which the
        // assertion checks before any command runs.
        ASSERT_EQ(object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, addIn->dispatch()), S_OK);
        ASSERT_EQ(currentAddIn, object);
        // Zero when registration fails; TearDown revokes only a nonzero cookie.
        cookie = registerRunningApplication(application());
        // pendingPlacement lives outside the fixture; it is reset on both ends so that a placement
        // one test leaves pending cannot be consumed in the next.
        pendingPlacement = OccurrenceProps();
    }
    void TearDown() override {
        pendingPlacement = OccurrenceProps();
        if (cookie) RevokeActiveObject(cookie, nullptr);
        // A test may disconnect and release the add-in itself and set object to null, so it is
        // skipped here then.
        if (object) {
            object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
            object->Release();
        }
        sestandin::revokeInstallDataClass();
        toolsFixtureC::TearDown();
    }

    // An empty file of the test's folder; its full name.
    std::wstring scratchFile(const wchar_t* name) {
        // CREATE_ALWAYS truncates a file of that name; if the file cannot be created the path is
        // still returned.
        std::wstring path = (folder / name).wstring();
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        return path;
    }

    // "PlaceDocument" with the tree as the catalog's meta object; "Success".
    int placeDocument(metaObjectC& tree, const std::wstring& file) {
        // The tree is wrapped into the catalog's meta object, which the command receives as a
        // variant.
        mzIDispatchC meta = TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0);
        return placeDocumentWith(mzComVariantC(meta), file);
    }
    // Takes any variant as the meta document, so a test can pass an object that is not a catalog
    // meta object.
    int placeDocumentWith(const mzComVariantC& meta, const std::wstring& file) {
        ProxyPtrT<SEPlaceDocumentCommandProxyC> command(new SEPlaceDocumentCommandProxyC());
        command->SetParameter(mzComStringC("MetaDocument"), meta);
        command->SetParameter(mzComStringC("CadDocumentFileName"), mzComVariantC(textOf(file)));
        return successOf(command);
    }
    // The 2D command gets only a file name and reads the meta file itself; a 3D meta file still
    // answers 1 but draws nothing.
    int loadAndPlace(const std::wstring& file) {
        ProxyPtrT<SEPlace2dDocumentCommandProxyC> command(new SEPlace2dDocumentCommandProxyC());
        command->SetParameter(mzComStringC("FileName"), mzComVariantC(textOf(file)));
        return successOf(command);
    }
    // The object a call by name on the engine object answers; null when the
    // call fails or answers no object.
    static mzComPtrT<mzIDispatch> objectAnswered(const mzIDispatchC& on, const char* method,
                                                 const mzComVariantArrayC& arguments) {
        // The result is taken only when the call answers rc 0 and holds an object; any other
        // answer leaves the pointer null.
        proxiestest::byNameS got =
            proxiestest::callByName(static_cast<const mzComPtrT<mzIDispatch>&>(on).get(), method, arguments);
        mzComPtrT<mzIUnknown> object;
        mzComPtrT<mzIDispatch> answer;
        if (got.rc == 0 && got.result.getObject(&object) == 0) answer.queryAssign(object);
        return answer;
    }
    // Execute answers the value it reports to the observers as "Success".
    template <class C>
    static int successOf(ProxyPtrT<C>& command) {
        return command->Execute();
    }

    sestandin::seDocumentC* activate(const wchar_t* progId) {
        add(progId);
        return app->activeDocument();
    }
    // Counts the journal's StartCommand calls whose first argument is the place-part command id;
    // the journal is cleared only where a test clears it.
    long placePartStarts() {
        long n = 0;
        for (const auto& e : seJournalC::instance().entries())
            if (e.member == L"StartCommand" && !e.args.empty() &&
                e.args[0].value == std::to_wstring(solidedge::commandPlacePart))
                ++n;
        return n;
    }
    // The "Msg" lines of the creation warnings logged since the log was cleared.
    static std::vector<std::string> creationWarnings() {
        std::vector<std::string> out;
        bool inWarning = false;
        for (const auto& r : enginetest::logRecords()) {
            if (r.text == "Source=Create Document") inWarning = true;
            if (inWarning && r.text.rfind("Msg   =", 0) == 0) {
                out.push_back(r.text.substr(7));
                inWarning = false;
            }
        }
        return out;
    }

    // Set by addMainAddIn in SetUp.
    sestandin::seAddInC* addIn = nullptr;
    // Released in TearDown unless a test has already released it and set it to null.
    ATL::CComObject<CSEAddIn>* object = nullptr;
    std::filesystem::path folder;
    DWORD cookie = 0;
};

}  // namespace

TEST_F(PlaceCommand, AFigureIsDrawnIntoTheActiveDraft) {
    // The draft is the only document, so it stays active for every placement below.
    sestandin::seDocumentC* draft = activate(L"SolidEdge.DraftDocument");
    metaObjectC figure = parsed(kLineFigure);
    // A figure ignores the file name; it is drawn into the draft and starts no place-part command.
    EXPECT_EQ(placeDocument(figure, L"unused.dft"), 1);
    EXPECT_EQ(draft->state().draft.elements.size(), 1u);
    EXPECT_EQ(placePartStarts(), 0);

    // The same figure from a meta file; a 3D meta file draws nothing.
    std::wstring figureFile = (folder / "plate.kx2").wstring();
    ASSERT_EQ(figure.saveFile(textOf(figureFile), 1, 0), 1);
    EXPECT_EQ(loadAndPlace(figureFile), 1);
    EXPECT_EQ(draft->state().draft.elements.size(), 2u);
    // An assembly tree with no children, saved as a 3D meta file.
    metaObjectC assembly(mzComStringC("ASSEMBLY"), 1);
    std::wstring assemblyFile = (folder / "frame.kx3").wstring();
    ASSERT_EQ(assembly.saveFile(textOf(assemblyFile), 1, 0), 1);
    EXPECT_EQ(loadAndPlace(assemblyFile), 1);
    EXPECT_EQ(draft->state().draft.elements.size(), 2u);
    EXPECT_TRUE(creationWarnings().empty());
}

TEST_F(PlaceCommand, APartGoesIntoTheActiveAssemblyThroughThePlacePartEvent) {
    sestandin::seDocumentC* target = activate(L"SolidEdge.AssemblyDocument");
    struct caseS {
        const char* key;
        const wchar_t* file;
    } cases[] = {{"PART", L"bolt.par"}, {"CHECKINOUT", L"nut.par"}, {"ASSEMBLY", L"frame.asm"}};
    size_t placed = 0;
    for (const caseS& c : cases) {
        std::wstring file = scratchFile(c.file);
        metaObjectC tree(mzComStringC(c.key), 1);
        // The file exists before the command runs, so the place-part event started by the command
        // consumes the pending placement at once.
        EXPECT_EQ(placeDocument(tree, file), 1) << c.key;
        ASSERT_EQ(target->state().occurrences.size(), ++placed) << c.key;
        EXPECT_EQ(target->state().occurrences.back(), file) << c.key;
        EXPECT_TRUE(pendingPlacement.fileName.isEmpty()) << c.key;
    }
    // One place-part start per case.
    EXPECT_EQ(placePartStarts(), 3);

    // A second place-part event finds nothing pending and places nothing.
    app->runCommand(solidedge::commandPlacePart);
    EXPECT_EQ(target->state().occurrences.size(), placed);
    EXPECT_TRUE(creationWarnings().empty());
}

TEST_F(PlaceCommand, TheEventGetsTheFileInBothStringsAndTheOptionsOfTheMetaDocument) {
    activate(L"SolidEdge.AssemblyDocument");
    // The file is written only after the command ran: the event during the
    // command finds no file and leaves the placement pending.
    std::wstring file = (folder / "frame.asm").wstring();
    metaObjectC assembly(mzComStringC("ASSEMBLY"), 1);
    // Set on both the assembly and the part under its member, so both flags of the pending
    // placement come out true.
    setAdjustable(assembly.getTreePtr(), "1");
    metaObjectC member(assembly.appendNewChild("MEMBER"), 0);
    setAdjustable(member.appendNewChild("PART"), "1");
    EXPECT_EQ(placeDocument(assembly, file), 1);
    // With no file yet, the placement stays pending with the file name and both flags.
    EXPECT_EQ(pendingPlacement.fileName.toStdWString(), file);
    EXPECT_TRUE(pendingPlacement.adjustable);
    EXPECT_TRUE(pendingPlacement.makeAdjustable);

    // Now the file exists, and the handler is called directly as the place-part event would call
    // it.
    scratchFile(L"frame.asm");
    BSTR first = SysAllocString(L"old");
    BSTR second = SysAllocString(L"");
    OccurrenceProps props;
    // Both strings are replaced by the pending file's path, and props gets the file and both
    // flags.
    EXPECT_EQ(object->EVT_OnPlacePartUI(&first, &second, props), S_OK);
    EXPECT_EQ(std::wstring(first), file);
    EXPECT_EQ(std::wstring(second), file);
    EXPECT_TRUE(props.adjustable);
    EXPECT_TRUE(props.makeAdjustable);
    EXPECT_EQ(props.fileName.toStdWString(), file);
    // The first call consumed the placement, so a second call finds nothing pending.
    EXPECT_EQ(object->EVT_OnPlacePartUI(&first, &second, props), E_NOTIMPL);
    // The handler replaced both strings; what they point to now is freed here.
    SysFreeString(first);
    SysFreeString(second);
}

TEST_F(PlaceCommand, WithoutAnActiveAssemblyOrWithAnotherKeyNothingIsPlaced) {
    struct caseS {
        const char* key;
        const wchar_t* active;  // null: no document
    } cases[] = {{"PART", nullptr}, {"ASSEMBLY", L"SolidEdge.PartDocument"}, {"FEATURE", L"SolidEdge.AssemblyDocument"}};
    std::wstring file = scratchFile(L"bolt.par");
    for (const caseS& c : cases) {
        // Documents accumulate: the third case adds an assembly after the part document of the
        // second.
        if (c.active) activate(c.active);
        metaObjectC tree(mzComStringC(c.key), 1);
        // Placing nothing is no failure: Success stays 1 and no warning is logged.
        EXPECT_EQ(placeDocument(tree, file), 1) << c.key;
        EXPECT_EQ(placePartStarts(), 0) << c.key;
        EXPECT_TRUE(pendingPlacement.fileName.isEmpty()) << c.key;
    }
    EXPECT_TRUE(creationWarnings().empty());
}

TEST_F(PlaceCommand, AFailureIsOneCreationWarningAndSuccessZero) {
    activate(L"SolidEdge.AssemblyDocument");
    std::wstring file = scratchFile(L"bolt.par");
    metaObjectC figure = parsed(kLineFigure);
    std::wstring figureFile = (folder / "plate.kx2").wstring();
    ASSERT_EQ(figure.saveFile(textOf(figureFile), 1, 0), 1);
    // The expected warning: the translated geometry-error text with %1 replaced by the system
    // message of the failing HRESULT.
    auto geometryText = [](HRESULT hr) {
        return translateAddinString("Fehler bei der Erstellung von Geometrie: %1")
            .arg(mzComStringC(systemText(hr).c_str()))
            .toStdString();
    };
    enum class runE { part, figure, loadFigure, notMeta };
    struct caseS {
        const char* label;
        runE run;
        const wchar_t* failing;  // the Application's member that fails, or null
        HRESULT hr;
    } cases[] = {
        {"place-part command refused", runE::part, L"StartCommand", E_ACCESSDENIED},
        {"active document unreadable, figure", runE::figure, L"ActiveDocument", E_FAIL},
        {"active document unreadable, meta file", runE::loadFigure, L"ActiveDocument", E_ACCESSDENIED},
        {"no catalog meta object", runE::notMeta, nullptr, S_OK},
    };
    for (const caseS& c : cases) {
        // Log and journal are cleared per case, so each case sees only its own warning and
        // place-part starts.
        enginetest::clearLog();
        clearJournal();
        if (c.failing) fail(L"Application", c.failing, c.hr);
        // Used only by the place-part case; the other cases place the figure, the figure file or
        // an object that is not a meta object.
        metaObjectC part(mzComStringC("PART"), 1);
        int success = -1;
        switch (c.run) {
            case runE::part: success = placeDocument(part, file); break;
            case runE::figure: success = placeDocument(figure, L"unused.dft"); break;
            case runE::loadFigure: success = loadAndPlace(figureFile); break;
            case runE::notMeta:
                // A dictionary stands in the meta-document parameter, which is not a catalog meta
                // object.
                success = placeDocumentWith(mzComVariantC(mzIDispatchC::createByName("scripting.dictionary")), file);
                break;
        }
        // Lifted before the assertions so that an ASSERT leaving the loop does not leave the
        // member failing for the rest of the test.
        seJournalC::instance().clearFailures();
        EXPECT_EQ(success, 0) << c.label;
        std::vector<std::string> warnings = creationWarnings();
        ASSERT_EQ(warnings.size(), 1u) << c.label;
        if (c.failing) {
            EXPECT_EQ(warnings[0], geometryText(c.hr)) << c.label;
            EXPECT_NE(warnings[0].find(systemText(c.hr)), std::string::npos) << c.label;
        } else {
            // Without a failing member the warning is the translated resource text carrying the
            // user application's name.
            EXPECT_EQ(warnings[0], TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"),
                                                                      TeskCadComm::getUserApplicationName())
                                       .toStdString())
                << c.label;
            EXPECT_EQ(placePartStarts(), 0) << c.label;
        }
    }
}

TEST_F(PlaceCommand, WithoutTheOptionThePartIsDraggedWithTheMouse) {
    // The section no longer sets the handler option, so the command starts a mouse drag instead of
    // the place-part command.
    servicetest::writeConfiguration(L"velarix", "[Placement]\n");
    sestandin::seDocumentC* target = activate(L"SolidEdge.AssemblyDocument");
    std::wstring file = scratchFile(L"bolt.par");
    metaObjectC part(mzComStringC("PART"), 1);
    int success = -1;
    {
        sestandin::pointerTurnC turn;
        dragCancellerS canceller;
        // The canceller runs on its own thread while the command waits in the drag; done is set
        // once the command returns, and the wait for the thread is bounded at 15 seconds.
        HANDLE thread = CreateThread(nullptr, 0, dragCancellerS::run, &canceller, 0, nullptr);
        ASSERT_TRUE(thread);
        success = placeDocument(part, file);
        canceller.done = true;
        WaitForSingleObject(thread, 15000);
        CloseHandle(thread);
    }
    // The drag was cancelled: the command still ends, with no place-part
    // command and nothing placed.
    EXPECT_EQ(success, 1);
    // The status text shows the translated prompt to place the document with the mouse.
    EXPECT_EQ(app->statusText(), testsupport::widen(translateAddinString("Dokument mit der Maus platzieren").toStdString()));
    EXPECT_EQ(placePartStarts(), 0);
    EXPECT_TRUE(pendingPlacement.fileName.isEmpty());
    EXPECT_TRUE(target->state().occurrences.empty());
}

TEST_F(PlaceCommand, ADrawingIsDrawnIntoTheActiveDraftFigureByFigure) {
    sestandin::seDocumentC* draft = activate(L"SolidEdge.DraftDocument");
    metaObjectC drawing = parsed(kTwoFigureDrawing);
    // Each figure of the drawing is drawn, one element per figure.
    EXPECT_EQ(placeDocument(drawing, L"unused.dft"), 1);
    EXPECT_EQ(draft->state().draft.elements.size(), 2u);

    // The same drawing from a meta file.
    std::wstring file = (folder / "sheet.kx2").wstring();
    ASSERT_EQ(drawing.saveFile(textOf(file), 1, 0), 1);
    EXPECT_EQ(loadAndPlace(file), 1);
    // Loading the same drawing adds its two figures again, four elements in all.
    EXPECT_EQ(draft->state().draft.elements.size(), 4u);
    EXPECT_EQ(placePartStarts(), 0);
    EXPECT_TRUE(creationWarnings().empty());
}

TEST_F(PlaceCommand, WithTheDragOptionThePartIsDroppedOnTheAssemblysViewAndPlaced) {
    // With option 2 the file is handed to the drop target of the assembly's view.
    servicetest::writeConfiguration(L"velarix", "[Placement]\nPL_UseDragDropHandler=2\n");
    std::wstring file = (folder / "dropped bolt.par").wstring();
    // A real part file is saved and closed first, so the dropped file exists; the space in its
    // name is kept in the dropped path.
    seCom::dispatchPtrT part = newPart();
    seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(part, did::document::Close, {seCom::vbool(false)});
    sestandin::seDocumentC* target = activate(L"SolidEdge.AssemblyDocument");
    ASSERT_TRUE(target->window());
    // The drag ends over this window.
    HWND view = target->window()->viewWindow();
    metaObjectC tree(mzComStringC("PART"), 1);
    int success = -1;
    bool cancelled = false;
    // The pointer is shared with every program on the display: a drop that
    // another program's pointer spoiled is made again, twice at most.
    for (int attempt = 0; attempt < 3 && target->state().occurrences.empty(); ++attempt)
        cancelled = mousedroptest::dragWithTheMouse(view, [&] { success = placeDocument(tree, file); });
    EXPECT_FALSE(cancelled) << "the pressed button did not end the drag";
    EXPECT_EQ(success, 1);
    // The file reached the view's own drop target as a file list and was
    // placed there; Solid Edge's place-part command was not used.
    EXPECT_EQ(target->state().occurrences, std::vector<std::wstring>{file});
    ASSERT_FALSE(app->drops().empty());
    EXPECT_EQ(app->drops().back().files, std::vector<std::wstring>{file});
    EXPECT_EQ(app->drops().back().action, L"placed");
    EXPECT_EQ(placePartStarts(), 0);
    EXPECT_TRUE(pendingPlacement.fileName.isEmpty());
    EXPECT_TRUE(creationWarnings().empty());
}

TEST_F(PlaceCommand, TheCatalogRunsPlaceDocumentThroughTheEnginesCommandManager) {
    sestandin::seDocumentC* target = activate(L"SolidEdge.AssemblyDocument");
    std::wstring file = scratchFile(L"engine bolt.par");
    metaObjectC tree(mzComStringC("PART"), 1);
    mzIDispatchC meta = TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0);

    // The command the add-in registered at its connection, by name.
    mzIDispatchC engine = mzIDispatchC::createComponent("iface.cadcommandmanager", 0);
    ASSERT_TRUE(engine);
    mzComPtrT<mzIDispatch> command =
        objectAnswered(engine, "GetCommand", proxiestest::listOf({mzComVariantC(), mzComVariantC("PlaceDocument")}));
    ASSERT_TRUE(command);
    // Both parameters are set by name through the dispatch interface, as a catalog script would
    // set them; each call must answer rc 0.
    for (const auto& parameter : {std::make_pair("MetaDocument", mzComVariantC(meta)),
                                  std::make_pair("CadDocumentFileName", mzComVariantC(textOf(file)))})
        EXPECT_EQ(proxiestest::callByName(command.get(), "SetParameter",
                                          proxiestest::listOf({mzComVariantC(parameter.first), parameter.second}))
                      .rc,
                  0u)
            << parameter.first;
    // Execute answers the value the observers receive as "Success".
    proxiestest::byNameS run = proxiestest::callByName(command.get(), "Execute");
    EXPECT_EQ(run.rc, 0u);
    // describe gives the variant's type and value, here the integer 1.
    EXPECT_EQ(proxiestest::describe(run.result), "int:1");
    EXPECT_EQ(target->state().occurrences, std::vector<std::wstring>{file});
    // Unlike the direct commands above, this run is counted by a journal that was not cleared, and
    // exactly one place-part start is expected.
    EXPECT_EQ(placePartStarts(), 1);
    EXPECT_TRUE(creationWarnings().empty());
}

// A catalog script's meta document read from a meta file ("LoadFile" of the
// catalog's meta object) is placed like one made for a tree in memory; a file
// without a tree fails the call with its name, a second file replaces the
// first tree, and the tree goes with the object.
TEST_F(PlaceCommand, AMetaDocumentReadFromAFileIsPlacedAndItsTreeGoesWithIt) {
    sestandin::seDocumentC* target = activate(L"SolidEdge.AssemblyDocument");
    const std::wstring file = scratchFile(L"loaded bolt.par");
    const std::wstring boltMeta = (folder / "bolt.meta").wstring(), nutMeta = (folder / "nut.meta").wstring();
    ASSERT_EQ(parsed("PART { NAME { \"bolt\" } }").saveFile(textOf(boltMeta), 1, 0), 1);
    ASSERT_EQ(parsed("ASSEMBLY { NAME { \"nut\" } ITEMS { PART { } } }").saveFile(textOf(nutMeta), 1, 0), 1);
    // The live-node count before any tree is read; every check below is relative to it.
    const int before = metatest::liveNodes();
    {
        // The scope releases the meta object before the final count, so its tree must go with it.
        mzIDispatchC factory = mzIDispatchC::createByName("tvntools.metaobjectfactory");
        ASSERT_TRUE(factory);
        mzComPtrT<mzIDispatch> meta = objectAnswered(factory, "Create", proxiestest::listOf({mzComVariantC("PART")}));
        ASSERT_TRUE(meta);
        auto load = [&](const std::wstring& path) {
            return proxiestest::callByName(meta.get(), "LoadFile", proxiestest::listOf({mzComVariantC(textOf(path))}));
        };

        const std::wstring missing = (folder / "missing.meta").wstring();
        // A missing file leaves the object's tree as it was and adds no live nodes.
        proxiestest::byNameS refused = load(missing);
        EXPECT_NE(refused.rc, 0u);
        // The error's description names the missing path.
        EXPECT_NE(refused.description().find(testsupport::narrow(missing)), std::string::npos) << refused.description();
        EXPECT_EQ(metatest::liveNodes(), before);

        // Each file's tree replaces the one before: the count of live nodes
        // is that of the tree held.
        EXPECT_EQ(proxiestest::describe(load(nutMeta).result), "int:1");
        const int withNut = metatest::liveNodes();
        EXPECT_EQ(proxiestest::describe(proxiestest::callByName(meta.get(), "GetKey").result), "string:ASSEMBLY");
        EXPECT_EQ(proxiestest::describe(load(boltMeta).result), "int:1");
        const int withBolt = metatest::liveNodes();
        // The nut tree, an assembly with a part item, holds more nodes than the bolt tree, and
        // either holds more than none.
        EXPECT_TRUE(before < withBolt && withBolt < withNut) << before << " " << withBolt << " " << withNut;
        // Reading the nut file again brings the count back to that of the nut tree alone, so the
        // bolt tree was freed.
        load(nutMeta);
        EXPECT_EQ(metatest::liveNodes(), withNut);
        EXPECT_EQ(proxiestest::describe(load(boltMeta).result), "int:1");
        EXPECT_EQ(metatest::liveNodes(), withBolt);
        EXPECT_EQ(proxiestest::describe(proxiestest::callByName(meta.get(), "GetKey").result), "string:PART");

        // The object read from a file is placed like one made from a tree in memory.
        EXPECT_EQ(placeDocumentWith(mzComVariantC(mzIDispatchC(meta.get())), file), 1);
        EXPECT_EQ(target->state().occurrences, std::vector<std::wstring>{file});
        EXPECT_TRUE(creationWarnings().empty());
    }
    // With the meta object released no node of its tree remains.
    EXPECT_EQ(metatest::liveNodes(), before);
}

TEST_F(PlaceCommand, WithTwoSolidEdgesRunningADrawingGoesToTheOneTheAddInIsConnectedTo) {
    // Another Solid Edge registered in the running object table before the
    // add-in's own: the table answers the other one.
    RevokeActiveObject(cookie, nullptr);
    cookie = 0;
    sestandin::seComPtrT<sestandin::seApplicationC> other = sestandin::makeObject<sestandin::seApplicationC>();
    // Registers the other application on construction; at the end of the test its destructor
    // revokes that registration and shuts the other application down.
    struct otherS {
        sestandin::seApplicationC* app;
        DWORD cookie = registerRunningApplication(app->dispatch());
        ~otherS() {
            if (cookie) RevokeActiveObject(cookie, nullptr);
            app->shutdown();
        }
    } registered{other.get()};
    ASSERT_NE(registered.cookie, 0u);
    // Registered again, now after the other one.
    cookie = registerRunningApplication(application());
    ASSERT_NE(cookie, 0u);
    IUnknown* first = nullptr;
    // GetActiveObject answers the first registration of the class id.
    ASSERT_HRESULT_SUCCEEDED(GetActiveObject(solidedge::CLSID_Application, nullptr, &first));
    EXPECT_TRUE(seCom::sameObject(first, other->dispatch()))
        << "the running object table answers the add-in's own Solid Edge first";
    first->Release();

    sestandin::seDocumentC* own = activate(L"SolidEdge.DraftDocument");
    seCom::dispatchPtrT otherDocs = seCom::getObject(other->dispatch(), did::application::Documents);
    // The other application gets its own active draft, which must stay empty.
    seCom::callObject(otherDocs, did::documents::Add, {seCom::bstr(L"SolidEdge.DraftDocument")});
    sestandin::seDocumentC* otherDraft = other->activeDocument();
    ASSERT_TRUE(otherDraft);

    // Placed into the active draft, and converted into a new one.
    metaObjectC figure = parsed(kLineFigure);
    EXPECT_EQ(placeDocument(figure, L"unused.dft"), 1);
    EXPECT_EQ(own->state().draft.elements.size(), 1u);

    metaObjectC drawing = parsed(kTwoFigureDrawing);
    // The drawing's FileName creation option names the converted document.
    mDocumentC(drawing.getTreePtr(), 0)
        .getCreationOptions()
        .getSetting(mzComStringC("FileName"), 1)
        .setValue(mzComStringC("sheet"));
    std::wstring source = (folder / "sheet.kx2").wstring();
    ASSERT_EQ(drawing.saveFile(textOf(source), 1, 0), 1);
    // The conversion's arguments: the meta file to read, the target folder, and batched set to
    // false.
    mzIDispatchC args = mzIDispatchC::createByName("scripting.dictionary");
    args.invoke(mzComStringC("Add"), mzComStringC("source"), textOf(source));
    args.invoke(mzComStringC("Add"), mzComStringC("target"), textOf(folder.wstring()));
    args.invoke(mzComStringC("Add"), mzComStringC("batched"), false);
    size_t ownDocuments = app->documents()->count();
    // ConvertFile goes through the connected add-in's application.
    EXPECT_EQ(ProxyPtrT<myAppProxy>(new myAppProxy(object))->ConvertFile(TeskCadProxies::variantFromDispatch(args)), 1);
    // The converted draft is saved in the target folder as "sheet 3.dft".
    EXPECT_TRUE(std::filesystem::exists(folder / "sheet 3.dft"));
    // The conversion opened one new document in the add-in's own application, at the end of its
    // list.
    ASSERT_EQ(app->documents()->count(), ownDocuments + 1);
    EXPECT_EQ(app->documents()->at(ownDocuments)->state().draft.elements.size(), 2u);

    // The other Solid Edge got nothing.
    EXPECT_EQ(other->documents()->count(), 1u);
    EXPECT_TRUE(otherDraft->state().draft.elements.empty());
    EXPECT_TRUE(creationWarnings().empty());

    // Without the add-in the running object table is the road again.
    object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
    object->Release();
    object = nullptr;
    // With no connected add-in, the running object table answers the other application, which was
    // registered first.
    EXPECT_TRUE(seCom::sameObject(runningApplication(), other->dispatch()));
}
