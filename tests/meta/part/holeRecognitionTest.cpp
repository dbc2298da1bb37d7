// The hole recognition pass: which features of which parts become
// drillings, what a drilling holds, and what follows the replaced feature
// (its sketch, patterns, detail levels, thread annotations and cosmetic
// drawings).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "m3dHoleAnalysis.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// With the identity matrix, sketch coordinates are part coordinates: a circle at (x, 0) starts its
// drilling at (x, 0, 0) and drills along +z.
const char* const kIdentityMat = "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 }";

// A sketch holding one circle of radius r at (x, 0).
std::string circleSketch(const std::string& name, double x, double r = 2) {
    // std::to_string writes six decimals, so for example x = 20 prints as "20.000000", which the
    // parser reads as a plain number.
    return "SKETCH { NAME { \"" + name + "\" } " + kIdentityMat + " LOOP { CIRCLE { POINT { " + std::to_string(x) +
           " 0 } RAD { " + std::to_string(r) + " } } } }";
}

// A sketch holding a rectangle: no hole when extruded.
std::string rectangleSketch(const std::string& name) {
    // The outline runs (0,0), (4,0), (4,3), (0,3) and back to the start, a closed loop of four
    // lines.
    return "SKETCH { NAME { \"" + name + "\" } " + kIdentityMat +
           " LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 0 } POINT { 4 3 } } "
           "LINE { POINT { 4 3 } POINT { 0 3 } } LINE { POINT { 0 3 } POINT { 0 0 } } } }";
}

// A feature extruding the sketch by 10 along its normal.
std::string extrusion(const char* key, const std::string& name, const std::string& sketch,
                      const std::string& extra = "") {
    // "extra" is placed inside the feature after PARAM, so a case can add children such as a draft
    // angle.
    return std::string(key) + " { NAME { \"" + name + "\" } TYP { EXTRUDE } USED { \"" + sketch +
           "\" } PARAM { 10 0 0 } " + extra + " }";
}

std::string partWith(const std::string& items, const std::string& more = "") {
    // "more" becomes a sibling of ITEMS under PART, for example MTYP or an existing PARTLOD.
    return "PART { ITEMS { " + items + " } " + more + " }";
}

std::string stringOf(metaTreePtrT node) {
    mzComStringC text;
    // A null node or one without a string value gives "", so a nameless item compares as an empty
    // name.
    if (!node || !metaTreeGetString(node, text)) return "";
    return text.toStdString();
}

std::string nameOf(metaTreePtrT node) {
    metaTreePtrT name = metaObjectC(node, 0).findChild(str("NAME"));
    // The name is the first child of the NAME node, so an item without NAME reads as "".
    return name ? stringOf(name.getFirstChild()) : "";
}

