// Mesh documents: the representation and document interfaces reach the
// mesh classes through the registry slot by slot, and a mesh assembly
// converts, scales and transforms its members, explosion matrices, pool and
// size.
#include <gtest/gtest.h>

#include <string>

#include "m3dDocument.h"
#include "mMeshDoc.h"
#include "mMeshPart.h"
#include "meshTestHelpers.h"

using meshtest::at;
using meshtest::translation;
using meshtest::valuesAt;
using metatest::expectNear;
using metatest::parsed;
using metatest::textOf;
using metatest::valuesT;

namespace {

// Row-major identity; members that start without MAT or EXPMAT are expected to hold it after a
// scale.
const valuesT kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// An assembly in unit 1 whose members (each placed at (20, 0, 0) and
// exploded by (0, 5, 0)) all refer to one mesh part in unit 1.
std::string assemblyText(int members, const char* extraMember = "") {
    // Size corners are (-10, -10, 0) and (10, 10, 5). The extraMember text lands inside MESHMEMS
    // after the generated members, so its entries take indices members, members + 1 and so on.
    std::string text =
        "MESHASM { MESHASMPREFS { UNITBASE { 1 } }"
        " MESHSIZE { MINPK { -10 -10 0 } MAXPK { 10 10 5 } } MESHMEMS {";
    for (int i = 0; i < members; ++i)
        text += " MESHMEM { POOLID { 0 } " + translation(20, 0, 0).text("MAT") + " " +
                translation(0, 5, 0).text("EXPMAT") + " }";
    // The pool holds a single MESHPART at (10, 20, 30), and every generated member has POOLID 0.
    text += std::string(extraMember) +
            " } MESHDOCPOOL { MESHPART { MESHPARTPREFS { UNITBASE { 1 } } MESH3DPKS { POINT3D { 10 20 30 } } } } }";
    return text;
}

mMeshAsmC assemblyOf(const metaObjectC& tree) { return mMeshAsmC(tree.getTreePtr(), 0); }

// The member at index as the MESHMEMS list interface counts them, handed back as its tree node.
metaTreePtrT member(const metaObjectC& tree, int index) {
    return mMeshMembersC(at(tree.getTreePtr(), {"MESHMEMS"}), 0).getMember(index).getTreePtr();
}

metaTreePtrT poolPart(const metaObjectC& tree) { return at(tree.getTreePtr(), {"MESHDOCPOOL", "MESHPART"}); }

}  // namespace

// MESHASM is child 0 and MESHPART is child 1, yet the content is child 1: here the part is chosen
// over the assembly.
TEST(MeshDocuments, TheRepresentationPicksItsContentAndHandsEverySlotOnByKey) {
    // The content: "MESHPART" before "MESHASM", nothing without either.
    metaObjectC both = parsed("MESHREPCONTENT { MESHASM MESHPART }");
    mGeomRepresentationC withBoth(both.getTreePtr(), 0);
    EXPECT_EQ(withBoth.getContent().getTreePtr(), both.getChildAt(1));

    metaObjectC neither = parsed("MESHREPCONTENT { OTHER { POINT3D { 1 2 3 } } }");
    mGeomRepresentationC withNeither(neither.getTreePtr(), 0);
    // Row-major, with the translation in elements 12 to 14: a shift by (5, 0, 0).
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    EXPECT_FALSE(withNeither.getContent().isValid());
    // Without a mesh content, scale and transform still report 1 and the unit change writes
    // nothing, as the text check below shows.
    EXPECT_EQ(withNeither.scale(2.0), 1);
    EXPECT_EQ(withNeither.transform(shift), 1);
    withNeither.setUnitBase(10.0, true);
    EXPECT_EQ(textOf(neither.getTreePtr()), "MESHREPCONTENT { OTHER { POINT3D { 1 2 3 } } }");

    // Each slot of the representation interface reaches the matching slot
    // of the mesh part: a scale, a move and a unit change each leave their
    // own mark.
    metaObjectC tree = parsed("MESHREPCONTENT { MESHPART { MESHPARTPREFS { UNITBASE { 1 } } MESH3DPKS { POINT3D { 1 2 3 } } } }");
    mGeomRepresentationC representation(tree.getTreePtr(), 0);
    metaTreePtrT point = at(tree.getTreePtr(), {"MESHPART", "MESH3DPKS", "POINT3D"});
    // Scale by 2 turns (1, 2, 3) into (2, 4, 6); the shift then adds 5 to x, giving (7, 4, 6).
    EXPECT_EQ(representation.scale(2.0), 1);
    expectNear(metatest::valuesOf(point), {2, 4, 6});
    EXPECT_EQ(representation.transform(shift), 1);
    expectNear(metatest::valuesOf(point), {7, 4, 6});
    // Going from unit 1 to 10 multiplies by old over new, 1 / 10, so (7, 4, 6) becomes (0.7, 0.4,
    // 0.6). The new unit is written into MESHPARTPREFS even with false.
    representation.setUnitBase(10.0, false);
    expectNear(metatest::valuesOf(point), {0.7, 0.4, 0.6});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHPART", "MESHPARTPREFS", "UNITBASE"}), {10});

    // The same through the document interface, slot 3 included.
    mMeshDocC document(at(tree.getTreePtr(), {"MESHPART"}), 0);
    // Going back from 10 to 1 is a factor of 10, restoring (7, 4, 6) through the document
    // interface.
    document.setUnitBase(1.0, false);
    expectNear(metatest::valuesOf(point), {7, 4, 6});
    // 0.5 halves the point to (3.5, 2, 3), and the shift then gives (8.5, 2, 3).
    document.scale(0.5);
    expectNear(metatest::valuesOf(point), {3.5, 2, 3});
    document.transform(shift);
    expectNear(metatest::valuesOf(point), {8.5, 2, 3});
    // The preferences handed back are the MESHPARTPREFS node in this tree itself.
    EXPECT_EQ(document.getPreferences().getTreePtr(), at(tree.getTreePtr(), {"MESHPART", "MESHPARTPREFS"}));
}

