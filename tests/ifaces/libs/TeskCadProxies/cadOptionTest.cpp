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
#include "scriptObjects.h"
#include "standin/xchgStandIn.h"

using namespace proxiestest;

namespace {

// Checks how the option proxies pass values to script objects, each made from one shared script
// source. Calls go through a proxy or by name on a native manager that wraps the script, and the
// result is read from the script's own call log. Booleans arrive as int 0 or 1, and the script's
// string "1" is read back as a string. Each creation option call gets a newly made meta object of
// the node, or the empty value when the engine makes none. Calls by name check each parameter type
// before the script is reached, and the manager's provider list comes back with a null proxy
// wherever the script list holds the empty value.
typedef std::vector<std::string> linesT;

// The catalog's script options: a provider, a callback and an option
// manager. The manager keeps the meta objects it is given (so that each
// stays the object the call log names) and tells their keys; its providers
// are what a test wrote into "providers".
const wchar_t* const kOptionScript =
    L"Class Plain\n"
    L"End Class\n"
    L"Class Provider\n"
    L"  Public Function AddBooleanOption(name, value, group, label, tip)\n"
    L"    AddBooleanOption = 1\n"
    L"  End Function\n"
    L"  Public Function GetOptionMetaData(name)\n"
    L"    GetOptionMetaData = Empty\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Callback\n"
    L"  Public Function SetBooleanOption(name, value)\n"
    L"    SetBooleanOption = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Manager\n"
    L"  Public providers\n"
    L"  Private first\n"
    L"  Private second\n"
    L"  Private Sub Keep(meta)\n"
    L"    If IsEmpty(first) Then Set first = meta Else Set second = meta\n"
    L"  End Sub\n"
    L"  Public Function FirstKey()\n"
    L"    FirstKey = first.GetKey()\n"
    L"  End Function\n"
    L"  Public Function SetBooleanOption(group, name, value)\n"
    L"    SetBooleanOption = 1\n"
    L"  End Function\n"
    L"  Public Function GetStringOption(group, name)\n"
    L"    GetStringOption = \"1\"\n"
    L"  End Function\n"
    L"  Public Function GetStringCreationOption(meta, name)\n"
    L"    Keep meta\n"
    L"    GetStringCreationOption = \"v\"\n"
    L"  End Function\n"
    L"  Public Function GetBooleanCreationOption(meta, name)\n"
    L"    Keep meta\n"
    L"    GetBooleanCreationOption = 1\n"
    L"  End Function\n"
    L"  Public Function InitCreationOptions(meta)\n"
    L"    InitCreationOptions = 1\n"
    L"  End Function\n"
    L"  Public Function SetCadCallback(callback)\n"
    L"    SetCadCallback = 1\n"
    L"  End Function\n"
    L"  Public Function GetOptionsProviders()\n"
    L"    GetOptionsProviders = providers\n"
    L"  End Function\n"
    L"  Public Function RegisterOptionsProvider(provider)\n"
    L"    RegisterOptionsProvider = 1\n"
    L"  End Function\n"
    L"End Class\n";

// The key of the first meta object the manager script was given.
std::string firstKeyOf(const mzComPtrT<mzIDispatch>& script) {
    // FirstKey in the script calls GetKey on the first meta object it kept, so this reads that
    // object's key and gives it as text such as "string:PART".
    byNameS key = callByName(script.get(), "FirstKey");
    // A failed call still gives text, starting "failed: " with the call's description, so a
    // mismatch in EXPECT_EQ shows the reason instead of an empty string.
    return key.rc == 0 ? describe(key.result) : "failed: " + key.description();
}

// The calls of the script's log with that name.
linesT callsNamed(const mzComPtrT<mzIDispatch>& script, const std::string& name) {
    linesT out;
    // Log lines have the form "Name/1(args)". The prefix compared is the name plus "/", so a
    // method whose name merely begins with the given name is not counted.
    for (const std::string& line : scriptCalls(script))
        if (line.compare(0, name.size() + 1, name + "/") == 0) out.push_back(line);
    return out;
}

// One instance of each script class sits behind its own proxy. The provider and the callback each
// get one call, and the manager gets two.
TEST(OptionWrappers, BooleansTravelAsZeroOrOne) {
    mzComPtrT<mzIDispatch> providerScript = scriptObject(kOptionScript, L"New Provider");
    ProxyPtrT<cadOptionsProviderC> provider = proxyFromDispatch<cadOptionsProviderC>(mzIDispatchC(providerScript));
    mzComPtrT<mzIDispatch> callbackScript = scriptObject(kOptionScript, L"New Callback");
    ProxyPtrT<cadOptionCallbackC> callback = proxyFromDispatch<cadOptionCallbackC>(mzIDispatchC(callbackScript));
    mzComPtrT<mzIDispatch> managerScript = scriptObject(kOptionScript, L"New Manager");
    ProxyPtrT<cadOptionManagerC> manager = proxyFromDispatch<cadOptionManagerC>(mzIDispatchC(managerScript));
    // The true in the second place must reach the script as int:1, and the four strings must reach
    // it as strings.
    provider->AddBooleanOption(mzComStringC("a"), true, mzComStringC("x"), mzComStringC("y"), mzComStringC("z"));
    callback->SetBooleanOption(mzComStringC("n"), false);
    manager->SetBooleanOption(mzComStringC("Placement"), mzComStringC("n"), true);
    // The script answers with the string "1", and the proxy hands it back unchanged.
    EXPECT_EQ(manager->GetStringOption(mzComStringC("Placement"), mzComStringC("PL_DisplayPreviewImages")).toStdString(),
              "1");
    // Each proxy call leaves exactly one line in its own script's log, with the argument types the
    // proxy chose.
    EXPECT_EQ(scriptCalls(providerScript), (linesT{"AddBooleanOption/1(string:a,int:1,string:x,string:y,string:z)"}));
    EXPECT_EQ(scriptCalls(callbackScript), (linesT{"SetBooleanOption/1(string:n,int:0)"}));
    EXPECT_EQ(scriptCalls(managerScript),
              (linesT{"SetBooleanOption/1(string:Placement,string:n,int:1)",
                      "GetStringOption/1(string:Placement,string:PL_DisplayPreviewImages)"}));

    // The script's GetOptionMetaData returns Empty, which the proxy cannot turn into its return
    // type, so the call throws; thrownBy catches it and keeps its description.
    EXPECT_EQ(thrownBy([&] { provider->GetOptionMetaData(mzComStringC("a")); }).description,
              "Error convert return value in method 'GetOptionMetaData'");
}

// The two calls use the same node, yet each must cause its own "Create" in the engine and must
// send a different object to the script.
TEST(OptionManagerWrapper, EachCreationOptionSendsAFreshMetaObjectOfTheNode) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    metaTreePtrT part = tree.getTreePtr();
    mzComPtrT<mzIDispatch> script = scriptObject(kOptionScript, L"New Manager");
    ProxyPtrT<cadOptionManagerC> manager = proxyFromDispatch<cadOptionManagerC>(mzIDispatchC(script));
    // The count taken before the calls limits engineCallsSince to what the two option calls
    // caused, filtered to "Create" operations.
    const int from = engineCallCount();
    EXPECT_EQ(manager->GetStringCreationOption(part, mzComStringC("n")).toStdString(), "v");
    EXPECT_EQ(manager->GetStringCreationOption(part, mzComStringC("n")).toStdString(), "v");
    EXPECT_EQ(engineCallsSince(from, {"Create"}), (linesT{"Create|PART", "Create|PART"}));
    // Each call: a meta object (the script keeps both alive), then the name.
    const linesT calls = scriptCalls(script);
    // Exactly two lines are expected, one for each call, with no other script calls in between.
    ASSERT_EQ(calls.size(), 2u);
    const std::string head = "GetStringCreationOption/1(object:", tail = ",string:n)";
    for (const std::string& call : calls) {
        ASSERT_EQ(call.compare(0, head.size(), head), 0) << call;
        // This size check comes before substr, so that size minus tail size cannot wrap around on
        // a short line.
        ASSERT_GE(call.size(), head.size() + tail.size()) << call;
        EXPECT_EQ(call.substr(call.size() - tail.size()), tail) << call;
        // Every object sent must be a real object and not a null one.
        EXPECT_EQ(call.find("object:null"), std::string::npos) << call;
    }
    // Both objects are still alive, because the script keeps both, so two different tags show two
    // different objects and not a reused address.
    EXPECT_NE(calls[0], calls[1]);
    // The first object kept is a meta object of the PART node, so its key is PART.
    EXPECT_EQ(firstKeyOf(script), "string:PART");