// "KEY:NAME" of every item, joined by spaces.
std::string itemsOf(metaTreePtrT part) {
    metaTreePtrT items = metaObjectC(part, 0).findChild(str("ITEMS"));
    std::string out;
    // When ITEMS is missing, the loop starts from a null pointer and the result is "".
    for (metaTreePtrT c = items ? items.getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        out += (out.empty() ? "" : " ") + c.getKey().toStdString() + ":" + nameOf(c);
    return out;
}

metaTreePtrT itemNamed(metaTreePtrT part, const char* name) {
    metaTreePtrT items = metaObjectC(part, 0).findChild(str("ITEMS"));
    // The first item whose name matches wins; a null pointer comes back if none does, and callers
    // test that before use.
    for (metaTreePtrT c = items ? items.getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        if (nameOf(c) == name) return c;
    return metaTreePtrT();
}

std::vector<double> valuesOf(metaTreePtrT parent, const char* key) {
    metaTreePtrT child = metaObjectC(parent, 0).findChild(str(key));
    // A missing key gives an empty vector, so expectValues fails on its length check rather than
    // reading garbage.
    if (!child) return {};
    return metaObjListValContainerT<double>(child, 0).getValues();
}

double valueOf(metaTreePtrT parent, const char* key) {
    std::vector<double> values = valuesOf(parent, key);
    // NaN is returned unless the child holds exactly one value. Since NaN equals nothing, a
    // missing key or a three-value list fails any EXPECT_EQ or EXPECT_NEAR on it.
    return values.size() == 1 ? values[0] : std::nan("");
}

void expectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // ASSERT_EQ here returns only from this helper, so the test goes on after a length mismatch
    // but skips the element checks.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "value " << i;
}

void convert(metaObjectC& tree) {
    // The description is scratch space handed to the pass; the tests check only the tree it
    // rewrites.
    holeDescriptionS hole;
    m3dDocumentC document(tree.getTreePtr(), 0);
    convertHoles(hole, document);
}

// Adds a thread annotation to the feature's "ANNOTATIONSETTHREAD" (the sets
// found or created): its sizes of the kind ("CYL" or "CON") with the feature
// diameter and the axis direction. The annotation creates its sizes
// container when its sizes are asked for, as scale does.
metaTreePtrT addThread(metaTreePtrT feature, const char* kind, double featureDiameter,
                       std::vector<double> axis = {0, 0, 1}) {
    metaObjectC featureView(feature, 0);
    // getOrCreateChild lets a second call reuse the same sets, so two annotations on one feature
    // share one ANNOTATIONSETTHREAD.
    metaObjectC sets(featureView.getOrCreateChild("ANNOTATIONSETS"), 0);
    metaObjectC threads(sets.getOrCreateChild("ANNOTATIONSETTHREAD"), 0);
    metaTreePtrT thread = threads.appendNewChild(m3dAnnotationThreadC::typeKey());
    // Scaling by 1.0 leaves values unchanged; the call is made only so the annotation creates its
    // container, which is then taken as its first child.
    m3dAnnotationThreadC(thread, 0).scale(1.0);
    metaTreePtrT container = thread.getFirstChild();
    // Without a container a null pointer is returned, which the callers' ASSERT_TRUE turns into a
    // failure.
    if (!container) return metaTreePtrT();
    // The sizes key is built from the kind and the container's key, so "CYL" and "CON" give
    // different child keys.
    metaTreePtrT sizes = metaObjectC(container, 0).appendNewChild(threadSizesKey(kind, container.getKey()));
    metaObjectC sizesView(sizes, 0);
    setThreadSizeValue(sizesView, "THFEATDIA", featureDiameter);
    setThreadSizePoint<m3dAnnotationThreadAxisDirectionC>(sizesView, axis.data());
    return thread;
}

}  // namespace

// Two annotations are added to one feature, a cylindrical one with diameter 10 and a conic one
// with diameter 12. The test then checks that the sizes node is found for each annotation and
// sorted by kind.
TEST(HoleRecognition, ThreadSizesAreTheNodeTheAnnotationReads) {
    metaObjectC feature = parsed("CUT { }");
    metaTreePtrT cylindrical = addThread(feature.getTreePtr(), "CYL", 10.0);
    metaTreePtrT conic = addThread(feature.getTreePtr(), "CON", 12.0);
    ASSERT_TRUE(cylindrical);
    ASSERT_TRUE(conic);

    metaTreePtrT sizes = threadSizesNode(cylindrical);
    ASSERT_TRUE(sizes);
    EXPECT_TRUE(isCylindricalThreadSpec(sizes));
    EXPECT_FALSE(isCylindricalThreadSpec(threadSizesNode(conic)));
    // A null pointer is not a cylindrical spec, and a node that is not an annotation (the sets
    // node) has no sizes node.
    EXPECT_FALSE(isCylindricalThreadSpec(metaTreePtrT()));
    EXPECT_FALSE(threadSizesNode(metaObjectC(feature.getTreePtr(), 0).findChild(str("ANNOTATIONSETS"))));

    // Both keys are those of registered thread classes, and the annotation
    // scales the node found as its sizes.
    int geomOp = interfaceIndexOf<m3dGeomOpBaseC>(m3dGeomOpBaseC::kInterfaceName);
    auto* registry = metaObjectInterfaceHlpGlbC::getInstance();
    EXPECT_NE(registry->findPrototype(geomOp, sizes.getKey()), nullptr);
    EXPECT_NE(registry->findPrototype(geomOp, threadSizesNode(conic).getKey()), nullptr);
    // A made-up kind gives a key with no prototype, so lookups go by the kind and do not accept
    // any key.
    EXPECT_EQ(registry->findPrototype(geomOp, threadSizesKey("XYZ", sizes.getParent().getKey())), nullptr);
    m3dAnnotationThreadC(cylindrical, 0).scale(2.0);
    // Scaling by 2 turns the diameter 10 into 20 in the very node threadSizesNode returned, so
    // that node is the one the annotation works on.
    EXPECT_DOUBLE_EQ(valueOf(sizes, "THFEATDIA"), 20.0);
}

