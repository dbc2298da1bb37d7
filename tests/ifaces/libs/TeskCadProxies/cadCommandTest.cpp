// Commands and the command manager: Execute's three calls, the converted
// answers, native commands handed back as themselves, and scripts calling
// a native manager by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// The catalog's script command: MakeCommand(failing, cleared) fails the
// step named failing with "the command failed" and answers cleared from
// "ClearParameters"; the other answers are what a test writes into them.
const wchar_t* const kCommandScript =
    L"Class Command\n"
    L"  Public failing\n"
    L"  Public cleared\n"
    L"  Public cloneAnswer\n"
    L"  Private Function Fail(stepName)\n"
    L"    If failing = stepName Then Err.Raise 1, \"script\", \"the command failed\"\n"
    L"  End Function\n"
    L"  Public Function ClearResults()\n"
    L"    Fail \"ClearResults\"\n"
    L"    ClearResults = 0\n"
    L"  End Function\n"
    L"  Public Function Execute()\n"
    L"    Fail \"Execute\"\n"
    L"    Execute = 7\n"
    L"  End Function\n"
    L"  Public Function ClearParameters()\n"
    L"    ClearParameters = cleared\n"
    L"  End Function\n"
    L"  Public Function Clone()\n"
    L"    If IsObject(cloneAnswer) Then Set Clone = cloneAnswer Else Clone = cloneAnswer\n"
    L"  End Function\n"
    L"  Public Function SetParameter(name, value)\n"
    L"    SetParameter = 1\n"
    L"  End Function\n"
    L"  Public Function GetResult(name)\n"
    L"    GetResult = 2.5\n"
    L"  End Function\n"
    L"  Public Function HasParameter(name)\n"
    L"    HasParameter = 1\n"
    L"  End Function\n"
    L"  Public Function MergeOptions(options)\n"
    L"    MergeOptions = 0\n"
    L"  End Function\n"
    L"End Class\n"
    L"Function MakeCommand(failing, cleared)\n"
    L"  Dim c\n"
    L"  Set c = New Command\n"
    L"  c.failing = failing\n"
    L"  c.cleared = cleared\n"
    L"  Set MakeCommand = c\n"
    L"End Function\n"
    // The command manager: "GetCommand" and "GetRegisteredCommandNames"
    // answer what a test wrote into them.
    L"Class Manager\n"
    L"  Public commandAnswer\n"
    L"  Public namesAnswer\n"
    L"  Public Function RegisterCommand(root, command)\n"
    L"    RegisterCommand = 1\n"
    L"  End Function\n"
    L"  Public Function GetCommand(root, name)\n"
    L"    If IsObject(commandAnswer) Then Set GetCommand = commandAnswer Else GetCommand = commandAnswer\n"
    L"  End Function\n"
    L"  Public Function GetRegisteredCommandNames(root)\n"
    L"    GetRegisteredCommandNames = namesAnswer\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Plain\n"
    L"End Class\n";

mzComPtrT<mzIDispatch> commandScript(const wchar_t* expression = L"MakeCommand(\"\", 0)") {
    return scriptObject(kCommandScript, expression);
}

// Wraps the script object in a cadCommandC proxy, so each proxy method below reaches the script by
// name and has its answer converted.
ProxyPtrT<cadCommandC> wrap(const mzComPtrT<mzIDispatch>& script) {
    return proxyFromDispatch<cadCommandC>(mzIDispatchC(script));
}

