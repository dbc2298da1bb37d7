// The members of the 2D line and circle: length, polygon and scale of a
// line, scale of a circle, and the positional access to a list of shapes.
#include <gtest/gtest.h>

#include "m2dText.h"
#include "mBaseShape2d.h"
#include "metaObjContainer.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;

TEST(LineCircleMembers, ALineReportsLengthAndPolygonAndScalesItsPoints) {
    metaObjectC tree = parsed("LINE { POINT { 1 2 } POINT { 4 6 } }");
    mBaseLine2dC line(tree.getTreePtr(), 0);
    EXPECT_EQ(line.length(), 5.0);
    EXPECT_EQ(line.scale(2.0), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), "LINE { POINT { 2 4 } POINT { 8 12 } }");
    EXPECT_EQ(line.length(), 10.0);
    // A negative factor mirrors both points through the origin.
    EXPECT_EQ(mBaseShape2dC(tree.getTreePtr(), 0).scale(-0.5), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), "LINE { POINT { -1 -2 } POINT { -4 -6 } }");
    EXPECT_EQ(line.length(), 5.0);

    // The polygon replaces what the list held by the two end points.
    point2dListT points;
    for (int i = 0; i < 5; ++i) points.pushBack(point2dS{double(i), double(i)});
    EXPECT_EQ(line.polygonize(points, 0.3), 2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, -1.0);
    EXPECT_EQ(points[0].y, -2.0);
    EXPECT_EQ(points[1].x, -4.0);
    EXPECT_EQ(points[1].y, -6.0);

    // A line without points gains two empty ones and reads (0, 0).
    metaObjectC bare = parsed("LINE");
    point2dS end = mBaseLine2dC(bare.getTreePtr(), 0).getEndPoint();
    EXPECT_EQ(end.x, 0.0);
    EXPECT_EQ(end.y, 0.0);
    EXPECT_EQ(textOf(bare.getTreePtr()), "LINE { POINT POINT }");
}

TEST(LineCircleMembers, ACircleScalesCentreAndRadiusAndShapeListsAnswerByPosition) {
    metaObjectC tree = parsed("SHAPES { LINE { POINT { 0 0 } POINT { 1 0 } } CIRCLE { POINT { 1 1 } RAD { 2 } } }");
    metaObjListObjectCommonBaseTemplateC<mBaseShape2dC> shapes(tree.getTreePtr(), 0);
    int found = -1;
    mBaseShape2dC circle = shapes.getAt(1, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(circle.scale(0.5), 1);
    EXPECT_EQ(textOf(tree.getChildAt(1)), "CIRCLE { POINT { 0.5 0.5 } RAD { 1 } }");
    EXPECT_FALSE(shapes.getAt(2, &found).isValid());
    EXPECT_EQ(found, 0);

    // A missing radius reads 0 and is written.
    metaObjectC bare = parsed("CIRCLE { POINT { 2 4 } }");
    mBaseCircle2dC(bare.getTreePtr(), 0).scale(3.0);
    EXPECT_EQ(textOf(bare.getTreePtr()), "CIRCLE { POINT { 6 12 } RAD { 0 } }");
}

TEST(LineCircleMembers, ATextIsReachedAsAShapeByItsKeyAndGivesNoGeometry) {
    metaObjectC tree = parsed("TEXT { POINT { 1 2 } }");
    mBaseShape2dC* prototype = mBaseShape2dC::findShapePrototype(tree.getTreePtr());
    ASSERT_NE(prototype, nullptr);
    EXPECT_NE(dynamic_cast<m2dTextC*>(prototype), nullptr);
    mBaseShape2dC shape(tree.getTreePtr(), 0);
    EXPECT_EQ(shape.scale(2.0), 1);
    EXPECT_EQ(shape.length(), 0.0);
    // The text's own scale: the position and both heights (written as 0
    // when they were missing).
    EXPECT_EQ(textOf(tree.getTreePtr()), "TEXT { POINT { 2 4 } TEXTBH { 0 } HEIGHT { 0 } }");
}
