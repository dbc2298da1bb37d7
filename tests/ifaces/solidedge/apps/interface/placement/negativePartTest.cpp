// The rewrite of a negative part's meta tree for the picked position.
#include <gtest/gtest.h>

#include "m3dPart.h"
#include "metaTestHelpers.h"
#include "placementStrategiesNegative.h"

using metatest::parsed;
using metatest::valuesOf;

namespace {

// A quarter turn about Z, then a shift by (0.01, 0.02, 0) (Solid Edge
// lengths).
TeskCadProxies::matrixC4x4<double> turnAndShift() {
    // The sixteen values fill m in the order given, so the shift sits in m[12], m[13] and m[14].
    // The tests below read (1,0,0) as moving to (0,1,0) and then by the shift: a start point
    // (1,0,0) ends at (10, 21, 0) in the tree's millimetres.
    TeskCadProxies::matrixC4x4<double> m;
    const double v[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.01, 0.02, 0, 1};
    for (int i = 0; i < 16; ++i) m.m[i] = v[i];
    return m;
}

// Steps from the root to its first child (ITEMS in these trees), then to that node's first child,
// then index siblings along. Index 0 is the first item in the order the tree holds at the time of
// the call, so after a rewrite it reads the rewritten order.
metaTreePtrT itemAt(metaObjectC& part, int index) {
    metaTreePtrT n = part.getTreePtr().getFirstChild().getFirstChild();
    for (int i = 0; i < index; ++i) n = n.getNext();
    return n;
}

// Walks a dot-separated key path, one level per segment, taking at each level the first child
// whose key matches. When a segment finds no child, n becomes empty, the loop stops and the result
// is empty. For example, "HISTORY.DRILLING.STARTPOINT" takes HISTORY, then DRILLING inside it,
// then STARTPOINT inside that.
metaTreePtrT child(metaTreePtrT n, const char* path) {
    std::string p(path);
    size_t at = 0;
    while (n && at <= p.size()) {
        size_t dot = p.find('.', at);
        std::string key = p.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        metaTreePtrT c = n.getFirstChild();
        while (c && metatest::keyOf(c) != key) c = c.getNext();
        n = c;
        // The last segment has no dot after it, so the walk ends here and not by the loop's range
        // check.
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return n;
}

}  // namespace

TEST(NegativePart, SolidsInvertAndSketchesDrillingHistoriesAndThreadsFollowThePlacement) {
    metaObjectC tree = parsed(
        "PART { ITEMS { "
        "BASE { NAME { \"B\" } ANNOTATIONSETS { ANNOTATIONSETTHREAD { ANNOTATIONTHREAD { ANNOTATIONTHREADSPEC { "
        "  ANNOTATIONCYLTHREADSPEC { ANNOTHAXISPNT { 1 0 0 } } } } } } } "
        "CUT { NAME { \"C\" } ANNOTATIONSETS { ANNOTATIONSETTHREAD { ANNOTATIONTHREAD { ANNOTATIONTHREADSPEC { "
        "  ANNOTATIONCYLTHREADSPEC { ANNOTHAXISPNT { 1 0 0 } } } } } } } "
        "SKETCH { NAME { \"S\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } } "
        "DRILLING { NAME { \"D\" } STARTPOINT { 1 0 0 } DIRECTION { 1 0 0 } "
        "  HISTORY { DRILLING { NAME { \"DH\" } STARTPOINT { 1 0 0 } DIRECTION { 1 0 0 } } } } "
        "FOEFEAT { NAME { \"F\" } HISTORY { BASE { NAME { \"FB\" } } CUT { NAME { \"FC\" } } } } "
        "} }");
    // The results are read back through tree below, so the rewrite must reach the nodes of that
    // same tree.
    m3dPartC part(tree, 0);
    EXPECT_EQ(PlacementStrategies::prepareNegativePart(part, turnAndShift()), 1);

    // BASE and CUT swap keys in place: the first item, the former base named "B", is now keyed
    // CUT.
    EXPECT_EQ(metatest::childKeys(tree.getTreePtr().getFirstChild()), "CUT BASE SKETCH DRILLING FOEFEAT");
    // Solids inside a FOEFEAT history swap their keys the same way.
    EXPECT_EQ(metatest::childKeys(child(itemAt(tree, 4), "HISTORY")), "CUT BASE");

    // The sketch: the identity followed by the turn, its shift in the
    // tree's unit.
    metatest::expectNear(valuesOf(child(itemAt(tree, 2), "MAT")), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}, 1e-9);
    // The drilling's history moves, the drilling itself stays for its handler.
    metatest::expectNear(valuesOf(child(itemAt(tree, 3), "HISTORY.DRILLING.STARTPOINT")), {10, 21, 0}, 1e-9);
    metatest::expectNear(valuesOf(child(itemAt(tree, 3), "HISTORY.DRILLING.DIRECTION")), {0, 1, 0}, 1e-9);
    metatest::expectNear(valuesOf(child(itemAt(tree, 3), "STARTPOINT")), {1, 0, 0});
    // The thread of the former base feature moves; that of the former cut
    // does not.
    const char* axisPoint = "ANNOTATIONSETS.ANNOTATIONSETTHREAD.ANNOTATIONTHREAD.ANNOTATIONTHREADSPEC.ANNOTATIONCYLTHREADSPEC.ANNOTHAXISPNT";
    metatest::expectNear(valuesOf(child(itemAt(tree, 0), axisPoint)), {10, 21, 0}, 1e-9);
    metatest::expectNear(valuesOf(child(itemAt(tree, 1), axisPoint)), {1, 0, 0});
}

// With no MAT present, the result is the shift alone: 0.005 and -0.002 become 5 and -2 in the
// tree's unit, a factor of 1000.
TEST(NegativePart, ASketchWithoutMatrixStartsFromTheIdentity) {
    metaObjectC tree = parsed("PART { ITEMS { SKETCH { NAME { \"S\" } } } }");
    m3dPartC part(tree, 0);
    TeskCadProxies::matrixC4x4<double> shift;
    const double v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.005, 0, -0.002, 1};
    for (int i = 0; i < 16; ++i) shift.m[i] = v[i];
    PlacementStrategies::prepareNegativePart(part, shift);
    metatest::expectNear(valuesOf(child(itemAt(tree, 0), "MAT")), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, -2, 1}, 1e-9);
}
