// Profile loop normalisation: merging collinear lines, splitting full
// circles, snapping to the centre line, starting loops at the axis line,
// chaining and closing shapes, and moving all 2D shapes by one matrix.
#include <gtest/gtest.h>

#include <string>

#include "m3dSketchShapes.h"
#include "shapeTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

// Builds the text of a LINE node from whole-number coordinates; std::to_string of an int writes no
// decimals, so line(1, 0, 2, 0) gives "LINE { POINT { 1 0 } POINT { 2 0 } }", which is the form
// textOf prints back. Inputs join these nodes with no space between them, but expected texts put
// one space between children, as textOf does.
std::string line(int x0, int y0, int x1, int y1) {
    return "LINE { POINT { " + std::to_string(x0) + " " + std::to_string(y0) + " } POINT { " + std::to_string(x1) +
           " " + std::to_string(y1) + " } }";
}

}  // namespace

// Each case is an input loop and the loop expected after mergeCollinearLines. In the antiparallel
// spike, (0,0)-(2,0) followed by (2,0)-(1,0) collapses to one line that runs from the first start
// to the second end, (0,0)-(1,0).
TEST(ProfileLoops, CollinearNeighboursThatMeetAreMergedAroundTheLoop) {
    struct caseS {
        const char* what;
        std::string loop;
        std::string expected;
    };
    const caseS cases[] = {
        // The last line merges into the first, which then starts where the
        // removed line started.
        {"rectangle of five lines", line(1, 0, 2, 0) + line(2, 0, 2, 1) + line(2, 1, 0, 1) + line(0, 1, 0, 0) + line(0, 0, 1, 0),
         line(0, 0, 2, 0) + " " + line(2, 0, 2, 1) + " " + line(2, 1, 0, 1) + " " + line(0, 1, 0, 0)},
        {"antiparallel spike", line(0, 0, 2, 0) + line(2, 0, 1, 0), line(0, 0, 1, 0)},
        {"an arc between", line(0, 0, 1, 0) + "ARC { POINT { 1 0 } POINT { 2 1 } POINT { 3 0 } }" + line(3, 0, 4, 0),
         line(0, 0, 1, 0) + " ARC { POINT { 1 0 } POINT { 2 1 } POINT { 3 0 } } " + line(3, 0, 4, 0)},
        // Parallel neighbours with a gap between them are two lines.
        {"parallel with an offset", line(0, 0, 1, 0) + line(1, 1, 2, 1), line(0, 0, 1, 0) + " " + line(1, 1, 2, 1)},
        {"one line", line(0, 0, 1, 0), line(0, 0, 1, 0)},
        // Only collinear lines: the walk comes round to the one line left
        // and does not merge it with itself.
        {"only collinear lines", line(0, 0, 1, 0) + line(1, 0, 2, 0) + line(2, 0, 0, 0), line(0, 0, 0, 0)},
    };
    // The liveNodes value must be the same once every case's tree has been destroyed at the end of
    // its iteration.
    const int before = liveNodes();
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        // The same loop is given twice, so the check shows that every LOOP child is merged, not
        // only the first.
        metaObjectC tree = parsed(("SKETCH { LOOP { " + c.loop + " } LOOP { " + c.loop + " } }").c_str());
        m3dSketchBaseC sketch(tree.getTreePtr(), 0);
        sketch.mergeCollinearLines();
        EXPECT_EQ(textOf(tree.getChildAt(0)), "LOOP { " + c.expected + " }");
        EXPECT_EQ(textOf(tree.getChildAt(1)), "LOOP { " + c.expected + " }");
    }
    EXPECT_EQ(liveNodes(), before);
}

// Only the first loop holds nothing but a circle. The circle at (0,0) with radius 1 becomes an
// upper arc from (1,0) through (0,1) to (-1,0) and a lower arc back to (1,0). The loop that also
// holds a LINE and the ARC-only loop must come out unchanged.
TEST(ProfileLoops, AFullCircleAloneInItsLoopBecomesTwoHalfArcs) {
    metaObjectC tree = parsed(
        "SKETCH { LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } LINE } "
        "LOOP { ARC } }");
    // Text of the two loops that must not change, taken before the split.
    const std::string others = textOf(tree.getChildAt(1)) + textOf(tree.getChildAt(2));
    EXPECT_EQ(m3dSketchBaseC(tree.getTreePtr(), 0).splitFullCircles(), 1);
    EXPECT_EQ(textOf(tree.getChildAt(0)),
              "LOOP { ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } } ARC { POINT { -1 0 } POINT { 0 -1 } POINT { 1 0 } } }");
    EXPECT_EQ(textOf(tree.getChildAt(1)) + textOf(tree.getChildAt(2)), others);
}

