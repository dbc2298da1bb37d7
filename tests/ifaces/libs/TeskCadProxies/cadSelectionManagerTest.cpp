// The selection manager: what its wrapper sends (the outcome words under
// their small-letter names), the answers it converts, every script name of
// a native manager reaching its own operation, and the road from the
// scripting root to the catalog's manager.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "selectionObjects.h"

using namespace proxiestest;

namespace {

// Script call logs are compared as ordered lines.
typedef std::vector<std::string> linesT;

// Hands the answering object back through script, so the test can set answers and read calls, and
// wraps it as a selection manager.
ProxyPtrT<cadSelectionManagerC> wrappedManager(answeringObjectC** script) {
    return proxyFromDispatch<cadSelectionManagerC>(mzIDispatchC(answeringObjectC::make(script)));
}

TEST(SelectionManagerWrapper, NamesObjectsAndOutcomeWordsAreSentAsTheCatalogSpellsThem) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionManagerC> manager = wrappedManager(&script);
    // The answers are keyed by the small-letter names, because those are the names the wrapper
    // sends for the outcome words.
    script->answer("resultSucceeded", mzComVariantC("ok"));
    script->answer("resultAborted", mzComVariantC("cancelled"));
    script->answer("resultFailed", mzComVariantC("failed"));
    // A negative integer checks that the wrapper passes the answer through unchanged.
    script->answer("Reset", mzComVariantC(-2));
    script->answer("RegisterSelectionFilter", mzComVariantC(1));
    for (const char* name : {"AddPreselection", "RemovePreselection"}) script->answer(name, mzComVariantC(1));
    script->answer("HasSelectionQuery", mzComVariantC(false));

    EXPECT_EQ(manager->ResultSucceeded().toStdString(), "ok");
    EXPECT_EQ(manager->ResultAborted().toStdString(), "cancelled");
    EXPECT_EQ(manager->ResultFailed().toStdString(), "failed");
    EXPECT_EQ(manager->Reset(), -2);
    // No answer was set here, so the reply is empty and becomes an empty proxy, while the name
    // still reaches the script.
    EXPECT_FALSE(manager->GetSelectionQueryCallback(mzComStringC("snap")));
    // An empty filter proxy is sent as an empty value, logged as (empty).
    EXPECT_EQ(manager->RegisterSelectionFilter(ProxyPtrT<cadSelectionFilterC>()), 1);
    answeringObjectC* selectionScript = nullptr;
    ProxyPtrT<cadSelectionC> selection =
        proxyFromDispatch<cadSelectionC>(mzIDispatchC(answeringObjectC::make(&selectionScript)));
    // A set selection is sent as an object; the identity check below confirms that it is the
    // selection's own dispatch.
    EXPECT_EQ(manager->AddPreselection(selection), 1);
    EXPECT_EQ(manager->RemovePreselection(ProxyPtrT<cadSelectionC>()), 1);
    EXPECT_FALSE(manager->HasSelectionQuery(mzComStringC("Q1")));
    EXPECT_EQ(script->callLines(),
              (linesT{"resultSucceeded/1()", "resultAborted/1()", "resultFailed/1()", "Reset/1()",
                      "GetSelectionQueryCallback/1(string:snap)", "RegisterSelectionFilter/1(empty)",
                      "AddPreselection/1(object)", "RemovePreselection/1(empty)", "HasSelectionQuery/1(string:Q1)"}));
    // Index 6 is the AddPreselection entry in the log above.
    EXPECT_EQ(identityOf(script->calls()[6].values[0]), identityOf(selection->GetDispatch().get()));
    // Passing the selection along must not call into the selection itself.
    EXPECT_TRUE(selectionScript->calls().empty());
}

