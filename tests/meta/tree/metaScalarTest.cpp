// Scalar views: reading each kind with its found flag and default, writing
// only into values of the own kind, creating the value node, and the typed
// property by key.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "metaObjScalar.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;

namespace {

// Wraps a C string as mzComStringC for the calls in these tests that take a string object rather
// than a plain const char*.
mzComStringC str(const char* text) { return mzComStringC(text); }

}  // namespace

TEST(MetaScalars, NumbersReadAsIntegersAndDoubles) {
    struct caseS {
        const char* text;
        int asInt;
        int intFound;
        double asDouble;
        int doubleFound;
    };
    // For example, "A { 3e10 }" is far above the int range, so the integer view gives INT_MAX with
    // found 1, while the double view gives 3e10 itself.
    const caseS cases[] = {
        {"A { 2.5 }", 2, 1, 2.5, 1},
        {"A { 2.9 }", 2, 1, 2.9, 1},
        {"A { -2.9 }", -2, 1, -2.9, 1},
        {"A { 7 }", 7, 1, 7.0, 1},
        {"A { 2147483647.9 }", INT_MAX, 1, 2147483647.9, 1},
        {"A { 3e10 }", INT_MAX, 1, 3e10, 1},
        {"A { -2147483648 }", INT_MIN, 1, -2147483648.0, 1},
        {"A { -3e10 }", INT_MIN, 1, -3e10, 1},
        {"A { #inf }", INT_MAX, 1, HUGE_VAL, 1},
        {"A { \"12\" }", 0, 0, 0.0, 0},
        {"A { B }", 0, 0, 0.0, 0},
        {"A", 0, 0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC attr = parsed(c.text);
        metaObjIntC asInt(attr, 0);
        metaObjDoubleC asDouble(attr, 0);
        // Starting at -1 rather than 0 or 1 proves that get writes the found flag in both the
        // found and the not-found cases.
        int found = -1;
        EXPECT_EQ(asInt.get(&found), c.asInt);
        EXPECT_EQ(found, c.intFound);
        found = -1;
        EXPECT_EQ(asDouble.get(&found), c.asDouble);
        EXPECT_EQ(found, c.doubleFound);
        // getValue must agree with get, only without the found flag.
        EXPECT_EQ(asInt.getValue(), c.asInt);
        // The node-itself views read the value node the same way.
        metaTreePtrT value = attr.getTreePtr().getFirstChild();
        // "A" has no child, so the node-itself views are checked only when a value node exists.
        if (value) {
            EXPECT_EQ(metaObjIntNodeC(value, 0).get(&found), c.asInt);
            EXPECT_EQ(found, c.intFound);
            EXPECT_EQ(metaObjDoubleNodeC(value, 0).getValue(), c.asDouble);
        }
    }
    // NaN is a number that no integer stands for.
    metaObjectC nan = parsed("A { #nan }");
    // NaN still counts as found, yet the integer read gives 0 rather than a clamped bound.
    int found = -1;
    EXPECT_EQ(metaObjIntC(nan, 0).get(&found), 0);
    EXPECT_EQ(found, 1);
}

// A string view and a key view each read only their own kind; a number satisfies neither and reads
// "" with found 0.
TEST(MetaScalars, StringsKeysAndRawValuesReadOnlyTheirKind) {
    struct caseS {
        const char* text;
        const char* asString;
        int stringFound;
        const char* asKey;
        int keyFound;
    };
    const caseS cases[] = {
        {"A { \"text\" }", "text", 1, "", 0},
        {"A { NAME }", "", 0, "NAME", 1},
        {"A { 5 }", "", 0, "", 0},
        {"A", "", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC attr = parsed(c.text);
        int found = -1;
        EXPECT_EQ(metaObjStrC(attr, 0).get(&found).toStdString(), c.asString);
        EXPECT_EQ(found, c.stringFound);
        found = -1;
        EXPECT_EQ(metaObjKeyC(attr, 0).get(&found).toStdString(), c.asKey);
        EXPECT_EQ(found, c.keyFound);
    }
    metaObjectC raw = parsed("A { $00000000000000FF }");
    int found = -1;
    mzComVariantC value = metaObjRawC(raw, 0).get(&found);
    int64_t bits = 0;
    EXPECT_EQ(found, 1);
    // The variant is expected to give a zero return and the bits 0xFF.
    EXPECT_EQ(value.getInt64(&bits), 0u);
    EXPECT_EQ(bits, 0xFF);
    // A raw view over an ordinary number reads an empty variant and reports not found.
    EXPECT_TRUE(metaObjRawC(parsed("A { 5 }"), 0).get(&found).isEmpty());
    EXPECT_EQ(found, 0);
}

// A set writes only when the existing value node is of the view's kind, or creates it when there
// is none; the double and integer views both accept a number node, while a string over a number or
// a key over a string leaves the tree as it was.
TEST(MetaScalars, SetWritesItsOwnKindOrCreatesTheValueNode) {
    enum whichE { kStr, kDouble, kInt, kKey, kRaw, kStrNode };
    struct caseS {
        const char* name;
        const char* text;
        whichE which;
        const char* result;
    };
    const caseS cases[] = {
        {"string into an attribute without children", "A", kStr, "A { \"new\" }"},
        {"string over a string", "A { \"old\" }", kStr, "A { \"new\" }"},
        {"string over a number", "A { 5 }", kStr, "A { 5 }"},
        {"double over a string", "A { \"s\" }", kDouble, "A { \"s\" }"},
        {"double over an integer", "A { 5 }", kDouble, "A { 1.5 }"},
        {"integer into an empty attribute", "A", kInt, "A { 7 }"},
        {"integer over a name token", "A { B }", kInt, "A { B }"},
        {"name token into an empty attribute", "A", kKey, "A { NEWKEY }"},
        {"name token over a string", "A { \"s\" }", kKey, "A { \"s\" }"},
        {"raw into an empty attribute", "A", kRaw, "A { $0000000000000010 }"},
        {"node-itself string on a number", "5", kStrNode, "5"},
        {"node-itself string on a string", "\"old\"", kStrNode, "\"new\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC node = parsed(c.text);
        switch (c.which) {
            case kStr: metaObjStrC(node, 0).set("new"); break;
            case kDouble: metaObjDoubleC(node, 0).set(1.5); break;
            case kInt: metaObjIntC(node, 0).set(7); break;
            case kKey: metaObjKeyC(node, 0).set(str("NEWKEY")); break;
            // The raw value 16 prints as sixteen hex digits, giving $0000000000000010.
            case kRaw: metaObjRawC(node, 0).set(16); break;
            case kStrNode: metaObjStrNodeC(node, 0).set(str("new")); break;
        }
        EXPECT_EQ(textOf(node.getTreePtr()), c.result);
    }
    // A second set overwrites the value node and adds none.
    metaObjectC attr = parsed("A");
    metaObjStrC text(attr, 0);
    // The two sets take a const char* and an mzComStringC in turn, so both overloads are
    // exercised.
    text.set("one");
    text.set(str("two"));
    EXPECT_EQ(textOf(attr.getTreePtr()), "A { \"two\" }");
    // An integer written reads back as a double.
    metaObjectC count = parsed("N");
    metaObjIntC(count, 0).set(7);
    EXPECT_EQ(metaObjDoubleC(count, 0).getValue(), 7.0);
    // Empty views read defaults and ignore sets.
    metaObjStrC empty;
    empty.set("x");
    metaObjIntNodeC emptyNode;
    emptyNode.set(3);
    int found = -1;
    EXPECT_EQ(empty.get(&found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(emptyNode.get(&found), 0);
    EXPECT_EQ(found, 0);
}

TEST(MetaScalars, TypedPropertiesFindOrCreateTheirKeyedChild) {
    metaObjectC record = parsed("REC { NAME { \"part\" } }");
    int found = -1;
    // Reading a missing property leaves an empty keyed child behind.
    EXPECT_EQ(getTypedProperty<metaObjIntC>(record, "COUNT", &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(textOf(record.getTreePtr()), "REC { NAME { \"part\" } COUNT }");
    setTypedProperty<metaObjIntC>(record, "COUNT", 3);
    // The key may be passed as an mzComStringC as well as a C string.
    EXPECT_EQ(getTypedProperty<metaObjIntC>(record, str("COUNT"), &found), 3);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(getTypedProperty<metaObjStrC>(record, "NAME").toStdString(), "part");
    setTypedProperty<metaObjStrC>(record, "NAME", str("bolt"));
    EXPECT_EQ(textOf(record.getTreePtr()), "REC { NAME { \"bolt\" } COUNT { 3 } }");
    // A number property is not overwritten by a string set.
    setTypedProperty<metaObjStrC>(record, "COUNT", str("x"));
    EXPECT_EQ(getTypedProperty<metaObjDoubleC>(record, "COUNT"), 3.0);
    metaObjectC none;
    // An empty record object yields the default 0.0 with found 0.
    EXPECT_EQ(getTypedProperty<metaObjDoubleC>(none, "X", &found), 0.0);
    EXPECT_EQ(found, 0);
}
