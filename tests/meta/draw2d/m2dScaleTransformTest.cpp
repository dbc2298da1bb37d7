// Keyed values, scaling and transforms of texts, dimensions, connection
// points and shape lists, the hatch numbering and the group flag.
#include <gtest/gtest.h>

#include "m2dDocument.h"
#include "m2dText.h"
#include "mDllIfaceExecuteIO.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;

// Scaling a text halves both the position and the height here: (2, 3) becomes (1, 1.5) and 4
// becomes 2. The missing TEXTBH is written with 0, since scaling an absent height gives 0.
TEST(M2dScaleTransform, TextsScaleTheirPositionAndBothHeights) {
    metaObjectC tree = parsed("TEXT { POINT { 2 3 } HEIGHT { 4 } }");
    // Through the shape interface, as a figure's scale reaches it.
    EXPECT_EQ(mBaseShape2dC(tree.getTreePtr(), 0).scale(0.5), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), "TEXT { POINT { 1 1.5 } HEIGHT { 2 } TEXTBH { 0 } }");
    // A position of three values comes back as two zeros.
    metaObjectC three = parsed("TEXT { POINT { 1 2 3 } }");
    // A POINT with three values is not read as a position. Scaling it by 2 therefore leaves {0,
    // 0}, not {2, 4, 6}.
    m2dTextC(three.getTreePtr(), 0).scale(2);
    EXPECT_EQ(metatest::valuesOf(m2dTextC(three.getTreePtr(), 0).pointView().getTreePtr()), (metatest::valuesT{0, 0}));
    // A transform moves the position only.
    metaObjectC moved = parsed("TEXT { POINT { 1 0 } HEIGHT { 4 } }");
    // Translating by (4, 5) moves (1, 0) to (5, 5). HEIGHT stays 4, and unlike a scale, the
    // transform adds no TEXTBH.
    m2dTextC(moved.getTreePtr(), 0).transform(matrix3x3S::translation(4, 5));
    EXPECT_EQ(textOf(moved.getTreePtr()), "TEXT { POINT { 5 5 } HEIGHT { 4 } }");
}

// A figure's scale of 2 reaches its dimensions. The font size goes from 3 to 6, the reference
// radius from 2 to 4 and the reference x from 1 to 2. Scaling adds no arrow size and no point that
// the dimension lacked.
TEST(M2dScaleTransform, DimensionsScaleWhatTheyHaveAndTransformTheirPoints) {
    metaObjectC tree = parsed("FIGURE { DIMS { LINEARDIM { DIMFNTSZ { 3 } DIMREFS { DIMREF { POINT { 1 1 } DIMRAD { 2 } } } } } }");
    m2dFigureC figure(tree.getTreePtr(), 0);
    figure.scale(2);
    m2dDimBaseC dim = figure.getDims().getAt(0);
    EXPECT_EQ(dim.getFontSize(), 6.0);
    EXPECT_FALSE(dim.hasArrowSize());
    EXPECT_FALSE(dim.hasPoint());
    EXPECT_EQ(dim.getDimRefs().getAt(0).getRadius(), 4.0);
    EXPECT_EQ(dim.getDimRefs().getAt(0).getPoint().x, 2.0);

    // A POINT with a single value reads as the origin. Translating by (4, 5) then writes a full
    // {4, 5}, and the reference point (1, 2) moves to y = 7.
    metaObjectC single = parsed("DIM { POINT { 9 } DIMREFS { DIMREF { POINT { 1 2 } } } }");
    m2dDimBaseC one(single.getTreePtr(), 0);
    EXPECT_EQ(one.transform(matrix3x3S::translation(4, 5)), 1);
    EXPECT_EQ(metatest::valuesOf(one.pointView().getTreePtr()), (metatest::valuesT{4, 5}));
    EXPECT_EQ(one.getDimRefs().getAt(0).getPoint().y, 7.0);
}

// Scaling by 2 takes the connection point from (1, 2, 3) to (2, 4, 6) but leaves its direction (1,
// 0, 0) alone. The insert point goes from (1, 1) to x = 2 and keeps its 90 degree rotation, and no
// hatch list is created.
TEST(M2dScaleTransform, ConnectionPointsKeepTheirDirectionUnderScaleAndTurnItUnderATransform) {
    metaObjectC tree = parsed(
        "FIGURE { CONNPOINTS2D { CONNPOINT2D { POINT3D { 1 2 3 } VEC3D { 1 0 0 } } } INSERTPOINT { POINT { 1 1 } ROTATION { 90 } } }");
    m2dFigureC figure(tree.getTreePtr(), 0);
    figure.scale(2);
    m2dConnPointC point = figure.getConnections().getAt(0);
    EXPECT_EQ(metatest::valuesOf(point.pointView().getTreePtr()), (metatest::valuesT{2, 4, 6}));
    EXPECT_EQ(metatest::valuesOf(point.vectorView().getTreePtr()), (metatest::valuesT{1, 0, 0}));
    EXPECT_EQ(figure.getInsertPoint().getPoint().x, 2.0);
    EXPECT_EQ(figure.getInsertPoint().getRotation(), 90.0);
    EXPECT_FALSE(figure.hasHatches());

    // A quarter turn about z with a translation.
    const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // The point is multiplied as a row (2, 4, 6, 1) by the row-major matrix. x = -4 + 10 = 6, y =
    // 2 + 20 = 22 and z = 6 + 30 = 36. The direction is taken with w = 0, so (1, 0, 0) only turns
    // to (0, 1, 0) and picks up no translation.
    point.transform(m);
    EXPECT_EQ(metatest::valuesOf(point.pointView().getTreePtr()), (metatest::valuesT{6, 22, 36}));
    EXPECT_EQ(metatest::valuesOf(point.vectorView().getTreePtr()), (metatest::valuesT{0, 1, 0}));
}

