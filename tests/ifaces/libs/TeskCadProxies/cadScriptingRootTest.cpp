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
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Engine and script logs come back as one text line per call and are compared as whole vectors, so
// order counts.
typedef std::vector<std::string> linesT;

// The catalog's script roots. Root answers its identity and documents from
// the fields a test writes; Opener1 and Opener2 open documents with one and
// with two arguments (a script method has one arity).
const wchar_t* const kRootScript =
    L"Class Root\n"
    L"  Public cadName\n"
    L"  Public processId\n"
    L"  Public failing\n"
    L"  Public documentAnswer\n"
    L"  Public documentsAnswer\n"
    L"  Public Function GetCadName()\n"
    L"    If failing Then Err.Raise 1, \"script\", \"no CAD\"\n"
    L"    GetCadName = cadName\n"
    L"  End Function\n"
    L"  Public Function GetCadProcessId()\n"
    L"    GetCadProcessId = processId\n"
    L"  End Function\n"
    L"  Public Function GetDocumentByName(name)\n"
    L"    Set GetDocumentByName = documentAnswer\n"
    L"  End Function\n"
    L"  Public Function GetDocuments()\n"
    L"    GetDocuments = documentsAnswer\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Opener1\n"
    L"  Public documentAnswer\n"
    L"  Public Function OpenDocument(file)\n"
    L"    Set OpenDocument = documentAnswer\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Opener2\n"
    L"  Public documentAnswer\n"
    L"  Public Function OpenDocument(file, representation)\n"
    L"    Set OpenDocument = documentAnswer\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Plain\n"
    L"End Class\n";

// Builds a script object from the catalog's classes; the expression picks the class, Root unless a
// test asks for an opener or Plain.
mzComPtrT<mzIDispatch> rootScript(const wchar_t* expression = L"New Root") {
    return scriptObject(kRootScript, expression);
}

// Building the root proxy is what runs the package load and the matrix create and release checked
// below, not making the script.
ProxyPtrT<cadScriptingRootC> wrappedRoot(const mzComPtrT<mzIDispatch>& script) {
    return proxyFromDispatch<cadScriptingRootC>(mzIDispatchC(script));
}

// While the script manager is refused, wrapping still creates and drops the matrix but neither
// loads the package nor calls the script.
TEST(ScriptingRootBuild, ThePackageLoadsOnceAScriptManagerIsThereAndEachRootDropsItsMatrix) {
    // The mark is taken before any root exists, so the single loadPackage line at the end counts
    // loads across both halves of the test.
    const int from = engineCallCount();
    // Each root built leaves exactly this pair in the log: the create, then the last release of
    // that same object.
    const linesT matrixPair = {"createObject|tvntools.matrix4x4", "lastRelease|tvntools.matrix4x4"};

    // With the script manager interface refused, the first root comes up without one, so no
    // package load can happen yet.
    enginetest::refuseInterface("tvntools.scriptmanager");
    mzComPtrT<mzIDispatch> script = rootScript();
    // Taken after the script object exists, so only the wrapping's own engine calls are compared.
    const int made = engineCallCount();
    ProxyPtrT<cadScriptingRootC> first = wrappedRoot(script);
    ASSERT_TRUE(first);
    // Building the root must not call into the script.
    EXPECT_TRUE(scriptCalls(script).empty());
    EXPECT_TRUE(engineCallsSince(from, {"loadPackage"}).empty());
    // The matrix object is gone before the root is handed out.
    EXPECT_EQ(engineCallsSince(made, {"createObject", "lastRelease"}), matrixPair);

    // Lifting the refusal lets the later roots reach the script manager.
    enginetest::refuseInterface("tvntools.scriptmanager", false);
    mzComPtrT<mzIDispatch> secondScript = rootScript(), thirdScript = rootScript();
    const int second = engineCallCount();
    // The native root and the wrapped third root both go through root construction, yet only one
    // loadPackage line appears for the two.
    auto* native = new nativeRootC(mzIDispatchC(secondScript));
    // The test never deletes the raw native root; it is reached only through heldNative from here
    // on.
    mzComPtrT<mzIDispatch> heldNative = holdAsDispatch(native);
    ProxyPtrT<cadScriptingRootC> third = wrappedRoot(thirdScript);
    EXPECT_EQ(engineCallsSince(from, {"loadPackage"}), (linesT{"loadPackage|int:0|package.cadproxy.core|"}));
    linesT matrices;
    // Two roots were built after the mark, so the expected log is the pair repeated twice: four
    // lines, create and release alternating.
    for (int i = 0; i < 2; ++i) matrices.insert(matrices.end(), matrixPair.begin(), matrixPair.end());
    EXPECT_EQ(engineCallsSince(second, {"createObject", "lastRelease"}), matrices);
}

