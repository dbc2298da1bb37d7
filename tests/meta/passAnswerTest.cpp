// What a stopped pass answers its caller and what it leaves: the hole
// conversion that meets a stop while it asks who still uses a sketch keeps
// the sketch and answers a failure; every pass whose answer a caller acts
// on tells "not completed" apart from a real answer of the same value; the
// edits of a function that closed its transaction before a later stop of
// the same pass go back with the pass; and taking a journal back makes
// nothing, not even under the test program's failing allocator.
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "failingAllocator.h"
#include "m3dAsm.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dHoleAnalysis.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"
#include "metaTreeJournal.h"
#include "metaViewRegistry.h"
#include "mzComLog.h"

using metatest::liveNodes;
using metatest::nodesOf;
using metatest::str;

namespace passanswertest {

// A feature of the tests' own that uses the sketch "S": its list of used
// features is found at the end of a chain of alternate histories below its
// "DEEP" child, walked one guard per level, as a pattern's lookup walks the
// histories of the patterns it passes. The lookups by name do not enter
// "DEEP", so only a question for the features a feature uses meets the
// chain.
class deepUserC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(deepUserC, m3dFeatGenC)
    static mzComStringC typeKey() { return mzComStringC("DEEPUSER", -1); }
    int getUsedFeatures(m3dNameListT& names) override {
        metaTreePtrT deep = metaObjectC(getTreePtr(), 0).findChild(str("DEEP"));
        return deep && follow(deep.getFirstChild(), names) ? 1 : 0;
    }

private:
    static bool follow(metaTreePtrT level, m3dNameListT& names) {
        m3dNestingGuardC guard(level, "deepUserC::getUsedFeatures");
        if (!guard.allowed()) return false;
        metaTreePtrT inner = level.getFirstChild();
        if (!inner) {
            names.pushBack(str("S"));
            return true;
        }
        return follow(inner, names) && guard.completed();
    }
};

metaViewRegistrationT<deepUserC, m3dFeatGenC> registerDeepUser(m3dFeatGenC::kInterfaceName);

std::string repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The user of "S" with its chain `levels` deep.
std::string deepUser(int levels) {
    return "DEEPUSER { NAME { \"U\" } DEEP { " + repeat("HISTORY { ", levels) + repeat("} ", levels) + "} }";
}

const int kPastTheBound = m3dNestingLimit + 10;

// A sketch of one circle of radius 2 and the cut that extrudes it: a hole
// the conversion turns into a drilling.
const std::string kHoleSketch =
    "SKETCH { NAME { \"S\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } LOOP { CIRCLE { POINT { 0 0 } RAD { 2 } } } } ";
const std::string kHoleCut = "CUT { NAME { \"C\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 10 0 0 } } ";

std::string partWith(const std::string& items) { return "PART { ITEMS { " + items + "} }"; }

// The stop records written since the log was cleared, by the pass they
// name.
std::vector<std::string> stoppedPasses() {
    std::vector<std::string> passes;
    for (const auto& record : enginetest::logRecords())
        if (record.text.find("deeper than") != std::string::npos) passes.push_back(record.signature);
    return passes;
}

// "KEY:NAME" of every item of the first "ITEMS" below the root.
std::string itemsOf(metaTreePtrT root) {
    metaTreePtrT items = metatest::firstWithKey(root, "ITEMS");
    std::string out;
    for (metaTreePtrT c = items ? items.getFirstChild() : metaTreePtrT(); c; c = c.getNext()) {
        metaTreePtrT name = metaObjectC(c, 0).findChild(str("NAME"));
        mzComStringC text;
        if (name) metaTreeGetString(name.getFirstChild(), text);
        out += (out.empty() ? "" : " ") + c.getKey().toStdString() + ":" + text.toStdString();
    }
    return out;
}

}  // namespace passanswertest

using namespace passanswertest;

