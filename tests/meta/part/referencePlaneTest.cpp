// Reference planes: the kind predicates, the offset and rotation
// definitions, and the plane's scale, transform, dependencies and renaming,
// on single planes and through a part's item list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dPlane.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

std::vector<double> matrixOf(m3dFeatGenC plane) {
    double m[16];
    plane.getMatrix(m);
    return std::vector<double>(m, m + 16);
}

std::vector<std::string> namesOf(const m3dNameListT& list) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i].toStdString());
    return out;
}

std::string typeOf(metaTreePtrT plane) { return m3dPlaneC(plane, 0).getType().toStdString(); }

// A part's items: the principal plane "Plane XY", an offset plane 5 below
// it, a plane rotated about its X axis and a sketch on it.
const char* const kItems =
    "ITEMS { "
    "PLANE { NAME { \"Plane XY\" } TYP { XY } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
    "PLANE { NAME { \"OFF\" } TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 -5 1 } "
    "PARAM { 1 5.0 \"Plane XY\" } } "
    "PLANE { NAME { \"ROT\" } TYP { ROT_TO_PLANE } MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 1 2 3 1 } "
    "PARAM { 30.0 \"Plane XY\" PA_X } } "
    "SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Plane XY\" } } } }";

}  // namespace

TEST(ReferencePlanes, TheKindOfAPlaneIsItsTypeToken) {
    struct caseS {
        const char* text;
        bool absolute, offset, rotated, basic, xy, yz, zx;
    };
    const caseS cases[] = {
        {"PLANE { TYP { XY } }", false, false, false, true, true, false, false},
        {"PLANE { TYP { YZ } }", false, false, false, true, false, true, false},
        {"PLANE { TYP { ZX } }", false, false, false, true, false, false, true},
        {"PLANE { TYP { ABS_PLANE } }", true, false, false, false, false, false, false},
        {"PLANE { TYP { OFF_TO_PLANE } }", false, true, false, false, false, false, false},
        {"PLANE { TYP { ROT_TO_PLANE } }", false, false, true, false, false, false, false},
        // Tokens are compared case-sensitively; a plane without TYP is of no kind.
        {"PLANE { TYP { xy } }", false, false, false, false, false, false, false},
        {"PLANE", false, false, false, false, false, false, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dPlaneC plane(tree.getTreePtr(), 0);
        EXPECT_EQ(plane.isAbsolute(), c.absolute);
        EXPECT_EQ(plane.isOffset(), c.offset);
        EXPECT_EQ(plane.isRotated(), c.rotated);
        EXPECT_EQ(plane.isBasic(), c.basic);
        EXPECT_EQ(plane.isPlaneXY(), c.xy);
        EXPECT_EQ(plane.isPlaneYZ(), c.yz);
        EXPECT_EQ(plane.isPlaneZX(), c.zx);
        EXPECT_TRUE(plane.isPlane());
        EXPECT_EQ(isBasicPlaneView(plane), c.basic);
        EXPECT_EQ(isOffsetPlaneView(plane), c.offset);
        // The predicates create nothing.
        EXPECT_EQ(textOf(tree.getTreePtr()), c.text);
    }
    // A node of another key is no plane, whatever its TYP says.
    metaObjectC cut = parsed("CUT { TYP { OFF_TO_PLANE } }");
    EXPECT_FALSE(m3dPlaneC(cut.getTreePtr(), 0).isPlane());
    EXPECT_FALSE(isOffsetPlaneView(m3dGeomOpBaseC(cut.getTreePtr(), 0)));
    EXPECT_FALSE(isBasicPlaneView(m3dGeomOpBaseC()));
}

TEST(ReferencePlanes, TheRotationDefinitionReadsUpToItsFirstBadChildAndIsRewrittenWhole) {
    struct caseS {
        const char* param;
        int result;
        double angle;
        const char* name;
        int axis;
    };
    const caseS cases[] = {
        {"PARAM { 30.0 \"Plane XY\" PA_X }", 1, 30.0, "Plane XY", 0},
        {"PARAM { 45 \"P\" PA_Y }", 1, 45.0, "P", 1},
        {"PARAM { 60 \"P\" PA_Z }", 1, 60.0, "P", 2},
        // Each value is kept as soon as it is read.
        {"PARAM { 30.0 \"Plane XY\" PA_Q }", 0, 30.0, "Plane XY", -7},
        {"PARAM { 30.0 \"Plane XY\" }", 0, 30.0, "Plane XY", -7},
        {"PARAM { 30.0 7 PA_X }", 0, 30.0, "unread", -7},
        {"PARAM { \"30\" \"P\" PA_X }", 0, -1.0, "unread", -7},
        {"PARAM", 0, -1.0, "unread", -7},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.param);
        metaObjectC tree = parsed(c.param);
        double angle = -1.0;
        mzComStringC name = str("unread");
        int axis = -7;
        EXPECT_EQ(m3dRotPlaneParamC(tree.getTreePtr(), 0).getRotation(angle, name, axis), c.result);
        EXPECT_EQ(angle, c.angle);
        EXPECT_EQ(name.toStdString(), c.name);
        EXPECT_EQ(axis, c.axis);
    }

    metaObjectC plane = parsed("PLANE { TYP { XY } PARAM { 1 2 3 4 } }");
    m3dFeatGenC feature(plane.getTreePtr(), 0);
    feature.setRotDefinition(15.0, str("Base"), 2);
    EXPECT_EQ(textOf(plane.getTreePtr()), "PLANE { TYP { ROT_TO_PLANE } PARAM { 15 \"Base\" PA_Z } }");
    double angle = 0;
    mzComStringC name;
    int axis = -1;
    EXPECT_EQ(feature.getRotDefinition(angle, name, axis), 1);
    EXPECT_EQ(angle, 15.0);
    EXPECT_EQ(name.toStdString(), "Base");
    EXPECT_EQ(axis, 2);

    // An axis outside 0 to 2 is written as a key node the reader refuses.
    feature.setRotDefinition(15.0, str("Base"), 3);
    metaTreePtrT third = m3dRotPlaneParamC(feature.findChild(str("PARAM")), 0).getChild(2);
    ASSERT_TRUE(third);
    EXPECT_FALSE(metaTreeHasString(third) || metaTreeHasNumber(third));
    EXPECT_EQ(feature.getRotDefinition(angle, name, axis), 0);
    // Nothing on an unbound view.
    m3dRotPlaneParamC().setRotation(1.0, str("X"), 0);
}

