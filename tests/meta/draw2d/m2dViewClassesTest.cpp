// The 2D view classes reached by node key, the figure list of a drawing,
// reference points and the vector-matrix products.
#include <gtest/gtest.h>

#include "m2dDocument.h"
#include "m2dText.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;

// findShapePrototype picks a prototype by the node's key. TEXT gives a text view, ARC an arc view,
// and SHAPEATTR none at all.
TEST(M2dViewClasses, ShapeViewsReachTheClassOfTheirKey) {
    struct caseS {
        const char* text;
        const char* expected;  // "text", "arc" or "none"
    };
    const caseS cases[] = {{"TEXT { POINT { 1 2 } }", "text"}, {"ARC", "arc"}, {"SHAPEATTR", "none"}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        mBaseShape2dC* prototype = mBaseShape2dC::findShapePrototype(tree.getTreePtr());
        // The text test comes first, so a prototype that is both counts as "text". "other" stands
        // for any prototype that is neither.
        std::string kind = !prototype                                   ? "none"
                           : dynamic_cast<m2dTextC*>(prototype)         ? "text"
                           : dynamic_cast<mBaseArc2dC*>(prototype)      ? "arc"
                                                                        : "other";
        EXPECT_EQ(kind, c.expected);
    }
}

// An ASSEMBLY node is not a drawing key, so every query falls back to its default. The bounding
// box answers false and leaves the 7..10 values it was given untouched. setUnitBase writes
// nothing, so the tree text is unchanged.
TEST(M2dViewClasses, ADocumentViewOfAnUnregisteredKeyAnswersTheDefaults) {
    metaObjectC tree = parsed("ASSEMBLY { NAME { \"frame\" } }");
    std::string before = textOf(tree.getTreePtr());
    m2dDocumentC document(tree.getTreePtr(), 0);
    EXPECT_EQ(document.convertShapes(1, metaKeyListT()), 0);
    EXPECT_EQ(document.getFigures().size(), 0u);
    double min[2] = {7, 8}, max[2] = {9, 10};
    EXPECT_FALSE(document.getBoundingBox(min, max));
    EXPECT_EQ(min[0], 7.0);
    EXPECT_EQ(min[1], 8.0);
    EXPECT_EQ(max[0], 9.0);
    EXPECT_EQ(max[1], 10.0);
    EXPECT_FALSE(document.getDocAttributes().isValid());
    EXPECT_FALSE(document.getDocPreferences().isValid());
    document.setUnitBase(1000);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
}

// The X and Y children are skipped. Index 0 therefore addresses the child at position 1, and index
// 2 is past the two figures and invalid.
TEST(M2dViewClasses, DrawingItemsCountAndAddressOnlyTheirFigures) {
    metaObjectC tree = parsed("DRAWINGITEMS { X FIGURE { NAME { \"a\" } } FIGURE { NAME { \"b\" } } Y }");
    m2dDrawingItemsC items(tree.getTreePtr(), 0);
    EXPECT_EQ(items.getCount(), 2);
    EXPECT_EQ(items.getAt(0).getTreePtr(), tree.getChildAt(1));
    EXPECT_EQ(items.getAt(1).getName(), mzComStringC("b"));
    EXPECT_FALSE(items.getAt(2).isValid());
}

TEST(M2dViewClasses, AReferencePointReadsTwoValuesOrTheOrigin) {
    // Only a POINT with exactly two values is read. One value, three values or no POINT all give
    // (0, 0).
    for (const char* text : {"DIMREF { POINT { 4 } }", "DIMREF { POINT { 1 2 3 } }", "DIMREF"}) {
        SCOPED_TRACE(text);
        metaObjectC tree = parsed(text);
        point2dS p = m2dDimRefC(tree.getTreePtr(), 0).getPoint();
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 0.0);
    }
    metaObjectC two = parsed("DIMREF { POINT { 4 5 } }");
    EXPECT_EQ(m2dDimRefC(two.getTreePtr(), 0).getPoint().y, 5.0);
}

TEST(M2dViewClasses, VectorMatrixProductsTakeTheVectorAsARow) {
    // The vector is taken as a row, so the translation comes from the last row. (1, 2, 3, 1)
    // becomes (6, 8, 10, 1), and the call answers 1.
    const double m4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    double out4[4];
    EXPECT_EQ(vecMulMatrix4x4(m4, 1, 2, 3, 1, out4), 1);
    EXPECT_EQ(std::vector<double>(out4, out4 + 4), (std::vector<double>{6, 8, 10, 1}));
    const double m3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    double out3[3];
    // The row vector (0, 1, 0) selects the second row of m3, {4, 5, 6}, which shows that the 3x3
    // product also takes the vector as a row.
    vecMulMatrix3x3(m3, 0, 1, 0, out3);
    EXPECT_EQ(std::vector<double>(out3, out3 + 3), (std::vector<double>{4, 5, 6}));
}
