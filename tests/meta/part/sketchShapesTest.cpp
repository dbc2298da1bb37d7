// Sketch shapes and shape lists: the centre line as a line, shapes made
// from points, appending shapes to a list, and the cyclic neighbours of a
// shape in its list.
#include <gtest/gtest.h>

#include <string>

#include "m3dSketchShapes.h"
#include "shapeTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using shapetest::pt;
using shapetest::samePoint;

namespace {

mzComStringC str(const char* text) { return mzComStringC(text, -1); }

// The text with its first key replaced, so that a centre line and a line
// compare equal.
std::string rekeyed(std::string text, const std::string& from, const std::string& to) {
    // rfind(from, 0) answers 0 only when the text starts with `from`, so only a leading key is
    // swapped. For example "CENTER { POINT { 0 0 } ... }" becomes "LINE { POINT { 0 0 } ... }",
    // and a "CENTER" deeper in the text is left as it is.
    if (text.rfind(from, 0) == 0) text = to + text.substr(from.size());
    return text;
}

}  // namespace

TEST(SketchShapes, ACentreLineAnswersEveryShapeOperationLikeALine) {
    // Both trees hold the same two points, so the length from (0,0) to (3,4) is sqrt(9 + 16) = 5
    // for every view below.
    metaObjectC centreTree = parsed("CENTER { POINT { 0 0 } POINT { 3 4 } }");
    metaObjectC lineTree = parsed("LINE { POINT { 0 0 } POINT { 3 4 } }");
    m3dCenterLineC centre(centreTree.getTreePtr(), 0);
    m3dLineC line(lineTree.getTreePtr(), 0);
    // Also through a plain shape view: "CENTER" has its class in the registry.
    mBaseShape2dC plain(centreTree.getTreePtr(), 0);
    EXPECT_EQ(centre.length(), 5.0);
    EXPECT_EQ(plain.length(), 5.0);
    point2dS a, b, c, d;
    // The two bounding boxes must match with tolerance 0, so the centre line's box corners are
    // exactly the line's.
    EXPECT_EQ(plain.getBoundingBox(a, b), 1);
    EXPECT_EQ(line.getBoundingBox(c, d), 1);
    EXPECT_TRUE(samePoint(a, c, 0));
    EXPECT_TRUE(samePoint(b, d, 0));

    const matrix3x3S turn = matrix3x3S::rotation(0.3);
    // Each operation runs on the centre view and then on the line view, and the two texts must
    // then match once the leading key is swapped. The trees are not reset between steps, so each
    // check covers every operation applied so far.
    auto both = [&](auto op) {
        op(static_cast<mBaseShape2dC&>(centre));
        op(static_cast<mBaseShape2dC&>(line));
        EXPECT_EQ(rekeyed(textOf(centreTree.getTreePtr()), "CENTER", "LINE"), textOf(lineTree.getTreePtr()));
    };
    both([](mBaseShape2dC& s) { EXPECT_EQ(s.scale(2.0), 1); });
    both([&](mBaseShape2dC& s) { EXPECT_EQ(s.transform(turn), 1); });
    both([](mBaseShape2dC& s) { EXPECT_EQ(s.reverse(), 1); });
    // The end points set here replace whatever scale, transform and reverse produced, which is why
    // the end points read back below are exactly (1,2) and (3,5).
    both([](mBaseShape2dC& s) { EXPECT_EQ(s.setEndPoints(pt(1, 2), pt(3, 5)), 1); });
    point2dListT p1, p2;
    // Only the answers of polygonize are compared; the point lists p1 and p2 are not.
    EXPECT_EQ(plain.polygonize(p1, 0), line.polygonize(p2, 0));
    EXPECT_EQ(plain.getEndPoints(a, b), 1);
    EXPECT_TRUE(samePoint(a, pt(1, 2), 0));
    EXPECT_TRUE(samePoint(b, pt(3, 5), 0));
}

