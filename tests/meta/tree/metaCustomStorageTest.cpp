// The custom-storage passes: which trees are copied for writing, the order
// of the per-node passes, replacement copies, the single flag, and the
// loading and writing operations of the views that run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "metaCustomStorage.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"
#include "testSupport.h"

using metatest::parsed;
using metatest::textOf;

namespace {

std::vector<std::string> journal;

std::string labelOf(metaTreePtrT node) { return metatest::keyOf(node.getFirstChild()); }

// "TSTORE { label ... }": records every pass operation with its label and
// whether the root argument was the expected one.
class storeProbeC : public metaObjectCustomStorageC {
public:
    META_VIEW_CONSTRUCTORS(storeProbeC, metaObjectCustomStorageC)
    static mzComStringC typeKey() { return mzComStringC("TSTORE"); }
    static inline metaTreePtrT expectedRoot;

    int resolve(metaTreePtrT root) override { return note("resolve", root); }
    int beginCopy(metaTreePtrT root) override { return note("beginCopy", root); }
    int endCopy(metaTreePtrT root) override { return note("endCopy", root); }
    int beginResolve(metaTreePtrT root) override { return note("beginResolve", root); }
    int endResolve(metaTreePtrT root) override { return note("endResolve", root); }

private:
    int note(const char* op, metaTreePtrT root) {
        journal.push_back(std::string(op) + " " + labelOf(getTreePtr()) + (root == expectedRoot ? "" : " (other root)"));
        return 1;
    }
};

// "TREPL": written as a node "REPLACED" in place of its whole subtree.
class replaceProbeC : public metaObjectCustomStorageC {
public:
    META_VIEW_CONSTRUCTORS(replaceProbeC, metaObjectCustomStorageC)
    static mzComStringC typeKey() { return mzComStringC("TREPL"); }
    metaTreePtrT copyFor(metaTreePtrT) override { return metaTreeNewKeyNode(mzComStringC("REPLACED")); }
};

metaViewRegistrationT<storeProbeC, metaObjectCustomStorageC> registerStore(metaObjectCustomStorageC::kInterfaceName);
metaViewRegistrationT<replaceProbeC, metaObjectCustomStorageC> registerReplace(
    metaObjectCustomStorageC::kInterfaceName);

int copyCalls() { return metatest::counter(TM_TEST_COPY_CALLS); }

}  // namespace

TEST(MetaCustomStorage, ATreeWithoutRegisteredNodesIsWrittenWithoutAnyCopy) {
    journal.clear();  // every case reads only its own calls, also when all run in one process
    metaObjectC tree = parsed("R { A { B = 1 } STORE { C } 'tstore' } S { TSTORE { x } }");
    EXPECT_FALSE(hasCustomStorage(tree.getTreePtr(), 1));
    EXPECT_TRUE(hasCustomStorage(tree.getTreePtr(), 0));  // the following sibling has one
    EXPECT_EQ(prepareCopy(tree.getTreePtr(), 1), metaTreePtrT());

    int before = copyCalls();
    mzComStringC text = tree.getText(1, 0);
    std::wstring path = testsupport::scratchDir(L"meta-storage") + L"\\plain.txt";
    EXPECT_EQ(tree.saveFile(mzComStringC(path.c_str()), 1, 0), 1);
    EXPECT_EQ(copyCalls(), before);
    EXPECT_NE(text.toStdString().find("STORE"), std::string::npos);
    EXPECT_TRUE(journal.empty());

    // With a registered node in the written part, a copy is written.
    mzComStringC both = tree.getText(0, 0);
    EXPECT_GT(copyCalls(), before);
    EXPECT_NE(both.toStdString().find("TSTORE"), std::string::npos);
}

