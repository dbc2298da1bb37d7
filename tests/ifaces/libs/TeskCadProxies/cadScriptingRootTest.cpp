// The scripting root: the core package loaded once when roots are built,
// the matrix object made and dropped, identity, the service getters, and
// scripts calling a native root by name.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "engineCalls.h"
#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

ProxyPtrT<cadScriptingRootC> wrappedRoot(answeringObjectC** script) {
    return proxyFromDispatch<cadScriptingRootC>(mzIDispatchC(answeringObjectC::make(script)));
}

TEST(ScriptingRootBuild, ThePackageLoadsOnceAScriptManagerIsThereAndEachRootDropsItsMatrix) {
    const int from = engineCallCount();
    const linesT matrixPair = {"createObject|tvntools.matrix4x4", "lastRelease|tvntools.matrix4x4"};

    enginetest::refuseInterface("tvntools.scriptmanager");
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadScriptingRootC> first = wrappedRoot(&script);
    ASSERT_TRUE(first);
    EXPECT_TRUE(script->calls().empty());
    EXPECT_TRUE(engineCallsSince(from, {"loadPackage"}).empty());
    // The matrix object is gone before the root is handed out.
    EXPECT_EQ(engineCallsSince(from, {"createObject", "lastRelease"}), matrixPair);

    enginetest::refuseInterface("tvntools.scriptmanager", false);
    auto* native = new nativeRootC(mzIDispatchC(answeringObjectC::make()));
    mzComPtrT<mzIDispatch> heldNative = holdAsDispatch(native);
    ProxyPtrT<cadScriptingRootC> third = wrappedRoot(nullptr);
    EXPECT_EQ(engineCallsSince(from, {"loadPackage"}), (linesT{"loadPackage|int:0|package.cadproxy.core|"}));
    linesT matrices;
    for (int i = 0; i < 3; ++i) matrices.insert(matrices.end(), matrixPair.begin(), matrixPair.end());
    EXPECT_EQ(engineCallsSince(from, {"createObject", "lastRelease"}), matrices);
}

TEST(ScriptingRootBuild, APackageThatFailsToLoadIsNotAskedAgain) {
    auto loadResult = enginetest::standInExport<tcTestScriptManagerLoadResultF>("tcTestScriptManagerLoadResult");
    ASSERT_TRUE(loadResult);
    loadResult(1);
    const int from = engineCallCount();
    ProxyPtrT<cadScriptingRootC> first = wrappedRoot(nullptr);
    ProxyPtrT<cadScriptingRootC> second = wrappedRoot(nullptr);
    loadResult(0);
    EXPECT_EQ(engineCallsSince(from, {"loadPackage"}).size(), 1u);
}

TEST(ScriptingRootIdentity, TheIdentifierIsTheNameAndTheProcessIdOfTheObjectItself) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadScriptingRootC> root = wrappedRoot(&script);
    script->answer("GetCadName", mzComVariantC("Edge"));
    script->answer("GetCadProcessId", mzComVariantC(31));
    EXPECT_EQ(root->GetCadUniqueIdentifier().toStdString(), "Edge_31");
    EXPECT_EQ(script->callLines(), (linesT{"GetCadProcessId/1()", "GetCadName/1()"}));

    auto* native = new nativeRootC(root->GetDispatch());
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    native->processId = 9;
    EXPECT_EQ(native->GetCadUniqueIdentifier().toStdString(), "Edge_9");
    byNameS byName = callByName(held.get(), "GetCadUniqueIdentifier");
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    EXPECT_EQ(kindOf(byName.result), "string:Edge_9");

    script->raise("GetCadName", "no CAD");
    EXPECT_EQ(thrownBy([&] { root->GetCadUniqueIdentifier(); }).description, "no CAD");
}

