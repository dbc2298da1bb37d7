// Open documents: found directly or as members of open assemblies, by
// name, and the conditional open around the global parameters.
#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "mzComPath.h"
#include "seDocumentState.h"
#include "seModel.h"
#include "seOpenDocuments.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;
using seCom::dispatchPtrT;

namespace {

// Each test writes its own document files into a scratch directory, opens them through the
// fixture's documents object `docs`, and then checks either what the functions under test return
// or the calls the journal recorded after `clearJournal`.
class OpenDocuments : public toolsFixtureC {
protected:
    // Each test passes a different directory name, so the files of one test never share a folder
    // with those of another.
    std::wstring dir(const wchar_t* name) { return testsupport::scratchDir(name); }
    // A document file of the type with the occurrences.
    std::wstring file(const std::wstring& path, long type, std::vector<std::wstring> occurrences = {}) {
        // Starting from the defaults of the type means the occurrences, which are paths of other
        // document files, are the only thing a test chooses.
        sestandin::seDocumentStateS state = sestandin::seDocumentStateS::defaults(type);
        state.occurrences = std::move(occurrences);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value; a failed save is recorded and the path is still returned.
        EXPECT_EQ(sestandin::saveDocumentFile(path, state), S_OK);
        return path;
    }
    dispatchPtrT open(const std::wstring& path) {
        // Calls Documents.Open with the path as a BSTR and returns the dispatch of the opened
        // document, or null.
        return seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(path.c_str())});
    }
    // docIsLoaded and OpenDocCond take mzComStringC, so paths built as wide strings are converted
    // here.
    mzComStringC text(const std::wstring& s) { return mzComStringC::fromWide(s.c_str()); }
    // Labels of the objects in the assembly's select set, in set order, so a test can compare the
    // selection before and after a search.
    std::vector<std::wstring> selection(sestandin::seDocumentC* assembly) {
        std::vector<std::wstring> out;
        for (auto& item : assembly->services.selectSet)
            out.push_back(sestandin::seObjectC::fromUnknown(item.get())->label());
        return out;
    }
};

}  // namespace

// top.asm holds sub.asm and a name with no file behind it; sub.asm holds bolt.par. bolt.par is
// never opened itself, so docIsLoaded can only reach it as a member inside the open assembly.
TEST_F(OpenDocuments, AMemberOfAnOpenAssemblyIsFoundWithTheSelectionKept) {
    std::wstring base = dir(L"secomtools-open-members");
    std::wstring bolt = file(base + L"\\bolt.par", solidedge::documentTypePart);
    std::wstring sub = file(base + L"\\sub.asm", solidedge::documentTypeAssembly, {bolt});
    // Appending "x" gives a path for which no file was written, next to a real member; the
    // assembly still keeps two occurrence records (checked below).
    std::wstring top = file(base + L"\\top.asm", solidedge::documentTypeAssembly, {sub, bolt + L"x"});
    dispatchPtrT assembly = open(top);
    // Only top was opened through Open, and it is the document at index 0 here.
    sestandin::seDocumentC* topDoc = app->documents()->at(0);
    // Two objects selected by the user.
    auto& records = topDoc->occurrenceRecords();
    ASSERT_EQ(records.size(), 2u);
    // Two objects are put into the select set by hand: the document's own dispatch and the
    // documents collection. The search must not disturb them.
    topDoc->services.selectSet.emplace_back(topDoc->dispatch());
    topDoc->services.selectSet.emplace_back(docs.get());
    std::vector<std::wstring> before = selection(topDoc);

    // Clearing the journal leaves only the calls made by docIsLoaded for the checks that follow.
    clearJournal();
    dispatchPtrT found;
    // The result 1 means found, and `found` receives the member document. Its full name must equal
    // the path written.
    EXPECT_EQ(docIsLoaded(application(), text(bolt), found), 1);
    ASSERT_TRUE(found);
    sestandin::seDocumentC* member = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(found));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->fullName(), bolt);
    EXPECT_EQ(selection(topDoc), before);
    bool viaReference = false;
    // The whole journal is scanned for a read of Reference.Object, which shows the member was
    // reached through a reference object.
    for (const auto& e : seJournalC::instance().entries()) viaReference |= e.objectClass == L"Reference" && e.member == L"Object";
    EXPECT_TRUE(viaReference);
    // The Query calls in their order. AddCriteria receives only the file name "bolt.par", not the
    // full path.
    EXPECT_EQ(calls({L"Query"}), (std::vector<std::wstring>{L"Scope put(0)", L"Flag5 put(false)", L"Flag4 put(true)",
                                                           L"Clear method()",
                                                           L"AddCriteria method(0, \"\", 0, \"bolt.par\")",
                                                           L"MatchesCount get()"}));

    // Another letter case is another name.
    std::wstring upper = bolt;
    // towupper is applied to every character of the path. Names are compared with their case, so
    // the upper-case path matches nothing.
    for (auto& ch : upper) ch = wchar_t(towupper(ch));
    dispatchPtrT none;
    // A miss answers 0 and leaves the out pointer null. The selection is unchanged here too.
    EXPECT_EQ(docIsLoaded(application(), text(upper), none), 0);
    EXPECT_FALSE(none);
    EXPECT_EQ(selection(topDoc), before);
    // The open document itself is found by its own name.
    EXPECT_EQ(docIsLoaded(application(), mzComPathC(text(top)).normalized().toString(), found), 1);
    EXPECT_TRUE(seCom::sameObject(found, assembly));
}

