// blockArrayT and pageMemC: growth by whole blocks with a table of one
// pointer per block, resizing that keeps blocks, element addresses that stay
// while the array grows, inserting, erasing and appending, copies, the life
// of every slot from its block's allocation to clear or destruction, and
// growth whose memory cannot be had (the table or a block), which must leave
// the array usable and unchanged.
#include "blockArray.h"

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mzComNativeType.h"
#include "mzComString.h"

namespace {

// The C heap, with failures on request and a count of what is held.
struct testMemoryS {
    static inline bool failAllocate = false;
    static inline bool failReallocate = false;
    static inline int held = 0;  // allocations not given back

    static void* allocate(std::size_t bytes) noexcept {
        if (failAllocate) return nullptr;
        ++held;
        return std::malloc(bytes);
    }
    static void* reallocate(void* memory, std::size_t bytes) noexcept {
        if (failReallocate) return nullptr;
        if (!memory) ++held;
        return std::realloc(memory, bytes);
    }
    static void release(void* memory) noexcept {
        if (memory) --held;
        std::free(memory);
    }
};

// An element that counts its living objects; its default construction can
// be made to fail after a number of successes.
struct countedS {
    static inline int constructionsLeft = -1;  // -1: never fails
    static inline int alive = 0;
    int value = 7;
    countedS() {
        if (constructionsLeft == 0) throw std::bad_alloc();
        if (constructionsLeft > 0) --constructionsLeft;
        ++alive;
    }
    explicit countedS(int v) : value(v) { ++alive; }
    countedS(const countedS& other) : value(other.value) { ++alive; }
    countedS& operator=(const countedS&) = default;
    ~countedS() { --alive; }
};

std::vector<int> valuesOf(const blockArrayT<int, 4>& a) {
    std::vector<int> out;
    for (uint64_t i = 0; i < a.size(); ++i) out.push_back(a[i]);
    return out;
}

template <class A>
std::string textsOf(const A& a, uint64_t n) {
    std::string out;
    for (uint64_t i = 0; i < n; ++i) out += (i ? " " : "") + a[i].toStdString();
    return out;
}

}  // namespace

TEST(BlockArray, ResizeKeepsBlocksAndLeavesOneSpareSlot) {
    struct caseS {
        uint64_t n;
        uint64_t blocks;
    };
    const caseS cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {17, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        blockArrayT<int*, 8> a;
        a.resize(c.n);
        EXPECT_EQ(a.size(), c.n);
        EXPECT_EQ(a.blockCount(), c.blocks);
        EXPECT_EQ(a.tableBytes(), c.blocks * sizeof(void*));
    }
    blockArrayT<int*, 8> a;
    a.resize(8);
    int value = 5;
    a.pushBack(&value);  // slot 8 lies in the second block: no growth
    EXPECT_EQ(a.blockCount(), 2u);
    EXPECT_EQ(a.size(), 9u);
    EXPECT_EQ(a[8], &value);
    a.resize(0);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.blockCount(), 2u);
    // A slot handed out again holds what was left there.
    EXPECT_EQ(a.emplaceBack(), &a[0]);
}

TEST(BlockArray, StringsGrowOneBlockAtATimeAndNeverMove) {
    blockArrayT<mzComStringC, 8> names;
    std::vector<uint64_t> tableSizes;
    const mzComStringC* first = nullptr;
    for (int i = 0; i < 9; ++i) {
        uint64_t blocks = names.blockCount();
        names.pushBack(mzComStringC::number(i));
        if (names.blockCount() != blocks) tableSizes.push_back(names.tableBytes());
        if (i == 0) first = &names[0];
    }
    EXPECT_EQ(names.blockCount(), 2u);
    EXPECT_EQ(tableSizes, (std::vector<uint64_t>{8, 16}));
    EXPECT_EQ(first, &names[0]);
    EXPECT_EQ(names[8].toStdString(), "8");
    // Slots not yet used hold empty strings.
    EXPECT_EQ(names.emplaceBack()->toStdString(), "");

    blockArrayT<mzComStringC, 8> copy(names);
    copy[0] = mzComStringC("changed");
    EXPECT_EQ(names[0].toStdString(), "0");
    EXPECT_EQ(copy.size(), names.size());
    EXPECT_EQ(copy[8].toStdString(), "8");
    names.clear();
    EXPECT_EQ(names.blockCount(), 0u);
    EXPECT_EQ(names.tableBytes(), 0u);
    EXPECT_EQ(copy[8].toStdString(), "8");
}

