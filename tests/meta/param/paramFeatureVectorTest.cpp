// Feature vectors and their descriptors: elements by position and by name,
// the invariance flags, appends and the scale.
#include <gtest/gtest.h>

#include "paramTestHelpers.h"

using namespace paramtest;

namespace {

const char* const kShaft =
    "PDOC { PFEATVECDESCS { PFEATVECDESC { TYPE { \"shaft\" }"
    " PFEATELDESCSD { PFEATVECDDESC { NAME { \"d\" } } NOTE PFEATVECDDESC { NAME { \"n\" } SCALEINV { 1 } }"
    " PFEATVECDDESC { NAME { \"d\" } SCALEINV { 1 } } }"
    " PFEATELDESCSL { NOTE { \"x\" } \"count\" } PFEATELDESCSS { \"thread\" }"
    " PFEATELDESCSV2 { PFEAETVECV2DESC { NAME { \"tip\" } SCALEINV { 0.9 } ROTINV { 2.1 } TRANSINV { 1 } } } } }"
    " PFEATVECS { PFEATVEC { TYPE { \"shaft\" } PDELS { 4 6 } PLELS { 3 } PSELS { \"x\" }"
    " PV3ELS { POINT3D { 1 2 2 } POINT { 9 9 9 } POINT3D { 5 5 } } } }"
    " PFEATIS { PFEATI { PFEATUREVECTORREF { 0 } } PFEATI { PFEATUREVECTORREF { 1 } } PFEATI } } ";

}  // namespace

TEST(ParamDescriptors, NamesAndFlagsByPositionAndByName) {
    metaObjectC tree = parsed(kShaft);
    m3dParamFeatureVectorDescC desc = m3dParamDocumentC(tree.getTreePtr(), 0).getFeatureVectorDesc(0);
    // The keyed lists skip the foreign child, the string lists count it.
    EXPECT_EQ(desc.getDoubleElementDescCount(), 3);
    // Position 1 is the "n" entry, so the NOTE child between the first two entries takes no
    // position, and the count of 3 above leaves it out too.
    EXPECT_EQ(desc.getDoubleElementName(1).toStdString(), "n");
    // Two entries are named "d"; the lookup answers the first, position 0, not position 2.
    EXPECT_EQ(desc.getDoubleElementIndex(str("d")), 0);
    // Names compare exactly, so "D" matches neither "d" entry, and a miss reads -1.
    EXPECT_EQ(desc.getDoubleElementIndex(str("D")), -1);
    // The long list counts 2 because its NOTE child is counted along with the string "count".
    EXPECT_EQ(desc.getLongElementDescCount(), 2);
    // The NOTE holds position 0, so "count" sits at position 1.
    EXPECT_EQ(desc.getLongElementIndex(str("count")), 1);
    EXPECT_EQ(desc.getStringElementName(0).toStdString(), "thread");
    // Position 5 lies past the single string entry and reads as an empty string.
    EXPECT_EQ(desc.getStringElementName(5).toStdString(), "");

    // Flags truncate toward zero; a missing one reads 0.
    EXPECT_EQ(desc.getDoubleElementScaleInv(0), 0);
    // "n" carries SCALEINV 1; the unknown name "zz" reads 0, the same as a missing flag.
    EXPECT_EQ(desc.getDoubleElementScaleInv(str("n")), 1);
    EXPECT_EQ(desc.getDoubleElementScaleInv(str("zz")), 0);
    // The SCALEINV of "tip" is stored as 0.9, which truncates to 0.
    EXPECT_EQ(desc.getVector2dElementScaleInv(0), 0);
    // ROTINV 2.1 truncates to 2.
    EXPECT_EQ(desc.getVector2dElementRotInv(str("tip")), 2);
    EXPECT_EQ(desc.getVector2dElementTransInv(0), 1);
    // kShaft has no V3 descriptor list at all, so position 0 reads 0.
    EXPECT_EQ(desc.getVector3dElementScaleInv(0), 0);

    // A setter by a name no entry has changes nothing.
    const std::string before = textOf(tree.getTreePtr());
    // A setter returns 1 even when no entry is named "nope" or sits at position 7; only the text
    // comparison below shows that no node changed.
    EXPECT_EQ(desc.setVector2dElementTransInv(str("nope"), 1), 1);
    EXPECT_EQ(desc.setDoubleElementScaleInv(7, 1), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
    // A name that exists does write: the rotation flag of "tip" becomes 0 and reads back as 0 by
    // position.
    EXPECT_EQ(desc.setVector2dElementRotInv(str("tip"), 0), 1);
    EXPECT_EQ(desc.getVector2dElementRotInv(0), 0);

    // A descriptor is no geometry.
    EXPECT_EQ(desc.scale(2), 1);
    // Wrapping the descriptor's node as a plain entity gives the same return of 1.
    EXPECT_EQ(m3dParamEntityC(desc.getTreePtr(), 0).scale(2), 1);
}

// Starting from a bare PFEATVECDESC, each add creates its list on first use, so the lists appear
// in the order of the add calls.
TEST(ParamDescriptors, NewEntriesWriteTheirFieldsInArgumentOrder) {
    metaObjectC tree = parsed("PFEATVECDESC");
    m3dParamFeatureVectorDescC desc(tree.getTreePtr(), 0);
    // The three numbers become SCALEINV, TRANSINV and ROTINV in that order: (0, 1, 0) gives
    // TRANSINV 1, as the expected text shows.
    EXPECT_EQ(desc.addVector3dElementDesc(str("axis"), 0, 1, 0), 1);
    EXPECT_EQ(desc.addVector2dElementDesc(str("tip"), 1, 0, 1), 1);
    EXPECT_EQ(desc.addDoubleElementDesc(str("d"), 1), 1);
    // Long and string entries are written as a bare quoted name, with no NAME wrapper and no
    // flags.
    EXPECT_EQ(desc.addLongElementDesc(str("n")), 1);
    EXPECT_EQ(desc.addStringElementDesc(str("s")), 1);
    // Each list node appears once, in creation order: V3, V2, D, L, S.
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "PFEATVECDESC { PFEATELDESCSV3 { PFEAETVECV3DESC { NAME { \"axis\" } SCALEINV { 0 } TRANSINV { 1 } "
              "ROTINV { 0 } } } PFEATELDESCSV2 { PFEAETVECV2DESC { NAME { \"tip\" } SCALEINV { 1 } TRANSINV { 0 } "
              "ROTINV { 1 } } } PFEATELDESCSD { PFEATVECDDESC { NAME { \"d\" } SCALEINV { 1 } } } "
              "PFEATELDESCSL { \"n\" } PFEATELDESCSS { \"s\" } }");
}

