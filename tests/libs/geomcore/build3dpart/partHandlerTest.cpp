// The PART handler end to end through the generation entry: the built,
// saved and reopened part, and the roads that build nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dDocument.h"
#include "mzComPath.h"
#include "seDocumentState.h"
#include "seModel.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

const char* const kPlate =
    "PART { NAME { \"plate\" } MIDENT { \"CAT-42\" } RGBCOLOR { 0.2 0.4 0.6 } "
    "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
    "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } "
    "LINE { POINT { 20 0 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } "
    "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 4 0 0 } } } }";

class PartHandler : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3dpart-handler-" + std::to_wstring(GetCurrentProcessId()));
        fullName = mzComPathC(mzComStringC::fromWide((folder + L"\\plate.par").c_str())).normalized().toString().toStdWString();
        DeleteFileW(fullName.c_str());
        tree = metatest::parsed(kPlate);
        set("poolPath", narrow(folder));
        set("FileName", "plate.par");
        set("nosection", "1");
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        DeleteFileW(fullName.c_str());
        builderFixtureC::TearDown();
    }
    void set(const char* key, const std::string& value) { setDocumentOption(tree.getTreePtr(), key, value); }
    int run() { return runTree(tree); }
    std::vector<std::wstring> members() {
        std::vector<std::wstring> out;
        for (const auto& e : sestandin::seJournalC::instance().entries()) out.push_back(e.member);
        return out;
    }
    // The wanted members appear in this order among the calls.
    static bool inOrder(const std::vector<std::wstring>& calls, const std::vector<std::wstring>& wanted) {
        size_t k = 0;
        for (const auto& c : calls)
            if (k < wanted.size() && c == wanted[k]) ++k;
        return k == wanted.size();
    }
    bool fileThere() { return GetFileAttributesW(fullName.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::wstring lastName() { return lastDocumentName(creation.documentNames).toStdWString(); }

    metaObjectC tree;
    std::wstring folder, fullName;
};

TEST_F(PartHandler, APartIsBuiltColouredNamedSavedAndReopensWithItsBodyAndIdentifier) {
    clearJournal();
    ASSERT_EQ(run(), 1) << creation.message.toStdString();
    auto calls = members();
    EXPECT_TRUE(inOrder(calls, {L"Add", L"UpdateFamily", L"ModelingMode", L"ModelingMode", L"GetFaceStyle",
                                L"SetColour1", L"ScreenUpdating", L"AddFiniteExtrudedProtrusion", L"Visible",
                                L"ScreenUpdating", L"SectionViewFlag", L"UpdateFamily", L"Update",
                                L"SaveAs", L"Close"}));
    auto diffuse = entriesOf(L"SetColour1");
    ASSERT_EQ(diffuse.size(), 1u);
    EXPECT_EQ(diffuse[0].args.size(), 3u);
    EXPECT_EQ(lastName(), fullName);
    ASSERT_TRUE(fileThere());
    // Closed after the save; the file holds the body and the identifier.
    EXPECT_EQ(app->documents()->findByFullName(fullName), nullptr);
    sestandin::seDocumentStateS state;
    std::wstring error;
    ASSERT_EQ(sestandin::loadDocumentFile(fullName, state, error), S_OK) << narrow(error);
    EXPECT_EQ(state.model.features.size(), 1u);
    for (const auto& plane : state.model.refPlanes) EXPECT_FALSE(plane.visible);
    sestandin::sePropertySetS* custom = state.findSet(L"Custom");
    ASSERT_NE(custom, nullptr);
    bool found = false;
    for (const auto& p : custom->properties)
        if (p.name == L"TARVENNIDSTR") found = narrow(sestandin::variantText(p.value.ref())).find("CAT-42") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(PartHandler, AnOpenDocumentAnExistingFileAndANegativePartAreOnlyNamed) {
    // Open with a change of the user's: left open, untouched.
    seCom::dispatchPtrT open = newPart();
    seCom::call(open, did::document::SaveAs, {seCom::bstr(fullName.c_str())});
    seCom::put(open, 24753, seCom::i4(7));
    clearJournal();
    ASSERT_EQ(run(), 1) << creation.message.toStdString();
    EXPECT_EQ(lastName(), fullName);
    EXPECT_TRUE(entriesOf(L"Close").empty());
    EXPECT_TRUE(entriesOf(L"Add").empty());
    EXPECT_EQ(seCom::toLong(seCom::get(open, 24753)), 7);
    seCom::call(open, did::document::Close, {seCom::vbool(false)});
    open = nullptr;

    // The file on disk: not opened.
    ASSERT_TRUE(fileThere());
    clearJournal();
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(entriesOf(L"Open").empty());
    EXPECT_TRUE(entriesOf(L"Add").empty());
    EXPECT_EQ(creation.documentNames.size(), 2u);
    DeleteFileW(fullName.c_str());

    // A negative part.
    tree = metatest::parsed("PART { NAME { \"n\" } MTYP { \"NEG\" } }");
    set("poolPath", narrow(folder));
    set("FileName", "plate.par");
    clearJournal();
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(entriesOf(L"Add").empty());
    EXPECT_EQ(lastName(), fullName);
    EXPECT_FALSE(fileThere());
}

TEST_F(PartHandler, FailuresOfTheBuild) {
    // A file name out of the target folder: nothing is made.
    for (const char* name : {"..\\..\\x.par", "C:\\x.par", "\\x.par", "sub\\..\\..\\x.par"}) {
        set("FileName", name);
        clearJournal();
        EXPECT_EQ(run(), 0) << name;
        EXPECT_EQ(creation.message.toStdString(), std::string("file name leaves the target folder: ") + name);
        EXPECT_TRUE(entriesOf(L"Add").empty()) << name;
    }
    set("FileName", "plate.par");

    // The body's face style failing: a warning, and the part is built.
    fail(L"PartDocument", L"GetFaceStyle");
    enginetest::clearLog();
    EXPECT_EQ(run(), 1) << creation.message.toStdString();
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 Msg   =failed to apply faceColors"));
    EXPECT_TRUE(fileThere());
    seJournalC::instance().clearFailures();
    DeleteFileW(fullName.c_str());

    if (noScripts()) GTEST_SKIP() << problem;
    set("DocBeforeCreate", "Result = False");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(creation.message, mzComStringC("part before create abort"));
    EXPECT_FALSE(fileThere());
}

// Solid Edge answers the new document with an object that is no part
// document: the build ends with the translated key, whose accent reaches
// the translation whole (the engine gives every key back as its text).
TEST_F(PartHandler, NoPartDocumentFromTheTemplateEndsTheBuildWithTheTranslatedKey) {
    // A template on disk: Solid Edge is asked to add a document from it.
    const std::wstring templateFile = folder + L"\\chosen.par";
    CloseHandle(CreateFileW(templateFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    set("TemplateName", narrow(templateFile));
    seJournalC::instance().addFailure(sestandin::seFailureS::answering(L"Documents", L"Add", docs.get()));
    clearJournal();
    enginetest::clearLog();
    EXPECT_EQ(run(), 0);
    const std::wstring expected = L"Erstellen von Dokument plate.par mit ausgew\u00e4hlter Vorlage " + templateFile + L" fehlgeschlagen.";
    EXPECT_EQ(creation.message.toStdWString(), expected);
    EXPECT_EQ(entriesOf(L"Add").size(), 1u);
    const std::vector<std::wstring> log = enginetest::logWideLines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"5000 " + expected), log.end());
    EXPECT_FALSE(fileThere());
    DeleteFileW(templateFile.c_str());
}

}  // namespace
