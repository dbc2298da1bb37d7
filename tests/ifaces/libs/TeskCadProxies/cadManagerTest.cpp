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
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Yields the class name a proxy reports, or "null" when there is no proxy. EXPECT_STREQ can then
// check a missing result the same way as any class.
typedef std::vector<std::string> linesT;

// The catalog's script CAD manager. A script has no overloads: Manager
// answers "LoadProxyPackages" without argument, NamedManager with the
// package name. StartInfo answers "GetProxyName" with "SE".
const wchar_t* const kManagerScript =
    L"Class StartInfo\n"
    L"  Public Function GetProxyName()\n"
    L"    GetProxyName = \"SE\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Manager\n"
    L"  Public startInfos\n"
    L"  Public defaultInfo\n"
    L"  Public Function LoadProxyPackages()\n"
    L"    LoadProxyPackages = 1\n"
    L"  End Function\n"
    L"  Public Function TerminateCadInstance(root, force)\n"
    L"    TerminateCadInstance = 1\n"
    L"  End Function\n"
    L"  Public Function GetCadStartInfos()\n"
    L"    GetCadStartInfos = startInfos\n"
    L"  End Function\n"
    L"  Public Function GetDefaultCadStartInfo(name)\n"
    L"    If IsObject(defaultInfo) Then Set GetDefaultCadStartInfo = defaultInfo Else GetDefaultCadStartInfo = defaultInfo\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class NamedManager\n"
    L"  Public Function LoadProxyPackages(name)\n"
    L"    LoadProxyPackages = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Plain\n"
    L"End Class\n";

// Name lookup ignores case and picks the overload by argument count: no argument reaches
// LoadProxyPackages, and one argument reaches LoadProxyPackagesByName. The root handed over is a
// native root over a script object of the empty class Plain. The call log below shows how each
// operation received it.
TEST(ManagerByName, OverloadsReachTheirOperations) {
    auto* manager = new nativeManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    auto* root = new nativeRootC(mzIDispatchC(scriptObject(kManagerScript, L"New Plain")));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);
    byNameS all = callByName(held.get(), "LoadProxyPackages");
    byNameS named = callByName(held.get(), "loadproxypackages", listOf({mzComVariantC("SE")}));
    byNameS terminate = callByName(held.get(), "TerminateCadInstance", listOf({mzComVariantC(heldRoot)}));
    byNameS acquire = callByName(held.get(), "AcquireCadInstance", listOf({mzComVariantC(1), mzComVariantC(heldRoot)}));
    // Every by-name call must succeed with rc 0; a failing one prints its description.
    for (const byNameS* c : {&all, &named, &terminate, &acquire}) EXPECT_EQ(c->rc, 0u) << c->description();
    EXPECT_EQ(describe(all.result), "int:9");
    EXPECT_EQ(describe(named.result), "int:26");
    // The native manager logs each operation in call order, so this list also proves that no call
    // reached a different overload.
    EXPECT_EQ(manager->calls, (linesT{"LoadProxyPackages()", "LoadProxyPackagesByName(SE)", "TerminateCadInstance(0)",
                                      "AcquireCadInstance(1,root)"}));

    // Text where the second parameter takes the root is refused as a type mismatch on parameter 2
    // before the native runs. That is why the log still holds four lines.
    byNameS text = callByName(held.get(), "AcquireCadInstance", listOf({mzComVariantC(1), mzComVariantC("SE_4711")}));
    EXPECT_NE(text.rc, 0u);
    EXPECT_NE(text.description().find("type mismatch on parameter 2"), std::string::npos) << text.description();
    EXPECT_EQ(manager->calls.size(), 4u);
}