// Two parts with the same file name in two directories. GetDocumentByName with the bare name
// answers the one opened second, and the upper-case name answers nothing, because the comparison
// keeps case.
TEST_F(OpenDocuments, OfTwoEqualNamesTheLaterDocumentIsFound) {
    dispatchPtrT first = open(file(dir(L"secomtools-open-a") + L"\\bolt.par", solidedge::documentTypePart));
    dispatchPtrT second = open(file(dir(L"secomtools-open-b") + L"\\bolt.par", solidedge::documentTypePart));
    dispatchPtrT found = GetDocumentByName(application(), mzComStringC("bolt.par"), 0);
    EXPECT_TRUE(seCom::sameObject(found, second));
    EXPECT_FALSE(GetDocumentByName(application(), mzComStringC("BOLT.PAR"), 0));
}

// Parameter 95 is set to 3 beforehand. The restore must then write back the value that was read
// (3), not a fixed value, while 89 goes back to the 0 it held.
TEST_F(OpenDocuments, TheConditionalOpenSetsAndRestoresTheGlobalParameters) {
    std::wstring path = file(dir(L"secomtools-open-cond") + L"\\plate.par", solidedge::documentTypePart);
    seCom::call(application(), did::application::SetGlobalParameter, {seCom::i4(95), seCom::i4(3)});
    clearJournal();
    dispatchPtrT opened = OpenDocCond(application(), text(path), 0);
    ASSERT_TRUE(opened);
    std::vector<std::wstring> parameters;
    // Keeps only the parameter reads, the parameter writes and the Open from the journals of
    // Application and Documents, in the order they were recorded.
    for (const auto& line : calls({L"Application", L"Documents"}))
        if (line.rfind(L"GetGlobal", 0) == 0 || line.rfind(L"SetGlobal", 0) == 0 || line.rfind(L"Open ", 0) == 0)
            parameters.push_back(line);
    // The journal prints a string argument in quotes, with each backslash doubled. For example
    // C:\a appears as "C:\\a", so the expected Open line is built in that form.
    std::wstring quoted = L"\"" + path + L"\"";
    std::wstring escaped;
    for (wchar_t ch : quoted) {
        if (ch == L'\\') escaped += L'\\';
        escaped += ch;
    }
    // The order matters: both reads come first, then both writes of -1, then Open with the path
    // and five missing arguments, then both restores.
    EXPECT_EQ(parameters, (std::vector<std::wstring>{
                              L"GetGlobalParameter method(89, empty)", L"GetGlobalParameter method(95, empty)",
                              L"SetGlobalParameter method(89, -1)", L"SetGlobalParameter method(95, -1)",
                              L"Open method(" + escaped + L", missing, missing, missing, missing, missing)",
                              L"SetGlobalParameter method(89, 0)", L"SetGlobalParameter method(95, 3)"}));
    // After the call, the application really holds 3 in parameter 95 again.
    EXPECT_EQ(V_I4(app->globalParameters()[95].get()), 3);

    // Open again: the document is returned, activated when asked.
    clearJournal();
    // The second call passes only the file name and 1. The document is already open, so it is
    // found and activated, not opened again.
    dispatchPtrT again = OpenDocCond(application(), mzComStringC("plate.par"), 1);
    EXPECT_TRUE(seCom::sameObject(again, opened));
    // There is a single open document, so it is found as Item(1) after Count, and no Open is
    // called.
    EXPECT_EQ(calls({L"Documents"}), (std::vector<std::wstring>{L"Count get()", L"Item method(1)"}));
    bool activated = false;
    for (const auto& line : calls({L"PartDocument"})) activated |= line == L"Activate method()";
    EXPECT_TRUE(activated);
}

