// Assemblies through the 3D document interface: placement matrices,
// members, connection points, mates, member paths, mate orientation and
// grouping.
//
// The part model is not part of this program: a recording part class is
// registered for "PART" (the later registration wins) and switched on only
// by the fixture, so outside a test every call reaches the real part view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "metaTestHelpers.h"
#include "m3dBoundingBox.h"
#include "m3dMate.h"
#include "m3dMatrix.h"
#include "m3dMemberPath.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaViewRegistry.h"

using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// Switched on by the fixture's SetUp and off by its TearDown. While it is false, each override
// below hands the call to the base part view, except resolvePatterns, which always does, so the
// registered probe behaves like a plain part outside a fixture case.
bool probeActive = false;

// A part whose scale multiplies its "LEN", whose transform counts in
// "MOVED", whose passes count in "RESOLVED" (and so on), whose cosmetic
// sketches are its own "ANNOTATIONCOSSKETCH" children and whose one axis
// runs from the origin along Z.
class probePartC : public m3dPartC {
public:
    META_VIEW_CONSTRUCTORS(probePartC, m3dPartC)
    static mzComStringC typeKey() { return str("PART"); }

    // When active, multiplies the first value of the part's "LEN" child by the factor and returns
    // 1 even when there is no "LEN". Example: "PART { LEN { 3.0 } }" scaled by 2 holds 6.0, as the
    // plain document view case checks.
    int scale(double factor) override {
        if (!probeActive) return m3dPartC::scale(factor);
        metaTreePtrT len = m3dGeomOpBaseC::findChild(str("LEN"));
        if (len) metaObjDoubleC(len, 0).set(metaObjDoubleC(len, 0).get(nullptr) * factor);
        return 1;
    }
    // Moves nothing and only counts the call in "MOVED". The assembly transform case checks that
    // no "MOVED" appears, so an assembly transform never reaches its parts.
    int transform(const double matrix[16]) override {
        if (!probeActive) return m3dPartC::transform(matrix);
        count("MOVED");
        return 1;
    }
    // The part's unit change scales its content; the probe's content is "LEN".
    void setUnitBase(double unit, bool flag) override {
        // The conversion goes through applyUnitBaseChange with the part's preferences and the
        // probe's own scale as the content callback, and an empty second callback. In the
        // unit-base case a change to 2 turns part a's "LEN" of 1.0 into 0.5.
        if (!probeActive) return m3dPartC::setUnitBase(unit, flag);
        m3dPartDocPrefsC prefs = getPartDocPrefs();
        applyUnitBaseChange(prefs, unit, [&](double f) { scale(f); }, [] {});
    }
    // Unlike the other overrides, the count is added and the base pass still runs, so the real
    // pattern resolution is never skipped.
    void resolvePatterns(bool flag) override {
        if (probeActive) count("RESOLVED");
        m3dPartC::resolvePatterns(flag);
    }
    // Ignores the matrix and appends each "ANNOTATIONCOSSKETCH" child of the part's own node. Any
    // placement the result carries therefore comes from the assembly code that calls this.
    void getCosmeticSketches(const double matrix[16], metaObjectC& container) override {
        if (!probeActive) return m3dPartC::getCosmeticSketches(matrix, container);
        for (metaTreePtrT c = getTreePtr().getFirstChild(); c; c = c.getNext())
            if (c.getKey() == str("ANNOTATIONCOSSKETCH")) container.appendChild(c, 1);
    }
    // Also ignores the matrix. It yields one axis from (0, 0, 0) to (0, 0, 1) tagged with the
    // part's document number, so the axis case can see the assembly's placement applied to known
    // end points.
    void getAxes(const double matrix[16], featureAxisListT& axes, bool all) override {
        if (!probeActive) return m3dPartC::getAxes(matrix, axes, all);
        featureAxisS axis{{0, 0, 0}, {0, 0, 1}, 0, getDocNr()};
        axes.pushBack(axis);
    }

private:
    // Reads the integer child named by the key through the m3dGeomOpBaseC base and writes it back
    // one higher. After one call the pass cases find that child on the part node holding 1.
    void count(const char* key) {
        int n = getTypedProperty<metaObjIntC>(*static_cast<m3dGeomOpBaseC*>(this), key);
        setTypedProperty<metaObjIntC>(*static_cast<m3dGeomOpBaseC*>(this), key, n + 1);
    }
};

// Fixture for every case that needs the probe. SetUpTestSuite registers it once for the process,
// and each case switches it on only for its own run.
class Assembly : public ::testing::Test {
protected:
    // Registers the probe's helper under both the document and the geometry-operation interface
    // for the key "PART". The static flag keeps a second suite start from registering it twice.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (registered) return;
        metaObjectInterfaceHlpGlbC* registry = metaObjectInterfaceHlpGlbC::getInstance();
        for (const char* iface : {"m3dDocumentC", "m3dGeomOpBaseC"})
            registry->registerHelper(registry->getInterfaceIndex(iface),
                                     &metaObjectInterfaceHelperC<probePartC, m3dGeomOpBaseC>::createHelper);
        registry->serverDone();  // the maps are built again, with the probe last
        registered = true;
    }
    // Activation is per case, so cases run outside this fixture, such as MemberPaths, see the real
    // part behaviour even after registration.
    void SetUp() override { probeActive = true; }
    void TearDown() override { probeActive = false; }
};

// A 4x4 placement in row-vector layout: a point is a row multiplied from the left, and the
// translation sits in elements 12 to 14.
struct matrixS {
    double m[16];
};

matrixS identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
// x, y and z go into the last row, elements 12, 13 and 14, which is where translations() and the
// other cases read a member's shift.
matrixS translation(double x, double y, double z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
// With row vectors the first row is the image of X: at 90 degrees (1, 0, 0) maps to (cos, sin, 0)
// = (0, 1, 0).
matrixS turnAboutZ(double degrees) {
    double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    return {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}
// The second row is the image of Y: (0, 1, 0) maps to (0, c, s), so at 180 degrees Z turns into
// -Z.
matrixS turnAboutX(double degrees) {
    double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}
// multMatrix4x4(A, B) applies B first and A second, as the first placement case shows. Passing
// "then" before "first" makes product(first, then) apply first, then then.
matrixS product(const matrixS& first, const matrixS& then) {
    matrixS out;
    multMatrix4x4(then.m, first.m, out.m);
    return out;
}

// The "MAT" text of a matrix.
std::string matText(const matrixS& m) {
    // std::to_string writes six decimals, such as "1.000000", which the parser reads back as a
    // "MAT" block of 16 numbers.
    std::string out = "MAT {";
    for (double v : m.m) out += " " + std::to_string(v);
    return out + " }";
}

// Compares element by element, and a failure names the element index. The default tolerance
// absorbs the rounding of sin and cos in the turn matrices.
void expectMatrix(const double* actual, const matrixS& expected, double tolerance = 1e-12) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected.m[i], tolerance) << "element " << i;
}