TEST(ManagerWrapper, NamesSentListsPassedAndStartInformationWrapped) {
    // Manager has the no-argument LoadProxyPackages and NamedManager the one-argument one. A
    // script has one routine per name, so each wrapper is tested against the script that matches
    // what it sends.
    mzComPtrT<mzIDispatch> script = scriptObject(kManagerScript, L"New Manager");
    ProxyPtrT<cadManagerC> manager = proxyFromDispatch<cadManagerC>(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> namedScript = scriptObject(kManagerScript, L"New NamedManager");
    ProxyPtrT<cadManagerC> named = proxyFromDispatch<cadManagerC>(mzIDispatchC(namedScript));
    EXPECT_EQ(manager->LoadProxyPackages(), 1);
    EXPECT_EQ(named->LoadProxyPackages(mzComStringC("SE")), 1);
    EXPECT_EQ(named->LoadProxyPackagesByName(mzComStringC("SE")), 1);
    // A null root goes to the script as empty, and the wrapper adds a second argument 0, as the
    // logged TerminateCadInstance(empty,int:0) shows.
    EXPECT_EQ(manager->TerminateCadInstance(ProxyPtrT<cadScriptingRootC>()), 1);
    EXPECT_EQ(scriptCalls(script), (linesT{"LoadProxyPackages/1()", "TerminateCadInstance/1(empty,int:0)"}));
    // LoadProxyPackages with a name and LoadProxyPackagesByName both send the same name with one
    // string, so the script logs two identical lines.
    EXPECT_EQ(scriptCalls(namedScript), (linesT{"LoadProxyPackages/1(string:SE)", "LoadProxyPackages/1(string:SE)"}));

    mzComPtrT<mzIDispatch> start = scriptObject(kManagerScript, L"New StartInfo");
    // A list answer comes back element by element, unchanged: the StartInfo object stays that same
    // object, and the text stays text.
    writeProperty(script, "startInfos", mzComVariantC(listOf({mzComVariantC(start), mzComVariantC("x")})));
    mzComVariantArrayC infos = manager->GetCadStartInfos();
    EXPECT_EQ(describeAll(infos), (linesT{objectTag(start.get()), "string:x"}));
    // An answer that is not a list makes the wrapper throw a conversion error naming the method.
    writeProperty(script, "startInfos", mzComVariantC(3));
    EXPECT_EQ(thrownBy([&] { manager->GetCadStartInfos(); }).description,
              "Error convert return value in method 'GetCadStartInfos'");

    // defaultInfo is still unset here, so the answer is no object and the wrapper gives a null
    // proxy instead of throwing.
    EXPECT_FALSE(manager->GetDefaultCadStartInfo(mzComStringC("SE")));
    writeProperty(script, "defaultInfo", mzComVariantC(start));
    // Once defaultInfo holds the StartInfo script, the answer is wrapped as a start-information
    // proxy, and its GetProxyName reaches that script once.
    ProxyPtrT<cadStartInfoC> info = manager->GetDefaultCadStartInfo(mzComStringC("SE"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetProxyName().toStdString(), "SE");
    EXPECT_EQ(scriptCalls(start), (linesT{"GetProxyName/1()"}));
}

// The thread a call runs on is what this case checks, and a script object
// cannot tell it: the C++ object standing for a script records it.
TEST(ManagerThreads, AWrapperCalledFromAnotherThreadRunsOnItsCreatorsThread) {
    // The creator's thread id; the wrapper below is made on this thread.
    const DWORD self = GetCurrentThreadId();
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadManagerC> manager = proxyFromDispatch<cadManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("GetCadInstances", mzComVariantC(listOf({})));
    // The wrapper itself is the dispatch the worker calls, so the call enters through the
    // wrapper's by-name entry rather than the script's.
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(manager.get()));
    // The marshaller's counter before the call; it must rise by exactly one, for the one carried
    // call.
    const int carried = marshallerRecord("carried");
    byNameS c;
    const DWORD worker = runOnWorker([&] { c = callByName(held.get(), "GetCadInstances"); });
    EXPECT_EQ(c.rc, 0u) << c.description();
    ASSERT_EQ(script->calls().size(), 1u);
    // The one recorded script call ran on the creator's thread, although it was issued on the
    // worker.
    EXPECT_EQ(script->calls()[0].thread, self);
    EXPECT_NE(worker, self);
    EXPECT_EQ(marshallerRecord("carried"), carried + 1);
}

}  // namespace
