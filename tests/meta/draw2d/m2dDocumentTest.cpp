// Drawings and figures: boxes, figure lists, the unit base, the conversion
// of shapes with the hatch loops, the merge of marked lines and the
// classification filter.
#include <gtest/gtest.h>

#include "m2dDocument.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;

namespace {

// Two figures with a NOTE between them in the drawing items; the NOTE's line sits far from both
// figures, so any pass that took the NOTE in would show it in its result.
const char* kTwoFigures =
    "DRAWING { DRAWINGITEMS {"
    " FIGURE { FIGURITEMS { LINE { POINT { 1 1 } POINT { 3 4 } } } }"
    " NOTE { FIGURITEMS { LINE { POINT { 100 100 } POINT { 100 101 } } } }"
    " FIGURE { FIGURITEMS { LINE { POINT { -5 2 } POINT { 0 9 } } } } } }";

}  // namespace

TEST(M2dDocument, ADrawingsBoxIsTheUnionOfItsChildrensBoxes) {
    // The first line spans x 1 to 3 and y 1 to 4, the second x -5 to 0 and y 2 to 9, so the union
    // expected below is min (-5, 1) and max (3, 9).
    metaObjectC tree = parsed(
        "DRAWING { DRAWINGITEMS {"
        " FIGURE { FIGURITEMS { LINE { POINT { 1 1 } POINT { 3 4 } } } }"
        " FIGURE { FIGURITEMS { LINE { POINT { -5 2 } POINT { 0 9 } } } } } }");
    m2dDocumentC drawing(tree.getTreePtr(), 0);
    double min[2], max[2];
    ASSERT_TRUE(drawing.getBoundingBox(min, max));
    EXPECT_EQ(std::vector<double>({min[0], min[1], max[0], max[1]}), (std::vector<double>{-5, 1, 3, 9}));

    // Figures without shapes: no box, the start values, and every child has
    // gained its item list.
    metaObjectC empty = parsed("DRAWING { DRAWINGITEMS { FIGURE OTHER } }");
    // With no shapes anywhere getBoundingBox returns false and leaves min at 1e10 and max at
    // -1e10, so callers must check the result before using the box.
    EXPECT_FALSE(m2dDocumentC(empty.getTreePtr(), 0).getBoundingBox(min, max));
    EXPECT_EQ(min[0], 1e10);
    EXPECT_EQ(max[1], -1e10);
    // Reading the box gives every drawing item, OTHER as well as FIGURE, an empty FIGURITEMS
    // child, so the tree changes even when nothing is found.
    EXPECT_EQ(textOf(empty.getTreePtr()), "DRAWING { DRAWINGITEMS { FIGURE { FIGURITEMS } OTHER { FIGURITEMS } } }");
}

TEST(M2dDocument, GetFiguresListsTheDrawingThenItsFiguresOnly) {
    metaObjectC tree = parsed(kTwoFigures);
    // The list starts with the drawing node itself, then holds only FIGURE items in item order, so
    // the NOTE at item index 1 is skipped and the figures at item indices 0 and 2 follow.
    metaNodeListT nodes = m2dDocumentC(tree.getTreePtr(), 0).getFigures();
    metaTreePtrT items = metaObjectC(tree.getTreePtr(), 0).findChild(mzComStringC("DRAWINGITEMS"));
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], tree.getTreePtr());
    EXPECT_EQ(nodes[1], metaObjectC(items, 0).getChildAt(0));
    EXPECT_EQ(nodes[2], metaObjectC(items, 0).getChildAt(2));
}

TEST(M2dDocument, SetUnitBaseScalesByStoredOverNewOnce) {
    metaObjectC tree = parsed(
        "FIGURE { FIGUREPREFS { UNITBASE { 10 } } FIGURITEMS { LINE { POINT { 100 200 } POINT { 300 0 } } } }");
    m2dDocumentC figure(tree.getTreePtr(), 0);
    // Going from the stored base 10 to 1000 multiplies each coordinate by 10 / 1000 = 0.01: 100
    // becomes 1, 200 becomes 2, 300 becomes 3 and 0 stays 0.
    figure.setUnitBase(1000);
    metaObjectC items(metaObjectC(tree.getTreePtr(), 0).findChild(mzComStringC("FIGURITEMS")), 0);
    EXPECT_EQ(textOf(items.getTreePtr()), "FIGURITEMS { LINE { POINT { 1 2 } POINT { 3 0 } } }");
    EXPECT_EQ(m2dFigureC(tree.getTreePtr(), 0).getDocPreferences().getUnitBase(nullptr), 1000.0);
    std::string after = textOf(tree.getTreePtr());
    // Setting the base it already holds, and then setting 0, must both leave the text exactly as
    // it was after the first change, so the scaling happens only once.
    figure.setUnitBase(1000);
    figure.setUnitBase(0);
    EXPECT_EQ(textOf(tree.getTreePtr()), after);
}

