// The export manager and history, constants, attribute searches and
// distances: the arguments sent (null objects included), the answers taken
// with or without conversion, and the native-only objects of the searches.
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

// Drives script-backed export manager, constant factory, attribute utility and distance analysis
// objects through their proxy wrappers, and reads each script's call log to check what was sent.
// The log lines have the form "name/flags(args)". Null proxies show up in them as "empty" or as
// "object:null". Each test builds its script object from one shared class catalog, calls it
// through a wrapper, and compares the logged arguments and the converted or thrown answers. The
// by-name tests call a VBS table or a native object through callByName. They check that a wrong
// argument kind fails with a type mismatch before any script or native call is recorded.
typedef std::vector<std::string> linesT;

// The catalog's script services. A script has no overloads: Utils
// answers the five-argument attribute search, ShortUtils the
// four-argument one. The answers a case varies are what the test wrote
// into the public variables.
const wchar_t* const kServiceScript =
    L"Class Plain\n"
    L"End Class\n"
    L"Class Entry\n"
    L"  Public Function GetOptions()\n"
    L"    GetOptions = \"options\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class ExportManager\n"
    L"  Public noEntry\n"
    L"  Private Sub Class_Initialize\n"
    L"    noEntry = False\n"
    L"  End Sub\n"
    L"  Public Function GetCountHistoryEntries(root)\n"
    L"    GetCountHistoryEntries = 2\n"
    L"  End Function\n"
    L"  Public Function AddHistoryEntry(root, name, format, options, object)\n"
    L"    AddHistoryEntry = 1\n"
    L"  End Function\n"
    L"  Public Function GetHistoryEntry(root, key)\n"
    L"    If noEntry Then GetHistoryEntry = Empty Else Set GetHistoryEntry = New Entry\n"
    L"  End Function\n"
    L"  Public Function HasHistoryEntry(root, key)\n"
    L"    HasHistoryEntry = \"maybe\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Constants\n"
    L"  Public constant\n"
    L"  Public types\n"
    L"  Public Function GetModelTypeConstant(name)\n"
    L"    GetModelTypeConstant = constant\n"
    L"  End Function\n"
    L"  Public Function GetRepresentationTypes()\n"
    L"    GetRepresentationTypes = types\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Utils\n"
    L"  Public Function GetAttributesByNameFiltered(object, name, a, b, c)\n"
    L"    GetAttributesByNameFiltered = \"x\"\n"
    L"  End Function\n"
    L"  Public Function GetAttributesFiltered(object, a, b)\n"
    L"    GetAttributesFiltered = Array(1)\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class ShortUtils\n"
    L"  Public Function GetAttributesByNameFiltered(object, name, a, b)\n"
    L"    GetAttributesByNameFiltered = \"x\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Distances\n"
    L"  Public distance\n"
    L"  Public Function GetOrthogonalDistanceBetween(first, second)\n"
    L"    GetOrthogonalDistanceBetween = distance\n"
    L"  End Function\n"
    L"End Class\n";

// Evaluates expression against the service catalog. For example, L"New Utils" makes a Utils object
// whose calls scriptCalls can later read back.
mzComPtrT<mzIDispatch> serviceScript(const wchar_t* expression) { return scriptObject(kServiceScript, expression); }