// The conversion asks who still uses the sketch of the cut it has just
// replaced; when that question stops (the sketch's user walks a chain past
// the bound), the sketch stays, the part's conversion is taken back and the
// conversion answers a failure, with one record naming the pass. On the
// assembly road the pass is the assembly's. With the user's chain short,
// the user keeps the sketch alive and the cut is converted; without the
// user the sketch goes with the cut.
TEST(PassAnswers, AHoleConversionStoppedWhileAskingWhoUsesTheSketchKeepsTheSketch) {
    enginetest::errorRecordsOnC records;
    const int nodes = liveNodes();
    struct rowS {
        const char* name;
        std::string text;
        bool answer;
        // The items afterwards; empty: the tree as it was.
        const char* items;
        const char* stoppedPass;
    };
    const std::string part = partWith(kHoleSketch + kHoleCut + deepUser(kPastTheBound));
    const rowS rows[] = {
        {"a part whose sketch's user stops the question", part, false, "", "convertPartHoles"},
        {"the same part as an assembly's member", "ASSEMBLY { MEMBER { " + part + "} }", false, "",
         "convertAssemblyHoles"},
        {"a user whose chain is short", partWith(kHoleSketch + kHoleCut + deepUser(3)), true,
         "SKETCH:S DRILLING:Drilling 1 DEEPUSER:U", nullptr},
        {"no user", partWith(kHoleSketch + kHoleCut), true, "DRILLING:Drilling 1", nullptr},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.name);
        metaObjectC tree = metatest::parsed(row.text.c_str());
        metaObjectC before = metatest::parsed(row.text.c_str());
        ASSERT_TRUE(tree.getTreePtr());
        const std::vector<metaNodeH> treeNodes = nodesOf(tree.getTreePtr());
        enginetest::clearLog();
        holeDescriptionS hole{};
        m3dDocumentC document(tree.getTreePtr(), 0);
        EXPECT_EQ(convertHoles(hole, document), row.answer);
        if (row.stoppedPass) {
            EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
            EXPECT_EQ(nodesOf(tree.getTreePtr()), treeNodes);
            EXPECT_EQ(stoppedPasses(), std::vector<std::string>{row.stoppedPass});
        } else {
            EXPECT_EQ(itemsOf(tree.getTreePtr()), row.items);
            EXPECT_TRUE(stoppedPasses().empty());
        }
    }
    EXPECT_EQ(liveNodes(), nodes);
}

namespace passanswertest {

// An answer as text, and whether the pass completed.
struct answerS {
    std::string value;
    bool completed;
    bool operator==(const answerS&) const = default;
};

void PrintTo(const answerS& answer, std::ostream* out) {
    *out << "\"" << answer.value << "\", " << (answer.completed ? "completed" : "not completed");
}

template <class T>
answerS answerOf(const m3dPassAnswerT<T>& answer, std::function<std::string(const T&)> text) {
    return {text(answer.value), answer.completed};
}

// A feature holding the next one in its alternate history, `levels` deep,
// with the sketch "S" innermost; the first feature stands in the part's
// items.
std::string historyChain(int levels) {
    return partWith(repeat("BASE { NAME { \"B\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 1 0 1 } HISTORY { ", levels) +
                    kHoleSketch + repeat("} } ", levels));
}

// Assemblies holding one another through their members, `levels` deep.
std::string nestedAssemblies(int levels) {
    return repeat("ASSEMBLY { MEMBER { ", levels) + "PART { ITEMS { } }" + repeat(" } }", levels);
}

}  // namespace passanswertest

