// blockArrayT: growth by whole blocks with a table of one pointer per
// block, resizing that keeps blocks, stable element addresses and copies.
#include <gtest/gtest.h>

#include <vector>

#include "blockArray.h"
#include "mzComString.h"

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