// Two roots built while the load result is changed log only one loadPackage request between them.
TEST(ScriptingRootBuild, APackageThatFailsToLoadIsNotAskedAgain) {
    auto loadResult = enginetest::standInExport<tcTestScriptManagerLoadResultF>("tcTestScriptManagerLoadResult");
    ASSERT_TRUE(loadResult);
    // Setting 1 before building and 0 before checking keeps the changed load result to these two
    // roots.
    loadResult(1);
    mzComPtrT<mzIDispatch> firstScript = rootScript(), secondScript = rootScript();
    const int from = engineCallCount();
    ProxyPtrT<cadScriptingRootC> first = wrappedRoot(firstScript);
    ProxyPtrT<cadScriptingRootC> second = wrappedRoot(secondScript);
    loadResult(0);
    // Two roots were wrapped but only one load request is logged, so the second root does not ask
    // again.
    EXPECT_EQ(engineCallsSince(from, {"loadPackage"}).size(), 1u);
}

// The identifier joins the name and the process id with an underscore: cadName Edge and processId
// 31 give Edge_31.
TEST(ScriptingRootIdentity, TheIdentifierIsTheNameAndTheProcessIdOfTheObjectItself) {
    mzComPtrT<mzIDispatch> script = rootScript();
    writeProperty(script, "cadName", mzComVariantC("Edge"));
    writeProperty(script, "processId", mzComVariantC(31));
    ProxyPtrT<cadScriptingRootC> root = wrappedRoot(script);
    // The property writes are already in the log; skipping them leaves only the calls made by the
    // identifier getter.
    const std::size_t written = scriptCalls(script).size();
    EXPECT_EQ(root->GetCadUniqueIdentifier().toStdString(), "Edge_31");
    linesT lines = scriptCalls(script);
    // The getter asks the process id before the name.
    EXPECT_EQ(linesT(lines.begin() + long(written), lines.end()), (linesT{"GetCadProcessId/1()", "GetCadName/1()"}));

    // A native root over the same dispatch uses its own processId field: setting it to 9 gives
    // Edge_9, the name still coming from the script.
    auto* native = new nativeRootC(root->GetDispatch());
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    native->processId = 9;
    EXPECT_EQ(native->GetCadUniqueIdentifier().toStdString(), "Edge_9");
    // Calling by name through the held dispatch reaches the same native method and returns the
    // identifier as a string.
    byNameS byName = callByName(held.get(), "GetCadUniqueIdentifier");
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    EXPECT_EQ(describe(byName.result), "string:Edge_9");

    // With failing set, the script's GetCadName raises, and its description comes out of the
    // wrapper's exception unchanged.
    writeProperty(script, "failing", mzComVariantC(true));
    EXPECT_EQ(thrownBy([&] { root->GetCadUniqueIdentifier(); }).description, "no CAD");
}

// Each getter makes a fresh engine request, so two calls give two distinct wrappers, and none of
// them touches the root script.
TEST(ScriptingRootServices, EachGetterAsksTheEngineAgainAndNeverTheScript) {
    mzComPtrT<mzIDispatch> script = rootScript();
    ProxyPtrT<cadScriptingRootC> root = wrappedRoot(script);
    int from = engineCallCount();
    {
        creationLogC log;
        ProxyPtrT<cadAttributeUtilsC> first = root->GetAttributeUtils();
        ProxyPtrT<cadAttributeUtilsC> second = root->GetAttributeUtils();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
    }
    // Two identical request lines show that the second call did not reuse the first wrapper.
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
        // A fresh substitutes object and Plain script for each service keep the checks independent
        // of one another.
        substitutesC substitutes;
        mzComPtrT<mzIDispatch> component = rootScript(L"New Plain");
        substitutes.put(s.component, component.get());
        // Identity comparison shows that the wrapper reaches the very object registered for that
        // component.
        EXPECT_EQ(identityOf(s.get().get()), identityOf(component.get()));
    }
    // None of the service getters called the root script.
    EXPECT_TRUE(scriptCalls(script).empty());

    // Without the component the wrapper is still there; its first call fails.
    enginetest::refuseInterface("iface.cadexportmanager");
    ProxyPtrT<cadExportManagerC> exports = root->GetExportManager();
    ASSERT_TRUE(exports);
    EXPECT_EQ(thrownBy([&] { exports->GetExportMode(ProxyPtrT<cadScriptingRootC>()); }).description,
              "Call on NULL object");
}