// A command that succeeds answers Execute's 7. The log then shows the three calls in this order,
// each with flags 1 and no arguments: ClearResults, Execute, ClearParameters.
TEST(CommandWrapper, ExecuteClearsRunsAndClearsAndStopsAtTheFirstFailure) {
    mzComPtrT<mzIDispatch> script = commandScript();
    ProxyPtrT<cadCommandC> command = wrap(script);
    EXPECT_EQ(command->Execute(), 7);
    EXPECT_EQ(scriptCalls(script), (linesT{"ClearResults/1()", "Execute/1()", "ClearParameters/1()"}));

    struct failureS {
        const wchar_t* script;
        linesT sent;
    };
    // Each entry names the failing step and the calls the script should see. The failing step is
    // the last one sent, so a failing Execute skips ClearParameters and a failing ClearResults
    // skips both later steps.
    const failureS failures[] = {
        {L"MakeCommand(\"Execute\", 0)", {"ClearResults/1()", "Execute/1()"}},
        {L"MakeCommand(\"ClearResults\", 0)", {"ClearResults/1()"}},
    };
    for (const failureS& f : failures) {
        // Labels any failure in this pass with the script expression, narrowed.
        SCOPED_TRACE(testsupport::narrow(f.script));
        mzComPtrT<mzIDispatch> failing = commandScript(f.script);
        ProxyPtrT<cadCommandC> other = wrap(failing);
        // The exception carries the description that the script's Err.Raise gave.
        EXPECT_EQ(thrownBy([&] { other->Execute(); }).description, "the command failed");
        EXPECT_EQ(scriptCalls(failing), f.sent);
    }
    // "ClearParameters" answering no number fails the call in its name.
    ProxyPtrT<cadCommandC> third = wrap(commandScript(L"MakeCommand(\"\", \"x\")"));
    // The failure names ClearParameters, the method whose answer did not convert, though Execute
    // before it succeeded.
    EXPECT_EQ(thrownBy([&] { third->Execute(); }).description,
              "Error convert return value in method 'ClearParameters'");
}

TEST(CommandWrapper, AnswersAreConvertedByTheirKind) {
    mzComPtrT<mzIDispatch> script = commandScript();
    ProxyPtrT<cadCommandC> command = wrap(script);
    // A number where Clone must answer an object makes the proxy throw a conversion error naming
    // the method.
    writeProperty(script, "cloneAnswer", mzComVariantC(4));
    EXPECT_EQ(thrownBy([&] { command->Clone(); }).description, "Error convert return value in method 'Clone'");
    mzComPtrT<mzIDispatch> copy = scriptObject(kCommandScript, L"New Plain");
    // With an object as the answer, Clone gives a wrapper whose dispatch has the same identity as
    // the script object.
    writeProperty(script, "cloneAnswer", mzComVariantC(copy));
    ProxyPtrT<cadCommandC> cloned = command->Clone();
    ASSERT_TRUE(cloned);
    EXPECT_EQ(identityOf(cloned->GetDispatch().get()), identityOf(copy.get()));

    // The log writes arguments by kind: listOf({}) as "list:0", a default mzIDispatchC as
    // "object:null".
    EXPECT_EQ(command->SetParameter(mzComStringC("MetaDocument"), mzComVariantC(listOf({}))), 1);
    EXPECT_EQ(describe(command->GetResult(mzComStringC("targetFile"))), "double:2.5");
    EXPECT_TRUE(command->HasParameter(mzComStringC("CadDocument")));
    EXPECT_EQ(command->MergeOptions(mzIDispatchC()), 0);
    linesT lines = scriptCalls(script);
    // Clone was called twice above, so only the last four lines are compared; the ASSERT_GE keeps
    // the iterator arithmetic within the vector.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(linesT(lines.end() - 4, lines.end()),
              (linesT{"SetParameter/1(string:MetaDocument,list:0)", "GetResult/1(string:targetFile)",
                      "HasParameter/1(string:CadDocument)", "MergeOptions/1(object:null)"}));
}

