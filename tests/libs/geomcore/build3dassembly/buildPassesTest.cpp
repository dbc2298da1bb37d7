// The passes a build runs over its tree, seen from the whole build: the
// walk of the reader holds no journal of the build, so that the nodes the
// build lets go are gone at once, and a pass that stops inside the build
// fails what it was run for while the build goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builderFixture.h"
#include "m3dNesting.h"
#include "metaTreeJournal.h"
#include "mzComPath.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

// A plate as the catalog describes one: a sketched rectangle extruded, a
// connection point and a custom dimension.
std::string rowPlate(int i) {
    const std::string n = std::to_string(i);
    return "PART { NAME { \"Plate " + n + "\" } MIDENT { \"CAT-" + n +
           "\" } RGBCOLOR { 0.2 0.4 0.6 } ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
           "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } "
           "LINE { POINT { 20 0 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 0 10 } } "
           "LINE { POINT { 0 10 } POINT { 0 0 } } } } "
           "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 4 0 0 } } } "
           "CONNECT { CONNPOINT { NAME { \"CP1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 4 1 } } } "
           "ANNOTATIONSETS { ANNOTATIONSETCUSTOMDIM { ANNOCUSTDIMP2P { ANNOCUSTDIMTYPE { \"VERTICAL\" } "
           "ANNOCUSTDIMREFPOINTS { ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"E1\" } POINT3D { 20 0 4 } } "
           "ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"E2\" } POINT3D { 20 10 4 } } } "
           "ANNOCUSTDIMVIEWLIST { ANNOCUSTDIMVIEW { VIEWNR { 0 } VIEWTEXT { \"10\" } "
           "ANNOCUSTOMDIMVIEWTEXTPOST { 25 5 4 } } } } } } }";
}

class BuildPasses : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3dassembly-passes-" + std::to_wstring(GetCurrentProcessId()));
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        sestandin::seJournalC::instance().setListener(nullptr);
        for (const auto& f : files) DeleteFileW(f.c_str());
        builderFixtureC::TearDown();
    }
    // The document of the node is built into the folder under the name.
    void fileAs(metaTreePtrT node, const std::string& name) {
        setDocumentOption(node, "poolPath", narrow(folder).c_str());
        setDocumentOption(node, "FileName", name);
        files.push_back(folder + L"\\" + testsupport::widen(name));
        DeleteFileW(files.back().c_str());
    }

    std::wstring folder;
    std::vector<std::wstring> files;
};

// What the tree library holds while a build runs, read at every call the
// build makes into Solid Edge; and the calls made while a journal of tree
// edits was open on the build's thread (one would put off the release of
// every node let go until it ended).
struct buildSamplesS {
    int peak = 0;
    int calls = 0;
    int insideJournal = 0;
};

}  // namespace

// A row of plates in an assembly, with 10 and with 160 members: the tree
// library never holds more than half as many nodes again as when the build
// started, and no call into Solid Edge is made while a journal is open.
TEST_F(BuildPasses, ARowOfPlatesHoldsNoNodesItLetGoAndNoJournalWhileItBuilds) {
    // Only errors are recorded: the build is measured, not traced.
    enginetest::setLogLevel("tarvenn.codetrack", logLevelException);
    logChannelCodetrack.level = -2;
    for (int members : {10, 160}) {
        SCOPED_TRACE(std::to_string(members) + " plates");
        std::string text = "ASSEMBLY { NAME { \"row\" } ";
        for (int i = 0; i < members; ++i)
            text += "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(25 * i) + " 0 0 1 } " + rowPlate(i) + " } ";
        metaObjectC tree = metatest::parsed((text + "}").c_str());
        ASSERT_TRUE(tree.getTreePtr());
        fileAs(tree.getTreePtr(), "row.asm");
        int i = 0;
        for (metaTreePtrT member = tree.getTreePtr().getFirstChild(); member; member = member.getNext())
            if (metaTreePtrT part = metaObjectC(member, 0).findChild(mzComStringC("PART")))
                fileAs(part, "plate" + std::to_string(i++) + ".par");
        ASSERT_EQ(i, members);

        buildSamplesS samples;
        const DWORD buildThread = GetCurrentThreadId();
        const int start = metatest::liveNodes();
        samples.peak = start;
        sestandin::seJournalC::instance().setListener([&](const sestandin::seJournalEntryS&) {
            if (GetCurrentThreadId() != buildThread) return;
            ++samples.calls;
            samples.peak = std::max(samples.peak, metatest::liveNodes());
            if (metaTreeJournalC::current()) ++samples.insideJournal;
        });
        clearJournal();
        creation.documentNames.clear();
        const int built = runTree(tree);
        sestandin::seJournalC::instance().setListener(nullptr);
        ASSERT_EQ(built, 1) << creation.message.toStdString();
        EXPECT_EQ(creation.documentNames.size(), uint64_t(members + 1));
        EXPECT_GT(samples.calls, 10 * members);
        EXPECT_LE(samples.peak, start + start / 2) << "from " << start << " nodes";
        EXPECT_EQ(samples.insideJournal, 0) << "of " << samples.calls << " calls";
    }
}