    // No meta object can be made: the empty value goes in its place.
    auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer");
    // The exported test function tcTestXchgAnswer must exist, or the empty-value case below cannot
    // be set up.
    ASSERT_TRUE(answer);
    // From here the engine's "metafactory.Create" gives "empty", so no meta object can be made for
    // the next call.
    answer("metafactory.Create", "empty");
    EXPECT_EQ(manager->InitCreationOptions(part), 1);
    // The answer is set only around the one InitCreationOptions call and is undone before the log
    // is checked.
    answer(nullptr, nullptr);
    EXPECT_EQ(scriptCalls(script).back(), "InitCreationOptions/1(empty)");
}

// A native manager wraps the script and is reached by name. A creation option must get a meta
// object, and SetCadCallback must get a native callback. Every other argument fails with a type
// mismatch and never reaches the script.
TEST(OptionManagerByName, CreationOptionsNeedAMetaObjectAndTheCallbackANativeOne) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    mzComPtrT<mzIDispatch> script = scriptObject(kOptionScript, L"New Manager");
    auto* native = new nativeOptionManagerC(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);

    // A meta object of the node: the node goes on as a fresh meta object.
    mzIDispatchC meta = TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0);
    // The argument is the engine's meta object of the PART node, made with mode 0, followed by the
    // option name.
    byNameS fine = callByName(held.get(), "GetBooleanCreationOption", listOf({mzComVariantC(meta), mzComVariantC("n")}));
    ASSERT_EQ(fine.rc, 0u) << fine.description();
    // The script returns 1, and because the method's result is a boolean, the call gives bool:1.
    EXPECT_EQ(describe(fine.result), "bool:1");
    // The accepted call reached the script exactly once.
    ASSERT_EQ(scriptCalls(script).size(), 1u);
    // The script was handed a meta object of the PART node, newly made, not the caller's own
    // object.
    EXPECT_EQ(firstKeyOf(script), "string:PART");

    // The three refused arguments are a script object without meta members, the empty value, and a
    // string that only looks like the node's name.
    const mzComVariantC wrongs[] = {mzComVariantC(scriptObject(kOptionScript, L"New Plain")), mzComVariantC(),
                                    mzComVariantC("PART")};
    for (const mzComVariantC& wrong : wrongs) {
        SCOPED_TRACE(describe(wrong));
        byNameS refused = callByName(held.get(), "GetBooleanCreationOption", listOf({wrong, mzComVariantC("n")}));
        EXPECT_NE(refused.rc, 0u);
        EXPECT_NE(refused.description().find("type mismatch on parameter 1"), std::string::npos)
            << refused.description();
    }
    // None of the refused calls added a line, so the one call logged is the accepted one.
    EXPECT_EQ(callsNamed(script, "GetBooleanCreationOption").size(), 1u);

    byNameS scripted = callByName(held.get(), "SetCadCallback",
                                  listOf({mzComVariantC(scriptObject(kOptionScript, L"New Callback"))}));
    // A script callback object is refused, because SetCadCallback takes only a native callback.
    EXPECT_NE(scripted.rc, 0u);
    EXPECT_NE(scripted.description().find("type mismatch on parameter 1"), std::string::npos) << scripted.description();
    // The refusal happened before the script, so the script has no SetCadCallback line.
    EXPECT_TRUE(callsNamed(script, "SetCadCallback").empty());
    auto* callback = new nativeOptionCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(callback);
    // The name is written in lower case and is still found, so lookup by name does not depend on
    // letter case.
    byNameS accepted = callByName(held.get(), "setcadcallback", listOf({mzComVariantC(heldCallback)}));
    ASSERT_EQ(accepted.rc, 0u) << accepted.description();
    // The script receives the held dispatch of the native callback itself, as objectTag shows.
    EXPECT_EQ(callsNamed(script, "SetCadCallback"), (linesT{"SetCadCallback/1(" + objectTag(heldCallback.get()) + ")"}));
}