TEST(SketchShapes, ShapesFromPointsStayUnattachedUntilAppendedAndCopiesLeaveTheOriginal) {
    // The node count taken before the block must be reached again after it. This shows that the
    // nodes made by createFromPoints, parsing and appending are all released when the views and
    // trees leave scope.
    const int before = liveNodes();
    {
        m3dArcC arc = m3dArcC::createFromPoints(pt(1, 0), pt(0, 1), pt(-1, 0), 0);
        m3dLineC line = m3dLineC::createFromPoints(pt(0, 0), pt(2, 1), 0);
        ASSERT_TRUE(arc.isValid());
        EXPECT_FALSE(arc.isOwned());
        EXPECT_FALSE(arc.getTreePtr().getParent());
        EXPECT_EQ(textOf(arc.getTreePtr()), "ARC { POINT { 1 0 } POINT { 0 1 } POINT { -1 0 } }");
        EXPECT_EQ(textOf(line.getTreePtr()), "LINE { POINT { 0 0 } POINT { 2 1 } }");

        metaObjectC tree = parsed("L { LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } S }");
        m3dLoopC loop(tree.getChildAt(0), 0);
        m3dShapesC other(tree.getChildAt(1), 0);
        // Appending an unattached shape links its own node, so the pointer answered is the shape's
        // tree. The loop's children then run in append order after the existing circle.
        EXPECT_EQ(loop.appendShape(arc, 0), arc.getTreePtr());
        EXPECT_EQ(loop.appendShape(line, 0), line.getTreePtr());
        EXPECT_EQ(childKeys(loop.getTreePtr()), "CIRCLE ARC LINE");

        // An attached node is not linked a second time; a copy is.
        EXPECT_FALSE(other.appendShape(line, 0));
        metaTreePtrT copy = other.appendShape(line, 1);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, line.getTreePtr());
        EXPECT_EQ(childKeys(loop.getTreePtr()), "CIRCLE ARC LINE");
        EXPECT_EQ(textOf(other.getTreePtr()), "S { LINE { POINT { 0 0 } POINT { 2 1 } } }");
        // The parent shapes are found from the line's own parent, so they are the loop and not the
        // list that holds the copy.
        EXPECT_EQ(textOf(m3dShapesC::getParentShapes(line).getTreePtr()), textOf(loop.getTreePtr()));

        // A new child keyed "ARC" is made at the end of the list, after the copied line.
        mBaseShape2dC added = other.appendNewShape(str("ARC"));
        EXPECT_EQ(childKeys(other.getTreePtr()), "LINE ARC");
        EXPECT_EQ(added.getTreePtr(), other.getChildAt(1));
        EXPECT_EQ(other.getShapeAt(1).getTreePtr(), added.getTreePtr());
        // Index 2 is past the two children, so the answer is an invalid view.
        EXPECT_FALSE(other.getShapeAt(2).isValid());
        other.removeChildren();
        EXPECT_EQ(other.getChildCount(), 0);
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(SketchShapes, NeighboursOfAShapeRunRoundTheList) {
    // The loop holds three bare shapes; the LINE after it is a sibling of the loop, used as a
    // shape that is not in the list.
    metaObjectC tree = parsed("L { LOOP { LINE ARC CIRCLE } LINE }");
    m3dLoopC loop(tree.getChildAt(0), 0);
    metaTreePtrT line = loop.getChildAt(0), arc = loop.getChildAt(1), circle = loop.getChildAt(2);
    metaObjectC outsider(tree.getChildAt(1), 0);
    struct caseS {
        const char* what;
        metaTreePtrT shape;
        metaTreePtrT next;
        metaTreePtrT previous;
    };
    // Neighbours wrap: the first shape follows the last one, and the last shape precedes the
    // first. A shape not in the list gets the first shape as next and the last as previous.
    const caseS cases[] = {
        {"first", line, arc, circle},
        {"middle", arc, circle, line},
        {"last", circle, line, arc},
        {"not in the list", outsider.getTreePtr(), line, circle},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC shape(c.shape, 0);
        EXPECT_EQ(getNextShape(loop, shape).getTreePtr(), c.next);
        EXPECT_EQ(getPreviousShape(loop, shape).getTreePtr(), c.previous);
    }
    // With an empty shape list there is no neighbour to answer, so the view is invalid.
    EXPECT_FALSE(getNextShape(m3dShapesC(), metaObjectC(line, 0)).isValid());
}