TEST(HoleRecognition, DrillingsAreNumberedPerPartThroughNestedAssemblies) {
    // Part one holds three circle cuts and one rectangle cut; part two, nested one assembly
    // deeper, holds one circle cut.
    std::string first = partWith(circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") + " " +
                                 rectangleSketch("R") + " " + extrusion("CUT", "Block", "R") + " " +
                                 circleSketch("S2", 10) + " " + extrusion("CUT", "C2", "S2") + " " +
                                 circleSketch("S3", 20) + " " + extrusion("CUT", "C3", "S3"));
    std::string second = partWith(circleSketch("T1", 0) + " " + extrusion("CUT", "D1", "T1"));
    metaObjectC tree = parsed(("ASSEMBLY { MEMBER { " + first + " } MEMBER { ASSEMBLY { MEMBER { " + second +
                               " } } } }")
                                  .c_str());
    // One call converts every part in the tree; no per-part call is needed.
    convert(tree);

    metaTreePtrT part1 = metaObjectC(tree.findChild(str("MEMBER")), 0).findChild(str("PART"));
    // Index 1 selects the second MEMBER, the one that wraps the inner assembly.
    metaTreePtrT inner = metaObjectC(tree.getTreePtr(), 0).findChildNr(1, str("MEMBER"));
    metaTreePtrT part2 = metaObjectC(metaObjectC(metaObjectC(inner, 0).findChild(str("ASSEMBLY")), 0)
                                         .findChild(str("MEMBER")),
                                     0)
                             .findChild(str("PART"));
    // Numbering counts only converted features within the part, so Block leaves no gap and part
    // two starts again at 1. The circle sketches go while R stays, because Block still uses it,
    // and each drilling takes the place of its cut.
    EXPECT_EQ(itemsOf(part1), "DRILLING:Drilling 1 SKETCH:R CUT:Block DRILLING:Drilling 2 DRILLING:Drilling 3");
    EXPECT_EQ(itemsOf(part2), "DRILLING:Drilling 1");
    // Each drilling describes its own cut.
    expectValues(valuesOf(itemNamed(part1, "Drilling 3"), "STARTPOINT"), {20, 0, 0});
    // The last child of the history is the replaced cut, here C2.
    EXPECT_EQ(nameOf(metaObjectC(itemNamed(part1, "Drilling 2"), 0).findChild(str("HISTORY")).getLastChild()), "C2");
}

