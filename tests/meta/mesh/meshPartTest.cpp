// Mesh parts: transforms move points and size, turn and renormalise the
// normals and leave threads and patches alone; the unit change; the normal
// of a patch; the threads' own transform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mMeshPart.h"
#include "meshTestHelpers.h"

using meshtest::at;
using meshtest::valuesAt;
using metatest::expectNear;
using metatest::parsed;
using metatest::textOf;
using metatest::valuesOf;
using metatest::valuesT;

namespace {

// One thread from (0, 0, 0) to (0, 0, 1) with diameter 2, kept as text so it can be compared
// unchanged after a part transform.
const char* const kThreads = "MESHPARTTHRS { MESHPARTTHR { MPTS { 0 0 0 } MPTE { 0 0 1 } MPTD { 2 } } }";
// One patch over point indices 0 1 0 with normal index 0, also compared unchanged.
const char* const kPatches = "MESHPATCHES { MESHPATCH { MPKNRS { 0 1 0 } MNORNRS { 0 } } }";

std::string partText(const char* prefs) {
    // The second point holds only two values. prefs is inserted as given, so the same part can be
    // built with or without MESHPARTPREFS.
    return std::string("MESHPART { ") + prefs +
           " MESHSIZE { MINPK { 0 0 0 } MAXPK { 1 1 1 } }"
           " MESH3DPKS { POINT3D { 1 1 1 } POINT3D { 7 8 } }"
           " MESH3DNORS { POINT3D { 0 0.6 0.8 } } " +
           kThreads + " " + kPatches + " }";
}

// The child at index in the named list under the part.
metaTreePtrT entry(const metaObjectC& part, const char* list, int index) {
    return metaObjectC(at(part.getTreePtr(), {list}), 0).getChildAt(index);
}

}  // namespace

TEST(MeshParts, ATransformMovesPointsAndCornersAndKeepsThreadsAndPatches) {
    metaObjectC tree = parsed(partText("").c_str());
    // Row-major: y is stretched by 3, then the point is shifted 4 along z, so (1, 1, 1) becomes
    // (1, 3, 5).
    const double matrix[16] = {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
    mMeshPartC(tree.getTreePtr(), 0).transform(matrix);
    expectNear(valuesOf(entry(tree, "MESH3DPKS", 0)), {1, 3, 5});
    // An entry of two values read as the origin: now exactly the shift.
    EXPECT_EQ(valuesOf(entry(tree, "MESH3DPKS", 1)), (valuesT{0, 0, 4}));
    // The normal (0, 0.6, 0.8) times the matrix without its translation is (0, 1.8, 0.8). Its
    // length, sqrt(3.88) = 1.96977, gives (0, 0.91381, 0.40614).
    expectNear(valuesOf(entry(tree, "MESH3DNORS", 0)), {0, 0.913811548620, 0.406138466053}, 1e-12);
    // The corners move like points: (0, 0, 0) to (0, 0, 4) and (1, 1, 1) to (1, 3, 5).
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MINPK"}), {0, 0, 4});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {1, 3, 5});
    // A part transform leaves threads and patches text-identical; threads have their own
    // transform, tested below.
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"MESHPARTTHRS"})), textOf(parsed(kThreads).getTreePtr()));
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"MESHPATCHES"})), textOf(parsed(kPatches).getTreePtr()));
}

