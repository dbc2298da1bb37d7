// The cosmetic sketches and axes a part hands out for a reference
// direction: sketches facing it are copied, tilted ones turned about their
// centre line or left out, a part with patterns read through an expanded
// copy; axes tagged with the part's number and classified along or across.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A cosmetic sketch tagged by its FACD text.
std::string cosSketch(const char* tag, const std::string& content) {
    return std::string("ANNOTATIONCOSSKETCH { FACD { \"") + tag + "\" } " + content + " }";
}

std::string cosDraws(const std::string& sketches) {
    return "ANNOTATIONSETS { ANNOTATIONSETCOSDRAWS { " + sketches + " } }";
}

std::string facdOf(metaTreePtrT node) {
    return metaObjStrC(metaObjectC(node, 0).findChild(str("FACD")), 0).getValue().toStdString();
}

// The FACD tags of the output's children, joined by spaces.
std::string tagsOf(const metaObjectC& out) {
    std::string tags;
    for (metaTreePtrT c = out.getTreePtr().getFirstChild(); c; c = c.getNext())
        tags += (tags.empty() ? "" : " ") + facdOf(c);
    return tags;
}

std::vector<double> matrixOf(metaTreePtrT node) {
    double m[16];
    m3dCosSketchRetC(node, 0).getMatrix(m);
    return std::vector<double>(m, m + 16);
}

int ownerOf(metaTreePtrT node) {
    return metaObjIntC(metaObjectC(node, 0).findChild(str("COSSKETCHOWNERPARTNR")), 0).getValue();
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "value " << i;
}

// The sketches collected for the matrix, as children of a fresh node.
metaObjectC collected(metaObjectC& part, const double matrix[16]) {
    metaObjectC out(str("OUT"), 1);
    m3dDocumentC(part.getTreePtr(), 0).getCosmeticSketches(matrix, out);
    return out;
}

// Sketch x along part x, sketch y along part -z: the normal is part +y. The
// origin lies at (2, 5, 3).
const char* const kUprightMat = "MAT { 1 0 0 0 0 0 -1 0 0 1 0 0 2 5 3 1 }";

}  // namespace

TEST(PartCosmeticSketches, SketchesFacingZAreCopiedAsTheyAreInCollectionOrder) {
    const std::string flipped = "MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 4 4 4 1 }";
    metaObjectC part = parsed(
        ("PART { DOCNR { 7 } " + cosDraws(cosSketch("part", "") + cosSketch("flipped", flipped)) +
         " ITEMS { CUT { NAME { \"C\" } } SKETCH { NAME { \"S\" } " +
         cosDraws(cosSketch("item", "COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } }")) + " } " +
         "BASE { NAME { \"E\" } HISTORY { SKETCH { " + cosDraws(cosSketch("history", "")) + " } } } } }")
            .c_str());
    const std::string before = textOf(part.getTreePtr());
    metaObjectC out(str("OUT"), 1);
    out.appendNewChild(str("EARLIER"));
    m3dDocumentC(part.getTreePtr(), 0).getCosmeticSketches(kIdentity, out);

    // Part level first, then the items; nothing inside a history.
    EXPECT_EQ(childKeys(out), "EARLIER ANNOTATIONCOSSKETCH ANNOTATIONCOSSKETCH ANNOTATIONCOSSKETCH");
    EXPECT_EQ(tagsOf(out), "part flipped item");
    expectNear(matrixOf(out.getChildAt(1)), std::vector<double>(kIdentity, kIdentity + 16));
    expectNear(matrixOf(out.getChildAt(2)), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 4, 4, 4, 1});
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ownerOf(out.getChildAt(i)), 7);
    EXPECT_EQ(textOf(metaObjectC(out.getChildAt(3), 0).findChild(str("COSSHAPES"))),
              "COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } }");
    // They are copies: the part is as it was.
    EXPECT_EQ(textOf(part.getTreePtr()), before);

    // Only a sketch item lists its cosmetic sketches.
    metaTreePtrT items = part.findChild(str("ITEMS"));
    m3dCosSketchListT ofSketch = m3dPartC::getItemCosmeticSketches(m3dFeatGenC(metaObjectC(items, 0).getChildAt(1), 0));
    ASSERT_EQ(ofSketch.size(), 1u);
    EXPECT_EQ(facdOf(ofSketch[0].getTreePtr()), "item");
    EXPECT_EQ(m3dPartC::getItemCosmeticSketches(m3dFeatGenC(metaObjectC(items, 0).getChildAt(2), 0)).size(), 0u);
}

