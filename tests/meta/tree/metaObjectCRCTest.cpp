// Subtree check values: the CRC and its stored form, what the value covers,
// the subject through a reference, and the check.
#include <gtest/gtest.h>

#include <string>

#include "metaObjScalar.h"
#include "metaObjectCRC.h"
#include "metaTestHelpers.h"

using metatest::parsed;

namespace {

// Gives the child at position index of node, counting from 0 along its child chain.
metaTreePtrT nthChild(metaTreePtrT node, int index) { return metaTreeNth(node.getFirstChild(), index); }

metaTreePtrT childWithKey(metaTreePtrT node, const char* key) {
    return metaObjectC(node, 0).findChild(mzComStringC(key));
}

// Takes the CRC of the text's bytes as a signed 32-bit number, the form that getCrcValue returns.
int32_t crcOfText(const std::string& text) { return int32_t(metaCrc32(text.data(), text.size())); }

}  // namespace

TEST(MetaCheckValues, TheCrcIsTheStandardOneStoredWithItsBitsAsASignedNumber) {
    EXPECT_EQ(metaCrc32("123456789", 9), 0xCBF43926u);
    // These are the same bits read as signed: 3421780262 - 4294967296 = -873187034.
    EXPECT_EQ(int32_t(metaCrc32("123456789", 9)), -873187034);
    // Empty input gives 0, which the last test relies on.
    EXPECT_EQ(metaCrc32("", 0), 0u);

    // P's subtree without the check value node; P's sibling Q is not covered.
    metaObjectC tree = parsed("P { NAME { \"x y\" } N { 5 } MOCRC LIST { 1.5 -2 } } Q { 7 }");
    metaSubtreeCrcC text;
    text.compute(tree.getTreePtr(), 1);
    // Keys appear as text, strings keep their quotes, each number becomes VAL, and the MOCRC node
    // is left out. That gives P, NAME, "x y", N, VAL, LIST, VAL, VAL.
    EXPECT_EQ(text.text().toStdString(), "PNAME\"x y\"NVALLISTVALVAL");

    // Writing the tree updates the value in the source and in the written copy.
    std::string written = tree.getText(0, 0).toStdString();
    metaObjectCRCC check(childWithKey(tree.getTreePtr(), "MOCRC"), 0);
    int found = 0;
    EXPECT_EQ(check.getCrcValue(&found), crcOfText("PNAME\"x y\"NVALLISTVALVAL"));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(getTypedProperty<metaObjIntC>(check, "CRCTYPE"), 0);
    // Parsing the written text back must give a check node that holds the same value and passes
    // against its re-parsed subject.
    metaObjectC back = parsed(written.c_str());
    metaObjectCRCC writtenCheck(childWithKey(back.getTreePtr(), "MOCRC"), 0);
    EXPECT_EQ(writtenCheck.getCrcValue(nullptr), check.getCrcValue(nullptr));
    EXPECT_TRUE(writtenCheck.check());
}

