// The rewriting passes of a part's items: two-sided extrusions and
// revolutions made one-sided (with sketch and plane copies that never
// share a name, pattern caches dropped and detail levels following the
// copies), and sweeps over many sketches split into pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

metaTreePtrT child(metaTreePtrT node, const char* key) { return metaObjectC(node, 0).findChild(str(key)); }

std::string nameOf(metaTreePtrT node) {
    metaTreePtrT name = child(node, "NAME");
    return getNodeStringValue(name ? name.getFirstChild() : metaTreePtrT()).toStdString();
}

std::string childNames(metaTreePtrT node) {
    std::string out;
    for (metaTreePtrT c = node.getFirstChild(); c; c = c.getNext()) out += (out.empty() ? "" : " ") + nameOf(c);
    return out;
}

metaTreePtrT itemNamed(metaTreePtrT items, const char* name) {
    for (metaTreePtrT c = items.getFirstChild(); c; c = c.getNext())
        if (nameOf(c) == name) return c;
    return metaTreePtrT();
}

std::vector<double> valuesOf(metaTreePtrT item, const char* key) {
    return metaObjListValContainerT<double>(child(item, key), 0).getValues();
}

std::string textAt(metaTreePtrT item, const char* key) { return textOf(child(item, key)); }

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
}

const char* const kIdentity = "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 }";

std::string sketch(const char* name, const char* matrix = kIdentity, const char* more = "") {
    return std::string("SKETCH { NAME { \"") + name + "\" } " + matrix + " SKETCHON { PLANE { \"XY\" } } " + more + "} ";
}

std::string body(const char* key, const char* name, const char* type, const char* param, const char* used,
                 const char* more = "") {
    return std::string(key) + " { NAME { \"" + name + "\" } TYP { " + type + " } PARAM { " + param + " } USED { \"" +
           used + "\" } " + more + "} ";
}

// A part around the items, with one detail level excluding the names.
std::string part(const std::string& items, const char* excluded = "") {
    return "PART { ITEMS { " + items + "} PARTLOD { PARTLODENTS { PARTLODENT { PARTLODEXCFEATLST { " + excluded +
           " } } } } }";
}

std::string exclusions(metaTreePtrT partNode) {
    return textOf(child(child(child(child(partNode, "PARTLOD"), "PARTLODENTS"), "PARTLODENT"), "PARTLODEXCFEATLST"));
}

}  // namespace

TEST(BodyPass, ATwoSidedExtrusionStartsFromItsSketchMovedOntoANewPlane) {
    metaObjectC tree = parsed(part(sketch("S") + body("BASE", "E1", "EXTRUDE", "10 0 1", "S") +
                                   "FEATPATTERN { NAME { \"PT\" } FPBASEFEAT { NAME { \"E1\" } } HISTORY { BASE } } ")
                                  .c_str());
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), 1);

    EXPECT_EQ(childNames(items), "S_CPY S E1 PT");
    metaTreePtrT plane = itemNamed(items, "S_CPY"), s = itemNamed(items, "S"), e1 = itemNamed(items, "E1");
    EXPECT_EQ(textOf(plane), "PLANE { NAME { \"S_CPY\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 -10 1 } TYP { ABS_PLANE } }");
    expectNear(valuesOf(s, "MAT"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1});
    EXPECT_EQ(textAt(s, "SKETCHON"), "SKETCHON { PLANE { \"S_CPY\" } }");
    expectNear(valuesOf(e1, "PARAM"), {20, 0, 0});
    // The pattern's copies of the old E1 are gone.
    EXPECT_FALSE(metaObjectC(itemNamed(items, "PT"), 0).hasChild(str("HISTORY")));

    // A one-sided body is left alone: a second run changes nothing.
    const std::string after = textOf(tree.getTreePtr());
    EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), after);
}