TEST(CommandManagerWrapper, CommandsAndNamesComeBackConverted) {
    mzComPtrT<mzIDispatch> script = scriptObject(kCommandScript, L"New Manager");
    ProxyPtrT<cadCommandManagerC> manager = proxyFromDispatch<cadCommandManagerC>(mzIDispatchC(script));
    // Both native objects are held through holdAsDispatch, and RegisterCommand must send exactly
    // those dispatches, as the objectTag comparison checks.
    auto* native = new nativeCommandC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    auto* root = new nativeRootC(mzIDispatchC(scriptObject(kCommandScript, L"New Plain")));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);

    EXPECT_EQ(manager->RegisterCommand(ProxyPtrT<cadScriptingRootC>(root), ProxyPtrT<cadCommandC>(native)), 1);
    EXPECT_EQ(scriptCalls(script).back(),
              "RegisterCommand/1(" + objectTag(heldRoot.get()) + "," + objectTag(held.get()) + ")");

    // The registry answers the native command: it comes back as itself.
    writeProperty(script, "commandAnswer", mzComVariantC(held));
    // An empty root proxy goes as "empty". The native command answered by the script comes back as
    // the native pointer itself, not as a new wrapper.
    EXPECT_EQ(manager->GetCommand(ProxyPtrT<cadScriptingRootC>(), mzComStringC("PlaceDocument")).get(), native);
    EXPECT_EQ(scriptCalls(script).back(), "GetCommand/1(empty,string:PlaceDocument)");
    writeProperty(script, "commandAnswer", mzComVariantC("PlaceDocument"));
    // A string answer holds no object, so GetCommand gives a null proxy instead of throwing.
    EXPECT_FALSE(manager->GetCommand(ProxyPtrT<cadScriptingRootC>(), mzComStringC("PlaceDocument")));

    // A list element that is not a string (the 2) becomes an empty string in its place, so the
    // length and order stay as sent.
    writeProperty(script, "namesAnswer", mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(2), mzComVariantC("b")})));
    stringListT names = manager->GetRegisteredCommandNames(ProxyPtrT<cadScriptingRootC>());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].toStdString(), "a");
    EXPECT_EQ(names[1].toStdString(), "");
    EXPECT_EQ(names[2].toStdString(), "b");
}

// Called by name on the native manager, the int 3 given for the root holds no object. It goes on
// to the script as an empty root instead of being refused.
TEST(CommandManagerByName, AValueWithoutObjectGoesOnAsAnEmptyRoot) {
    mzComPtrT<mzIDispatch> script = scriptObject(kCommandScript, L"New Manager");
    auto* manager = new nativeCommandManagerC(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    byNameS byName = callByName(held.get(), "GetCommand", listOf({mzComVariantC(3), mzComVariantC("Place")}));
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    // commandAnswer was never written, so the script answers an empty value and the call still
    // succeeds.
    EXPECT_TRUE(byName.result.isEmpty());
    EXPECT_EQ(scriptCalls(script), (linesT{"GetCommand/1(empty,string:Place)"}));

    // In the by-name answer the number 1 becomes "string:", an empty string, while "a" stays as it
    // is.
    writeProperty(script, "namesAnswer", mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(1)})));
    byNameS names = callByName(held.get(), "GetRegisteredCommandNames", listOf({mzComVariantC()}));
    ASSERT_EQ(names.rc, 0u) << names.description();
    mzComVariantArrayC list;
    ASSERT_EQ(names.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{"string:a", "string:"}));
}

TEST(CommandByName, ScriptsReachANativeCommand) {
    auto* native = new nativeCommandC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // The lower-case name "setparameter" still reaches SetParameter. The native log records only
    // the parameter's name.
    byNameS set = callByName(held.get(), "setparameter", listOf({mzComVariantC("MetaDocument"), mzComVariantC()}));
    ASSERT_EQ(set.rc, 0u) << set.description();
    // The int 5 as options holds no object and is logged as "MergeOptions(null)", so it passes as
    // a null dispatch.
    byNameS merge = callByName(held.get(), "MergeOptions", listOf({mzComVariantC(5)}));
    ASSERT_EQ(merge.rc, 0u) << merge.description();
    byNameS run = callByName(held.get(), "Execute");
    ASSERT_EQ(run.rc, 0u);
    // Execute on the native command answers int 1, unlike the script command's 7.
    EXPECT_EQ(describe(run.result), "int:1");
    EXPECT_EQ(native->calls, (linesT{"SetParameter(MetaDocument)", "MergeOptions(null)", "Execute()"}));
}

}  // namespace