TEST(BlockArray, ElementsKeepTheirAddressWhateverMakesTheArrayGrow) {
    struct caseS {
        const char* how;
        std::function<void(blockArrayT<mzComStringC, 4>&)> grow;
    };
    const caseS cases[] = {
        {"pushBack", [](auto& a) { for (int i = 0; i < 30; ++i) a.pushBack(mzComStringC("new")); }},
        {"emplaceBack", [](auto& a) { for (int i = 0; i < 30; ++i) a.emplaceBack(); }},
        {"resize", [](auto& a) { a.resize(a.size() + 30); }},
        {"append of itself", [](auto& a) { for (int i = 0; i < 3; ++i) a.append(a); }},
        {"insert at the front", [](auto& a) { for (int i = 0; i < 30; ++i) a.insert(0, mzComStringC("new")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        blockArrayT<mzComStringC, 4> a;
        std::vector<const mzComStringC*> slots;
        for (int i = 0; i < 6; ++i) slots.push_back(&(*a.emplaceBack() = mzComStringC::number(i)));
        c.grow(a);
        EXPECT_GE(a.blockCount(), 9u);
        for (uint64_t i = 0; i < slots.size(); ++i) EXPECT_EQ(&a[i], slots[i]) << i;
    }

    // The list of picked points hands out references that outlive growth.
    pageMemC<vectorC3d<double>> points;
    vectorC3d<double>& first = points.append();
    first.x = 4;
    for (int i = 0; i < 40; ++i) points.append(vectorC3d<double>{double(i), 1, 2});
    EXPECT_EQ(&points[0], &first);
    EXPECT_EQ(points[0].x, 4);
    EXPECT_EQ(points[40].x, 39);
}

TEST(BlockArrayInsert, InsertMovesTheLaterElementsUpAcrossBlocks) {
    struct caseS {
        uint64_t index;
        std::vector<int> after;
    };
    // Four elements per block: 0 1 2 3 | 4, so inserts cross the boundary.
    const caseS cases[] = {
        {0, {9, 0, 1, 2, 3, 4}},
        {3, {0, 1, 2, 9, 3, 4}},
        {4, {0, 1, 2, 3, 9, 4}},
        {5, {0, 1, 2, 3, 4, 9}},   // at the count: appended
        {99, {0, 1, 2, 3, 4, 9}},  // past it: appended
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        blockArrayT<int, 4> a;
        for (int i = 0; i < 5; ++i) a.pushBack(i);
        a.insert(c.index, 9);
        EXPECT_EQ(valuesOf(a), c.after);
        EXPECT_EQ(a.back(), c.after.back());
    }

    // An element of the array itself can be inserted in front of itself.
    blockArrayT<int, 4> a;
    for (int i = 0; i < 4; ++i) a.pushBack(i);
    a.insert(0, a[3]);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{3, 0, 1, 2, 3}));
    blockArrayT<int, 4> empty;
    empty.insert(0, 5);
    EXPECT_EQ(valuesOf(empty), (std::vector<int>{5}));
}

TEST(BlockArrayInsert, RemoveAtHandsOutTheElementAndRefusesAnIndexPastTheCount) {
    blockArrayT<int, 4> a;
    for (int i = 0; i < 6; ++i) a.pushBack(i * 10);
    int out = -1;
    EXPECT_TRUE(a.removeAt(1, out));
    EXPECT_EQ(out, 10);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 20, 30, 40, 50}));
    out = -1;
    EXPECT_FALSE(a.removeAt(5, out));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a.back(), 50);

    // An insert that needs a block it cannot get leaves the array as it was.
    {
        blockArrayT<int, 2, testMemoryS> full;
        full.pushBack(1);
        full.pushBack(2);
        testMemoryS::failAllocate = testMemoryS::failReallocate = true;
        EXPECT_THROW(full.insert(0, 7), std::bad_alloc);
        testMemoryS::failAllocate = testMemoryS::failReallocate = false;
        ASSERT_EQ(full.size(), 2u);
        EXPECT_EQ(full[0], 1);
        EXPECT_EQ(full[1], 2);
    }
    EXPECT_EQ(testMemoryS::held, 0);
}

