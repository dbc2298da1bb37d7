// Sketch views: how a sketch scales and moves with its placement, loops,
// shapes, centre line and placement reference, and the reference it reports
// and renames as a feature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void expectMatrix(const double* actual, const double* expected) {
    // Each of the sixteen elements is compared with a tolerance of 1e-12, and a failure names the
    // element's index.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "element " << i;
}

// Every "POINT" below the node, in document order, in part space
// ((x, y, 0, 1) times the matrix).
std::vector<point3dS> partSpacePoints(metaTreePtrT node, const double matrix[16]) {
    std::vector<point3dS> out;
    // Only nodes keyed exactly "POINT" are collected, so a face reference's POINT3D is not in the
    // list.
    metaTreeWalkPreOrder(node, true, [&](metaTreePtrT n) {
        if (metaTreeKeyEquals(n, str("POINT"))) {
            double xy[2];
            mObjPoint2dC(n, 0).getPoint2d(xy, nullptr);
            // The 2D point is lifted to z = 0 before the matrix is applied. With kFullSketch's
            // matrix, (2, 0) becomes (2 + 1, 0 + 2, 0 + 3) = (3, 2, 3).
            double p[3] = {xy[0], xy[1], 0.0};
            applyMatrix4x4(matrix, p, p);
            out.push_back(point3dS{p[0], p[1], p[2]});
        }
        return false;
    });
    return out;
}

// A sketch with every kind of content the operations touch.
const char* const kFullSketch =
    "SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } "
    "SKETCHON { FACE { NAME { \"E1\" } POINT3D { 1 2 3 } VEC3D { 0 0 1 } } } "
    "CENTER { POINT { 1 0 } POINT { 1 2 } } "
    "LOOP { LINE { POINT { 0 0 } POINT { 2 0 } } ARC { POINT { 2 0 } POINT { 1 1 } POINT { 0 0 } } } "
    "LOOP { CIRCLE { POINT { 1 1 } RAD { 1 } } } "
    "SKETCHSHAPECOL { LINE { POINT { 1 1 } POINT { 2 3 } } } }";

}  // namespace

TEST(SketchViews, ScaleMovesOriginShapesCentreLineAndFacePointButNoDirection) {
    metaObjectC tree = parsed(kFullSketch);
    // Scaling by 2 doubles each 2D point, the circle radius, the translation row of MAT (1 2 3 to
    // 2 4 6) and the face point. The face direction stays (0 0 1), as the expected text shows.
    EXPECT_EQ(m3dSketchC(tree.getTreePtr(), 0).scale(2.0), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1 } "
              "SKETCHON { FACE { NAME { \"E1\" } POINT3D { 2 4 6 } VEC3D { 0 0 1 } } } "
              "CENTER { POINT { 2 0 } POINT { 2 4 } } "
              "LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } ARC { POINT { 4 0 } POINT { 2 2 } POINT { 0 0 } } } "
              "LOOP { CIRCLE { POINT { 2 2 } RAD { 2 } } } "
              "SKETCHSHAPECOL { LINE { POINT { 2 2 } POINT { 4 6 } } } }");

    // A bare sketch gains the identity placement and an empty reference.
    metaObjectC bare = parsed("SKETCH");
    m3dSketchC(bare.getTreePtr(), 0).scale(2.0);
    EXPECT_EQ(textOf(bare.getTreePtr()), "SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } SKETCHON }");
}