// A native root over a Root script, called by name through its held dispatch.
TEST(ScriptingRootByName, ScriptsReachTheOperationsOfANativeRoot) {
    mzComPtrT<mzIDispatch> script = rootScript();
    auto* native = new nativeRootC(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // The object is built so that the proxy layer recognizes it as a document, and the root hands
    // it back unchanged.
    mzComPtrT<mzIDispatch> document = typedScriptObject("cadDocumentC");
    writeProperty(script, "documentAnswer", mzComVariantC(document));
    const std::size_t written = scriptCalls(script).size();

    // The lower-case name still reaches GetDocumentByName, so name lookup ignores case.
    byNameS byName = callByName(held.get(), "getdocumentbyname", listOf({mzComVariantC("m8.par")}));
    ASSERT_EQ(byName.rc, 0u) << byName.description();
    EXPECT_EQ(identityOf(byName.result), identityOf(document.get()));
    linesT lines = scriptCalls(script);
    // The native root forwards the file name to the script's GetDocumentByName as a string.
    EXPECT_EQ(linesT(lines.begin() + long(written), lines.end()), (linesT{"GetDocumentByName/1(string:m8.par)"}));

    // One argument reaches the one-argument operation, two the other, with
    // the second sent on as an object value without object.
    struct openS {
        const wchar_t* opener;
        mzComVariantArrayC arguments;
        // The call line that the opener script must log for this case.
        const char* sent;
    };
    const openS opens[] = {
        {L"New Opener1", listOf({mzComVariantC("a.par")}), "OpenDocument/1(string:a.par)"},
        {L"New Opener2", listOf({mzComVariantC("a.par"), mzComVariantC("x")}), "OpenDocument/1(string:a.par,object:null)"},
    };
    for (const openS& o : opens) {
        SCOPED_TRACE(o.sent);
        // Each case gets its own opener script and native root, so its log holds only that one
        // open call.
        mzComPtrT<mzIDispatch> opener = rootScript(o.opener);
        writeProperty(opener, "documentAnswer", mzComVariantC(document));
        // Skips the documentAnswer write, which is already in the opener's log.
        const std::size_t before = scriptCalls(opener).size();
        auto* openingRoot = new nativeRootC(mzIDispatchC(opener));
        mzComPtrT<mzIDispatch> heldOpening = holdAsDispatch(openingRoot);
        byNameS opened = callByName(heldOpening.get(), "OpenDocument", o.arguments);
        ASSERT_EQ(opened.rc, 0u) << opened.description();
        EXPECT_EQ(identityOf(opened.result), identityOf(document.get()));
        linesT sent = scriptCalls(opener);
        EXPECT_EQ(linesT(sent.begin() + long(before), sent.end()), (linesT{o.sent}));
    }
    // Three arguments match neither operation, so the by-name call fails, naming the class and
    // listing the candidates.
    byNameS three = callByName(held.get(), "OpenDocument",
                               listOf({mzComVariantC("a.par"), mzComVariantC("x"), mzComVariantC(1)}));
    EXPECT_NE(three.rc, 0u);
    EXPECT_NE(three.source().find("is not member of object 'cadScriptingRootC'"), std::string::npos) << three.source();
    EXPECT_NE(three.description().find("candidates are:"), std::string::npos) << three.description();
    // Only the earlier GetDocumentByName reached the root script; the failed three-argument call
    // sent nothing to it.
    EXPECT_EQ(scriptCalls(script).size(), written + 1);

    // The documents, in order; an element without object stays null.
    mzComPtrT<mzIDispatch> second = typedScriptObject("cadDocumentC");
    writeProperty(script, "documentsAnswer",
                  mzComVariantC(listOf({mzComVariantC(document), mzComVariantC(), mzComVariantC(second)})));
    // The script's list is converted element by element in its order, and the empty element
    // becomes an empty proxy.
    proxyListT<cadDocumentC> documents = native->GetDocuments();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(identityOf(documents[0]->GetDispatch().get()), identityOf(document.get()));
    EXPECT_FALSE(documents[1]);
    EXPECT_EQ(identityOf(documents[2]->GetDispatch().get()), identityOf(second.get()));
    // Through the by-name path, the same list comes back as a variant array whose middle slot is
    // empty.
    byNameS listed = callByName(held.get(), "GetDocuments");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(identityOf(list[0]), identityOf(document.get()));
    EXPECT_EQ(describe(list[1]), "empty");
    EXPECT_EQ(identityOf(list[2]), identityOf(second.get()));

    // One element of another type fails the whole list.
    mzComPtrT<mzIDispatch> attribute = typedScriptObject("cadAttributeC");
    // A cadAttributeC element in a documents answer makes the whole conversion throw rather than
    // skip that element.
    writeProperty(script, "documentsAnswer", mzComVariantC(listOf({mzComVariantC(document), mzComVariantC(attribute)})));
    try {
        native->GetDocuments();
        ADD_FAILURE() << "no exception";
    } catch (const cadExceptionC& e) {
        EXPECT_EQ(e.message().toStdString(), "Unknown Dispatch Type");
    }

    // Converting the held dispatch back gives the native object itself, not a new wrapper; an
    // empty variant gives an empty proxy.
    EXPECT_EQ(proxyFromVariant<cadScriptingRootC>(mzComVariantC(held)).get(), native);
    EXPECT_FALSE(proxyFromVariant<cadScriptingRootC>(mzComVariantC()));
}

}  // namespace
