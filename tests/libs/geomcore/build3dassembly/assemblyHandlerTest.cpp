// The ASSEMBLY handler end to end: members built depth first and placed,
// the names travelling up the creation record, and the roads that build
// nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dDocument.h"
#include "mzComPath.h"
#include "seDocumentState.h"
#include "metaObjScalar.h"
#include "seModel.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

class AssemblyHandler : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3dassembly-handler-" + std::to_wstring(GetCurrentProcessId()));
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        for (const auto& f : files) DeleteFileW(full(f).c_str());
        builderFixtureC::TearDown();
    }
    std::wstring full(const std::string& file) {
        return mzComPathC(mzComStringC::fromWide((folder + L"\\").c_str()) + mzComStringC(file.c_str()))
            .normalized()
            .toString()
            .toStdWString();
    }
    // A document's file: its creation options are set after parsing.
    std::string options(const std::string& file) {
        files.push_back(file);
        return "FILE { \"" + file + "\" }";
    }
    // Every PART and ASSEMBLY below node gets the folder and its FILE.
    void configure(metaTreePtrT node) {
        metaObjectC view(node, 0);
        for (int i = 0; i < view.getChildCount(); ++i) {
            metaObjectC child(view.getChildAt(i), 0);
            if (child.keyEquals(mzComStringC("PART")) || child.keyEquals(mzComStringC("ASSEMBLY"))) {
                mzComStringC file = getTypedProperty<metaObjStrC>(child, "FILE");
                set(child.getTreePtr(), "poolPath", narrow(folder).c_str());
                set(child.getTreePtr(), "FileName", file.toStdString().c_str());
            }
            configure(child.getTreePtr());
        }
    }
    void set(metaTreePtrT node, const char* key, const char* value) { setDocumentOption(node, key, value); }
    int run() { return runTree(tree); }
    std::vector<std::wstring> names() {
        std::vector<std::wstring> out;
        for (uint64_t i = 0; i < creation.documentNames.size(); ++i) out.push_back(creation.documentNames[i].toStdWString());
        return out;
    }
    // The calls that failed, for the report of a failed build.
    std::string failedCalls() {
        std::string out;
        for (const auto& e : seJournalC::instance().entries())
            if (FAILED(e.result)) out += "\n" + narrow(e.text());
        return out;
    }
    bool there(const std::string& file) { return GetFileAttributesW(full(file).c_str()) != INVALID_FILE_ATTRIBUTES; }
    void buildTree(const std::string& topMembers) {
        tree = metatest::parsed(("ASSEMBLY { NAME { \"top\" } MIDENT { \"ASM-1\" } " + options("top.asm") + " " + topMembers + " }").c_str());
        set(tree.getTreePtr(), "poolPath", narrow(folder).c_str());
        set(tree.getTreePtr(), "FileName", "top.asm");
        configure(tree.getTreePtr());
        for (auto& f : files) DeleteFileW(full(f).c_str());
    }

    metaObjectC tree;
    std::wstring folder;
    std::vector<std::string> files;
};

