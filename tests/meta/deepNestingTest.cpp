// Catalog trees that nest documents or alternate histories deeper than any
// real part: the recursive passes run on a thread with the 1 MB stack of the
// CAD system's user-interface thread, refuse a tree nested deeper than
// their bound with an error record and leave it node for node as it was,
// and still work on a tree nested exactly as deep as the bound allows.
// Renaming over nested histories walks each history once.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseRuntime.h"
#include "engineTestHelpers.h"
#include "m3dAsm.h"
#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "mDocument.h"
#include "metaTestHelpers.h"
#include "metaTreeJournal.h"
#include "metaViewRegistry.h"
#include "mzComLog.h"

using metatest::liveNodes;
using metatest::nodesOf;
using metatest::str;

namespace {

// Runs f on a new thread that reserves a stack of the size.
void onStackOf(size_t bytes, const std::function<void()>& f) {
    HANDLE thread = CreateThread(
        nullptr, bytes,
        [](LPVOID arg) -> DWORD {
            (*static_cast<const std::function<void()>*>(arg))();
            return 0;
        },
        const_cast<std::function<void()>*>(&f), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// Runs f on a new thread whose stack is 1 MB; a stack overflow ends the
// test program.
void onSmallStack(const std::function<void()>& f) { onStackOf(1 << 20, f); }

int deepestAccepted() {
    getMetaTreeApi();
    auto fn = reinterpret_cast<tmTestCounterF>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"TeskMetaApi.dll"), TM_TEST_MAX_DEPTH)));
    return fn ? fn() : 10000;
}

