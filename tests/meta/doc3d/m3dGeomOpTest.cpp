// Scale and transform of 3D views forwarded by node key: point annotations,
// annotation sets over their children, thread sizes and points, bounding
// boxes and tool documents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dBoundingBox.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;
using metatest::valuesT;

namespace {

struct matrixS {
    double m[16];
};

matrixS translation(double x, double y, double z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

// A turn about Z by the angle in degrees (x goes towards y).
matrixS turnAboutZ(double degrees) {
    double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    return {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

matrixS uniformScale(double f) { return {{f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1}}; }

// The values of the child with the key (first match, searched in depth).
valuesT valuesAt(const metaObjectC& root, const char* key) {
    metaTreePtrT cursor = root.getTreePtr();
    metaTreePtrT node = metaObjectC::findMatch(cursor, mzComStringC(key), -1);
    return metaObjListValContainerT<double>(node, 0).getValues();
}

void expectNear(const valuesT& actual, const valuesT& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

}  // namespace

TEST(GeomOps, AGenericViewScalesByTheClassRegisteredForTheNodesKey) {
    struct caseS {
        const char* text;
        int result;
        const char* after;
    };
    const caseS cases[] = {
        {"ANNOTATIONPOINT { POINT3D { 1 2 3 } }", 1, "ANNOTATIONPOINT { POINT3D { 2 4 6 } }"},
        {"ANNOTATIONEDGE { POINT3D { 1 2 3 } }", 1, "ANNOTATIONEDGE { POINT3D { 2 4 6 } }"},
        {"ANNOCUSTDIMREFPOINT { POINT3D { 1 2 3 } }", 1, "ANNOCUSTDIMREFPOINT { POINT3D { 2 4 6 } }"},
        // The direction of a face does not scale.
        {"ANNOTATIONFACE { POINT3D { 1 2 3 } VEC3D { 0 0 1 } }", 1,
         "ANNOTATIONFACE { POINT3D { 2 4 6 } VEC3D { 0 0 1 } }"},
        // A missing point is created empty and stays so.
        {"ANNOTATIONPOINT", 1, "ANNOTATIONPOINT { POINT3D }"},
        // No class for the key, no key: nothing to forward to.
        {"ANNOTATIONFEAT { POINT3D { 1 2 3 } }", 0, "ANNOTATIONFEAT { POINT3D { 1 2 3 } }"},
        {"annotationpoint { POINT3D { 1 2 3 } }", 0, "annotationpoint { POINT3D { 1 2 3 } }"},
        // A parametric document is no geometric class; a member scales its
        // placement, writing a missing matrix as the identity.
        {"PDOC { POINT3D { 1 2 3 } }", 0, "PDOC { POINT3D { 1 2 3 } }"},
        {"MEMBER { POINT3D { 1 2 3 } }", 1, "MEMBER { POINT3D { 1 2 3 } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC node = parsed(c.text);
        m3dGeomOpBaseC view(node.getTreePtr(), 0);
        EXPECT_EQ(view.scale(2), c.result);
        EXPECT_EQ(textOf(node.getTreePtr()), c.after);
    }
    metaObjectC keyless = parsed("L { 5 }");
    EXPECT_EQ(m3dGeomOpBaseC(keyless.getChildAt(0), 0).scale(2), 0);
    EXPECT_EQ(m3dGeomOpBaseC().scale(2), 0);
    EXPECT_EQ(m3dGeomOpBaseC().transform(translation(1, 2, 3).m), 0);

    ASSERT_NE(m3dGeomOpBaseC::prototypeForKey(mzComStringC("BBOX3D")), nullptr);
    EXPECT_EQ(m3dGeomOpBaseC::prototypeForKey(mzComStringC("bbox3d")), nullptr);
}

TEST(GeomOps, AFaceMovesItsPointAndTurnsItsDirectionWithoutTranslation) {
    metaObjectC face = parsed("ANNOTATIONFACE { POINT3D { 1 2 3 } VEC3D { 1 0 0 } }");
    m3dGeomOpBaseC view(face.getTreePtr(), 0);
    EXPECT_EQ(view.transform(translation(10, 0, 0).m), 1);
    expectNear(valuesAt(face, "POINT3D"), {11, 2, 3});
    expectNear(valuesAt(face, "VEC3D"), {1, 0, 0});

    EXPECT_EQ(view.transform(turnAboutZ(90).m), 1);
    expectNear(valuesAt(face, "POINT3D"), {-2, 11, 3});
    expectNear(valuesAt(face, "VEC3D"), {0, 1, 0});

    // Not normalised: a uniform scale lengthens the direction.
    view.transform(uniformScale(3).m);
    expectNear(valuesAt(face, "VEC3D"), {0, 3, 0});
}

TEST(GeomOps, ASetKeepsProcessingItsOtherChildrenAroundOnesWithoutClass) {
    metaObjectC set = parsed(
        "ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 1 1 1 } } UNKNOWN { POINT3D { 1 1 1 } } 7 "
        "ANNOTATIONEDGE { POINT3D { 2 2 2 } } ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 3 3 3 } } } }");
    m3dGeomOpBaseC view(set.getTreePtr(), 0);
    EXPECT_EQ(view.scale(2), 1);
    EXPECT_EQ(textOf(set.getTreePtr()),
              "ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 2 2 2 } } UNKNOWN { POINT3D { 1 1 1 } } 7 "
              "ANNOTATIONEDGE { POINT3D { 4 4 4 } } ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 6 6 6 } } } }");
    EXPECT_EQ(view.transform(translation(1, 0, 0).m), 1);
    metaObjectC edge(set.getChildAt(3), 0);
    expectNear(valuesAt(edge, "POINT3D"), {5, 4, 4});

    // The cosmetic drawings set only passes its operations to cosmetic
    // sketches.
    metaObjectC draws = parsed("ANNOTATIONSETCOSDRAWS { ANNOTATIONPOINT { POINT3D { 1 1 1 } } ANNOTATIONCOSSKETCH }");
    EXPECT_EQ(m3dGeomOpBaseC(draws.getTreePtr(), 0).scale(2), 1);
    expectNear(valuesAt(draws, "POINT3D"), {1, 1, 1});
}

TEST(GeomOps, AThreadScalesLengthsAndPointsAndTransformsPointsAndAxis) {
    const char* threadText =
        "ANNOTATIONTHREAD { THDESC { \"M10\" } ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { "
        "THDIA { 10 } THFEATDIA { 8.5 } THLEN { 20 } THPITCH { 1.5 } ANNOTHAXISPNT { 1 0 0 } "
        "ANNOTHAXISDIR { 0 0 1 } ANNOTHDIASTARTPNT { 1 1 1 } ANNOTHDIAENDPNT { 2 2 2 } "
        "ANNOFTDIASTARTPNT { 3 3 3 } ANNOFTDIAENDPNT { 4 4 4 } } } }";
    auto number = [](const metaObjectC& root, const char* key) {
        metaTreePtrT cursor = root.getTreePtr();
        return metaObjDoubleC(metaObjectC::findMatch(cursor, mzComStringC(key), -1), 0).getValue();
    };

    // Through the thread, the container and the child holding the sizes.
    for (const char* start : {"ANNOTATIONTHREAD", "ANNOTATIONTHREADSPEC", "ANNOTATIONCYLTHREADSPEC"}) {
        SCOPED_TRACE(start);
        metaObjectC thread = parsed(threadText);
        metaTreePtrT cursor = thread.getTreePtr();
        m3dGeomOpBaseC view(metaObjectC::findMatch(cursor, mzComStringC(start), -1), 0);
        EXPECT_EQ(view.scale(2), 1);
        EXPECT_EQ(number(thread, "THDIA"), 20);
        EXPECT_EQ(number(thread, "THFEATDIA"), 17);
        EXPECT_EQ(number(thread, "THLEN"), 40);
        EXPECT_EQ(number(thread, "THPITCH"), 3);
        expectNear(valuesAt(thread, "ANNOTHAXISPNT"), {2, 0, 0});
        expectNear(valuesAt(thread, "ANNOTHAXISDIR"), {0, 0, 1});
        expectNear(valuesAt(thread, "ANNOFTDIAENDPNT"), {8, 8, 8});
        EXPECT_EQ(metaObjStrC(thread.findChild(mzComStringC("THDESC")), 0).getValue().toStdString(), "M10");
    }

    metaObjectC thread = parsed(threadText);
    m3dGeomOpBaseC view(thread.getTreePtr(), 0);
    EXPECT_EQ(view.transform(translation(5, 0, 0).m), 1);
    expectNear(valuesAt(thread, "ANNOTHAXISPNT"), {6, 0, 0});
    expectNear(valuesAt(thread, "ANNOTHAXISDIR"), {0, 0, 1});
    expectNear(valuesAt(thread, "ANNOTHDIASTARTPNT"), {6, 1, 1});
    expectNear(valuesAt(thread, "ANNOFTDIAENDPNT"), {9, 4, 4});
    EXPECT_EQ(number(thread, "THDIA"), 10);
    view.transform(uniformScale(2).m);
    expectNear(valuesAt(thread, "ANNOTHAXISDIR"), {0, 0, 2});

    // Thread sizes without a pitch get one; a thread whose container holds
    // no sizes changes nothing and still answers 1.
    metaObjectC bare = parsed("ANNOTATIONCONTHREADSPEC { THDIA { 1 } }");
    m3dGeomOpBaseC(bare.getTreePtr(), 0).scale(2);
    EXPECT_EQ(number(bare, "THPITCH"), 0);
    EXPECT_TRUE(bare.hasChild(mzComStringC("THPITCH")));
    metaObjectC empty = parsed("ANNOTATIONTHREAD { ANNOTATIONTHREADSPEC }");
    EXPECT_EQ(m3dGeomOpBaseC(empty.getTreePtr(), 0).scale(2), 1);
    EXPECT_EQ(textOf(empty.getTreePtr()), "ANNOTATIONTHREAD { ANNOTATIONTHREADSPEC }");
}

TEST(GeomOps, ATransformedBoundingBoxStillContainsItsObject) {
    struct caseS {
        const char* what;
        matrixS matrix;
        valuesT low, high;
    };
    const double r = std::sqrt(0.5);
    const caseS cases[] = {
        {"half turn", {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {-1, -2, 0}, {0, 0, 3}},
        {"translation", translation(1, 1, 1), {1, 1, 1}, {2, 3, 4}},
        // The eighth of a turn: the corners (1, 0) and (0, 2) reach beyond
        // the box of the two stored corners.
        {"eighth turn", turnAboutZ(45), {-2 * r, 0, 0}, {r, 3 * r, 3}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC box = parsed("BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 2 3 } } }");
        EXPECT_EQ(m3dGeomOpBaseC(box.getTreePtr(), 0).transform(c.matrix.m), 1);
        mObjPoints3dC points = m3dBoundingBoxC(box.getTreePtr(), 0).getPoints();
        expectNear(points.getPoint(0).getValues(), c.low);
        expectNear(points.getPoint(1).getValues(), c.high);
    }

    // Without corners a transform changes nothing and a scale adds the
    // empty list; scaling multiplies every corner.
    metaObjectC bare = parsed("BBOX3D");
    m3dGeomOpBaseC view(bare.getTreePtr(), 0);
    EXPECT_EQ(view.transform(translation(1, 1, 1).m), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "BBOX3D");
    EXPECT_EQ(view.scale(2), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "BBOX3D { POINTS3D }");
    metaObjectC box = parsed("BBOX3D { POINTS3D { POINT3D { 1 2 3 } POINT3D { 4 5 6 } NAME { 7 } } }");
    m3dGeomOpBaseC(box.getTreePtr(), 0).scale(0.5);
    EXPECT_EQ(textOf(box.getTreePtr()),
              "BBOX3D { POINTS3D { POINT3D { 0.5 1 1.5 } POINT3D { 2 2.5 3 } NAME { 7 } } }");

    // A single corner: the other reads as the origin and stays missing.
    metaObjectC one = parsed("BBOX3D { POINTS3D { POINT3D { 1 2 3 } } }");
    m3dGeomOpBaseC(one.getTreePtr(), 0).transform(translation(1, 0, 0).m);
    EXPECT_EQ(textOf(one.getTreePtr()), "BBOX3D { POINTS3D { POINT3D { 1 0 0 } } }");
}

TEST(GeomOps, ToolDocumentsPassTheirOperationsOnlyToTheirTOOLDOCChildren) {
    metaObjectC tools = parsed(
        "TOOLDOCS { TOOLDOC { PART } TOOLDOC TOOLDOC { ASSEMBLY } ANNOTATIONPOINT { POINT3D { 1 1 1 } } }");
    m3dGeomOpBaseC view(tools.getTreePtr(), 0);
    EXPECT_EQ(view.transform(translation(1, 0, 0).m), 1);
    EXPECT_EQ(view.scale(2), 1);
    expectNear(valuesAt(tools, "POINT3D"), {1, 1, 1});

    // A tool document without a document has nothing to forward to.
    metaObjectC empty = parsed("TOOLDOC { NAME }");
    EXPECT_EQ(m3dGeomOpBaseC(empty.getTreePtr(), 0).scale(2), 0);
    // "PART" wins over "ASSEMBLY".
    metaObjectC both = parsed("TOOLDOC { ASSEMBLY PART }");
    EXPECT_EQ(m3dToolDocumentC(both.getTreePtr(), 0).getDocument().getTreePtr(), both.getChildAt(1));
}
