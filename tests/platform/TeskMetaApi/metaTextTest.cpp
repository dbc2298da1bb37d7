// The library's text format: round trips of every kind of value, malformed
// input, nesting limits, node texts, locations, files and the sample trees.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "metaTestSupport.h"

using namespace metatest;

namespace {

// Copies the bit pattern, so -0.0 and 0.0 differ and an exact round trip can be checked where
// compare would see equal values.
uint64_t bitsOf(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// append takes the child first and the parent second; returning the child lets calls nest, as in
// the LIST line below.
metaNodeH appendTo(metaNodeH parent, metaNodeH child) {
    api()->append(child, parent);
    return child;
}

// An empty node from newNode is given a raw 64-bit value with setRaw.
metaNodeH rawNode(uint64_t value) {
    metaNodeH n = nullptr;
    api()->newNode(&n);
    api()->setRaw(n, value);
    return n;
}

// The round trip test reads NUMBERS back in this order; NaN is appended separately after these and
// is only checked for being NaN.
const double kDoubles[] = {0.1,
                           1e-300,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           DBL_MAX,
                           -DBL_MIN,
                           1.0 / 3.0,
                           42.0,
                           -7.0,
                           123456789012345678.0,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};

// These are read back in this order from STRINGS and cover quotes, line breaks, tabs, backslashes,
// braces, non-ASCII text, control characters, a lone surrogate and the empty string.
const wchar_t* const kStrings[] = {L"plain",
                                   L"with \"quotes\" and 'apostrophes'",
                                   L"line 1\nline 2\r\nline 3",
                                   L"tab\there, back\\slash, brace { }",
                                   L"\u00fcml\u00e4ute \u20ac \U0001F600",
                                   L"\x01\x1f\x7f",
                                   L"lone \xD800 surrogate",
                                   L""};

// A tree with every kind of key and value the format has to carry.
metaNodeH buildValueTree() {
    // The order of root's children matters, because the round trip test takes STRINGS as the first
    // child and NUMBERS as the second.
    metaNodeH root = keyNode(L"ROOT");
    metaNodeH strs = appendTo(root, keyNode(L"STRINGS"));
    for (const wchar_t* s : kStrings) appendTo(strs, stringNode(s));
    metaNodeH nums = appendTo(root, keyNode(L"NUMBERS"));
    for (double d : kDoubles) appendTo(nums, doubleNode(d));
    appendTo(nums, doubleNode(std::nan("")));
    metaNodeH raws = appendTo(root, keyNode(L"RAWS"));
    // The raw values are zero, all bits set, and a mixed pattern.
    for (uint64_t r : {uint64_t(0), ~uint64_t(0), uint64_t(0x0123456789ABCDEFull)}) appendTo(raws, rawNode(r));
    metaNodeH keys = appendTo(root, keyNode(L"KEYS"));
    for (const wchar_t* k : {L"key with spaces", L"1starts_with_digit", L"it's", L"\u00e4", L"a.b-c_D9", L"~"})
        appendTo(keys, keyNode(k));
    // Nodes with a key and a value, with neither, and a value node with children.
    metaNodeH kv = appendTo(root, doubleNode(2.5));
    cellC k(L"KV");
    api()->setKey(kv, k);
    metaNodeH ks = appendTo(root, stringNode(L"x"));
    cellC k2(L"odd key");
    api()->setKey(ks, k2);
    metaNodeH empty = nullptr;
    api()->newNode(&empty);
    appendTo(root, empty);
    metaNodeH valueWithChildren = appendTo(root, stringNode(L"parent value"));
    appendTo(valueWithChildren, keyNode(L"CHILD"));
    // LIST is appended to valueWithChildren, and the number 1 is appended to LIST.
    appendTo(appendTo(valueWithChildren, keyNode(L"LIST")), doubleNode(1));
    return root;
}

}  // namespace

// Both writers must give text that parses back into a tree equal to the original, and writing the
// parsed tree again must give the very same text.
TEST(MetaText, RoundTripKeepsShapeAndEveryValueExactly) {
    metaNodeH tree = buildValueTree();
    for (bool oneLine : {false, true}) {
        SCOPED_TRACE(oneLine ? "valueText" : "writeText");
        std::wstring text = oneLine ? valueText(tree) : writeText(tree);
        ASSERT_FALSE(text.empty());
        if (oneLine) {
            // valueText must put the whole tree on one line.
            EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
        }
        metaNodeH back = parse(text);
        ASSERT_NE(back, nullptr) << lastError();
        EXPECT_EQ(compareTrees(tree, back, 1), 0);
        EXPECT_EQ(oneLine ? valueText(back) : writeText(back), text);

        // Numbers bit for bit (compare treats -0 and 0 as equal).
        metaNodeH nums = next(firstChild(back));
        ASSERT_EQ(keyOf(nums), L"NUMBERS");
        metaNodeH n = firstChild(nums);
        // Compared by bits, so a -0.0 that came back as 0.0 fails here.
        for (double d : kDoubles) {
            double got = 0;
            ASSERT_EQ(api()->getDouble(n, &got), 0u);
            EXPECT_EQ(bitsOf(got), bitsOf(d)) << d;
            n = next(n);
        }
        double nan = 0;
        // The NaN node follows the last of kDoubles, and only its being NaN is checked.
        api()->getDouble(n, &nan);
        EXPECT_TRUE(std::isnan(nan));

        metaNodeH strs = firstChild(back);
        metaNodeH s = firstChild(strs);
        for (const wchar_t* expected : kStrings) {
            cellC got;
            ASSERT_EQ(api()->getString(s, got), 0u);
            EXPECT_EQ(got.text(), expected);
            s = next(s);
        }
        release(back);
    }
    release(tree);
}

// With alone set to 1, writeText gives only the first node and its children; with 0 it writes each
// sibling on its own line, and valueText with 0 puts the siblings on one line separated by spaces.
TEST(MetaText, SiblingsAreWrittenOnlyWhenAsked) {
    metaNodeH chain = parse(L"A { 1 } B C { D }");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(writeText(chain, 1), L"A { 1 }\n");
    EXPECT_EQ(writeText(chain, 0), L"A { 1 }\nB\nC { D }\n");
    EXPECT_EQ(valueText(chain, 0), L"A { 1 } B C { D }");
    metaNodeH back = parse(writeText(chain, 0));
    EXPECT_EQ(chainKeys(back), L"A B C");
    EXPECT_EQ(compareChains(chain, back), 0);
    release(back);
    release(chain);
}

TEST(MetaText, ValueTextParsesBackIntoTheNode) {
    metaNodeH value = doubleNode(0.1);
    // 0.1 is written with 17 significant digits, which is enough for parsing to give back the same
    // double.
    EXPECT_EQ(valueText(value), L"0.10000000000000001");
    metaNodeH back = parse(valueText(value));
    ASSERT_NE(back, nullptr);
    bool has = false;
    api()->hasKey(back, &has);
    // A bare value parses into a keyless node whose value equals the original.
    EXPECT_FALSE(has);
    int r = 99;
    api()->compareValue(value, back, 0, &r);
    EXPECT_EQ(r, 0);
    release(back);
    release(value);

    // A keyed VAL node comes back with its key and its value child.
    metaNodeH val = parse(L"VAL { \"a \\\"b\\\"\" }");
    ASSERT_NE(val, nullptr);
    metaNodeH val2 = parse(valueText(val));
    ASSERT_NE(val2, nullptr);
    EXPECT_EQ(keyOf(val2), L"VAL");
    EXPECT_EQ(compareTrees(val, val2), 0);
    release(val2);
    release(val);
}

TEST(MetaText, AppendTextGivesTheNodesOwnTextDeterministically) {
    // There are five top-level nodes: A = 5 with child B, the string s, a quoted key with the raw
    // value $FF, a keyless empty node, and K with child 1. appendText writes each node's own text
    // without its children and widens the raw value to 16 hex digits.
    metaNodeH tree = parse(L"A = 5 { B } \"s\" 'k k' = $FF ~ K { 1 }");
    ASSERT_NE(tree, nullptr);
    struct {
        const wchar_t* text;
    } expected[] = {{L"A = 5"}, {L"\"s\""}, {L"'k k' = $00000000000000FF"}, {L"~"}, {L"K"}};
    metaNodeH n = tree;
    for (const auto& e : expected) {
        // The cell starts with prefix| so that the test proves appendText adds to the text rather
        // than replacing it.
        cellC out(L"prefix|");
        ASSERT_EQ(api()->appendText(n, out), 0u);
        EXPECT_EQ(out.text(), std::wstring(L"prefix|") + e.text);
        n = next(n);
    }
    // A null handle is created; a separately made node of equal content has the same text.
    cellC fresh;
    metaNodeH five = doubleNode(5);
    cellC key(L"A");
    api()->setKey(five, key);
    ASSERT_EQ(api()->appendText(five, fresh), 0u);
    EXPECT_EQ(fresh.text(), L"A = 5");
    release(five);
    release(tree);
}

// Each bad text must make parseText answer 1 and set root to null, must put the line of the error
// into lastError, and must leave the live node count unchanged, so any nodes built before the
// error are freed.
TEST(MetaText, MalformedInputGivesNoRootAndAnErrorWithItsLine) {
    struct {
        std::wstring text;
        const char* line;
    } cases[] = {
        {L"", "line 1:"},
        {L"  \n\t\n ", "line 3:"},
        {L"A { \"abc", "line 1:"},
        {L"A {\n  B { \"x\ny\" }\n}", "line 2:"},
        {L"A {\n  B {\n    C\n  }\n", "line 5:"},
        {L"A }", "line 1:"},
        {L"A\n}\n", "line 2:"},
        {L"{ A }", "line 1:"},
        {L"A { } { }", "line 1:"},
        {L"A =", "line 1:"},
        {L"A = B", "line 1:"},
        {L"\"bad \\q escape\"", "line 1:"},
        {L"\"bad \\u12 escape\"", "line 1:"},
        {L"$123456789ABCDEF01", "line 1:"},
        {L"$", "line 1:"},
        {L"1e999", "line 1:"},
        {L"12abc", "line 1:"},
        {L"1.2.3", "line 1:"},
        {L"#foo", "line 1:"},
        {L"''", "line 1:"},
        {std::wstring(L"A\0B", 3), "line 1:"},
        {L"\x01\x02\xfe\xff PK\x03\x04 \x89PNG", "line 1:"},
        {L"A = \"ok\"\n\n\x7f", "line 3:"},
    };
    int live = liveNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.text));
        cellC text(c.text);
        // root starts non-null, so the test proves that parseText writes null on failure.
        metaNodeH root = reinterpret_cast<metaNodeH>(1);
        EXPECT_EQ(api()->parseText(text, &root), 1u);
        EXPECT_EQ(root, nullptr);
        EXPECT_NE(lastError().find(c.line), std::string::npos) << lastError();
        EXPECT_EQ(liveNodes(), live);
    }
    // A successful parse leaves lastError empty, even after the failures above.
    metaNodeH ok = parse(L"A");
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(lastError(), "");
    release(ok);
}

