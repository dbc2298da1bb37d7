// The library's exports and the slot numbers of its interface table.
#include <functional>

#include "metaTestSupport.h"
#include "vtableSlot.h"

using namespace metatest;
using testsupport::vtableSlot;

// Checks that the library and its table load, that a second call of the getIMetaTreeApi export
// hands back the same pointer api() cached, that QueryInterface for mzIUnknown yields the table
// itself with result 0, and that every test export is present.
TEST(MetaInterface, ExportsTheTableAndTheTestCounters) {
    ASSERT_NE(library(), nullptr);
    ASSERT_NE(api(), nullptr);
    IMetaTreeApi* again = nullptr;
    // The export is bound here by hand instead of through api(), so the comparison below catches
    // an export that builds a fresh table on each call.
    auto fn = reinterpret_cast<getIMetaTreeApiF>(reinterpret_cast<void*>(GetProcAddress(library(), "getIMetaTreeApi")));
    ASSERT_NE(fn, nullptr);
    fn(&again);
    EXPECT_EQ(again, api());
    mzIUnknown* cell = nullptr;
    EXPECT_EQ(api()->QueryInterface(mzIIDS("mzIUnknown"), &cell), 0u);
    EXPECT_EQ(cell, static_cast<mzIUnknown*>(api()));
    // counter() answers -1 when an export is missing, so a value of at least 0 proves the export
    // exists.
    for (const char* name : {TM_TEST_LIVE_NODES, TM_TEST_COPY_CALLS, TM_TEST_NEXT_CALLS, TM_TEST_MAX_DEPTH})
        EXPECT_GE(counter(name), 0) << name;
    EXPECT_NE(GetProcAddress(library(), TM_TEST_LAST_ERROR), nullptr);

    // chainKeys calls next once per node, and the last call returns null, so A B C costs exactly
    // three getNext calls; the hasKey and getKey calls in keyOf do not move this counter.
    int nextCalls = counter(TM_TEST_NEXT_CALLS);
    metaNodeH chain = parse(L"A B C");
    EXPECT_EQ(chainKeys(chain), L"A B C");  // three getNext calls
    EXPECT_EQ(counter(TM_TEST_NEXT_CALLS), nextCalls + 3);
    release(chain);
}

// The benchmark counts the table's calls per member: each operation counts
// once, also those that forward to another (setInt to setDouble, newIntNode
// to newDoubleNode, insertAfter to the shared link) or only fail.
TEST(MetaInterface, EachOperationCountsAsOneInterfaceCall) {
    const char* const kCalls = "tmTestInterfaceCallCount";
    // A has the children B C D, and b and c are its first two; pattern and e are free key nodes
    // owned by the test.
    metaNodeH tree = parse(L"A { B C D }");
    metaNodeH b = firstChild(tree);
    metaNodeH c = next(b);
    metaNodeH pattern = keyNode(L"D");
    metaNodeH e = keyNode(L"E");
    // Nodes from newIntNode belong to no tree, so they are gathered here and released at the end.
    std::vector<metaNodeH> made;
    metaNodeH out = nullptr;
    uint32_t stampValue = 0;
    double number = 0.0;
    // Each case pairs a label, printed when its count is wrong, with a call that captures the
    // locals by reference.
    struct caseS {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"getNext", [&] { api()->getNext(b, &out); }},
        {"getFirstChild", [&] { api()->getFirstChild(tree, &out); }},
        {"getLastChild", [&] { api()->getLastChild(tree, &out); }},
        {"getParent", [&] { api()->getParent(b, &out); }},
        {"getPrevious", [&] { api()->getPrevious(c, &out); }},
        {"query", [&] { api()->query(pattern, b, 1, &out); }},
        {"getDouble of a key node (fails)", [&] { api()->getDouble(b, &number); }},
        {"setInt", [&] { api()->setInt(c, 3); }},
        {"newIntNode", [&] {
             api()->newIntNode(1, &out);
             made.push_back(out);
         }},
        {"insertAfter", [&] { api()->insertAfter(e, c); }},
        {"getStamp", [&] { api()->getStamp(&stampValue); }},
        {"AddRef", [&] { api()->AddRef(); }},
    };
    // Cases run in array order, and each must raise the call counter by exactly one; insertAfter
    // runs after the reads, so it does not change what getNext or query see.
    for (const caseS& one : cases) {
        int before = counter(kCalls);
        one.call();
        EXPECT_EQ(counter(kCalls) - before, 1) << one.name;
    }
    // e now sits between C and D, which shows that insertAfter really linked it and did not only
    // count.
    EXPECT_EQ(chainKeys(b), L"B C E D");
    // e is not released on its own because it is now linked into tree.
    for (metaNodeH n : made) release(n);
    release(pattern);
    release(tree);
    // The export is bound after the tree work; if it is missing, the assertion stops the test
    // before the pointer is called.
    auto layout = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(library(), "tmTestNodeLayout")));
    ASSERT_NE(layout, nullptr);
    EXPECT_STREQ(layout(), "packed");
}