// The nodes with the key at and below root, in depth-first order.
void collect(metaTreePtrT node, const mzComStringC& key, std::vector<metaTreePtrT>& out) {
    // hasKey is checked before getKey so that nodes without a key are passed over. Children are
    // visited after their parent, which gives the depth-first, root-first order that findNth
    // counts in.
    if (node.hasKey() && node.getKey() == key) out.push_back(node);
    for (metaTreePtrT c = node.getFirstChild(); c; c = c.getNext()) collect(c, key, out);
}

// The n-th node (0-based, depth-first, root first) with the key.
metaTreePtrT findNth(metaTreePtrT root, const char* key, int n) {
    // A null root yields an empty list, and an index past the end yields a null pointer instead of
    // failing. Callers such as translations() use that null as the end of the sequence.
    std::vector<metaTreePtrT> all;
    if (root) collect(root, str(key), all);
    return n < int(all.size()) ? all[size_t(n)] : metaTreePtrT();
}

// The first node with the key, in the same depth-first order, which may be the root itself.
metaTreePtrT find(metaTreePtrT root, const char* key) { return findNth(root, key, 0); }

metaTreePtrT find(const metaObjectC& root, const char* key) { return find(root.getTreePtr(), key); }
metaTreePtrT findNth(const metaObjectC& root, const char* key, int n) { return findNth(root.getTreePtr(), key, n); }

// Reads the node's first value as a double and passes no "found" flag.
double doubleAt(metaTreePtrT node) { return metaObjDoubleC(node, 0).get(nullptr); }

// Reads the 16 values of the holder's "MAT" child into out.
void matrixOf(metaTreePtrT holder, double out[16]) {
    mObjMatrix4x4C(metaObjectC(holder, 0).findChild(str("MAT")), 0).getMatrix4x4(out, nullptr);
}

// Copies the node list into a std::vector so that gtest can compare and print it.
std::vector<metaTreePtrT> toVector(const metaNodeListT& list) {
    std::vector<metaTreePtrT> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(PlacementMatrices, ProductsInversesAndFramesFollowTheRowVectorConvention) {
    // B is applied first, then A: a turn by 90 degrees, then a shift along X.
    matrixS t = translation(1, 0, 0), r = turnAboutZ(90), out;
    // The turn is applied first and the shift second: (1, 0, 0) turns to (0, 1, 0) and then shifts
    // to (1, 1, 0).
    multMatrix4x4(t.m, r.m, out.m);
    double p[3] = {1, 0, 0};
    applyMatrix4x4(out.m, p, p);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-12);

    // The rigid inverse, in both orders; elements 3, 7 and 11 are copied
    // whatever they hold.
    matrixS rigid = product(turnAboutX(30), product(turnAboutZ(-70), translation(4, -2, 9)));
    matrixS inverse, both;
    invertMatrix4x4(rigid.m, inverse.m);
    multMatrix4x4(inverse.m, rigid.m, both.m);
    expectMatrix(both.m, identity());
    multMatrix4x4(rigid.m, inverse.m, both.m);
    expectMatrix(both.m, identity());
    matrixS odd = rigid;
    // The projective column, elements 3, 7 and 11, is not inverted. The inverse carries 5, 6 and 7
    // over unchanged.
    odd.m[3] = 5, odd.m[7] = 6, odd.m[11] = 7;
    invertMatrix4x4(odd.m, inverse.m);
    EXPECT_EQ(inverse.m[3], 5);
    EXPECT_EQ(inverse.m[7], 6);
    EXPECT_EQ(inverse.m[11], 7);

    // The axes are not normalised.
    const double origin[3] = {1, 2, 3}, x[3] = {2, 0, 0}, y[3] = {0, 3, 0};
    // The third axis is the cross product of the given ones, (2,0,0) x (0,3,0) = (0,0,6), and no
    // axis is normalised. The origin goes into the last row.
    matrixFromAxes(origin, x, y, out.m);
    expectMatrix(out.m, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1}});

    matrixS counting;
    for (int i = 0; i < 16; ++i) counting.m[i] = i;
    // A full transpose: element i of row r moves to row i, column r, so 1 lands at index 4.
    transposeMatrix4x4(counting.m, out.m);
    expectMatrix(out.m, {{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}});
    // Works in place here and swaps only the upper-left 3x3 block. Elements 3, 7, 11 and 12 to 15
    // keep their own values.
    transposeRotation(counting.m, counting.m);
    expectMatrix(counting.m, {{0, 4, 8, 3, 1, 5, 9, 7, 2, 6, 10, 11, 12, 13, 14, 15}});
}

TEST_F(Assembly, EmptyAndUnregisteredDocumentsAnswerEveryOperationNeutrally) {
    metaObjectC unknown = parsed("DRAWING3D { DOCNR { 4 } }");
    // One view has no node at all, and the other sits on a "DRAWING3D" node that has no registered
    // document class. Both must answer each call without touching the tree.
    m3dDocumentC views[] = {m3dDocumentC(), m3dDocumentC(unknown.getTreePtr(), 0)};
    for (m3dDocumentC& document : views) {
        SCOPED_TRACE(document.getTreePtr() ? "unregistered key" : "no node");
        std::string before = textOf(unknown.getTreePtr());
        // 0 is the neutral answer for scale and transform, where a handled document returns 1.
        EXPECT_EQ(document.scale(2), 0);
        EXPECT_EQ(document.transform(translation(1, 2, 3).m), 0);
        EXPECT_EQ(document.getPartNodes().size(), 0u);
        EXPECT_EQ(document.getDocumentNodes().size(), 0u);
        metaObjectC container = parsed("SKETCHES");
        document.getCosmeticSketches(identity().m, container);
        EXPECT_EQ(container.getChildCount(), 0);
        featureAxisListT axes;
        document.getAxes(identity().m, axes, true);
        EXPECT_EQ(axes.size(), 0u);
        document.setUnitBase(2, true);
        document.resolvePatterns(true);
        document.copyBodySketches(true);
        document.copySweepSketches(true);
        document.buildTaperAlternates(true);
        EXPECT_FALSE(document.getDocAttr().getTreePtr());
        EXPECT_FALSE(document.getDocPrefs().getTreePtr());
        EXPECT_EQ(document.findDocumentByNumber(4), metaTreePtrT());
        // The result is the last number written, which is start + documents - 1: 7 + 0 - 1 = 6
        // here, and 1 + 3 - 1 = 3 in the renumbering case.
        EXPECT_EQ(document.renumberDocuments(7), 6);
        // Not even the getters that create records elsewhere, such as getDocAttr, add anything
        // here.
        EXPECT_EQ(textOf(unknown.getTreePtr()), before);
    }
}

