// blockArrayT: erasing and appending, and growth whose memory cannot be had
// (the table or a block), which must leave the array usable and unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "blockArray.h"
#include "metaObject.h"
#include "metaTestHelpers.h"

using metatest::keyOf;
using metatest::parsed;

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

// An element whose default construction fails after a number of successes.
struct fragileS {
    static inline int constructionsLeft = -1;  // -1: never fails
    static inline int alive = 0;
    int value = 7;
    fragileS() {
        if (constructionsLeft == 0) throw std::bad_alloc();
        if (constructionsLeft > 0) --constructionsLeft;
        ++alive;
    }
    fragileS(const fragileS& other) : value(other.value) { ++alive; }
    fragileS& operator=(const fragileS&) = default;
    ~fragileS() { --alive; }
};

std::string keysOf(const blockArrayT<metaObjectC, 8>& views, uint64_t n) {
    std::string out;
    for (uint64_t i = 0; i < n; ++i) out += (i ? " " : "") + keyOf(views[i].getTreePtr());
    return out;
}

}  // namespace

TEST(BlockArrayEdits, EraseShiftsTheLaterElementsAndRefusesAnIndexPastTheCount) {
    metaObjectC tree = parsed("LINES { A B C }");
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
        blockArrayT<metaObjectC, 8> lines;
        for (int i = 0; i < 3; ++i) lines.pushBack(metaObjectC(tree.getChildAt(i), 0));
        EXPECT_EQ(lines.erase(c.index), c.erased);
        EXPECT_EQ(lines.size(), c.erased ? 2u : 3u);
        EXPECT_EQ(keysOf(lines, lines.size()), c.counted);
        // The slot given up keeps its view, no longer counted.
        EXPECT_EQ(keyOf(lines[2].getTreePtr()), c.lastSlot);
    }
    blockArrayT<metaObjectC, 8> empty;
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
    {
        blockArrayT<fragileS, 8, testMemoryS> a;
        a.pushBack(fragileS());
        EXPECT_EQ(fragileS::alive, 8);
        // The second block fails at its fourth element: the three built go
        // again and the block's memory is given back.
        while (a.size() < 8) a.emplaceBack();
        fragileS::constructionsLeft = 3;
        EXPECT_THROW(a.emplaceBack(), std::bad_alloc);
        fragileS::constructionsLeft = -1;
        EXPECT_EQ(fragileS::alive, 8);
        EXPECT_EQ(a.size(), 8u);
        EXPECT_EQ(a.blockCount(), 1u);
        EXPECT_EQ(a[0].value, 7);
        EXPECT_EQ(testMemoryS::held, 2);  // the table and one block
        a.emplaceBack();
        EXPECT_EQ(fragileS::alive, 16);
    }
    EXPECT_EQ(fragileS::alive, 0);
    EXPECT_EQ(testMemoryS::held, 0);
}