TEST(SelectionManagerWrapper, EmptyAnswersAreNullAndUnreadableOnesFailInTheMethodsName) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionManagerC> manager = wrappedManager(&script);
    // With no answers set, the object-returning methods give empty proxies instead of failing.
    EXPECT_FALSE(manager->CreateSelectionContext());
    EXPECT_FALSE(manager->CreateSelectionQuery());
    EXPECT_FALSE(manager->GetSelectionFilter(mzComStringC("F")));

    // Created objects come back wrapped, whatever they are.
    mzComPtrT<mzIDispatch> created = answeringObjectC::make();
    for (const char* name : {"CreateSelection", "CreateSelectionContext", "CreateSelectionQuery", "CreateSelectionFilter"})
        script->answer(name, mzComVariantC(created));
    mzIUnknown* made[] = {
        manager->CreateSelection()->GetDispatch().get(), manager->CreateSelectionContext()->GetDispatch().get(),
        manager->CreateSelectionQuery()->GetDispatch().get(), manager->CreateSelectionFilter()->GetDispatch().get()};
    for (mzIUnknown* m : made) EXPECT_EQ(identityOf(m), identityOf(created.get()));

    struct caseS {
        const char* name;
        mzComVariantC answer;
    };
    // Each answer has a type the method cannot convert to its return: a list where a boolean is
    // expected, and text where a list is expected.
    const caseS cases[] = {
        {"HasSelectionContext", mzComVariantC(listOf({mzComVariantC(1)}))},
        {"HasSelectionFilter", mzComVariantC(listOf({}))},
        {"GetPreselections", mzComVariantC("none")},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        script->answer(c.name, c.answer);
        // The message carries the method's name, for example Error convert return value in method
        // 'HasSelectionFilter'.
        const std::string expected = std::string("Error convert return value in method '") + c.name + "'";
        // Only the case's own method runs inside the lambda, chosen by comparing names.
        exceptionTextS thrown = thrownBy([&] {
            const std::string name = c.name;
            if (name == "HasSelectionContext") manager->HasSelectionContext(mzComStringC("C1"));
            if (name == "HasSelectionFilter") manager->HasSelectionFilter(mzComStringC("F1"));
            if (name == "GetPreselections") manager->GetPreselections();
        });
        EXPECT_EQ(thrown.description, expected);
        // All of these conversion failures report the same source, Typeconversion.
        EXPECT_EQ(thrown.source, "Typeconversion");
    }
}

// A native manager noting which of its operations ran with what.
class nativeManagerC : public cadSelectionManagerC, public recorderS {
public:
    // Returns the dispatch that nativeDispatchOf builds for this object, the one that by-name
    // calls go through.
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // Every override logs its call line through noted and returns a fixed answer, which the
    // by-name test checks in stored form.
    int Reset() override { return noted("Reset()", 1); }
    // Context results wrap the context member, so the script side can trace them back to that one
    // object.
    ProxyPtrT<cadSelectionContextC> CreateSelectionContext() override { return noted("CreateSelectionContext()", contextOut()); }
    int RegisterSelectionContext(ProxyPtrT<cadSelectionContextC> c) override { return noted(with("RegisterSelectionContext", c), 1); }
    int UnregisterSelectionContext(ProxyPtrT<cadSelectionContextC> c) override { return noted(with("UnregisterSelectionContext", c), 1); }
    bool HasSelectionContext(mzComStringC n) override { return noted(named("HasSelectionContext", n), true); }
    ProxyPtrT<cadSelectionContextC> GetSelectionContext(mzComStringC n) override { return noted(named("GetSelectionContext", n), contextOut()); }
    // The query, filter, selection and callback getters return empty proxies, which the by-name
    // path stores as empty.
    ProxyPtrT<cadSelectionQueryC> CreateSelectionQuery() override { return noted("CreateSelectionQuery()", ProxyPtrT<cadSelectionQueryC>()); }
    int RegisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> q) override { return noted(with("RegisterSelectionQuery", q), 1); }
    int UnregisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> q) override { return noted(with("UnregisterSelectionQuery", q), 1); }
    bool HasSelectionQuery(mzComStringC n) override { return noted(named("HasSelectionQuery", n), true); }
    ProxyPtrT<cadSelectionQueryC> GetSelectionQuery(mzComStringC n) override { return noted(named("GetSelectionQuery", n), ProxyPtrT<cadSelectionQueryC>()); }
    ProxyPtrT<cadSelectionFilterC> CreateSelectionFilter() override { return noted("CreateSelectionFilter()", ProxyPtrT<cadSelectionFilterC>()); }
    int RegisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> f) override { return noted(with("RegisterSelectionFilter", f), 1); }
    int UnregisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> f) override { return noted(with("UnregisterSelectionFilter", f), 1); }
    // Unlike the other Has methods this one answers false, so the test sees bool:0 as well as
    // bool:1.
    bool HasSelectionFilter(mzComStringC n) override { return noted(named("HasSelectionFilter", n), false); }
    ProxyPtrT<cadSelectionFilterC> GetSelectionFilter(mzComStringC n) override { return noted(named("GetSelectionFilter", n), ProxyPtrT<cadSelectionFilterC>()); }
    mzComStringC ResultSucceeded() override { return noted("ResultSucceeded()", mzComStringC("S")); }
    mzComStringC ResultAborted() override { return noted("ResultAborted()", mzComStringC("A")); }
    mzComStringC ResultFailed() override { return noted("ResultFailed()", mzComStringC("F")); }
    ProxyPtrT<cadSelectionC> CreateSelection() override { return noted("CreateSelection()", ProxyPtrT<cadSelectionC>()); }
    // A one-element list, which the by-name path stores as list:1.
    mzComVariantArrayC GetPreselections() override { return noted("GetPreselections()", listOf({mzComVariantC(1)})); }
    int ClearPreselections() override { return noted("ClearPreselections()", 1); }
    int AddPreselection(ProxyPtrT<cadSelectionC> s) override { return noted(with("AddPreselection", s), 1); }
    int RemovePreselection(ProxyPtrT<cadSelectionC> s) override { return noted(with("RemovePreselection", s), 1); }
    ProxyPtrT<cadSelectionQueryCallbackC> GetSelectionQueryCallback(mzComStringC n) override {
        return noted(named("GetSelectionQueryCallback", n), ProxyPtrT<cadSelectionQueryCallbackC>());
    }

    // Made once for each manager; every contextOut call wraps this same object.
    mzComPtrT<mzIDispatch> context = answeringObjectC::make();