std::string repeat(const std::string& text, int n) {
    std::string out;
    out.reserve(text.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The three deep shapes, n levels each.
std::string nestedHistories(int n) {
    return "PART { ITEMS { " +
           repeat("BASE { NAME { \"B\" } TYP { EXTRUDE } PARAM { 1 0 0 } USED { \"S\" } HISTORY { ", n) +
           "SKETCH { NAME { \"S\" } } " + repeat("} } ", n) + "} }";
}
std::string nestedToolDocuments(int n) {
    return repeat("PART { ITEMS { BASE { NAME { \"B\" } TYP { EXTRUDE } PARAM { 1 0 0 } } } TOOLDOCS { TOOLDOC { ", n) +
           "PART { NAME { \"P\" } } " + repeat("} } } ", n);
}
std::string nestedAssemblies(int n) {
    return repeat("ASSEMBLY { MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 3 4 1 } ", n) + "PART { NAME { \"P\" } } " +
           repeat("} } ", n);
}

// The deepest node of each shape at n levels, counted as the tree library
// counts its nesting (the root is level 1).
int historiesDepth(int n) { return 2 * n + 5; }
int toolDocumentsDepth(int n) { return 3 * n + 3; }
int assembliesDepth(int n) { return 2 * n + 3; }

struct shapeS {
    const char* name;
    std::string (*text)(int);
    int (*depth)(int);
};
const shapeS kShapes[] = {
    {"nested alternate histories", nestedHistories, historiesDepth},
    {"nested tool documents", nestedToolDocuments, toolDocumentsDepth},
    {"nested sub-assemblies", nestedAssemblies, assembliesDepth},
};

// The most levels of the shape the tree library still reads.
int deepestLevels(const shapeS& shape) {
    int n = 1;
    while (shape.depth(n + 1) <= deepestAccepted()) ++n;
    return n;
}

// The levels whose nesting of documents and histories is exactly the bound.
int levelsAtBound(const shapeS& shape) {
    for (int n = 1;; ++n) {
        metaObjectC tree = metatest::parsed(shape.text(n).c_str());
        if (m3dNestingDepth(tree.getTreePtr()) >= m3dNestingLimit) return n;
    }
}

metaTreePtrT firstChild(metaTreePtrT node, const char* key) { return metaObjectC(node, 0).findChild(str(key)); }

// The top-level feature "B" of a nested-history part, and its list.
metaTreePtrT itemsOf(metaTreePtrT part) { return firstChild(part, "ITEMS"); }
metaTreePtrT topFeature(metaTreePtrT part) { return itemsOf(part).getFirstChild(); }

const double kTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, -3, 2, 1};

// One operation of the views on a tree of the shape; its result as text.
struct operationS {
    const char* name;
    std::function<std::string(metaTreePtrT)> run;
    // Whether a successful run answers other than the refusal ("0"); not so
    // for the passes without a result and for the pattern expansion of a
    // tree without patterns.
    bool answerTellsSuccess = true;
};

std::vector<operationS> partOperations() {
    return {
        {"part scale", [](metaTreePtrT t) { return std::to_string(m3dPartC(t, 0).scale(2.0)); }},
        {"part transform", [](metaTreePtrT t) { return std::to_string(m3dPartC(t, 0).transform(kTurn)); }},
        {"part setUnitBase",
         [](metaTreePtrT t) {
             m3dDocumentC(t, 0).setUnitBase(1000.0, true);
             return std::string("-");
         },
         false},
        {"expandAllPatterns", [](metaTreePtrT t) { return std::to_string(m3dDocumentC(t, 0).expandAllPatterns()); },
         false},
    };
}

std::vector<operationS> historyOperations() {
    std::vector<operationS> ops = partOperations();
    ops.push_back({"replaceByAlternateHistory", [](metaTreePtrT t) {
                       return std::to_string(m3dFeatGenC(topFeature(t), 0).replaceByAlternateHistory());
                   }});
    ops.push_back({"findFeature", [](metaTreePtrT t) {
                       return std::to_string(m3dPartItemsC(itemsOf(t), 0).findFeature(str("S")).isValid());
                   }});
    ops.push_back({"feature scale",
                   [](metaTreePtrT t) { return std::to_string(m3dFeatBaseC(topFeature(t), 0).scale(2.0)); }});
    ops.push_back({"feature transform",
                   [](metaTreePtrT t) { return std::to_string(m3dFeatBaseC(topFeature(t), 0).transform(kTurn)); }});
    ops.push_back({"renameReference", [](metaTreePtrT t) {
                       return std::to_string(m3dPartItemsC(itemsOf(t), 0).renameReference(str("S"), str("T")));
                   }});
    return ops;
}

std::vector<operationS> assemblyOperations() {
    return {
        {"assembly scale", [](metaTreePtrT t) { return std::to_string(m3dAsmC(t, 0).scale(2.0)); }},
        {"assembly setUnitBase",
         [](metaTreePtrT t) {
             m3dAsmC(t, 0).setUnitBase(1000.0, true);
             return std::string("-");
         },
         false},
        {"getPartNodes", [](metaTreePtrT t) { return std::to_string(m3dAsmC(t, 0).getPartNodes().size()); }},
        {"getDocumentNodes", [](metaTreePtrT t) { return std::to_string(m3dAsmC(t, 0).getDocumentNodes().size()); }},
        {"expandAllPatterns", [](metaTreePtrT t) { return std::to_string(m3dDocumentC(t, 0).expandAllPatterns()); },
         false},
    };
}

std::vector<operationS> operationsFor(const shapeS& shape) {
    if (shape.text == nestedHistories) return historyOperations();
    if (shape.text == nestedToolDocuments) return partOperations();
    return assemblyOperations();
}

// What the operation answered and whether it left the tree as it was, run
// on a small stack.
struct outcomeS {
    std::string result;
    // Equal to the tree as it was, and made of the same nodes.
    bool unchanged = false;
    int errorRecords = 0;
};


outcomeS runOnSmallStack(const operationS& op, const std::string& text) {
    outcomeS out;
    metaObjectC tree = metatest::parsed(text.c_str());
    metaObjectC before = metatest::parsed(text.c_str());
    EXPECT_TRUE(tree.getTreePtr()) << "the tree library reads the tree";
    if (!tree.getTreePtr()) return out;
    const std::vector<metaNodeH> nodes = nodesOf(tree.getTreePtr());
    enginetest::clearLog();
    onSmallStack([&] { out.result = op.run(tree.getTreePtr()); });
    out.unchanged =
        metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1) == 0 && nodesOf(tree.getTreePtr()) == nodes;
    for (const auto& record : enginetest::logRecords())
        if (record.text.find("nest deeper than") != std::string::npos) ++out.errorRecords;
    return out;
}

}  // namespace