// Even with false, the part's unit change reaches the MESHPART inside GEOMREPS: (10, 20, 30) times
// 1 / 10 becomes (1, 2, 3), and both UNITBASE values read 10 afterwards.
TEST(MeshDocuments, APartsUnitChangeReachesTheMeshInItsRepresentations) {
    metaObjectC tree = parsed(
        "PART { PARTPREFS { UNITBASE { 1 } } GEOMREPS { MESHREPCONTENT { MESHPART {"
        " MESHPARTPREFS { UNITBASE { 1 } } MESH3DPKS { POINT3D { 10 20 30 } } } } } }");
    m3dDocumentC part(tree.getTreePtr(), 0);
    part.setUnitBase(10.0, false);
    metaTreePtrT mesh = at(tree.getTreePtr(), {"GEOMREPS", "MESHREPCONTENT", "MESHPART"});
    expectNear(valuesAt(mesh, {"MESH3DPKS", "POINT3D"}), {1, 2, 3});
    expectNear(valuesAt(mesh, {"MESHPARTPREFS", "UNITBASE"}), {10});
    expectNear(valuesAt(tree.getTreePtr(), {"PARTPREFS", "UNITBASE"}), {10});
}

TEST(MeshDocuments, ADocumentWithoutARegisteredKeyIgnoresEverySlot) {
    metaObjectC other = parsed("MESHOTHER { MESH3DPKS { POINT3D { 1 2 3 } } }");
    // A node with no key at all. It is not wrapped in a metaObjectC, hence the explicit release
    // after the loop.
    metaTreePtrT bare = metaTreeNewNode();
    for (metaTreePtrT node : {other.getTreePtr(), bare}) {
        SCOPED_TRACE(metatest::keyOf(node));
        std::string before = textOf(node);
        mMeshDocC document(node, 0);
        // Each call would change a registered mesh, but the text compare shows that none of them
        // changed this node.
        document.setUnitBase(10.0, true);
        document.scale(2.0);
        const double matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
        document.transform(matrix);
        EXPECT_FALSE(document.getPreferences().getTreePtr());
        EXPECT_EQ(textOf(node), before);
    }
    metaTreeRelease(bare);
}