// Every pass whose answer a caller acts on, on a tree that stops it and on
// a tree whose real answer is mostly the same value as the stopped one's
// (nobody uses the sketch, the name is not found, no part): the
// stopped one answers "not completed", the other one "completed". The Part
// passes that keep their signatures are asked as their callers ask them,
// inside a pass of their own.
TEST(PassAnswers, EachPassACallerActsOnTellsAStopFromARealAnswer) {
    enginetest::errorRecordsOnC records;
    const int nodes = liveNodes();
    using runF = std::function<answerS(metaTreePtrT)>;
    auto asCallerAsks = [](const char* pass, auto call) {
        return [pass, call](metaTreePtrT root) {
            auto answer = m3dRunPass(root, pass, m3dPassEditsE::none, decltype(call(root))(),
                                     [&](const m3dNestingGuardC&) { return call(root); });
            return answerS{std::to_string(answer.value), answer.completed};
        };
    };
    auto items = [](metaTreePtrT root) { return m3dPartItemsC(metatest::firstWithKey(root, "ITEMS"), 0); };
    struct rowS {
        const char* name;
        runF run;
        std::string stoppingTree, realTree;
        answerS stopped, real;
    };
    const rowS rows[] = {
        {"getFeaturesUsing",
         [&](metaTreePtrT root) {
             return answerOf<m3dNameListT>(items(root).getFeaturesUsing(str("S")),
                                           [](const m3dNameListT& l) { return std::to_string(l.size()); });
         },
         partWith(kHoleSketch + deepUser(kPastTheBound)), partWith(kHoleSketch), {"0", false}, {"0", true}},
        {"convertHoles",
         [](metaTreePtrT root) {
             holeDescriptionS hole{};
             m3dDocumentC document(root, 0);
             return answerS{"", convertHoles(hole, document)};
         },
         partWith(kHoleSketch + kHoleCut + deepUser(kPastTheBound)), partWith(kHoleSketch), {"", false},
         {"", true}},
        {"findFeature, as the mirror asks it",
         asCallerAsks("mirror", [&](metaTreePtrT root) { return int(items(root).findFeature(str("none")).isValid()); }),
         historyChain(kPastTheBound), historyChain(3), {"0", false}, {"0", true}},
        {"getDocumentNodes, as the renumbering asks it",
         asCallerAsks("renumbering",
                      [](metaTreePtrT root) { return int(m3dDocumentC(root, 0).getDocumentNodes().size()); }),
         nestedAssemblies(kPastTheBound), "ASSEMBLY { }", {"0", false}, {"1", true}},
        {"getPartNodes, as the pattern expansion asks it",
         asCallerAsks("expansion", [](metaTreePtrT root) { return int(m3dDocumentC(root, 0).getPartNodes().size()); }),
         nestedAssemblies(kPastTheBound), "ASSEMBLY { }", {"0", false}, {"0", true}},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool stopping : {true, false}) {
            const std::string& text = stopping ? row.stoppingTree : row.realTree;
            metaObjectC tree = metatest::parsed(text.c_str());
            metaObjectC before = metatest::parsed(text.c_str());
            ASSERT_TRUE(tree.getTreePtr());
            enginetest::clearLog();
            answerS answer = row.run(tree.getTreePtr());
            EXPECT_EQ(answer, stopping ? row.stopped : row.real) << (stopping ? "on the stopping tree" : "on the other");
            EXPECT_EQ(stoppedPasses().size(), stopping ? 1u : 0u);
            if (stopping) EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
        }
    }
    EXPECT_EQ(liveNodes(), nodes);
}