TEST(DeepNesting, TheShapesReachTheDeepestNestingTheTreeLibraryReads) {
    for (const shapeS& shape : kShapes) {
        int n = deepestLevels(shape);
        metaObjectC deepest = metatest::parsed(shape.text(n).c_str());
        EXPECT_TRUE(deepest.getTreePtr()) << shape.name << " at " << n << " levels";
        metaTreePtrT tooDeep = metaTreeParseText(mzComStringC(shape.text(n + 1).c_str(), -1));
        EXPECT_FALSE(tooDeep) << shape.name << " at " << n + 1 << " levels";
        metaTreeRelease(tooDeep);
    }
}

TEST(DeepNesting, TreesNestedBeyondTheBoundAreRefusedAndLeftAsTheyWere) {
    enginetest::errorRecordsOnC records;
    int nodes = liveNodes();
    for (const shapeS& shape : kShapes) {
        for (int levels : {2000, deepestLevels(shape)}) {
            std::string text = shape.text(levels);
            for (const operationS& op : operationsFor(shape)) {
                SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(levels) + " levels: " + op.name);
                outcomeS outcome = runOnSmallStack(op, text);
                EXPECT_TRUE(outcome.unchanged);
                EXPECT_EQ(outcome.errorRecords, 1);
                // The failure answers: 0, no node, nothing found, nothing done.
                EXPECT_TRUE(outcome.result == "0" || outcome.result == "-") << outcome.result;
            }
        }
    }
    EXPECT_EQ(liveNodes(), nodes);
}

TEST(DeepNesting, TreesNestedAsDeepAsTheBoundAreWorkedOnASmallStack) {
    enginetest::errorRecordsOnC records;
    for (const shapeS& shape : kShapes) {
        int levels = levelsAtBound(shape);
        std::string text = shape.text(levels);
        for (const operationS& op : operationsFor(shape)) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(levels) + " levels: " + op.name);
            outcomeS outcome = runOnSmallStack(op, text);
            EXPECT_EQ(outcome.errorRecords, 0);
            if (op.answerTellsSuccess) {
                EXPECT_NE(outcome.result, "0");
            }
        }
    }
}

TEST(DeepNesting, TheNestingCountsDocumentsAndHistoriesOnTheDeepestPath) {
    EXPECT_EQ(m3dNestingDepth(metatest::parsed(nestedToolDocuments(3).c_str()).getTreePtr()), 4);
    EXPECT_EQ(m3dNestingDepth(metatest::parsed(nestedHistories(3).c_str()).getTreePtr()), 4);
    EXPECT_EQ(m3dNestingDepth(metatest::parsed(nestedAssemblies(3).c_str()).getTreePtr()), 4);
    // A feature starts the count at its own history.
    metaObjectC part = metatest::parsed(nestedHistories(3).c_str());
    EXPECT_EQ(m3dNestingDepth(topFeature(part.getTreePtr())), 3);
    // The walk ends as soon as the count passes the bound.
    metaObjectC deep = metatest::parsed(nestedAssemblies(2000).c_str());
    EXPECT_EQ(m3dNestingDepth(deep.getTreePtr()), m3dNestingLimit + 1);
}