TEST(MeshParts, NormalsTurnWithoutTheTranslationAndComeOutUnitOrZero) {
    const double r = 1.0 / std::sqrt(2.0), s = 1.0 / std::sqrt(5.0);
    struct caseS {
        const char* what;
        double matrix[16];
        const char* normal;
        valuesT expected;
    };
    // Normals are multiplied by the matrix itself. The stretch sends (r, r, 0) to (2r, r, 0),
    // which normalises to (2 / sqrt 5, 1 / sqrt 5, 0). The quarter turn sends it to (-r, r, 0),
    // and a pure translation only renormalises (0, 0, 2) to (0, 0, 1).
    const caseS cases[] = {
        {"a pure translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, "POINT3D { 0 0 2 }", {0, 0, 1}},
        {"a stretch along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, nullptr, {2 * s, s, 0}},
        {"a quarter turn", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 3, 3, 1}, nullptr, {-r, r, 0}},
        {"a zero normal", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1}, "POINT3D { 0 0 0 }", {0, 0, 0}},
        {"an entry of two values", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1}, "POINT3D { 1 2 }", {0, 0, 0}},
        {"a flattening", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "POINT3D { 0 0 1 }", {0, 0, 0}},
    };
    // The default normal (r, r, 0), used where a case gives none.
    const std::string diagonal = "POINT3D { " + metatest::num(r) + " " + metatest::num(r) + " 0 }";
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        std::string normal = c.normal ? c.normal : diagonal;
        metaObjectC tree = parsed(("MESHPART { MESH3DNORS { " + normal + " } }").c_str());
        mMeshPartC(tree.getTreePtr(), 0).transform(c.matrix);
        valuesT values = valuesOf(entry(tree, "MESH3DNORS", 0));
        // A zero result stays zero rather than being divided by its length. The NaN check confirms
        // this for the zero normal, the two-value entry and the flattening that drops z.
        expectNear(values, c.expected);
        for (double v : values) EXPECT_FALSE(std::isnan(v));
    }
}

TEST(MeshParts, AUnitChangeScalesPointsAndCornersOnlyWhenTheUnitChanges) {
    metaObjectC tree = parsed(partText("MESHPARTPREFS { UNITBASE { 1 } }").c_str());
    mMeshPartC part(tree.getTreePtr(), 0);
    // Unit 1 to 100: points and corners are multiplied by 1 / 100, while normals and threads are
    // untouched and UNITBASE becomes 100.
    part.setUnitBase(100.0, true);
    expectNear(valuesOf(entry(tree, "MESH3DPKS", 0)), {0.01, 0.01, 0.01});
    expectNear(valuesAt(tree.getTreePtr(), {"MESHSIZE", "MAXPK"}), {0.01, 0.01, 0.01});
    expectNear(valuesOf(entry(tree, "MESH3DNORS", 0)), {0, 0.6, 0.8});
    EXPECT_EQ(textOf(at(tree.getTreePtr(), {"MESHPARTTHRS"})), textOf(parsed(kThreads).getTreePtr()));
    expectNear(valuesAt(tree.getTreePtr(), {"MESHPARTPREFS", "UNITBASE"}), {100});

    // The same unit, and a unit of 0, write nothing at all.
    uint32_t stamp = metaTreeGetStamp();
    part.setUnitBase(100.0, false);
    part.setUnitBase(0.0, false);
    // Neither call moves the stamp: a part with the same unit, or with unit 0, writes nothing,
    // unlike an assembly.
    EXPECT_EQ(metaTreeGetStamp(), stamp);

    // Without preferences unit 1 leaves an empty UNITBASE and scales nothing.
    metaObjectC bare = parsed("MESHPART { MESH3DPKS { POINT3D { 1 2 3 } } }");
    // With no preferences the old unit reads as 1 and the factor is 1, so only a UNITBASE without
    // a value is left.
    mMeshPartC(bare.getTreePtr(), 0).setUnitBase(1.0, false);
    EXPECT_EQ(textOf(at(bare.getTreePtr(), {"MESHPARTPREFS"})), "MESHPARTPREFS { UNITBASE }");
    expectNear(valuesOf(entry(bare, "MESH3DPKS", 0)), {1, 2, 3});
}