TEST(MeshDocuments, AnAssemblyUnitChangeConvertsItsPlacementsAndSizeAndOnRequestItsDocuments) {
    // Members only: the translations and the size follow, the pool stays.
    metaObjectC tree = parsed(assemblyText(1).c_str());
    std::string pool = textOf(poolPart(tree));
    // Unit 1 to 10 with false gives a factor of 1 / 10. MAT goes from 20 to 2, EXPMAT from 5 to
    // 0.5, and the corners from (-10, -10, 0) and (10, 10, 5) to (-1, -1, 0) and (1, 1, 0.5). The
    // pool part stays text-identical.
    assemblyOf(tree).setUnitBase(10.0, false);
    expectNear(valuesAt(member(tree, 0), {"MAT"}), translation(2, 0, 0).values());
    expectNear(valuesAt(member(tree, 0), {"EXPMAT"}), translation(0, 0.5, 0).values());
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MINPK"}), {-1, -1, 0});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {1, 1, 0.5});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHASMPREFS", "UNITBASE"}), {10});
    EXPECT_EQ(textOf(poolPart(tree)), pool);

    // With the documents: a part two members share converts once.
    metaObjectC shared = parsed(assemblyText(2).c_str());
    // Both members name pool entry 0. With true the part is converted once, (10, 20, 30) to (1, 2,
    // 3), and not twice to (0.1, 0.2, 0.3).
    assemblyOf(shared).setUnitBase(10.0, true);
    expectNear(valuesAt(poolPart(shared), {"MESH3DPKS", "POINT3D"}), {1, 2, 3});
    expectNear(valuesAt(poolPart(shared), {"MESHPARTPREFS", "UNITBASE"}), {10});
    expectNear(valuesAt(member(shared, 1), {"MAT"}), translation(2, 0, 0).values());

    // The same unit again is written (the tree changes) and scales nothing.
    uint32_t stamp = metaTreeGetStamp();
    // Setting unit 10 again moves the stamp, so something is written, yet the factor 10 / 10 = 1
    // leaves every value as it was. A mesh part writes nothing in the same case.
    assemblyOf(shared).setUnitBase(10.0, true);
    EXPECT_NE(metaTreeGetStamp(), stamp);
    expectNear(valuesAt(member(shared, 0), {"MAT"}), translation(2, 0, 0).values());
    expectNear(valuesAt(poolPart(shared), {"MESH3DPKS", "POINT3D"}), {1, 2, 3});

    // Without preferences the unit counts as 1: unit 1 only writes it; a
    // unit of 0 touches nothing at all.
    metaObjectC bare = parsed(("MESHASM { MESHMEMS { MESHMEM { " + translation(20, 0, 0).text("MAT") + " } } }").c_str());
    // Unit 0 leaves the tree alone: not even MESHASMPREFS is created.
    assemblyOf(bare).setUnitBase(0.0, true);
    EXPECT_FALSE(at(bare.getTreePtr(), {"MESHASMPREFS"}));
    // With no preferences the old unit reads as 1, so unit 1 gives a factor of 1. UNITBASE is
    // written, MAT stays at 20, and the unit change adds no EXPMAT.
    assemblyOf(bare).setUnitBase(1.0, false);
    expectNear(valuesAt(bare.getTreePtr(), {"MESHASMPREFS", "UNITBASE"}), {1});
    expectNear(valuesAt(member(bare, 0), {"MAT"}), translation(20, 0, 0).values());
    EXPECT_FALSE(at(member(bare, 0), {"EXPMAT"}));
}

TEST(MeshDocuments, AnAssemblyScaleCompletesExplosionMatricesAndScalesEachPoolDocumentOnce) {
    metaObjectC tree = parsed(assemblyText(1, " MESHMEM { POOLID { 0 } } MESHMEM { POOLID { 0 } }").c_str());
    // Scale 3 on three members that share pool entry 0. Member 0's MAT goes from 20 to 60 and its
    // EXPMAT from 5 to 15, the corner (10, 10, 5) becomes (30, 30, 15), and the pool point (10,
    // 20, 30) becomes (30, 60, 90) just once.
    assemblyOf(tree).scale(3.0);
    expectNear(valuesAt(member(tree, 0), {"MAT"}), translation(60, 0, 0).values());
    expectNear(valuesAt(member(tree, 0), {"EXPMAT"}), translation(0, 15, 0).values());
    // Members 1 and 2 had no matrices. After the scale both hold identity, whose zero translation
    // stays zero under any factor.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        expectNear(valuesAt(member(tree, i), {"MAT"}), kIdentity);
        expectNear(valuesAt(member(tree, i), {"EXPMAT"}), kIdentity);
    }
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {30, 30, 15});
    expectNear(valuesAt(poolPart(tree), {"MESH3DPKS", "POINT3D"}), {30, 60, 90});
}