TEST(ReferencePlanes, AnOffsetPlaneIsScaledWithItsDistanceAndKeepsAPARAMItCannotRead) {
    metaObjectC xyTree = parsed("ITEMS");
    m3dBasicPlaneC xy(str("XY"), 0);
    ASSERT_TRUE(metaTreeAppend(xy.getTreePtr(), xyTree.getTreePtr()));
    m3dOffsetPlaneC offset(xy, str("OFF"), 1, 5.0, 1);
    ASSERT_TRUE(offset.isValid());
    // PARAM: flip as an integer, the distance as a double, the reference's
    // NAME as a string, in this order.
    metaTreePtrT param = offset.findChild(str("PARAM"));
    ASSERT_EQ(metatest::childKeys(param), "~ ~ ~");
    EXPECT_TRUE(metaTreeHasNumber(param.getFirstChild()));
    EXPECT_TRUE(metaTreeHasString(param.getFirstChild().getNext().getNext()));
    EXPECT_EQ(matrixOf(offset), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}));

    EXPECT_EQ(offset.scale(2.0), 1);
    EXPECT_EQ(textOf(offset.getTreePtr()),
              "PLANE { NAME { \"OFF\" } TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 -10 1 } "
              "PARAM { 1 10 \"Plane XY\" } }");

    struct caseS {
        const char* name;
        const char* plane;
        const char* scaled;
    };
    const caseS cases[] = {
        // Two values: no distance was read, so none is written.
        {"unreadable offset", "PLANE { TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } PARAM { 1 5 } }",
         "PLANE { TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1 } PARAM { 1 5 } }"},
        {"offset without PARAM", "PLANE { TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } }",
         "PLANE { TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1 } PARAM }"},
        // The angle of a rotated plane is no length.
        {"rotated", "PLANE { TYP { ROT_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } PARAM { 30 \"P\" PA_X } }",
         "PLANE { TYP { ROT_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1 } PARAM { 30 \"P\" PA_X } }"},
        // A missing MAT is read as the identity and written.
        {"no matrix", "PLANE { TYP { ABS_PLANE } }",
         "PLANE { TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(c.plane);
        EXPECT_EQ(m3dPlaneC(tree.getTreePtr(), 0).scale(2.0), 1);
        EXPECT_EQ(textOf(tree.getTreePtr()), c.scaled);
    }
    EXPECT_EQ(m3dPlaneC().scale(2.0), 1);
}