TEST(M2dScaleTransform, ShapeListsRotateAndTranslate) {
    metaObjectC tree = parsed("FIGURITEMS { LINE { POINT { 1 0 } POINT { 0 1 } } }");
    m2dFigurItemsC items(tree.getTreePtr(), 0);
    // A half turn about the origin sends (1, 0) to (-1, 0) and (0, 1) to (0, -1). EXPECT_NEAR
    // allows for the rounding in the sine and cosine.
    items.rotate(180);
    point2dS a, b;
    m2dLineC(tree.getChildAt(0), 0).getEndPoints(a, b);
    EXPECT_NEAR(a.x, -1.0, 1e-12);
    EXPECT_NEAR(a.y, 0.0, 1e-12);
    // Translating by (1, 2) then takes the second end from (0, -1) to (1, 1).
    items.translate(point2dS{1, 2});
    m2dLineC(tree.getChildAt(0), 0).getEndPoints(a, b);
    EXPECT_NEAR(b.x, 1.0, 1e-12);
    EXPECT_NEAR(b.y, 1.0, 1e-12);
}

TEST(M2dScaleTransform, HatchNumberingMarksTheReferencedShapesWithTheLaterHatch) {
    // The first line will be referenced by both hatches. The second line is referenced by neither.
    metaObjectC tree = parsed("FIGURE { FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } LINE } M2DHATCHES { M2DHATCH M2DHATCH } }");
    m2dFigureC figure(tree.getTreePtr(), 0);
    metaTreePtrT shared = figure.getFigurItems().getChild(0);
    m2dHatchesC hatches = figure.getHatches();
    for (int h = 0; h < 2; ++h) {
        // Each hatch gets a new loop, and that loop gets one MOREF pointing at the shared line.
        m2dHatchLoopC loop(metaObjectC(hatches.getAt(h).getLoops().getTreePtr(), 0).appendNewChild(mzComStringC("M2DHATCHLOOP")), 0);
        m2dHatchLoopRefListC refs = loop.getShapeRefs();
        metaObjectRefC(metaObjectC(refs.getTreePtr(), 0).appendNewChild(mzComStringC("MOREF")), 0).setTarget(shared);
    }
    // Both hatches are numbered, and the shared line keeps index 1, the later hatch. The
    // unreferenced line gets no HATCHIDX.
    EXPECT_EQ(hatches.numberHatches(), 2);
    metaObjectC sharedView(shared, 0);
    EXPECT_EQ(getTypedProperty<metaObjIntC>(sharedView, "HATCHIDX"), 1);
    EXPECT_FALSE(metaObjectC(figure.getFigurItems().getChild(1), 0).hasChild(mzComStringC("HATCHIDX")));
}

TEST(M2dScaleTransform, TheGroupFlagIsExactlyYes) {
    // The stored "yes" is lowercase, and isGroup answers false for it. Only the flag written by
    // setGroupFlag(true) reads as true, and false writes "NO".
    metaObjectC tree = parsed("FIGURE { GROUP { \"yes\" } }");
    m2dFigureC figure(tree.getTreePtr(), 0);
    EXPECT_FALSE(figure.isGroup());
    figure.setGroupFlag(true);
    EXPECT_TRUE(figure.isGroup());
    figure.setGroupFlag(false);
    EXPECT_EQ(figure.getGroup(), mzComStringC("NO"));
}

TEST(M2dScaleTransform, TheResponseTextOfACallRecord) {
    metaObjectC tree = parsed("IFACEEXEC { RESTEXT { \"old\" } }");
    mDllIfaceExecuteIOC record(tree.getTreePtr(), 0);
    // The existing RESTEXT value is replaced in place rather than a second RESTEXT being appended.
    record.setResultText(mzComStringC("done"));
    EXPECT_EQ(textOf(tree.getTreePtr()), "IFACEEXEC { RESTEXT { \"done\" } }");
}