TEST(ScriptingRootServices, EachGetterAsksTheEngineAgainAndNeverTheScript) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadScriptingRootC> root = wrappedRoot(&script);
    int from = engineCallCount();
    {
        creationLogC log;
        ProxyPtrT<cadAttributeUtilsC> first = root->GetAttributeUtils();
        ProxyPtrT<cadAttributeUtilsC> second = root->GetAttributeUtils();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
    }
    const std::string request = "create|component|iface.cadattributeutils|mzIDispatch|0";
    EXPECT_EQ(engineCallsSince(from, {"create"}), (linesT{request, request}));

    // Each service reaches the object standing for its component.
    struct serviceS {
        const char* component;
        std::function<mzIDispatchC()> get;
    };
    const serviceS services[] = {
        {"iface.cadconstantfactory", [&] { return root->GetConstantFactory()->GetDispatch(); }},
        {"iface.cadobjectfactory", [&] { return root->GetObjectFactory()->GetDispatch(); }},
        {"iface.cadattributeutils", [&] { return root->GetAttributeUtils()->GetDispatch(); }},
        {"iface.cadassistdlgmgr", [&] { return root->GetDialogManager()->GetDispatch(); }},
        {"iface.cadexportmanager", [&] { return root->GetExportManager()->GetDispatch(); }},
    };
    for (const serviceS& s : services) {
        SCOPED_TRACE(s.component);
        substitutesC substitutes;
        mzComPtrT<mzIDispatch> component = answeringObjectC::make();
        substitutes.put(s.component, component.get());
        EXPECT_EQ(identityOf(s.get().get()), identityOf(component.get()));
    }
    EXPECT_TRUE(script->calls().empty());

    // Without the component the wrapper is still there; its first call fails.
    enginetest::refuseInterface("iface.cadexportmanager");
    ProxyPtrT<cadExportManagerC> exports = root->GetExportManager();
    ASSERT_TRUE(exports);
    EXPECT_EQ(thrownBy([&] { exports->GetExportMode(ProxyPtrT<cadScriptingRootC>()); }).description,
              "Call on NULL object");
}

TEST(ScriptingRootByName, ScriptsReachTheOperationsOfANativeRoot) {
    answeringObjectC* script = nullptr;
    auto* native = new nativeRootC(mzIDispatchC(answeringObjectC::make(&script)));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    answeringObjectC* documentScript = nullptr;
    mzComPtrT<mzIDispatch> document = typedScript("cadDocumentC", &documentScript);
    script->answer("GetDocumentByName", mzComVariantC(document));
    script->answer("OpenDocument", mzComVariantC(document));

    byNameS byName = callByName(held.get(), "getdocumentbyname", listOf({mzComVariantC("m8.par")}));
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    EXPECT_EQ(identityOf(byName.result), identityOf(document.get()));
    byNameS one = callByName(held.get(), "OpenDocument", listOf({mzComVariantC("a.par")}));
    ASSERT_EQ(one.rc, 0u) << one.description();
    byNameS two = callByName(held.get(), "OpenDocument", listOf({mzComVariantC("a.par"), mzComVariantC("x")}));
    ASSERT_EQ(two.rc, 0u) << two.description();
    byNameS three = callByName(held.get(), "OpenDocument",
                               listOf({mzComVariantC("a.par"), mzComVariantC("x"), mzComVariantC(1)}));
    EXPECT_NE(three.rc, 0u);
    EXPECT_NE(three.source().find("is not member of object 'cadScriptingRootC'"), std::string::npos) << three.source();
    EXPECT_NE(three.description().find("candidates are:"), std::string::npos) << three.description();
    EXPECT_EQ(script->callLines(), (linesT{"GetDocumentByName/1(string:m8.par)", "OpenDocument/1(string:a.par)",
                                           "OpenDocument/1(string:a.par,object:null)"}));

    // The documents, in order; an element without object stays null.
    mzComPtrT<mzIDispatch> second = typedScript("cadDocumentC");
    script->answer("GetDocuments",
                   mzComVariantC(listOf({mzComVariantC(document), mzComVariantC(), mzComVariantC(second)})));
    proxyListT<cadDocumentC> documents = native->GetDocuments();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(identityOf(documents[0]->GetDispatch().get()), identityOf(document.get()));
    EXPECT_FALSE(documents[1]);
    EXPECT_EQ(identityOf(documents[2]->GetDispatch().get()), identityOf(second.get()));
    byNameS listed = callByName(held.get(), "GetDocuments");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    EXPECT_EQ(kindsOf(list), (linesT{"object", "empty", "object"}));

    // One element of another type fails the whole list.
    script->answer("GetDocuments", mzComVariantC(listOf({mzComVariantC(document), mzComVariantC(typedScript("cadAttributeC"))})));
    try {
        native->GetDocuments();
        ADD_FAILURE() << "no exception";
    } catch (const cadExceptionC& e) {
        EXPECT_EQ(e.message().toStdString(), "Unknown Dispatch Type");
    }

    EXPECT_EQ(proxyFromVariant<cadScriptingRootC>(mzComVariantC(held)).get(), native);
    EXPECT_FALSE(proxyFromVariant<cadScriptingRootC>(mzComVariantC()));
}

}  // namespace