TEST(ReferencePlanes, APartsItemsScaleEveryPlaneThroughItsClass) {
    metaObjectC tree = parsed(kItems);
    m3dPartItemsC items(tree.getTreePtr(), 0);
    EXPECT_EQ(items.scale(3.0), 1);
    EXPECT_EQ(matrixOf(m3dFeatGenC(tree.getChildAt(0), 0))[14], 0.0);
    EXPECT_EQ(matrixOf(m3dFeatGenC(tree.getChildAt(1), 0))[14], -15.0);
    int flip = 0;
    double distance = 0;
    mzComStringC reference;
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(1), 0).getOffsetDefinition(flip, distance, reference), 1);
    EXPECT_EQ(distance, 15.0);
    std::vector<double> rotated = matrixOf(m3dFeatGenC(tree.getChildAt(2), 0));
    EXPECT_EQ((std::vector<double>(rotated.begin() + 12, rotated.begin() + 15)), (std::vector<double>{3, 6, 9}));
}

TEST(ReferencePlanes, ATransformedPlaneBecomesAbsoluteAndStaysRightHanded) {
    // A mirror in z, then a shift by (1, 2, 3).
    const double mirrorZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1};
    // A quarter turn about z, then a shift by (10, 0, 0).
    const double turnZ[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    struct caseS {
        const char* name;
        int item;
        const double* matrix;
        std::vector<double> expected;
    };
    const caseS cases[] = {
        // The mirrored frame (1,0,0; 0,1,0; 0,0,-1) gets its Y row turned
        // round: the normal points where the matrix puts it.
        {"principal plane mirrored", 0, mirrorZ, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1}},
        {"offset plane mirrored", 1, mirrorZ, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 1, 2, 8, 1}},
        {"offset plane turned", 1, turnZ, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, -5, 1}},
        {"rotated plane turned", 2, turnZ, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 8, 1, 3, 1}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(kItems);
        metaTreePtrT node = tree.getChildAt(c.item);
        metaTreePtrT paramBefore = m3dPlaneC(node, 0).findChild(str("PARAM"));
        std::string paramText = paramBefore ? textOf(paramBefore) : "";
        EXPECT_EQ(m3dPlaneC(node, 0).transform(c.matrix), 1);
        std::vector<double> m = matrixOf(m3dFeatGenC(node, 0));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-12) << "element " << i;
        EXPECT_GT(matrixHandedness(m.data()), 0.0);
        EXPECT_EQ(typeOf(node), "ABS_PLANE");
        // PARAM stays as it was.
        metaTreePtrT paramAfter = m3dPlaneC(node, 0).findChild(str("PARAM"));
        EXPECT_EQ(paramAfter ? textOf(paramAfter) : "", paramText);
    }
    // Through the item list every plane moves; an unbound view does nothing.
    metaObjectC tree = parsed(kItems);
    EXPECT_EQ(m3dPartItemsC(tree.getTreePtr(), 0).transform(mirrorZ), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(typeOf(tree.getChildAt(i)), "ABS_PLANE");
    EXPECT_EQ(m3dPlaneC().transform(turnZ), 0);
}

TEST(ReferencePlanes, APlaneUsesItsReferenceAsFarAsItsPARAMCanBeRead) {
    struct caseS {
        const char* plane;
        std::vector<std::string> used;
    };
    const caseS cases[] = {
        {"PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 \"Plane XY\" } }", {"before", "Plane XY"}},
        {"PLANE { TYP { ROT_TO_PLANE } PARAM { 30 \"Plane ZX\" PA_Y } }", {"before", "Plane ZX"}},
        // An axis token the reader refuses: the name was read before it.
        {"PLANE { TYP { ROT_TO_PLANE } PARAM { 30.0 \"Plane XY\" PA_Q } }", {"before", "Plane XY"}},
        // Two values: nothing is read, the empty name is listed.
        {"PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 } }", {"before", ""}},
        {"PLANE { TYP { XY } }", {"before"}},
        {"PLANE { TYP { ABS_PLANE } PARAM { 0 2 \"Plane XY\" } }", {"before"}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.plane);
        metaObjectC tree = parsed(c.plane);
        m3dNameListT names;
        names.pushBack(str("before"));
        // A plain feature view reaches the plane class through its key.
        EXPECT_EQ(m3dFeatGenC(tree.getTreePtr(), 0).getUsedFeatures(names), 1);
        EXPECT_EQ(namesOf(names), c.used);
    }

    // The item list finds the offset and the rotated plane (and the sketch)
    // as users of the principal plane.
    metaObjectC items = parsed(kItems);
    EXPECT_EQ(namesOf(m3dPartItemsC(items.getTreePtr(), 0).getFeaturesUsing(str("Plane XY")).value),
              (std::vector<std::string>{"OFF", "ROT", "S"}));
}