// A part whose pattern repeats a cut that only the alternate history of
// the part's base feature holds, among as many patterns of the same cut as
// the bound allows levels: the pattern passes the check of the part's
// patterns, is expanded when the build finds no built cut for it, and the
// lookup of its base expands the patterns of that history one inside the
// other until the expansion stops. That pattern fails with the expansion's
// own error as a creation warning, and the build goes on: the reader
// dispatches the cut after the pattern and the connection points, and the
// part is built.
TEST_F(BuildPasses, APatternWhoseExpansionStopsFailsAloneAndTheBuildGoesOn) {
    std::string history;
    for (int k = 1; k <= m3dNestingLimit; ++k)
        history += "FEATPATTERN { NAME { \"H" + std::to_string(k) +
                   "\" } FPBASEFEAT { NAME { \"C1\" } } FPSKETCH { FPSKETCHPOINTS { POINT { 15 5 } } } } ";
    history += "CUT { NAME { \"C1\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 2 0 0 } } ";
    const std::string items =
        "PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
        "LINE { POINT { 0 0 } POINT { 40 0 } } LINE { POINT { 40 0 } POINT { 40 40 } } "
        "LINE { POINT { 40 40 } POINT { 0 40 } } LINE { POINT { 0 40 } POINT { 0 0 } } } } "
        "BASE { NAME { \"B0\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 2 0 0 } HISTORY { " + history + "} } "
        "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 5 5 } RAD { 1 } } } } "
        "FEATPATTERN { NAME { \"FP\" } FPBASEFEAT { NAME { \"C1\" } POINT3D { 5 5 0 } } "
        "FPSKETCH { FPSKETCHPOINTS { POINT { 5 5 } POINT { 15 5 } POINT { 25 5 } } } } "
        "CUT { NAME { \"C2\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 2 0 0 } } ";
    metaObjectC tree = metatest::parsed(("PART { NAME { \"patterned\" } PARTPREFS { UNITBASE { 1000 } } ITEMS { " + items +
                             "} CONNECT { CONNPOINT { NAME { \"CP1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 2 1 } } } }")
                                .c_str());
    ASSERT_TRUE(tree.getTreePtr());
    fileAs(tree.getTreePtr(), "patterned.par");
    enginetest::clearLog();
    clearJournal();
    ASSERT_EQ(runTree(tree), 1) << creation.message.toStdString();

    const std::string stopped =
        "Creation Warning: m3dFeatPatternC::getAlternateHistory: documents and alternate histories nest deeper "
        "than 256 levels; the tree is left unchanged";
    const std::vector<enginetest::logRecordS> records = enginetest::logRecords();
    // The first record from `from` on that starts with the text.
    auto first = [&](auto from, const std::string& start) {
        return std::find_if(from, records.end(), [&](const auto& r) { return r.text.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.text == stopped; }), 1);
    auto warning = first(records.begin(), stopped);
    ASSERT_NE(warning, records.end());
    // The dispatches after it: the cut after the pattern, then the
    // connection points after the items.
    auto cut = first(warning, "ExeNode Start Name 'CUT'");
    EXPECT_NE(cut, records.end());
    EXPECT_NE(first(cut, "ExeNode Start Name 'CONNECT'"), records.end());
    EXPECT_EQ(first(records.begin(), "the tree nests deeper than the reader follows"), records.end());
    EXPECT_EQ(creation.documentNames.size(), 1u);
    // The pattern stands as it was, without copies and without a cache.
    metaTreePtrT itemsNode = tree.findChild(mzComStringC("ITEMS"));
    EXPECT_EQ(metatest::childKeys(itemsNode), "PLANE SKETCH BASE SKETCH FEATPATTERN CUT");
    metaTreePtrT pattern = itemsNode.getFirstChild();
    for (int i = 0; i < 4 && pattern; ++i) pattern = pattern.getNext();
    EXPECT_EQ(metatest::childKeys(pattern), "NAME FPBASEFEAT FPSKETCH");
}
