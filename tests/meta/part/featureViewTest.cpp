// Feature views: the prototype lookup by node key, the constructor forms,
// name lists, the attribute accessors and predicates, the matrix and path
// helpers, foreign-format data and the plane constructors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dPart.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "mBaseShape2d.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// Every test in this file puts its files in the same "meta-feature" scratch directory, joined with
// a backslash, so a name used twice refers to the same file.
std::wstring scratchFile(const wchar_t* name) { return testsupport::scratchDir(L"meta-feature") + L"\\" + name; }

// The file is opened in binary mode so the bytes land unchanged. Because ASSERT_NE sits in a void
// helper, a failed open returns from this helper only, and the calling test goes on running.
void writeFile(const std::wstring& path, const std::string& bytes) {
    std::FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

mzComStringC widePath(const std::wstring& path) { return mzComStringC(path.c_str(), -1); }

}  // namespace

// findFeaturePrototype returns a pair: the prototype, or null, together with the node it was
// given. The node comes back even when no prototype matches, so callers can keep it.
TEST(FeatureViews, ThePrototypeLookupGivesNullOnValueNodesAndUnregisteredKeys) {
    metaObjectC tree = parsed("ITEMS { CUT { NAME { \"C\" } } LOOP { } FOEFEAT { } }");
    std::pair<m3dFeatGenC*, metaTreePtrT> cut = findFeaturePrototype(tree.getChildAt(0));
    ASSERT_NE(cut.first, nullptr);
    // typeid on the dereferenced pointer yields the dynamic type, so this checks that CUT maps to
    // exactly m3dFeatCutC and not merely to some base class.
    EXPECT_TRUE(typeid(*cut.first) == typeid(m3dFeatCutC));
    EXPECT_EQ(cut.second, tree.getChildAt(0));
    // A value node (the string under NAME) has no key.
    metaTreePtrT value = tree.getChildAt(0).getFirstChild().getFirstChild();
    // The cases are a value node with no key, LOOP and FOEFEAT (keys with no registered feature
    // class) and a null handle. Each must give a null prototype and return its own node.
    for (metaTreePtrT node : {value, tree.getChildAt(1), tree.getChildAt(2), metaTreePtrT()}) {
        std::pair<m3dFeatGenC*, metaTreePtrT> none = findFeaturePrototype(node);
        EXPECT_EQ(none.first, nullptr);
        EXPECT_EQ(none.second, node);
    }
    ASSERT_NE(m3dFeatGenC::prototypeForKey(str("PLANE")), nullptr);
    EXPECT_TRUE(typeid(*m3dFeatGenC::prototypeForKey(str("PLANE"))) == typeid(m3dPlaneC));
    // The lookup is by key alone: HISTORY, a child key that has no feature class, gives null.
    EXPECT_EQ(m3dFeatGenC::prototypeForKey(str("HISTORY")), nullptr);
}

// liveNodes counts the nodes allocated at the moment. The int argument to the new-node constructor
// decides whether the view releases its node when the view is destroyed.
TEST(FeatureViews, TheNewNodeFormOwnsItsNodeOnlyWhenAsked) {
    int before = liveNodes();
    {
        m3dPlaneC owned(1);
        ASSERT_TRUE(owned.isValid());
        EXPECT_TRUE(owned.keyEquals(str("PLANE")));
    }
    EXPECT_EQ(liveNodes(), before);
    metaTreePtrT kept;
    {
        // Without ownership the node outlives the view, so the count stays one higher until the
        // test calls metaTreeRelease.
        m3dPlaneC unowned(0);
        kept = unowned.getTreePtr();
    }
    EXPECT_EQ(liveNodes(), before + 1);
    metaTreeRelease(kept);
    EXPECT_EQ(liveNodes(), before);
}

TEST(FeatureViews, ATypedViewMadeFromAPlainViewReadsTheSameNode) {
    metaObjectC tree = parsed("ITEMS { CUT { NAME { \"C1\" } USED { \"S1\" } TYP { EXTRUDE } } }");
    m3dFeatGenC plain(tree.getChildAt(0), 0);
    // Building the typed view from a plain view with -1 must bind the same node: the test compares
    // handles, and values read through the m3dFeatBodyC base reference come from the CUT node.
    m3dFeatCutC cut(plain, -1);
    m3dFeatBodyC& body = cut;
    EXPECT_EQ(cut.getTreePtr(), plain.getTreePtr());
    EXPECT_EQ(body.getUsed().toStdString(), "S1");
    EXPECT_TRUE(body.isExtrude());
    EXPECT_FALSE(body.isRotate());
    // A base extrusion has two feature parts over one handle.
    m3dFeatBaseExtrudeC both(tree.getChildAt(0), 0);
    EXPECT_EQ(static_cast<m3dFeatExtrudeC&>(both).getName().toStdString(), "C1");
    EXPECT_EQ(static_cast<m3dFeatBaseC&>(both).getName().toStdString(), "C1");
    EXPECT_EQ(static_cast<m3dFeatBaseC&>(both).getSolidOperation(), 0);
}