TEST(BlockArrayEdits, EraseShiftsTheLaterElementsAndRefusesAnIndexPastTheCount) {
    struct caseS {
        uint64_t index;
        bool erased;
        const char* counted;   // the elements counted afterwards
        const char* lastSlot;  // what slot 2 holds afterwards
    };
    const caseS cases[] = {
        {0, true, "B C", "C"},
        {1, true, "A C", "C"},
        {2, true, "A B", "C"},
        {3, false, "A B C", "C"},
        {uint64_t(-1), false, "A B C", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        blockArrayT<mzComStringC, 8> lines;
        for (const char* name : {"A", "B", "C"}) lines.pushBack(mzComStringC(name));
        EXPECT_EQ(lines.erase(c.index), c.erased);
        EXPECT_EQ(lines.size(), c.erased ? 2u : 3u);
        EXPECT_EQ(textsOf(lines, lines.size()), c.counted);
        // The slot given up keeps its value, no longer counted.
        EXPECT_EQ(lines[2].toStdString(), c.lastSlot);
    }
    blockArrayT<mzComStringC, 8> empty;
    EXPECT_FALSE(empty.erase(0));
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.blockCount(), 0u);
}

TEST(BlockArrayEdits, AppendPushesTheOthersElementsInOrderAlsoFromItself) {
    int values[10];
    blockArrayT<int*, 8> a, b;
    for (int i = 0; i < 5; ++i) a.pushBack(&values[i]);
    for (int i = 5; i < 10; ++i) b.pushBack(&values[i]);
    a.append(b);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a.blockCount(), 2u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[uint64_t(i)], &values[i]) << i;
    EXPECT_EQ(b.size(), 5u);

    // Appending itself doubles the elements present at the call, once.
    a.append(a);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a.blockCount(), 3u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a[uint64_t(i)], &values[i % 10]) << i;
    blockArrayT<int*, 8> none;
    a.append(none);
    EXPECT_EQ(a.size(), 20u);
}

TEST(BlockArrayLifetime, EverySlotLivesFromItsBlockToClearOrDestruction) {
    countedS::alive = 0;
    {
        blockArrayT<countedS, 8, testMemoryS> a;
        for (int i = 0; i < 9; ++i) a.pushBack(countedS(i));
        EXPECT_EQ(countedS::alive, 16) << "two whole blocks";
        a.resize(0);
        EXPECT_EQ(countedS::alive, 16) << "setting the count back ends nothing";
        EXPECT_EQ(a[8].value, 8);

        a.clear();
        EXPECT_EQ(countedS::alive, 0);
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.blockCount(), 0u);
        EXPECT_EQ(a.tableBytes(), 0u);
        EXPECT_EQ(testMemoryS::held, 0);
        // A cleared array grows again from nothing, with fresh slots.
        a.emplaceBack();
        EXPECT_EQ(a[0].value, 7);
        EXPECT_EQ(a.tableBytes(), sizeof(void*));
        EXPECT_EQ(countedS::alive, 8);

        pageMemC<countedS> pages;
        pages.append(countedS(1));
        EXPECT_EQ(countedS::alive, 16);
        pages.clear();
        EXPECT_EQ(countedS::alive, 8);
        pages.append();
        EXPECT_EQ(countedS::alive, 16);
    }
    EXPECT_EQ(countedS::alive, 0) << "the destructor ends every slot";
    EXPECT_EQ(testMemoryS::held, 0);
}