TEST(HoleRecognition, DrillingChildrenAndHistory) {
    // A revolved flat hole read from its far end (tip at the near end) is
    // inverted; an extruded one is not and gets no "INVERTED".
    const double tip = 5.0 / std::tan(59.0 * 3.141592653589793 / 180.0);
    auto p = [](double v) {
        char text[40];
        // %.17g prints enough digits for the parsed number to equal tip exactly, so the expected
        // depth and start point match to 1e-9.
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    // The profile leaves the axis at (0,0), rises along the cone to (5, tip), runs up the wall to
    // (5, tip + 20), closes flat at y = tip + 20 and returns along the axis. The tip is therefore
    // at the near end.
    std::string revolvedSketch = "SKETCH { NAME { \"S\" } " + std::string(kIdentityMat) +
                                 " CENTER { POINT { 0 0 } POINT { 0 1 } } LOOP { LINE { POINT { 0 0 } POINT { 5 " +
                                 p(tip) + " } } LINE { POINT { 5 " + p(tip) + " } POINT { 5 " + p(tip + 20) +
                                 " } } LINE { POINT { 5 " + p(tip + 20) + " } POINT { 0 " + p(tip + 20) +
                                 " } } LINE { POINT { 0 " + p(tip + 20) + " } POINT { 0 0 } } } }";
    std::string revolvedCut = "CUT { NAME { \"C\" } TYP { ROTATE } USED { \"S\" } PARAM { 360 0 0 } }";

    // These are the drilling's children in the required order; the "%" marks where INVERTED goes
    // when present.
    const std::string common =
        "NAME DEPTH DIAMETER STARTPOINT DIRECTION ORIENTATION %CONIC CONEANGLE COUNTERBOREDEPTH COUNTERBOREDIAMETER "
        "COUNTERSINKDEPTH COUNTERSINKANGLE SINKANGLE ENDCOUNTERSINKDEPTH ENDCOUNTERSINKANGLE ENDCOUNTERBOREDEPTH "
        "ENDCOUNTERBOREDIAMETER HISTORY";
    auto keysWith = [&](const char* inverted) {
        std::string keys = common;
        // The "%" and the space before it are kept, so replacing "%" with "INVERTED " or "" gives
        // the right spacing.
        keys.replace(keys.find('%'), 1, inverted);
        return keys;
    };

    struct caseS {
        const char* name;
        std::string sketch, cut;
        std::string keys;
        double depth, diameter, sinkAngle;
        std::vector<double> start, direction;
    } cases[] = {
        {"extruded", circleSketch("S", 3, 2.5), extrusion("CUT", "C", "S"), keysWith(""), 10, 5, 0, {3, 0, 0},
         {0, 0, 1}},
        {"revolved, inverted", revolvedSketch, revolvedCut, keysWith("INVERTED "), tip + 20, 10, 118,
         {0, tip + 20, 0}, {0, -1, 0}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = parsed(partWith(c.sketch + " " + c.cut).c_str());
        // The texts are taken before conversion, because the sketch and the cut are removed from
        // ITEMS.
        std::string sketchText = textOf(tree.findChild(str("ITEMS")).getFirstChild());
        std::string cutText = textOf(tree.findChild(str("ITEMS")).getLastChild());
        convert(tree);

        // Without detail levels the part gets empty ones.
        EXPECT_EQ(childKeys(tree), "ITEMS PARTLOD");
        // The new detail levels hold only an empty PARTLODENTS.
        EXPECT_EQ(childKeys(tree.findChild(str("PARTLOD"))), "PARTLODENTS");
        metaTreePtrT drilling = itemNamed(tree.getTreePtr(), "Drilling 1");
        ASSERT_TRUE(drilling);
        // The profile sketch is gone, as only the drilling used it.
        EXPECT_EQ(itemsOf(tree.getTreePtr()), "DRILLING:Drilling 1");
        EXPECT_EQ(childKeys(drilling), c.keys);

        EXPECT_NEAR(valueOf(drilling, "DEPTH"), c.depth, 1e-9);
        EXPECT_NEAR(valueOf(drilling, "DIAMETER"), c.diameter, 1e-9);
        // SINKANGLE is present in both key lists; it reads 0 for the extruded hole, which has no
        // cone bottom.
        EXPECT_NEAR(valueOf(drilling, "SINKANGLE"), c.sinkAngle, 1e-9);
        expectValues(valuesOf(drilling, "STARTPOINT"), c.start);
        expectValues(valuesOf(drilling, "DIRECTION"), c.direction);
        // Features the hole lacks are still written as children with the value 0, not left out.
        for (const char* zero : {"CONEANGLE", "COUNTERBOREDEPTH", "COUNTERBOREDIAMETER", "COUNTERSINKDEPTH",
                                 "COUNTERSINKANGLE", "ENDCOUNTERSINKDEPTH", "ENDCOUNTERSINKANGLE",
                                 "ENDCOUNTERBOREDEPTH", "ENDCOUNTERBOREDIAMETER"})
            EXPECT_EQ(valueOf(drilling, zero), 0.0) << zero;
        EXPECT_EQ(valueOf(drilling, "CONIC"), 0.0);

        // The history holds the sketch and the feature as they were.
        metaTreePtrT history = metaObjectC(drilling, 0).findChild(str("HISTORY"));
        // The history holds the sketch first and then the feature, each printing as before
        // conversion.
        EXPECT_EQ(childKeys(history), "SKETCH CUT");
        EXPECT_EQ(textOf(history.getFirstChild()), sketchText);
        EXPECT_EQ(textOf(history.getLastChild()), cutText);
    }
}

TEST(HoleRecognition, CandidatesDependOnThePartsSign) {
    // Both the BASE and the CUT extrude a circle, so either could become a hole; only the part's
    // sign decides.
    const std::string items = circleSketch("S1", 0) + " " + extrusion("BASE", "B1", "S1") + " " +
                              circleSketch("S2", 10) + " " + extrusion("CUT", "C1", "S2");
    struct {
        const char* more;
        const char* expected;
    } cases[] = {
        {"MTYP { NEG }", "DRILLING:Drilling 1 SKETCH:S2 CUT:C1"},
        {"MTYP { POS }", "SKETCH:S1 BASE:B1 DRILLING:Drilling 1"},
        {"", "SKETCH:S1 BASE:B1 DRILLING:Drilling 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        metaObjectC tree = parsed(partWith(items, c.more).c_str());
        convert(tree);
        EXPECT_EQ(itemsOf(tree.getTreePtr()), c.expected);
    }
}

// The cases move sketches before and after their cuts and share one sketch. The pass must remove
// each unused sketch wherever it stands, without skipping the item that follows a removal.
TEST(HoleRecognition, ProfileSketchesGoOnlyWhenUnusedAndTheWalkMissesNoItem) {
    struct {
        const char* name;
        std::string items;
        const char* expected;
    } cases[] = {
        {"sketch before its cut",
         circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") + " " + circleSketch("S2", 5) + " " +
             extrusion("CUT", "C2", "S2"),
         "DRILLING:Drilling 1 DRILLING:Drilling 2"},
        {"next cut right after the first",
         circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") + " " + extrusion("CUT", "C2", "S2") + " " +
             circleSketch("S2", 5),
         "DRILLING:Drilling 1 DRILLING:Drilling 2"},
        {"sketch after its cut",
         extrusion("CUT", "C1", "S1") + " " + circleSketch("S1", 0) + " " + extrusion("CUT", "C2", "S2") + " " +
             circleSketch("S2", 5),
         "DRILLING:Drilling 1 DRILLING:Drilling 2"},
        {"cut right after a sketch that stays",
         circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") + " " + extrusion("BASE", "B", "S1") + " " +
             extrusion("CUT", "C2", "S1"),
         "SKETCH:S1 DRILLING:Drilling 1 BASE:B DRILLING:Drilling 2"},
        {"two cuts sharing one sketch",
         circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") + " " + extrusion("CUT", "C2", "S1"),
         "DRILLING:Drilling 1 DRILLING:Drilling 2"},
        {"shared sketch after both cuts",
         extrusion("CUT", "C1", "S1") + " " + extrusion("CUT", "C2", "S1") + " " + circleSketch("S1", 0),
         "DRILLING:Drilling 1 DRILLING:Drilling 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The node count is taken before the tree exists and checked after its scope ends. A
        // difference would mean a removed item or a history copy was not released.
        int live = metatest::liveNodes();
        {
            metaObjectC tree = parsed(partWith(c.items).c_str());
            convert(tree);
            EXPECT_EQ(itemsOf(tree.getTreePtr()), c.expected);
            // Every drilling keeps its own copy of the sketch.
            for (const char* name : {"Drilling 1", "Drilling 2"}) {
                metaTreePtrT drilling = itemNamed(tree.getTreePtr(), name);
                // A case with only one drilling simply skips the second name.
                if (!drilling) continue;
                EXPECT_EQ(childKeys(metaObjectC(drilling, 0).findChild(str("HISTORY"))), "SKETCH CUT") << name;
            }
        }
        // The removed items are released, nothing else is left behind.
        EXPECT_EQ(metatest::liveNodes(), live);
    }
}

// A single cylindrical annotation must match the hole's diameter to be converted, and its axis can
// turn the drilling round. A conic annotation is not compared, and two annotations block the
// conversion.
TEST(HoleRecognition, ThreadAnnotationsDecideAndTurnTheDrilling) {
    struct threadS {
        const char* kind;
        double diameter;
        std::vector<double> axis;
    };
    struct {
        const char* name;
        double radius;
        std::vector<threadS> threads;
        bool converted;
        bool reversed;
    } cases[] = {
        {"diameter within the tolerance", 5.0000004, {{"CYL", 10.0, {0, 0, 1}}}, true, false},
        {"diameter off by 0.02", 5.01, {{"CYL", 10.0, {0, 0, 1}}}, false, false},
        {"conic threads are not compared", 5.01, {{"CON", 10.0, {0, 0, 1}}}, true, false},
        {"two thread annotations", 5.0, {{"CYL", 10.0, {0, 0, 1}}, {"CYL", 10.0, {0, 0, 1}}}, false, false},
        {"thread against the direction", 5.0, {{"CYL", 10.0, {0, 0, -1}}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char radius[32];
        // Nine decimals keep 5.0000004 exact in the sketch text, where std::to_string's six would
        // round it to 5.
        std::snprintf(radius, sizeof radius, "%.9f", c.radius);
        std::string sketch = "SKETCH { NAME { \"S\" } " + std::string(kIdentityMat) +
                             " LOOP { CIRCLE { POINT { 1 2 } RAD { " + radius + " } } } }";
        metaObjectC tree = parsed(partWith(sketch + " " + extrusion("CUT", "C", "S")).c_str());
        metaTreePtrT cut = itemNamed(tree.getTreePtr(), "C");
        for (const threadS& t : c.threads) ASSERT_TRUE(addThread(cut, t.kind, t.diameter, t.axis));
        // The thread sets are printed before conversion so the drilling's copy can be compared
        // with them.
        std::string threadsText =
            textOf(metaObjectC(metaObjectC(cut, 0).findChild(str("ANNOTATIONSETS")), 0)
                       .findChild(str("ANNOTATIONSETTHREAD")));
        convert(tree);

        metaTreePtrT drilling = itemNamed(tree.getTreePtr(), "Drilling 1");
        EXPECT_EQ(bool(drilling), c.converted);
        if (!drilling) {
            EXPECT_EQ(itemsOf(tree.getTreePtr()), "SKETCH:S CUT:C");
            continue;
        }
        // The thread annotations go with the drilling.
        metaTreePtrT sets = metaObjectC(drilling, 0).findChild(str("ANNOTATIONSETS"));
        EXPECT_EQ(childKeys(sets), "ANNOTATIONSETTHREAD");
        EXPECT_EQ(textOf(metaObjectC(sets, 0).findChild(str("ANNOTATIONSETTHREAD"))), threadsText);
        if (c.reversed) {
            // An axis of (0,0,-1) moves the start to the far end of the 10-long cut at (1, 2),
            // reverses the direction and marks INVERTED 1. Without it, INVERTED is absent rather
            // than 0.
            expectValues(valuesOf(drilling, "STARTPOINT"), {1, 2, 10});
            expectValues(valuesOf(drilling, "DIRECTION"), {0, 0, -1});
            EXPECT_EQ(valueOf(drilling, "INVERTED"), 1.0);
        } else {
            expectValues(valuesOf(drilling, "STARTPOINT"), {1, 2, 0});
            expectValues(valuesOf(drilling, "DIRECTION"), {0, 0, 1});
            EXPECT_FALSE(metaObjectC(drilling, 0).hasChild(str("INVERTED")));
        }
    }
}

TEST(HoleRecognition, CosmeticDrawingsMoveUnderTheirCollectedSetKey) {
    // The cosmetic drawing sits in the sketch, not the cut, so it has to follow the drilling when
    // the sketch is removed.
    const std::string drawing = "ANNOTATIONCOSSKETCH { " + std::string(kIdentityMat) +
                                " COSSHAPES { LINE { POINT { 0 0 } POINT { 1 1 } } } }";
    std::string sketch = "SKETCH { NAME { \"S\" } " + std::string(kIdentityMat) +
                         " LOOP { CIRCLE { POINT { 0 0 } RAD { 2 } } } ANNOTATIONSETS { ANNOTATIONSETCOSDRAWS { " +
                         drawing + " } } }";
    metaObjectC tree = parsed(partWith(sketch + " " + extrusion("CUT", "C", "S")).c_str());
    convert(tree);

    metaTreePtrT drilling = itemNamed(tree.getTreePtr(), "Drilling 1");
    ASSERT_TRUE(drilling);
    metaTreePtrT sets = metaObjectC(drilling, 0).findChild(str("ANNOTATIONSETS"));
    // The drilling's thread set is found or created when it has sets.
    EXPECT_EQ(childKeys(sets), "ANNOTATIONSETCOSDRAWS ANNOTATIONSETTHREAD");
    metaTreePtrT draws = metaObjectC(sets, 0).findChild(str("ANNOTATIONSETCOSDRAWS"));
    EXPECT_EQ(childKeys(draws), "ANNOTATIONCOSSKETCH");
    // The moved drawing prints the same as the source text parsed alone, so nothing is added to it
    // or lost.
    EXPECT_EQ(textOf(draws.getFirstChild()), textOf(parsed(drawing.c_str()).getTreePtr()));
}

TEST(HoleRecognition, PatternsAndDetailLevelsFollowTheDrilling) {
    // Pattern P copies C1 and caches a copy named C1_1. The detail levels name C1, S1, C2 and S2
    // among other, unrelated names.
    std::string items = circleSketch("S1", 0) + " " + extrusion("CUT", "C1", "S1") +
                        " FEATPATTERN { NAME { \"P\" } FPBASEFEAT { NAME { \"C1\" } } "
                        "HISTORY { CUT { NAME { \"C1_1\" } } } } " +
                        circleSketch("S2", 5) + " " + extrusion("CUT", "C2", "S2");
    std::string levels =
        "PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"X\" \"C1\" \"S1\" } } "
        "PARTLODENT { PARTLODEXCFEATLST { \"S2\" \"Y\" \"C2\" \"S1\" } } "
        "PARTLODENT { PARTLODEXCFEATLST { \"Y\" } } } }";
    metaObjectC tree = parsed(partWith(items, levels).c_str());
    // In the first level "X" "C1" "S1", C1 and S1 both map to Drilling 1: C1 takes the name and S1
    // goes, leaving "X" "Drilling 1". In the second level "S2" "Y" "C2" "S1", S2 takes Drilling 2
    // and C2 goes, while S1 alone becomes Drilling 1.
    convert(tree);

    EXPECT_EQ(itemsOf(tree.getTreePtr()), "DRILLING:Drilling 1 FEATPATTERN:P DRILLING:Drilling 2");
    metaTreePtrT pattern = itemNamed(tree.getTreePtr(), "P");
    // The pattern's base reference is renamed from C1 to the drilling that replaced it.
    EXPECT_EQ(nameOf(metaObjectC(pattern, 0).findChild(str("FPBASEFEAT"))), "Drilling 1");
    // The copies of the replaced cut are dropped.
    metaTreePtrT cached = metaObjectC(pattern, 0).findChild(str("HISTORY"));
    // The cached history may be removed entirely or just emptied of the C1 copy; either passes.
    EXPECT_TRUE(!cached || textOf(cached).find("C1_1") == std::string::npos) << textOf(cached);

    // Of the names a drilling replaced, the first listed takes its name and
    // the others go; other names stay.
    EXPECT_EQ(textOf(tree.findChild(str("PARTLOD"))),
              textOf(parsed("PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { \"X\" \"Drilling 1\" } } "
                            "PARTLODENT { PARTLODEXCFEATLST { \"Drilling 2\" \"Y\" \"Drilling 1\" } } "
                            "PARTLODENT { PARTLODEXCFEATLST { \"Y\" } } } }")
                         .getTreePtr()));
}

TEST(HoleRecognition, PartWithoutItemsGetsEmptyItemsAndDetailLevels) {
    metaObjectC tree = parsed("PART { NAME { \"P\" } }");
    convert(tree);
    // An empty part gains an empty ITEMS and an empty PARTLOD { PARTLODENTS }, placed after its
    // NAME.
    EXPECT_EQ(textOf(tree.getTreePtr()), "PART { NAME { \"P\" } ITEMS PARTLOD { PARTLODENTS } }");
}
