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
#include "answeringObjects.h"
#include "tesk/xchgStandIn.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

TEST(ExportManagerWrapper, TheInstanceGoesFirstAndTheNodeAsAFreshMetaObject) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadExportManagerC> manager =
        proxyFromDispatch<cadExportManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("GetCountHistoryEntries", mzComVariantC(2));
    script->answer("AddHistoryEntry", mzComVariantC(1));
    EXPECT_EQ(manager->GetCountHistoryEntries(ProxyPtrT<cadScriptingRootC>()), 2);

    auto* root = new nativeRootC(mzIDispatchC(answeringObjectC::make()));
    mzComPtrT<mzIDispatch> heldRoot = holdAsDispatch(root);
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    mzComPtrT<mzIDispatch> object = answeringObjectC::make();
    const int from = engineCallCount();
    EXPECT_EQ(manager->AddHistoryEntry(ProxyPtrT<cadScriptingRootC>(root), mzComStringC("a"), mzComStringC("b"),
                                       tree.getTreePtr(), mzIDispatchC(object)),
              1);
    EXPECT_EQ(engineCallsSince(from, {"Create"}), (linesT{"Create|PART"}));
    auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer");
    ASSERT_TRUE(answer);
    answer("metafactory.Create", "empty");
    manager->AddHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("a"), mzComStringC("b"), tree.getTreePtr(),
                             mzIDispatchC());
    answer(nullptr, nullptr);

    const std::vector<answeringObjectC::callS> calls = script->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].arguments, (linesT{"empty"}));
    EXPECT_EQ(calls[1].arguments, (linesT{"object", "string:a", "string:b", "object", "object"}));
    EXPECT_EQ(identityOf(calls[1].values[0]), identityOf(heldRoot.get()));
    EXPECT_EQ(identityOf(calls[1].values[4]), identityOf(object.get()));
    EXPECT_EQ(calls[2].arguments, (linesT{"empty", "string:a", "string:b", "empty", "object:null"}));

    // Entries and their options.
    answeringObjectC* entryScript = nullptr;
    mzComPtrT<mzIDispatch> entryObject = answeringObjectC::make(&entryScript);
    entryScript->answer("GetOptions", mzComVariantC("options"));
    script->answer("GetHistoryEntry", mzComVariantC(entryObject));
    ProxyPtrT<cadExportHistoryEntryC> entry = manager->GetHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->GetOptions());
    script->answer("GetHistoryEntry", mzComVariantC());
    EXPECT_FALSE(manager->GetHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k")));
    script->answer("HasHistoryEntry", mzComVariantC("maybe"));
    EXPECT_EQ(thrownBy([&] { manager->HasHistoryEntry(ProxyPtrT<cadScriptingRootC>(), mzComStringC("k")); }).description,
              "Error convert return value in method 'HasHistoryEntry'");
}

TEST(ExportManagerByName, TheHistoryEntryNeedsAMetaObject) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> manager =
        holdAsDispatch(new cadExportManagerVBST<cadExportManagerC>(mzIDispatchC(answeringObjectC::make(&script))));
    byNameS c = callByName(manager.get(), "AddHistoryEntry",
                           listOf({mzComVariantC(), mzComVariantC("a"), mzComVariantC("b"), mzComVariantC(),
                                   mzComVariantC()}));
    EXPECT_NE(c.rc, 0u);
    EXPECT_NE(c.description().find("type mismatch on parameter 4"), std::string::npos) << c.description();
    EXPECT_TRUE(script->calls().empty());
}

TEST(ConstantFactoryWrapper, ConstantsAreReadUnconvertedAndListsConverted) {
    answeringObjectC* script = nullptr;
    cadConstantFactoryVBSC constants{mzIDispatchC(answeringObjectC::make(&script))};
    struct caseS {
        mzComVariantC answer;
        int constant;
    };
    const caseS cases[] = {{mzComVariantC(2.5), 0}, {mzComVariantC(5), 5}, {mzComVariantC("3"), 0}, {mzComVariantC(), 0}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(kindOf(c.answer));
        script->answer("GetModelTypeConstant", c.answer);
        EXPECT_EQ(constants.GetModelTypeConstant(mzComStringC("Part")), c.constant);
    }
    EXPECT_EQ(script->callLines().back(), "GetModelTypeConstant/1(string:Part)");
    script->answer("GetRepresentationTypes", mzComVariantC(listOf({mzComVariantC("x"), mzComVariantC(1)})));
    stringListT types = constants.GetRepresentationTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].toStdString(), "x");
    EXPECT_EQ(types[1].toStdString(), "");
    script->answer("GetRepresentationTypes", mzComVariantC("x"));
    EXPECT_EQ(thrownBy([&] { constants.GetRepresentationTypes(); }).description,
              "Error convert return value in method 'GetRepresentationTypes'");
}