TEST_F(Assembly, APlainDocumentViewReachesTheOverridesOfTheClassRegisteredForItsKey) {
    metaObjectC part = parsed("PART { LEN { 3.0 } }");
    m3dDocumentC document(part.getTreePtr(), 0);
    // A plain m3dDocumentC over a "PART" node reaches the probe's scale through the registry:
    // "LEN" 3.0 times 2 is 6.
    EXPECT_EQ(document.scale(2), 1);
    EXPECT_EQ(doubleAt(find(part, "LEN")), 6);
    // For a single part, the part list holds only the part's own node.
    EXPECT_EQ(toVector(document.getPartNodes()), std::vector<metaTreePtrT>{part.getTreePtr()});
    document.resolvePatterns(false);
    EXPECT_EQ(metaObjIntC(find(part, "RESOLVED"), 0).get(nullptr), 1);
    metaTreePtrT attr = document.getDocAttr().getTreePtr(), prefs = document.getDocPrefs().getTreePtr();
    // The part text has no "PARTATTR" or "PARTPREFS", so the getters must have created them before
    // find locates them.
    EXPECT_EQ(attr, find(part, "PARTATTR"));
    EXPECT_EQ(prefs, find(part, "PARTPREFS"));

    // A member document view forwards the same way.
    metaObjectC assembly = parsed("ASSEMBLY { MEMBER { PART } }");
    m3dMemberDocumentC asDocument(assembly.getTreePtr(), 0);
    // The assembly and its one part make two document nodes.
    EXPECT_EQ(asDocument.getDocumentNodes().size(), 2u);
    attr = asDocument.getDocAttr().getTreePtr();
    EXPECT_EQ(attr, find(assembly, "ASMATTR"));
}

TEST_F(Assembly, DocumentNumbersAreSearchedAndWrittenInDocumentListOrder) {
    // The outer assembly and a part two levels down share DOCNR 5.
    metaObjectC tree = parsed(
        "ASSEMBLY { DOCNR { 5 } MEMBER { PART { DOCNR { 7 } } } "
        "MEMBER { ASSEMBLY { DOCNR { 8 } MEMBER { PART { NAME { \"deep\" } DOCNR { 9 } } } "
        "MEMBER { PART { DOCNR { 5 } } } } } }");
    m3dAsmC assembly(tree.getTreePtr(), 0);
    metaTreePtrT deep = find(tree, "NAME").getParent();
    // The part named "deep" is found two member levels down.
    EXPECT_EQ(assembly.findDocumentByNumber(9), deep);
    // The outer assembly and the last part both carry 5. The outer one comes first in
    // document-list order, so it is the one returned.
    EXPECT_EQ(assembly.findDocumentByNumber(5), tree.getTreePtr());
    EXPECT_EQ(assembly.findDocumentByNumber(6), metaTreePtrT());
    // Climbing from a document two levels down reaches the outer assembly.
    EXPECT_EQ(m3dDocumentC(deep, 0).getTopAssembly().getTreePtr(), tree.getTreePtr());
    // The parent member of a document is the "MEMBER" node that directly holds it.
    EXPECT_EQ(m3dDocumentC(deep, 0).getParentMember().getTreePtr(), deep.getParent());
    EXPECT_EQ(assembly.getTopAssembly().getTreePtr(), tree.getTreePtr());

    metaObjectC pair = parsed("ASSEMBLY { MEMBER { PART } MEMBER { PART } }");
    m3dAsmC two(pair.getTreePtr(), 0);
    // Numbers 1, 2 and 3 are written in document-list order: the assembly, then each part. The
    // call returns the last number written.
    EXPECT_EQ(two.renumberDocuments(1), 3);
    std::vector<int> numbers;
    for (metaTreePtrT node : toVector(two.getDocumentNodes())) numbers.push_back(m3dDocumentC(node, 0).getDocNr());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
}

