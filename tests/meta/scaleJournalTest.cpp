// The scale of a large assembly checks its nesting as it goes, through a
// journal of its edits: what the journal keeps for the next pass after it
// is bounded, however large the tree was.
#include <gtest/gtest.h>

#include <string>

#include "m3dAsm.h"
#include "metaTestHelpers.h"
#include "metaTreeJournal.h"

namespace {

// members members, each a placement and a part whose bounding box has
// eight points: 53 nodes and 27 scaled numbers a member.
std::string boxedAssembly(int members) {
    std::string point = "POINT3D { 1 2 3 } ";
    std::string points;
    for (int i = 0; i < 8; ++i) points += point;
    const std::string member = "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } PART { BBOX3D { POINTS3D { " +
                               points + "} } } } ";
    std::string text = "ASSEMBLY { ";
    text.reserve(size_t(members) * member.size() + 16);
    for (int i = 0; i < members; ++i) text += member;
    return text + "}";
}

int countNodes(metaTreePtrT root) {
    int n = 0;
    metaTreeWalkPreOrder(root, true, [&](metaTreePtrT) {
        ++n;
        return false;
    });
    return n;
}

// The first number of the last member's last bounding-box point.
double lastBoxNumber(const metaObjectC& assembly) {
    metaTreePtrT member = assembly.getTreePtr().getLastChild();
    metaTreePtrT part = metaObjectC(member, 0).findChild(metatest::str("PART"));
    metaTreePtrT box = metaObjectC(part, 0).findChild(metatest::str("BBOX3D"));
    metaTreePtrT points = metaObjectC(box, 0).findChild(metatest::str("POINTS3D"));
    double value = 0;
    metaTreeGetDouble(points.getLastChild().getFirstChild(), &value);
    return value;
}

}  // namespace

TEST(ScaleJournal, AfterScalingAQuarterMillionNodesOnlyTheBoundedBufferIsKept) {
    metaObjectC large = metatest::parsed(boxedAssembly(4720).c_str());
    ASSERT_GE(countNodes(large.getTreePtr()), 250000);
    ASSERT_EQ(m3dAsmC(large.getTreePtr(), 0).scale(2.0), 1);
    EXPECT_EQ(lastBoxNumber(large), 2.0) << "the pass reached the last member";
    EXPECT_LE(metaTreeJournalC::keptBytes(), metaTreeJournalC::keptBytesLimit());

    // A pass over a normal tree still leaves its buffer for the next one.
    metaObjectC small = metatest::parsed(boxedAssembly(20).c_str());
    ASSERT_EQ(m3dAsmC(small.getTreePtr(), 0).scale(2.0), 1);
    EXPECT_GT(metaTreeJournalC::keptBytes(), 0u);
    EXPECT_LE(metaTreeJournalC::keptBytes(), metaTreeJournalC::keptBytesLimit());
}