TEST(FeatureViews, ASketchMadeFromAPlainViewReadsTheSameNodeThroughBothBases) {
    metaObjectC tree = parsed(
        "ITEMS { SKETCH { NAME { \"S1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1 } LOOP { } LOOP { } } }");
    m3dFeatGenC plain(tree.getChildAt(0), 0);
    // The sketch has two base subobjects. The test checks that the sketch base and the feature
    // base both see the one node, and that reads through each of them work.
    m3dSketchC sketch(plain, -1);
    m3dSketchBaseC& asSketch = sketch;
    m3dFeatGenC& asFeature = sketch;
    EXPECT_EQ(asSketch.getTreePtr(), tree.getChildAt(0));
    EXPECT_EQ(asFeature.getTreePtr(), tree.getChildAt(0));
    EXPECT_EQ(asFeature.getName().toStdString(), "S1");
    double m[16];
    asSketch.getMatrix(m);
    // The matrix is row-major with the translation in elements 12, 13 and 14. Element 13 is
    // therefore the Y shift, 5, taken from "4 5 6".
    EXPECT_EQ(m[13], 5.0);
    // The count comes from the two LOOP children of the node.
    EXPECT_EQ(asSketch.getLoopCount(), 2);
    // The plain view's slots reach the sketch class.
    m3dNameListT used;
    plain.getUsedFeatures(used);
    EXPECT_EQ(used.size(), 0u);
}

// From A B A C, nameListIndexOf returns the first match (0 for A), compares case-sensitively ("a"
// is not found) and returns -1 when nothing matches. nameListRemoveAt returns the resulting size.
TEST(FeatureViews, NameListsFindTheFirstOccurrenceAndRemoveByIndex) {
    m3dNameListT list;
    for (const char* s : {"A", "B", "A", "C"}) list.pushBack(str(s));
    EXPECT_EQ(nameListIndexOf(list, str("A")), 0);
    EXPECT_EQ(nameListIndexOf(list, str("C")), 3);
    EXPECT_EQ(nameListIndexOf(list, str("a")), -1);
    EXPECT_EQ(nameListIndexOf(list, str("X")), -1);
    // Removing index 0 leaves B A C with a size of 3, so the remaining A moves to index 1.
    EXPECT_EQ(nameListRemoveAt(list, 0), 3);
    EXPECT_EQ(list[0].toStdString(), "B");
    EXPECT_EQ(nameListIndexOf(list, str("A")), 1);
    // Indices out of range, 7 and -1, leave the list unchanged and still return the current size,
    // 3.
    EXPECT_EQ(nameListRemoveAt(list, 7), 3);
    EXPECT_EQ(nameListRemoveAt(list, -1), 3);
}

// Predicates such as hasType and isExtrude only inspect the node. Getters add their child with a
// default value, and children appear in the order of the getter calls, NAME first and then
// EXTDFTANGLE.
TEST(FeatureAccessors, GettersCreateTheirChildAndPredicatesCreateNothing) {
    metaObjectC tree = parsed("BASE");
    m3dFeatBodyC feature(tree.getTreePtr(), 0);
    EXPECT_FALSE(feature.hasType());
    EXPECT_FALSE(feature.hasDraftAngle());
    EXPECT_FALSE(feature.isExtrude());
    EXPECT_FALSE(feature.hasAlternateHistory());
    EXPECT_EQ(childKeys(tree), "");
    EXPECT_EQ(feature.getName().toStdString(), "");
    EXPECT_EQ(feature.getDraftAngle(), 0.0);
    EXPECT_EQ(childKeys(tree), "NAME EXTDFTANGLE");
    // An unbound view reads empty values and creates nothing anywhere.
    m3dFeatGenC none;
    EXPECT_EQ(none.getName().toStdString(), "");
    EXPECT_EQ(none.getExtentMode(), 0);
    EXPECT_FALSE(none.hasType());
}