TEST(MeshParts, APatchNormalFollowsItsFirstStoredNormalAndIsZeroWhenDegenerate) {
    metaObjectC tree = parsed(
        "MESHPART { MESH3DPKS { POINT3D { 1 1 0 } POINT3D { 1 2 0 } POINT3D { 2 1 0 } POINT3D { 3 1 0 } }"
        " MESH3DNORS { POINT3D { 0 0 1 } POINT3D { 0 0 -1 } POINT3D { 1 0 0 } }"
        " MESHPATCHES {"
        "  MESHPATCH { MPKNRS { 0 1 2 } MNORNRS { 0 } }"
        "  MESHPATCH { MPKNRS { 0 1 2 } MNORNRS { 1 } }"
        "  MESHPATCH { MPKNRS { 0 1 2 } MNORNRS { 2 } }"    // a dot product of exactly 0
        "  MESHPATCH { MPKNRS { 0 2 3 } MNORNRS { 0 } }"    // collinear points
        "  MESHPATCH { MPKNRS { 1.9 2.7 0.2 } MNORNRS { 0 } } } }");  // 1 2 0 (rounded: collinear)
    // Points 0, 1, 2 give the cross product (0, 1, 0) x (1, 0, 0) = (0, 0, -1). It is flipped to
    // agree with the stored normal (0, 0, 1), kept for (0, 0, -1), and also kept when the dot
    // product with (1, 0, 0) is exactly 0. Points 0, 2 and 3 lie on y = 1 and give zero.
    const valuesT expected[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}};
    std::string before = textOf(tree.getTreePtr());
    mMeshPatchesC patches(at(tree.getTreePtr(), {"MESHPATCHES"}), 0);
    mMeshPartC part(tree.getTreePtr(), 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        mMeshPatchC patch = patches.getAt(i);
        double found[3], given[3];
        patch.computeNormal(found);
        // The overload that takes the part's points and normals must agree with the one that finds
        // them itself, and neither writes to the tree.
        patch.computeNormal(part.getPoints(), part.getNormals(), given);
        expectNear(valuesT(found, found + 3), expected[i]);
        expectNear(valuesT(given, given + 3), expected[i]);
    }
    EXPECT_EQ(textOf(tree.getTreePtr()), before);

    // Without point positions the first point stands three times.
    metaObjectC lone = parsed("MESHPART { MESH3DPKS { POINT3D { 1 1 0 } } MESHPATCHES { MESHPATCH } }");
    // Preset to 9 so the check shows the result was written. A patch without MPKNRS uses point 0
    // for all three corners, which gives a zero normal.
    double normal[3] = {9, 9, 9};
    mMeshPatchesC(at(lone.getTreePtr(), {"MESHPATCHES"}), 0).getAt(0).computeNormal(normal);
    expectNear(valuesT(normal, normal + 3), {0, 0, 0});
}

TEST(MeshParts, ThreadsMoveTheirEndsAndScaleTheirDiameterByTheMatrix) {
    struct caseS {
        const char* what;
        double matrix[16];
        valuesT start, end, diameters;
    };
    const caseS cases[] = {
        {"a translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}, {5, 0, 0}, {5, 0, 1}, {2, 0}},
        {"a doubling", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, {0, 0, 0}, {0, 0, 2}, {4, 0}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed(
            "MESHPART { MESHPARTTHRS { MESHPARTTHR { MPTS { 0 0 0 } MPTE { 0 0 1 } MPTD { 2 } } MESHPARTTHR } }");
        mMeshPartC part(tree.getTreePtr(), 0);
        // Only threads are touched here. Their ends move as points and the diameter scales with
        // the matrix: 2 stays 2 under a translation and becomes 4 under a doubling.
        part.transformThreads(c.matrix);
        mMeshPartThreadsC threads = part.getThreads();
        // The empty second thread is still counted.
        ASSERT_EQ(threads.getCount(), 2);
        expectNear(valuesOf(threads.getThread(0).getStart().getTreePtr()), c.start);
        expectNear(valuesOf(threads.getThread(0).getEnd().getTreePtr()), c.end);
        for (int i = 0; i < 2; ++i) {
            int found = 0;
            EXPECT_DOUBLE_EQ(threads.getThread(i).getDiameter(&found), c.diameters[size_t(i)]);
            EXPECT_EQ(found, 1);  // a thread without a diameter is written 0
        }
    }
}
