// The part document view: which children follow a scale and a transform,
// connection points, the negative-part test, the unit change with tool
// documents and geometry representations, the exchange of base and cut
// features, and the records below a part.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "m3dAsm.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// A geometry representation that notes what reached it: "S" factor for a
// scale, "T" for a transform, "U" unit and flag for a unit change.
class partProbeRepC : public mGeomRepresentationC {
public:
    // Records each call as a string child of the representation's own node, in call order, so a
    // test reads the notes with textOf; for example, a scale by 2 and then a transform leave "S 2"
    // and "T".
    META_VIEW_CONSTRUCTORS(partProbeRepC, mGeomRepresentationC)
    static mzComStringC typeKey() { return mzComStringC("PARTPROBEREP"); }
    // Returns 1 and makes no change, so the representation can only show that the part's scale
    // reached it, and with which factor.
    int scale(double factor) override {
        note("S " + number(factor));
        return 1;
    }
    // The matrix is ignored; only the fact of the call is noted, as "T".
    int transform(const double*) override {
        note("T");
        return 1;
    }
    // The flag is written as 1 or 0, so unit 1000 with true is noted as "U 1000 1".
    void setUnitBase(double unit, bool flag) override { note("U " + number(unit) + (flag ? " 1" : " 0")); }

private:
    // %g drops trailing zeros, so 2.0 prints as "2", 1000 as "1000" and 0.5 as "0.5", which keeps
    // the expected notes short.
    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    // Appends to the node this view wraps, so the notes pile up in the order the calls arrive.
    void note(const std::string& text) { metaObjListStrContainerC(getTreePtr(), 0).append(str(text.c_str())); }
};

// Registers the probe under the geometry representation interface. A PARTPROBEREP node under
// GEOMREPS then gets the overrides above, as the notes the tests expect show.
metaViewRegistrationT<partProbeRepC, mGeomRepresentationC> registerPartProbe(mGeomRepresentationC::kInterfaceName);

// A sketch item whose origin shows every scale and move.
std::string sketchAt(const char* name, const char* origin) {
    // The rotation is the identity and the origin fills the translation slots 12 to 14. "1 2 3"
    // scaled by 2 thus reads back as "2 4 6".
    return std::string("SKETCH { NAME { \"") + name + "\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 " + origin + " 1 } }";
}

// The last three of the 16 values before the final 1 of the node's "MAT".
std::string originOf(metaTreePtrT node) {
    // Reads the translation row m[12..14]; the other twelve values are not checked by these tests.
    double m[16];
    mObjMatrix4x4C(metaObjectC(node, 0).findChild(str("MAT")), 0).getMatrix4x4(m, nullptr);
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", m[12], m[13], m[14]);
    return text;
}

// Walks down by child index from the root. For example, {6, 0, 0, 0, 0} in the scale test goes
// through TOOLDOCS, TOOLDOC, PART and ITEMS to the tool part's sketch T1.
metaTreePtrT path(const metaObjectC& root, std::initializer_list<int> indexes) {
    metaTreePtrT node = root.getTreePtr();
    for (int i : indexes) node = metaObjectC(node, 0).getChildAt(i);
    return node;
}

}  // namespace