TEST(SketchViews, ReachedThroughTheRegistryOrItsItemsASketchScalesOnce) {
    // A plain geometric view and the part's items reach the sketch's own
    // operations, and the sketch's annotation sets are scaled with it, once.
    const char* const text =
        "ITEMS { SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1 } LOOP { LINE { POINT { 1 0 } POINT { 0 1 } } } "
        "ANNOTATIONSETS { ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 1 2 3 } } } } } }";
    // SKETCHON comes last because the source had none and scaling adds it. The translation goes
    // from 1 1 1 to 3 3 3 and the annotation point from 1 2 3 to 3 6 9, so each is scaled once.
    const char* const scaled =
        "SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 3 3 3 1 } LOOP { LINE { POINT { 3 0 } POINT { 0 3 } } } "
        "ANNOTATIONSETS { ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 3 6 9 } } } } SKETCHON }";
    // Way 0 asks the sketch view and way 1 the geometric base view. Way 2 scales the whole items
    // list; its answer is not taken, so result keeps its initial 1.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        metaObjectC tree = parsed(text);
        metaTreePtrT sketch = tree.getChildAt(0);
        int result = 1;
        if (way == 0) result = m3dSketchC(sketch, 0).scale(3.0);
        if (way == 1) result = m3dGeomOpBaseC(sketch, 0).scale(3.0);
        if (way == 2) m3dPartItemsC(tree.getTreePtr(), 0).scale(3.0);
        EXPECT_EQ(result, 1);
        // All three ways must give the same text, so scaling through the items must not scale the
        // sketch a second time.
        EXPECT_EQ(textOf(sketch), scaled);
    }
}

