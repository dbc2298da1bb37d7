// Start information and proxy descriptions: the names and arguments the
// wrappers send, their lists, the converters, the stubs' argument kinds and
// list answers, and the threads calls by name run on.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineCalls.h"
#include "mzComEngine.h"
#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

TEST(StartInfoWrapper, OperationsSendTheNamesAndArgumentKindsTheScriptsAnswer) {
    scriptObjectC* script = nullptr;
    ProxyPtrT<cadStartInfoC> info = proxyFromDispatch<cadStartInfoC>(mzIDispatchC(scriptObjectC::make(&script)));
    ASSERT_TRUE(info);
    script->answer("GetconfigurationName", mzComVariantC("default"));
    script->answer("SetConfigurationName", mzComVariantC(1));
    script->answer("SetRequestLevel", mzComVariantC(1));
    script->answer("SetEnhancedProperties", mzComVariantC(1));
    EXPECT_EQ(info->GetConfigurationName().toStdString(), "default");
    EXPECT_EQ(info->SetConfigurationName(mzComStringC("other")), 1);
    EXPECT_EQ(info->SetRequestLevel(3), 1);
    EXPECT_FALSE(info->GetEnhancedProperties());  // an empty answer: no object, no failure
    EXPECT_EQ(info->SetEnhancedProperties(mzIDispatchC(scriptObjectC::make())), 1);
    EXPECT_EQ(script->callLines(),
              (linesT{"GetconfigurationName/1()", "SetConfigurationName/1(string:other)", "SetRequestLevel/1(int:3)",
                      "GetEnhancedProperties/1()", "SetEnhancedProperties/1(object)"}));
}

TEST(StartInfoByName, TheStubsTakeTheirArgumentKinds) {
    auto* info = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(info);
    byNameS text = callByName(held.get(), "SetEnhancedProperties", listOf({mzComVariantC("not an object")}));
    EXPECT_NE(text.rc, 0u);
    EXPECT_NE(text.description().find("type mismatch on parameter 1"), std::string::npos) << text.description();
    EXPECT_TRUE(info->calls.empty());
    byNameS object = callByName(held.get(), "SetEnhancedProperties", listOf({mzComVariantC(scriptObjectC::make())}));
    EXPECT_EQ(object.rc, 0u) << object.description();
    EXPECT_EQ(info->calls, (linesT{"SetEnhancedProperties()"}));
}

TEST(StartInfoConverters, NullNativeAndWrappedCases) {
    EXPECT_FALSE(proxyFromVariant<cadStartInfoC>(mzComVariantC(static_cast<mzIUnknown*>(nullptr))));
    EXPECT_FALSE(proxyFromVariant<cadStartInfoC>(mzComVariantC()));
    auto* native = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    EXPECT_EQ(proxyFromVariant<cadStartInfoC>(mzComVariantC(held)).get(), native);
    // A pointer of the other class set from the native start information.
    ProxyPtrT<cadProxyInfoC> proxyInfo(held);
    EXPECT_FALSE(proxyInfo);
    proxyInfo.queryFrom(held);
    EXPECT_FALSE(proxyInfo);

    ProxyPtrT<cadProxyInfoC> wrapper = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(scriptObjectC::make()));
    ASSERT_TRUE(wrapper);
    for (const char* id : {"cadProxyInfoC", "CADPROXYINFOC", "cadproxyinfoc"}) {
        SCOPED_TRACE(id);
        mzComPtrT<mzIUnknown> answer;
        EXPECT_EQ(wrapper->QueryInterface(mzIIDS(id), answer.cell()), 0u);
        EXPECT_EQ(identityOf(answer.get()), identityOf(static_cast<mzIDispatch*>(wrapper.get())));
    }
    mzComPtrT<mzIUnknown> none;
    EXPECT_NE(wrapper->QueryInterface(mzIIDS("cadStartInfoC"), none.cell()), 0u);
}