private:
    // Logs the call line, then returns the result untouched, which keeps each override to one
    // expression.
    template <class R>
    R noted(const std::string& call, R result) {
        note(call);
        return result;
    }
    // Logs only whether the proxy is set, giving for example RegisterSelectionContext(object) or
    // UnregisterSelectionContext(null).
    template <class P>
    static std::string with(const char* name, const P& proxy) {
        return std::string(name) + "(" + (proxy ? "object" : "null") + ")";
    }
    // Writes the name's text inline, giving for example HasSelectionContext(N).
    static std::string named(const char* name, const mzComStringC& text) {
        return std::string(name) + "(" + text.toStdString() + ")";
    }
    ProxyPtrT<cadSelectionContextC> contextOut() { return proxyFromDispatch<cadSelectionContextC>(mzIDispatchC(context)); }
};

TEST(SelectionManagerByName, EveryScriptNameReachesTheOperationOfItsOwn) {
    auto* manager = new nativeManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    // One answering object and one name serve as the arguments for every case.
    const mzComVariantC object(answeringObjectC::make());
    const mzComVariantC name("N");
    struct caseS {
        const char* script;
        mzComVariantArrayC arguments;
        const char* reached;
        std::string stored;
    };
    // One case per method in the manager's class table, each with the line it must log and the
    // kind of result stored.
    const caseS cases[] = {
        {"Reset", {}, "Reset()", "int:1"},
        {"CreateSelection", {}, "CreateSelection()", "empty"},
        {"CreateSelectionContext", {}, "CreateSelectionContext()", "object"},
        {"RegisterSelectionContext", listOf({object}), "RegisterSelectionContext(object)", "int:1"},
        {"UnregisterSelectionContext", listOf({mzComVariantC()}), "UnregisterSelectionContext(null)", "int:1"},
        {"HasSelectionContext", listOf({name}), "HasSelectionContext(N)", "bool:1"},
        {"GetSelectionContext", listOf({name}), "GetSelectionContext(N)", "object"},
        {"CreateSelectionQuery", {}, "CreateSelectionQuery()", "empty"},
        {"RegisterSelectionQuery", listOf({object}), "RegisterSelectionQuery(object)", "int:1"},
        {"UnregisterSelectionQuery", listOf({object}), "UnregisterSelectionQuery(object)", "int:1"},
        {"HasSelectionQuery", listOf({name}), "HasSelectionQuery(N)", "bool:1"},
        {"GetSelectionQuery", listOf({name}), "GetSelectionQuery(N)", "empty"},
        {"CreateSelectionFilter", {}, "CreateSelectionFilter()", "empty"},
        {"RegisterSelectionFilter", listOf({object}), "RegisterSelectionFilter(object)", "int:1"},
        {"UnregisterSelectionFilter", listOf({object}), "UnregisterSelectionFilter(object)", "int:1"},
        {"HasSelectionFilter", listOf({name}), "HasSelectionFilter(N)", "bool:0"},
        {"GetSelectionFilter", listOf({name}), "GetSelectionFilter(N)", "empty"},
        {"GetSelectionQueryCallback", listOf({name}), "GetSelectionQueryCallback(N)", "empty"},
        {"GetPreselections", {}, "GetPreselections()", "list:1"},
        {"ClearPreselections", {}, "ClearPreselections()", "int:1"},
        {"AddPreselection", listOf({object}), "AddPreselection(object)", "int:1"},
        {"RemovePreselection", listOf({object}), "RemovePreselection(object)", "int:1"},
        {"ResultSucceeded", {}, "ResultSucceeded()", "string:S"},
        {"ResultAborted", {}, "ResultAborted()", "string:A"},
        {"ResultFailed", {}, "ResultFailed()", "string:F"},
    };
    std::size_t entries = 0;
    // The table ends at the first entry with a null name; matching its count to the cases makes an
    // entry added without a case fail here.
    for (const proxyMethodEntryS* e = cadSelectionManagerC::classInfo().methods; e->name; ++e) ++entries;
    EXPECT_EQ(entries, std::size(cases));
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.script);
        // Clearing the log before each call leaves exactly one line to compare.
        manager->calls.clear();
        byNameS byName = callByName(held.get(), c.script, c.arguments);
        ASSERT_EQ(byName.rc, 0u) << byName.description();
        EXPECT_EQ(manager->calls, linesT{c.reached});
        // Describes the stored type of the result; empty proxies store as empty and the context
        // wrapper as object.
        EXPECT_EQ(kindOf(byName.result), c.stored);
    }
    // The manager's own context goes to the script as the catalog's object.
    byNameS context = callByName(held.get(), "GetSelectionContext", listOf({name}));
    // The script receives the manager's context member itself, not a new object.
    EXPECT_EQ(identityOf(context.result), identityOf(manager->context.get()));
}

