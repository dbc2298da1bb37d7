// The pattern query and the three comparisons.
#include "metaTestSupport.h"

using namespace metatest;

// query takes a pattern, a start node and flag 1, and walks the candidates from the start on; it
// returns the first one that has the pattern's key and holds every pattern child with an equal
// string, and out is null when none matches.
TEST(MetaQuery, FindsTheFirstCandidateWithTheKeyAndEveryPatternString) {
    // Children by index: 0 is VARIANT d/10, 1 is OTHER d/12, 2 is VARIANT with an extra child and
    // its children reordered, 3 is VARIANT d/12, and 4 is VARIANT whose VARNAME has no string and
    // whose VARVALUE is the number 12.
    metaNodeH container = parse(
        L"D {\n"
        L"  VARIANT { VARNAME { \"d\" } VARVALUE { \"10\" } }\n"
        L"  OTHER { VARNAME { \"d\" } VARVALUE { \"12\" } }\n"
        L"  VARIANT { EXTRA { \"x\" } VARVALUE { \"12\" } VARNAME { \"d\" } }\n"
        L"  VARIANT { VARNAME { \"d\" } VARVALUE { \"12\" } }\n"
        L"  VARIANT { VARNAME VARVALUE { 12 } }\n"
        L"}");
    ASSERT_NE(container, nullptr);
    metaNodeH first = firstChild(container);
    struct {
        const wchar_t* pattern;
        int startAt;  // index of the first candidate
        int expected; // index of the answer, -1 for none
    } cases[] = {
        {L"VARIANT { VARNAME { \"d\" } VARVALUE { \"12\" } }", 0, 2},  // extra children and any order
        {L"VARIANT { VARNAME { \"d\" } VARVALUE { \"10\" } }", 0, 0},
        {L"VARIANT { VARNAME { \"d\" } VARVALUE { \"10\" } }", 1, -1}, // candidates before the start are not seen
        {L"VARIANT { VARNAME { \"d\" } VARVALUE { \"12\" } }", 3, 3},
        {L"OTHER { VARVALUE { \"12\" } }", 0, 1},
        {L"VARIANT", 1, 2},                                            // no children: the key alone
        {L"VARIANT { VARNAME { \"zz\" } }", 0, -1},
        {L"VARIANT { VARNAME { \"\" } }", 0, 4},                       // no string counts as the empty one
        {L"variant", 0, -1},                                           // keys are case-sensitive
        {L"VARIANT { NOSUCH { \"d\" } }", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.pattern));
        metaNodeH pattern = parse(c.pattern);
        ASSERT_NE(pattern, nullptr);
        metaNodeH start = nullptr, expected = nullptr;
        // nth counts from first, so index 0 is first itself.
        api()->nth(first, c.startAt, &start);
        if (c.expected >= 0) api()->nth(first, c.expected, &expected);
        // out starts non-null, so the cases that expect no match prove that query writes null
        // rather than leaving out alone.
        metaNodeH out = reinterpret_cast<metaNodeH>(1);
        EXPECT_EQ(api()->query(pattern, start, 1, &out), 0u);
        EXPECT_EQ(out, expected);
        release(pattern);
    }
    metaNodeH pattern = parse(L"VARIANT");
    metaNodeH out = reinterpret_cast<metaNodeH>(1);
    // A null start is no failure: the result is 0 and out becomes null.
    EXPECT_EQ(api()->query(pattern, nullptr, 1, &out), 0u);
    EXPECT_EQ(out, nullptr);
    // Flag 2 is refused with result 1.
    EXPECT_EQ(api()->query(pattern, first, 2, &out), 1u);
    release(pattern);
    release(container);
}

