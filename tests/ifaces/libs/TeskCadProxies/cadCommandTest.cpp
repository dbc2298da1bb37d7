// Commands and the command manager: Execute's three calls, the converted
// answers, native commands handed back as themselves, and scripts calling
// a native manager by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

ProxyPtrT<cadCommandC> wrappedCommand(answeringObjectC** script) {
    return proxyFromDispatch<cadCommandC>(mzIDispatchC(answeringObjectC::make(script)));
}

TEST(CommandWrapper, ExecuteClearsRunsAndClearsAndStopsAtTheFirstFailure) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadCommandC> command = wrappedCommand(&script);
    script->answer("ClearResults", mzComVariantC(0));
    script->answer("Execute", mzComVariantC(7));
    script->answer("ClearParameters", mzComVariantC(0));
    EXPECT_EQ(command->Execute(), 7);
    EXPECT_EQ(script->callLines(), (linesT{"ClearResults/1()", "Execute/1()", "ClearParameters/1()"}));

    struct failureS {
        const char* failing;
        linesT sent;
    };
    const failureS failures[] = {
        {"Execute", {"ClearResults/1()", "Execute/1()"}},
        {"ClearResults", {"ClearResults/1()"}},
    };
    for (const failureS& f : failures) {
        SCOPED_TRACE(f.failing);
        answeringObjectC* failing = nullptr;
        ProxyPtrT<cadCommandC> other = wrappedCommand(&failing);
        failing->answer("ClearResults", mzComVariantC(0));
        failing->answer("Execute", mzComVariantC(1));
        failing->raise(f.failing, "the command failed");
        EXPECT_EQ(thrownBy([&] { other->Execute(); }).description, "the command failed");
        EXPECT_EQ(failing->callLines(), f.sent);
    }
    // "ClearParameters" answering no number fails the call in its name.
    answeringObjectC* noNumber = nullptr;
    ProxyPtrT<cadCommandC> third = wrappedCommand(&noNumber);
    noNumber->answer("ClearResults", mzComVariantC(0));
    noNumber->answer("Execute", mzComVariantC(1));
    noNumber->answer("ClearParameters", mzComVariantC("x"));
    EXPECT_EQ(thrownBy([&] { third->Execute(); }).description,
              "Error convert return value in method 'ClearParameters'");
}

TEST(CommandWrapper, AnswersAreConvertedByTheirKind) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadCommandC> command = wrappedCommand(&script);
    script->answer("Clone", mzComVariantC(4));
    EXPECT_EQ(thrownBy([&] { command->Clone(); }).description, "Error convert return value in method 'Clone'");
    mzComPtrT<mzIDispatch> copy = answeringObjectC::make();
    script->answer("Clone", mzComVariantC(copy));
    ProxyPtrT<cadCommandC> cloned = command->Clone();
    ASSERT_TRUE(cloned);
    EXPECT_EQ(identityOf(cloned->GetDispatch().get()), identityOf(copy.get()));

    script->answer("SetParameter", mzComVariantC(1));
    script->answer("GetResult", mzComVariantC(2.5));
    script->answer("HasParameter", mzComVariantC(1));
    EXPECT_EQ(command->SetParameter(mzComStringC("MetaDocument"), mzComVariantC(listOf({}))), 1);
    EXPECT_EQ(kindOf(command->GetResult(mzComStringC("targetFile"))), "double:2.5");
    EXPECT_TRUE(command->HasParameter(mzComStringC("CadDocument")));
    script->answer("MergeOptions", mzComVariantC(0));
    EXPECT_EQ(command->MergeOptions(mzIDispatchC()), 0);
    linesT lines = script->callLines();
    EXPECT_EQ(linesT(lines.end() - 4, lines.end()),
              (linesT{"SetParameter/1(string:MetaDocument,list:0)", "GetResult/1(string:targetFile)",
                      "HasParameter/1(string:CadDocument)", "MergeOptions/1(object:null)"}));
}

TEST(CommandManagerWrapper, CommandsAndNamesComeBackConverted) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadCommandManagerC> manager =
        proxyFromDispatch<cadCommandManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    auto* native = new nativeCommandC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    auto* root = new nativeRootC(mzIDispatchC(answeringObjectC::make()));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);

    script->answer("RegisterCommand", mzComVariantC(1));
    EXPECT_EQ(manager->RegisterCommand(ProxyPtrT<cadScriptingRootC>(root), ProxyPtrT<cadCommandC>(native)), 1);
    const std::vector<answeringObjectC::callS> calls = script->calls();
    const answeringObjectC::callS& registered = calls.back();
    EXPECT_EQ(identityOf(registered.values[0]), identityOf(heldRoot.get()));
    EXPECT_EQ(identityOf(registered.values[1]), identityOf(held.get()));

    // The registry answers the native command: it comes back as itself.
    script->answer("GetCommand", mzComVariantC(held));
    EXPECT_EQ(manager->GetCommand(ProxyPtrT<cadScriptingRootC>(), mzComStringC("PlaceDocument")).get(), native);
    EXPECT_EQ(script->callLines().back(), "GetCommand/1(empty,string:PlaceDocument)");
    script->answer("GetCommand", mzComVariantC("PlaceDocument"));
    EXPECT_FALSE(manager->GetCommand(ProxyPtrT<cadScriptingRootC>(), mzComStringC("PlaceDocument")));

    script->answer("GetRegisteredCommandNames",
                   mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(2), mzComVariantC("b")})));
    stringListT names = manager->GetRegisteredCommandNames(ProxyPtrT<cadScriptingRootC>());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].toStdString(), "a");
    EXPECT_EQ(names[1].toStdString(), "");
    EXPECT_EQ(names[2].toStdString(), "b");
}

TEST(CommandManagerByName, AValueWithoutObjectGoesOnAsAnEmptyRoot) {
    answeringObjectC* script = nullptr;
    auto* manager = new nativeCommandManagerC(mzIDispatchC(answeringObjectC::make(&script)));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    byNameS byName = callByName(held.get(), "GetCommand", listOf({mzComVariantC(3), mzComVariantC("Place")}));
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    EXPECT_TRUE(byName.result.isEmpty());
    EXPECT_EQ(script->callLines(), (linesT{"GetCommand/1(empty,string:Place)"}));

    script->answer("GetRegisteredCommandNames", mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(1)})));
    byNameS names = callByName(held.get(), "GetRegisteredCommandNames", listOf({mzComVariantC()}));
    ASSERT_EQ(names.rc, 0u) << names.description();
    mzComVariantArrayC list;
    ASSERT_EQ(names.result.getArray(&list), 0u);
    EXPECT_EQ(kindsOf(list), (linesT{"string:a", "string:"}));
}

TEST(CommandByName, ScriptsReachANativeCommand) {
    auto* native = new nativeCommandC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    byNameS set = callByName(held.get(), "setparameter", listOf({mzComVariantC("MetaDocument"), mzComVariantC()}));
    ASSERT_EQ(set.rc, 0u) << set.description();
    byNameS merge = callByName(held.get(), "MergeOptions", listOf({mzComVariantC(5)}));
    ASSERT_EQ(merge.rc, 0u) << merge.description();
    byNameS run = callByName(held.get(), "Execute");
    ASSERT_EQ(run.rc, 0u);
    EXPECT_EQ(kindOf(run.result), "int:1");
    EXPECT_EQ(native->calls, (linesT{"SetParameter(MetaDocument)", "MergeOptions(null)", "Execute()"}));
}

}  // namespace
