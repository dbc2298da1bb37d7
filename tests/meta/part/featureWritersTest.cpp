// The writers of feature attributes: the "PARAM" extent and extent mode,
// the body type, blend values, the face of a sketch placement and the
// parent lookup.
#include <gtest/gtest.h>

#include <string>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

}  // namespace

// Each case parses a tree, runs one writer through a feature view on the root and compares the
// whole printed tree. Both writers leave a PARAM list of exactly three values: the extent, then
// two mode flags.
TEST(FeatureWriters, ParamWritersAlwaysLeaveThreeValues) {
    struct caseS {
        const char* text;
        int mode;  // -1: setExtent(7) instead
        const char* after;
    };
    // With a three-value list setExtent keeps the flags, but with another length it writes "7 0
    // 0". A missing PARAM is appended after the existing children. Going by the cases, mode 1
    // writes flags "1 0", mode 2 writes "0 1" and mode 3 writes "0 0". An empty list supplies
    // extent 0, so "{ }" under mode 1 becomes "0 1 0".
    const caseS cases[] = {
        {"BASE { PARAM { 1 0 1 } }", -1, "BASE { PARAM { 7 0 1 } }"},
        {"BASE { PARAM { 1 2 } }", -1, "BASE { PARAM { 7 0 0 } }"},
        {"BASE { NAME { \"B\" } }", -1, "BASE { NAME { \"B\" } PARAM { 7 0 0 } }"},
        {"BASE { PARAM { 5 1 0 } }", 2, "BASE { PARAM { 5 0 1 } }"},
        {"BASE { PARAM { 5 0 1 } }", 1, "BASE { PARAM { 5 1 0 } }"},
        {"BASE { PARAM { 5 1 0 } }", 3, "BASE { PARAM { 5 0 0 } }"},
        // A list of another length keeps its extent under a new mode.
        {"BASE { PARAM { 5 } }", 2, "BASE { PARAM { 5 0 1 } }"},
        {"BASE { PARAM { } }", 1, "BASE { PARAM { 0 1 0 } }"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        if (c.mode < 0)
            feature.setExtent(7);
        else
            feature.setExtentMode(c.mode);
        // The whole text is compared, so an extra child or a fourth value fails the case as well
        // as a wrong value.
        EXPECT_EQ(textOf(tree.getTreePtr()), c.after);
    }
    // The same writers on the list view itself; nothing on an unbound view.
    metaObjectC list = parsed("PARAM { 1 1 0 }");
    // The field view wraps the PARAM node itself. Its extent is written first and then the mode
    // replaces only the flags: "1 1 0" becomes "4 1 0" and then "4 0 1".
    m3dFeatParamFieldC field(list.getTreePtr(), 0);
    field.setExtent(4);
    field.setExtentMode(2);
    EXPECT_EQ(textOf(list.getTreePtr()), "PARAM { 4 0 1 }");
    // Nothing is checked here; these calls only have to return on views built without a node.
    m3dFeatParamFieldC().setExtent(1);
    m3dFeatGenC().setExtentMode(1);
}

TEST(FeatureWriters, ValueWritersCreateTheirChildAndKeepValuesOfAnotherKind) {
    metaObjectC tree = parsed("CUT { USED { 5 } }");
    m3dFeatBodyC body(tree.getTreePtr(), 0);
    // The expected text below keeps "USED { 5 }", so the string write leaves a numeric value in
    // place. setRotateType then appends TYP, because none existed.
    body.setUsed(str("S1"));
    body.setRotateType();
    EXPECT_EQ(textOf(tree.getTreePtr()), "CUT { USED { 5 } TYP { ROTATE } }");
    // This overwrites the ROTATE value written above, and the check goes through the reader rather
    // than the text.
    body.setExtrudeType();
    EXPECT_TRUE(body.isExtrude());

    metaObjectC chamfer = parsed("BLENDCHAMFER { BLENDCHAMFEROFF1 { 1 } }");
    m3dFeatBlendChamferC c(chamfer.getTreePtr(), 0);
    // Offset 1 overwrites the existing 1 with 2.5, and offset 2 appends its child after it because
    // it was missing.
    c.setOffset1(2.5);
    c.setOffset2(3);
    EXPECT_EQ(textOf(chamfer.getTreePtr()), "BLENDCHAMFER { BLENDCHAMFEROFF1 { 2.5 } BLENDCHAMFEROFF2 { 3 } }");
    // A bare key parses to a node without children, so the writer has to create BLENDROUNDRAD.
    metaObjectC round = parsed("BLENDROUND");
    m3dFeatBlendRoundC(round.getTreePtr(), 0).setRadius(4);
    EXPECT_EQ(textOf(round.getTreePtr()), "BLENDROUND { BLENDROUNDRAD { 4 } }");
}

TEST(FeatureWriters, SetFaceReplacesEveryChildOfTheFace) {
    metaObjectC tree = parsed("SKETCHON { FACE { NAME { \"OLD\" } POINT3D { 9 9 9 } EXTRA { } } }");
    metaObjectC record = parsed("FACE { NAME { \"B1\" } VEC3D { 0 0 1 } }");
    m3dSketchOnC on(tree.getTreePtr(), 0);
    // All three old children (NAME, POINT3D, EXTRA) are dropped, not just the ones the record also
    // holds.
    on.setFace(m3dSketchOnFaceParamC(record.getTreePtr(), 0));
    EXPECT_EQ(textOf(tree.getTreePtr()), "SKETCHON { FACE { NAME { \"B1\" } VEC3D { 0 0 1 } } }");
    // The source record still prints the same, so its children are copied into the face rather
    // than moved out of it.
    EXPECT_EQ(textOf(record.getTreePtr()), "FACE { NAME { \"B1\" } VEC3D { 0 0 1 } }");
}

TEST(FeatureWriters, TheParentOfANodeIsNullAtTheRootAndOnceDetached) {
    metaObjectC tree = parsed("ITEMS { BASE { } }");
    metaTreePtrT item = tree.getTreePtr().getFirstChild();
    EXPECT_EQ(getParentNode(item), tree.getTreePtr());
    EXPECT_FALSE(getParentNode(tree.getTreePtr()));
    EXPECT_FALSE(getParentNode(metaTreePtrT()));
    // detach unlinks the item and hands it back on its own. The caller then owns it, so it is
    // released explicitly below.
    metaTreePtrT loose = metaTreePtrT::detach(item);
    EXPECT_FALSE(getParentNode(loose));
    metaTreeRelease(loose);
}