TEST(MetaCustomStorage, NestedRegisteredNodesAreHandledInnerFirstInEveryPass) {
    journal.clear();
    const char* text = "R { TSTORE { outer TSTORE { inner } } }";
    metaObjectC tree = parsed(text);
    storeProbeC::expectedRoot = tree.getTreePtr();
    resolveStorage(tree.getTreePtr(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"beginResolve inner", "beginResolve outer", "resolve inner",
                                                 "resolve outer", "endResolve inner", "endResolve outer"}));

    journal.clear();
    metaTreePtrT copy = prepareCopy(tree.getTreePtr(), 1);
    ASSERT_TRUE(copy);
    // endCopy runs over the copy, with the copy as its root.
    EXPECT_EQ(journal, (std::vector<std::string>{"beginCopy inner", "beginCopy outer", "endCopy inner (other root)",
                                                 "endCopy outer (other root)"}));
    EXPECT_EQ(textOf(copy), textOf(tree.getTreePtr()));
    metaTreeRelease(copy);

    // The loading constructors run the in-place passes when asked to.
    journal.clear();
    storeProbeC::expectedRoot = metaTreePtrT();
    metaObjectC unresolved(metaParseTextS{}, mzComStringC(text), 1, 0);
    EXPECT_TRUE(journal.empty());
    metaObjectC resolved(metaParseTextS{}, mzComStringC(text), 0, 1);
    EXPECT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal.front(), "beginResolve inner (other root)");
    metaTreeRelease(resolved.getTreePtr());
}

TEST(MetaCustomStorage, AReplacementCopyStandsForTheWholeSubtree) {
    journal.clear();
    metaObjectC tree = parsed("R { A TREPL { X { Y } } TSTORE { s } Z }");
    std::string source = textOf(tree.getTreePtr());
    std::string written = tree.getText(1, 0).toStdString();
    metaObjectC back = parsed(written.c_str());
    EXPECT_EQ(metatest::childKeys(back), "A REPLACED TSTORE Z");
    EXPECT_EQ(metatest::childKeys(back.getTreePtr().getFirstChild().getNext()), "");
    EXPECT_EQ(textOf(tree.getTreePtr()), source);  // the source is unchanged
}

TEST(MetaCustomStorage, WithSingleTheFollowingSiblingsAreNeitherTestedNorCopiedNorResolved) {
    journal.clear();
    metaObjectC tree = parsed("TSTORE { first } TSTORE { second }");
    storeProbeC::expectedRoot = tree.getTreePtr();
    metaTreePtrT copy = prepareCopy(tree.getTreePtr(), 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.getNext(), metaTreePtrT());
    metaTreeRelease(copy);
    resolveStorage(tree.getTreePtr(), 1);
    for (const std::string& entry : journal) EXPECT_EQ(entry.find("second"), std::string::npos) << entry;

    journal.clear();
    copy = prepareCopy(tree.getTreePtr(), 0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(metatest::keyOf(copy.getNext()), "TSTORE");
    EXPECT_EQ(labelOf(copy.getNext()), "second");
    metaTreeRelease(copy);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "beginCopy second"), journal.end());
}

TEST(MetaCustomStorage, ForwardingFindsTheRegisteredClassAndAnswersNeutrallyWithout) {
    journal.clear();
    metaObjectC tree = parsed("R { TREPL TSTORE { f } PLAIN }");
    metaTreePtrT repl = tree.getTreePtr().getFirstChild();
    metaTreePtrT store = repl.getNext();
    storeProbeC::expectedRoot = tree.getTreePtr();

    EXPECT_NE(dynamic_cast<replaceProbeC*>(getCustomStorage(repl)), nullptr);
    EXPECT_EQ(getCustomStorage(store.getNext()), nullptr);
    EXPECT_EQ(getCustomStorage(metaTreePtrT()), nullptr);

    metaObjectCustomStorageC onStore(store, 0);
    EXPECT_EQ(onStore.beginCopy(tree.getTreePtr()), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"beginCopy f"}));
    // A slot the class does not override answers 0, also on the prototype.
    metaObjectCustomStorageC onRepl(repl, 0);
    EXPECT_EQ(onRepl.resolve(tree.getTreePtr()), 0);
    metaObjectCustomStorageC onPlain(store.getNext(), 0);
    EXPECT_EQ(onPlain.copyFor(tree.getTreePtr()), metaTreePtrT());
    // The prototype is bound only for the call.
    EXPECT_FALSE(getCustomStorage(store)->isValid());
}