TEST(SelectionManagerFromRoot, AScriptRootHandsOutAManagerWhoseCallsReachTheScriptsManager) {
    answeringObjectC* rootScript = nullptr;
    ProxyPtrT<cadScriptingRootC> root =
        proxyFromDispatch<cadScriptingRootC>(mzIDispatchC(answeringObjectC::make(&rootScript)));
    answeringObjectC* managerScript = nullptr;
    mzComPtrT<mzIDispatch> managerObject = answeringObjectC::make(&managerScript);
    // The root script answers with a second answering object, which the root wraps as the manager.
    rootScript->answer("GetSelectionManager", mzComVariantC(managerObject));
    managerScript->answer("HasSelectionContext", mzComVariantC(true));
    managerScript->answer("ClearPreselections", mzComVariantC(0));

    // Getting the manager asks the root script once; later calls on the manager go only to the
    // manager script.
    ProxyPtrT<cadSelectionManagerC> manager = root->GetSelectionManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->HasSelectionContext(mzComStringC("Placement")));
    EXPECT_EQ(manager->ClearPreselections(), 0);
    EXPECT_EQ(rootScript->callLines(), (linesT{"GetSelectionManager/1()"}));
    EXPECT_EQ(managerScript->callLines(),
              (linesT{"HasSelectionContext/1(string:Placement)", "ClearPreselections/1()"}));

    // A native manager behind the root's answer is itself.
    auto* native = new nativeManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // When the answer is a held native manager, the root hands back that native object itself.
    rootScript->answer("GetSelectionManager", mzComVariantC(held));
    EXPECT_EQ(root->GetSelectionManager().get(), static_cast<cadSelectionManagerC*>(native));
    // An empty answer gives an empty manager proxy.
    rootScript->answer("GetSelectionManager", mzComVariantC());
    EXPECT_FALSE(root->GetSelectionManager());
}

}  // namespace