TEST(BlockArrayLifetime, CopiesAreIndependentAndAssignmentEndsTheOldBlocks) {
    countedS::alive = 0;
    {
        blockArrayT<countedS, 4> source;
        for (int i = 0; i < 5; ++i) source.pushBack(countedS(i));
        blockArrayT<countedS, 4> target;
        for (int i = 0; i < 13; ++i) target.pushBack(countedS(100));
        ASSERT_EQ(countedS::alive, 8 + 16);

        target = source;
        EXPECT_EQ(countedS::alive, 8 + 8) << "the target's four old blocks ended";
        EXPECT_EQ(target.size(), 5u);
        EXPECT_EQ(target.blockCount(), 2u);
        target[0].value = -1;
        EXPECT_EQ(source[0].value, 0);
        EXPECT_EQ(target[4].value, 4);
        const blockArrayT<countedS, 4>& self = target;
        target = self;
        EXPECT_EQ(target.size(), 5u);
        EXPECT_EQ(target[0].value, -1);
    }
    EXPECT_EQ(countedS::alive, 0);

    // The picked points are copied by the strategies that walk them: a copy
    // holds the counted points only and changes apart from its source.
    pageMemC<vectorC3d<double>> points;
    for (int i = 0; i < 10; ++i) points.append(vectorC3d<double>{double(i), 0, 0});
    points.setCount(9);
    const pageMemC<vectorC3d<double>> copy = points;
    points[0].x = 50;
    ASSERT_EQ(copy.count(), 9u);
    EXPECT_EQ(copy.blockCount(), 2u);
    EXPECT_EQ(copy[0].x, 0);
    EXPECT_EQ(copy[8].x, 8);
}

TEST(BlockArrayMemory, GrowthWithoutMemoryLeavesTheArrayAsItWas) {
    {
        blockArrayT<int*, 8, testMemoryS> a;
        int v = 1;
        // No table: the first push fails and the array stays empty.
        testMemoryS::failReallocate = true;
        EXPECT_THROW(a.pushBack(&v), std::bad_alloc);
        testMemoryS::failReallocate = false;
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.blockCount(), 0u);
        EXPECT_EQ(a.tableBytes(), 0u);
        EXPECT_EQ(testMemoryS::held, 0);

        for (int i = 0; i < 8; ++i) a.pushBack(&v);
        // No block: the ninth push fails; the first block and its elements stay.
        testMemoryS::failAllocate = true;
        EXPECT_THROW(a.pushBack(nullptr), std::bad_alloc);
        EXPECT_THROW(a.resize(20), std::bad_alloc);
        EXPECT_THROW(a.emplaceBack(), std::bad_alloc);
        testMemoryS::failAllocate = false;
        EXPECT_EQ(a.size(), 8u);
        EXPECT_EQ(a.blockCount(), 1u);
        EXPECT_EQ(a.tableBytes(), 8u);
        EXPECT_EQ(a[7], &v);
        // Memory back: the array grows as if nothing had happened.
        a.pushBack(nullptr);
        EXPECT_EQ(a.size(), 9u);
        EXPECT_EQ(a.blockCount(), 2u);
        EXPECT_EQ(a.tableBytes(), 16u);
        EXPECT_EQ(a[0], &v);
        EXPECT_EQ(a[8], nullptr);
    }
    EXPECT_EQ(testMemoryS::held, 0);

    // A table obtained for a block that could not be had is given back by
    // freeTable (or by the destructor).
    {
        blockArrayT<int*, 8, testMemoryS> a;
        testMemoryS::failAllocate = true;
        EXPECT_THROW(a.addBlock(), std::bad_alloc);
        testMemoryS::failAllocate = false;
        EXPECT_EQ(testMemoryS::held, 1);
        a.freeTable();
        EXPECT_EQ(testMemoryS::held, 0);
        EXPECT_EQ(a.blockCount(), 0u);
        a.pushBack(nullptr);
        EXPECT_EQ(a.size(), 1u);
    }
    EXPECT_EQ(testMemoryS::held, 0);
}