// The walk follows every branch, wherever the deepest one lies among the
// siblings and the searches, with and without the pass keys kept; a bound
// below the deepest branch answers one more than the bound.
TEST(DeepNesting, TheDeepestBranchCountsWhereverItLies) {
    const std::string part = "PART { NAME { \"P\" } } ";
    const std::string history = "BASE { NAME { \"B\" } HISTORY { SKETCH { NAME { \"S\" } } } } ";
    struct caseS {
        const char* name;
        std::string text;
        int depth;
    } cases[] = {
        {"a sub-assembly between two parts",
         "ASSEMBLY { MEMBER { " + part + "} MEMBER { ASSEMBLY { MEMBER { ASSEMBLY { MEMBER { " + part +
             "} } } } } MEMBER { " + part + "} }",
         4},
        {"a member's assembly after its part", "ASSEMBLY { MEMBER { " + part + "ASSEMBLY { MEMBER { " + part + "} } } }",
         3},
        {"a history among the construction items",
         "PART { ITEMS { BASE { NAME { \"A\" } } } PARTCONSTITEMS { BASE { NAME { \"C\" } } BASE { NAME { \"D\" } "
         "HISTORY { " +
             history + "} } } TOOLDOCS { } }",
         3},
        {"the second tool document nesting deeper",
         "PART { TOOLDOCS { TOOLDOC { " + part + "} TOOLDOC { PART { TOOLDOCS { TOOLDOC { " + part + "} } } } } }", 3},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = metatest::parsed(c.text.c_str());
        ASSERT_TRUE(tree.getTreePtr());
        EXPECT_EQ(m3dNestingDepth(tree.getTreePtr()), c.depth);
        EXPECT_EQ(m3dNestingDepth(tree.getTreePtr(), c.depth - 1), c.depth);
        m3dNestingGuardC guard(tree.getTreePtr(), "TheDeepestBranchCountsWhereverItLies");
        ASSERT_TRUE(guard.allowed());
        m3dNestingTransactionC keys(guard, true);
        EXPECT_TRUE(m3dPassKeysKept());
        EXPECT_EQ(m3dNestingDepth(tree.getTreePtr()), c.depth);
        EXPECT_EQ(m3dNestingDepth(tree.getTreePtr(), c.depth - 1), c.depth);
    }
}

namespace {

// n nested histories below the feature "L1": level k is a base feature
// "Lk" that uses the sketch "S" and holds "Lk+1" in its history; the
// innermost history holds the sketch "S".
std::string renameTree(int n) {
    std::string text = "PART { ITEMS { ";
    for (int k = 1; k <= n; ++k)
        text += "BASE { NAME { \"L" + std::to_string(k) + "\" } USED { \"S\" } HISTORY { ";
    text += "SKETCH { NAME { \"S\" } } ";
    for (int k = 1; k <= n; ++k) text += "} } ";
    return text + "} }";
}

// The names and uses down the chain of first items, "NAME/USED" per level,
// at most levels deep.
std::vector<std::string> chain(metaTreePtrT items, int levels) {
    std::vector<std::string> out;
    metaTreePtrT item = items.getFirstChild();
    for (int k = 0; item && k < levels; ++k) {
        m3dFeatGenC feature(item, 0);
        out.push_back(feature.getName().toStdString() + "/" + feature.getUsed().toStdString());
        metaTreePtrT history = firstChild(item, "HISTORY");
        item = history ? history.getFirstChild() : metaTreePtrT();
    }
    return out;
}

struct renameCaseS {
    const char* name;
    std::function<int(metaTreePtrT items)> run;
};

}  // namespace