// The table shows the rule. A nonzero third PARAM value gives mode 2 whatever the second value is
// ({10 0 1} gives 2). Otherwise a nonzero second value gives 1, and {10 0 0}, a list of only two
// values, or an empty PARAM gives 0. getExtent is valid only when the first value is nonzero.
TEST(FeatureAccessors, TheExtentModeFollowsTheThreeParamValues) {
    struct caseS {
        const char* param;
        int mode;
        double extent;
        double vectorX;
    };
    const caseS cases[] = {
        {"PARAM { 10 1 1 }", 2, 10, 10}, {"PARAM { 10 1 0 }", 1, 10, 10}, {"PARAM { 10 0 0 }", 0, 10, 10},
        {"PARAM { 10 1 }", 0, 10, 0},    {"PARAM { 10 0 1 }", 2, 10, 10}, {"PARAM", 0, 0, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.param);
        metaObjectC tree = parsed((std::string("CUT { ") + c.param + " }").c_str());
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        EXPECT_EQ(feature.getExtentMode(), c.mode);
        EXPECT_EQ(feature.getParamField().getExtentMode(), c.mode);
        EXPECT_EQ(feature.getFirstParam(), c.extent);
        EXPECT_EQ(feature.getExtent().isValid(), c.extent != 0);
        // As a vector the list counts only with exactly three values.
        double v[3];
        // With two values, as in "10 1", getVec3 leaves v[0] at 0 instead of 10.
        feature.getParamField().getVec3(v);
        EXPECT_EQ(v[0], c.vectorX);
    }
}

