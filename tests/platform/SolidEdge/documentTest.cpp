// Documents of the CAD stand-in: creation from program ids and templates,
// typed properties, units, save and reopen through the readable text format,
// and what the Application tells of its windows.
#include <windows.h>
#include <ole2.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "dispatchCall.h"
#include "seDrop.h"
#include "seModel.h"
#include "solidedge/seDispIds.h"
#include "standInFixture.h"
#include "testSupport.h"

using namespace sestandin;
using namespace setest;
namespace did = solidedge::dispid;

namespace {

class Documents : public standInFixtureC {
protected:
    // The base SetUp runs first so the fixture's application exists; each test then saves its
    // files under dir.
    void SetUp() override {
        standInFixtureC::SetUp();
        dir = testsupport::scratchDir(L"solidedge-documents");
    }
    // Goes through the document's PropertySets collection and asks it for the set by name; callers
    // check the returned pointer before using it.
    seComPtrT<IDispatch> propertySet(IDispatch* doc, const wchar_t* name) {
        auto sets = getObject(doc, did::document::PropertySets);
        return callObject(sets.get(), did::propertySets::Item, {seVariantC::ofString(name)});
    }
    // Binary mode keeps the saved bytes exactly as written, so UTF-8 sequences and bare \n line
    // ends can be matched literally.
    std::string fileText(const std::wstring& path) {
        std::ifstream in(testsupport::narrow(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Binary mode writes \n without a \r, and the std::string length carries any embedded NUL
    // bytes into the file.
    void writeFile(const std::wstring& path, const std::string& text) {
        std::ofstream out(testsupport::narrow(path), std::ios::binary);
        out << text;
    }

    // Scratch directory for this suite, set in SetUp before any test body runs.
    std::wstring dir;
};

}  // namespace

// Round trip of part, property, status and unit state: set everything through dispatch, save as
// text, check the text, close, reopen and compare.
TEST_F(Documents, APartWithPropertiesSavedAsTextReopensWithTheSameState) {
    auto doc = add(L"SolidEdge.PartDocument");
    ASSERT_TRUE(doc);
    EXPECT_EQ(number(get(doc.get(), did::Type)), solidedge::documentTypePart);
    EXPECT_EQ(text(get(doc.get(), did::document::Name)), L"Part1");
    // A new document has no file yet, so its FullName stays empty until SaveAs.
    EXPECT_EQ(text(get(doc.get(), did::document::FullName)), L"");

    auto custom = propertySet(doc.get(), L"Custom");
    ASSERT_TRUE(custom);
    struct valueS {
        const wchar_t* name;
        seVariantC value;
    } values[] = {
        {L"TARVENNIDSTR", seVariantC::ofString(L"4711 \"quoted\"\nsecond line")},
        {L"Count", seVariantC::ofLong(-12)},
        {L"Weight", seVariantC::ofDouble(0.1)},
        {L"Checked", seVariantC::ofBool(true)},
    };
    // Each Add passes a name and a typed value; the streamed name tells which of the four values
    // failed.
    for (auto& v : values)
        ASSERT_TRUE(callObject(custom.get(), did::propertySet::Add, {seVariantC::ofString(v.name), v.value}))
            << testsupport::narrow(v.name);
    auto title = callObject(propertySet(doc.get(), L"SummaryInformation").get(), did::propertySet::Item,
                            {seVariantC::ofString(L"Title")});
    // A property's value is written as a variant by reference.
    seVariantC titleText = seVariantC::ofString(L"Bracket \u00e4");
    // titleRef points at titleText rather than holding a copy, so titleText must outlive the put
    // that reads through it.
    seVariantC titleRef;
    V_VT(titleRef.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(titleRef.get()) = titleText.get();
    ASSERT_EQ(put(title.get(), did::property::Value, titleRef), S_OK);
    // Status 3 and unit 1 set to 0 show up later as the "status 3" header line and the "unit 1 0"
    // line of the saved text.
    ASSERT_EQ(put(doc.get(), did::document::Status, seVariantC::ofLong(3)), S_OK);
    auto length = callObject(getObject(doc.get(), did::document::UnitsOfMeasure).get(), did::unitsOfMeasure::Item,
                             {seVariantC::ofLong(1)});
    ASSERT_EQ(put(length.get(), did::unitOfMeasure::Value, seVariantC::ofLong(0)), S_OK);

    std::wstring file = dir + L"\\bracket.par";
    // Removing any file left by an earlier run means the checks below read only what this SaveAs
    // writes.
    DeleteFileW(file.c_str());
    std::vector<seVariantC> saveArgs = {seVariantC::ofString(file)};
    // SaveAs gets the file name followed by eight missing optional arguments, nine in all.
    for (int i = 0; i < 8; ++i) saveArgs.push_back(missing());
    ASSERT_EQ(invoke(doc.get(), did::document::SaveAs, DISPATCH_METHOD, saveArgs), S_OK);
    EXPECT_EQ(text(get(doc.get(), did::document::Name)), L"bracket.par");
    EXPECT_EQ(text(get(doc.get(), did::document::FullName)), file);

    std::string saved = fileText(file);
    // rfind with position 0 finds the header only at the very start, so a result of 0 means the
    // file begins with it.
    EXPECT_EQ(saved.rfind("sedocument 1\ntype part\nstatus 3\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("property \"Count\" VT_I4 -12\n"), std::string::npos) << saved;
    // Quotes and the newline in the string value are written as backslash escapes, keeping each
    // property on one line.
    EXPECT_NE(saved.find("property \"TARVENNIDSTR\" VT_BSTR \"4711 \\\"quoted\\\"\\nsecond line\"\n"), std::string::npos);
    // The title's non-ASCII character must appear as its two-byte UTF-8 form.
    EXPECT_NE(saved.find("property \"Title\" VT_BSTR \"Bracket \xc3\xa4\"\n"), std::string::npos) << "UTF-8 text";
    EXPECT_NE(saved.find("unit 1 0\n"), std::string::npos);

    ASSERT_EQ(invoke(doc.get(), did::document::Close, DISPATCH_METHOD, {}), S_OK);
    // Close takes the document out of the collection, so none are left open.
    EXPECT_EQ(number(get(docs.get(), did::documents::Count)), 0);
    // Dropping the test's own reference leaves only the reopened document below.
    doc.reset();

    auto reopened = callObject(docs.get(), did::documents::Open, {seVariantC::ofString(file)});
    ASSERT_TRUE(reopened);
    // The reopened object's type info must be the part document interface, restored from the "type
    // part" line.
    EXPECT_TRUE(IsEqualGUID(typeInfoGuid(reopened.get()), SolidEdgePart::IID_PartDocument));
    EXPECT_EQ(number(get(reopened.get(), did::document::Status)), 3);
    auto units = getObject(reopened.get(), did::document::UnitsOfMeasure);
    EXPECT_EQ(number(get(callObject(units.get(), did::unitsOfMeasure::Item, {seVariantC::ofLong(1)}).get(),
                         did::unitOfMeasure::Value)),
              0);
    auto reCustom = propertySet(reopened.get(), L"Custom");
    // Four is the number of custom properties added above; none are lost or duplicated by the
    // round trip.
    EXPECT_EQ(number(get(reCustom.get(), did::propertySet::Count)), 4);
    for (auto& v : values) {
        auto p = callObject(reCustom.get(), did::propertySet::Item, {seVariantC::ofString(v.name)});
        ASSERT_TRUE(p) << testsupport::narrow(v.name);
        seVariantC got = get(p.get(), did::property::Value);
        // Both the variant type and the text form must match, so a long cannot come back as a
        // double or a string.
        EXPECT_EQ(got.vt(), v.value.vt()) << testsupport::narrow(v.name);
        EXPECT_EQ(variantText(got.ref()), variantText(v.value.ref())) << testsupport::narrow(v.name);
    }
    auto reTitle = callObject(propertySet(reopened.get(), L"SummaryInformation").get(), did::propertySet::Item,
                              {seVariantC::ofString(L"Title")});
    EXPECT_EQ(text(get(reTitle.get(), did::property::Value)), L"Bracket \u00e4");
    // Opening the same file again gives the open document.
    auto again = callObject(docs.get(), did::documents::Open, {seVariantC::ofString(file)});
    EXPECT_EQ(again.get(), reopened.get());
    EXPECT_EQ(number(get(docs.get(), did::documents::Count)), 1);
}

// Each refused call must return its own HRESULT, and r receives whatever result the call gives.
TEST_F(Documents, PropertiesKeepTheirRules) {
    auto doc = add(L"SolidEdge.PartDocument");
    auto custom = propertySet(doc.get(), L"Custom");
    auto summary = propertySet(doc.get(), L"SummaryInformation");
    seVariantC r;
    // The summary set refuses new names, while the custom set below accepts them.
    EXPECT_EQ(invoke(summary.get(), did::propertySet::Add, DISPATCH_METHOD,
                     {seVariantC::ofString(L"New"), seVariantC::ofString(L"x")}, r.get()),
              E_ACCESSDENIED)
        << "only the custom set takes new properties";
    EXPECT_EQ(invoke(custom.get(), did::propertySet::Add, DISPATCH_METHOD,
                     {seVariantC::ofString(L"A"), seVariantC::ofString(L"x")}, r.get()),
              S_OK);
    // "a" collides with the existing "A", so name matching ignores case.
    EXPECT_EQ(invoke(custom.get(), did::propertySet::Add, DISPATCH_METHOD,
                     {seVariantC::ofString(L"a"), seVariantC::ofLong(1)}, r.get()),
              E_INVALIDARG)
        << "names are unique";
    // A variant holding an object, which the custom set must refuse as a property value.
    seVariantC object;
    V_VT(object.get()) = VT_DISPATCH;
    V_DISPATCH(object.get()) = doc.get();
    // The extra AddRef gives the variant its own reference to the document.
    doc->AddRef();
    EXPECT_EQ(invoke(custom.get(), did::propertySet::Add, DISPATCH_METHOD, {seVariantC::ofString(L"B"), object}, r.get()),
              DISP_E_TYPEMISMATCH);
    // Only one property exists, so index 2 is out of range; numeric indexes start at 1.
    EXPECT_EQ(invoke(custom.get(), did::propertySet::Item, DISPATCH_METHOD, {seVariantC::ofLong(2)}, r.get()),
              DISP_E_BADINDEX);
    auto sets = getObject(doc.get(), did::document::PropertySets);
    // An unknown set name is an invalid argument, unlike the bad index of a numeric Item.
    EXPECT_EQ(invoke(sets.get(), did::propertySets::Item, DISPATCH_METHOD, {seVariantC::ofString(L"Nope")}, r.get()),
              E_INVALIDARG);
    {
        seShapeProbeC probe;  // the index left off on purpose
        EXPECT_EQ(invoke(sets.get(), did::propertySets::Item, DISPATCH_METHOD, {}, r.get()), DISP_E_BADPARAMCOUNT);
    }
    // Save with no arguments needs a file the document already has.
    EXPECT_EQ(invoke(doc.get(), did::document::Save, DISPATCH_METHOD, {}, r.get()), E_FAIL)
        << "a document without a file cannot be saved without a name";
    // A property value set through a by-reference variant is taken as the value.
    auto a = callObject(custom.get(), did::propertySet::Item, {seVariantC::ofLong(1)});
    seVariantC target = seVariantC::ofDouble(2.5);
    seVariantC byRef;
    V_VT(byRef.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(byRef.get()) = target.get();
    EXPECT_EQ(put(a.get(), did::property::Value, byRef), S_OK);
    // "A" held a string until now; after the put it holds the double behind the reference, so the
    // stored type is VT_R8 and not the by-reference type.
    EXPECT_EQ(get(a.get(), did::property::Value).vt(), VT_R8);
}

TEST_F(Documents, TemplatesAndUnreadableFilesFailCleanly) {
    // A template gives the new document its state, under a new name.
    auto tpl = add(L"SolidEdge.AssemblyDocument");
    // Status 9 marks the template, so the document made from it can be recognised.
    ASSERT_EQ(put(tpl.get(), did::document::Status, seVariantC::ofLong(9)), S_OK);
    std::wstring tplFile = dir + L"\\normal.asm";
    // SaveAs here passes only the name; the optional arguments may be left off.
    ASSERT_EQ(invoke(tpl.get(), did::document::SaveAs, DISPATCH_METHOD, {seVariantC::ofString(tplFile)}), S_OK);
    auto fromTemplate = add(L"SolidEdge.AssemblyDocument", {seVariantC::ofString(tplFile)});
    ASSERT_TRUE(fromTemplate);
    // The new document takes the template's state but not its file, so FullName stays empty.
    EXPECT_EQ(number(get(fromTemplate.get(), did::document::Status)), 9);
    EXPECT_EQ(text(get(fromTemplate.get(), did::document::FullName)), L"");
    // The template is Assembly1, so the next assembly is numbered 2.
    EXPECT_EQ(text(get(fromTemplate.get(), did::document::Name)), L"Assembly2");

    seVariantC r;
    // The template's type must match the requested program id.
    EXPECT_EQ(invoke(docs.get(), did::documents::Add, DISPATCH_METHOD,
                     {seVariantC::ofString(L"SolidEdge.PartDocument"), seVariantC::ofString(tplFile)}, r.get()),
              E_INVALIDARG)
        << "an assembly template makes no part";
    // A template path that does not exist gives file-not-found rather than bad format.
    EXPECT_EQ(invoke(docs.get(), did::documents::Add, DISPATCH_METHOD,
                     {seVariantC::ofString(L"SolidEdge.PartDocument"), seVariantC::ofString(dir + L"\\missing.par")},
                     r.get()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(invoke(docs.get(), did::documents::Add, DISPATCH_METHOD, {seVariantC::ofString(L"SolidEdge.Unknown")},
                     r.get()),
              E_INVALIDARG);

    // Each content is one way a file can break its format. The cases are an empty file, a wrong
    // magic line, a wrong version, a missing or unknown type, out-of-range numbers, unterminated
    // strings or sections, duplicate names and misplaced lines. Every one must fail with
    // ERROR_BAD_FORMAT.
    const char* broken[] = {
        "",
        "hello\n",
        "sedocument 2\ntype part\n",
        "sedocument 1\n",
        "sedocument 1\ntype widget\n",
        "sedocument 1\ntype part\nunit 13 0\n",
        "sedocument 1\ntype part\nstatus 99999999999\n",
        "sedocument 1\ntype part\npropertyset \"Custom\"\nproperty \"A\" VT_I4 x\nend\n",
        "sedocument 1\ntype part\npropertyset \"Custom\"\nproperty \"A\" VT_BSTR \"open\nend\n",
        "sedocument 1\ntype part\npropertyset \"Custom\"\nproperty \"A\" VT_I4 1\n",
        "sedocument 1\ntype part\npropertyset \"Custom\"\nproperty \"A\" VT_I4 1\nproperty \"a\" VT_I4 2\nend\n",
        "sedocument 1\ntype assembly\nplacement 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 adjustable 0 made 0\n",
        "sedocument 1\ntype assembly\noccurrence \"a.par\"\nplacement 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 adjustable 0 made 0\n"
        "placement 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 adjustable 0 made 0\n",
        "sedocument 1\ntype assembly\noccurrence \"a.par\"\nplacement 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 adjustable 2 made 0\n",
        "sedocument 1\ntype assembly\noccurrence \"a.par\"\nplacement 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 x adjustable 0 made 0\n",
        // An assembly pattern of an occurrence the file does not hold.
        "sedocument 1\ntype assembly\nassemblypattern \"P\" 0 1 0 1 0 occurrences 1 0 members 0\n",
        // Relations: a number short, of no known kind, not a number.
        "sedocument 1\ntype assembly\nrelation3d 1 -1 1 0 1 0 0 0 0 0 0 0 0 0 0 1 0 1 1 0 -1 0 -1 -1 0\n",
        "sedocument 1\ntype assembly\nrelation3d 6 -1 1 0 1 0 0 0 0 0 0 0 0 0 0 1 0 1 1 0 -1 0 -1 -1 0 -1\n",
        "sedocument 1\ntype assembly\nrelation3d 1.5 -1 1 0 1 0 0 0 0 0 0 0 0 0 0 1 0 1 1 0 -1 0 -1 -1 0 -1\n",
        "sedocument 1\ntype assembly\nrelation3d 1 -1 1 x 1 0 0 0 0 0 0 0 0 0 0 1 0 1 1 0 -1 0 -1 -1 0 -1\n",
        // A drawing sheet in a part.
        "sedocument 1\ntype part\nsheet 0.297 0.21\n",
        "sedocument 1\ntype part\nsurprise 1\n",
        "sedocument 1\0type part\n",
    };
    // Counted on the C++ side, so failed opens can be shown to leave no document behind.
    size_t before = app->documents()->count();
    int n = 0;
    for (const char* content : broken) {
        // n is incremented here, so when the last entry is reached n already equals the array
        // size.
        std::wstring file = dir + L"\\broken" + std::to_wstring(n++) + L".par";
        // The last entry holds a NUL at byte 12, so strlen would stop there. Its full length is 12
        // + 1 + 10 = 23 bytes ("sedocument 1", the NUL, "type part\n"), and that is written
        // explicitly.
        std::string bytes(content, content + (n == int(std::size(broken)) ? 23 : strlen(content)));
        writeFile(file, bytes);
        EXPECT_EQ(invoke(docs.get(), did::documents::Open, DISPATCH_METHOD, {seVariantC::ofString(file)}, r.get()),
                  HRESULT_FROM_WIN32(ERROR_BAD_FORMAT))
            << bytes;
    }
    EXPECT_EQ(app->documents()->count(), before);
    // A missing file is reported as not found, apart from the bad-format cases above.
    EXPECT_EQ(invoke(docs.get(), did::documents::Open, DISPATCH_METHOD, {seVariantC::ofString(dir + L"\\none.par")},
                     r.get()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(Documents, ApplicationReportsItsWindowsAndActiveDocument) {
    IDispatch* a = app->dispatch();
    EXPECT_EQ(text(get(a, did::application::Name)), L"Application");
    // The window handle travels as a number and is cast back to HWND for comparison.
    EXPECT_EQ(HWND(LONG_PTR(number(get(a, did::application::hWnd)))), app->mainWindow());
    EXPECT_TRUE(IsWindowVisible(app->mainWindow()));
    // With no document open, ActiveDocument is still a VT_DISPATCH, but its pointer is null.
    seVariantC none = get(a, did::application::ActiveDocument);
    EXPECT_EQ(none.vt(), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(none.get()), nullptr);

    auto part = add(L"SolidEdge.PartDocument");
    auto draft = add(L"SolidEdge.DraftDocument");
    EXPECT_EQ(number(get(draft.get(), did::Type)), solidedge::documentTypeDraft);
    // The most recently added document becomes the active one.
    EXPECT_EQ(getObject(a, did::application::ActiveDocument).get(), draft.get());
    auto windows = getObject(a, did::application::Windows);
    ASSERT_EQ(number(get(windows.get(), did::windows::Count)), 2);
    for (long i = 1; i <= 2; ++i) {
        auto w = callObject(windows.get(), did::windows::Item, {seVariantC::ofLong(i)});
        HWND frame = HWND(LONG_PTR(number(get(w.get(), did::window::hWnd))));
        ASSERT_TRUE(IsWindow(frame));
        // Each document window is a child of the application's main window.
        EXPECT_EQ(GetParent(frame), app->mainWindow());
        auto view = getObject(w.get(), did::window::View);
        EXPECT_EQ(HWND(LONG_PTR(number(get(view.get(), did::view::hWnd)))), GetWindow(frame, GW_CHILD))
            << "the view is the first child of the document window";
        // Item 2 is the draft, the active document, so only its window is visible.
        EXPECT_EQ(get(w.get(), did::window::Visible).ref().boolVal != VARIANT_FALSE, i == 2) << "only the active one shows";
    }
    // Activating and closing move the active document.
    ASSERT_EQ(invoke(part.get(), did::Activate, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(getObject(a, did::application::ActiveDocument).get(), part.get());
    ASSERT_EQ(invoke(part.get(), did::document::Close, DISPATCH_METHOD, {seVariantC::ofBool(false)}), S_OK);
    // Closing the active part makes the remaining draft active again and removes one window.
    EXPECT_EQ(getObject(a, did::application::ActiveDocument).get(), draft.get());
    EXPECT_EQ(number(get(windows.get(), did::windows::Count)), 1);
    // A closed document's members no longer reach the application.
    seVariantC r;
    // The test still holds part, but its members fail with E_UNEXPECTED once it is closed.
    EXPECT_EQ(invoke(part.get(), did::document::Application, DISPATCH_PROPERTYGET, {}, r.get()), E_UNEXPECTED);

    // Global parameters keep what was set.
    ASSERT_EQ(invoke(a, did::application::SetGlobalParameter, DISPATCH_METHOD,
                     {seVariantC::ofLong(95), seVariantC::ofBool(true)}),
              S_OK);
    // GetGlobalParameter writes its result through a by-reference variant, so value is filled in
    // place.
    seVariantC value;
    seVariantC byRef;
    V_VT(byRef.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(byRef.get()) = value.get();
    ASSERT_EQ(invoke(a, did::application::GetGlobalParameter, DISPATCH_METHOD, {seVariantC::ofLong(95), byRef}), S_OK);
    EXPECT_EQ(value.vt(), VT_BOOL);
    seShapeProbeC probe;  // off the declaration on purpose
    // A plain long where the reference belongs is refused with a type mismatch.
    EXPECT_EQ(invoke(a, did::application::GetGlobalParameter, DISPATCH_METHOD,
                     {seVariantC::ofLong(95), seVariantC::ofLong(0)}, r.get()),
              DISP_E_TYPEMISMATCH)
        << "the value needs a variant reference";
}

TEST_F(Documents, FilesDraggedFromAnotherThreadArriveAtTheViewsDropTarget) {
    // A part file to drop, an assembly and a draft to drop it on.
    auto part = add(L"SolidEdge.PartDocument");
    std::wstring file = dir + L"\\dropped bolt.par";
    DeleteFileW(file.c_str());
    // The part is saved and then closed, so the drop below works from a file on disk.
    ASSERT_EQ(invoke(part.get(), did::document::SaveAs, DISPATCH_METHOD, {seVariantC::ofString(file)}), S_OK);
    ASSERT_EQ(invoke(part.get(), did::document::Close, DISPATCH_METHOD, {}), S_OK);
    auto assembly = add(L"SolidEdge.AssemblyDocument");
    // The assembly just added is the active document, and the drop targets its view window.
    seDocumentC* asmDoc = app->activeDocument();
    ASSERT_TRUE(asmDoc && asmDoc->window());
    HWND view = asmDoc->window()->viewWindow();
    ASSERT_TRUE(IsWindowVisible(view));
    // Clearing the journal means the search below sees only entries from this drop.
    seJournalC::instance().clear();

    // The drag runs on its own thread, as another program's would; this
    // thread keeps the target answering.
    DWORD effect = 0;
    // The drop must complete, with copy as the effect reported back to the drag.
    EXPECT_EQ(dragFilesOnto(view, {file}, effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(app->drops().size(), 1u);
    // The target is recorded as the document type followed by its name.
    EXPECT_EQ(app->drops()[0].target, L"AssemblyDocument Assembly1");
    EXPECT_EQ(app->drops()[0].files, std::vector<std::wstring>{file});
    EXPECT_EQ(app->drops()[0].action, L"placed");
    // On an assembly, the dropped file is placed as an occurrence.
    EXPECT_EQ(asmDoc->state().occurrences, std::vector<std::wstring>{file});
    bool journaled = false;
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"Drop" && e.args.size() == 1 && e.args[0].value == quoteText(file)) journaled = true;
    EXPECT_TRUE(journaled) << "the drop reached the host's own target with the file name";

    // On a draft's view the file is opened.
    add(L"SolidEdge.DraftDocument");
    HWND draftView = app->activeDocument()->window()->viewWindow();
    // The same file dropped on a draft's view is opened as its own document instead of being
    // placed.
    EXPECT_EQ(dragFilesOnto(draftView, {file}, effect), DRAGDROP_S_DROP);
    ASSERT_EQ(app->drops().size(), 2u);
    EXPECT_EQ(app->drops()[1].action, L"opened as PartDocument dropped bolt.par");
    // The opened part becomes the active document.
    EXPECT_EQ(app->activeDocument()->fullName(), file);
}

// A thread waiting for its turn with the pointer still answers its windows:
// the program whose turn it is may drag over them and call their drop
// target, and a waiter that answered nothing would hold that drag up.
TEST(PointerTurn, AThreadWaitingForItsTurnStillAnswersItsWindows) {
    // A manual-reset event signals that the waiter's window exists; the window belongs to the
    // waiter thread.
    struct waiterS {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND window = nullptr;
        static DWORD WINAPI run(void* p) {
            auto* self = static_cast<waiterS*>(p);
            // A message-only window is answered only by the thread that created it, so the reply
            // below must come from the waiter.
            self->window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            SetEvent(self->ready);
            { sestandin::pointerTurnC turn; }
            DestroyWindow(self->window);
            return 0;
        }
    } waiter;
    HANDLE thread = nullptr;
    {
        // The main thread takes the turn first, so the waiter is bound to wait for it.
        sestandin::pointerTurnC turn;
        thread = CreateThread(nullptr, 0, waiterS::run, &waiter, 0, nullptr);
        ASSERT_TRUE(thread);
        // Bounded so the test cannot hang if the thread never starts.
        ASSERT_EQ(WaitForSingleObject(waiter.ready, 10000), WAIT_OBJECT_0);
        ASSERT_TRUE(waiter.window);
        // A sent message is answered only while its thread takes messages,
        // and from the signal on the waiter takes none outside its wait for
        // the turn: whether it arrives before that wait or during it, only
        // the wait can answer it.
        DWORD_PTR answer = 0;
        // A nonzero return means the waiter answered within 30 seconds while still waiting for the
        // turn.
        EXPECT_NE(SendMessageTimeoutW(waiter.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer), 0)
            << "the waiting thread did not answer its window";
    }
    // The turn passes on: the waiter gets it and ends.
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    // Both handles are closed only after the thread has finished with the event.
    CloseHandle(thread);
    CloseHandle(waiter.ready);
}