TEST(DeepNesting, RenamingOverThirtyNestedHistoriesIsQuickAndLikeThreeLevels) {
    const renameCaseS cases[] = {
        {"renameReference",
         [](metaTreePtrT items) { return m3dPartItemsC(items, 0).renameReference(str("S"), str("T")); }},
        {"appendNameSuffix",
         [](metaTreePtrT items) { return int(m3dPartItemsC(items, 0).appendNameSuffix(str("_X"))); }},
        {"renameFeature",
         [](metaTreePtrT items) { return int(m3dPartItemsC(items, 0).renameFeature(str("L1"), str("M1"))); }},
        {"replaceByAlternateHistory",
         [](metaTreePtrT items) { return m3dFeatGenC(items.getFirstChild(), 0).replaceByAlternateHistory(); }},
    };
    for (const renameCaseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC small = metatest::parsed(renameTree(3).c_str());
        metaObjectC deep = metatest::parsed(renameTree(30).c_str());
        int smallResult = c.run(itemsOf(small.getTreePtr()));
        auto start = std::chrono::steady_clock::now();
        int deepResult = c.run(itemsOf(deep.getTreePtr()));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.0);
        // The levels the small tree still has as features (its innermost
        // sketch has no counterpart at that level of the deep tree).
        std::vector<std::string> smallChain = chain(itemsOf(small.getTreePtr()), 3);
        if (!smallChain.empty() && smallChain.back() == "S/") smallChain.pop_back();
        std::vector<std::string> deepChain = chain(itemsOf(deep.getTreePtr()), int(smallChain.size()));
        EXPECT_EQ(deepChain, smallChain);
        if (std::string(c.name) == "renameReference") {
            // One reference renamed per level, each counted once.
            EXPECT_EQ(smallResult, 3);
            EXPECT_EQ(deepResult, 30);
        } else {
            EXPECT_EQ(deepResult, smallResult);
        }
    }
}