// The top-level children are indexed 0 ITEMS, 1 PARTCONSTITEMS, 2 CONNECT, 3 ANNOTATIONSETS, 4
// BBOX3D, 5 GEOMREPS and 6 TOOLDOCS. The paths below depend on this order.
TEST(PartDocument, ScaleReachesAllLengthsAndTheToolDocumentsButTransformLeavesTheConstructionItems) {
    // A bare part: scale 1 changes nothing but walks (and creates) the tool
    // documents; scale 2 creates the items too.
    metaObjectC bare = parsed("PART");
    m3dPartC part(bare.getTreePtr(), 0);
    // Even a factor of 1 walks the tool documents, which is why TOOLDOCS appears while nothing
    // else changes.
    EXPECT_EQ(part.scale(1.0), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "PART { TOOLDOCS }");
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The identity transform still adds ITEMS after TOOLDOCS.
    part.transform(identity);
    EXPECT_EQ(childKeys(bare), "TOOLDOCS ITEMS");

    const std::string text = "PART { ITEMS { " + sketchAt("S1", "1 2 3") + " } PARTCONSTITEMS { " +
                             sketchAt("C1", "1 1 1") +
                             " } CONNECT { CONNPOINT { NAME { \"c\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1 } } } "
                             "ANNOTATIONSETS { ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 1 2 3 } } } } "
                             "BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 1 1 } } } GEOMREPS { PARTPROBEREP } "
                             "TOOLDOCS { TOOLDOC { PART { ITEMS { " +
                             sketchAt("T1", "5 5 5") + " } } } TOOLDOC } }";
    metaObjectC tree = parsed(text.c_str());
    m3dDocumentC document(tree.getTreePtr(), 0);  // the registry finds the part's overrides
    // Factor 2 doubles every length: the sketch goes 1 2 3 to 2 4 6, the construction item 1 1 1
    // to 2 2 2, the connection point 1 0 0 to 2 0 0, the box corner 1 1 1 to 2 2 2, and the tool
    // part's sketch 5 5 5 to 10 10 10.
    EXPECT_EQ(document.scale(2.0), 1);
    EXPECT_EQ(originOf(path(tree, {0, 0})), "2 4 6");
    EXPECT_EQ(originOf(path(tree, {1, 0})), "2 2 2");
    EXPECT_EQ(originOf(path(tree, {2, 0})), "2 0 0");
    EXPECT_EQ(textOf(path(tree, {3, 0, 0})), "ANNOTATIONPOINT { POINT3D { 2 4 6 } }");
    EXPECT_EQ(textOf(path(tree, {4, 0})), "POINTS3D { POINT3D { 0 0 0 } POINT3D { 2 2 2 } }");
    EXPECT_EQ(textOf(path(tree, {5, 0})), "PARTPROBEREP { \"S 2\" }");
    EXPECT_EQ(originOf(path(tree, {6, 0, 0, 0, 0})), "10 10 10");

    // This is a pure move of +10 along x. Each position gains 10 in x except the construction
    // item, which stays at 2 2 2. Both box corners move, so 0 0 0 becomes 10 0 0.
    const double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    EXPECT_EQ(document.transform(move), 1);
    EXPECT_EQ(originOf(path(tree, {0, 0})), "12 4 6");
    EXPECT_EQ(originOf(path(tree, {1, 0})), "2 2 2");  // construction items stay
    EXPECT_EQ(originOf(path(tree, {2, 0})), "12 0 0");
    EXPECT_EQ(textOf(path(tree, {3, 0, 0})), "ANNOTATIONPOINT { POINT3D { 12 4 6 } }");
    EXPECT_EQ(textOf(path(tree, {4, 0})), "POINTS3D { POINT3D { 10 0 0 } POINT3D { 12 2 2 } }");
    EXPECT_EQ(textOf(path(tree, {5, 0})), "PARTPROBEREP { \"S 2\" \"T\" }");
    EXPECT_EQ(originOf(path(tree, {6, 0, 0, 0, 0})), "20 10 10");
}