TEST_F(Assembly, ChildViewGettersCreateWhatThePredicatesOnlyTest) {
    metaObjectC tree = parsed("PART { MTYP { \"NEG\" } }");
    m3dDocumentC document(tree.getTreePtr(), 0);
    EXPECT_TRUE(document.isNegative());
    // The has... predicates only test for the child records and never create them. The text check
    // below confirms the tree is unchanged.
    EXPECT_FALSE(document.hasConnections() || document.hasBoundingBox() || document.hasGeomRepresentations() ||
                 document.hasAnnotationSets());
    EXPECT_EQ(textOf(tree.getTreePtr()), "PART { MTYP { \"NEG\" } }");
    // These getters create the missing records, so afterwards the same predicates hold.
    document.getConnections();
    document.getBoundingBox();
    document.getGeomRepresentations();
    EXPECT_TRUE(document.hasConnections() && document.hasBoundingBox() && document.hasGeomRepresentations());
    EXPECT_FALSE(m3dDocumentC(parsed("PART { MTYP { \"POS\" } }").getTreePtr(), 0).isNegative());

    // The assembly's attribute and preference records.
    metaObjectC assemblyTree = parsed(
        "ASSEMBLY { ASMATTR { EXCLFROMBOM { 1 } DOCNAMEPRE { \"A-\" \"B-\" } } ASMPREFS { DESIGNUNITBASE { 25.4 } } }");
    m3dAsmC assembly(assemblyTree.getTreePtr(), 0);
    // -1 is a sentinel, so the test can see the getter write both 1 (found) and 0 (missing).
    int found = -1;
    EXPECT_EQ(assembly.getAsmAttr().getExcludeFromBom(&found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(assembly.getAsmPrefs().getDesignUnitBase(&found), 25.4);
    // Both strings of "DOCNAMEPRE" are returned in stored order.
    blockArrayT<mzComStringC, 8> prefixes;
    assembly.getDocNamePrefixes(prefixes);
    ASSERT_EQ(prefixes.size(), 2u);
    EXPECT_EQ(prefixes[1].toStdString(), "B-");
    metaObjectC bare = parsed("ASSEMBLY");
    // With no "ASMPREFS" the unit base reads 0.0 and the flag 0.
    EXPECT_EQ(m3dAsmC(bare.getTreePtr(), 0).getAsmPrefs().getDesignUnitBase(&found), 0.0);
    EXPECT_EQ(found, 0);
}

TEST_F(Assembly, MembersReadTheirDocumentAndMatrixAndComposePlacementsUpTheTree) {
    // No "MAT": the identity; scaling the placement writes it out.
    metaObjectC bare = parsed("MEMBER { ASSEMBLY PART { NAME { \"p\" } } }");
    m3dMemberC member(bare.getTreePtr(), 0);
    double m[16];
    // A member without "MAT" reads the identity.
    member.getMatrix(m);
    expectMatrix(m, identity());
    // Scaling multiplies only the translation, 0 times 2, but it writes a full 16-value "MAT"
    // where there was none.
    member.scalePlacement(2);
    matrixOf(bare.getTreePtr(), m);
    EXPECT_EQ(mObjMatrix4x4C(find(bare, "MAT"), 0).getCount(), 16);
    expectMatrix(m, identity());
    // "PART" wins over "ASSEMBLY".
    EXPECT_EQ(member.getDocument().getTreePtr(), find(bare, "PART"));
    EXPECT_EQ(member.getDocumentName().toStdString(), "p");
    EXPECT_FALSE(m3dMemberC(parsed("MEMBER").getTreePtr(), 0).getDocument().getTreePtr());

    // A member of a sub-assembly: its matrix, then that of the member
    // holding the sub-assembly.
    matrixS inner = product(turnAboutZ(90), translation(1, 0, 0)), outer = translation(0, 0, 5);
    metaObjectC tree = parsed(("ASSEMBLY { MEMBER { " + matText(outer) + " ASSEMBLY { MEMBER { " + matText(inner) +
                               " PART } } } }").c_str());
    metaObjectC other = parsed("ASSEMBLY");
    // In depth-first order member 0 is the outer member and member 1 the member inside the
    // sub-assembly.
    metaTreePtrT innerMember = findNth(tree, "MEMBER", 1);
    // Composed up to the top: the inner placement first, then the placement of the member holding
    // the sub-assembly.
    ASSERT_TRUE(computeMemberMatrix(metaObjectC(innerMember, 0), tree, m));
    expectMatrix(m, product(inner, outer));
    // Measured against its own sub-assembly, only the inner matrix applies.
    ASSERT_TRUE(computeMemberMatrix(metaObjectC(innerMember, 0), metaObjectC(innerMember.getParent(), 0), m));
    expectMatrix(m, inner);
    // An assembly that does not contain the member, or a root that is no member at all, gives
    // false.
    EXPECT_FALSE(computeMemberMatrix(metaObjectC(innerMember, 0), other, m));
    EXPECT_FALSE(computeMemberMatrix(tree, tree, m));

    // Replacing the document: the one found is released, a copy appended.
    metaObjectC holder = parsed("MEMBER { PART { NAME { \"old\" } } MAT }");
    metaObjectC replacement = parsed("ASSEMBLY { NAME { \"new\" } }");
    // The found document is released and a copy of the replacement is appended after "MAT". The
    // replacement tree itself is left as it was.
    m3dMemberC(holder.getTreePtr(), 0).setDocument(replacement.getTreePtr(), true);
    EXPECT_EQ(textOf(holder.getTreePtr()), "MEMBER { MAT ASSEMBLY { NAME { \"new\" } } }");
    EXPECT_EQ(textOf(replacement.getTreePtr()), "ASSEMBLY { NAME { \"new\" } }");
    // A member whose node has no parent has no parent member list.
    EXPECT_EQ(member.getParentMembers().getTreePtr(), metaTreePtrT());
    EXPECT_EQ(m3dMemberC(innerMember, 0).getParentMembers().getTreePtr(), innerMember.getParent());
}

TEST_F(Assembly, ConnectionPointsStayRightHandedAndBoxesStayAroundTheirObject) {
    metaObjectC point = parsed(("CONNPOINT { NAME { \"A\" } " + matText(translation(1, 2, 3)) + " }").c_str());
    m3dConnPointC view(point.getTreePtr(), 0);
    matrixS mirror = {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // A mirror would make the frame left-handed. The result flips Y as well, (-1,-1,1), which
    // keeps the frame right-handed, and the translation (1,2,3) becomes (-1,2,3).
    EXPECT_EQ(view.transform(mirror.m), 1);
    double m[16];
    view.getMatrix(m);
    expectMatrix(m, {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -1, 2, 3, 1}});
    // Scaling doubles only the translation, to (-2, 4, 6), and leaves the rotation part as it is.
    EXPECT_EQ(view.scale(2), 1);
    view.getMatrix(m);
    expectMatrix(m, {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -2, 4, 6, 1}});

    metaObjectC box = parsed("BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 2 3 } } }");
    // The corners (0,0,0) and (1,2,3) turn to (0,0,0) and (-1,-2,3). The box is rebuilt from their
    // minima and maxima: low (-1,-2,0), high (0,0,3).
    m3dBoundingBoxC(box.getTreePtr(), 0).transform(turnAboutZ(180).m);
    std::vector<double> low = metaObjListValContainerT<double>(findNth(box, "POINT3D", 0), 0).getValues();
    std::vector<double> high = metaObjListValContainerT<double>(findNth(box, "POINT3D", 1), 0).getValues();
    const double expectLow[3] = {-1, -2, 0}, expectHigh[3] = {0, 0, 3};
    ASSERT_EQ(low.size(), 3u);
    ASSERT_EQ(high.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(low[size_t(i)], expectLow[i], 1e-12);
        EXPECT_NEAR(high[size_t(i)], expectHigh[i], 1e-12);
    }

    metaObjectC connect = parsed(
        "CONNECT { CONNPOINT { NAME { \"B\" } } CONNPOINT { NAME { \"A\" } DOCNR { 1 } } "
        "CONNPOINT { NAME { \"A\" } DOCNR { 2 } } }");
    m3dConnectionsC points(connect.getTreePtr(), 0);
    // Of the two points named "A", the first in child order is returned.
    EXPECT_EQ(points.findByName(str("A")).getTreePtr(), findNth(connect, "CONNPOINT", 1));
    // Name matching is case-sensitive, and a view without a node finds nothing.
    EXPECT_FALSE(points.findByName(str("a")).isValid());
    EXPECT_FALSE(m3dConnectionsC().findByName(str("A")).isValid());
}

TEST_F(Assembly, TranslationalMateValuesScaleAndNoMateValueMoves) {
    struct caseS {
        const char* text;
        const char* after;
    };
    const caseS cases[] = {
        {"TRANSZ { VALUE { 10.0 } MINVAL { 0.0 } MAXVAL { 20.0 } }",
         "TRANSZ { VALUE { 20.0 } MINVAL { 0.0 } MAXVAL { 40.0 } }"},
        {"TRANSZ { FREEVAL { 5.0 } }", "TRANSZ { FREEVAL { 10.0 } }"},
        // With both only "VALUE" scales; absent values stay absent.
        {"TRANSZ { VALUE { 1.0 } FREEVAL { 2.0 } }", "TRANSZ { VALUE { 2.0 } FREEVAL { 2.0 } }"},
        {"TRANSZ", "TRANSZ"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        // Each translational case sits beside a rotational mate, whose 90-degree angle must never
        // scale.
        metaObjectC mates = parsed((std::string("MATES { ") + c.text + " ROTATEZ { VALUE { 90.0 } } }").c_str());
        metaObjectC expected = parsed((std::string("MATES { ") + c.after + " ROTATEZ { VALUE { 90.0 } } }").c_str());
        m3dMatesC view(mates.getTreePtr(), 0);
        // Transforming mates returns 1 and changes no value. The text comparison below checks this
        // together with scale(1).
        EXPECT_EQ(view.transform(turnAboutZ(90).m), 1);
        EXPECT_EQ(view.scale(1), 1);
        EXPECT_EQ(textOf(mates.getTreePtr()), textOf(parsed((std::string("MATES { ") + c.text +
                                                              " ROTATEZ { VALUE { 90.0 } } }").c_str())
                                                           .getTreePtr()));
        // Scaling by 2 doubles "VALUE", "MINVAL" and "MAXVAL". "FREEVAL" doubles only when there
        // is no "VALUE", and absent values are not created.
        EXPECT_EQ(view.scale(2), 1);
        EXPECT_EQ(textOf(mates.getTreePtr()), textOf(expected.getTreePtr()));
    }
    metaObjectC mate = parsed("TRANSZ { VALUE { 4.0 } }");
    m3dMateTransZC view(mate.getTreePtr(), 0);
    int found = -1;
    // A missing minimum reads 0 with the flag 0, and hasMinValue agrees.
    EXPECT_EQ(view.getMinValue(&found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(view.hasMinValue());
    // Setting a missing maximum creates it, so it then reads 3 with the flag 1.
    view.setMaxValue(3);
    EXPECT_EQ(view.getMaxValue(&found), 3);
    EXPECT_EQ(found, 1);
}

namespace {

// An assembly with a part member, a sub-assembly member holding a part, a
// mate, a box, a connection point and geometry representations.
const char* const kAssemblyText =
    "ASSEMBLY { "
    "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } PART { NAME { \"a\" } LEN { 1.0 } } } "
    "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 4 0 0 1 } ASSEMBLY { "
    "  MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 5 0 1 } PART { NAME { \"b\" } LEN { 2.0 } } } } } "
    "MATES { TRANSZ { VALUE { 10.0 } } ROTATEZ { VALUE { 45.0 } } } "
    "BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 1 1 } } } "
    "CONNECT { CONNPOINT { NAME { \"C\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1 } } } "
    "GEOMREPS { REP { LEN { 7.0 } } } }";

// The translation row, elements 12 to 14, of each "MEMBER" in depth-first order, collected until
// findNth runs out. For kAssemblyText that is (1,2,3), (4,0,0), (0,5,0).
std::vector<double> translations(const metaObjectC& tree) {
    std::vector<double> out;
    for (int i = 0;; ++i) {
        metaTreePtrT member = findNth(tree, "MEMBER", i);
        if (!member) return out;
        double m[16];
        matrixOf(member, m);
        out.insert(out.end(), {m[12], m[13], m[14]});
    }
}

}  // namespace

TEST_F(Assembly, ScalingAnAssemblyScalesItsMembersMatesBoxAndPointsButNotItsRepresentations) {
    metaObjectC tree = parsed(kAssemblyText);
    std::string before = textOf(tree.getTreePtr());
    m3dAsmC assembly(tree.getTreePtr(), 0);
    // A factor of 1 returns 1 and leaves the text unchanged.
    EXPECT_EQ(assembly.scale(1), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), before);

    // Part a's "LEN" goes from 1 to 2 and part b's from 2 to 4, once each. The representation's 7
    // stays. Member shifts, the mate's 10, the box corner and the connection point's shift sum, 3
    // to 6, all double, and the 45-degree angle does not.
    EXPECT_EQ(assembly.scale(2), 1);
    EXPECT_EQ(doubleAt(findNth(tree, "LEN", 0)), 2);
    EXPECT_EQ(doubleAt(findNth(tree, "LEN", 1)), 4);
    EXPECT_EQ(doubleAt(findNth(tree, "LEN", 2)), 7);  // the representation's
    EXPECT_EQ(translations(tree), (std::vector<double>{2, 4, 6, 8, 0, 0, 0, 10, 0}));
    EXPECT_EQ(doubleAt(find(find(tree, "TRANSZ"), "VALUE")), 20);
    EXPECT_EQ(doubleAt(find(find(tree, "ROTATEZ"), "VALUE")), 45);
    EXPECT_EQ(metaObjListValContainerT<double>(findNth(tree, "POINT3D", 1), 0).getValues(),
              (std::vector<double>{2, 2, 2}));
    double m[16];
    matrixOf(find(tree, "CONNPOINT"), m);
    EXPECT_EQ(m[12] + m[13] + m[14], 6);
}

TEST_F(Assembly, TransformingAnAssemblyRightMultipliesTheMemberPlacementsOnly) {
    metaObjectC tree = parsed(kAssemblyText);
    m3dAsmC assembly(tree.getTreePtr(), 0);
    // A turn by 90 degrees about Z, then a shift of 1 along Z.
    matrixS t = product(turnAboutZ(90), translation(0, 0, 1));
    EXPECT_EQ(assembly.transform(t.m), 1);
    double m[16];
    matrixOf(findNth(tree, "MEMBER", 0), m);
    // Each top-level member's placement is right-multiplied: its own matrix first, then t.
    expectMatrix(m, product(translation(1, 2, 3), t));
    matrixOf(findNth(tree, "MEMBER", 1), m);
    expectMatrix(m, product(translation(4, 0, 0), t));
    // The sub-assembly's own member and every document stay as they were.
    matrixOf(findNth(tree, "MEMBER", 2), m);
    expectMatrix(m, translation(0, 5, 0));
    EXPECT_FALSE(find(tree, "MOVED"));
    EXPECT_EQ(doubleAt(find(find(tree, "TRANSZ"), "VALUE")), 10);
    // The assembly's connection point is moved by t as well, while the mate value stays 10.
    matrixOf(find(tree, "CONNPOINT"), m);
    expectMatrix(m, product(translation(1, 1, 1), t), 1e-12);
}

TEST_F(Assembly, TheUnitBaseConvertsTheAssemblysOwnDataAndEachNestedDocumentOnce) {
    struct caseS {
        const char* prefs;
        double unit;
        bool withDocuments;
        // In these cases the numbers match a factor of the old unit base over the new one, taking
        // 1 when none is stored. For example 1 * (1 / 2) = 0.5 with no preferences, and 1 * (4 /
        // 2) = 2 with "UNITBASE" 4.
        double stored;        // -1: no "UNITBASE" written
        double firstX;        // first member's translation x after the call
        double partLen;       // "LEN" of part a
    };
    // Units 0 and 1 change nothing and write no "UNITBASE". Without the documents only the
    // assembly's own data converts, so part a keeps "LEN" 1.
    const caseS cases[] = {
        {"", 0, true, -1, 1, 1},
        {"", 1, true, -1, 1, 1},
        {"", 2, false, 2, 0.5, 1},
        {"ASMPREFS { UNITBASE { 4.0 } }", 2, false, 2, 2, 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string(c.prefs) + " to " + std::to_string(c.unit));
        std::string text = kAssemblyText;
        // Inserts the preference text just before the final closing brace, so it becomes a child
        // of the outer assembly.
        text.insert(text.size() - 1, c.prefs);
        metaObjectC tree = parsed(text.c_str());
        m3dAsmC(tree.getTreePtr(), 0).setUnitBase(c.unit, c.withDocuments);
        metaTreePtrT prefs = metaObjectC(tree.getTreePtr(), 0).findChild(str("ASMPREFS"));
        int found = 0;
        // Only an existing "ASMPREFS" can hold a stored unit. Otherwise found stays 0 and the
        // expected value is -1.
        double stored = prefs ? mDocumentPrefsC(prefs, 0).getUnitBase(&found) : 0.0;
        EXPECT_EQ(found ? stored : -1, c.stored);
        EXPECT_EQ(translations(tree)[0], c.firstX);
        EXPECT_EQ(doubleAt(findNth(tree, "LEN", 0)), c.partLen);
        // The representation's "LEN" is never converted.
        EXPECT_EQ(doubleAt(findNth(tree, "LEN", 2)), 7);
    }

    // With the documents: the nested part is reached from the top list and
    // again from its sub-assembly, and converted once.
    metaObjectC tree = parsed(kAssemblyText);
    // Part b is reached from the top list and again through its sub-assembly, yet it goes from 2
    // to 1, not to 0.5. Shifts halve and the mate's 10 becomes 5.
    m3dAsmC(tree.getTreePtr(), 0).setUnitBase(2, true);
    EXPECT_EQ(doubleAt(findNth(tree, "LEN", 0)), 0.5);
    EXPECT_EQ(doubleAt(findNth(tree, "LEN", 1)), 1);
    EXPECT_EQ(translations(tree), (std::vector<double>{0.5, 1, 1.5, 2, 0, 0, 0, 2.5, 0}));
    EXPECT_EQ(doubleAt(find(find(tree, "TRANSZ"), "VALUE")), 5);
}

TEST_F(Assembly, PassesReachMemberPartsAtEveryLevelOnlyWhenAsked) {
    metaObjectC tree = parsed(kAssemblyText);
    m3dAsmC assembly(tree.getTreePtr(), 0);
    // With false no part is visited, so no "RESOLVED" count exists anywhere.
    assembly.resolvePatterns(false);
    EXPECT_FALSE(find(tree, "RESOLVED"));
    // With true each part, including the one inside the sub-assembly, is counted exactly once.
    assembly.resolvePatterns(true);
    EXPECT_EQ(metaObjIntC(find(findNth(tree, "PART", 0), "RESOLVED"), 0).get(nullptr), 1);
    EXPECT_EQ(metaObjIntC(find(findNth(tree, "PART", 1), "RESOLVED"), 0).get(nullptr), 1);

    // Parts come in depth-first order. The document list also holds the assemblies: the root, part
    // a, the sub-assembly ("ASSEMBLY" number 1, after the root) and part b.
    metaNodeListT parts = assembly.getPartNodes();
    EXPECT_EQ(toVector(parts), (std::vector<metaTreePtrT>{findNth(tree, "PART", 0), findNth(tree, "PART", 1)}));
    EXPECT_EQ(toVector(assembly.getDocumentNodes()),
              (std::vector<metaTreePtrT>{tree.getTreePtr(), findNth(tree, "PART", 0), findNth(tree, "ASSEMBLY", 1),
                                         findNth(tree, "PART", 1)}));
}

TEST_F(Assembly, SketchesAndAxesOfMembersArriveInTheAssemblysFrame) {
    matrixS outer = translation(0, 0, 10), inner = turnAboutZ(90);
    metaObjectC tree = parsed(("ASSEMBLY { MEMBER { " + matText(outer) + " ASSEMBLY { MEMBER { " + matText(inner) +
                               " PART { DOCNR { 3 } ANNOTATIONCOSSKETCH { " + matText(translation(1, 0, 0)) +
                               " } } } } } MEMBER { PART } }")
                                  .c_str());
    m3dAsmC assembly(tree.getTreePtr(), 0);
    // The container already holds a sketch. The call appends to it and does not clear it.
    metaObjectC container = parsed("SKETCHES { ANNOTATIONCOSSKETCH { NAME { \"kept\" } } }");
    assembly.getCosmeticSketches(identity().m, container);
    // The kept sketch plus the nested part's one sketch; the second member's part has none.
    ASSERT_EQ(container.countChildrenWithKey(str("ANNOTATIONCOSSKETCH")), 2);
    double m[16];
    matrixOf(container.getChildAt(1), m);
    // The sketch's own placement, then inner, then outer: (1,0,0) turns to (0,1,0) and then shifts
    // to (0,1,10).
    expectMatrix(m, product(product(translation(1, 0, 0), inner), outer));
    // The sketch that was already there gets no placement written.
    EXPECT_FALSE(metaObjectC(container.getChildAt(0), 0).hasChild(str("MAT")));

    featureAxisListT axes;
    // One axis per part, the nested part first. Its end (0,0,1) is unchanged by the turn about Z
    // and then shifts by 10 to (0,0,11). The second part's identity placement leaves its start at
    // z 0.
    assembly.getAxes(identity().m, axes, true);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].documentNumber, 3);
    const double end[3] = {0, 0, 11};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(axes[0].endPoint[i], end[i], 1e-12);
    EXPECT_EQ(axes[1].startPoint[2], 0);
}

TEST_F(Assembly, NegativeMembersAreRemovedAtEveryLevelAndCounted) {
    metaObjectC tree = parsed(
        "ASSEMBLY { MEMBER { PART { MTYP { \"NEG\" } } } "
        "MEMBER { ASSEMBLY { MEMBER { PART { MTYP { \"NEG\" } } } MEMBER { PART } } } "
        "MEMBER { PART { MTYP { \"NEG\" } } ASSEMBLY { MEMBER { PART { MTYP { \"NEG\" } } } } } }");
    // Three members are removed: the first, the negative one inside the sub-assembly, and the
    // third, whose document is its "PART" since "PART" wins. The negative part inside the third
    // member's "ASSEMBLY" goes with it and is not counted.
    EXPECT_EQ(m3dAsmC(tree.getTreePtr(), 0).removeNegativeMembers(), 3);
    EXPECT_EQ(textOf(tree.getTreePtr()), "ASSEMBLY { MEMBER { ASSEMBLY { MEMBER { PART } } } }");

    metaObjectC all = parsed("ASSEMBLY { MEMBER { PART { MTYP { \"NEG\" } } } MEMBER { PART { MTYP { \"NEG\" } } } }");
    // When every member is negative the assembly is left with no children.
    EXPECT_EQ(m3dAsmC(all.getTreePtr(), 0).removeNegativeMembers(), 2);
    EXPECT_EQ(textOf(all.getTreePtr()), "ASSEMBLY");
}

TEST(MemberPaths, NamesAndNumbersSplitAtTheirSeparators) {
    struct caseS {
        const char* text;
        int number;
        const char* rest;
    };
    // The number after the last '@' is returned and the rest is left in the text. A plain number
    // is taken whole, and a non-numeric tail counts as 0.
    const caseS cases[] = {{"4@12", 12, "4"}, {"7", 7, ""}, {"a@b", 0, "a"}, {"1@2@3", 3, "1@2"}, {"", 0, ""}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        mzComStringC text(c.text);
        EXPECT_EQ(splitNameAndNumber(text), c.number);
        EXPECT_EQ(text.toStdString(), c.rest);
    }
    // splitReference keeps what follows the first '@', and referenceConnPointName keeps what
    // precedes it. Without any '@' both are empty.
    EXPECT_EQ(splitReference(str("PIN@1@3")).toStdString(), "1@3");
    EXPECT_EQ(referenceConnPointName(str("PIN@1@3")).toStdString(), "PIN");
    EXPECT_EQ(splitReference(str("PIN")).toStdString(), "");
    EXPECT_EQ(referenceConnPointName(str("PIN")).toStdString(), "");
    // Only the name before the first '@' is replaced, and the path is kept. A reference without
    // '@' gains an empty path: "HOLE@".
    EXPECT_EQ(setReferenceConnPointName(str("PIN@1@3"), str("HOLE")).toStdString(), "HOLE@1@3");
    EXPECT_EQ(setReferenceConnPointName(str("PIN"), str("HOLE")).toStdString(), "HOLE@");
}

namespace {

// Three part members with connection points; the third holds a
// sub-assembly of two parts instead.
const char* const kPathsText =
    "ASSEMBLY { "
    "MEMBER { PART { CONNECT { CONNPOINT { NAME { \"PIN\" } } } } } "
    "MEMBER { PART { NAME { \"two\" } CONNECT { CONNPOINT { NAME { \"PIN\" } } } } } "
    "MEMBER { ASSEMBLY { "
    "  MEMBER { PART { NAME { \"sub one\" } CONNECT { CONNPOINT { NAME { \"PIN\" } } } } } "
    "  MEMBER { PART { NAME { \"sub two\" } } } } } "
    "MATES { TRANSZ { MEMBER { \"PIN@2\" \"PIN@1@3\" } } } }";

}  // namespace

TEST(MemberPaths, PathsResolveTheMembersTheyAddressAndRoundTrip) {
    metaObjectC tree = parsed(kPathsText);
    metaObjectC assembly(tree.getTreePtr(), 0);
    std::string before = textOf(tree.getTreePtr());
    struct caseS {
        const char* path;
        const char* name;  // nullptr: no member
    };
    // Paths run innermost first and are 1-based: "1@3" is member 1 of the sub-assembly held by top
    // member 3. "0" and "4" are out of range, "3@3" exceeds the sub-assembly's two members, and
    // "1@2" passes through a part.
    const caseS cases[] = {{"2", "two"}, {"1@3", "sub one"}, {"2@3", "sub two"}, {"0", nullptr},
                           {"4", nullptr}, {"3@3", nullptr},  {"1@2", nullptr},  {"", nullptr}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.path);
        m3dMemberC member = resolveMemberPath(str(c.path), assembly);
        if (!c.name) {
            EXPECT_FALSE(member.isValid());
            continue;
        }
        ASSERT_TRUE(member.isValid());
        EXPECT_EQ(member.getDocumentName().toStdString(), c.name);
        mzComStringC path;
        // Building the path back from the resolved member must give exactly the text that was
        // resolved.
        ASSERT_TRUE(buildMemberPath(assembly, member, path));
        EXPECT_EQ(path.toStdString(), c.path);
    }
    EXPECT_EQ(textOf(tree.getTreePtr()), before);  // resolving adds nothing
    // Resolving from a part node finds no member. Building a path against an assembly that does
    // not hold the member returns false and leaves the path empty.
    EXPECT_FALSE(resolveMemberPath(str("1"), metaObjectC(find(tree, "PART"), 0)).isValid());
    mzComStringC path;
    EXPECT_FALSE(buildMemberPath(parsed("ASSEMBLY"), metaObjectC(findNth(tree, "MEMBER", 3), 0), path));
    EXPECT_TRUE(path.isEmpty());

    // The mate's references name their connection points.
    m3dMateC mate(find(tree, "TRANSZ"), 0);
    m3dConnPointC point0, point1;
    ASSERT_TRUE(mate.getConnPoints(point0, point1));
    EXPECT_EQ(point0.getTreePtr(), findNth(tree, "CONNPOINT", 1));
    EXPECT_EQ(point1.getTreePtr(), findNth(tree, "CONNPOINT", 2));
    EXPECT_EQ(findConnPointByReference(str("PIN@1@3"), assembly).getTreePtr(), findNth(tree, "CONNPOINT", 2));
    // A reference with no member path addresses no connection point.
    EXPECT_FALSE(findConnPointByReference(str("PIN"), assembly).isValid());
    m3dMemberC member0, member1;
    EXPECT_TRUE(mate.getMembers(member0, member1));
    EXPECT_EQ(member1.getDocumentName().toStdString(), "sub one");
}