TEST(MetaText, NestingUpToTheLimitParsesAndDeeperGivesNull) {
    int limit = counter(TM_TEST_MAX_DEPTH);
    ASSERT_GT(limit, 100);
    // nested(d) opens d-1 N nodes around LEAF, so nested(3) is N {N {LEAF}} and LEAF sits at depth
    // 3, counting the outer N as depth 1.
    auto nested = [](int depth) {
        std::wstring s;
        for (int i = 0; i < depth - 1; ++i) s += L"N {";
        s += L"LEAF";
        for (int i = 0; i < depth - 1; ++i) s += L"}";
        return s;
    };
    metaNodeH deepest = parse(nested(limit));
    ASSERT_NE(deepest, nullptr) << lastError();
    // The writer's output for a tree at the limit must parse too.
    metaNodeH back = parse(writeText(deepest));
    ASSERT_NE(back, nullptr) << lastError();
    EXPECT_EQ(compareTrees(deepest, back), 0);
    release(back);
    release(deepest);

    int live = liveNodes();
    // One level more fails with a message about nesting, and the returned null needs no release.
    EXPECT_EQ(parse(nested(limit + 1)), nullptr);
    EXPECT_NE(lastError().find("nesting"), std::string::npos) << lastError();
    // A run of limit times 50 opening braces alone must fail too, and neither failure may leave
    // nodes alive.
    EXPECT_EQ(parse(std::wstring(size_t(limit) * 50, L'{')), nullptr);
    EXPECT_EQ(liveNodes(), live);
}