// With tolerance 0.01, y = 0.009 and y = -0.005 snap to the axis y = 0, but y = 0.01 is not
// strictly inside and stays. The far end (3,1) of the second line is left alone, and so is the
// ARC.
TEST(ProfileLoops, LineEndsStrictlyInsideTheToleranceSnapOntoTheCentreLine) {
    metaObjectC tree = parsed(
        "SKETCH { CENTER { POINT { 0 0 } POINT { 10 0 } } "
        "LOOP { LINE { POINT { 1 0.009 } POINT { 2 0.01 } } LINE { POINT { 2 -0.005 } POINT { 3 1 } } ARC } }");
    m3dSketchBaseC sketch(tree.getTreePtr(), 0);
    EXPECT_EQ(snapLinesToCenterLine(sketch, 0.01), 1);
    EXPECT_EQ(textOf(tree.getChildAt(1)),
              "LOOP { LINE { POINT { 1 0 } POINT { 2 0.01 } } LINE { POINT { 2 0 } POINT { 3 1 } } ARC }");

    // Without a centre line nothing changes.
    metaObjectC plain = parsed("SKETCH { LOOP { LINE { POINT { 1 0.009 } POINT { 2 0 } } } }");
    // Text of the sketch without a CENTER, saved so the check can show that both calls below
    // return 1 yet change nothing.
    const std::string before = textOf(plain.getTreePtr());
    m3dSketchBaseC none(plain.getTreePtr(), 0);
    EXPECT_EQ(snapLinesToCenterLine(none, 0.01), 1);
    EXPECT_EQ(startLoopsAtAxisLine(none, 0.01), 1);
    EXPECT_EQ(textOf(plain.getTreePtr()), before);
}

// The centre line is the axis x = 0. Of the loop's lines, (0,2)-(0,1) and (0,1)-(0,0) lie on it,
// and the later one, at position 3, becomes the start. The loop is rotated to positions 3, 4, 0,
// 1, 2, so the ARC keeps its place between its neighbours. The second loop has no axis line and
// stays as it was.
TEST(ProfileLoops, ALoopStartsAtItsLastLineOnTheAxisAndKeepsItsCyclicOrder) {
    metaObjectC tree = parsed(("SKETCH { CENTER { POINT { 0 0 } POINT { 0 10 } } LOOP { " + line(1, 0, 1, 2) +
                               line(0, 2, 0, 1) + " ARC " + line(0, 1, 0, 0) + line(0, 0, 1, 0) + " } LOOP { " +
                               line(1, 1, 2, 2) + " } }")
                                  .c_str());
    const std::string second = textOf(tree.getChildAt(2));
    m3dSketchBaseC sketch(tree.getTreePtr(), 0);
    EXPECT_EQ(startLoopsAtAxisLine(sketch, 0.001), 1);
    EXPECT_EQ(textOf(tree.getChildAt(1)), "LOOP { " + line(0, 1, 0, 0) + " " + line(0, 0, 1, 0) + " " +
                                              line(1, 0, 1, 2) + " " + line(0, 2, 0, 1) + " ARC }");
    EXPECT_EQ(textOf(tree.getChildAt(2)), second);
}

// In the three-lines case, (1,1)-(1,0) is taken backwards and (1,1)-(0,0) moves to the front. The
// result ends with a line from (1,1) to (1,1), because the chain already ends where it starts.
TEST(ProfileLoops, LooseShapesAreChainedReversedBridgedClosedAndReordered) {
    struct caseS {
        const char* what;
        std::string shapes;
        std::string expected;
    };
    const caseS cases[] = {
        {"the three lines", line(0, 0, 1, 0) + line(1, 1, 1, 0) + line(1, 1, 0, 0),
         line(1, 1, 0, 0) + " " + line(0, 0, 1, 0) + " " + line(1, 0, 1, 1) + " " + line(1, 1, 1, 1)},
        // The end of the first meets the nearer end of the second by a
        // bridge; the second is taken backwards, then the chain is closed.
        {"two disjoint lines", line(0, 0, 1, 0) + line(5, 0, 2, 0),
         line(0, 0, 1, 0) + " " + line(1, 0, 2, 0) + " " + line(2, 0, 5, 0) + " " + line(5, 0, 0, 0)},
        // No later chain within 1e10: the chains stay apart and unclosed.
        {"out of reach", line(0, 0, 1, 0) + "LINE { POINT { 20000000000 0 } POINT { 30000000000 0 } }",
         line(0, 0, 1, 0) + " LINE { POINT { 20000000000 0 } POINT { 30000000000 0 } }"},
        {"one shape", line(0, 0, 1, 0), line(0, 0, 1, 0)},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        // The root key S is only a container; m3dShapesC works on its children.
        metaObjectC tree = parsed(("S { " + c.shapes + " }").c_str());
        m3dShapesC list(tree.getTreePtr(), 0);
        EXPECT_EQ(chainAndCloseShapes(list), 1);
        EXPECT_EQ(textOf(tree.getTreePtr()), "S { " + c.expected + " }");
    }
}

// Translating by (1,2) moves (0,0)-(1,0) to (1,2)-(2,2) and (1,1)-(2,2) to (2,3)-(3,4). The output
// also gains a SKETCHSHAPECOL and a CENTER whose two points are both (1,2), the image of the
// origin.
TEST(ProfileLoops, OneMatrixMovesEveryLoopTheShapeCollectionAndTheCentreLine) {
    metaObjectC tree = parsed(("SKETCH { LOOP { " + line(0, 0, 1, 0) + " } LOOP { " + line(1, 1, 2, 2) + " } }").c_str());
    m3dSketchBaseC sketch(tree.getTreePtr(), 0);
    EXPECT_EQ(transformSketchShapes2d(sketch, matrix3x3S::translation(1, 2)), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), "SKETCH { LOOP { " + line(1, 2, 2, 2) + " } LOOP { " + line(2, 3, 3, 4) +
                                             " } SKETCHSHAPECOL CENTER { POINT { 1 2 } POINT { 1 2 } } }");
}