// A MAT of twelve values reads as the identity. The check i % 5 == 0 selects indices 0, 5, 10 and
// 15, which form the diagonal of a 4x4 matrix.
TEST(FeatureAccessors, AMatrixOfOtherThanSixteenValuesReadsAsTheIdentity) {
    metaObjectC tree = parsed("PLANE { MAT { 2 0 0 0 0 2 0 0 0 0 2 0 } }");
    m3dFeatGenC plane(tree.getTreePtr(), 0);
    double m[16];
    plane.getMatrix(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    const double placed[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // setMatrix writes all sixteen values, and reading them back gives each one exactly.
    plane.setMatrix(placed);
    plane.getMatrix(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], placed[i]) << i;
}

// matrixIsMirroring tests the sign of the determinant of the upper 3x3 block. Negating one axis
// gives -1, a mirror. Negating a second axis brings the sign back to +1. A null pointer gives
// false.
TEST(FeatureAccessors, AMirroringMatrixHasANegativeDeterminant) {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(matrixIsMirroring(m));
    m[0] = -1;
    EXPECT_TRUE(matrixIsMirroring(m));
    // A half turn about Z (two axes reversed) is a rotation.
    m[5] = -1;
    EXPECT_FALSE(matrixIsMirroring(m));
    EXPECT_FALSE(matrixIsMirroring(nullptr));
}

TEST(FeatureAccessors, AFeatureReachesItsAnnotationSets) {
    metaObjectC tree = parsed("CUT { NAME { \"C\" } }");
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    EXPECT_FALSE(feature.hasAnnotationSets());
    // getAnnotationSets appends ANNOTATIONSETS after NAME. hasAnnotationSets is false before the
    // call and true after it.
    m3dAnnotationSetsC sets = feature.getAnnotationSets();
    EXPECT_TRUE(sets.isValid());
    EXPECT_TRUE(feature.hasAnnotationSets());
    EXPECT_EQ(childKeys(tree), "NAME ANNOTATIONSETS");
}

// The length of a circle is 2πr, which for r = 1 is 2π. The test expects the plain mBaseShape2dC
// view over the same CIRCLE node to give the same length.
TEST(FeatureAccessors, ACircleOfRadiusOneIsTwoPiLong) {
    metaObjectC tree = parsed("CIRCLE { RAD { 1 } POINT { 0 0 } }");
    mBaseCircle2dC circle(tree.getTreePtr(), 0);
    EXPECT_DOUBLE_EQ(circle.length(), 6.283185307179586);
    mBaseShape2dC plain(tree.getTreePtr(), 0);
    EXPECT_DOUBLE_EQ(plain.length(), 6.283185307179586);
}

TEST(FeatureAccessors, PointsOnLinesAndSketchPointsInSpace) {
    const double a[2] = {0, 0}, b[2] = {2, 0}, p[2] = {1, 3};
    // With a=(0,0), b=(2,0) and p=(1,3), the distance is |y| = 3 and the foot of the perpendicular
    // is (1,0).
    EXPECT_DOUBLE_EQ(pointLineDistance2d(p, a, b), 3.0);
    double foot[2];
    projectPointOnLine2d(p, a, b, foot);
    EXPECT_DOUBLE_EQ(foot[0], 1.0);
    EXPECT_DOUBLE_EQ(foot[1], 0.0);
    // Coinciding line points: the distance from a, the foot a.
    EXPECT_DOUBLE_EQ(pointLineDistance2d(p, a, a), std::sqrt(10.0));
    projectPointOnLine2d(p, b, b, foot);
    EXPECT_EQ(foot[0], 2.0);
    const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    double q[3];
    // The point maps as a row vector: x*row0 + y*row1 + translation = 1*(0,1,0) + 3*(-1,0,0) +
    // (10,20,30) = (7,21,30).
    sketchPointTo3d(m, p, q);
    EXPECT_DOUBLE_EQ(q[0], 7.0);
    EXPECT_DOUBLE_EQ(q[1], 21.0);
    EXPECT_DOUBLE_EQ(q[2], 30.0);
}

// The predicates take either a tree handle or a metaObjectC. Under NAME, "n" is a string node and
// 5 is a number node. getNodeStringValue returns "" for the number, and countChildNodes counts
// only the five direct children, or 0 for a null handle.
TEST(FeatureAccessors, NodePredicatesTestKeysAndValues) {
    metaObjectC tree = parsed("ITEMS { PLANE { } FEATPATTERN { } SKETCH { } SWEEP { } NAME { \"n\" 5 } }");
    EXPECT_TRUE(isItemsNode(tree.getTreePtr()));
    EXPECT_TRUE(isItemsNode(tree));
    EXPECT_TRUE(isPlaneNode(tree.getChildAt(0)));
    EXPECT_TRUE(isPatternNode(tree.getChildAt(1)));
    EXPECT_TRUE(isSketchNode(metaObjectC(tree.getChildAt(2), 0)));
    EXPECT_TRUE(isSweepNode(metaObjectC(tree.getChildAt(3), 0)));
    EXPECT_FALSE(isPlaneNode(tree.getChildAt(1)));
    EXPECT_FALSE(isPlaneNode(metaTreePtrT()));
    metaTreePtrT text = tree.getChildAt(4).getFirstChild();
    EXPECT_FALSE(isPlaneNode(text));
    EXPECT_TRUE(nodeHasString(text));
    EXPECT_FALSE(nodeHasNumber(text));
    EXPECT_TRUE(nodeHasNumber(text.getNext()));
    EXPECT_EQ(getNodeStringValue(text).toStdString(), "n");
    EXPECT_EQ(getNodeStringValue(text.getNext()).toStdString(), "");
    EXPECT_EQ(countChildNodes(tree.getTreePtr()), 5);
    EXPECT_EQ(countChildNodes(metaTreePtrT()), 0);
}

TEST(FeatureAccessors, BlendRecordsReadTheirValuesAndFaces) {
    metaObjectC tree = parsed(
        "BLEND { BLENDCHAMFER { BLENDCHAMFEROFF1 { 1.5 } BLENDCHAMFEROFF2 { 2.5 } } "
        "BLENDSEL { BLENDFACES { BLENDSURREF { POINT3D { 1 2 3 } VEC3D { 0 0 1 } } } BLENDFACESINTER { } } }");
    m3dFeatBlendC blend(tree.getTreePtr(), 0);
    EXPECT_TRUE(blend.hasChamfer());
    EXPECT_FALSE(blend.hasRound());
    EXPECT_EQ(blend.getChamfer().getOffset1(), 1.5);
    EXPECT_EQ(blend.getChamfer().getOffset2(), 2.5);
    m3dFeatBlendSelectionC selection = blend.getSelection();
    // getChildNode indexes the BLENDSEL children, so index 1 is BLENDFACESINTER. Indices 2 and -1
    // fall outside and give a null handle.
    EXPECT_TRUE(nodeKeyIs(selection.getChildNode(1), "BLENDFACESINTER"));
    EXPECT_FALSE(selection.getChildNode(2));
    EXPECT_FALSE(selection.getChildNode(-1));
    m3dFeatBlendFacesC faces(selection.getChildNode(0), 0);
    m3dBlendRefSurfaceC surface = faces.getAt(0);
    double p[3], d[3];
    surface.getPoint(p);
    surface.getDirection(d);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(d[2], 1.0);
    // getRound adds a BLENDROUND with radius 0. For that reason hasRound is checked before this
    // call and true after it.
    EXPECT_EQ(blend.getRound().getRadius(), 0.0);
    EXPECT_TRUE(blend.hasRound());
}

// pathLastComponent keeps the text after the last backslash or slash, whichever comes last. A
// trailing separator leaves an empty name.
TEST(FeatureAccessors, TheFileNameIsTheLastComponentWhicheverSeparatorComesLast) {
    struct caseS {
        const char* path;
        const char* name;
    };
    const caseS cases[] = {
        {"C:\\data\\part.stp", "part.stp"}, {"/tmp/x/part.stp", "part.stp"},  {"part.stp", "part.stp"},
        {"C:/data\\part.stp", "part.stp"},  {"C:\\data/x\\part.stp", "part.stp"}, {"..\\..\\x/part.stp", "part.stp"},
        {"C:\\data\\", ""},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pathLastComponent(str(c.path)).toStdString(), c.name);
        // Catalog data may carry a path in FILENAME: only its last part is
        // handed out.
        metaObjectC tree = parsed("FEATINFO");
        m3dFeatForeignInfoC info(tree.getTreePtr(), 0);
        info.setFileName(str(c.path));
        EXPECT_EQ(info.getFileName().toStdString(), c.name);
    }
}