TEST(M2dDocument, ConvertShapesReplacesTheItemsAndResetsTheHatchLoops) {
    const char* text =
        "FIGURE { FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 4 } RAD2 { 2 } } }"
        " M2DHATCHES { M2DHATCH { M2DHATCHLOOPS {"
        "  M2DHATCHLOOP { M2DHATCHLOOPGEOM { ELLIPSE { POINT { 0 0 } ANGLE { 0 } RAD1 { 4 } RAD2 { 2 } } } M2DHATCHLOOPSHREFS }"
        "  M2DHATCHLOOP { } } } } NAME { \"f\" } }";
    // Nothing to convert: 0 and the figure unchanged.
    for (int mode : {0, 2}) {
        metaObjectC tree = parsed(text);
        std::string before = textOf(tree.getTreePtr());
        // Mode 0 with an empty key list and mode 2 with LINE listed both find nothing to convert
        // here, returning 0 and leaving the figure's text unchanged.
        EXPECT_EQ(m2dDocumentC(tree.getTreePtr(), 0).convertShapes(mode, mode == 0 ? metaKeyListT() : [] {
            metaKeyListT k;
            k.pushBack(mzComStringC("LINE"));
            return k;
        }()), 0);
        EXPECT_EQ(textOf(tree.getTreePtr()), before);
    }

    metaObjectC tree = parsed(text);
    metaKeyListT keys;
    keys.pushBack(mzComStringC("LINE"));
    // Mode 1 with LINE listed converts the ELLIPSE but keeps the LINE, which stays first; the
    // items list then ends as the figure's last child, after NAME.
    int made = m2dDocumentC(tree.getTreePtr(), 0).convertShapes(1, keys);
    EXPECT_GT(made, 0);
    metaObjectC figure(tree.getTreePtr(), 0);
    EXPECT_EQ(metatest::keyOf(figure.getChildAt(figure.getChildCount() - 1)), "FIGURITEMS");
    metaObjectC items(figure.getChildAt(figure.getChildCount() - 1), 0);
    // One kept LINE plus the made pieces: the ELLIPSE is replaced by `made` LINE or ARC items, so
    // the count is made + 1.
    ASSERT_EQ(items.getChildCount(), made + 1);
    EXPECT_EQ(textOf(items.getChildAt(0)), "LINE { POINT { 0 0 } POINT { 1 0 } }");
    for (int i = 1; i <= made; ++i) {
        std::string key = metatest::keyOf(items.getChildAt(i));
        EXPECT_TRUE(key == "LINE" || key == "ARC") << key;
    }
    // Both hatch loops, the empty one included, are rebuilt with exactly one geometry child and no
    // shape references.
    m2dHatchLoopsC loops = m2dFigureC(tree.getTreePtr(), 0).getHatches().getAt(0).getLoops();
    ASSERT_EQ(loops.getCount(), 2);
    for (int l = 0; l < 2; ++l) {
        metaObjectC loop(loops.getAt(l).getTreePtr(), 0);
        EXPECT_EQ(loop.countChildrenWithKey(mzComStringC("M2DHATCHLOOPGEOM")), 1);
        EXPECT_FALSE(loop.hasChild(mzComStringC("M2DHATCHLOOPSHREFS")));
    }
    // The first loop's geometry holds more than one child, because its ELLIPSE is split into
    // pieces as well.
    EXPECT_GT(metaObjectC(loops.getAt(0).getGeometry().getTreePtr(), 0).getChildCount(), 1);
}

