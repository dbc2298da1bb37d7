// The sample trees of examples/ built end to end through the generation
// entry, as the main job builds them, and the saved documents reopened.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "mzComPath.h"
#include "seDocumentState.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

// Fixture that loads a sample tree, points every part and assembly in it at a per-process scratch
// folder, runs the build, and reads the saved documents back.
class SampleTrees : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        // The process id in the folder name keeps concurrent test runs from sharing files.
        folder = testsupport::scratchDir(L"build3dpart-samples-" + std::to_wstring(GetCurrentProcessId()));
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        // Deletes every document the run reported in documentNames, so the next test starts
        // without them.
        for (uint64_t i = 0; i < creation.documentNames.size(); ++i) DeleteFileW(creation.documentNames[i].toStdWString().c_str());
        builderFixtureC::TearDown();
    }
    // The sample with every part and assembly saved in the test's folder.
    void load(const char* name) {
        // The Unix examples folder is reached by putting the Z: drive prefix in front of it.
        std::wstring path = L"Z:" + testsupport::widen(VELARIX_EXAMPLES_UNIX_DIR) + L"/" + testsupport::widen(name);
        tree = metaObjectC(metaLoadFileS{}, mzComStringC::fromWide(path.c_str()), 1, 1);
        // A failed ASSERT inside this helper returns only from load; the test itself continues.
        ASSERT_TRUE(tree.getTreePtr()) << name;
        pool(tree.getTreePtr());
    }
    // Walks the siblings from node and sets poolPath on each PART and ASSEMBLY; it descends only
    // into ASSEMBLY and MEMBER children, so parts nested in members at any depth are reached.
    void pool(metaTreePtrT node) {
        for (; node; node = node.getNext()) {
            metaObjectC view(node, 0);
            if (view.keyEquals(mzComStringC("PART")) || view.keyEquals(mzComStringC("ASSEMBLY")))
                setDocumentOption(node, "poolPath", narrow(folder));
            if (view.keyEquals(mzComStringC("ASSEMBLY")) || view.keyEquals(mzComStringC("MEMBER"))) pool(node.getFirstChild());
        }
    }
    // Builds the normalized path of a file in the folder, in the same form as documentNames, so
    // the two compare equal.
    std::wstring full(const char* file) {
        return mzComPathC(mzComStringC::fromWide((folder + L"\\" + testsupport::widen(file)).c_str())).normalized().toString().toStdWString();
    }
    std::vector<std::wstring> names() {
        std::vector<std::wstring> out;
        for (uint64_t i = 0; i < creation.documentNames.size(); ++i) out.push_back(creation.documentNames[i].toStdWString());
        return out;
    }
    // A failed load is reported with its error text, but the state is returned anyway, empty or
    // partly filled.
    sestandin::seDocumentStateS reopened(const char* file) {
        sestandin::seDocumentStateS state;
        std::wstring error;
        EXPECT_EQ(sestandin::loadDocumentFile(full(file), state, error), S_OK) << narrow(error);
        return state;
    }
    metaObjectC tree;
    std::wstring folder;
};

TEST_F(SampleTrees, ThePlateIsBuiltWithItsBodyIdentifierAndDimension) {
    load("plate.meta");
    // The old file is removed so the run has to write it again.
    DeleteFileW(full("plate.par").c_str());
    clearJournal();
    ASSERT_EQ(runTree(tree), 1) << creation.message.toStdString();
    EXPECT_EQ(names(), std::vector<std::wstring>{full("plate.par")});
    // The custom dimension: one made and kept, its objects grouped.
    size_t made = 0;
    // Counts the Add calls made on PMIDimensions; exactly one custom dimension should be created.
    for (const auto& e : entriesOf(L"Add")) made += e.objectClass == L"PMIDimensions" ? 1 : 0;
    EXPECT_EQ(made, 1u);
    // No Delete call at all, so the dimension was kept.
    EXPECT_TRUE(entriesOf(L"Delete").empty());
    bool group = false;
    // The journal holds the name as quoted text, quotes included.
    for (const auto& e : entriesOf(L"Name"))
        group = group || (e.objectClass == L"Group" && !e.args.empty() && e.args[0].value == L"\"PMI Dimension 1\"");
    EXPECT_TRUE(group);
    sestandin::seDocumentStateS state = reopened("plate.par");
    // The reopened document has one feature, a coordinate system named CP1_SYS, and a Custom
    // property TARVENNIDSTR whose text contains CAT-42.
    EXPECT_EQ(state.model.features.size(), 1u);
    bool cp1 = false;
    for (const auto& cs : state.model.coordinateSystems) cp1 = cp1 || cs.name == L"CP1_SYS";
    EXPECT_TRUE(cp1);
    sestandin::sePropertySetS* custom = state.findSet(L"Custom");
    ASSERT_NE(custom, nullptr);
    bool ident = false;
    for (const auto& p : custom->properties)
        ident = ident || (p.name == L"TARVENNIDSTR" && narrow(sestandin::variantText(p.value.ref())).find("CAT-42") != std::string::npos);
    EXPECT_TRUE(ident);
}

TEST_F(SampleTrees, TheFrameBuildsItsMembersDepthFirstMatesThemAndDimensionsIt) {
    load("frame.meta");
    for (const char* f : {"frame-base.par", "frame-pad.par", "frame-stack.asm", "frame.asm"}) DeleteFileW(full(f).c_str());
    clearJournal();
    ASSERT_EQ(runTree(tree), 1) << creation.message.toStdString();
    // documentNames lists the base and pad parts, then the inner stack assembly, then the top
    // assembly: each member is saved before the assembly that holds it.
    EXPECT_EQ(names(), (std::vector<std::wstring>{full("frame-base.par"), full("frame-pad.par"), full("frame-stack.asm"), full("frame.asm")}));
    // The mate between the base and the pad inside the stack: its
    // references are built outwards from the stack.
    EXPECT_EQ(entriesOf(L"AddPlanar").size(), 1u);
    // The single planar mate needs two references.
    EXPECT_EQ(entriesOf(L"CreateReference").size(), 2u);
    size_t made = 0;
    for (const auto& e : entriesOf(L"Add")) made += e.objectClass == L"PMIDimensions" ? 1 : 0;
    EXPECT_EQ(made, 1u);
    sestandin::seDocumentStateS top = reopened("frame.asm");
    // The top assembly holds the base and the stack as occurrences, in that order; the stack holds
    // a single occurrence.
    ASSERT_EQ(top.occurrences.size(), 2u);
    EXPECT_EQ(top.occurrences[0], full("frame-base.par"));
    EXPECT_EQ(top.occurrences[1], full("frame-stack.asm"));
    EXPECT_EQ(reopened("frame-stack.asm").occurrences.size(), 1u);
}

}  // namespace