TEST(BodyPass, ADraftedExtrusionBecomesTwoHalvesWithCopiesThatDetailLevelsFollow) {
    metaObjectC tree = parsed(
        part(sketch("S") + body("BASE", "E1", "EXTRUDE", "10 0 1", "S", "EXTDFTANGLE { 3 } ") +
                 "FEATPATTERN { NAME { \"PT\" } FPBASEFEAT { NAME { \"E1\" } } HISTORY { BASE { NAME { \"OLD\" } } } } ",
             "\"E1\" \"PT\" \"Z\"")
            .c_str());
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), 1);

    EXPECT_EQ(childNames(items), "S S_CPY E1 E1_CPY PT PT_CPY");
    metaTreePtrT e1 = itemNamed(items, "E1"), copy = itemNamed(items, "E1_CPY");
    expectNear(valuesOf(e1, "PARAM"), {10, 0, 0});
    expectNear(valuesOf(copy, "PARAM"), {10, 1, 0});
    EXPECT_EQ(textAt(copy, "USED"), "USED { \"S_CPY\" }");
    EXPECT_EQ(textAt(copy, "EXTDFTANGLE"), "EXTDFTANGLE { 3 }");
    // No plane, and the sketch keeps its place.
    expectNear(valuesOf(itemNamed(items, "S"), "MAT"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The pattern's twin repeats the other half; neither keeps copies of
    // the old body.
    metaTreePtrT twin = itemNamed(items, "PT_CPY");
    EXPECT_EQ(textAt(twin, "FPBASEFEAT"), "FPBASEFEAT { NAME { \"E1_CPY\" } }");
    EXPECT_EQ(textOf(items).find("OLD"), std::string::npos);
    EXPECT_EQ(exclusions(tree.getTreePtr()), "PARTLODEXCFEATLST { \"E1\" \"E1_CPY\" \"PT\" \"PT_CPY\" \"Z\" }");
}

TEST(BodyPass, OnlyTwoSidedBodiesInItemsWithTheirSketchAreChanged) {
    struct caseS {
        std::string items;
        int changed;
    };
    const caseS cases[] = {
        // The third value decides first: mode 2.
        {sketch("S") + body("BASE", "E", "EXTRUDE", "10 1 1", "S"), 1},
        {sketch("S") + body("CUT", "E", "EXTRUDE", "10 0 1", "S"), 1},
        // Mode 1, and four values (mode 0).
        {sketch("S") + body("BASE", "E", "EXTRUDE", "10 1 0", "S"), 0},
        {sketch("S") + body("BASE", "E", "EXTRUDE", "10 0 1 5", "S"), 0},
        // Neither an extrusion nor a revolution.
        {sketch("S") + body("BASE", "E", "SPIN", "10 0 1", "S"), 0},
        // The profile sketch is not an item (only a namesake in a history).
        {"BASE { NAME { \"H\" } HISTORY { " + sketch("S") + "} } " + body("BASE", "E", "EXTRUDE", "10 0 1", "S"), 0},
        {sketch("S") + body("BASE", "E", "EXTRUDE", "10 0 1", "NONE"), 0},
        // A revolution without a centre line, or with one of no length,
        // has no axis to turn about.
        {sketch("S") + body("BASE", "R", "ROTATE", "90 0 1", "S"), 0},
        {sketch("S", kIdentity, "CENTER { POINT { 1 1 } POINT { 1 1 } } ") + body("BASE", "R", "ROTATE", "90 0 1", "S"),
         0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.items);
        metaObjectC tree = parsed(part(c.items).c_str());
        metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
        const std::string before = textOf(tree.getTreePtr());
        EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), c.changed);
        if (c.changed == 0) {
            EXPECT_EQ(textOf(tree.getTreePtr()), before);
        }
    }

    // Outside "ITEMS" a body is left alone.
    metaObjectC history = parsed(("HISTORY { " + sketch("S") + body("BASE", "E", "EXTRUDE", "10 0 1", "S") + "}").c_str());
    EXPECT_FALSE(m3dFeatBodyC(metaObjectC(history.getTreePtr(), 0).getChildAt(1), 0).makeExtentOneSided());

    // The flags pick drafted extrusions (2), extrusions (4), revolutions (8).
    const std::string mixed = sketch("A") + sketch("B") + sketch("C", kIdentity, "CENTER { POINT { 0 0 } POINT { 0 1 } } ") +
                              body("BASE", "D", "EXTRUDE", "10 0 1", "A", "EXTDFTANGLE { 3 } ") +
                              body("BASE", "X", "EXTRUDE", "10 0 1", "B") + body("CUT", "R", "ROTATE", "90 0 1", "C");
    const struct {
        unsigned flags;
        const char* names;
    } flagCases[] = {
        {2u, "A A_CPY B C D D_CPY X R"},
        {4u, "A A_CPY B_CPY B C D D_CPY X R"},
        {8u, "A B C_CPY C D X R"},
        {16u, "A B C D X R"},
    };
    for (const auto& f : flagCases) {
        SCOPED_TRACE(f.flags);
        metaObjectC tree = parsed(part(mixed).c_str());
        metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
        m3dPartItemsC(items, 0).copyBodySketches(f.flags);
        EXPECT_EQ(childNames(items), f.names);
    }
}