TEST(M2dDocument, MarkedCollinearOverlappingLinesMerge) {
    struct caseS {
        const char* lines;     // the items after the marking attribute
        const char* expected;  // the figure items afterwards
    };
    const char* mark = "SHAPEATTR { SHAPETYP { 2 } } ";
    // A marked line meets its overlapping collinear partner in one line covering both spans: 0..4
    // and 2..7 become 0..7, and a partner drawn backwards (7 to 2) merges the same way, while a
    // gap from 4 to 6 keeps the two lines apart.
    const caseS cases[] = {
        {"LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 2 0 } POINT { 7 0 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 7 0 } } }"},
        {"LINE { POINT { 1 0 } POINT { 1 5 } } LINE { POINT { 1 3 } POINT { 1 8 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 1 0 } POINT { 1 8 } } }"},
        {"LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 6 0 } POINT { 9 0 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 6 0 } POINT { 9 0 } } }"},
        {"LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 7 0 } POINT { 2 0 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 7 0 } } }"},
        // A line of length 0 merges nothing.
        {"LINE { POINT { 1 0 } POINT { 1 0 } } LINE { POINT { 0 0 } POINT { 4 0 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 1 0 } POINT { 1 0 } } LINE { POINT { 0 0 } POINT { 4 0 } } }"},
        // A second type-2 attribute ends the marked run; the line after it
        // stays apart.
        {"LINE { POINT { 0 0 } POINT { 4 0 } } SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 2 0 } POINT { 7 0 } }",
         "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 4 0 } } SHAPEATTR { SHAPETYP { 2 } } LINE { "
         "POINT { 2 0 } POINT { 7 0 } } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case puts one type-2 attribute ahead of the lines inside a single figure of a
        // drawing, so only that figure's items are compared.
        std::string text = std::string("DRAWING { DRAWINGITEMS { FIGURE { FIGURITEMS { ") + mark + c.lines + " } } } }";
        metaObjectC tree = parsed(text.c_str());
        m2dDrawingC drawing(tree.getTreePtr(), 0);
        drawing.mergeOverlappingLines();
        EXPECT_EQ(textOf(drawing.getDrawingItems().getAt(0).getFigurItems().getTreePtr()), c.expected);
    }

    // Lines of two figures merge into the first; unmarked lines take no part.
    metaObjectC tree = parsed(
        "DRAWING { DRAWINGITEMS {"
        " FIGURE { FIGURITEMS { LINE { POINT { 0 0 } POINT { 9 0 } } SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 4 0 } } } }"
        " FIGURE { FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 3 0 } POINT { 6 0 } } } } } }");
    // The unmarked 0..9 line of the first figure stays as it is; its marked 0..4 line takes in the
    // second figure's marked 3..6 line and becomes 0..6, and the second figure keeps only its
    // attribute.
    m2dDrawingC drawing(tree.getTreePtr(), 0);
    drawing.mergeOverlappingLines();
    EXPECT_EQ(textOf(drawing.getDrawingItems().getAt(0).getFigurItems().getTreePtr()),
              "FIGURITEMS { LINE { POINT { 0 0 } POINT { 9 0 } } SHAPEATTR { SHAPETYP { 2 } } LINE { POINT { 0 0 } POINT { 6 0 } } }");
    EXPECT_EQ(textOf(drawing.getDrawingItems().getAt(1).getFigurItems().getTreePtr()),
              "FIGURITEMS { SHAPEATTR { SHAPETYP { 2 } } }");
}

TEST(M2dDocument, TheClassificationFilterKeepsItemsMatchingAWord) {
    const char* text =
        "FIGURITEMS { SHAPEATTR { CLASSIFICATION { \"oak-veneer\" } }"
        " LINE { EXTATTRLIST { EXTATTRSTR { NAME { \"TVN_CLASSIFICATION\" } VALUE { \"pine-board\" } } } }"
        " LINE { POINT { 0 0 } POINT { 1 0 } } }";
    metaObjectC tree = parsed(text);
    m2dFigurItemsC list(tree.getTreePtr(), 0);
    // The classification is read from the EXTATTRSTR named TVN_CLASSIFICATION on the second item.
    ASSERT_EQ(m2dShapeBaseC(list.getChild(1), 0).getClassification(), mzComStringC("pine-board"));
    // The filter text holds an empty word between its two commas; after filtering, only the
    // SHAPEATTR item remains of the three.
    filterShapesByClassification(list, mzComStringC("oak,,pine"));
    EXPECT_EQ(childKeys(tree), "SHAPEATTR");

    metaObjectC again = parsed(text);
    m2dFigurItemsC all(again.getTreePtr(), 0);
    // With an empty filter the attribute and the classified line are both removed and only the
    // line without a classification is left.
    filterShapesByClassification(all, mzComStringC(""));
    EXPECT_EQ(textOf(again.getTreePtr()), "FIGURITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } }");
}
