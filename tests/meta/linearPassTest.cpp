// Passes that edit below the children of a container while they walk it:
// every child is edited exactly once, and the children are walked once per
// pass, not once per child (every edit moves the tree's stamp, which empties
// a container's child cache). The list views keep their cache across the
// edits they make themselves, never across anyone else's.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "m3dAsm.h"
#include "m3dSketchShapes.h"
#include "metaTestHelpers.h"

using metatest::nextCalls;
using metatest::parsed;
using metatest::str;
using metatest::valuesOf;
using metatest::valuesT;

namespace {

constexpr int kChildren = 400;

// kChildren members, member i placed at (i, 0, 0), each with an empty part.
std::string assemblyText() {
    std::string text = "ASSEMBLY {";
    for (int i = 0; i < kChildren; ++i)
        text += " MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(i) +
                " 0 0 1 } PART { ITEMS TOOLDOCS } }";
    return text + " }";
}

// kChildren loops of one line each, loop i from (i, 0) to (i, 1).
std::string sketchText() {
    std::string text = "SKETCH {";
    for (int i = 0; i < kChildren; ++i) {
        std::string x = std::to_string(i);
        text += " LOOP { LINE { POINT { " + x + " 0 } POINT { " + x + " 1 } } }";
    }
    return text + " }";
}

// The translation of the i-th member's placement.
valuesT translationOf(const metaObjectC& assembly, int i) {
    valuesT m = valuesOf(metaObjectC(assembly.getChildAt(i), 0).findChild(str("MAT")));
    return m.size() == 16 ? valuesT{m[12], m[13], m[14]} : valuesT{};
}

// The first point of the line of the i-th loop.
valuesT startOf(const metaObjectC& sketch, int i) {
    metaTreePtrT line = metaObjectC(sketch.getChildAt(i), 0).getChildAt(0);
    return valuesOf(metaObjectC(line, 0).getChildAt(0));
}

struct passCaseS {
    const char* name;
    std::string (*text)();
    std::function<void(metaObjectC&)> pass;
    // What child i holds afterwards, and what it holds.
    std::function<valuesT(int)> expected;
    std::function<valuesT(const metaObjectC&, int)> actual;
};

}  // namespace

TEST(LinearPasses, EveryChildIsEditedOnceAndTheChildrenAreWalkedOnce) {
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const passCaseS cases[] = {
        {"assembly transform", assemblyText,
         [&](metaObjectC& tree) { m3dAsmC(tree.getTreePtr(), 0).transform(shift); },
         [](int i) { return valuesT{i + 1.0, 2.0, 3.0}; }, translationOf},
        {"assembly's own data scaled", assemblyText,
         [](metaObjectC& tree) { m3dAsmC(tree.getTreePtr(), 0).scaleOwnData(2.0, false); },
         [](int i) { return valuesT{2.0 * i, 0.0, 0.0}; }, translationOf},
        {"loops transformed", sketchText,
         [](metaObjectC& tree) { m3dLoopsC(tree.getTreePtr(), 0).transform(matrix3x3S::translation(0.5, 2.0)); },
         [](int i) { return valuesT{i + 0.5, 2.0}; }, startOf},
        {"loops scaled, last to first", sketchText,
         [](metaObjectC& tree) { m3dLoopsC(tree.getTreePtr(), 0).scale(3.0); },
         [](int i) { return valuesT{3.0 * i, 0.0}; }, startOf},
    };
    for (const passCaseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(c.text().c_str());
        ASSERT_EQ(tree.getChildCount(), kChildren);
        int before = nextCalls();
        c.pass(tree);
        // A walk of the children per child would take kChildren squared
        // steps over halves (80,000 here); a pass takes a few dozen per child.
        EXPECT_LT(nextCalls() - before, 100 * kChildren);
        ASSERT_EQ(tree.getChildCount(), kChildren);
        for (int i = 0; i < kChildren; ++i) ASSERT_EQ(c.actual(tree, i), c.expected(i)) << "child " << i;
    }
}

TEST(LinearPasses, AListKeepsItsCacheAcrossItsOwnEditsOnly) {
    std::string text = "NAMES {";
    for (int i = 0; i < kChildren; ++i) text += " \"n" + std::to_string(i) + "\"";
    metaObjectC tree = parsed((text + " }").c_str());
    metaObjListStrContainerC list(tree.getTreePtr(), 0);

    // Each child renamed through the list, in order: one walk of the list.
    int before = nextCalls();
    for (int i = 0; i < list.getCount(); ++i) {
        int found = 0;
        mzComStringC name = list.getString(i, &found);
        ASSERT_EQ(found, 1);
        list.setString(i, name + "x", nullptr);
    }
    EXPECT_LE(nextCalls() - before, kChildren + 2);
    for (int i = 0; i < kChildren; ++i)
        EXPECT_EQ(list.getString(i, nullptr), str(("n" + std::to_string(i) + "x").c_str()));

    // An edit made past the list, even of one of its children, empties the
    // cache: the next lookup walks from the first child again.
    metaTreeSetString(tree.getChildAt(kChildren - 1), str("outside"));
    before = nextCalls();
    EXPECT_EQ(list.getString(kChildren - 1, nullptr), str("outside"));
    EXPECT_GE(nextCalls() - before, kChildren - 1);

    // So does a child added past the list after one of the list's own edits.
    list.setString(0, str("first"), nullptr);
    tree.appendChild(metaTreeNewStringNode(str("added")), 0);
    EXPECT_EQ(list.getCount(), kChildren + 1);
    EXPECT_EQ(list.getString(kChildren, nullptr), str("added"));
}
