// The application scripting object: the CAD system's name and version, the
// document-management object, the engine's other objects.
#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadXchgRT.h"
#include "insightProxy.h"
#include "metaTestHelpers.h"
#include "proxyFactory.h"
#include "seApplicationProxy.h"
#include "seToolsFixture.h"

using namespace setoolstest;

namespace {

class ApplicationProxy : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // SetUp asserts that the comm layer starts before any proxy exists, and TearDown ends it
        // only after the proxy is released, so each test sees a live comm layer for its proxy's
        // whole lifetime.
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        proxy = new SolidEdgeBaseProxyC(seCom::dispatchPtrT(application()));
        // hold owns the counted reference that keeps proxy alive, so the raw pointer stays valid
        // until TearDown.
        hold = mzComPtrT<mzIUnknown>(proxy);
    }
    void TearDown() override {
        // Assigning an empty pointer drops the only reference the fixture holds; this must come
        // before TeskCadCommTerm.
        hold = mzComPtrT<mzIUnknown>();
        TeskCadComm::TeskCadCommTerm();
        toolsFixtureC::TearDown();
    }
    SolidEdgeBaseProxyC* proxy = nullptr;
    mzComPtrT<mzIUnknown> hold;
};

}  // namespace

TEST_F(ApplicationProxy, ScriptsReadTheCadNameAndVersion) {
    std::string problem = servicetest::scriptEngineProblem();
    // A non-empty problem text means the script engine cannot run, and the test is skipped with
    // that text as the reason.
    if (!problem.empty()) GTEST_SKIP() << problem;
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    // The proxy is passed in as the script's system object, which the script reads as sysobj and
    // whose two properties it joins with a slash.
    ASSERT_TRUE(TeskCadXchg::executeCallback(mzComStringC("Result = sysobj.CadName & \"/\" & sysobj.CadVersion"),
                                             tree.getTreePtr(), mzIDispatchC(proxy), result, mzComVariantC(), exception));
    EXPECT_EQ(result.asString().toStdString(), "solidedge/107");
}

TEST_F(ApplicationProxy, TheInsightNameGivesTheDocumentManagementObject) {
    mzComPtrT<mzIDispatch> out;
    EXPECT_EQ(proxy->getObject(mzComStringC("IFACE.SolidEdgeInsight"), out), 0u);
    ASSERT_TRUE(out);
    mzComPtrT<mzIUnknown> insight;
    // A zero result here shows the returned object is the insight proxy itself, not just any
    // dispatch object.
    EXPECT_EQ(out->QueryInterface(insightProxyC::interfaceId(), insight.cell()), 0u);
    // Other names go to the engine.
    mzComPtrT<mzIDispatch> missing;
    // An unknown name yields 1 and leaves the output null, while a name the engine knows yields 0
    // and an object.
    EXPECT_EQ(proxy->getObject(mzComStringC("no.such.object"), missing), 1u);
    EXPECT_FALSE(missing);
    mzComPtrT<mzIDispatch> service;
    EXPECT_EQ(proxy->getObject(mzComStringC("iface.xchgservice"), service), 0u);
    EXPECT_TRUE(service);
    // A script reaches getObject through the base's table.
    mzComVariantArrayC args;
    args.resize(1);
    args[0] = mzComVariantC("iface.solidedgeinsight");
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    // The class declares no methods of its own, so the name GetObject is resolved in the base
    // class's table; the lower-case name still gives a non-empty result.
    ASSERT_EQ(proxy->invokeByName(mzComStringC("GetObject"), 1, args, result, exception), 0u);
    EXPECT_FALSE(result.isEmpty());
}

TEST_F(ApplicationProxy, TheRecordsAddNoMethodsAndBothClassesAreRegistered) {
    const proxyClassInfoS& info = SolidEdgeBaseProxyC::classInfo();
    EXPECT_STREQ(info.className, "SolidEdgeBaseProxyC");
    // The method table ends at the first entry with a null name, so a null first name means the
    // class adds no methods.
    EXPECT_EQ(info.methods[0].name, nullptr);
    ASSERT_NE(info.bases[0], nullptr);
    EXPECT_EQ(info.bases[0], &TeskCadComm::cadApplicationProxyC::classInfo());
    // The base list is null-terminated and holds exactly one base.
    EXPECT_EQ(info.bases[1], nullptr);
    // The virtual accessor returns the same static record, which is checked by its address.
    EXPECT_EQ(&proxy->getClassInfo(), &info);
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("SolidEdgeBaseProxyC")));
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("insightProxyC")));
    EXPECT_TRUE(proxyFactory().inherits(mzComStringC("SolidEdgeBaseProxyC"), mzComStringC("cadApplicationProxyC")));
}
