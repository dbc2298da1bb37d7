// The object factory, builders and the native check-in: the names and
// arguments sent, results without object, builders taken from scripts, and
// the check-in's script object built through a factory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineCalls.h"
#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

TEST(ObjectFactoryWrapper, NamesArgumentsAndObjectResults) {
    answeringObjectC* script = nullptr;
    cadObjectFactoryVBSC factory{mzIDispatchC(answeringObjectC::make(&script))};
    script->answer("GetBuilderNames", mzComVariantC(listOf({mzComVariantC("b")})));
    EXPECT_EQ(factory.GetBuilderNames().size(), 1u);
    EXPECT_EQ(factory.GetBuilderNames(ProxyPtrT<cadScriptingRootC>()).size(), 1u);
    script->answer("getInProcessObject", mzComVariantC(4));
    EXPECT_FALSE(factory.GetInProcessObject(mzComStringC("x")));
    EXPECT_FALSE(factory.CreateInProcessObject(mzComStringC("y")));
    mzComPtrT<mzIDispatch> built = answeringObjectC::make();
    script->answer("Build", mzComVariantC(built));
    EXPECT_EQ(identityOf(factory.Build(mzComStringC("iface.cadcommandbase")).get()), identityOf(built.get()));

    answeringObjectC* builderScript = nullptr;
    mzComPtrT<mzIDispatch> builderObject = answeringObjectC::make(&builderScript);
    script->answer("RegisterBuilder", mzComVariantC(1));
    factory.RegisterBuilder(ProxyPtrT<cadScriptingRootC>(), mzComStringC("b"),
                            proxyFromDispatch<cadObjectBuilderC>(mzIDispatchC(builderObject)));
    EXPECT_EQ(script->callLines(),
              (linesT{"GetBuilderNames/1()", "GetBuilderNames/1(empty)", "getInProcessObject/1(string:x)",
                      "createInProcesObject/1(string:y)", "Build/1(string:iface.cadcommandbase)",
                      "RegisterBuilder/1(empty,string:b,object)"}));
    EXPECT_EQ(identityOf(script->calls().back().values[2]), identityOf(builderObject.get()));
    EXPECT_TRUE(builderScript->calls().empty());

    // The builder's own Build needs an object.
    builderScript->answer("Build", mzComVariantC());
    EXPECT_EQ(thrownBy([&] { proxyFromDispatch<cadObjectBuilderC>(mzIDispatchC(builderObject))->Build(); }).description,
              "Error convert return value in method 'Build'");
}

TEST(ObjectFactoryByName, BuildersAreTakenAsTheyComeAndNativeOnesAsThemselves) {
    auto* factory = new nativeObjectFactoryC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(factory);
    answeringObjectC* builderScript = nullptr;
    mzComPtrT<mzIDispatch> scriptBuilder = answeringObjectC::make(&builderScript);
    auto* nativeBuilder = new nativeBuilderC;
    mzComPtrT<mzIDispatch> heldBuilder = holdAsDispatch(nativeBuilder);
    for (const mzComPtrT<mzIDispatch>& builder : {scriptBuilder, heldBuilder}) {
        byNameS c = callByName(held.get(), "RegisterBuilder",
                               listOf({mzComVariantC(), mzComVariantC("b"), mzComVariantC(builder)}));
        ASSERT_EQ(c.rc, 0u) << c.description();
    }
    ASSERT_EQ(factory->builders.size(), 2u);
    EXPECT_EQ(identityOf(factory->builders[0]->GetDispatch().get()), identityOf(scriptBuilder.get()));
    EXPECT_TRUE(builderScript->calls().empty());
    EXPECT_EQ(factory->builders[1].get(), nativeBuilder);

    // A native builder's null object goes to the script as an object value.
    byNameS built = callByName(heldBuilder.get(), "Build");
    ASSERT_EQ(built.rc, 0u) << built.description();
    EXPECT_EQ(kindOf(built.result), "object:null");
}

TEST(NativeCheckin, ItsScriptObjectComesFromANewFactory) {
    substitutesC substitutes;
    answeringObjectC* factoryScript = nullptr;
    mzComPtrT<mzIDispatch> factoryObject = answeringObjectC::make(&factoryScript);
    answeringObjectC* checkinScript = nullptr;
    mzComPtrT<mzIDispatch> checkinObject = answeringObjectC::make(&checkinScript);
    factoryScript->answer("Build", mzComVariantC(checkinObject));
    substitutes.put("iface.cadobjectfactory", factoryObject.get());
    const int from = engineCallCount();
    std::unique_ptr<cadNativeCheckinC> checkin;
    {
        creationLogC log;
        checkin.reset(new cadNativeCheckinC);
    }
    EXPECT_EQ(engineCallsSince(from, {"create"}),
              (linesT{"create|component|iface.cadobjectfactory|mzIDispatch|0"}));
    EXPECT_EQ(factoryScript->callLines(), (linesT{"Build/1(string:iface.cadnativecheckin)"}));

    checkinScript->answer("GetCustomParameters", mzComVariantC(4));
    EXPECT_EQ(thrownBy([&] { checkin->GetCustomParameters(); }).description,
              "Error convert return value in method 'GetCustomParameters'");
    checkinScript->answer("GetErrors", mzComVariantC(listOf({mzComVariantC("e1"), mzComVariantC(5)})));
    stringListT errors;
    checkin->GetErrors(errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].toStdString(), "e1");
    EXPECT_EQ(errors[1].toStdString(), "");
    EXPECT_EQ(checkin->GetErrors().size(), 2);
    checkinScript->answer("Execute", mzComVariantC(1));
    EXPECT_EQ(checkin->Execute(true), 1);
    EXPECT_EQ(checkin->Execute(false), 1);
    linesT lines = checkinScript->callLines();
    EXPECT_EQ(linesT(lines.end() - 2, lines.end()), (linesT{"Execute/1(int:1)", "Execute/1(int:0)"}));

    // Scripts call the check-in by name; a document must be a document.
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(checkin.release()));
    checkinScript->answer("SetCadDocument", mzComVariantC(1));
    byNameS none = callByName(held.get(), "SetCadDocument", listOf({mzComVariantC()}));
    ASSERT_EQ(none.rc, 0u) << none.description();
    EXPECT_EQ(checkinScript->callLines().back(), "SetCadDocument/1(empty)");
    byNameS other = callByName(held.get(), "SetCadDocument", listOf({mzComVariantC(typedScript("cadAttributeC"))}));
    EXPECT_NE(other.rc, 0u);
}

TEST(NativeCheckin, WithoutTheFactoryItsConstructionThrows) {
    enginetest::refuseInterface("iface.cadobjectfactory");
    exceptionTextS failed = thrownBy([] { cadNativeCheckinC checkin; });
    EXPECT_EQ(failed.description, "Call on NULL object");
}

}  // namespace