// A search by name passes a pattern and expands it into its cache, in a
// transaction of the expansion's own that closes as soon as the cache is
// made; the search goes on into a feature whose histories nest past the
// bound and stops. The cache goes back with the search: the tree is node
// for node as the stop record says, and the search answers nothing.
TEST(PassAnswers, EditsOfAFunctionThatClosedBeforeTheStopGoBackWithThePass) {
    enginetest::errorRecordsOnC records;
    const int nodes = liveNodes();
    const std::string pattern = "FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"B\" } } "
                                "FPSKETCH { FPSKETCHPOINTS { POINT { 1 0 } POINT { 2 0 } } } } ";
    const std::string base = "BASE { NAME { \"B\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 1 0 1 } } ";
    auto deepFeature = [](int levels) {
        return repeat("BASE { NAME { \"D\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 1 0 1 } HISTORY { ", levels) +
               repeat("} } ", levels);
    };
    auto findNone = [](metaTreePtrT root) {
        return m3dPartItemsC(metatest::firstWithKey(root, "ITEMS"), 0).findFeature(str("none"));
    };
    {
        // On the way to a short chain, the search expands the pattern and
        // keeps its cache.
        metaObjectC shallow = metatest::parsed(partWith(kHoleSketch + base + pattern + deepFeature(3)).c_str());
        EXPECT_FALSE(findNone(shallow.getTreePtr()).isValid());
        EXPECT_TRUE(metatest::firstWithKey(metatest::firstWithKey(shallow.getTreePtr(), "FEATPATTERN"), "HISTORY"))
            << "the search made no cache";
    }
    {
        const std::string text = partWith(kHoleSketch + base + pattern + deepFeature(kPastTheBound));
        metaObjectC tree = metatest::parsed(text.c_str());
        metaObjectC before = metatest::parsed(text.c_str());
        ASSERT_TRUE(tree.getTreePtr());
        const std::vector<metaNodeH> treeNodes = nodesOf(tree.getTreePtr());
        enginetest::clearLog();
        m3dPassAnswerT<m3dFeatGenC> found = m3dRunPass(
            tree.getTreePtr(), "the caller", m3dPassEditsE::none, m3dFeatGenC(),
            [&](const m3dNestingGuardC&) { return findNone(tree.getTreePtr()); });
        EXPECT_FALSE(found.completed);
        EXPECT_FALSE(found.value.isValid());
        EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
        EXPECT_EQ(nodesOf(tree.getTreePtr()), treeNodes);
        std::vector<std::string> texts;
        for (const auto& record : enginetest::logRecords()) texts.push_back(record.text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("the caller: ", 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find("the tree is left unchanged"), std::string::npos) << texts[0];
        EXPECT_FALSE(metaTreeJournalC::current());
    }
    EXPECT_EQ(liveNodes(), nodes);
}

namespace passanswertest {

// The core library's count of the string objects it has made so far.
using stringsMadeF = int (*)();
stringsMadeF stringsMade() { return enginetest::standInExport<stringsMadeF>("tcTestStringsMade"); }

}  // namespace passanswertest

// A journal noting every kind of edit (a number, a text, a raw value, a
// value given to a node without one, a key given to a node without one and
// a key changed, a child made, a node unlinked and one linked, children
// cleared) is taken back with the test program's allocator failing its next
// allocation: nothing is allocated, the core library makes no string, and
// the tree is node for node as it was. The same for a take-back to a mark.
TEST(PassAnswers, TakingAJournalBackMakesNothing) {
    const int nodes = liveNodes();
    const stringsMadeF made = stringsMade();
    ASSERT_TRUE(made) << "the core library counts the strings it makes";
    const char* const text =
        "ROOT { NUMBER { 1.5 } TEXT { \"old\" } EMPTY { } KEYED { } LIST { A { } B { } C { } } FULL { D { 1 } E { 2 } } }";
    for (bool toMark : {false, true}) {
        SCOPED_TRACE(toMark ? "to a mark" : "whole");
        metaObjectC tree = metatest::parsed(text);
        metaObjectC before = metatest::parsed(text);
        ASSERT_TRUE(tree.getTreePtr());
        metaTreePtrT root = tree.getTreePtr();
        auto child = [&](const char* key) { return metatest::firstWithKey(root, key); };
        // A node without a key at the end of "LIST", in both trees (the
        // text format gives every node a key).
        metaTreePtrT keyless = metaTreeNewNode();
        ASSERT_TRUE(metaTreeAppend(keyless, child("LIST")));
        ASSERT_TRUE(metaTreeAppend(metaTreeNewNode(), metatest::firstWithKey(before.getTreePtr(), "LIST")));
        const std::vector<metaNodeH> treeNodes = nodesOf(root);
        {
            metaTreeJournalC journal;
            ASSERT_TRUE(journal.opened());
            metaTreeJournalC::markS mark = journal.mark();
            metaTreeSetDouble(child("NUMBER").getFirstChild(), 7.0);
            metaTreeSetString(child("TEXT").getFirstChild(), str("new"));
            metaTreeSetRaw(child("KEYED"), 99);
            metaTreeSetDouble(child("EMPTY"), 3.0);
            metaTreeSetKey(keyless, str("NAMED"));
            metaTreeSetKey(child("B"), str("BB"));
            metaTreeNewChildAt(child("A"), str("MADE"), -1);
            metaTreePtrT unlinked = metaTreePtrT::detach(child("C"));
            ASSERT_TRUE(unlinked);
            metaTreeRelease(unlinked);
            metaTreeAppend(metaTreeNewIntNode(5), child("LIST"));
            metaTreeClear(child("FULL"));
            ASSERT_NE(metaTreeCompare(root, before.getTreePtr(), 1), 0);
            const int stringsBefore = made();
            bool allocated = false;
            {
                failingalloc::failureC failure;
                if (toMark)
                    journal.takeBackTo(mark);
                else
                    journal.takeBack();
                allocated = failure.fired();
            }
            EXPECT_FALSE(allocated) << "the take-back allocated";
            EXPECT_EQ(made(), stringsBefore) << "the take-back made strings";
        }
        EXPECT_EQ(metaTreeCompare(root, before.getTreePtr(), 1), 0);
        EXPECT_EQ(nodesOf(root), treeNodes);
    }
    EXPECT_EQ(liveNodes(), nodes);
}