TEST(FeatureAccessors, ForeignDataStoresTheFileWithItsNameAndFormat) {
    std::wstring path = scratchFile(L"part.stp");
    // The explicit length of 18 keeps the embedded zero byte, which the const char* constructor
    // would stop at. The round trip therefore checks that bytes after a zero survive.
    writeFile(path, std::string("ISO-10303-21;\0data", 18));
    std::wstring forward = path;
    // A second pass with forward slashes checks that the file name is still cut out correctly.
    for (wchar_t& c : forward)
        if (c == L'\\') c = L'/';
    for (const std::wstring& given : {path, forward}) {
        metaObjectC tree = parsed("FOEFEAT { NAME { \"F\" } }");
        m3dFeatForeignC feature(tree.getTreePtr(), 0);
        ASSERT_TRUE(feature.setForeignData(str("STEP"), str("AP214"), widePath(given)));
        m3dFeatForeignInfoC info = feature.getInfo();
        // FILENAME stores only "part.stp", although the full path was given.
        EXPECT_EQ(metaObjStrC(info.findChild(str("FILENAME")), 0).getValue().toStdString(), "part.stp");
        EXPECT_EQ(info.getFormatName().toStdString(), "STEP");
        EXPECT_EQ(info.getFormatVersion().toStdString(), "AP214");
        EXPECT_EQ(feature.getForeignDataText().toStdString(), std::string("ISO-10303-21;\0data", 18));
        EXPECT_EQ(childKeys(tree), "NAME FEATINFO FEATDATA");

        // Loading again replaces the one FEATDATA; saving writes the bytes.
        ASSERT_TRUE(feature.setForeignData(str("STEP"), str("AP242"), widePath(given)));
        EXPECT_EQ(childKeys(tree), "NAME FEATINFO FEATDATA");
        std::wstring copy = scratchFile(L"copy.stp");
        // saveForeignData returns 1 after writing the stored bytes to the new file.
        EXPECT_EQ(feature.saveForeignData(widePath(copy)), 1);
    }
}

TEST(FeatureAccessors, AFileThatCannotBeLoadedLeavesTheOldDataAndInfo) {
    std::wstring path = scratchFile(L"old.stp");
    writeFile(path, "old bytes");
    metaObjectC tree = parsed("FOEFEAT");
    m3dFeatForeignC feature(tree.getTreePtr(), 0);
    ASSERT_TRUE(feature.setForeignData(str("STEP"), str("1"), widePath(path)));
    std::string before = textOf(tree.getTreePtr());
    // The load fails because the file does not exist. setForeignData returns false and the tree
    // text stays byte for byte the same, info included.
    EXPECT_FALSE(feature.setForeignData(str("IGES"), str("2"), widePath(scratchFile(L"missing.igs"))));
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
    EXPECT_EQ(feature.getForeignDataText().toStdString(), "old bytes");
    EXPECT_EQ(feature.getInfo().getFileName().toStdString(), "old.stp");
    // An unbound feature loads nothing.
    m3dFeatForeignC none;
    EXPECT_FALSE(none.setForeignData(str("STEP"), str("1"), widePath(path)));
    // Undecodable data gives an empty text.
    metaObjectC bare = parsed("FOEFEAT { FEATDATA { SIZE { 4 } DATA { \"!!\" } } }");
    EXPECT_EQ(m3dFeatGenC(bare.getTreePtr(), 0).getForeignDataText().toStdString(), "");
}