TEST(PartCosmeticSketches, ATiltedSketchTurnsAboutItsCentreLineToFaceZ) {
    // A centre line along sketch x through the origin, and a shape point at
    // sketch (0, 2), which lies at part (2, 5, 1).
    metaObjectC part = parsed(("PART { DOCNR { 2 } " +
                               cosDraws(cosSketch("upright", std::string(kUprightMat) +
                                                                 " COSSHAPES { LINE { POINT { 0 2 } POINT { 1 2 } } } "
                                                                 "CENTER { POINT { 0 0 } POINT { 1 0 } }")) +
                               " }")
                                  .c_str());
    metaObjectC out = collected(part, kIdentity);
    ASSERT_EQ(out.getChildCount(), 1);
    // Turned by 90 degrees about part x through (2, 5, 3): the normal is
    // now Z, the centre line stays where it was.
    std::vector<double> m = matrixOf(out.getChildAt(0));
    expectNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 5, 3, 1});
    point3dS a, b;
    m3dCosSketchRetC copy(out.getChildAt(0), 0);
    copy.getCenterLinePoints3d(a, b);
    expectNear({a.x, a.y, a.z, b.x, b.y, b.z}, {2, 5, 3, 3, 5, 3});
    // The shape point swung from below the line to beside it.
    std::vector<double> p = {0 * m[0] + 2 * m[4] + m[12], 0 * m[1] + 2 * m[5] + m[13], 0 * m[2] + 2 * m[6] + m[14]};
    expectNear(p, {2, 7, 3});
    EXPECT_EQ(ownerOf(out.getChildAt(0)), 2);
}

TEST(PartCosmeticSketches, SketchesThatCannotBeTurnedAreLeftOut) {
    metaObjectC part = parsed(
        ("PART { " +
         cosDraws(cosSketch("no centre line", kUprightMat) +
                  // Sketch y runs along part -z, so does this line.
                  cosSketch("line along Z", std::string(kUprightMat) + " CENTER { POINT { 0 0 } POINT { 0 1 } }") +
                  cosSketch("zero length", std::string(kUprightMat) + " CENTER { POINT { 1 1 } POINT { 1 1 } }") +
                  cosSketch("kept", "")) +
         " }")
            .c_str());
    const std::string before = textOf(part.getTreePtr());
    metaObjectC out = collected(part, kIdentity);
    EXPECT_EQ(tagsOf(out), "kept");
    // The part had no DOCNR; it reads 0 and is added once a sketch is
    // handed out. The collection asks for the items, found or created.
    EXPECT_EQ(ownerOf(out.getChildAt(0)), 0);
    EXPECT_EQ(textOf(part.getTreePtr()), before.substr(0, before.size() - 1) + "ITEMS DOCNR }");

    // Nothing to hand out: nothing appended, no DOCNR added.
    metaObjectC none = parsed("PART { ITEMS { CUT { NAME { \"C\" } } } }");
    int nodes = liveNodes();
    EXPECT_EQ(collected(none, kIdentity).getChildCount(), 0);
    EXPECT_EQ(textOf(none.getTreePtr()), "PART { ITEMS { CUT { NAME { \"C\" } } } }");
    EXPECT_EQ(liveNodes(), nodes);
}

TEST(PartCosmeticSketches, APartWithPatternsIsReadThroughAnExpandedCopy) {
    // The pattern's copies are cached in its history; expanding puts them
    // in the pattern's place, where the collection sees them.
    metaObjectC part = parsed(
        ("PART { DOCNR { 3 } ITEMS { SKETCH { NAME { \"S1\" } " + cosDraws(cosSketch("base", "")) +
         " } FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"S1\" } } HISTORY { SKETCH { NAME { \"S1_1\" } " +
         cosDraws(cosSketch("copy", "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1 }")) + " } } } } }")
            .c_str());
    const std::string before = textOf(part.getTreePtr());
    int nodes = liveNodes();
    metaObjectC out = collected(part, kIdentity);
    EXPECT_EQ(tagsOf(out), "base copy");
    expectNear(matrixOf(out.getChildAt(1)), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    EXPECT_EQ(ownerOf(out.getChildAt(1)), 3);
    // The part keeps its pattern, and the expanded copy is gone.
    EXPECT_EQ(textOf(part.getTreePtr()), before);
    out = metaObjectC();
    EXPECT_EQ(liveNodes(), nodes);
}

TEST(PartCosmeticSketches, TheAngleAboutAnAxisTurnsTheFirstVectorIntoTheSecond) {
    struct caseS {
        double a[3], u[3], v[3];
        double degrees;
    };
    const caseS cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 270},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 270},
        {{0, 0, 2}, {3, 0, 0}, {-1, 0, 0}, 180},
        {{0, 0, 1}, {1, 0, 0}, {5, 0, 0}, 0},
        {{0, 0, 1}, {1, 0, 0}, {1, -1, 0}, 315},
    };
    for (const caseS& c : cases) {
        caseS k = c;
        EXPECT_NEAR(angleAboutAxis(k.a, k.u, k.v), c.degrees, 1e-9) << c.degrees;
        // The vectors come back normalised.
        EXPECT_NEAR(k.v[0] * k.v[0] + k.v[1] * k.v[1] + k.v[2] * k.v[2], 1.0, 1e-12);
    }
}

