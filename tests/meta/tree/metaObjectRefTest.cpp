// Node references: IDs in memory and positions in written trees, written
// and read back through text and files, targets that are gone or out of
// reach, and positions that name nothing a reader may use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metaObjectRef.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::keyOf;
using metatest::parsed;

namespace {

// Indexes from 0 among the children of node, so in "R { A { B } C }" nthChild(R, 0) is A and
// nthChild(nthChild(R, 0), 0) is B.
metaTreePtrT nthChild(metaTreePtrT node, int index) { return metaTreeNth(node.getFirstChild(), index); }

// Appends a MOREF child after the parent's existing children and points it at target. The returned
// view does not own the new node; the parent's tree keeps it. In "R { A { B } C }" two calls give
// children 2 and 3.
metaObjectRefC addReference(metaObjectC& parent, metaTreePtrT target) {
    metaObjectRefC ref(parent.appendNewChild(mzComStringC("MOREF")), 0);
    ref.setTarget(target);
    return ref;
}

// The view does not own the child, so dropping it frees nothing.
metaObjectRefC referenceAt(metaTreePtrT parent, int index) { return metaObjectRefC(nthChild(parent, index), 0); }

// The DATA text of a 4-byte position.
std::string positionData(int position) {
    // A throwaway owned MOREF, so the expected DATA text comes from setPosition itself rather than
    // being spelled out here.
    metaObjectC scratch = parsed("MOREF");
    metaObjectRefC ref(scratch.getTreePtr(), 0);
    ref.setPosition(position);
    return ref.getTargetPtr().getText().toStdString();
}

std::string storedReference(int position) {
    // The written form of a reference, as the first test checks it: a value of seven nodes
    // (REFTRGPTR, CODE, 0, SIZE, 4, DATA and the string), so with MOREF each reference takes eight
    // nodes of the pre-order count.
    return "MOREF { REFTRGPTR { CODE { 0 } SIZE { 4 } DATA { \"" + positionData(position) + "\" } } }";
}

// A view owning the tree read back from text with its references resolved.
metaObjectC readBack(const mzComStringC& text) { return metaObjectC(metaParseTextS{}, text, 1, 1); }

}  // namespace

TEST(MetaReferences, AReferenceIsWrittenAsAPositionAndReadBackAsTheIdOfTheNodeThere) {
    metaObjectC tree = parsed("R { A { B } C }");
    // Positions count the written nodes in pre-order from 1: R is 1, A is 2, B is 3.
    metaTreePtrT b = nthChild(nthChild(tree.getTreePtr(), 0), 0);  // the third node in pre-order
    metaObjectRefC first = addReference(tree, b);
    addReference(tree, b);
    EXPECT_EQ(first.getTarget(), b);

    // With the first argument 1, the node is written without its following siblings.
    mzComStringC text = tree.getText(1, 0);
    // Parsed without resolving, so the written positions can be inspected.
    metaObjectC written = parsed(text.toStdString().c_str());
    for (int i : {2, 3}) {
        metaObjectRefC ref = referenceAt(written.getTreePtr(), i);
        EXPECT_EQ(ref.getPosition(), 3);  // both references to one target
        EXPECT_EQ(ref.getTargetPtr().getSize(), 4);
        EXPECT_EQ(ref.getTargetPtr().getText().toStdString(), positionData(3));
    }
    EXPECT_EQ(first.getTarget(), b);  // the source keeps its ID form
    // Writing does not convert the in-memory tree: its reference still holds an 8-byte ID.
    EXPECT_EQ(first.getTargetPtr().getSize(), 8);

    std::wstring path = testsupport::scratchDir(L"meta-references") + L"\\tree.txt";
    ASSERT_EQ(tree.saveFile(mzComStringC(path.c_str()), 1, 0), 1);
    metaObjectC fromText = readBack(text);
    metaObjectC fromFile(metaLoadFileS{}, mzComStringC(path.c_str()), 1, 1);
    for (metaObjectC* back : {&fromText, &fromFile}) {
        metaTreePtrT third = nthChild(nthChild(back->getTreePtr(), 0), 0);
        ASSERT_EQ(keyOf(third), "B");
        for (int i : {2, 3}) {
            metaObjectRefC ref = referenceAt(back->getTreePtr(), i);
            // Reading back gives IDs of nodes in the new tree, so the reference must name third
            // there, not the original b.
            EXPECT_EQ(ref.getTargetPtr().getSize(), 8);
            EXPECT_EQ(ref.getTarget(), third);
        }
    }
}