// compare must answer 0 exactly when the trees are equal, and it must be antisymmetric, so each
// pair is compared both ways.
TEST(MetaQuery, CompareAnswersZeroExactlyForEqualTrees) {
    struct {
        const wchar_t* a;
        const wchar_t* b;
        int flags;
        bool equal;
    } cases[] = {
        {L"ATTRLANGIDENT { \"de\" }", L"ATTRLANGIDENT { \"de\" }", 1, true},
        {L"ATTRLANGIDENT { \"de\" }", L"ATTRLANGIDENT { \"en\" }", 1, false},
        {L"A { B { 1 2 } C = \"x\" }", L"A { B { 1 2 } C = \"x\" }", 1, true},
        {L"A { B { 1 2 } }", L"A { B { 1 3 } }", 1, false},
        {L"A { B { 1 2 } }", L"A { B { 1 2 3 } }", 1, false},
        {L"A { B { 1 2 } }", L"A { B { 1 } 2 }", 1, false},
        {L"A { B }", L"A { B { ~ } }", 1, false},
        {L"A { B }", L"A { C }", 1, false},
        {L"A { B }", L"X { C }", 0, true},  // without flag 1 keys are not compared
        {L"A { \"1\" }", L"A { 1 }", 1, false},
        {L"A { $1 }", L"A { 1 }", 1, false},
        {L"A { #nan }", L"A { #nan }", 1, true},
        {L"A { 1 } B", L"A { 1 } C", 1, true},  // siblings are not part of the subtree
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::narrow(std::wstring(c.a) + L"  vs  " + c.b));
        metaNodeH a = parse(c.a), b = parse(c.b);
        ASSERT_TRUE(a && b);
        int ab = compareTrees(a, b, c.flags), ba = compareTrees(b, a, c.flags);
        EXPECT_EQ(ab == 0, c.equal);
        // For example, if a against b gives 1, then b against a must give -1, and 0 must hold both
        // ways.
        EXPECT_EQ(ab, -ba);
        release(a);
        release(b);
    }
    // An int node equals a double node of the same value; a tree equals its own copy.
    metaNodeH i = nullptr, copied = nullptr;
    // The int 5 and the double 5.0 compare equal, so compare looks at the number and not at how
    // the node was made.
    api()->newIntNode(5, &i);
    metaNodeH d = doubleNode(5.0);
    EXPECT_EQ(compareTrees(i, d), 0);
    metaNodeH big = parse(L"P { Q { R { 1 \"s\" $FF } } S }");
    // copyAlt fills copied with a copy of big, which must compare equal to it.
    api()->copyAlt(big, &copied);
    EXPECT_EQ(compareTrees(big, copied), 0);
    EXPECT_EQ(compareTrees(big, big), 0);
    for (metaNodeH n : {i, d, big, copied}) release(n);
}

// compareChains (compareAlt) compares each node with flag 1 and goes on through the siblings,
// while compareValue with flags 0 compares only the values of the two given nodes; so 1 2 3
// against 1 2 4 differ as chains but both start with 1, and K = 5 { X } against K = 5 { Y } differ
// only in their children.
TEST(MetaQuery, CompareAltTakesTheSiblingsAndCompareValueOnlyTheValue) {
    struct {
        const wchar_t* a;
        const wchar_t* b;
        bool chainsEqual;
        bool valuesEqual;
    } cases[] = {
        {L"1 2 3", L"1 2 3", true, true},
        {L"1 2 3", L"1 2 4", false, true},
        {L"1 2", L"1 2 3", false, true},
        {L"\"a\"", L"\"a\"", true, true},
        {L"\"a\"", L"\"b\"", false, false},
        {L"K = 5 { X }", L"K = 5 { Y }", false, true},
        {L"K = 5", L"L = 5", false, true},  // compareValue looks at values only
        {L"5", L"\"5\"", false, false},
        {L"~", L"~", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::narrow(std::wstring(c.a) + L"  vs  " + c.b));
        metaNodeH a = parse(c.a), b = parse(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(compareChains(a, b, 1) == 0, c.chainsEqual);
        // r starts at 99, so a call that leaves it unset reads as unequal.
        int r = 99;
        EXPECT_EQ(api()->compareValue(a, b, 0, &r), 0u);
        EXPECT_EQ(r == 0, c.valuesEqual);
        release(a);
        release(b);
    }
}
