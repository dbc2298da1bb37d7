// Drawings nested in the items of drawings, 5,000 deep, and every public
// pass of the 2D views run on each chain on a thread with the 1 MB stack of
// the CAD system's user-interface thread: no pass overflows the stack, and
// each answers what it answers on the same chain three levels deep (the
// conversion: what it makes on one figure, for every figure in the chain).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "m2dDocument.h"
#include "metaTestHelpers.h"
#include "uiStackTestHelpers.h"

using metatest::str;

namespace {

constexpr int kDrawChainLength = 5000;

metaTreePtrT drawParse(const char* text) { return metaTreeParseText(str(text)); }

int drawCountKey(metaTreePtrT root, const char* key) {
    int n = 0;
    const mzComStringC wanted = str(key);
    metaTreeWalkPreOrder(root, true, [&](metaTreePtrT node) {
        if (metaTreeKeyEquals(node, wanted)) ++n;
        return false;
    });
    return n;
}

// `levels` drawings, each holding the next last in its items, the
// innermost holding `inner`. Built from the inside out in memory: deeper
// than any text the tree library reads.
struct drawChainS {
    const char* name;
    const char* level;
    const char* inner;
};

metaTreePtrT buildDrawChain(const drawChainS& shape, int levels) {
    return metatest::nestInLevels(drawParse(shape.inner), shape.level, "DRAWINGITEMS", levels);
}

const char* const kDrawFigure =
    "FIGURE { FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } LINE { POINT { 1 0 } POINT { 1 2 } } } DIMS EXPLDIMS }";

std::vector<drawChainS> drawChainShapes() {
    static const std::string beside = std::string("DRAWING { DRAWINGITEMS { ") + kDrawFigure + " } }";
    return {
        {"drawings in drawings", "DRAWING { DRAWINGPREFS { UNITBASE { 10 } } DRAWINGITEMS }", beside.c_str()},
        {"a figure beside every drawing", beside.c_str(), beside.c_str()},
    };
}

// A public pass of the 2D views and its answer as text.
struct drawPassS {
    const char* name;
    std::function<std::string(metaTreePtrT root)> run;
    // The answer grows with the figures of the chain: one figure's answer
    // for each.
    bool perFigure = false;
};

std::string drawBox(bool found, const double min[2], const double max[2]) {
    if (!found) return "none";
    return std::to_string(min[0]) + " " + std::to_string(min[1]) + " " + std::to_string(max[0]) + " " +
           std::to_string(max[1]);
}

std::vector<drawPassS> drawPasses() {
    auto doc = [](metaTreePtrT root) { return m2dDocumentC(root, 0); };
    auto drawing = [](metaTreePtrT root) { return m2dDrawingC(root, 0); };
    auto lines = [] {
        metaKeyListT keys;
        keys.pushBack(str("LINE"));
        return keys;
    };
    auto circles = [] {
        metaKeyListT keys;
        keys.pushBack(str("CIRCLE"));
        return keys;
    };
    return {
        // The document interface, forwarded by the root's key.
        {"convertShapes of the listed keys", [=](metaTreePtrT r) { return std::to_string(doc(r).convertShapes(0, lines())); },
         true},
        {"convertShapes of the other keys", [=](metaTreePtrT r) { return std::to_string(doc(r).convertShapes(1, lines())); },
         true},
        {"setUnitBase",
         [=](metaTreePtrT r) {
             doc(r).setUnitBase(1000.0);
             return std::to_string(doc(r).getDocPreferences().getUnitBase(nullptr));
         }},
        {"getFigures", [=](metaTreePtrT r) { return std::to_string(doc(r).getFigures().size()); }},
        {"getBoundingBox",
         [=](metaTreePtrT r) {
             double min[2] = {0, 0}, max[2] = {0, 0};
             bool found = doc(r).getBoundingBox(min, max);
             return drawBox(found, min, max);
         }},
        {"scale", [=](metaTreePtrT r) { return std::to_string(doc(r).scale(2.0)); }},
        {"getDocAttributes", [=](metaTreePtrT r) { return std::to_string(doc(r).getDocAttributes().isValid()); }},
        {"getDocPreferences", [=](metaTreePtrT r) { return std::to_string(doc(r).getDocPreferences().isValid()); }},
        {"getViewNumber", [=](metaTreePtrT r) { return std::to_string(doc(r).getViewNumber()); }},
        // The drawing's own.
        {"drawing convertShapes", [=](metaTreePtrT r) { return std::to_string(drawing(r).convertShapes(1, circles())); },
         true},
        {"drawing scale", [=](metaTreePtrT r) { return std::to_string(drawing(r).scale(0.5)); }},
        {"mergeOverlappingLines",
         [=](metaTreePtrT r) {
             drawing(r).mergeOverlappingLines();
             return std::string("-");
         }},
        {"items getBoundingBox",
         [=](metaTreePtrT r) {
             double min[2], max[2];
             bool found = drawing(r).getDrawingItems().getBoundingBox(min, max);
             return drawBox(found, min, max);
         }},
        {"items scale",
         [=](metaTreePtrT r) {
             drawing(r).getDrawingItems().scale(3.0);
             return std::string("-");
         }},
    };
}

// What the pass answers on one figure alone, as a number.
long drawOneFigureAnswer(const drawPassS& pass) {
    metaObjectC figure(metaTreeParseText(str((std::string("DRAWING { DRAWINGITEMS { ") + kDrawFigure + " } }").c_str())), 1);
    return std::stol(pass.run(figure.getTreePtr()));
}

}  // namespace

TEST(M2dDeepChains, EveryPassEndsOnDrawingsNestedDeepOnAUiSizedStack) {
    const int nodes = metatest::liveNodes();
    for (const drawChainS& chain : drawChainShapes()) {
        metaObjectC deep(buildDrawChain(chain, kDrawChainLength), 1);
        metaObjectC shallow(buildDrawChain(chain, 3), 1);
        ASSERT_TRUE(deep.getTreePtr()) << chain.name;
        ASSERT_TRUE(shallow.getTreePtr()) << chain.name;
        const int figures = drawCountKey(deep.getTreePtr(), "FIGURE");
        for (const drawPassS& pass : drawPasses()) {
            SCOPED_TRACE(std::string(chain.name) + ": " + pass.name);
            std::string expected;
            if (pass.perFigure) {
                expected = std::to_string(drawOneFigureAnswer(pass) * figures);
            } else {
                metaObjectC tree(metaTreeCopy(shallow.getTreePtr(), false), 1);
                expected = pass.run(tree.getTreePtr());
            }
            metaObjectC tree(metaTreeCopy(deep.getTreePtr(), false), 1);
            std::string answer;
            EXPECT_TRUE(uistack::runOnUiSizedStack([&] { answer = pass.run(tree.getTreePtr()); }))
                << "the stack overflowed";
            EXPECT_EQ(answer, expected);
        }
    }
    EXPECT_EQ(metatest::liveNodes(), nodes);
}