TEST(AttributeUtilsWrapper, SearchesSendTheirArgumentsAndAnyAnswerGivesAList) {
    answeringObjectC* script = nullptr;
    cadAttributeUtilsVBSC utils{mzIDispatchC(answeringObjectC::make(&script))};
    mzComPtrT<mzIDispatch> objectScript = typedScript("cadDocumentC");
    cadObjectPtrT object = proxyFromDispatch<cadObjectC>(mzIDispatchC(objectScript));
    script->answer("GetAttributesByNameFiltered", mzComVariantC("x"));
    EXPECT_EQ(utils.GetAttributesByNameFiltered(object, mzComStringC("n"), 1, 2, 3).size(), 0);
    EXPECT_EQ(utils.GetAttributesByNameFiltered(cadObjectPtrT(), mzComStringC("n"), 1, 2).size(), 0);
    script->answer("GetAttributesFiltered", mzComVariantC(listOf({mzComVariantC(1)})));
    EXPECT_EQ(utils.GetAttributesFiltered(object, 4, 5).size(), 1);
    EXPECT_EQ(script->callLines(), (linesT{"GetAttributesByNameFiltered/1(object,string:n,int:1,int:2,int:3)",
                                           "GetAttributesByNameFiltered/1(object:null,string:n,int:1,int:2)",
                                           "GetAttributesFiltered/1(object,int:4,int:5)"}));
    EXPECT_EQ(identityOf(script->calls()[0].values[0]), identityOf(objectScript.get()));
}

TEST(AttributeUtilsByName, OnlyNativeObjectProxiesAreSearched) {
    auto* utils = new nativeAttributeUtilsC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(utils);
    mzComPtrT<mzIDispatch> script = typedScript("cadDocumentC");
    byNameS scripted = callByName(held.get(), "GetAttributesRecursive", listOf({mzComVariantC(script)}));
    EXPECT_NE(scripted.rc, 0u);
    EXPECT_NE(scripted.description().find("type mismatch on parameter 1"), std::string::npos)
        << scripted.description();
    auto* document = new nativeDocumentC;
    mzComPtrT<mzIDispatch> heldDocument = holdAsDispatch(document);
    byNameS native = callByName(held.get(), "getattributesrecursive", listOf({mzComVariantC(heldDocument)}));
    ASSERT_EQ(native.rc, 0u) << native.description();
    EXPECT_EQ(utils->calls, (linesT{"GetAttributesRecursive(native.par)"}));
}

TEST(DistanceAnalysisWrapper, SelectionsGoAsTheirObjectsOrEmpty) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadDistanceAnalysisC> analysis =
        proxyFromDispatch<cadDistanceAnalysisC>(mzIDispatchC(answeringObjectC::make(&script)));
    mzComPtrT<mzIDispatch> selectionObject = answeringObjectC::make();
    ProxyPtrT<cadSelectionC> selection = proxyFromDispatch<cadSelectionC>(mzIDispatchC(selectionObject));
    script->answer("GetOrthogonalDistanceBetween", mzComVariantC(12.5));
    EXPECT_EQ(analysis->GetOrthogonalDistanceBetween(selection, ProxyPtrT<cadSelectionC>()), 12.5);
    EXPECT_EQ(script->callLines(), (linesT{"GetOrthogonalDistanceBetween/1(object,empty)"}));
    EXPECT_EQ(identityOf(script->calls()[0].values[0]), identityOf(selectionObject.get()));
    script->answer("GetOrthogonalDistanceBetween", mzComVariantC("x"));
    EXPECT_EQ(thrownBy([&] { analysis->GetOrthogonalDistanceBetween(selection, selection); }).description,
              "Error convert return value in method 'GetOrthogonalDistanceBetween'");
}

}  // namespace