TEST_F(AssemblyHandler, MembersAreBuiltDepthFirstPlacedAndTheAssemblyReopensWithThem) {
    buildTree("MEMBER { MAT { 3 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1 } PART { NAME { \"a\" } " + options("a.par") + " } } " +
              "MEMBER { PART { NAME { \"b\" } MTYP { \"NEG\" } " + options("b.par") + " } } " +
              "MEMBER { ASSEMBLY { NAME { \"s\" } ASMATTR { EXCLFROMBOM { 1 } } " + options("s.asm") +
              " MEMBER { PART { NAME { \"s1\" } " + options("s1.par") + " } } MEMBER { PART { NAME { \"s2\" } " +
              options("s2.par") + " } } } }");
    clearJournal();
    ASSERT_EQ(run(), 1) << creation.message.toStdString() << failedCalls();
    EXPECT_EQ(names(), (std::vector<std::wstring>{full("a.par"), full("s1.par"), full("s2.par"), full("s.asm"), full("top.asm")}));
    EXPECT_FALSE(there("b.par"));
    for (const char* f : {"a.par", "s1.par", "s2.par", "s.asm", "top.asm"}) EXPECT_TRUE(there(f)) << f;
    // 29: true for both, then false for the sub-assembly excluded from the
    // bill of materials; 54 false on each, after 24613.
    std::vector<std::wstring> bom;
    for (const auto& e : entriesOf(L"IncludeInBom")) bom.push_back(e.args.empty() ? L"" : e.args[0].value);
    EXPECT_EQ(bom.size(), 5u);  // two in the sub-assembly, three in the top
    EXPECT_EQ(entriesOf(L"Displayed").size(), 4u);
    EXPECT_FALSE(entriesOf(L"ActivateAll").empty());

    sestandin::seDocumentStateS state;
    std::wstring error;
    ASSERT_EQ(sestandin::loadDocumentFile(full("top.asm"), state, error), S_OK) << narrow(error);
    ASSERT_EQ(state.occurrences.size(), 2u);
    EXPECT_EQ(state.occurrences[0], full("a.par"));
    EXPECT_EQ(state.occurrences[1], full("s.asm"));
    ASSERT_GE(state.placements.size(), 1u);
    const double* m = state.placements[0].matrix;
    EXPECT_DOUBLE_EQ(m[0], 1.0);
    EXPECT_DOUBLE_EQ(m[5], 1.0);
    EXPECT_DOUBLE_EQ(m[10], 1.0);
    EXPECT_GT(m[12], 0.0);
    EXPECT_EQ(m[13], 0.0);
}

TEST_F(AssemblyHandler, OpenEmptyAndBrokenAssemblies) {
    // Without members: still saved.
    buildTree("");
    ASSERT_EQ(run(), 1) << creation.message.toStdString();
    EXPECT_TRUE(there("top.asm"));
    // On disk now: only named, nothing built.
    clearJournal();
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(entriesOf(L"Add").empty());
    EXPECT_EQ(names().size(), 2u);

    // A member without a document: the reader's error ends the build.
    buildTree("MEMBER { NAME { \"nothing\" } }");
    clearJournal();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "40000 Exception in execute(reader,node,data)"));
    EXPECT_TRUE(entriesOf(L"Add").empty());
    EXPECT_FALSE(there("top.asm"));

    // A file name out of the folder.
    buildTree("");
    set(tree.getTreePtr(), "FileName", "..\\up.asm");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(creation.message, mzComStringC("file name leaves the target folder: ..\\up.asm"));

    if (noScripts()) GTEST_SKIP() << problem;
    for (const auto& c : std::vector<std::pair<const char*, const char*>>{{"DocBeforeCreate", "beforAsmCreate:Abort"},
                                                                       {"DocAfterCreate", "Assembly after create abort"}}) {
        buildTree("");
        set(tree.getTreePtr(), c.first, "Result = False");
        EXPECT_EQ(run(), 0) << c.first;
        EXPECT_EQ(creation.message, mzComStringC(c.second));
        EXPECT_FALSE(there("top.asm"));
    }
}

// Solid Edge answers the new assembly with an object that is no assembly
// document: the build ends with the translated key, whose accent reaches
// the translation whole (the engine gives every key back as its text).
TEST_F(AssemblyHandler, NoAssemblyDocumentFromTheTemplateEndsTheBuildWithTheTranslatedKey) {
    buildTree("");
    // A template on disk: Solid Edge is asked to add a document from it.
    const std::wstring templateFile = folder + L"\\chosen.asm";
    CloseHandle(CreateFileW(templateFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    set(tree.getTreePtr(), "TemplateName", narrow(templateFile).c_str());
    seJournalC::instance().addFailure(sestandin::seFailureS::answering(L"Documents", L"Add", docs.get()));
    clearJournal();
    enginetest::clearLog();
    EXPECT_EQ(run(), 0);
    const std::wstring expected = L"Erstellen vom Dokument top.asm mit ausgew\u00e4hlter Vorlage " + templateFile + L" fehlgeschlagen.";
    EXPECT_EQ(creation.message.toStdWString(), expected);
    EXPECT_EQ(entriesOf(L"Add").size(), 1u);
    const std::vector<std::wstring> log = enginetest::logWideLines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"5000 " + expected), log.end());
    EXPECT_FALSE(there("top.asm"));
    DeleteFileW(templateFile.c_str());
}

}  // namespace