TEST(BodyPass, ASharedSketchIsCopiedAndNoTwoItemsShareAName) {
    // E1 and E2 are two-sided on S, C3 is one-sided on it; an item already
    // carries the name S_E1_CPY_CPY.
    metaObjectC tree = parsed(part(sketch("S") + body("BASE", "E1", "EXTRUDE", "10 0 1", "S") +
                                       body("BASE", "E2", "EXTRUDE", "4 0 1", "S") +
                                       body("CUT", "C3", "EXTRUDE", "5 0 0", "S") +
                                       "BLEND { NAME { \"S_E1_CPY_CPY\" } } ",
                                   "\"S\"")
                                  .c_str());
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), 2);

    // S stays where it was, for C3.
    metaTreePtrT s = itemNamed(items, "S");
    expectNear(valuesOf(s, "MAT"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(textAt(s, "SKETCHON"), "SKETCHON { PLANE { \"XY\" } }");
    EXPECT_EQ(textAt(itemNamed(items, "C3"), "USED"), "USED { \"S\" }");

    // Each two-sided body moved a sketch of its own on a plane of its own.
    EXPECT_EQ(textAt(itemNamed(items, "E1"), "USED"), "USED { \"S_E1_CPY\" }");
    EXPECT_EQ(textAt(itemNamed(items, "S_E1_CPY"), "SKETCHON"), "SKETCHON { PLANE { \"S_E1_CPY1_CPY\" } }");
    expectNear(valuesOf(itemNamed(items, "S_E1_CPY"), "MAT"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1});
    // C3 still stands on S, so E2 gets a copy as well.
    EXPECT_EQ(textAt(itemNamed(items, "E2"), "USED"), "USED { \"S_E2_CPY\" }");
    expectNear(valuesOf(itemNamed(items, "S_E2_CPY"), "MAT"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -4, 1});
    EXPECT_EQ(textAt(itemNamed(items, "S_E2_CPY"), "SKETCHON"), "SKETCHON { PLANE { \"S_E2_CPY_CPY\" } }");

    std::set<std::string> names;
    for (metaTreePtrT c = items.getFirstChild(); c; c = c.getNext())
        EXPECT_TRUE(names.insert(nameOf(c)).second) << "twice: " << nameOf(c);
    // An exclusion of S covers the copies: each one is put right after S.
    EXPECT_EQ(exclusions(tree.getTreePtr()), "PARTLODEXCFEATLST { \"S\" \"S_E2_CPY\" \"S_E1_CPY\" }");
}

TEST(BodyPass, ATwoSidedRevolutionStartsFromItsSketchTurnedByTheAngle) {
    // The sketch stands in the XZ plane, so its centre line from (0, 0) to
    // (0, 1) is the z axis of the part.
    metaObjectC tree = parsed(part(sketch("S", "MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1 }",
                                          "CENTER { POINT { 0 0 } POINT { 0 1 } } ") +
                                   body("BASE", "R", "ROTATE", "90 0 1", "S"))
                                  .c_str());
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(items, 0).copyBodySketches(1u), 1);
    EXPECT_EQ(childNames(items), "S_CPY S R");
    expectNear(valuesOf(itemNamed(items, "R"), "PARAM"), {180, 1, 0});
    expectNear(valuesOf(itemNamed(items, "S"), "MAT"), {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    expectNear(valuesOf(itemNamed(items, "S_CPY"), "MAT"), {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});

    // An axis off the origin: the line x = 1 along y turns the origin of
    // the sketch about it, to (1, 0, 1).
    metaObjectC off = parsed(
        part(sketch("S", kIdentity, "CENTER { POINT { 1 0 } POINT { 1 1 } } ") + body("CUT", "R", "ROTATE", "90 0 1", "S"))
            .c_str());
    metaTreePtrT offItems = child(off.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(offItems, 0).copyBodySketches(1u), 1);
    expectNear(valuesOf(itemNamed(offItems, "S"), "MAT"), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1});
}

TEST(SweepPass, ASweepOverManySketchesBecomesAChainOfPairs) {
    metaObjectC tree = parsed(part("SWEEP { NAME { \"W\" } SWEEPSKLIST { \"a\" \"b\" \"c\" \"d\" } } "
                                   "SWEEP { NAME { \"V\" } SWEEPSKLIST { \"p\" \"q\" \"r\" } } "
                                   "SWEEP { NAME { \"U\" } SWEEPSKLIST { \"x\" \"y\" } } "
                                   "FEATPATTERN { NAME { \"PT\" } FPBASEFEAT { NAME { \"W\" } } HISTORY { SWEEP } } ",
                                   "\"W\"")
                                  .c_str());
    metaTreePtrT items = child(tree.getTreePtr(), "ITEMS");
    EXPECT_EQ(m3dPartItemsC(items, 0).copySweepSketches(), 2);
    EXPECT_EQ(childNames(items), "W W1_CPY W2_CPY V V1_CPY U PT");
    const struct {
        const char* name;
        const char* list;
    } expected[] = {
        {"W", "SWEEPSKLIST { \"a\" \"b\" }"},      {"W1_CPY", "SWEEPSKLIST { \"b\" \"c\" }"},
        {"W2_CPY", "SWEEPSKLIST { \"c\" \"d\" }"}, {"V", "SWEEPSKLIST { \"p\" \"q\" }"},
        {"V1_CPY", "SWEEPSKLIST { \"q\" \"r\" }"}, {"U", "SWEEPSKLIST { \"x\" \"y\" }"},
    };
    for (const auto& e : expected) EXPECT_EQ(textAt(itemNamed(items, e.name), "SWEEPSKLIST"), e.list) << e.name;
    EXPECT_FALSE(metaObjectC(itemNamed(items, "PT"), 0).hasChild(str("HISTORY")));
    EXPECT_EQ(exclusions(tree.getTreePtr()), "PARTLODEXCFEATLST { \"W\" \"W1_CPY\" \"W2_CPY\" }");

    // Every sweep now lists at most two sketches.
    EXPECT_EQ(m3dPartItemsC(items, 0).copySweepSketches(), 0);
    EXPECT_FALSE(m3dFeatSweepC(itemNamed(items, "U"), 0).splitSketchPairs());
}