TEST(SketchViews, AMirroringTransformKeepsTheFrameRightHandedAndEveryShapePointWhereTPutsIt) {
    // The plain case: identity placement and diag(1, 1, -1, 1).
    {
        metaObjectC tree = parsed("SKETCH { CENTER { POINT { 0 1 } POINT { 2 3 } } LOOP { LINE { POINT { 1 2 } POINT { 3 4 } } } }");
        const double mirrorZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
        m3dSketchC sketch(tree.getTreePtr(), 0);
        EXPECT_EQ(sketch.transform(mirrorZ), 1);
        double m[16];
        sketch.getMatrix(m);
        const double expected[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
        expectMatrix(m, expected);
        point2dS s, e;
        ASSERT_EQ(sketch.getCenterLinePoints(s, e), 1);
        EXPECT_EQ(s.y, -1.0);
        EXPECT_EQ(e.y, -3.0);
        m3dLineC line(sketch.getLoop(0).getChildAt(0), 0);
        EXPECT_EQ(line.getStartPoint().y, -2.0);
        EXPECT_EQ(line.getEndPoint().y, -4.0);
        // The transform adds MAT, SKETCHON and SKETCHSHAPECOL to a sketch that had only CENTER and
        // LOOP.
        EXPECT_EQ(childKeys(tree), "CENTER LOOP MAT SKETCHON SKETCHSHAPECOL");
    }

    // A turned and moved sketch under a mirror with translation: each point
    // of the loops, the shape collection and the centre line ends at its old
    // part-space position times T.
    const double c = std::cos(0.5), s = std::sin(0.5);
    // A turn of 0.5 radians about z with translation (1, 2, 3), in the element order MAT uses.
    const double turned[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // A mirror in x followed by a move of 5 along x, so each x goes to 5 - x.
    const double mirrorX[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    metaObjectC tree = parsed(kFullSketch);
    m3dSketchC sketch(tree.getTreePtr(), 0);
    // The placement is set before sampling, so the points in `before` are in the turned frame.
    sketch.setMatrix(turned);
    std::vector<point3dS> before = partSpacePoints(tree.getTreePtr(), turned);
    sketch.transform(mirrorX);
    double after[16];
    sketch.getMatrix(after);
    // The new frame must be right-handed even though mirrorX has determinant -1.
    EXPECT_GT(matrixHandedness(after), 0.0);
    // The points are read again with the new frame. Their POINT nodes come in the same order, so
    // the i-th point before and after belong to the same node; the size check guards this.
    std::vector<point3dS> moved = partSpacePoints(tree.getTreePtr(), after);
    ASSERT_EQ(moved.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        double p[3] = {before[i].x, before[i].y, before[i].z};
        applyMatrix4x4(mirrorX, p, p);
        EXPECT_NEAR(moved[i].x, p[0], 1e-12) << i;
        EXPECT_NEAR(moved[i].y, p[1], 1e-12) << i;
        EXPECT_NEAR(moved[i].z, p[2], 1e-12) << i;
    }
    // The face reference moves as a point and turns as a direction.
    point3dS facePoint = sketch.getSketchOn().getFacePoint(), faceDirection = sketch.getSketchOn().getFaceDirection();
    // The face point (1, 2, 3) under x to 5 - x becomes (4, 2, 3). The direction (0, 0, 1) is
    // unchanged by the mirror and takes no translation.
    EXPECT_EQ(facePoint.x, 4.0);
    EXPECT_EQ(facePoint.y, 2.0);
    EXPECT_EQ(faceDirection.x, 0.0);
    EXPECT_EQ(faceDirection.z, 1.0);
}

TEST(SketchViews, ARotationMovesOnlyThePlacementAndTheSketchBaseNeverTheLoops) {
    const double c = std::cos(1.0), s = std::sin(1.0);
    // A turn of 1 radian about y with translation 7 along y. Its determinant is +1, so there is no
    // mirror.
    const double rotation[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 7, 0, 1};
    metaObjectC tree = parsed(kFullSketch);
    // In kFullSketch the children CENTER, both LOOPs and SKETCHSHAPECOL follow MAT and SKETCHON.
    // Their text must not change under a proper rotation.
    std::string loops = textOf(tree.getChildAt(3)) + textOf(tree.getChildAt(4)) + textOf(tree.getChildAt(5)) +
                        textOf(tree.getChildAt(2));
    m3dSketchC(tree.getTreePtr(), 0).transform(rotation);
    EXPECT_EQ(textOf(tree.getChildAt(3)) + textOf(tree.getChildAt(4)) + textOf(tree.getChildAt(5)) +
                  textOf(tree.getChildAt(2)),
              loops);

    // The sketch base alone moves the frame and, under a mirror, the centre
    // line; the loops keep their coordinates.
    metaObjectC other = parsed("SKETCH { CENTER { POINT { 0 1 } POINT { 0 2 } } LOOP { LINE { POINT { 1 2 } POINT { 3 4 } } } }");
    const double mirrorZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    // The sketch base view flips the centre line's y (1, 2 to -1, -2) but leaves the loop. It adds
    // MAT but no SKETCHON, as the keys below show.
    m3dSketchBaseC(other.getTreePtr(), 0).transform(mirrorZ);
    EXPECT_EQ(textOf(other.getChildAt(1)), "LOOP { LINE { POINT { 1 2 } POINT { 3 4 } } }");
    EXPECT_EQ(textOf(other.getChildAt(0)), "CENTER { POINT { 0 -1 } POINT { 0 -2 } }");
    EXPECT_EQ(childKeys(other), "CENTER LOOP MAT");
}

TEST(SketchViews, TheReferenceIsThePlaneNameElseTheFaceFeature) {
    struct caseS {
        const char* text;
        const char* used;  // nullptr: nothing reported
    };
    // A plane name wins over a face name when both exist. Without a face, or without SKETCHON,
    // nothing is reported, yet the answer is still 1.
    const caseS cases[] = {
        {"SKETCH { SKETCHON { FACE { NAME { \"E1\" } } PLANE { \"P1\" } } }", "P1"},
        {"SKETCH { SKETCHON { FACE { NAME { \"E1\" } } } }", "E1"},
        {"SKETCH { SKETCHON }", nullptr},
        {"SKETCH", nullptr},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        // Through the plain feature view: the registered sketch class answers.
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        m3dNameListT names;
        EXPECT_EQ(feature.getUsedFeatures(names), 1);
        if (c.used) {
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].toStdString(), c.used);
        } else {
            EXPECT_EQ(names.size(), 0u);
        }
        // Even the bare "SKETCH" has a SKETCHON after the question, so asking for used features
        // adds one.
        EXPECT_TRUE(metaObjectC(tree.getTreePtr(), 0).hasChild(str("SKETCHON")));
    }
}

TEST(SketchViews, RenamingChangesOnlyAnExactPlaneReferenceAndAPlaneNameReplacesAFace) {
    metaObjectC onPlane = parsed("SKETCH { SKETCHON { PLANE { \"Plane1\" } } }");
    m3dFeatGenC feature(onPlane.getTreePtr(), 0);
    // Names match case-sensitively: "plane1" does not match "Plane1", so the answer is 0 and the
    // plane keeps its name.
    EXPECT_EQ(feature.renameReference(str("plane1"), str("X")), 0);
    EXPECT_EQ(feature.renameReference(str("Plane1"), str("Plane2")), 1);
    EXPECT_EQ(m3dSketchC(onPlane.getTreePtr(), 0).getSketchOn().getPlaneName().toStdString(), "Plane2");

    metaObjectC onFace = parsed("SKETCH { SKETCHON { FACE { NAME { \"E1\" } POINT3D { 1 2 3 } } } }");
    m3dSketchC sketch(onFace.getTreePtr(), 0);
    // A face reference is not renamed: the answer is 0 and the text is unchanged. The plane name
    // reads empty while only a face is present.
    EXPECT_EQ(sketch.renameReference(str("E1"), str("E2")), 0);
    EXPECT_EQ(textOf(onFace.getTreePtr()), "SKETCH { SKETCHON { FACE { NAME { \"E1\" } POINT3D { 1 2 3 } } } }");
    EXPECT_EQ(sketch.getSketchOn().getPlaneName().toStdString(), "");

    sketch.getSketchOn().setPlaneName(str("P9"));
    // Setting a plane name replaces the whole FACE, with its name and point, by a PLANE.
    EXPECT_EQ(textOf(onFace.getTreePtr()), "SKETCH { SKETCHON { PLANE { \"P9\" } } }");
    // An empty view is left alone.
    m3dSketchOnC().setPlaneName(str("P9"));
}

TEST(SketchViews, TheUsingBodyIsTheOneItemOfTheItemsListThatNamesTheSketch) {
    // In ITEMS, S1 is used by one BASE that a FEATPATTERN names, S2 by two cuts and S3 by nothing.
    // HISTORY holds a second S1 that lies outside ITEMS.
    metaObjectC tree = parsed(
        "PART { ITEMS { SKETCH { NAME { \"S1\" } } BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } } "
        "FEATPATTERN { FPBASEFEAT { NAME { \"B1\" } } } "
        "SKETCH { NAME { \"S2\" } } CUT { NAME { \"C1\" } USED { \"S2\" } } CUT { NAME { \"C2\" } USED { \"S2\" } } "
        "SKETCH { NAME { \"S3\" } } } HISTORY { SKETCH { NAME { \"S1\" } } } }");
    metaObjectC items(tree.getChildAt(0), 0);
    m3dSketchC once(items.getChildAt(0), 0), twice(items.getChildAt(3), 0), unused(items.getChildAt(6), 0);
    m3dSketchC outside(metaObjectC(tree.getChildAt(1), 0).getChildAt(0), 0);
    // S1 has exactly one user, B1, and because a pattern names B1 the using body counts as
    // patterned.
    EXPECT_EQ(getUsingBodyFeature(once).getTreePtr(), items.getChildAt(1));
    EXPECT_EQ(isUsingBodyPatterned(once), 1);
    // S2 has two users, so no single using body is answered.
    EXPECT_FALSE(getUsingBodyFeature(twice).isValid());
    EXPECT_FALSE(getUsingBodyFeature(unused).isValid());
    EXPECT_EQ(isUsingBodyPatterned(unused), 0);
    // The S1 inside HISTORY finds no user even though B1 names "S1", because it is not an item of
    // the items list.
    EXPECT_FALSE(getUsingBodyFeature(outside).isValid());
}