TEST(MetaCheckValues, NumbersDoNotCountWhileKeysStringsAndNodesDo) {
    struct caseS {
        const char* what;
        void (*edit)(metaObjectC& subject);
        bool stillEqual;
    };
    // Numbers only show as VAL, so changing 5 to 6.25 keeps the text the same. An added MOREF
    // child adds nothing either, and the renamed sibling lies outside P. Keys, strings and nodes
    // do change the text, and a number turned into a string replaces VAL with the quoted string.
    const caseS cases[] = {
        {"a number changes",
         [](metaObjectC& p) { metaTreeSetDouble(nthChild(childWithKey(p.getTreePtr(), "N"), 0), 6.25); }, true},
        {"a nested reference is added",
         [](metaObjectC& p) {
             metaObjectRefC ref(p.appendNewChild(mzComStringC("MOREF")), 0);
             ref.setTarget(p.getTreePtr());
         },
         true},
        {"the subject's sibling changes", [](metaObjectC& p) { metaTreeSetKey(p.getTreePtr().getNext(), "R"); },
         true},
        {"a key changes", [](metaObjectC& p) { metaTreeSetKey(childWithKey(p.getTreePtr(), "N"), "M"); }, false},
        {"a string changes",
         [](metaObjectC& p) { metaTreeSetString(nthChild(childWithKey(p.getTreePtr(), "NAME"), 0), "z"); }, false},
        {"a node is added", [](metaObjectC& p) { p.appendNewChild(mzComStringC("EXTRA")); }, false},
        {"a node is removed", [](metaObjectC& p) { p.removeChild(mzComStringC("N")); }, false},
        {"a number becomes a string",
         [](metaObjectC& p) {
             metaTreePtrT n = childWithKey(p.getTreePtr(), "N");
             metaTreeClear(n);
             metaObjectC(n, 0).appendChild(metaTreeNewStringNode(mzComStringC("5")), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed("P { NAME { \"x\" } N { 5 } MOCRC } Q");
        metaObjectCRCC check(childWithKey(tree.getTreePtr(), "MOCRC"), 0);
        // beginCopy stores the subject's current value and returns 1 when there is a subject, so
        // the check passes before the edit.
        ASSERT_EQ(check.beginCopy(tree.getTreePtr()), 1);
        ASSERT_TRUE(check.check());
        c.edit(tree);
        EXPECT_EQ(check.check(), c.stillEqual);
    }
}

TEST(MetaCheckValues, TheSubjectIsTheReferencedNodeElseTheParent) {
    metaObjectC tree = parsed("ROOT { P { N { 1 } MOCRC } S { K { \"s\" } } }");
    metaTreePtrT p = nthChild(tree.getTreePtr(), 0);
    metaTreePtrT s = nthChild(tree.getTreePtr(), 1);
    metaObjectCRCC check(childWithKey(p, "MOCRC"), 0);
    EXPECT_FALSE(check.hasReference());
    EXPECT_EQ(check.getSubject(), p);

    // Pointing the reference at S makes S the subject, so the text is S, K and the quoted s.
    check.getReference().setTarget(s);
    EXPECT_TRUE(check.hasReference());
    EXPECT_EQ(check.getSubject(), s);
    ASSERT_EQ(check.beginCopy(tree.getTreePtr()), 1);
    EXPECT_EQ(check.getCrcValue(nullptr), crcOfText("SK\"s\""));

    // A reference whose target cannot be found falls back to the parent.
    ASSERT_TRUE(metaObjectC(tree.getTreePtr(), 0).removeChild(mzComStringC("S")));
    EXPECT_EQ(check.getSubject(), p);
    ASSERT_EQ(check.beginCopy(tree.getTreePtr()), 1);
    // P's text is P, N and VAL, because the MOCRC child, its reference included, stays out.
    EXPECT_EQ(check.getCrcValue(nullptr), crcOfText("PNVAL"));

    // Without reference and parent there is no subject.
    metaObjectC alone = parsed("MOCRC");
    metaObjectCRCC lonely(alone.getTreePtr(), 0);
    // A lone MOCRC has neither a reference nor a parent, so nothing is stored, the check fails and
    // no CRCVALUE child is created.
    EXPECT_EQ(lonely.beginCopy(alone.getTreePtr()), 0);
    EXPECT_FALSE(lonely.check());
    EXPECT_FALSE(lonely.hasChild(mzComStringC("CRCVALUE")));
    metaObjectCRCC empty;
    // A default check view fails in the same way.
    EXPECT_EQ(empty.beginCopy(metaTreePtrT()), 0);
    EXPECT_FALSE(empty.check());
}

TEST(MetaCheckValues, ACheckWithoutAStoredValueComparesAgainstZeroAndLeavesAnEmptyValueBehind) {
    metaObjectC tree = parsed("P { N { 1 } MOCRC }");
    metaObjectCRCC check(childWithKey(tree.getTreePtr(), "MOCRC"), 0);
    // With nothing stored the comparison is against 0, while P's text PNVAL gives a different
    // value. The failed check leaves an empty CRCVALUE child behind.
    EXPECT_FALSE(check.check());
    metaTreePtrT value = check.findChild(mzComStringC("CRCVALUE"));
    ASSERT_TRUE(value);
    EXPECT_EQ(metaObjectC(value, 0).getChildCount(), 0);

    // A subject that is itself a custom-storage node has the empty text,
    // whose CRC is 0: then the missing value compares equal.
    metaObjectC other = parsed("P { MOCRC { MOREF } MOCRC }");
    metaTreePtrT first = nthChild(other.getTreePtr(), 0), second = nthChild(other.getTreePtr(), 1);
    metaObjectCRCC pointing(first, 0);
    pointing.getReference().setTarget(second);
    // Through the reference, the first MOCRC's subject is the second MOCRC rather than P.
    EXPECT_TRUE(pointing.check());
}