TEST(ReferencePlanes, RenamingAPlaneChangesOnlyTheReferencesToIt) {
    metaObjectC tree = parsed(kItems);
    m3dPartItemsC items(tree.getTreePtr(), 0);
    // The offset plane, the rotated plane and the sketch refer to it.
    EXPECT_EQ(items.renameReference(str("Plane XY"), str("Base")), 3);
    EXPECT_EQ(textOf(m3dPlaneC(tree.getChildAt(1), 0).findChild(str("PARAM"))), "PARAM { 1 5 \"Base\" }");
    EXPECT_EQ(textOf(m3dPlaneC(tree.getChildAt(2), 0).findChild(str("PARAM"))), "PARAM { 30 \"Base\" PA_X }");
    // Kinds, names and matrices stay.
    EXPECT_EQ(typeOf(tree.getChildAt(1)), "OFF_TO_PLANE");
    EXPECT_EQ(typeOf(tree.getChildAt(2)), "ROT_TO_PLANE");
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(0), 0).getName().toStdString(), "Plane XY");
    EXPECT_EQ(matrixOf(m3dFeatGenC(tree.getChildAt(1), 0))[14], -5.0);
    // Nothing refers to the old name any more.
    EXPECT_EQ(items.renameReference(str("Plane XY"), str("Base")), 0);

    // The whole rename: the plane's NAME and every reference.
    metaObjectC part = parsed(kItems);
    m3dPartItemsC partItems(part.getTreePtr(), 0);
    EXPECT_TRUE(partItems.renameFeature(str("Plane XY"), str("Base")));
    EXPECT_EQ(m3dFeatGenC(part.getChildAt(0), 0).getName().toStdString(), "Base");
    EXPECT_EQ(textOf(m3dPlaneC(part.getChildAt(1), 0).findChild(str("PARAM"))), "PARAM { 1 5 \"Base\" }");

    struct caseS {
        const char* name;
        const char* plane;
        int count;
        const char* renamed;
    };
    const caseS cases[] = {
        {"other reference", "PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 \"Plane YZ\" } }", 0,
         "PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 \"Plane YZ\" } }"},
        // Case matters.
        {"other case", "PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 \"plane xy\" } }", 0,
         "PLANE { TYP { OFF_TO_PLANE } PARAM { 0 2 \"plane xy\" } }"},
        // The history of the plane is renamed too.
        {"history", "PLANE { TYP { XY } HISTORY { SKETCH { SKETCHON { PLANE { \"Plane XY\" } } } } }", 1,
         "PLANE { TYP { XY } HISTORY { SKETCH { SKETCHON { PLANE { \"Base\" } } } } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC plane = parsed(c.plane);
        EXPECT_EQ(m3dPlaneC(plane.getTreePtr(), 0).renameReference(str("Plane XY"), str("Base")), c.count);
        EXPECT_EQ(textOf(plane.getTreePtr()), c.renamed);
    }

    // A rotated plane whose axis token cannot be read still has its
    // reference renamed; the axis is written as no axis, not as one nobody
    // gave.
    metaObjectC odd = parsed("PLANE { TYP { ROT_TO_PLANE } PARAM { 30 \"Plane XY\" PA_Q } }");
    m3dPlaneC oddPlane(odd.getTreePtr(), 0);
    EXPECT_EQ(oddPlane.renameReference(str("Plane XY"), str("Base")), 1);
    double angle = 0;
    mzComStringC name;
    int axis = -7;
    EXPECT_EQ(oddPlane.getRotDefinition(angle, name, axis), 0);
    EXPECT_EQ(angle, 30.0);
    EXPECT_EQ(name.toStdString(), "Base");
    EXPECT_EQ(axis, -7);
}
