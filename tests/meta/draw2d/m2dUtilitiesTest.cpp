// The small utilities of the 2D unit: the counted lock release and the
// blocked list of node views.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "m2dShapes.h"
#include "metaTestHelpers.h"

using metatest::parsed;

namespace {

// A thread that waits for the lock, and once in, says so and leaves it.
class contenderC {
public:
    explicit contenderC(lazyCriticalSectionC& lock) : entered_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this, &lock] {
            lock.enter();
            SetEvent(entered_);
            lock.leave();
        });
    }
    ~contenderC() {
        // A thread still waiting means the lock was never left: a failed case
        // must not hang on it.
        if (!gotIn(0)) {
            thread_.detach();
            return;
        }
        thread_.join();
        CloseHandle(entered_);
    }
    bool gotIn(DWORD timeoutMs) { return WaitForSingleObject(entered_, timeoutMs) == WAIT_OBJECT_0; }

private:
    HANDLE entered_;
    std::thread thread_;
};

}  // namespace

TEST(M2dUtilities, ACountedReleaseLeavesTheLockWithTheLastHoldOnly) {
    // Entered once and held twice through the count, as a scoped hold that
    // was taken again counts it.
    lazyCriticalSectionC lock;
    lock.enter();
    int count = 2;
    {
        contenderC other(lock);
        releaseCountedLock(lock, count);
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(other.gotIn(150)) << "the first of two releases left the lock";
        releaseCountedLock(lock, count);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(other.gotIn(5000)) << "the last release kept the lock";
    }

    // Nothing held through the count: a hold taken elsewhere survives, and
    // the count does not go below 0.
    for (int none : {0, -1}) {
        SCOPED_TRACE(none);
        lock.enter();
        count = none;
        releaseCountedLock(lock, count);
        EXPECT_EQ(count, none);
        contenderC other(lock);
        EXPECT_FALSE(other.gotIn(150)) << "a release without a hold left the lock";
        lock.leave();
        EXPECT_TRUE(other.gotIn(5000));
    }
}

TEST(M2dUtilities, ACopiedNodeViewListSharesSharedNodesAndCopiesOwnedOnes) {
    metaObjectC tree = parsed("FIGURE { LINE { } ARC { } CIRCLE { } }");
    m2dNodeViewListT empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(m2dNodeViewListT(empty).size(), 0u);

    const int before = metatest::liveNodes();
    {
        // More views than one block holds: shared views of the three children
        // in turn, and one view owning a node of its own.
        m2dNodeViewListT list;
        std::vector<metaTreePtrT> children;
        for (metaTreePtrT c = tree.getTreePtr().getFirstChild(); c; c = c.getNext()) children.push_back(c);
        ASSERT_EQ(children.size(), 3u);
        for (int i = 0; i < 19; ++i) list.pushBack(metaObjectC(children[size_t(i % 3)], 0));
        list.pushBack(metaObjectC(metatest::str("TEXT"), 1));
        ASSERT_EQ(list.size(), 20u);
        ASSERT_TRUE(list[19].isOwned());
        {
            m2dNodeViewListT copy(list);
            ASSERT_EQ(copy.size(), list.size());
            for (uint64_t i = 0; i < 19; ++i) {
                EXPECT_EQ(copy[i].getTreePtr(), children[size_t(i % 3)]) << "view " << i;
                EXPECT_FALSE(copy[i].isOwned()) << "view " << i;
            }
            EXPECT_TRUE(copy[19].isOwned());
            EXPECT_NE(copy[19].getTreePtr(), list[19].getTreePtr());
            EXPECT_EQ(copy[19].getKey(), metatest::str("TEXT"));
            // The copy's own node is its own: renaming it leaves the list's.
            copy[19].setKey(metatest::str("OTHER"));
            EXPECT_EQ(list[19].getKey(), metatest::str("TEXT"));
        }
        // The copy gave back its own node only; the shared ones stay in the tree.
        EXPECT_EQ(metatest::childKeys(tree), "LINE ARC CIRCLE");
        EXPECT_EQ(list[19].getKey(), metatest::str("TEXT"));
    }
    if (before >= 0) {
        EXPECT_EQ(metatest::liveNodes(), before) << "a node of the lists was not released";
    }
}