TEST(MemberPaths, MateReferencesAreWrittenOnlyForConnectionPointsOfParts) {
    metaObjectC tree = parsed(kPathsText);
    metaObjectC assembly(tree.getTreePtr(), 0);
    m3dMemberC first(findNth(tree, "MEMBER", 0), 0), subAssembly(findNth(tree, "MEMBER", 2), 0),
        subOne(findNth(tree, "MEMBER", 3), 0);
    // "sub one" is member 1 inside top member 3, so the reference reads "PIN@1@3".
    EXPECT_EQ(buildMateMemberReference(assembly, subOne, str("PIN")).toStdString(), "PIN@1@3");
    // A member holding an assembly, or a point name the part lacks, yields an empty reference.
    EXPECT_EQ(buildMateMemberReference(assembly, subAssembly, str("PIN")).toStdString(), "");
    EXPECT_EQ(buildMateMemberReference(assembly, first, str("NONE")).toStdString(), "");

    m3dMateC mate(find(tree, "TRANSZ"), 0);
    std::string before = textOf(find(tree, "MATES"));
    // When one reference cannot be built, setMembers returns false and writes nothing to the
    // mates.
    EXPECT_FALSE(mate.setMembers(first, str("PIN"), subAssembly, str("PIN")));
    EXPECT_EQ(textOf(find(tree, "MATES")), before);
    EXPECT_TRUE(mate.setMembers(first, str("PIN"), subOne, str("PIN")));
    mzComStringC reference0, reference1;
    mate.getMateMembers().getReferences(reference0, reference1);
    EXPECT_EQ(reference0.toStdString() + " " + reference1.toStdString(), "PIN@1 PIN@1@3");

    // A short list is padded; names are replaced and paths kept.
    metaObjectC list = parsed("MEMBER { \"A@1\" }");
    m3dMateMembersC members(list.getTreePtr(), 0);
    members.setConnPointNames(str("X"), str("Y"));
    members.getReferences(reference0, reference1);
    EXPECT_EQ(reference0.toStdString() + " " + reference1.toStdString(), "X@1 Y@");
    mzComStringC kept("kept");
    // On a node keyed "LIST" the call returns false and leaves both outputs as they were.
    EXPECT_FALSE(m3dMateMembersC(parsed("LIST { \"A@1\" }").getTreePtr(), 0).getMemberPaths(kept, kept));
    EXPECT_EQ(kept.toStdString(), "kept");
}