TEST(DeepNesting, AUnitChangeOverThirtyNestedAssembliesConvertsEachDocumentOnce) {
    metaObjectC tree = metatest::parsed(nestedAssemblies(30).c_str());
    auto start = std::chrono::steady_clock::now();
    m3dAsmC(tree.getTreePtr(), 0).setUnitBase(2.0, true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    int assemblies = 0, parts = 0;
    metaTreeWalkPreOrder(tree.getTreePtr(), true, [&](metaTreePtrT node) {
        if (metaTreeKeyEquals(node, str("ASSEMBLY"))) {
            ++assemblies;
            // Every placement is scaled once, by the assembly that holds it.
            metaObjectC member(firstChild(node, "MEMBER"), 0);
            EXPECT_EQ(metatest::valuesOf(member.findChild(str("MAT"))),
                      (metatest::valuesT{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1.5, 2, 1}));
            metaTreePtrT prefs = firstChild(node, "ASMPREFS");
            EXPECT_EQ(prefs ? mDocumentPrefsC(prefs, 0).getUnitBase(nullptr) : 0.0, 2.0);
        }
        if (metaTreeKeyEquals(node, str("PART"))) {
            ++parts;
            metaTreePtrT prefs = firstChild(node, "PARTPREFS");
            EXPECT_EQ(prefs ? mDocumentPrefsC(prefs, 0).getUnitBase(nullptr) : 0.0, 2.0);
        }
        return false;
    });
    EXPECT_EQ(assemblies, 30);
    EXPECT_EQ(parts, 1);
}

namespace {

const std::string kPlacement = "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } ";
const std::string kFeature = "BASE { NAME { \"B\" } TYP { EXTRUDE } PARAM { 1 2 3 } HISTORY { SKETCH { NAME { \"S\" } } } } ";
// A part with every record the scale of a part reaches, a tool document
// with a part of its own among them.
const std::string kFullPart =
    "PART { NAME { \"P\" } ITEMS { " + kFeature +
    "} CONNECT { CONNPOINT { NAME { \"C\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1 } } } "
    "PARTCONSTITEMS { " +
    kFeature +
    "} BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 1 1 } } } GEOMREPS { REP { LEN { 7.0 } } } "
    "TOOLDOCS { TOOLDOC { PART { ITEMS { " +
    kFeature + "} BBOX3D { POINTS3D { POINT3D { 2 2 2 } } } } } } } ";

}  // namespace

// However many members come first, a member nested too deep leaves the
// assembly as it was, although the scale has reached the members before it
// (and given their connection points the placement they lacked); likewise
// when the deep branch lies in a tool document of the last member's part.
TEST(DeepNesting, AWideAssemblyWithItsLastMemberNestedTooDeepIsLeftAsItWas) {
    enginetest::errorRecordsOnC records;
    const int nodes = liveNodes();
    std::string members;
    for (int i = 0; i < 20; ++i) members += "MEMBER { " + kPlacement + kFullPart + "} ";
    members += "MEMBER { " + kPlacement + "PART { CONNECT { CONNPOINT { NAME { \"C\" } } } } } ";
    {
        // The members alone are scaled, and the point gets its placement.
        metaObjectC shallow = metatest::parsed(("ASSEMBLY { " + members + "}").c_str());
        EXPECT_EQ(m3dAsmC(shallow.getTreePtr(), 0).scale(2.0), 1);
        metaTreePtrT point = firstChild(firstChild(firstChild(shallow.getTreePtr().getLastChild(), "PART"), "CONNECT"),
                                        "CONNPOINT");
        EXPECT_TRUE(firstChild(point, "MAT"));
    }
    const int levels = m3dNestingLimit + 10;
    const std::string texts[] = {
        "ASSEMBLY { " + members + "MEMBER { " + kPlacement + nestedAssemblies(levels) + "} }",
        "ASSEMBLY { " + members + "MEMBER { " + kPlacement + "PART { TOOLDOCS { TOOLDOC { " +
            nestedToolDocuments(levels) + "} } } } }",
    };
    const operationS scale = assemblyOperations().front();
    for (const std::string& text : texts) {
        outcomeS outcome = runOnSmallStack(scale, text);
        EXPECT_EQ(outcome.result, "0");
        EXPECT_TRUE(outcome.unchanged);
        EXPECT_EQ(outcome.errorRecords, 1);
    }
    EXPECT_EQ(liveNodes(), nodes);
}

// A scale inside a journal opened by its caller journals into it: a tree
// nested too deep is taken back to where the journal stood when the scale
// began, and a shallow one is scaled into the caller's journal, which takes
// the scale back whole.
TEST(DeepNesting, AScaleInsideAnotherJournalIsTakenBackThereAndItsEditsAreThatJournals) {
    enginetest::errorRecordsOnC records;
    const operationS insideJournal{"assembly scale inside a journal", [](metaTreePtrT t) {
                                       metaTreeJournalC journal;
                                       int result = m3dAsmC(t, 0).scale(2.0);
                                       journal.takeBack();
                                       return std::to_string(result);
                                   }};
    outcomeS deep = runOnSmallStack(insideJournal, nestedAssemblies(m3dNestingLimit + 10));
    EXPECT_EQ(deep.result, "0");
    EXPECT_TRUE(deep.unchanged);
    EXPECT_EQ(deep.errorRecords, 1);
    outcomeS shallow = runOnSmallStack(insideJournal, "ASSEMBLY { MEMBER { " + kPlacement + kFullPart + "} }");
    EXPECT_EQ(shallow.result, "1");
    EXPECT_TRUE(shallow.unchanged);
    EXPECT_EQ(shallow.errorRecords, 0);
}

// What the library's unload runs: the thread slot of the open passes is
// freed (the system hands it out again); a pass run afterwards takes a slot
// of its own and is bounded as before.
TEST(DeepNesting, TheUnloadFreesTheThreadSlotOfTheOpenPasses) {
    enginetest::errorRecordsOnC records;
    {
        metaObjectC tree(metaTreeParseText(str("PART { ITEMS { } }")), 1);
        m3dNestingGuardC guard(tree.getTreePtr(), "slot");
        ASSERT_TRUE(guard.allowed());
    }
    const DWORD slot = m3dNestingThreadSlot();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);

    // The cleanup registered for the unload, run alone.
    runSelectedGlobalCleanups([](globalCleanupFn callback, void*) { return callback == &m3dNestingReleaseProcessState; },
                              nullptr);
    EXPECT_EQ(m3dNestingThreadSlot(), TLS_OUT_OF_INDEXES);
    EXPECT_TRUE(metatest::threadSlotIsFree(slot)) << "slot " << slot << " is still allocated";

    outcomeS deep = runOnSmallStack(assemblyOperations().front(), nestedAssemblies(m3dNestingLimit + 10));
    EXPECT_EQ(deep.result, "0");
    EXPECT_TRUE(deep.unchanged);
    EXPECT_EQ(deep.errorRecords, 1);
    EXPECT_NE(m3dNestingThreadSlot(), TLS_OUT_OF_INDEXES);
}