TEST(MetaReferences, ADeletedTargetIsWrittenAsZeroAndComesBackAsNoTarget) {
    metaObjectC tree = parsed("R { A C }");
    addReference(tree, nthChild(tree.getTreePtr(), 1));
    ASSERT_TRUE(tree.removeChild(mzComStringC("C")));
    // Once C is removed, its ID names no node, so the reference reads as no target.
    EXPECT_EQ(referenceAt(tree.getTreePtr(), 1).getTarget(), metaTreePtrT());

    mzComStringC text = tree.getText(1, 0);
    metaObjectC written = parsed(text.toStdString().c_str());
    // Position 0 stands for no target, since the root already takes position 1.
    EXPECT_EQ(referenceAt(written.getTreePtr(), 1).getPosition(), 0);
    metaObjectC back = readBack(text);
    metaObjectRefC ref = referenceAt(back.getTreePtr(), 1);
    // Filled with ones so the check below proves that get wrote all eight bytes as zero.
    uint8_t id[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ref.getTargetPtr().get(id, 8), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id), 8), std::string(8, '\0'));
    EXPECT_EQ(ref.getTarget(), metaTreePtrT());
}

TEST(MetaReferences, EachWriteTakesFreshPositions) {
    metaObjectC tree = parsed("R { A C }");
    metaTreePtrT c = nthChild(tree.getTreePtr(), 1);
    addReference(tree, c);
    metaObjectC first = parsed(tree.getText(1, 0).toStdString().c_str());
    // R is 1, A is 2 and C is 3; the reference is child 2, after A and C.
    EXPECT_EQ(referenceAt(first.getTreePtr(), 2).getPosition(), 3);

    // X goes under A, so it comes before C in pre-order. The next write must count again and give
    // C position 4; a kept position would still say 3.
    metaObjectC(nthChild(tree.getTreePtr(), 0), 0).appendNewChild(mzComStringC("X"));
    metaObjectC second = parsed(tree.getText(1, 0).toStdString().c_str());
    EXPECT_EQ(referenceAt(second.getTreePtr(), 2).getPosition(), 4);
}

TEST(MetaReferences, ATargetInAFollowingSiblingOfANodeWrittenAloneComesBackAsNoTarget) {
    metaObjectC tree = parsed("R { A } S");
    metaTreePtrT s = tree.getTreePtr().getNext();
    addReference(tree, s);
    // R, A, MOREF with its value of seven nodes, then S.
    mzComStringC alone = tree.getText(1, 0);
    // The position 11 is computed even though S is not in this text.
    EXPECT_EQ(referenceAt(parsed(alone.toStdString().c_str()).getTreePtr(), 1).getPosition(), 11);
    // The text written alone holds only ten nodes, so position 11 names nothing.
    EXPECT_EQ(referenceAt(readBack(alone).getTreePtr(), 1).getTarget(), metaTreePtrT());

    // With the first argument 0, S is written too, so the same position resolves.
    metaObjectC both = readBack(tree.getText(0, 0));
    EXPECT_EQ(keyOf(referenceAt(both.getTreePtr(), 1).getTarget()), "S");
}

