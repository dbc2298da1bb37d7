// The option manager, options providers and option callbacks: the values
// sent, creation options sent as fresh meta objects, the native-only
// callback of a call by name, and the lists of providers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchg.h"
#include "engineCalls.h"
#include "metaTestHelpers.h"
#include "nativeObjects.h"
#include "answeringObjects.h"
#include "tesk/xchgStandIn.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// The key a catalog meta object answers.
std::string keyOf(const mzComVariantC& metaObject) {
    mzComPtrT<mzIUnknown> object;
    if (metaObject.getObject(&object) != 0 || !object) return "no object";
    mzComPtrT<mzIDispatch> dispatch;
    dispatch.queryAssign(object.get());
    byNameS key = callByName(dispatch.get(), "GetKey");
    return kindOf(key.result);
}

TEST(OptionWrappers, BooleansTravelAsZeroOrOne) {
    answeringObjectC* providerScript = nullptr;
    ProxyPtrT<cadOptionsProviderC> provider =
        proxyFromDispatch<cadOptionsProviderC>(mzIDispatchC(answeringObjectC::make(&providerScript)));
    answeringObjectC* callbackScript = nullptr;
    ProxyPtrT<cadOptionCallbackC> callback =
        proxyFromDispatch<cadOptionCallbackC>(mzIDispatchC(answeringObjectC::make(&callbackScript)));
    answeringObjectC* managerScript = nullptr;
    ProxyPtrT<cadOptionManagerC> manager =
        proxyFromDispatch<cadOptionManagerC>(mzIDispatchC(answeringObjectC::make(&managerScript)));
    providerScript->answer("AddBooleanOption", mzComVariantC(1));
    callbackScript->answer("SetBooleanOption", mzComVariantC(1));
    managerScript->answer("SetBooleanOption", mzComVariantC(1));
    provider->AddBooleanOption(mzComStringC("a"), true, mzComStringC("x"), mzComStringC("y"), mzComStringC("z"));
    callback->SetBooleanOption(mzComStringC("n"), false);
    manager->SetBooleanOption(mzComStringC("Placement"), mzComStringC("n"), true);
    managerScript->answer("GetStringOption", mzComVariantC("1"));
    EXPECT_EQ(manager->GetStringOption(mzComStringC("Placement"), mzComStringC("PL_DisplayPreviewImages")).toStdString(),
              "1");
    EXPECT_EQ(providerScript->callLines(), (linesT{"AddBooleanOption/1(string:a,int:1,string:x,string:y,string:z)"}));
    EXPECT_EQ(callbackScript->callLines(), (linesT{"SetBooleanOption/1(string:n,int:0)"}));
    EXPECT_EQ(managerScript->callLines(),
              (linesT{"SetBooleanOption/1(string:Placement,string:n,int:1)",
                      "GetStringOption/1(string:Placement,string:PL_DisplayPreviewImages)"}));

    providerScript->answer("GetOptionMetaData", mzComVariantC());
    EXPECT_EQ(thrownBy([&] { provider->GetOptionMetaData(mzComStringC("a")); }).description,
              "Error convert return value in method 'GetOptionMetaData'");
}

TEST(OptionManagerWrapper, EachCreationOptionSendsAFreshMetaObjectOfTheNode) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    metaTreePtrT part = tree.getTreePtr();
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadOptionManagerC> manager =
        proxyFromDispatch<cadOptionManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("GetStringCreationOption", mzComVariantC("v"));
    const int from = engineCallCount();
    EXPECT_EQ(manager->GetStringCreationOption(part, mzComStringC("n")).toStdString(), "v");
    EXPECT_EQ(manager->GetStringCreationOption(part, mzComStringC("n")).toStdString(), "v");
    EXPECT_EQ(engineCallsSince(from, {"Create"}), (linesT{"Create|PART", "Create|PART"}));
    const std::vector<answeringObjectC::callS> calls = script->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (linesT{"object", "string:n"}));
    EXPECT_NE(identityOf(calls[0].values[0]), identityOf(calls[1].values[0]));
    EXPECT_EQ(keyOf(calls[0].values[0]), "string:PART");

    // No meta object can be made: the empty value goes in its place.
    auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer");
    ASSERT_TRUE(answer);
    answer("metafactory.Create", "empty");
    script->answer("InitCreationOptions", mzComVariantC(1));
    EXPECT_EQ(manager->InitCreationOptions(part), 1);
    answer(nullptr, nullptr);
    EXPECT_EQ(script->callLines().back(), "InitCreationOptions/1(empty)");
}