namespace {

// A record class of the tests' own under "m3dGeomOpBaseC" whose scale and
// transform throw, as a record's own code may midway through a pass.
class throwingRecordC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(throwingRecordC, m3dGeomOpBaseC)
    static mzComStringC typeKey() { return mzComStringC("THROWINGRECORD", -1); }
    int scale(double) override { throw std::runtime_error("the record failed"); }
    int transform(const double*) override { throw std::runtime_error("the record failed"); }
};

metaViewRegistrationT<throwingRecordC, m3dGeomOpBaseC> registerThrowingRecord(m3dGeomOpBaseC::kInterfaceName);

// Whether any pass, transaction or kept key is left open on this thread.
bool passStateOpen() {
    const DWORD slot = m3dNestingThreadSlot();
    return (slot != TLS_OUT_OF_INDEXES && TlsGetValue(slot)) || metaTreeJournalC::current() || m3dPassKeysKept();
}

}  // namespace

// A pass whose record throws after the pass has edited the tree: the
// exception reaches the caller, the tree is node for node as it was, no
// pass, journal or kept key is left on the thread, and the next pass there
// runs. Inside a journal its caller opened, only the pass's own edits go.
TEST(DeepNesting, APassWhoseBodyThrowsMidwayLeavesTheTreeAndTheThreadAsTheyWere) {
    const int nodes = liveNodes();
    const std::string assembly = "ASSEMBLY { MEMBER { " + kPlacement + kFullPart +
                                 "} MATES { MATES { THROWINGRECORD { } } } }";
    const std::string part = "PART { PARTPREFS { UNITBASE { 10 } } ITEMS { " + kFeature +
                             "} ANNOTATIONSETS { THROWINGRECORD { } } }";
    struct rowS {
        const char* name;
        std::string text;
        std::function<void(metaTreePtrT)> pass;
        // The caller's own journal around the pass, with an edit before it.
        bool insideJournal = false;
    };
    const rowS rows[] = {
        {"assembly scale", assembly, [](metaTreePtrT t) { m3dAsmC(t, 0).scale(2.0); }},
        {"assembly transform", assembly, [](metaTreePtrT t) { m3dAsmC(t, 0).transform(kTurn); }},
        {"part scale", part, [](metaTreePtrT t) { m3dPartC(t, 0).scale(2.0); }},
        {"part transform", part, [](metaTreePtrT t) { m3dPartC(t, 0).transform(kTurn); }},
        {"part unit change", part, [](metaTreePtrT t) { m3dPartC(t, 0).setUnitBase(1000.0, true); }},
        {"assembly scale inside a journal", assembly, [](metaTreePtrT t) { m3dAsmC(t, 0).scale(2.0); }, true},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.name);
        metaObjectC tree = metatest::parsed(row.text.c_str());
        metaObjectC before = metatest::parsed(row.text.c_str());
        ASSERT_TRUE(tree.getTreePtr());
        const std::vector<metaNodeH> treeNodes = nodesOf(tree.getTreePtr());
        std::optional<metaTreeJournalC> outer;
        metaTreePtrT name = firstChild(tree.getTreePtr(), "NAME");
        if (row.insideJournal) {
            outer.emplace();
            ASSERT_TRUE(outer->opened());
            // The caller's edit, which the pass's exception leaves alone.
            name = metaTreeNewChildAt(tree.getTreePtr(), str("NAME"), 0);
            metaTreeSetString(name, str("kept"));
        }
        EXPECT_THROW(row.pass(tree.getTreePtr()), std::runtime_error);
        if (row.insideJournal) {
            EXPECT_EQ(metaTreeJournalC::current(), &*outer);
            EXPECT_EQ(metatest::textOf(name), "NAME = \"kept\"");
            outer->takeBack();
            outer.reset();
        }
        EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
        EXPECT_EQ(nodesOf(tree.getTreePtr()), treeNodes);
        EXPECT_FALSE(passStateOpen());
        // The next pass on the thread runs and keeps what it does.
        metaObjectC next = metatest::parsed(nestedAssemblies(3).c_str());
        EXPECT_EQ(m3dAsmC(next.getTreePtr(), 0).scale(2.0), 1);
        EXPECT_NE(metaTreeCompare(next.getTreePtr(), metatest::parsed(nestedAssemblies(3).c_str()).getTreePtr(), 1), 0);
        EXPECT_FALSE(passStateOpen());
    }
    EXPECT_EQ(liveNodes(), nodes);
}

