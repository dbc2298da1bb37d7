// The CAD instance manager: the overloads reached by name and the names the
// wrapper sends for them, lists passed through, start information made
// proxies, instances that must be objects, and calls by name marshalled to
// the wrapper's thread.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineCalls.h"
#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

TEST(ManagerByName, OverloadsReachTheirOperations) {
    auto* manager = new nativeManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    auto* root = new nativeRootC(mzIDispatchC(answeringObjectC::make()));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);
    byNameS all = callByName(held.get(), "LoadProxyPackages");
    byNameS named = callByName(held.get(), "loadproxypackages", listOf({mzComVariantC("SE")}));
    byNameS terminate = callByName(held.get(), "TerminateCadInstance", listOf({mzComVariantC(heldRoot)}));
    byNameS acquire = callByName(held.get(), "AcquireCadInstance", listOf({mzComVariantC(1), mzComVariantC(heldRoot)}));
    for (const byNameS* c : {&all, &named, &terminate, &acquire}) EXPECT_EQ(c->rc, 0u) << c->description();
    EXPECT_EQ(kindOf(all.result), "int:9");
    EXPECT_EQ(kindOf(named.result), "int:26");
    EXPECT_EQ(manager->calls, (linesT{"LoadProxyPackages()", "LoadProxyPackagesByName(SE)", "TerminateCadInstance(0)",
                                      "AcquireCadInstance(1,root)"}));

    byNameS text = callByName(held.get(), "AcquireCadInstance", listOf({mzComVariantC(1), mzComVariantC("SE_4711")}));
    EXPECT_NE(text.rc, 0u);
    EXPECT_NE(text.description().find("type mismatch on parameter 2"), std::string::npos) << text.description();
    EXPECT_EQ(manager->calls.size(), 4u);
}

TEST(ManagerWrapper, NamesSentListsPassedAndStartInformationWrapped) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadManagerC> manager = proxyFromDispatch<cadManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("LoadProxyPackages", mzComVariantC(1));
    script->answer("TerminateCadInstance", mzComVariantC(1));
    EXPECT_EQ(manager->LoadProxyPackages(), 1);
    EXPECT_EQ(manager->LoadProxyPackages(mzComStringC("SE")), 1);
    EXPECT_EQ(manager->LoadProxyPackagesByName(mzComStringC("SE")), 1);
    EXPECT_EQ(manager->TerminateCadInstance(ProxyPtrT<cadScriptingRootC>()), 1);
    EXPECT_EQ(script->callLines(), (linesT{"LoadProxyPackages/1()", "LoadProxyPackages/1(string:SE)",
                                           "LoadProxyPackages/1(string:SE)", "TerminateCadInstance/1(empty,int:0)"}));

    answeringObjectC* startScript = nullptr;
    mzComPtrT<mzIDispatch> start = answeringObjectC::make(&startScript);
    script->answer("GetCadStartInfos", mzComVariantC(listOf({mzComVariantC(start), mzComVariantC("x")})));
    mzComVariantArrayC infos = manager->GetCadStartInfos();
    EXPECT_EQ(kindsOf(infos), (linesT{"object", "string:x"}));
    EXPECT_EQ(identityOf(infos[0]), identityOf(start.get()));
    script->answer("GetCadStartInfos", mzComVariantC(3));
    EXPECT_EQ(thrownBy([&] { manager->GetCadStartInfos(); }).description,
              "Error convert return value in method 'GetCadStartInfos'");

    script->answer("GetDefaultCadStartInfo", mzComVariantC());
    EXPECT_FALSE(manager->GetDefaultCadStartInfo(mzComStringC("SE")));
    script->answer("GetDefaultCadStartInfo", mzComVariantC(start));
    startScript->answer("GetProxyName", mzComVariantC("SE"));
    ProxyPtrT<cadStartInfoC> info = manager->GetDefaultCadStartInfo(mzComStringC("SE"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetProxyName().toStdString(), "SE");
    EXPECT_EQ(startScript->callLines(), (linesT{"GetProxyName/1()"}));
}

TEST(ManagerThreads, AWrapperCalledFromAnotherThreadRunsOnItsCreatorsThread) {
    const DWORD self = GetCurrentThreadId();
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadManagerC> manager = proxyFromDispatch<cadManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("GetCadInstances", mzComVariantC(listOf({})));
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(manager.get()));
    const int carried = marshallerRecord("carried");
    byNameS c;
    const DWORD worker = runOnWorker([&] { c = callByName(held.get(), "GetCadInstances"); });
    EXPECT_EQ(c.rc, 0u) << c.description();
    ASSERT_EQ(script->calls().size(), 1u);
    EXPECT_EQ(script->calls()[0].thread, self);
    EXPECT_NE(worker, self);
    EXPECT_EQ(marshallerRecord("carried"), carried + 1);
}

}  // namespace