// The script's public field "providers" holds a list, and the manager reads providers from it. An
// empty value in the list becomes a null proxy in the native list, and stays the empty value in
// the list given by name.
TEST(OptionManagerByName, ProvidersComeBackAsObjectsOrEmptyValues) {
    mzComPtrT<mzIDispatch> script = scriptObject(kOptionScript, L"New Manager");
    auto* native = new nativeOptionManagerC(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    mzComPtrT<mzIDispatch> provider = scriptObject(kOptionScript, L"New Provider");
    // The field is written by name with a two-entry list: the provider object first, then the
    // empty value.
    ASSERT_EQ(callByName(script.get(), "providers", listOf({mzComVariantC(listOf({mzComVariantC(provider), mzComVariantC()}))}),
                         4)
                  .rc,
              0u);
    // The native call reads the script list: the first entry is wrapped in a proxy, and the empty
    // value becomes a null proxy instead of being dropped, so the size is still 2.
    optionsProviderListT providers = native->GetOptionsProviders();
    ASSERT_EQ(providers.size(), 2u);
    ASSERT_TRUE(providers[0]);
    // The proxy wraps the same script object, compared by identity and not by pointer value.
    EXPECT_EQ(identityOf(providers[0]->GetDispatch().get()), identityOf(provider.get()));
    EXPECT_FALSE(providers[1]);
    byNameS listed = callByName(held.get(), "GetOptionsProviders");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    // The result given by name must be an array, or getArray fails and the entries cannot be read.
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{objectTag(provider.get()), "empty"}));

    // Registering a null proxy still calls the script, which gets the empty value and answers 1.
    EXPECT_EQ(native->RegisterOptionsProvider(ProxyPtrT<cadOptionsProviderC>()), 1);
    EXPECT_EQ(scriptCalls(script).back(), "RegisterOptionsProvider/1(empty)");
}

}  // namespace