namespace {

// An assembly whose mates hold mates, `levels` of them in all. Every level
// holds what the scale and the transform edit: a mate's offset (the scale)
// and a connection point's placement (both).
std::string matesInMates(int levels) {
    const std::string level =
        "MATES { TRANSZ { VALUE { 4.0 } } CONNPOINT { NAME { \"C\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } ";
    return "ASSEMBLY { " + repeat(level, levels) + repeat("} ", levels) + "}";
}

}  // namespace

// Mates nested in mates as deep as the bound are scaled and moved (the
// innermost level's values too); one level deeper, the pass stops at the
// bound (one error record, its failure, the tree as it was, although the
// pass had edited the levels outside the one that stopped it), whether the
// thread's stack is the CAD system's 1 MB or 64 MB.
TEST(DeepNesting, MatesNestedInMatesStopAtTheBoundOnAnyStackSize) {
    enginetest::errorRecordsOnC records;
    const operationS passes[] = {
        {"assembly scale", [](metaTreePtrT t) { return std::to_string(m3dAsmC(t, 0).scale(2.0)); }},
        {"assembly transform", [](metaTreePtrT t) { return std::to_string(m3dAsmC(t, 0).transform(kTurn)); }},
    };
    struct rowS {
        int levels;
        const char* answer;
        int records;
    };
    for (size_t stack : {size_t(1) << 20, size_t(64) << 20}) {
        for (const rowS& row : {rowS{m3dNestingLimit, "1", 0}, rowS{m3dNestingLimit + 1, "0", 1}}) {
            for (const operationS& pass : passes) {
                SCOPED_TRACE(std::to_string(stack >> 20) + " MB, " + std::to_string(row.levels) + " levels: " + pass.name);
                const std::string text = matesInMates(row.levels);
                metaObjectC tree = metatest::parsed(text.c_str());
                metaObjectC before = metatest::parsed(text.c_str());
                ASSERT_TRUE(tree.getTreePtr());
                enginetest::clearLog();
                std::string answer;
                onStackOf(stack, [&] { answer = pass.run(tree.getTreePtr()); });
                EXPECT_EQ(answer, row.answer);
                int stopped = 0;
                for (const auto& record : enginetest::logRecords())
                    stopped += record.text.find("records that refer to or hold one another nest deeper than 256") !=
                               std::string::npos;
                EXPECT_EQ(stopped, row.records);
                if (row.records) {
                    EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
                } else {
                    // The innermost level's connection point moved, as every
                    // level's did.
                    metaTreePtrT innermost = tree.getTreePtr();
                    while (metaTreePtrT inner = firstChild(innermost, "MATES")) innermost = inner;
                    metaTreePtrT innermostBefore = before.getTreePtr();
                    while (metaTreePtrT inner = firstChild(innermostBefore, "MATES")) innermostBefore = inner;
                    EXPECT_NE(metaTreeCompare(firstChild(innermost, "CONNPOINT"),
                                              firstChild(innermostBefore, "CONNPOINT"), 1),
                              0);
                }
            }
        }
    }
}