TEST(FeaturePlanes, TheCreatingConstructorsWriteNameTypeAndMatrix) {
    // The key must be uppercase XY, ZX or YZ. The name becomes "Plane " plus the key, and each key
    // gets its own fixed matrix.
    m3dBasicPlaneC xy(str("XY"), 1);
    EXPECT_EQ(textOf(xy.getTreePtr()),
              "PLANE { NAME { \"Plane XY\" } TYP { XY } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }");
    m3dBasicPlaneC zx(str("ZX"), 1);
    EXPECT_EQ(textOf(zx.getTreePtr()),
              "PLANE { NAME { \"Plane ZX\" } TYP { ZX } MAT { 1 0 0 0 0 0 -1 0 0 1 0 0 0 0 0 1 } }");
    m3dBasicPlaneC yz(str("YZ"), 1);
    EXPECT_EQ(textOf(yz.getTreePtr()),
              "PLANE { NAME { \"Plane YZ\" } TYP { YZ } MAT { 0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0 1 } }");
    m3dBasicPlaneC lower(str("xy"), 1);
    // The lowercase "xy" is not recognised, so the node stays a bare PLANE with no children.
    EXPECT_EQ(textOf(lower.getTreePtr()), "PLANE");

    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    m3dAbsPlaneC abs(str("P1"), m, 1);
    // The absolute plane writes its children in the order NAME, MAT, TYP.
    EXPECT_EQ(childKeys(abs), "NAME MAT TYP");

    // Offsetting XY with flip 1 and distance 5 puts -5 in the Z translation. PARAM holds the flip,
    // the distance and the reference plane's name, in that order.
    m3dOffsetPlaneC offset(xy, str("OFF"), 1, 5.0, 1);
    EXPECT_EQ(textOf(offset.getTreePtr()),
              "PLANE { NAME { \"OFF\" } TYP { OFF_TO_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 -5 1 } "
              "PARAM { 1 5 \"Plane XY\" } }");
    int flip = 0;
    double distance = 0;
    mzComStringC reference;
    EXPECT_EQ(m3dOffsetPlaneParamC(offset.findChild(str("PARAM")), 0).getOffset(flip, distance, reference), 1);
    EXPECT_EQ(flip, 1);
    EXPECT_EQ(distance, 5.0);
    EXPECT_EQ(reference.toStdString(), "Plane XY");

    // No plane as reference: no node at all.
    int before = liveNodes();
    metaObjectC cut = parsed("CUT");
    // A CUT is no plane, so the constructor makes no node. The single extra live node is the
    // parsed CUT.
    m3dOffsetPlaneC none(m3dFeatGenC(cut.getTreePtr(), 0), str("X"), 0, 1.0, 1);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(liveNodes(), before + 1);
}

TEST(FeatureViews, AnExpressionReferenceReadsItsTextAndItsVariables) {
    metaObjectC tree = parsed(
        "PARTEXPRREFS { PARTEXPRREF { EXPR { \"a*2\" } PARTEXPRREFDEP { \"a\" \"b\" } } OTHER { } PARTEXPRREF { } }");
    m3dPartExprRefsC refs(tree.getTreePtr(), 0);
    // getCount counts only PARTEXPRREF children: two, with OTHER skipped.
    EXPECT_EQ(refs.getCount(), 2);
    m3dPartExprRefC first = refs.getAt(0);
    int found = 0;
    // The int pointer receives 1 when EXPR is present. For the empty reference below it receives
    // 0.
    EXPECT_EQ(first.getExpression(&found).toStdString(), "a*2");
    EXPECT_EQ(found, 1);
    blockArrayT<mzComStringC, 8> names;
    // getStrings fills the block array in order and returns how many strings it wrote, here a and
    // b.
    EXPECT_EQ(first.getDependVars().getStrings(names), 2);
    EXPECT_EQ(names[1].toStdString(), "b");
    // An empty reference reads empty values and gains the two children.
    m3dPartExprRefC second = refs.getAt(1);
    EXPECT_EQ(second.getExpression(&found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(second.getDependVars().getCount(), 0);
    EXPECT_EQ(childKeys(second), "EXPR PARTEXPRREFDEP");
}
