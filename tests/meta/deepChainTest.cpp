// Every record that can hold or name another of its kind, chained 5,000
// deep, and every public pass of the views run on each chain on a thread
// with the 1 MB stack of the CAD system's user-interface thread: no pass
// overflows the stack; the passes each chain lists stop there, say so once,
// answer their failure and leave the tree node for node as it was, and
// every other pass answers what it answers on the same chain three levels
// deep. The passes run one after another on one such thread, and on one
// copy of the chain for as long as they leave it as it was built.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "m3dAsm.h"
#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dHoleAnalysis.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "m3dSketch.h"
#include "engineTestHelpers.h"
#include "mzComLog.h"
#include "metaTestHelpers.h"

using metatest::str;

namespace {

constexpr int kChainLength = 5000;

// A thread that reserves a 1 MB stack, as the CAD system's user-interface
// thread does, and runs one job after another on it: every pass starts on
// the stack and thread-local state the passes before it left.
class chainUiThreadC {
public:
    chainUiThreadC() {
        go_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (go_ && done_)
            thread_ = CreateThread(
                nullptr, 1 << 20,
                [](LPVOID arg) -> DWORD {
                    static_cast<chainUiThreadC*>(arg)->serve();
                    return 0;
                },
                this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    ~chainUiThreadC() {
        if (thread_) {
            job_ = nullptr;
            SetEvent(go_);
            WaitForSingleObject(thread_, kWaitMs);
            CloseHandle(thread_);
        }
        if (go_) CloseHandle(go_);
        if (done_) CloseHandle(done_);
    }
    chainUiThreadC(const chainUiThreadC&) = delete;
    chainUiThreadC& operator=(const chainUiThreadC&) = delete;

    // Runs f on the thread; whether f returned. A stack overflow ends the
    // process on Windows, and at least the thread elsewhere; a thread that
    // does not answer within the bound ends the program, since f's frame
    // may still be in use.
    bool run(const std::function<void()>& f) {
        EXPECT_NE(thread_, nullptr);
        if (!thread_) return false;
        job_ = &f;
        returned_ = false;
        SetEvent(go_);
        HANDLE waits[2] = {done_, thread_};
        if (WaitForMultipleObjects(2, waits, FALSE, kWaitMs) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "the pass did not return within %lu ms\n", kWaitMs);
            std::fflush(stderr);
            std::abort();
        }
        return returned_;
    }

private:
    static constexpr DWORD kWaitMs = 10 * 60 * 1000;

    void serve() {
        while (WaitForSingleObject(go_, INFINITE) == WAIT_OBJECT_0 && job_) {
            (*job_)();
            returned_ = true;
            SetEvent(done_);
        }
    }

    HANDLE go_ = nullptr, done_ = nullptr, thread_ = nullptr;
    const std::function<void()>* job_ = nullptr;
    bool returned_ = false;
};

metaTreePtrT chainParse(const std::string& text) { return metaTreeParseText(mzComStringC(text.c_str(), -1)); }

metaTreePtrT chainFirstWithKey(metaTreePtrT root, const char* key) { return metatest::firstWithKey(root, key); }

// A chain built in memory, deeper than any text the tree library reads:
// `levels` copies of the level, each holding the next one in its node with
// the key `hole`; the innermost holds `inner`; the outermost goes into the
// node with the key `outerHole` of `outer`. Built from the inside out, so
// that every link joins two small trees.
struct chainNestingS {
    const char* outer;
    const char* outerHole;
    const char* level;
    const char* hole;
    const char* inner;
};

metaTreePtrT buildChainNesting(const chainNestingS& shape, int levels) {
    metaTreePtrT inside = metatest::nestInLevels(chainParse(shape.inner), shape.level, shape.hole, levels);
    if (!inside) return metaTreePtrT();
    metaTreePtrT outer = chainParse(shape.outer);
    metaTreePtrT hole = chainFirstWithKey(outer, shape.outerHole);
    if (!hole || !metaTreeAppend(inside, hole)) {
        metaTreeRelease(outer);
        metaTreeRelease(inside);
        return metaTreePtrT();
    }
    return outer;
}

struct chainS {
    const char* name;
    // The chain with the levels.
    std::function<metaTreePtrT(int)> build;
    // The passes that stop on the chain kChainLength levels deep; every
    // other pass answers there what it answers on the chain three levels
    // deep.
    std::vector<std::string> stops;
};

// A feature of the key holding the next one in its alternate history.
chainNestingS chainHistoryOf(const char* level) {
    return {"PART { ITEMS { SKETCH { NAME { \"S\" } } } }", "ITEMS", level, "HISTORY",
            "SKETCH { NAME { \"S\" } } CUT { NAME { \"C\" } TYP { EXTRUDE } PARAM { 1 0 1 } USED { \"S\" } }"};
}

std::vector<chainS> chainShapes() {
    auto chainNesting = [](chainNestingS shape) {
        return [shape](int levels) { return buildChainNesting(shape, levels); };
    };
    return {
        {"members in assemblies",
         chainNesting({"ASSEMBLY { MEMBER { } }", "MEMBER",
                  "ASSEMBLY { MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 3 4 1 } } }", "MEMBER",
                  "PART { ITEMS { SKETCH { NAME { \"S\" } } BASE { NAME { \"B\" } USED { \"S\" } } } }"}),
         {"document scale", "document scale by 1", "setUnitBase", "getPartNodes", "getDocumentNodes",
          "getCosmeticSketches", "document getAxes", "resolvePatterns", "copyBodySketches", "copySweepSketches",
          "buildTaperAlternates", "expandAllPatterns", "removeNegativeMembers", "convertHoles"}},
        {"tool documents",
         chainNesting({"PART { ITEMS { } TOOLDOCS { TOOLDOC { } } }", "TOOLDOC",
                  "PART { ITEMS { SKETCH { NAME { \"S\" } } BASE { NAME { \"B\" } USED { \"S\" } } } "
                  "TOOLDOCS { TOOLDOC { } } }",
                  "TOOLDOC", "PART { NAME { \"P\" } }"}),
         {"document scale", "document scale by 1", "document transform", "setUnitBase", "resolvePatterns",
          "copyBodySketches", "copySweepSketches", "expandAllPatterns"}},
        {"alternate histories of extrusions",
         chainNesting(chainHistoryOf("BASE { NAME { \"B\" } TYP { EXTRUDE } PARAM { 1 0 1 } EXTDFTANGLE { 2 } USED { \"S\" } "
                           "HISTORY { } }")),
         {"document scale", "document scale by 1", "document transform", "setUnitBase", "buildTaperAlternates",
          "expandAllPatterns", "items scale", "items transform", "findFeature", "items renameReference",
          "renameFeature", "appendNameSuffix", "getDirectlyUsedFeatures", "items buildTaperAlternates",
          "last item feature scale", "last item feature transform", "last item feature renameReference",
          "last item replaceByAlternateHistory", "last item buildTaperAlternate"}},
        {"alternate histories in a list of a key of its own",
         chainNesting({"PART { FEATURES { SKETCH { NAME { \"S\" } } } }", "FEATURES",
                       "BASE { NAME { \"B\" } TYP { EXTRUDE } PARAM { 1 0 1 } EXTDFTANGLE { 2 } USED { \"S\" } "
                       "HISTORY { } }",
                       "HISTORY", "SKETCH { NAME { \"S\" } }"}),
         {"items scale", "items transform", "findFeature", "items renameReference", "renameFeature",
          "appendNameSuffix", "getDirectlyUsedFeatures", "items buildTaperAlternates", "last item feature scale",
          "last item feature transform", "last item feature renameReference", "last item replaceByAlternateHistory",
          "last item buildTaperAlternate"}},
        {"alternate histories of drillings",
         chainNesting(chainHistoryOf("DRILLING { NAME { \"D\" } HISTORY { } }")),
         {"document scale", "document scale by 1", "document transform", "setUnitBase", "document getAxes",
          "expandAllPatterns", "swapBaseAndCutFeatures", "items scale", "items transform", "findFeature",
          "items renameReference", "renameFeature", "appendNameSuffix", "getDirectlyUsedFeatures", "items getAxes",
          "invertSolidOperations", "buildAlternateHistories", "last item feature scale",
          "last item feature transform", "last item feature getAxes", "last item buildAlternateHistory",
          "last item feature renameReference", "last item replaceByAlternateHistory", "last item getProfileSketch"}},
        {"alternate histories of sketches",
         chainNesting(chainHistoryOf("SKETCH { NAME { \"S\" } SKETCHON { PLANE { NAME { \"S\" } } } HISTORY { } }")),
         {"document scale", "document scale by 1", "document transform", "setUnitBase", "expandAllPatterns",
          "swapBaseAndCutFeatures", "items scale", "items transform", "findFeature", "items renameReference",
          "renameFeature", "appendNameSuffix", "getDirectlyUsedFeatures", "invertSolidOperations",
          "last item feature scale", "last item feature transform", "last item feature renameReference",
          "last item replaceByAlternateHistory", "last item getProfileSketch"}},
        {"pattern copies inside patterns",
         chainNesting(chainHistoryOf("FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"C\" } } FPSKETCH { FPSKETCHPOINTS "
                           "{ POINT { 1 0 } } } HISTORY { } }")),
         {"document scale by 1", "document getAxes", "expandAllPatterns", "findFeature", "getFeaturesUsing",
          "items renameReference", "renameFeature", "appendNameSuffix", "getDirectlyUsedFeatures", "items getAxes",
          "last item feature getAxes", "last item getSolidOperation", "last item getUsedFeatures",
          "last item feature renameReference", "last item replaceByAlternateHistory", "last item getProfileSketch",
          "last item findPattern"}},
        {"mates in mates", chainNesting({"ASSEMBLY { MATES { } }", "MATES", "MATES { }", "MATES", "MATES { }"}),
         {"document scale", "document transform", "setUnitBase", "items scale", "items transform"}},
        {"annotation sets in annotation sets",
         chainNesting({"ASSEMBLY { ANNOTATIONSETS { } }", "ANNOTATIONSETS", "ANNOTATIONSETS { }", "ANNOTATIONSETS",
                       "ANNOTATIONSETS { }"}),
         {"document scale", "document transform", "setUnitBase", "items scale", "items transform",
          "last item feature scale", "last item feature transform"}},
        {"thread annotation sets in one another",
         chainNesting({"ASSEMBLY { ANNOTATIONSETS { } }", "ANNOTATIONSETS", "ANNOTATIONSETTHREAD { }",
                       "ANNOTATIONSETTHREAD", "ANNOTATIONSETTHREAD { }"}),
         {"document scale", "document transform", "setUnitBase", "items scale", "items transform"}},
        {"blend faces in blend faces",
         chainNesting({"PART { ITEMS { SKETCH { NAME { \"S\" } } } }", "ITEMS", "BLENDFACES { }", "BLENDFACES",
                       "BLENDFACES { }"}),
         {"document scale", "document transform", "setUnitBase", "items scale", "items transform"}},
        {"check values and references",
         chainNesting({"PART { ITEMS { } }", "ITEMS", "MOCRC { CRCVALUE { 0 } MOREF { REFTRGPTR { } } }", "REFTRGPTR",
                  "SKETCH { NAME { \"S\" } }"}),
         {}},
    };
}

// The feature list of a tree and its first feature: the first list found
// in pre-order.
metaTreePtrT chainItemsOf(metaTreePtrT root) {
    metaTreePtrT items = chainFirstWithKey(root, "ITEMS");
    if (!items) items = chainFirstWithKey(root, "FEATURES");
    return items ? items : root;
}

const double kChainTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, -3, 2, 1};
const double kChainIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const double kChainAxis[3] = {0, 0, 1};

// The nodes a pass starts on, found before it runs.
struct chainNodesS {
    metaTreePtrT root, items, first, last;
};

chainNodesS chainNodesOf(metaTreePtrT root) {
    metaTreePtrT items = chainItemsOf(root);
    return {root, items, items.getFirstChild(), items.getLastChild()};
}

// A public pass of the views, the answer it gave as text, and the answer
// that tells its failure ("-" for a pass without an answer).
struct chainPassS {
    std::string name;
    std::function<std::string(const chainNodesS&)> run;
    const char* failure;
    // False for a lookup that opens no check of its own: it answers what
    // the lookups it makes found, and its accessors create the feature's
    // missing children, as every accessor does, before a refused search.
    bool leavesTree = true;
};

std::string chainNum(long long value) { return std::to_string(value); }
const std::string kChainNone = "-";

template <class F>
std::string chainDone(F&& f) {
    f();
    return kChainNone;
}

std::vector<chainPassS> chainPasses() {
    using F = m3dFeatGenC;
    using L = m3dPartItemsC;
    auto doc = [](metaTreePtrT root) { return m3dDocumentC(root, 0); };
    std::vector<chainPassS> out = {
        // The document interface, forwarded by the root's key.
        {"document scale", [=](const chainNodesS& n) { return chainNum(doc(n.root).scale(2.0)); }, "0"},
        {"document scale by 1", [=](const chainNodesS& n) { return chainNum(doc(n.root).scale(1.0)); }, "0"},
        {"document transform", [=](const chainNodesS& n) { return chainNum(doc(n.root).transform(kChainTurn)); }, "0"},
        {"setUnitBase", [=](const chainNodesS& n) { return chainDone([&] { doc(n.root).setUnitBase(1000.0, true); }); }, "-"},
        {"getPartNodes", [=](const chainNodesS& n) { return chainNum(long(doc(n.root).getPartNodes().size())); }, "0"},
        {"getDocumentNodes", [=](const chainNodesS& n) { return chainNum(long(doc(n.root).getDocumentNodes().size())); }, "0"},
        {"getCosmeticSketches",
         [=](const chainNodesS& n) {
             metaObjectC container(metaTreeNewKeyNode(str("SKETCHES")), 1);
             doc(n.root).getCosmeticSketches(kChainIdentity, container);
             return chainNum(long(container.getChildCount()));
         },
         "0"},
        {"document getAxes",
         [=](const chainNodesS& n) {
             featureAxisListT axes;
             doc(n.root).getAxes(kChainIdentity, axes, true);
             return chainNum(long(axes.size()));
         },
         "0"},
        {"resolvePatterns", [=](const chainNodesS& n) { return chainDone([&] { doc(n.root).resolvePatterns(true); }); }, "-"},
        {"copyBodySketches", [=](const chainNodesS& n) { return chainDone([&] { doc(n.root).copyBodySketches(true); }); }, "-"},
        {"copySweepSketches", [=](const chainNodesS& n) { return chainDone([&] { doc(n.root).copySweepSketches(true); }); }, "-"},
        {"buildTaperAlternates", [=](const chainNodesS& n) { return chainDone([&] { doc(n.root).buildTaperAlternates(true); }); },
         "-"},
        {"expandAllPatterns", [=](const chainNodesS& n) { return chainNum(doc(n.root).expandAllPatterns()); }, "0"},
        {"removeNegativeMembers", [](const chainNodesS& n) { return chainNum(m3dAsmC(n.root, 0).removeNegativeMembers()); }, "0"},
        {"convertHoles",
         [=](const chainNodesS& n) {
             holeDescriptionS hole{};
             m3dDocumentC document = doc(n.root);
             return chainNum(convertHoles(hole, document));
         },
         "0"},
        {"swapBaseAndCutFeatures", [](const chainNodesS& n) { return chainDone([&] { m3dPartC(n.root, 0).swapBaseAndCutFeatures(); }); },
         "-"},
        // The feature list.
        {"items scale", [](const chainNodesS& n) { return chainNum(L(n.items, 0).scale(2.0)); }, "0"},
        {"items transform", [](const chainNodesS& n) { return chainNum(L(n.items, 0).transform(kChainTurn)); }, "0"},
        {"findFeature", [](const chainNodesS& n) { return chainNum(L(n.items, 0).findFeature(str("none")).isValid()); }, "0"},
        {"getFeaturesUsing", [](const chainNodesS& n) { return chainNum(long(L(n.items, 0).getFeaturesUsing(str("S")).value.size())); },
         "0", false},
        {"items renameReference",
         [](const chainNodesS& n) { return chainNum(L(n.items, 0).renameReference(str("S"), str("T"))); }, "0"},
        {"renameFeature", [](const chainNodesS& n) { return chainNum(L(n.items, 0).renameFeature(str("S"), str("T"))); }, "0"},
        {"appendNameSuffix", [](const chainNodesS& n) { return chainNum(L(n.items, 0).appendNameSuffix(str("_X"))); }, "0"},
        {"getDirectlyUsedFeatures",
         [](const chainNodesS& n) { return chainNum(long(L(n.items, 0).getDirectlyUsedFeatures(str("C"), true).size())); },
         "0"},
        {"items getAxes",
         [](const chainNodesS& n) {
             featureAxisListT axes;
             return chainNum(L(n.items, 0).getAxes(axes));
         },
         "0"},
        {"invertSolidOperations", [](const chainNodesS& n) { return chainDone([&] { L(n.items, 0).invertSolidOperations(); }); },
         "-"},
        {"buildAlternateHistories",
         [](const chainNodesS& n) { return chainNum(L(n.items, 0).buildAlternateHistories(1, m3dNameListT())); }, "0"},
        {"items buildTaperAlternates", [](const chainNodesS& n) { return chainNum(L(n.items, 0).buildTaperAlternates()); },
         "0"},
        {"items resolvePatterns", [](const chainNodesS& n) { return chainNum(L(n.items, 0).resolvePatterns()); }, "0"},
        {"items copyBodySketches", [](const chainNodesS& n) { return chainNum(L(n.items, 0).copyBodySketches(1u)); }, "0"},
        {"items copySweepSketches", [](const chainNodesS& n) { return chainNum(L(n.items, 0).copySweepSketches()); }, "0"},
    };
    // The feature interface on the list's last item: in the history chains
    // the outermost feature of the chain.
    {
        const auto at = &chainNodesS::last;
        std::vector<chainPassS> feature = {
            {"feature scale", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).scale(2.0)); }, "0"},
            {"feature transform", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).transform(kChainTurn)); }, "0"},
            {"feature getAxes",
             [at](const chainNodesS& n) {
                 featureAxisListT axes;
                 return chainNum(F(n.*at, 0).getAxes(axes));
             },
             "0"},
            {"getSolidOperation", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).getSolidOperation()); }, "2"},
            {"buildAlternateHistory", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).buildAlternateHistory()); }, "0"},
            {"getUsedFeatures",
             [at](const chainNodesS& n) {
                 m3dNameListT names;
                 F(n.*at, 0).getUsedFeatures(names);
                 return chainNum(long(names.size()));
             },
             "0"},
            {"feature renameReference", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).renameReference(str("S"), str("T"))); },
             "0"},
            {"isAxisParallel", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).isAxisParallel(kChainAxis)); }, "0",
             false},
            {"hasAlternateHistory", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).hasAlternateHistory()); }, "0"},
            {"getAlternateHistory",
             [at](const chainNodesS& n) { return chainNum(long(metatest::childKeys(F(n.*at, 0).getAlternateHistory().getTreePtr()).size())); }, "0"},
            {"replaceByAlternateHistory", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).replaceByAlternateHistory()); },
             "0"},
            {"buildTaperAlternate", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).buildTaperAlternate()); }, "0"},
            {"getProfileSketch", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).getProfileSketch().isValid()); }, "0",
             false},
            {"findPattern", [at](const chainNodesS& n) { return chainNum(F(n.*at, 0).findPattern().isValid()); }, "0", false},
        };
        for (chainPassS& pass : feature) {
            pass.name = "last item " + pass.name;
            out.push_back(pass);
        }
    }
    return out;
}