// The arguments of a call-log line "<name>/<flags>(a,b,...)".
linesT argumentsOf(const std::string& line) {
    linesT out;
    std::size_t open = line.find('('), close = line.rfind(')');
    // A line without parentheses, or with an empty list such as "f/1()" where close == open + 1,
    // gives no arguments at all.
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return out;
    std::string list = line.substr(open + 1, close - open - 1);
    // Splits the list at every comma, so "f/1(a,b)" gives {"a","b"}.
    for (std::size_t start = 0;;) {
        std::size_t comma = list.find(',', start);
        // Once no comma remains, comma is npos and substr takes the rest, so the last argument is
        // pushed before the break.
        out.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The wrapper sends the root's own object first and the node tree as a meta object it makes for
// the call. A node that the engine fails to create still lets the call complete.
TEST(ExportManagerWrapper, TheInstanceGoesFirstAndTheNodeAsAFreshMetaObject) {
    mzComPtrT<mzIDispatch> script = serviceScript(L"New ExportManager");
    ProxyPtrT<cadExportManagerC> manager = proxyFromDispatch<cadExportManagerC>(mzIDispatchC(script));
    // A null root proxy reaches the script as "empty", as the first logged call shows.
    EXPECT_EQ(manager->GetCountHistoryEntries(ProxyPtrT<cadScriptingRootC>()), 2);

    // The native root wraps a Plain script object, and heldRoot keeps a reference to it for the
    // rest of the test. The root's tag is what the script should receive.
    auto* root = new nativeRootC(mzIDispatchC(serviceScript(L"New Plain")));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    mzComPtrT<mzIDispatch> object = serviceScript(L"New Plain");
    // Marks the engine call count, so only the Create calls made by the next AddHistoryEntry are
    // compared.
    const int from = engineCallCount();
    EXPECT_EQ(manager->AddHistoryEntry(ProxyPtrT<cadScriptingRootC>(root), mzComStringC("a"), mzComStringC("b"),
                                       tree.getTreePtr(), mzIDispatchC(object)),
              1);
    // Sending the tree made exactly one engine Create call, for the PART node.
    EXPECT_EQ(engineCallsSince(from, {"Create"}), (linesT{"Create|PART"}));
    auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer");
    ASSERT_TRUE(answer);
    // With metafactory.Create answering "empty", the next call sends its node as "empty", as
    // calls[2] expects. The call with two nulls follows right after it.
    answer("metafactory.Create", "empty");
    // Root and object are both null here; they go as "empty" and "object:null" respectively.
    manager->AddHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("a"), mzComStringC("b"), tree.getTreePtr(),
                             mzIDispatchC());
    answer(nullptr, nullptr);

    const linesT calls = scriptCalls(script);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "GetCountHistoryEntries/1(empty)");
    // The root's object, the two texts, a meta object of the node, the object.
    const linesT sent = argumentsOf(calls[1]);
    ASSERT_EQ(sent.size(), 5u) << calls[1];
    EXPECT_EQ(linesT({sent[0], sent[1], sent[2], sent[4]}),
              (linesT{objectTag(heldRoot.get()), "string:a", "string:b", objectTag(object.get())}));
    // The meta object is new on every call, so only its kind is checked: it must be an object, and
    // not the null one.
    EXPECT_EQ(sent[3].compare(0, 7, "object:"), 0) << calls[1];
    EXPECT_NE(sent[3], "object:null");
    EXPECT_EQ(calls[2], "AddHistoryEntry/1(empty,string:a,string:b,empty,object:null)");

    // Entries and their options.
    ProxyPtrT<cadExportHistoryEntryC> entry = manager->GetHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k"));
    ASSERT_TRUE(entry);
    // Entry's GetOptions answers the string "options". The test expects a false result rather than
    // a throw.
    EXPECT_FALSE(entry->GetOptions());
    writeProperty(script, "noEntry", mzComVariantC(true));
    // With noEntry set, the script answers Empty, which gives a null entry proxy instead of a
    // failure.
    EXPECT_FALSE(manager->GetHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k")));
    // HasHistoryEntry answers "maybe", which does not convert, so the wrapper throws an error that
    // names the method.
    EXPECT_EQ(thrownBy([&] { manager->HasHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k")); }).description,
              "Error convert return value in method 'HasHistoryEntry'");
}

// Called by name through the VBS table, an empty fourth argument where a meta object is needed is
// refused with a type mismatch. The script logs no call.
TEST(ExportManagerByName, TheHistoryEntryNeedsAMetaObject) {
    mzComPtrT<mzIDispatch> script = serviceScript(L"New ExportManager");
    mzComPtrT<mzIDispatch> manager = holdAsDispatch(new cadExportManagerVBST<cadExportManagerC>(mzIDispatchC(script)));
    byNameS c = callByName(manager.get(), "AddHistoryEntry",
                           listOf({mzComVariantC(), mzComVariantC("a"), mzComVariantC("b"), mzComVariantC(),
                                   mzComVariantC()}));
    EXPECT_NE(c.rc, 0u);
    EXPECT_NE(c.description().find("type mismatch on parameter 4"), std::string::npos) << c.description();
    EXPECT_TRUE(scriptCalls(script).empty());
}

// The constant's answer is read unconverted: 2.5, "3" and Empty all give 0, and only the integer 5
// gives 5. The representation list, by contrast, is converted element by element.
TEST(ConstantFactoryWrapper, ConstantsAreReadUnconvertedAndListsConverted) {
    mzComPtrT<mzIDispatch> script = serviceScript(L"New Constants");
    cadConstantFactoryVBSC constants{mzIDispatchC(script)};
    struct caseS {
        mzComVariantC answer;
        int constant;
    };
    const caseS cases[] = {{mzComVariantC(2.5), 0}, {mzComVariantC(5), 5}, {mzComVariantC("3"), 0}, {mzComVariantC(), 0}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(describe(c.answer));
        writeProperty(script, "constant", c.answer);
        EXPECT_EQ(constants.GetModelTypeConstant(mzComStringC("Part")), c.constant);
        // Every case sends the name as a string, whatever the answer was.
        EXPECT_EQ(scriptCalls(script).back(), "GetModelTypeConstant/1(string:Part)");
    }
    // Writes a two-element list of a string and the integer 1 into the script's public types
    // variable.
    writeProperty(script, "types", mzComVariantC(listOf({mzComVariantC("x"), mzComVariantC(1)})));
    stringListT types = constants.GetRepresentationTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].toStdString(), "x");
    // The integer element does not convert to a string and becomes an empty string, while the list
    // keeps both places.
    EXPECT_EQ(types[1].toStdString(), "");
    // A bare string where a list is expected makes GetRepresentationTypes throw.
    writeProperty(script, "types", mzComVariantC("x"));
    EXPECT_EQ(thrownBy([&] { constants.GetRepresentationTypes(); }).description,
              "Error convert return value in method 'GetRepresentationTypes'");
}

// Utils serves the five-argument search and ShortUtils the four-argument one. Both answer "x" and
// get an empty list, while Array(1) gives one element, so no answer here makes a search fail.
TEST(AttributeUtilsWrapper, SearchesSendTheirArgumentsAndAnyAnswerGivesAList) {
    mzComPtrT<mzIDispatch> script = serviceScript(L"New Utils");
    cadAttributeUtilsVBSC utils{mzIDispatchC(script)};
    mzComPtrT<mzIDispatch> shortScript = serviceScript(L"New ShortUtils");
    cadAttributeUtilsVBSC shortUtils{mzIDispatchC(shortScript)};
    mzComPtrT<mzIDispatch> objectScript = typedScriptObject("cadDocumentC");
    // The search object; its tag in the logs is the objectTag of objectScript.
    cadObjectPtrT object = proxyFromDispatch<cadObjectC>(mzIDispatchC(objectScript));
    EXPECT_EQ(utils.GetAttributesByNameFiltered(object, mzComStringC("n"), 1, 2, 3).size(), 0);
    EXPECT_EQ(shortUtils.GetAttributesByNameFiltered(cadObjectPtrT(), mzComStringC("n"), 1, 2).size(), 0);
    EXPECT_EQ(utils.GetAttributesFiltered(object, 4, 5).size(), 1);
    const std::string tag = objectTag(objectScript.get());
    // Integer filters go as int arguments, in the order they were given, after the object and the
    // name.
    EXPECT_EQ(scriptCalls(script), (linesT{"GetAttributesByNameFiltered/1(" + tag + ",string:n,int:1,int:2,int:3)",
                                           "GetAttributesFiltered/1(" + tag + ",int:4,int:5)"}));
    // A null object proxy goes as "object:null" here, unlike the null root of the export manager,
    // which goes as "empty".
    EXPECT_EQ(scriptCalls(shortScript), (linesT{"GetAttributesByNameFiltered/1(object:null,string:n,int:1,int:2)"}));
}

// The native GetAttributesRecursive accepts only native object proxies. A script document is
// refused with a type mismatch, and a native document is passed through.
TEST(AttributeUtilsByName, OnlyNativeObjectProxiesAreSearched) {
    auto* utils = new nativeAttributeUtilsC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(utils);
    mzComPtrT<mzIDispatch> script = typedScriptObject("cadDocumentC");
    byNameS scripted = callByName(held.get(), "GetAttributesRecursive", listOf({mzComVariantC(script)}));
    EXPECT_NE(scripted.rc, 0u);
    EXPECT_NE(scripted.description().find("type mismatch on parameter 1"), std::string::npos)
        << scripted.description();
    auto* document = new nativeDocumentC;
    mzComPtrT<mzIDispatch> heldDocument = holdAsDispatch(document);
    // The lowercase name reaches the same operation, so by-name lookup ignores letter case.
    byNameS native = callByName(held.get(), "getattributesrecursive", listOf({mzComVariantC(heldDocument)}));
    ASSERT_EQ(native.rc, 0u) << native.description();
    // The native stub records exactly one call, with its argument as the stub logs it.
    EXPECT_EQ(utils->calls, (linesT{"GetAttributesRecursive(native.par)"}));
}

// A selection goes as the script object it wraps, and a null selection as "empty". A numeric
// distance of 12.5 comes back unchanged, while a string distance throws.
TEST(DistanceAnalysisWrapper, SelectionsGoAsTheirObjectsOrEmpty) {
    mzComPtrT<mzIDispatch> script = serviceScript(L"New Distances");
    ProxyPtrT<cadDistanceAnalysisC> analysis = proxyFromDispatch<cadDistanceAnalysisC>(mzIDispatchC(script));
    mzComPtrT<mzIDispatch> selectionObject = serviceScript(L"New Plain");
    ProxyPtrT<cadSelectionC> selection = proxyFromDispatch<cadSelectionC>(mzIDispatchC(selectionObject));
    writeProperty(script, "distance", mzComVariantC(12.5));
    EXPECT_EQ(analysis->GetOrthogonalDistanceBetween(selection, ProxyPtrT<cadSelectionC>()), 12.5);
    EXPECT_EQ(scriptCalls(script).back(),
              "GetOrthogonalDistanceBetween/1(" + objectTag(selectionObject.get()) + ",empty)");
    writeProperty(script, "distance", mzComVariantC("x"));
    EXPECT_EQ(thrownBy([&] { analysis->GetOrthogonalDistanceBetween(selection, selection); }).description,
              "Error convert return value in method 'GetOrthogonalDistanceBetween'");
}

}  // namespace