TEST(ParamFeatureVectors, ElementsByPositionAndByNameThroughTheDescriptor) {
    metaObjectC tree = parsed(kShaft);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamFeatureVectorC vector = document.getFeatureVector(0);
    // The vector resolves to the very descriptor node, position 0 of PFEATVECDESCS, and not to a
    // copy of it.
    EXPECT_EQ(vector.getDescriptor().getTreePtr(), element(tree, "PFEATVECDESCS", 0));
    // "n" is descriptor position 1, so it reads PDELS value 1, which is 6.
    EXPECT_EQ(vector.getDouble(str("n")), 6.0);
    // Unknown names and positions past the end of PDELS both read 0.0.
    EXPECT_EQ(vector.getDouble(str("zz")), 0.0);
    EXPECT_EQ(vector.getDouble(7), 0.0);
    EXPECT_EQ(vector.getDoubleName(1).toStdString(), "n");
    EXPECT_EQ(vector.getLong(0), 3);
    EXPECT_EQ(vector.getLong(str("count")), 0);  // position 1 holds no long
    // "thread" is string position 0, and the vector stores "x" there.
    EXPECT_EQ(vector.getString(str("thread")).toStdString(), "x");

    // Only "POINT3D" children are 3D elements; one without three numbers
    // reads as the origin.
    EXPECT_EQ(vector.getVector3dCount(), 2);
    double p[3];
    // Position 1 is POINT3D { 5 5 }, which has only two numbers, so all three values read 0 rather
    // than 5, 5, 0.
    vector.getVector3d(1, p);
    EXPECT_EQ(valuesT(p, p + 3), (valuesT{0, 0, 0}));
    vector.getVector3d(0, p);
    EXPECT_EQ(p[2], 2.0);

    // Without a descriptor there are no names and no flags.
    metaObjectC loose = parsed("PFEATVEC { TYPE { \"shaft\" } PDELS { 1 } }");
    // The vector node stands alone, outside any document, so no descriptor can be found for it.
    m3dParamFeatureVectorC alone(loose.getTreePtr(), 0);
    EXPECT_EQ(alone.getDoubleIndex(str("d")), -1);
    EXPECT_EQ(alone.getDoubleName(0).toStdString(), "");
}