namespace {

// Sketch frames whose normals run along part z, along part -y and at 45
// degrees between z and -y; each sketch holds one circle, so the extrusion
// of it has one axis along the normal.
std::string sketchWithCircle(const char* name, const char* matrix) {
    return std::string("SKETCH { NAME { \"") + name + "\" } MAT { " + matrix +
           " } LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } }";
}

std::string extrusion(const char* name, const char* sketch, double length) {
    return std::string("BASE { NAME { \"") + name + "\" } TYP { EXTRUDE } USED { \"" + sketch + "\" } PARAM { " +
           std::to_string(length) + " 0 0 } }";
}

std::string axesPart(const char* docNr) {
    return std::string("PART { ") + docNr + " ITEMS { " +
           sketchWithCircle("Z", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1") +
           sketchWithCircle("Y", "1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1") +
           sketchWithCircle("D", "1 0 0 0 0 0.7071067811865476 0.7071067811865476 0 "
                                 "0 -0.7071067811865476 0.7071067811865476 0 0 0 0 1") +
           extrusion("alongZ", "Z", 5) + extrusion("alongY", "Y", 5) + extrusion("diagonal", "D", 5) +
           // No length: start and end coincide.
           extrusion("degenerate", "Z", 0) + " } }";
}

std::vector<featureAxisS> axesOf(metaObjectC& part, const double matrix[16], bool all) {
    featureAxisListT list;
    m3dDocumentC(part.getTreePtr(), 0).getAxes(matrix, list, all);
    std::vector<featureAxisS> out;
    for (uint64_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(PartAxes, AllListsEveryAxisOnceWithThePartsNumber) {
    metaObjectC part = parsed(axesPart("DOCNR { 9 }").c_str());
    std::vector<featureAxisS> axes = axesOf(part, kIdentity, true);
    ASSERT_EQ(axes.size(), 4u);
    for (const featureAxisS& axis : axes) {
        EXPECT_EQ(axis.documentNumber, 9);
        EXPECT_EQ(axis.alignment, 0);
    }
    EXPECT_NEAR(axes[1].endPoint[1], -5, 1e-12);
    EXPECT_EQ(axes[3].startPoint[2], axes[3].endPoint[2]);

    // Without a DOCNR the axes carry 0, and the part gains one.
    metaObjectC unnumbered = parsed(axesPart("").c_str());
    std::vector<featureAxisS> zero = axesOf(unnumbered, kIdentity, true);
    ASSERT_EQ(zero.size(), 4u);
    EXPECT_EQ(zero[0].documentNumber, 0);
    EXPECT_TRUE(unnumbered.hasChild(str("DOCNR")));
}

TEST(PartAxes, WithoutAllOnlyAxesAlongOrAcrossTheReferenceDirectionAreKept) {
    // Only the Z row of the matrix counts: here part z, then part -y.
    const double alongY[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 7, 7, 1};
    struct caseS {
        const char* name;
        const double* matrix;
        std::vector<int> alignments;
    };
    const caseS cases[] = {
        {"Z is part z", kIdentity, {1, 2}},
        {"Z is part -y", alongY, {2, 1}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC part = parsed(axesPart("DOCNR { 4 }").c_str());
        featureAxisListT list;
        featureAxisS earlier;
        list.pushBack(earlier);
        m3dDocumentC(part.getTreePtr(), 0).getAxes(c.matrix, list, false);
        // The diagonal and the degenerate axis are dropped; what was in the
        // list stays.
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].documentNumber, -1);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(list[i + 1].alignment, c.alignments[i]) << i;
            EXPECT_EQ(list[i + 1].documentNumber, 4);
        }
        EXPECT_NEAR(list[1].endPoint[2], 5, 1e-12);
    }
}