TEST(MetaText, WideTreesRoundTrip) {
    metaNodeH root = keyNode(L"LIST");
    // This builds 20000 ITEM children, each holding a string for even i and the double i * 0.5 for
    // odd i.
    for (int i = 0; i < 20000; ++i) {
        metaNodeH item = appendTo(root, keyNode(L"ITEM"));
        appendTo(item, (i % 2) ? doubleNode(i * 0.5) : stringNode(L"item " + std::to_wstring(i)));
    }
    metaNodeH back = parse(writeText(root));
    ASSERT_NE(back, nullptr) << lastError();
    int count = 0;
    // countFrom counts the chain from back's first child, so it must find all 20000 items.
    api()->countFrom(firstChild(back), &count);
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(compareTrees(root, back), 0);
    release(back);
    release(root);
}

TEST(MetaText, ParsedNodesKnowTheirLineAndMadeNodesHaveNone) {
    metaNodeH root = parse(L"A {\n  B\n  C { D }\n\n  E = \"x\"\n}\nF");
    ASSERT_NE(root, nullptr);
    metaNodeH b = firstChild(root);
    metaNodeH c = next(b);
    metaNodeH e = next(c);
    struct {
        metaNodeH node;
        uint32_t line;
    } expected[] = {{root, 1}, {b, 2}, {c, 3}, {firstChild(c), 3}, {e, 5}, {next(root), 7}};
    for (const auto& x : expected) {
        uint32_t line = 99;
        EXPECT_EQ(api()->getLocation(x.node, &line), 0u);
        EXPECT_EQ(line, x.line);
    }
    metaNodeH made = keyNode(L"M");
    uint32_t line = 99;
    api()->getLocation(made, &line);
    EXPECT_EQ(line, 0u);
    release(made);
    release(root);
}