TEST(MetaReferences, PositionsOutsideTheTreeOrInsideStoredValuesResolveToNoTarget) {
    // Seven references of eight nodes each after R, then T.
    const int count = 7;
    // R is 1 and each reference takes eight nodes, so reference 0 starts at 2, reference 1 at 10,
    // and T, after seven references, at 58.
    auto start = [](int i) { return 2 + 8 * i; };  // the position of reference i
    const int t = start(count);
    const int positions[count] = {
        start(5) + 2,  // the CODE node of a later reference's value
        start(0) + 2,  // the CODE node of an earlier reference's value
        -5,
        100000,
        t,
        start(1),      // another reference itself
        start(6) + 1,  // its own REFTRGPTR node, which resolving keeps
    };
    std::string text = "R {";
    for (int position : positions) text += " " + storedReference(position);
    text += " T }";
    metaObjectC back = readBack(mzComStringC(text.c_str()));
    metaTreePtrT r = back.getTreePtr();
    ASSERT_EQ(keyOf(nthChild(r, count)), "T");

    // Positions inside a value, below 1 or past the end give no target. T, reference 1 itself and
    // reference 6's REFTRGPTR at 51 resolve.
    const metaTreePtrT expected[count] = {
        metaTreePtrT(),
        metaTreePtrT(),
        metaTreePtrT(),
        metaTreePtrT(),
        nthChild(r, count),
        nthChild(r, 1),
        nthChild(nthChild(r, 6), 0),
    };
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(positions[i]);
        metaObjectRefC ref = referenceAt(r, i);
        // Every reference, resolved or not, comes back as 8 bytes.
        EXPECT_EQ(ref.getTargetPtr().getSize(), 8);
        EXPECT_EQ(ref.getTarget(), expected[i]);
        // No target means the ID 0, not the ID of a node that is gone.
        uint8_t id[8] = {};
        ASSERT_EQ(ref.getTargetPtr().get(id, 8), 8);
        uint64_t stored = 0;
        // The ID is stored least significant byte first: id[0] becomes the low byte of stored.
        for (int b = 7; b >= 0; --b) stored = (stored << 8) | id[b];
        EXPECT_EQ(stored, expected[i] ? metaTreeGetId(expected[i]) : 0u);
    }
}

TEST(MetaReferences, AReferenceOfAnotherShapeDoesNotShiftTheLaterPositions) {
    const std::string id = "0000000000g";  // 8 bytes
    const std::string forms[] = {
        "MOREF",
        "MOREF { REFTRGPTR }",
        "MOREF { REFTRGPTR { SIZE { 8 } DATA { \"" + id + "\" } } }",
        "MOREF { REFTRGPTR { CODE { 0 } SIZE { 8 } DATA { \"" + id + "\" } EXTRA { 1 2 } } }",
        "MOREF { REFTRGPTR { CODE SIZE { 8 } DATA { \"" + id + "\" } } }",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        // Each round puts an odd-shaped reference first; the added reference becomes child 2 and
        // points at A, child 1.
        metaObjectC tree = parsed(("R { " + form + " A }").c_str());
        metaTreePtrT a = nthChild(tree.getTreePtr(), 1);
        addReference(tree, a);

        metaObjectC back = readBack(tree.getText(1, 0));
        // A's written position must count the first reference as it is written, whatever its shape
        // in memory; otherwise the read-back reference would land on another node.
        EXPECT_EQ(keyOf(referenceAt(back.getTreePtr(), 2).getTarget()), "A");
        // After the write, the source tree's odd reference reports a canonical value.
        EXPECT_TRUE(referenceAt(tree.getTreePtr(), 0).hasCanonicalValue());
        EXPECT_EQ(referenceAt(tree.getTreePtr(), 2).getTarget(), a);
    }
}

TEST(MetaReferences, TargetsAreFoundWithinAThousandLevels) {
    metaObjectC tree = parsed("R { MOREF D }");
    std::vector<metaTreePtrT> chain{nthChild(tree.getTreePtr(), 1)};  // D at the reference's level
    // chain[k] lies k levels below chain[0], so 1001 rounds reach chain[1001], one level past the
    // limit that getTarget honours.
    for (int i = 0; i < 1001; ++i)
        chain.push_back(metaObjectC(chain.back(), 0).appendNewChild(mzComStringC("D")));
    metaObjectRefC ref(nthChild(tree.getTreePtr(), 0), 0);
    ref.setTarget(chain[1000]);  // 1000 levels below
    EXPECT_EQ(ref.getTarget(), chain[1000]);
    ref.setTarget(chain[1001]);
    EXPECT_EQ(ref.getTarget(), metaTreePtrT());
    // The second argument bounds the depth searched: 1001 reaches the node that getTarget missed,
    // while 2 misses chain[3], three levels down.
    EXPECT_EQ(ref.findTarget(0, 1001), chain[1001]);
    ref.setTarget(chain[3]);
    EXPECT_EQ(ref.findTarget(0, 2), metaTreePtrT());
    // A null target reads back as null.
    ref.setTarget(metaTreePtrT());
    EXPECT_EQ(ref.getTarget(), metaTreePtrT());
}
