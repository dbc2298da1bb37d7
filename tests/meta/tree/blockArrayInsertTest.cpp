// blockArrayT: inserting at an index, the last element, and removing an
// element into an out value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "blockArray.h"

namespace {

std::vector<int> valuesOf(const blockArrayT<int, 4>& a) {
    std::vector<int> out;
    for (uint64_t i = 0; i < a.size(); ++i) out.push_back(a[i]);
    return out;
}

// The C heap with allocation failures on request.
struct failingMemoryS {
    static inline bool fail = false;
    static void* allocate(std::size_t bytes) noexcept { return fail ? nullptr : std::malloc(bytes); }
    static void* reallocate(void* memory, std::size_t bytes) noexcept {
        return fail ? nullptr : std::realloc(memory, bytes);
    }
    static void release(void* memory) noexcept { std::free(memory); }
};

}  // namespace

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
    blockArrayT<int, 2, failingMemoryS> full;
    full.pushBack(1);
    full.pushBack(2);
    failingMemoryS::fail = true;
    EXPECT_THROW(full.insert(0, 7), std::bad_alloc);
    failingMemoryS::fail = false;
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0], 1);
    EXPECT_EQ(full[1], 2);
}