TEST(ProxyInfoWrapper, ListsAreConvertedElementByElement) {
    scriptObjectC* script = nullptr;
    ProxyPtrT<cadProxyInfoC> info = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(scriptObjectC::make(&script)));
    scriptObjectC* startScript = nullptr;
    mzComPtrT<mzIDispatch> startObject = scriptObjectC::make(&startScript);
    startScript->answer("GetProxyName", mzComVariantC("first"));
    script->answer("GetStartConfigurations",
                   mzComVariantC(listOf({mzComVariantC(startObject), mzComVariantC("x"),
                                         mzComVariantC(static_cast<mzIUnknown*>(nullptr))})));
    startInfoListT configurations = info->GetStartConfigurations();
    ASSERT_EQ(configurations.size(), 3u);
    ASSERT_TRUE(configurations[0]);
    EXPECT_EQ(configurations[0]->GetProxyName().toStdString(), "first");
    EXPECT_FALSE(configurations[1]);
    EXPECT_FALSE(configurations[2]);

    struct listCaseS {
        const char* name;
        stringListT (cadProxyInfoC::*operation)();
    };
    const listCaseS lists[] = {
        {"GetProxyPackages", &cadProxyInfoC::GetProxyPackages},
        {"GetExtensions", &cadProxyInfoC::GetExtensions},
        {"GetExportFormats", &cadProxyInfoC::GetExportFormats},
        {"GetImportFormats", &cadProxyInfoC::GetImportFormats},
    };
    for (const listCaseS& c : lists) {
        SCOPED_TRACE(c.name);
        script->answer(c.name, mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(2.0)})));
        stringListT strings = (info.get()->*c.operation)();
        ASSERT_EQ(strings.size(), 2u);
        EXPECT_EQ(strings[0].toStdString(), "a");
        EXPECT_EQ(strings[1].toStdString(), "");
        script->answer(c.name, mzComVariantC(listOf({})));
        EXPECT_EQ((info.get()->*c.operation)().size(), 0u);
        script->answer(c.name, mzComVariantC(7));
        EXPECT_EQ(thrownBy([&] { (info.get()->*c.operation)(); }).description,
                  std::string("Error convert return value in method '") + c.name + "'");
    }

    struct indexCaseS {
        const char* name;
        mzComStringC (cadProxyInfoC::*operation)(int);
    };
    const indexCaseS indexed[] = {
        {"GetProxyPackage", &cadProxyInfoC::GetProxyPackage},
        {"GetExtension", &cadProxyInfoC::GetExtension},
        {"GetExportFormat", &cadProxyInfoC::GetExportFormat},
        {"GetImportFormat", &cadProxyInfoC::GetImportFormat},
    };
    for (const indexCaseS& c : indexed) {
        SCOPED_TRACE(c.name);
        script->answer(c.name, mzComVariantC("ext"));
        EXPECT_EQ((info.get()->*c.operation)(2).toStdString(), "ext");
        EXPECT_EQ(script->callLines().back(), std::string(c.name) + "/1(int:2)");
    }
}

TEST(ProxyInfoByName, TheListStubAnswersObjectsAndEmptyValues) {
    auto* info = new nativeProxyInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(info);
    auto* start = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> heldStart = holdAsDispatch(start);
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>(start));
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>());
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>());
    byNameS listed = callByName(held.get(), "GetStartConfigurations");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{"object", "empty", "empty"}));
    EXPECT_EQ(identityOf(list[0]), identityOf(heldStart.get()));
    byNameS none = callByName(held.get(), "GetDefaultStartConfiguration");
    ASSERT_EQ(none.rc, 0u);
    EXPECT_TRUE(none.result.isEmpty());
}

TEST(InfoThreads, ANativeProxyInfoKeepsItsThreadStartInfosAndWrappersRunWhereCalled) {
    const DWORD self = GetCurrentThreadId();

    auto* proxyInfo = new nativeProxyInfoC;
    mzComPtrT<mzIDispatch> heldProxyInfo = holdAsDispatch(proxyInfo);
    int carried = marshallerRecord("carried");
    byNameS marshalled;
    runOnWorker([&] { marshalled = callByName(heldProxyInfo.get(), "GetProxyName"); });
    EXPECT_EQ(marshalled.rc, 0u) << marshalled.description();
    EXPECT_EQ(proxyInfo->lastThread, self);
    EXPECT_EQ(marshallerRecord("carried"), carried + 1);

    auto* startInfo = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> heldStartInfo = holdAsDispatch(startInfo);
    carried = marshallerRecord("carried");
    byNameS direct;
    DWORD worker = runOnWorker([&] { direct = callByName(heldStartInfo.get(), "GetProxyName"); });
    EXPECT_EQ(direct.rc, 0u) << direct.description();
    EXPECT_EQ(startInfo->lastThread, worker);
    EXPECT_EQ(marshallerRecord("carried"), carried);

    scriptObjectC* script = nullptr;
    ProxyPtrT<cadProxyInfoC> wrapper = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(scriptObjectC::make(&script)));
    script->answer("GetCadName", mzComVariantC("cad"));
    mzComPtrT<mzIDispatch> heldWrapper(static_cast<mzIDispatch*>(wrapper.get()));
    byNameS forwarded;
    worker = runOnWorker([&] { forwarded = callByName(heldWrapper.get(), "GetCadName"); });
    EXPECT_EQ(forwarded.rc, 0u) << forwarded.description();
    EXPECT_EQ(describe(forwarded.result), "string:cad");
    ASSERT_EQ(script->calls().size(), 1u);
    EXPECT_EQ(script->calls()[0].thread, worker);
    EXPECT_EQ(marshallerRecord("carried"), carried);
}

}  // namespace