// Parameter 89 holds 4 before the call. The writes of -1 are undone even though Open throws: 89
// returns to 4 and 95 to 0.
TEST_F(OpenDocuments, ARefusedOpenStillRestoresTheParameters) {
    seCom::call(application(), did::application::SetGlobalParameter, {seCom::i4(89), seCom::i4(4)});
    clearJournal();
    // No file was written at this path, so Documents.Open fails and OpenDocCond lets the
    // _com_error through.
    EXPECT_THROW(OpenDocCond(application(), mzComStringC("C:\\no\\such\\file.par"), 0), _com_error);
    std::vector<std::wstring> sets;
    for (const auto& line : calls({L"Application"}))
        if (line.rfind(L"SetGlobal", 0) == 0) sets.push_back(line);
    EXPECT_EQ(sets, (std::vector<std::wstring>{L"SetGlobalParameter method(89, -1)", L"SetGlobalParameter method(95, -1)",
                                               L"SetGlobalParameter method(89, 4)", L"SetGlobalParameter method(95, 0)"}));
    EXPECT_EQ(V_I4(app->globalParameters()[89].get()), 4);
}

// The configuration with openAsReadOnly=0 is written first and TeskCadCommInit is called after it.
// In that state OpenDocCond calls no GlobalParameter member at all.
TEST_F(OpenDocuments, WithoutTheReadOnlyOptionOnlyTheOpenIsCalled) {
    servicetest::writeConfiguration(L"velarix", "[Interface]\nopenAsReadOnly=0\n");
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    std::wstring path = file(dir(L"secomtools-open-plain") + L"\\plain.par", solidedge::documentTypePart);
    clearJournal();
    EXPECT_TRUE(OpenDocCond(application(), text(path), 0));
    // Each Application journal line is checked on its own and printed if it mentions
    // GlobalParameter.
    for (const auto& line : calls({L"Application"})) EXPECT_EQ(line.find(L"GlobalParameter"), std::wstring::npos) << line;
    // Pairs with the TeskCadCommInit above.
    TeskCadComm::TeskCadCommTerm();
}

// The members the open documents call by name, failed: a document whose
// "FullName" cannot be read is not recognised as loaded; a failed "Activate"
// still answers the open document.
TEST_F(OpenDocuments, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    std::wstring path = file(dir(L"secomtools-open-byname") + L"\\plate.par", solidedge::documentTypePart);
    dispatchPtrT opened = open(path);
    ASSERT_TRUE(opened);
    // The normalised path is the form under which docIsLoaded finds the opened part before any
    // failure is set.
    mzComStringC normalised = mzComPathC(text(path)).normalized().toString();
    dispatchPtrT found;
    ASSERT_EQ(docIsLoaded(application(), normalised, found), 1);
    EXPECT_TRUE(seCom::sameObject(found, opened));

    // From here on, each read of PartDocument.FullName fails. docIsLoaded can no longer match the
    // name, answers 0 and leaves the pointer null.
    fail(L"PartDocument", L"FullName");
    // Resetting `found` shows that docIsLoaded leaves it empty, not holding the earlier result.
    found = nullptr;
    EXPECT_EQ(docIsLoaded(application(), normalised, found), 0);
    EXPECT_FALSE(found);
    // Removes the FullName failure so that only Activate fails below.
    seJournalC::instance().clearFailures();

    fail(L"PartDocument", L"Activate");
    // Activate fails, yet OpenDocCond with 1 still answers the already-open document.
    EXPECT_TRUE(seCom::sameObject(OpenDocCond(application(), mzComStringC("plate.par"), 1), opened));
}