TEST(BlockArrayMemory, AnElementThatCannotBeBuiltUndoesItsBlock) {
    countedS::alive = 0;
    {
        blockArrayT<countedS, 8, testMemoryS> a;
        a.pushBack(countedS());
        EXPECT_EQ(countedS::alive, 8);
        // The second block fails at its fourth element: the three built go
        // again and the block's memory is given back.
        while (a.size() < 8) a.emplaceBack();
        countedS::constructionsLeft = 3;
        EXPECT_THROW(a.emplaceBack(), std::bad_alloc);
        countedS::constructionsLeft = -1;
        EXPECT_EQ(countedS::alive, 8);
        EXPECT_EQ(a.size(), 8u);
        EXPECT_EQ(a.blockCount(), 1u);
        EXPECT_EQ(a[0].value, 7);
        EXPECT_EQ(testMemoryS::held, 2);  // the table and one block
        a.emplaceBack();
        EXPECT_EQ(countedS::alive, 16);
    }
    EXPECT_EQ(countedS::alive, 0);
    EXPECT_EQ(testMemoryS::held, 0);
}

TEST(PageMem, PointsGrowPastOneBlockAndCloseUpWhenOneGoes) {
    pageMemC<vectorC3d<double>> points;
    for (int i = 0; i < 11; ++i) points.append(vectorC3d<double>{double(i), 0, 0});
    points.removeAt(3);
    points.removeAt(10);  // past the count: nothing
    ASSERT_EQ(points.count(), 10u);
    for (uint64_t i = 0; i < points.count(); ++i) EXPECT_EQ(points[i].x, double(i < 3 ? i : i + 1)) << i;
    points.setCount(50);
    EXPECT_EQ(points.count(), 10u) << "a larger count is ignored";
    EXPECT_EQ(points.blockCount(), 2u);
    points.setCount(0);
    EXPECT_EQ(points.blockCount(), 2u) << "the pages stay";
    EXPECT_EQ(points.append().x, 0) << "a new element starts as the zero point";
}

TEST(PageMem, ViewsFillPagesOfEight) {
    pageMemC<mzComStringC> pages;
    EXPECT_EQ(pages.blockCount(), 0u);
    EXPECT_EQ(pages.tableBytes(), 0u);
    std::vector<uint64_t> grownAt;  // the counts at which a page was added
    for (int i = 0; i < 17; ++i) {
        uint64_t before = pages.blockCount();
        pages.append(mzComStringC::number(i));
        if (pages.blockCount() != before) grownAt.push_back(pages.size());
    }
    EXPECT_EQ(grownAt, (std::vector<uint64_t>{1, 9, 17})) << "the ninth opens page 1";
    EXPECT_EQ(pages.size(), 17u);
    EXPECT_EQ(pages.blockCount(), 3u);
    EXPECT_EQ(pages.tableBytes(), 3u * sizeof(void*));
    // Element i is slot i % 8 of page i / 8.
    for (uint64_t i = 0; i < 17; ++i) EXPECT_EQ(&pages[i], &pages[i - i % 8] + i % 8) << i;
    EXPECT_EQ(pages[16].toStdString(), "16");
    EXPECT_EQ(pages[17].toStdString(), "") << "the rest of a page holds empty elements";
    pages.clear();
    EXPECT_EQ(pages.size(), 0u);
    EXPECT_EQ(pages.blockCount(), 0u);
}