TEST(ParamFeatureVectors, ScaleFollowsTheScaleFlagsAndLeavesLongsAndStrings) {
    metaObjectC tree = parsed(kShaft);
    m3dParamFeatureVectorC vector = m3dParamDocumentC(tree.getTreePtr(), 0).getFeatureVector(0);
    // In the expected text, 4 becomes 2 because position 0 ("d") has no SCALEINV, and 6 stays
    // because "n" has SCALEINV 1. Longs, strings and the POINT are untouched, the two-number
    // POINT3D is rewritten as the origin, and an empty PV2ELS is added.
    EXPECT_EQ(vector.scale(0.5), 1);
    metaTreePtrT node = vector.getTreePtr();
    EXPECT_EQ(textOf(node),
              "PFEATVEC { TYPE { \"shaft\" } PDELS { 2 6 } PLELS { 3 } PSELS { \"x\" } "
              "PV3ELS { POINT3D { 0.5 1 1 } POINT { 9 9 9 } POINT3D { 0 0 0 } } PV2ELS }");

    // transform leaves the vector alone.
    const std::string before = textOf(node);
    // A quarter turn about Z and a move by (5, 5, 5), with the translation in elements 12 to 14.
    const double move[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1};
    // The call returns 1, yet the comparison below shows the text is unchanged.
    EXPECT_EQ(vector.transform(move), 1);
    EXPECT_EQ(textOf(node), before);
}

TEST(ParamFeatureVectors, AppendsAndTheFeatureInstancesOfAVector) {
    metaObjectC tree = parsed(kShaft);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamFeatureVectorC vector = document.getFeatureVector(0);
    // Each add returns 1 and appends to its list; PV2ELS does not exist until addVector2d creates
    // it.
    EXPECT_EQ(vector.addDouble(1.5), 1);
    EXPECT_EQ(vector.addLong(-4), 1);
    EXPECT_EQ(vector.addString(str("y")), 1);
    EXPECT_EQ(vector.addVector2d(1, 2), 1);
    EXPECT_EQ(vector.addVector3d(7, 8, 9), 1);
    // PDELS held two values, so the new double is position 2; the new long and the new string each
    // land at position 1.
    EXPECT_EQ(vector.getDouble(2), 1.5);
    EXPECT_EQ(vector.getLong(1), -4);
    EXPECT_EQ(vector.getString(1).toStdString(), "y");
    // The count is the two old POINT3D children plus the new one; the POINT between them is still
    // not counted.
    EXPECT_EQ(vector.getVector3dCount(), 3);
    double p[3];
    vector.getVector3d(2, p);
    EXPECT_EQ(valuesT(p, p + 3), (valuesT{7, 8, 9}));
    vector.getVector2d(0, p);
    EXPECT_EQ(valuesT(p, p + 2), (valuesT{1, 2}));

    // By node: the instance without a reference reads position 0 too; a
    // copy of the vector has none.
    m3dParamFeatureInstanceListT users = vector.getFeatureInstances();
    // Instance 0 refers to vector 0 and instance 2 has no reference, so both match; instance 1
    // refers to vector 1 and does not.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].getTreePtr(), element(tree, "PFEATIS", 0));
    EXPECT_EQ(users[1].getTreePtr(), element(tree, "PFEATIS", 2));
    // The copy has the same content but is a different node, so no instance matches it.
    metaObjectC copy(vector.copyNode(1), 1);
    EXPECT_EQ(m3dParamFeatureVectorC(copy.getTreePtr(), 0).getFeatureInstances().size(), 0u);
}

TEST(ParamPointLists, AppendCountAndWriteByPosition) {
    // A foreign child X and a three-number POINT are in the list; only POINT children count, which
    // gives 2.
    metaObjectC tree = parsed("PV2ELS { POINT { 1 2 3 } X POINT { 4 5 } }");
    metaObjListPoint2dContainerC points(tree.getTreePtr(), 0);
    EXPECT_EQ(points.getPointCount(), 2);
    points.setPoint(0, 7, 8);   // rebuilt as two numbers
    points.setPoint(5, 1, 1);   // no such point: nothing
    // setPoint2d appends a filled POINT { 9 9 } at the end.
    points.setPoint2d(9, 9);
    // appendPoint adds an empty POINT after it and returns a valid handle to that point.
    mObjPoint2dC fresh = points.appendPoint();
    EXPECT_TRUE(fresh.isValid());
    EXPECT_EQ(textOf(tree.getTreePtr()), "PV2ELS { POINT { 7 8 } X POINT { 4 5 } POINT { 9 9 } POINT }");

    metaObjectC tree3d = parsed("PV3ELS { POINT3D { 1 2 3 } }");
    metaObjListPoint3dContainerC points3d(tree3d.getTreePtr(), 0);
    // setPoint3d appends; together with appendPoint below, this brings the count to 3.
    points3d.setPoint3d(4, 5, 6);
    EXPECT_TRUE(points3d.appendPoint().isValid());
    EXPECT_EQ(points3d.getPointCount(), 3);
    EXPECT_EQ(textOf(tree3d.getTreePtr()), "PV3ELS { POINT3D { 1 2 3 } POINT3D { 4 5 6 } POINT3D }");
    // A default-constructed container has no node, so appendPoint gives an invalid handle.
    EXPECT_FALSE(metaObjListPoint3dContainerC().appendPoint().isValid());
}