namespace {

// Two part members whose connection points have Z = (0, 0, 1) in their
// part frames; the second member's placement is the argument.
std::string orientationTree(const matrixS& second, const char* secondPoint = "") {
    // The first member shifts by 1 along Z. The second member's placement and, optionally, its
    // point's "MAT" come from the case. The second mate names member 5, which does not exist.
    return "ASSEMBLY { MEMBER { " + matText(translation(0, 0, 1)) +
           " PART { CONNECT { CONNPOINT { NAME { \"A\" } } } } } MEMBER { " + matText(second) +
           " PART { CONNECT { CONNPOINT { NAME { \"B\" } " + secondPoint +
           " } } } } MATES { TRANSZ { MEMBER { \"A@1\" \"B@2\" } } TRANSZ { MEMBER { \"A@1\" \"B@5\" } } } }";
}

}  // namespace

TEST(MateOrientation, ZAxesInTheAssemblysFrameDecideWhetherTheyAreOpposed) {
    struct caseS {
        const char* label;
        matrixS second;
        const char* secondPoint;
        int orientation;
    };
    // Orientation is 1 when the two points' Z axes point opposite ways in the assembly frame, and
    // 2 in the other cases here. A half turn about X, or a point matrix with Z = (0,0,-1), flips
    // B's Z and gives 1, while a quarter turn gives 2.
    const caseS cases[] = {
        {"same way", translation(3, 0, 0), "", 2},
        {"turned about X", product(turnAboutX(180), translation(3, 0, 0)), "", 1},
        {"perpendicular", turnAboutX(90), "", 2},
        {"point turned", identity(), "MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1 }", 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.label);
        metaObjectC tree = parsed(orientationTree(c.second, c.secondPoint).c_str());
        EXPECT_EQ(m3dMateC(findNth(tree, "TRANSZ", 0), 0).getOrientation(), c.orientation);
        // The second member path addresses no member.
        EXPECT_EQ(m3dMateC(findNth(tree, "TRANSZ", 1), 0).getOrientation(), 0);
    }
    // A mate outside any assembly cannot resolve its members and answers 0.
    EXPECT_EQ(m3dMateC(parsed("TRANSZ { MEMBER { \"A@1\" \"B@2\" } }").getTreePtr(), 0).getOrientation(), 0);
}