int chainStopRecords() {
    int n = 0;
    for (const auto& record : enginetest::logRecords())
        if (record.text.find("nest deeper than") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(DeepChains, EveryPassEndsOnEveryChainOnAUiSizedStack) {
    enginetest::errorRecordsOnC records;
    const int nodes = metatest::liveNodes();
    chainUiThreadC uiThread;
    const std::vector<chainPassS> passes = chainPasses();
    for (const chainS& chain : chainShapes()) {
        for (const std::string& name : chain.stops)
            EXPECT_NE(std::find_if(passes.begin(), passes.end(), [&](const chainPassS& p) { return p.name == name; }),
                      passes.end())
                << chain.name << ": no pass " << name;
        metaObjectC built(chain.build(kChainLength), 1);
        metaObjectC shallow(chain.build(3), 1);
        ASSERT_TRUE(built.getTreePtr()) << chain.name;
        ASSERT_TRUE(shallow.getTreePtr()) << chain.name;
        // The tree the passes run on: a copy of the chain, made again only
        // after a pass that left it other than the chain.
        metaObjectC tree;
        for (const chainPassS& pass : passes) {
            const std::string label = std::string(chain.name) + ": " + pass.name;
            SCOPED_TRACE(label);
            const bool stops = std::find(chain.stops.begin(), chain.stops.end(), pass.name) != chain.stops.end();
            // What the pass answers on the shallow chain, where it never
            // stops.
            std::string expected = pass.failure;
            if (!stops) {
                metaObjectC copy(metaTreeCopy(shallow.getTreePtr(), false), 1);
                const chainNodesS at = chainNodesOf(copy.getTreePtr());
                enginetest::clearLog();
                EXPECT_TRUE(uiThread.run([&] { expected = pass.run(at); })) << "the stack overflowed";
                EXPECT_EQ(chainStopRecords(), 0) << "on the shallow chain";
            }
            if (!tree.getTreePtr()) tree.attach(metaTreeCopy(built.getTreePtr(), false), 1);
            const chainNodesS at = chainNodesOf(tree.getTreePtr());
            enginetest::clearLog();
            std::string answer;
            // Every edit of any tree moves the library's change stamp: a
            // stamp that stands tells a tree the pass left untouched.
            const uint32_t stamp = metaTreeGetStamp();
            EXPECT_TRUE(uiThread.run([&] { answer = pass.run(at); })) << "the stack overflowed";
            bool asBuilt = metaTreeGetStamp() == stamp;
            if (!asBuilt) asBuilt = metaTreeCompare(tree.getTreePtr(), built.getTreePtr(), 1) == 0;
            if (!asBuilt) tree.attach(metaTreePtrT(), 1);
            const int stopped = chainStopRecords();
            // A pass that stops says so once, answers its failure and, when
            // it opens a check of its own, leaves the tree as it was; any
            // other pass answers as on the shallow chain.
            EXPECT_EQ(stopped, stops ? 1 : 0);
            EXPECT_EQ(answer, expected);
            if (stops && pass.leavesTree) EXPECT_TRUE(asBuilt) << "the tree was left changed";
        }
    }
    EXPECT_EQ(metatest::liveNodes(), nodes);
}