TEST(PartDocument, AMirroredConnectionPointStaysRightHanded) {
    // The mirror negates z, which would leave the frame with determinant -1. The expected result
    // also negates y, so x, y and z stay right-handed, with determinant (-1)(-1) = +1.
    metaObjectC tree = parsed("PART { CONNECT { CONNPOINT { NAME { \"c\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } } }");
    const double mirror[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    m3dPartC(tree.getTreePtr(), 0).transform(mirror);
    double m[16];
    m3dConnPointC(path(tree, {0, 0}), 0).getMatrix(m);
    const double expected[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    // Every value is 0 or ±1, so exact equality holds.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(PartDocument, ConnectionPointsAreFoundByExactNameAmongConnectionPointsOnly) {
    metaObjectC tree = parsed(
        "CONNECT { OTHER { NAME { \"A\" } } CONNPOINT { NAME { \"a\" } } CONNPOINT { NAME { \"A\" } } "
        "CONNPOINT { NAME { \"A\" } } }");
    m3dConnectionsC connections(tree.getTreePtr(), 0);
    // "A" gives child 2, the first CONNPOINT with that name. OTHER at index 0 has the same name
    // but is passed over, and the duplicate at index 3 is never returned.
    EXPECT_EQ(connections.findByName(str("A")).getTreePtr(), tree.getChildAt(2));
    EXPECT_EQ(connections.findByName(str("a")).getTreePtr(), tree.getChildAt(1));
    EXPECT_FALSE(connections.findByName(str("B")).isValid());
    m3dConnPointC second = connections.findByName(str("A"));
    EXPECT_EQ(m3dConnectionsC::getEnclosing(second).getTreePtr(), tree.getTreePtr());
    // The root CONNECT has no enclosing CONNECT, so the tree pointer comes back null.
    EXPECT_FALSE(m3dConnectionsC::getEnclosing(connections).getTreePtr());
    EXPECT_FALSE(m3dConnectionsC(parsed("CONNECT").getTreePtr(), 0).findByName(str("A")).isValid());
}

TEST(PartDocument, OnlyTheModelTypeNEGMakesANegativePart) {
    struct caseS {
        const char* text;
        bool negative;
        const char* modelType;
    };
    // The match is exact and case-sensitive: "neg" is not negative. The found flag only reports
    // whether MTYP exists, and it is 0 for the bare part, whose type reads as empty.
    const caseS cases[] = {
        {"PART", false, ""},
        {"PART { MTYP { neg } }", false, "neg"},
        {"PART { MTYP { POS } }", false, "POS"},
        {"PART { MTYP { NEG } }", true, "NEG"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC tree = parsed(c.text);
        m3dDocumentC document(tree.getTreePtr(), 0);
        EXPECT_EQ(document.isNegative(), c.negative);
        mzComStringC type;
        int found = -1;
        document.getModelType(type, &found);
        EXPECT_EQ(type.toStdString(), c.modelType);
        EXPECT_EQ(found, c.modelType[0] ? 1 : 0);
    }
}

TEST(PartDocument, AUnitChangeScalesTheContentOnceAndTheToolDocumentsByTheSameFactor) {
    const std::string text = "PART { PARTPREFS { UNITBASE { 1 } } ITEMS { " + sketchAt("S1", "1000 2000 0") +
                             " } GEOMREPS { PARTPROBEREP } TOOLDOCS { TOOLDOC { PART { PARTPREFS { UNITBASE { 1 } } "
                             "ITEMS { " +
                             sketchAt("T1", "500 0 0") + " } } } } }";
    metaObjectC tree = parsed(text.c_str());
    m3dDocumentC part(tree.getTreePtr(), 0);
    // Moving from unit 1 to 1000 divides the lengths by 1000, so 1000 2000 0 becomes 1 2 0. The
    // tool part's 500 0 0 becomes 0.5 0 0.
    part.setUnitBase(1000, true);
    EXPECT_EQ(m3dPartC(tree.getTreePtr(), 0).getPartDocPrefs().getUnitBase(nullptr), 1000.0);
    // Child order is 0 PARTPREFS, 1 ITEMS, 2 GEOMREPS, 3 TOOLDOCS.
    EXPECT_EQ(originOf(path(tree, {1, 0})), "1 2 0");
    // The representations take the unit, not a scale.
    EXPECT_EQ(textOf(path(tree, {2, 0})), "PARTPROBEREP { \"U 1000 1\" }");
    // The tool document's part is scaled and keeps its own unit base.
    EXPECT_EQ(originOf(path(tree, {3, 0, 0, 1, 0})), "0.5 0 0");
    EXPECT_EQ(textOf(path(tree, {3, 0, 0, 0})), "PARTPREFS { UNITBASE { 1 } }");

    const std::string once = textOf(tree.getTreePtr());
    // Setting the unit already stored rescales nothing and leaves no second note on the probe.
    part.setUnitBase(1000, true);
    EXPECT_EQ(textOf(tree.getTreePtr()), once);

    // Unit 0 reads and writes nothing; an absent unit base and unit 1
    // scale nothing but leave the empty pair behind.
    metaObjectC bare = parsed("PART { ITEMS { SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 7 0 0 1 } } } }");
    m3dPartC(bare.getTreePtr(), 0).setUnitBase(0, true);
    EXPECT_EQ(childKeys(bare), "ITEMS");
    m3dPartC(bare.getTreePtr(), 0).setUnitBase(1, true);
    EXPECT_EQ(textOf(bare.getTreePtr()), "PART { ITEMS { SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 7 0 0 1 } } } "
                                         "PARTPREFS { UNITBASE } }");
}

TEST(PartDocument, SwappingBaseAndCutTwiceRestoresEveryKeyAndLeavesPatternsAlone) {
    const char* const text =
        "PART { ITEMS { BASE { NAME { \"B\" } HISTORY { CUT } } CUT { NAME { \"C\" } } SWEEP "
        "DRILLING { HISTORY { CUT { NAME { \"H\" } } SKETCH BASE } } "
        "FEATPATTERN { FPBASEFEAT { NAME { \"C\" } } HISTORY { CUT { NAME { \"C_1\" } } } } SKETCH } }";
    metaObjectC tree = parsed(text);
    m3dPartC part(tree.getTreePtr(), 0);
    // The BASE and CUT keys swap at top level and inside DRILLING's history, but the CUT inside
    // B's history keeps its key. SWEEP and SKETCH are untouched.
    part.swapBaseAndCutFeatures();
    // The pattern's cached copies still cut while its base now adds
    // material: they are dropped, never inverted or computed.
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "PART { ITEMS { CUT { NAME { \"B\" } HISTORY { CUT } } BASE { NAME { \"C\" } } SWEEP "
              "DRILLING { HISTORY { BASE { NAME { \"H\" } } SKETCH CUT } } "
              "FEATPATTERN { FPBASEFEAT { NAME { \"C\" } } } SKETCH } }");
    // Inverting swaps the keys back, but the pattern's history stays gone, so the result differs
    // from the parsed text there.
    part.invertSolidOperations();
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "PART { ITEMS { BASE { NAME { \"B\" } HISTORY { CUT } } CUT { NAME { \"C\" } } SWEEP "
              "DRILLING { HISTORY { CUT { NAME { \"H\" } } SKETCH BASE } } "
              "FEATPATTERN { FPBASEFEAT { NAME { \"C\" } } } SKETCH } }");
}

TEST(PartDocument, PassesReachTheToolDocumentsOnlyWhenAsked) {
    metaObjectC tree = parsed("PART { ITEMS TOOLDOCS { TOOLDOC { PART } } }");
    m3dDocumentC part(tree.getTreePtr(), 0);
    // Neither pass changes this tree, not even the one given true.
    part.resolvePatterns(false);
    part.buildTaperAlternates(true);
    EXPECT_EQ(textOf(tree.getTreePtr()), "PART { ITEMS TOOLDOCS { TOOLDOC { PART } } }");
    // With true, the tool document's part also gains the ITEMS and TOOLDOCS that the pass creates.
    part.copySweepSketches(true);
    EXPECT_EQ(textOf(tree.getTreePtr()), "PART { ITEMS TOOLDOCS { TOOLDOC { PART { ITEMS TOOLDOCS } } } }");
}

TEST(PartDocument, RecordsBelowAPart) {
    metaObjectC tree = parsed(
        "PART { PARTATTR { DOCNAMEPRE { \"a\" \"b\" } } ITEMS { SKETCH } PARTEXPRREFS { PARTEXPRREF PARTEXPRREF } }");
    m3dPartC part(tree.getTreePtr(), 0);
    // This part has no tool documents, and each list holds only the part's own node.
    metaNodeListT parts = part.getPartNodes(), documents = part.getDocumentNodes();
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(parts[0], tree.getTreePtr());
    EXPECT_EQ(documents[0], tree.getTreePtr());

    m3dNameListT prefixes = part.getDocumentNamePrefixes();
    ASSERT_EQ(prefixes.size(), 2u);
    EXPECT_EQ(prefixes[1].toStdString(), "b");
    // The parent part of ITEMS is the root.
    EXPECT_EQ(m3dPartC::getParentPart(metaObjectC(path(tree, {1}), 0)).getTreePtr(), tree.getTreePtr());
    EXPECT_FALSE(part.hasConstructionItems());
    EXPECT_FALSE(part.hasToolDocuments());

    // Expression references are found by the node their reference names.
    m3dPartExprRefsC refs(path(tree, {2}), 0);
    metaTreePtrT sketch = path(tree, {1, 0});
    // No reference names the sketch until its target is set; after that, the second reference is
    // the one found.
    EXPECT_FALSE(findPartExprRefByTarget(refs, sketch).isValid());
    m3dPartExprRefC second = refs.getAt(1);
    getPartExprRefReference(second).setTarget(sketch);
    EXPECT_EQ(findPartExprRefByTarget(refs, sketch).getTreePtr(), second.getTreePtr());
    EXPECT_FALSE(findPartExprRefByTarget(m3dPartExprRefsC(parsed("PARTEXPRREFS").getTreePtr(), 0), sketch).isValid());
}
