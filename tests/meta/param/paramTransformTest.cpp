// Scale and transform of a parametric document's instances: locations and
// feature vectors are copied on write, instances shared with other model
// instances too, and nothing that was there before is removed.
#include <gtest/gtest.h>

#include "paramTestHelpers.h"

using namespace paramtest;
using metatest::expectNear;

namespace {

// A translation by 5 along z, held in elements 12 to 14 as in the turn matrix below.
const double kUp5[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
// Applying this matrix must add no copies and change no reference.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Root's model instances 0 and 1 and Other's model instance 2 all use
// feature instance 0 of the feature "F".
const char* const kShared =
    "PDOC { PDOCPREFS { ROOTMODEL { \"Root\" } }"
    " PMODELS { PMODEL { NAME { \"Root\" } PMODELIREFS { 0 1 } } PMODEL { NAME { \"Other\" } PMODELIREFS { 2 } } }"
    " PMODELIS { PMODELI { PFEATIREFS { 0 } } PMODELI { PFEATIREFS { 0 } } PMODELI { PFEATIREFS { 0 } } }"
    " PFEATS { PFEAT { NAME { \"F\" } PFEATIREFS { 0 } } }"
    " PFEATIS { PFEATI { PFEATUREREF { 0 } PLOCATIONREF { 0 } PFEATUREVECTORREF { 0 } } }"
    " PLOCS { PLOC { TYPE { 0 } PLOCVALS { 1 0 0 90 0 0 } } }"
    " PFEATVECS { PFEATVEC { TYPE { \"v\" } PDELS { 4 } PV2ELS { POINT { 1 0 } } PV3ELS { POINT3D { 1 0 0 } } } }"
    " PFEATVECDESCS { PFEATVECDESC { TYPE { \"v\" }"
    " PFEATELDESCSV3 { PFEAETVECV3DESC { NAME { \"dir\" } TRANSINV { 1 } } } } } }";

// Reads the numbers under the child with the key, in the element at the position of the named
// list.
valuesT refsOf(const metaObjectC& tree, const char* list, int position, const char* key) {
    return valuesOf(metaObjectC(element(tree, list, position), 0).findChild(str(key)));
}

// Counts the children of the named document list, such as the feature instances in PFEATIS.
int countOf(const metaObjectC& tree, const char* list) { return metaObjectC(at(tree, {list}), 0).getChildCount(); }

}  // namespace

TEST(ParamTransform, TheRootModelsInstancesMoveAndShareOneMovedCopy) {
    metaObjectC tree = parsed(kShared);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // The text of the originals and the count of nodes outside the tree are saved here. They show
    // after the transform that nothing was rewritten in place and nothing was leaked.
    const std::string location0 = textOf(element(tree, "PLOCS", 0));
    const std::string instance0 = textOf(element(tree, "PFEATIS", 0));
    const int unowned = nodesOutside(tree);

    // Only Root's model instances, 0 and 1, are transformed. Other's instance 2 keeps using the
    // unmoved feature instance 0.
    EXPECT_EQ(document.transform(kUp5), 1);

    // One copy of feature instance 0 is appended at index 1, and both of Root's instances point to
    // it. Instance 2 keeps 0, and the feature "F" lists both 0 and 1.
    EXPECT_EQ(countOf(tree, "PFEATIS"), 2);
    EXPECT_EQ(refsOf(tree, "PMODELIS", 0, "PFEATIREFS"), (valuesT{1}));
    EXPECT_EQ(refsOf(tree, "PMODELIS", 1, "PFEATIREFS"), (valuesT{1}));
    EXPECT_EQ(refsOf(tree, "PMODELIS", 2, "PFEATIREFS"), (valuesT{0}));
    EXPECT_EQ(refsOf(tree, "PFEATS", 0, "PFEATIREFS"), (valuesT{0, 1}));

    // The location is copied to index 1 with TYPE 0 kept. Its z entry is moved by 5: {1 0 0 90 0
    // 0} becomes {1 0 5 90 0 0}, and the angles are untouched.
    ASSERT_EQ(countOf(tree, "PLOCS"), 2);
    m3dParamLocationC moved = document.getLocation(1);
    EXPECT_EQ(moved.getType(), 0);
    expectNear(valuesOf(moved.findChild(str("PLOCVALS"))), {1, 0, 5, 90, 0, 0}, 1e-9);
    m3dParamFeatureInstanceC copy = document.getFeatureInstance(1);
    EXPECT_EQ(copy.getLocationRef(), 1);
    // The vector's values come out equal (the 3D element ignores the
    // translation), so the vector is shared.
    EXPECT_EQ(countOf(tree, "PFEATVECS"), 1);
    EXPECT_EQ(copy.getFeatureVectorRef(), 0);

    // The originals are unchanged: both location 0 and feature instance 0 are copied on write.
    EXPECT_EQ(textOf(element(tree, "PLOCS", 0)), location0);
    EXPECT_EQ(textOf(element(tree, "PFEATIS", 0)), instance0);
    // The second instance's copy was dropped again.
    EXPECT_EQ(nodesOutside(tree), unowned);
}

TEST(ParamTransform, VectorElementsFollowTheirRotationAndTranslationFlags) {
    metaObjectC tree = parsed(
        "PDOC { PDOCPREFS { ROOTMODEL { \"R\" } } PMODELS { PMODEL { NAME { \"R\" } PMODELIREFS { 0 } } }"
        " PMODELIS { PMODELI { PFEATIREFS { 0 } } } PFEATS { PFEAT { PFEATIREFS { 0 } } }"
        " PFEATIS { PFEATI { PFEATUREREF { 0 } PLOCATIONREF { 0 } PFEATUREVECTORREF { 0 } } }"
        " PLOCS { PLOC { TYPE { 2 } PLOCVALS { 0 0 0 } } }"
        " PFEATVECS { PFEATVEC { TYPE { \"w\" } PDELS { 3 } PV2ELS { POINT { 1 2 } }"
        " PV3ELS { POINT3D { 0 1 0 } POINT3D { 0 1 0 } } } }"
        " PFEATVECDESCS { PFEATVECDESC { TYPE { \"w\" } PFEATELDESCSV3 { PFEAETVECV3DESC { TRANSINV { 1 } }"
        " PFEAETVECV3DESC { ROTINV { 1 } } } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // A turn about X by 90 degrees, then the translation (10, 20, 30).
    const double turnAndMove[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 10, 20, 30, 1};
    // The vector is copied to index 1. The 2D point (1, 2) becomes (11, 20). The TRANSINV element
    // (0, 1, 0) is only turned, to (0, 0, 1). The ROTINV element (0, 1, 0) is only moved, to (10,
    // 21, 30). PDELS 3 has no descriptor here and stays 3.
    EXPECT_EQ(document.transform(turnAndMove), 1);

    ASSERT_EQ(countOf(tree, "PFEATVECS"), 2);
    EXPECT_EQ(document.getFeatureInstance(1).getFeatureVectorRef(), 1);
    EXPECT_EQ(textOf(element(tree, "PFEATVECS", 1)),
              "PFEATVEC { TYPE { \"w\" } PDELS { 3 } PV2ELS { POINT { 11 20 } } "
              "PV3ELS { POINT3D { 0 0 1 } POINT3D { 10 21 30 } } }");
    // A TYPE 2 location keeps no rotation: the new one holds the position.
    expectNear(valuesOf(document.getLocation(1).findChild(str("PLOCVALS"))), {10, 20, 30});
}

TEST(ParamTransform, TheIdentityAddsNothingAndAMissingRootChangesNothing) {
    metaObjectC tree = parsed(kShared);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // The identity leaves every value equal, so no instance, location or vector is copied and the
    // references stay as they were.
    EXPECT_EQ(document.transform(kIdentity), 1);
    EXPECT_EQ(countOf(tree, "PFEATIS"), 1);
    EXPECT_EQ(countOf(tree, "PLOCS"), 1);
    EXPECT_EQ(countOf(tree, "PFEATVECS"), 1);
    EXPECT_EQ(refsOf(tree, "PMODELIS", 0, "PFEATIREFS"), (valuesT{0}));
    EXPECT_EQ(refsOf(tree, "PFEATS", 0, "PFEATIREFS"), (valuesT{0}));

    // Setting ROOTMODEL to "root" names neither "Root" nor "Other". The transform then still
    // returns 1 but leaves the whole text unchanged.
    metaObjStrC(at(tree, {"PDOCPREFS", "ROOTMODEL"}), 0).set(str("root"));
    const std::string before = textOf(tree.getTreePtr());
    EXPECT_EQ(document.transform(kUp5), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
}

TEST(ParamTransform, AModelsScaleMovesOnlyTheTranslationOfANewLocation) {
    metaObjectC tree = parsed(
        "PDOC { PMODELS { PMODEL { PMODELIREFS { 0 } } } PMODELIS { PMODELI { PFEATIREFS { 0 } } }"
        " PFEATS { PFEAT { PFEATIREFS { 0 } } }"
        " PFEATIS { PFEATI { PFEATUREREF { 0 } PLOCATIONREF { 0 } PFEATUREVECTORREF { 0 } } }"
        " PLOCS { PLOC { TYPE { 0 } PLOCVALS { 2 0 0 30 0 0 } } }"
        " PFEATVECS { PFEATVEC { TYPE { \"free\" } PDELS { 5 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // The scale is applied through the model's own view, so no ROOTMODEL is needed in this tree.
    EXPECT_EQ(document.getModel(0).scale(2), 1);

    // The model instance now uses a new feature instance at PFEATIS index 1. Its location, copied
    // to index 1, has only the first three values doubled: {2 0 0 30 0 0} becomes {4 0 0 30 0 0}.
    m3dParamFeatureInstanceC used = document.getModelInstance(0).getFeatureInstance(0);
    EXPECT_EQ(used.getTreePtr(), element(tree, "PFEATIS", 1));
    EXPECT_EQ(used.getLocationRef(), 1);
    expectNear(valuesOf(used.getLocation().findChild(str("PLOCVALS"))), {4, 0, 0, 30, 0, 0}, 1e-9);
    EXPECT_EQ(valuesOf(document.getLocation(0).findChild(str("PLOCVALS"))), (valuesT{2, 0, 0, 30, 0, 0}));
    // The vector without descriptor is scaled in a copy of its own.
    EXPECT_EQ(used.getFeatureVectorRef(), 1);
    // The copied vector's double 5 is scaled by 2 to 10, while the original keeps 5.
    EXPECT_EQ(document.getFeatureVector(1).getDouble(0), 10.0);
    EXPECT_EQ(document.getFeatureVector(0).getDouble(0), 5.0);
}

TEST(ParamTransform, EntriesAndReferencesThatNameNothingAreLeftAsTheyAre) {
    metaObjectC tree = parsed(
        "PDOC { PDOCPREFS { ROOTMODEL { \"R\" } } PMODELS { PMODEL { NAME { \"R\" } PMODELIREFS { 0 } } }"
        " PMODELIS { PMODELI { PFEATIREFS { 7 -1 0 } } } PFEATS { PFEAT { PFEATIREFS { 0 } } }"
        " PFEATIS { PFEATI { PFEATUREREF { 0 } PLOCATIONREF { 4 } PFEATUREVECTORREF { 9 } } }"
        " PLOCS { PLOC { TYPE { 2 } PLOCVALS { 1 2 3 } } } PFEATVECS { PFEATVEC { TYPE { \"x\" } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    const int unowned = nodesOutside(tree);
    // The references 7 and -1 name no feature instance and are skipped. Feature instance 0 names
    // neither location 4 nor vector 9, so nothing is copied. The unchanged count outside the tree
    // shows that no copy is left behind.
    EXPECT_EQ(document.transform(kUp5), 1);
    EXPECT_EQ(refsOf(tree, "PMODELIS", 0, "PFEATIREFS"), (valuesT{7, -1, 0}));
    EXPECT_EQ(countOf(tree, "PFEATIS"), 1);
    EXPECT_EQ(countOf(tree, "PLOCS"), 1);
    EXPECT_EQ(countOf(tree, "PFEATVECS"), 1);
    EXPECT_EQ(document.getFeatureInstance(0).getLocationRef(), 4);
    EXPECT_EQ(nodesOutside(tree), unowned);
}

TEST(ParamTransform, AnnotationInstancesOfAFeatureInstanceAreMovedWithIt) {
    metaObjectC tree = parsed(
        "PDOC { PMODELS { PMODEL { PMODELIREFS { 0 } } } PMODELIS { PMODELI { PFEATIREFS { 0 } } }"
        " PFEATS { PFEAT { PFEATIREFS { 0 } } } PANNOS { PANNO { PANNOIREFS { 0 } } }"
        " PFEATIS { PFEATI { PFEATUREREF { 0 } PLOCATIONREF { 0 } PFEATUREVECTORREF { 0 } PANNOIREFS { 0 } } }"
        " PANNOIS { PANNOI { PANNOREF { 0 } PLOCATIONREF { 1 } PFEATUREVECTORREF { 0 } } }"
        " PLOCS { PLOC { TYPE { 2 } PLOCVALS { 0 0 0 } } PLOC { TYPE { 2 } PLOCVALS { 1 1 1 } } }"
        " PFEATVECS { PFEATVEC { TYPE { \"x\" } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    const double up1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    // The translation (0, 0, 1) moves the annotation instance's location {1 1 1} to {1 1 2} in a
    // new location.
    EXPECT_EQ(document.getModel(0).transform(up1), 1);
    // The feature instance's copy lists a copy of the annotation instance,
    // placed at a new location; the annotation lists it too.
    m3dParamFeatureInstanceC copy = document.getFeatureInstance(1);
    ASSERT_EQ(copy.getAnnotationInstanceCount(), 1);
    m3dParamAnnotationInstanceC annotation = copy.getAnnotationInstance(0);
    EXPECT_EQ(annotation.getTreePtr(), element(tree, "PANNOIS", 1));
    expectNear(valuesOf(annotation.getLocation().findChild(str("PLOCVALS"))), {1, 1, 2});
    // The annotation lists both the original annotation instance 0 and its copy 1. Feature
    // instance 0 still lists only the original.
    EXPECT_EQ(refsOf(tree, "PANNOS", 0, "PANNOIREFS"), (valuesT{0, 1}));
    EXPECT_EQ(refsOf(tree, "PFEATIS", 0, "PANNOIREFS"), (valuesT{0}));
}