TEST(MetaText, FilesSaveAndLoadTheSameText) {
    std::wstring dir = testsupport::scratchDir(L"teskmetaapi");
    std::wstring path = dir + L"\\tree.meta";
    metaNodeH tree = buildValueTree();
    cellC p(path);
    int result = -1;
    // Success shows twice: the call answers 0 and result becomes 1.
    ASSERT_EQ(api()->saveFile(tree, p, 1, 0, &result), 0u);
    EXPECT_EQ(result, 1);

    metaNodeH loaded = nullptr;
    ASSERT_EQ(api()->loadFile(p, &loaded), 0u) << lastError();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(compareTrees(tree, loaded), 0);
    EXPECT_EQ(writeText(loaded), writeText(tree));
    uint64_t id = 0;
    api()->getId(loaded, &id);
    // The loaded root gets an id other than 0.
    EXPECT_NE(id, 0u);

    // The file holds the written text as UTF-8.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char buffer[65536];
    DWORD got = 0;
    // A single ReadFile reads up to 65536 bytes, which must equal the written text as converted by
    // testsupport::narrow.
    ReadFile(f, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(buffer, got), testsupport::narrow(writeText(tree)));

    // A failed save reports 0 and keeps nothing; a missing or binary file loads nothing.
    cellC bad(dir + L"\\no such dir\\tree.meta");
    result = -1;
    // The directory does not exist, so the save answers 1 and sets result to 0.
    EXPECT_EQ(api()->saveFile(tree, bad, 1, 0, &result), 1u);
    EXPECT_EQ(result, 0);
    metaNodeH none = nullptr;
    EXPECT_EQ(api()->loadFile(bad, &none), 1u);
    EXPECT_EQ(none, nullptr);
    // loadFile of the same missing path fails with an error saying the file cannot be opened.
    EXPECT_NE(lastError().find("cannot be opened"), std::string::npos) << lastError();

    std::wstring binPath = dir + L"\\binary.meta";
    HANDLE w = CreateFileW(binPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    // A fixed byte sequence that is not meta text; loading it must fail with a non-empty error.
    const unsigned char garbage[] = {0x4D, 0x5A, 0x90, 0x00, 0x03, 0xFF, 0xFE, 0xC3, 0x28, 0x00, 0x7B};
    DWORD put = 0;
    WriteFile(w, garbage, sizeof garbage, &put, nullptr);
    CloseHandle(w);
    cellC bin(binPath);
    EXPECT_EQ(api()->loadFile(bin, &none), 1u);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(lastError().empty());

    release(loaded);
    release(tree);
}

// Each example file must load, its root chain must carry the listed keys, its first root must have
// children, and the whole chain, written with its siblings, must parse back into an equal chain.
TEST(MetaText, SampleTreesParse) {
    struct {
        const wchar_t* file;
        const wchar_t* rootKeys;
    } samples[] = {{L"bracket.meta", L"PART"}, {L"options.meta", L"OPTPAGE OPTPAGE"}};
    for (const auto& s : samples) {
        SCOPED_TRACE(testsupport::narrow(s.file));
        cellC path(examplePath(s.file));
        metaNodeH root = nullptr;
        ASSERT_EQ(api()->loadFile(path, &root), 0u) << lastError();
        EXPECT_EQ(chainKeys(root), s.rootKeys);
        EXPECT_NE(firstChild(root), nullptr);
        metaNodeH back = parse(writeText(root, 0));
        ASSERT_NE(back, nullptr) << lastError();
        EXPECT_EQ(compareChains(root, back), 0);
        release(back);
        release(root);
    }
}