// vtableSlot gives a member's index in IMetaTreeApi's virtual table, so reordering the declared
// members, or adding one before another, shifts these numbers and fails the matching entry.
TEST(MetaInterface, SlotNumbersAreThoseOfTheTable) {
    struct {
        int slot;
        int expected;
    } slots[] = {
        {vtableSlot(&IMetaTreeApi::QueryInterface), 0}, {vtableSlot(&IMetaTreeApi::Release), 2},
        {vtableSlot(&IMetaTreeApi::getStamp), 3},       {vtableSlot(&IMetaTreeApi::loadFile), 7},
        {vtableSlot(&IMetaTreeApi::unused8), 8},        {vtableSlot(&IMetaTreeApi::parseText), 9},
        {vtableSlot(&IMetaTreeApi::saveFile), 11},      {vtableSlot(&IMetaTreeApi::valueText), 12},
        {vtableSlot(&IMetaTreeApi::writeText), 13},     {vtableSlot(&IMetaTreeApi::appendText), 14},
        {vtableSlot(&IMetaTreeApi::copySingle), 17},    {vtableSlot(&IMetaTreeApi::newKeyNode), 18},
        {vtableSlot(&IMetaTreeApi::newIntNode), 19},    {vtableSlot(&IMetaTreeApi::newNode), 22},
        {vtableSlot(&IMetaTreeApi::release), 23},       {vtableSlot(&IMetaTreeApi::hasKey), 24},
        {vtableSlot(&IMetaTreeApi::getDouble), 29},     {vtableSlot(&IMetaTreeApi::getLocation), 31},
        {vtableSlot(&IMetaTreeApi::setKey), 32},        {vtableSlot(&IMetaTreeApi::setString), 35},
        {vtableSlot(&IMetaTreeApi::copyValue), 37},     {vtableSlot(&IMetaTreeApi::query), 38},
        {vtableSlot(&IMetaTreeApi::compareValue), 39},  {vtableSlot(&IMetaTreeApi::getId), 42},
        {vtableSlot(&IMetaTreeApi::copy), 45},          {vtableSlot(&IMetaTreeApi::copyAlt), 46},
        {vtableSlot(&IMetaTreeApi::getParent), 47},     {vtableSlot(&IMetaTreeApi::getNext), 49},
        {vtableSlot(&IMetaTreeApi::getLastChild), 52},  {vtableSlot(&IMetaTreeApi::compare), 54},
        {vtableSlot(&IMetaTreeApi::detach), 55},        {vtableSlot(&IMetaTreeApi::countFrom), 57},
        {vtableSlot(&IMetaTreeApi::clear), 59},         {vtableSlot(&IMetaTreeApi::insertFirst), 60},
        {vtableSlot(&IMetaTreeApi::insertBefore), 63},  {vtableSlot(&IMetaTreeApi::append), 64},
        {vtableSlot(&IMetaTreeApi::newKeyNodeA), 65},   {vtableSlot(&IMetaTreeApi::nth), 66},
        {vtableSlot(&IMetaTreeApi::newChildAt), 67},    {vtableSlot(&IMetaTreeApi::unused72), 72},
        {vtableSlot(&IMetaTreeApi::hasRaw), 73},        {vtableSlot(&IMetaTreeApi::getVariant), 74},
        {vtableSlot(&IMetaTreeApi::setRaw), 75},        {vtableSlot(&IMetaTreeApi::getNodeNumber), 76},
        {vtableSlot(&IMetaTreeApi::compareAlt), 77},
    };
    // A failure prints only the two numbers, so a wrong entry is found by its expected slot.
    for (const auto& s : slots) EXPECT_EQ(s.slot, s.expected);
}

// Each unusedN member, called with no arguments, must answer 1, the same result the other tests
// expect from parseText, loadFile and query when they fail.
TEST(MetaInterface, OperationsWithoutCallersFail) {
    IMetaTreeApi* t = api();
    unsigned results[] = {t->unused4(),  t->unused5(),  t->unused6(),  t->unused8(),  t->unused10(), t->unused15(),
                          t->unused16(), t->unused30(), t->unused36(), t->unused40(), t->unused41(), t->unused43(),
                          t->unused44(), t->unused48(), t->unused53(), t->unused56(), t->unused58(), t->unused68(),
                          t->unused69(), t->unused70(), t->unused71(), t->unused72()};
    for (unsigned r : results) EXPECT_EQ(r, 1u);
}