TEST(MateGrouping, MatesGroupByTheirConnectionAndByTheirSecondMember) {
    metaObjectC tree = parsed(
        "ASSEMBLY { "
        "MEMBER { PART { CONNECT { CONNPOINT { NAME { \"A\" } } } } } "
        "MEMBER { PART { CONNECT { CONNPOINT { NAME { \"B\" } } CONNPOINT { NAME { \"C\" } } } } } "
        "MEMBER { PART { CONNECT { CONNPOINT { NAME { \"A\" } } } } } "
        "MATES { TRANSZ { MEMBER { \"A@1\" \"B@2\" } } TRANSZ { MEMBER { \"A@1\" \"C@2\" } } "
        "ROTATEZ { MEMBER { \"A@1\" \"B@2\" } } TRANSZ { MEMBER { \"B@2\" \"A@1\" } } "
        "TRANSZ { MEMBER { \"A@3\" \"B@2\" } } } }");
    m3dMatesC mates(find(tree, "MATES"), 0);
    // Formats each group as "|" followed by the positions of its mates among the "MATES" children,
    // for example "| 0 2 | 1".
    auto positions = [&](const m3dMateGroupListT& groups) {
        std::string out;
        for (uint64_t g = 0; g < groups.size(); ++g) {
            out += g ? " |" : "|";
            for (uint64_t i = 0; i < groups[g].size(); ++i)
                out += " " + std::to_string(mates.indexOf(groups[g][i].getTreePtr()));
        }
        return out;
    };
    // Mates 0 and 2 share both references ("A@1", "B@2") despite their different kinds. Mate 3 has
    // the same two references reversed, and mate 4 another first member, so each stands alone.
    EXPECT_EQ(positions(mates.groupByConnection()), "| 0 2 | 1 | 3 | 4");
    // Grouped by the member path of the second reference: mates 0, 1, 2 and 4 all name member 2,
    // and mate 3 names member 1.
    EXPECT_EQ(positions(mates.groupBySecondMember()), "| 0 1 2 4 | 3");
    // Mates 0, 1 and 2 name member 1 first, and mate 4 names member 3. Member 9 matches nothing,
    // and empty mates give no groups.
    m3dMateListT byFirst = mates.selectByFirstMember(str("1"));
    EXPECT_EQ(byFirst.size(), 3u);
    EXPECT_EQ(mates.selectBySecondMember(str("9")).size(), 0u);
    EXPECT_EQ(m3dMatesC(parsed("MATES").getTreePtr(), 0).groupByConnection().size(), 0u);
}