TEST(OptionManagerByName, CreationOptionsNeedAMetaObjectAndTheCallbackANativeOne) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    answeringObjectC* script = nullptr;
    auto* native = new nativeOptionManagerC(mzIDispatchC(answeringObjectC::make(&script)));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    script->answer("GetBooleanCreationOption", mzComVariantC(1));
    script->answer("SetCadCallback", mzComVariantC(1));

    // A meta object of the node: the node goes on as a fresh meta object.
    mzIDispatchC meta = TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0);
    byNameS fine = callByName(held.get(), "GetBooleanCreationOption", listOf({mzComVariantC(meta), mzComVariantC("n")}));
    ASSERT_EQ(fine.rc, 0u) << fine.description();
    EXPECT_EQ(kindOf(fine.result), "bool:1");
    ASSERT_EQ(script->calls().size(), 1u);
    EXPECT_EQ(keyOf(script->calls()[0].values[0]), "string:PART");

    for (const mzComVariantC& wrong : {mzComVariantC(answeringObjectC::make()), mzComVariantC(), mzComVariantC("PART")}) {
        SCOPED_TRACE(kindOf(wrong));
        byNameS refused = callByName(held.get(), "GetBooleanCreationOption", listOf({wrong, mzComVariantC("n")}));
        EXPECT_NE(refused.rc, 0u);
        EXPECT_NE(refused.description().find("type mismatch on parameter 1"), std::string::npos)
            << refused.description();
    }
    EXPECT_EQ(script->calls().size(), 1u);

    byNameS scripted = callByName(held.get(), "SetCadCallback", listOf({mzComVariantC(answeringObjectC::make())}));
    EXPECT_NE(scripted.rc, 0u);
    EXPECT_NE(scripted.description().find("type mismatch on parameter 1"), std::string::npos) << scripted.description();
    EXPECT_EQ(script->calls().size(), 1u);
    auto* callback = new nativeOptionCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(callback);
    byNameS accepted = callByName(held.get(), "setcadcallback", listOf({mzComVariantC(heldCallback)}));
    ASSERT_EQ(accepted.rc, 0u) << accepted.description();
    EXPECT_EQ(identityOf(script->calls().back().values[0]), identityOf(heldCallback.get()));
}

TEST(OptionManagerByName, ProvidersComeBackAsObjectsOrEmptyValues) {
    answeringObjectC* script = nullptr;
    auto* native = new nativeOptionManagerC(mzIDispatchC(answeringObjectC::make(&script)));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    mzComPtrT<mzIDispatch> provider = answeringObjectC::make();
    script->answer("GetOptionsProviders", mzComVariantC(listOf({mzComVariantC(provider), mzComVariantC()})));
    optionsProviderListT providers = native->GetOptionsProviders();
    ASSERT_EQ(providers.size(), 2u);
    ASSERT_TRUE(providers[0]);
    EXPECT_EQ(identityOf(providers[0]->GetDispatch().get()), identityOf(provider.get()));
    EXPECT_FALSE(providers[1]);
    byNameS listed = callByName(held.get(), "GetOptionsProviders");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    EXPECT_EQ(kindsOf(list), (linesT{"object", "empty"}));
    EXPECT_EQ(identityOf(list[0]), identityOf(provider.get()));

    script->answer("RegisterOptionsProvider", mzComVariantC(1));
    EXPECT_EQ(native->RegisterOptionsProvider(ProxyPtrT<cadOptionsProviderC>()), 1);
    EXPECT_EQ(script->callLines().back(), "RegisterOptionsProvider/1(empty)");
}

}  // namespace
