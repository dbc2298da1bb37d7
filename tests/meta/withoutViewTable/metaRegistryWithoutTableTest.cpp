// A program that links the view base (velarix_meta_tree) without the table
// of view classes: every lookup of the registry, direct, typed or through a
// forwarded operation, fails with an error record and an exception the
// caller sees, instead of answering "nothing registered" for every node.
#include <gtest/gtest.h>

#include <string>

#include "childCaseHelpers.h"
#include "engineTestHelpers.h"
#include "metaCustomStorage.h"
#include "metaViewRegistry.h"
#include "mzComLog.h"

namespace {

class tableProbeIfaceC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(tableProbeIfaceC, metaObjectC)
    static constexpr const char* kInterfaceName = "tableProbeIfaceC";

    virtual int answer() {
        return metaForwardToPrototype<tableProbeIfaceC>(this, 0, [](tableProbeIfaceC* p) { return p->answer(); });
    }
};

class tableProbeC : public tableProbeIfaceC {
public:
    META_VIEW_CONSTRUCTORS(tableProbeC, tableProbeIfaceC)
    static mzComStringC typeKey() { return mzComStringC("PROBE"); }
    int answer() override { return 7; }
};

// A class of its own is registered: the registry is not empty, only the
// table is missing.
metaViewRegistrationT<tableProbeC, tableProbeIfaceC> registerProbe(tableProbeIfaceC::kInterfaceName);

metaObjectInterfaceHlpGlbC* registry() { return metaObjectInterfaceHlpGlbC::getInstance(); }

metaObjectC parsed(const char* text) { return metaObjectC(metaParseTextS{}, mzComStringC(text), 1, 0); }

// The second case's child part: a process of its own, in which the table
// is registered once and stays so, as in a program that links it.
constexpr wchar_t kTableChildVariable[] = L"VELARIX_VIEW_TABLE_CHILD";

// The code-track channel keeps every record from errors up.
void recordErrors() {
    enginetest::setLogLevel("tarvenn.codetrack", 50000);
    logChannelCodetrack.level = -2;
    enginetest::clearLog();
}

int recordsNaming(const std::string& what) {
    int n = 0;
    for (const auto& record : enginetest::logRecords())
        if (record.level == 50000 && record.text.find("no table of view classes") != std::string::npos &&
            record.text.find(what) != std::string::npos)
            ++n;
    return n;
}

}  // namespace

TEST(MetaRegistryWithoutTable, EveryKindOfLookupFailsWithARecordAndAnException) {
    ASSERT_TRUE(registerProbe.registered());
    EXPECT_FALSE(registry()->hasViewTable());
    metaObjectC tree = parsed("PROBE { MOREF { 1 } }");
    ASSERT_TRUE(tree.isValid());
    recordErrors();

    struct caseS {
        const char* name;
        void (*lookup)(metaTreePtrT node);
        const char* recorded;  // the interface the record names
    };
    const caseS cases[] = {
        {"findPrototype",
         [](metaTreePtrT node) {
             registry()->findPrototype(registry()->getInterfaceIndex(tableProbeIfaceC::kInterfaceName),
                                       node.getKey());
         },
         "\"PROBE\" under \"tableProbeIfaceC\""},
        {"typed lookup", [](metaTreePtrT node) { metaPrototypeRefT<tableProbeIfaceC> ref(node); },
         "\"PROBE\" under \"tableProbeIfaceC\""},
        {"forwarded operation", [](metaTreePtrT node) { tableProbeIfaceC(node, 0).answer(); },
         "\"PROBE\" under \"tableProbeIfaceC\""},
        {"custom storage", [](metaTreePtrT node) { getCustomStorage(node.getFirstChild()); },
         "\"MOREF\" under \"metaObjectCustomStorageC\""},
        {"bad index", [](metaTreePtrT node) { registry()->findPrototype(-1, node.getKey()); }, "under \"?\""},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        int before = recordsNaming(c.recorded);
        EXPECT_THROW(c.lookup(tree.getTreePtr()), metaViewTableMissingC);
        EXPECT_EQ(recordsNaming(c.recorded), before + 1);
    }

    // A stop of the server clears the maps, not the fault.
    runServerInit();
    runServerDone();
    EXPECT_THROW(metaPrototypeRefT<tableProbeIfaceC>{tree.getTreePtr()}, metaViewTableMissingC);
}

// What the table tells the registry once all its rows are in is all that
// is missing: the same lookups then answer. The table stays registered for
// the life of a process, so the case runs in a child process; this process
// keeps running without it.
TEST(MetaRegistryWithoutTable, OnceATableIsRegisteredTheSameLookupsAnswer) {
    if (childcase::environmentValue(kTableChildVariable).empty()) {
        const childcase::childRunS child = childcase::runThisCaseInAChild({{kTableChildVariable, L"1"}});
        ASSERT_TRUE(child.started);
        EXPECT_TRUE(child.ended) << child.output;
        EXPECT_EQ(child.exitCode, 0u) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
        EXPECT_FALSE(registry()->hasViewTable());
        return;
    }

    metaObjectC tree = parsed("PROBE { MOREF { 1 } }");
    ASSERT_TRUE(tree.isValid());
    ASSERT_FALSE(registry()->hasViewTable());
    recordErrors();
    EXPECT_THROW(metaPrototypeRefT<tableProbeIfaceC>{tree.getTreePtr()}, metaViewTableMissingC);
    registry()->viewTableRegistered();
    EXPECT_TRUE(registry()->hasViewTable());
    enginetest::clearLog();

    metaPrototypeRefT<tableProbeIfaceC> ref(tree.getTreePtr());
    EXPECT_NE(ref.get(), nullptr);
    EXPECT_EQ(tableProbeIfaceC(tree.getTreePtr(), 0).answer(), 7);
    EXPECT_EQ(getCustomStorage(tree.getTreePtr().getFirstChild()), nullptr);  // no class for "MOREF" here
    EXPECT_EQ(recordsNaming(""), 0);
}