TEST(MeshDocuments, AnAssemblyTransformPlacesEachMemberBeforeTheMatrixAndMovesTheCorners) {
    // A quarter turn about Z, then a shift by (1, 2, 3).
    const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1}, t[3] = {1, 2, 3};
    meshtest::placementS turn(x, y, z, t);
    metaObjectC tree = parsed(
        ("MESHASM { MESHMEMS { MESHMEM { " + translation(20, 0, 0).text("MAT") + " " +
         translation(0, 5, 0).text("EXPMAT") + " } MESHMEM } MESHDOCPOOL { MESHPART { MESH3DPKS { POINT3D { 1 0 0 } } } } }")
            .c_str());
    std::string pool = textOf(poolPart(tree));
    // Member 1 has neither POOLID nor matrices. The saved pool text shows that a transform leaves
    // the documents alone.
    assemblyOf(tree).transform(turn.m);

    // MAT * M: the old translation (20, 0, 0) turned to (0, 20, 0), then
    // shifted (M * MAT would give (21, 2, 3)).
    const double t0[3] = {1, 22, 3};
    expectNear(valuesAt(member(tree, 0), {"MAT"}), meshtest::placementS(x, y, z, t0).values());
    // Member 1 had no MAT, so identity times the matrix leaves exactly the turn.
    expectNear(valuesAt(member(tree, 1), {"MAT"}), turn.values());
    // Explosion matrices are not transformed.
    expectNear(valuesAt(member(tree, 0), {"EXPMAT"}), translation(0, 5, 0).values());
    EXPECT_EQ(textOf(poolPart(tree)), pool);
    // Without a size both corners become the translation.
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MINPK"}), {1, 2, 3});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {1, 2, 3});
}

TEST(MeshDocuments, UpdateSizeBoundsEveryMembersPlacedBox) {
    const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1}, t[3] = {0, 0, 0};
    metaObjectC tree = parsed(("MESHASM { MESHMEMS { MESHMEM { " + translation(10, 0, 0).text("MAT") +
                               " } MESHMEM { " + meshtest::placementS(x, y, z, t).text("MAT") +
                               " } } MESHDOCPOOL { MESHPART { MESHSIZE { MINPK { 0 0 0 } MAXPK { 1 2 3 } } } } }")
                                  .c_str());
    // Member 0's box (0..1, 0..2, 0..3), moved by (10, 0, 0), spans x 10..11. Member 1's turn
    // sends (px, py, pz) to (-py, px, pz), so its box spans x -2..0 and y 0..1. The union runs
    // from (-2, 0, 0) to (11, 2, 3).
    assemblyOf(tree).updateSize();
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MINPK"}), {-2, 0, 0});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {11, 2, 3});

    metaObjectC empty = parsed("MESHASM");
    // With no members nothing widens the start box, so the minimum stays at 1e10 and the maximum
    // at -1e10, with the minimum above the maximum.
    assemblyOf(empty).updateSize();
    expectNear(valuesAt(empty.getTreePtr(), {"MESHSIZE", "MINPK"}), {1e10, 1e10, 1e10});
    expectNear(valuesAt(empty.getTreePtr(), {"MESHSIZE", "MAXPK"}), {-1e10, -1e10, -1e10});
}

TEST(MeshDocuments, MembersAddPoolEntriesAndAPositionPastThePoolIsAnEmptyDocument) {
    metaObjectC tree = parsed("MESHASM { MESHMEMS { MESHMEM MESHMEM { POOLID { 5 } } } MESHDOCPOOL { MESHASM } }");
    metaObjectC part = parsed("MESHPART { MESH3DPKS { POINT3D { 1 2 3 } } }");
    mMeshMemberC first(member(tree, 0), 0);
    EXPECT_TRUE(first.isAssembly());  // no POOLID: the first entry
    // Each call with true appends the part to the pool again, so one entry becomes three and the
    // member ends up naming entry 2.
    first.setDocument(part.getTreePtr(), true);
    first.setDocument(part.getTreePtr(), true);
    EXPECT_EQ(mMeshDocPoolC(at(tree.getTreePtr(), {"MESHDOCPOOL"}), 0).getCount(), 3);
    EXPECT_EQ(first.getPoolId(), 2);
    EXPECT_TRUE(first.isPart());
    // The member's list leads back to the assembly at the tree root.
    EXPECT_EQ(first.getMembers().getAssembly().getTreePtr(), tree.getTreePtr());

    // POOLID 5 lies past the three pool entries, so the document has no tree and every call on it
    // has no effect.
    mMeshMemberC past(member(tree, 1), 0);
    mMeshDocC none = past.getDocument();
    EXPECT_FALSE(none.getTreePtr());
    std::string before = textOf(tree.getTreePtr());
    none.scale(2.0);
    none.setUnitBase(10.0, true);
    EXPECT_FALSE(none.getPreferences().getTreePtr());
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
}
