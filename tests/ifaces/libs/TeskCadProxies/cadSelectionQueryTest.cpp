// Selection contexts, workflows, queries and their callbacks: the order in
// which the wrappers send several arguments, the answers they convert, the
// context standing as a query-finished callback, the strict and converting
// passes over a count, and how failed calls and bad stub arguments end.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "selectionObjects.h"

using namespace proxiestest;

namespace {

// Call records are compared as vectors of text lines, so a failing check prints each recorded call
// on its own line.
typedef std::vector<std::string> linesT;

// Makes a scripted answering object and wraps its dispatch in a proxy of class X. Through script
// the test gets the raw object, which it uses to set answers and read recorded calls. The callback
// test passes nullptr when it never scripts the object.
template <class X>
ProxyPtrT<X> wrapped(answeringObjectC** script) {
    return proxyFromDispatch<X>(mzIDispatchC(answeringObjectC::make(script)));
}

// Each wrapper sits on its own scripted object, so each record holds only the calls made through
// that wrapper. The query's record must stay empty at the end, so passing the query as an argument
// must never call into it.
TEST(ContextWrappers, SeveralArgumentsGoInDeclarationOrder) {
    answeringObjectC* queryScript = nullptr;
    ProxyPtrT<cadSelectionQueryC> query = wrapped<cadSelectionQueryC>(&queryScript);
    answeringObjectC* contextScript = nullptr;
    ProxyPtrT<cadSelectionContextC> context = wrapped<cadSelectionContextC>(&contextScript);
    answeringObjectC* finishedScript = nullptr;
    ProxyPtrT<cadSelectionContextFinishedC> finished = wrapped<cadSelectionContextFinishedC>(&finishedScript);
    answeringObjectC* workflowScript = nullptr;
    ProxyPtrT<cadSelectionWorkflowC> workflow = wrapped<cadSelectionWorkflowC>(&workflowScript);
    // One double is shared by every three-argument call, so each of those records ends with
    // double:2.5.
    const mzComVariantC value(2.5);

    // Answers are set before the calls they serve. The three GetSelection calls below have no
    // answer, so each reads an empty value and comes back as a null proxy.
    contextScript->answer("OnQueryFinished", mzComVariantC(9));
    contextScript->answer("GetCountSelectionsByQueryName", mzComVariantC(4));
    contextScript->answer("GetCountSelectionsByQuery", mzComVariantC(6));
    contextScript->answer("GetSelectionsByQuery", mzComVariantC(listOf({mzComVariantC(), mzComVariantC()})));
    EXPECT_FALSE(context->GetSelectionByQueryNameAndIndex(mzComStringC("Q2"), 3));
    EXPECT_FALSE(context->GetSelectionByQueryAndIndex(query, 0));
    // A null query proxy is sent as an empty variant and recorded as "empty", not as "object".
    EXPECT_FALSE(context->GetSelectionByQueryAndIndex(ProxyPtrT<cadSelectionQueryC>(), 0));
    EXPECT_EQ(context->OnQueryFinished(query, mzComStringC("done"), value), 9);
    EXPECT_EQ(context->GetCountSelectionsByQueryName(mzComStringC("Q1")), 4);
    EXPECT_EQ(context->GetCountSelectionsByQuery(query), 6);
    // The answer is a list of two empty variants, and the returned collection has one entry per
    // element.
    EXPECT_EQ(context->GetSelectionsByQuery(query).size(), 2);
    // Each line reads name/1(arguments), with the arguments in declaration order. Calls 1, 3, 5
    // and 6 carry the non-null query first. Call 0 takes a name and call 2 the null query, so the
    // identity loop skips both.
    EXPECT_EQ(contextScript->callLines(),
              (linesT{"GetSelectionByQueryNameAndIndex/1(string:Q2,int:3)", "GetSelectionByQueryAndIndex/1(object,int:0)",
                      "GetSelectionByQueryAndIndex/1(empty,int:0)", "OnQueryFinished/1(object,string:done,double:2.5)",
                      "GetCountSelectionsByQueryName/1(string:Q1)", "GetCountSelectionsByQuery/1(object)",
                      "GetSelectionsByQuery/1(object)"}));
    // Each query argument is the query's own object.
    for (int i : {1, 3, 5, 6})
        EXPECT_EQ(identityOf(contextScript->calls()[i].values[0]), identityOf(query->GetDispatch().get())) << i;

    // The context-finished callback gets the context as its first argument. The identity check
    // expects that argument to be the very object the context proxy wraps.
    finishedScript->answer("OnContextFinished", mzComVariantC(1));
    EXPECT_EQ(finished->OnContextFinished(context, mzComStringC("closed"), value), 1);
    EXPECT_EQ(finishedScript->callLines(), (linesT{"OnContextFinished/1(object,string:closed,double:2.5)"}));
    EXPECT_EQ(identityOf(finishedScript->calls()[0].values[0]), identityOf(context->GetDispatch().get()));

    // A text answer comes back as text. The null query is again sent as empty.
    workflowScript->answer("EvaluateNextWorkflowItem", mzComVariantC("PickEdge"));
    EXPECT_EQ(workflow->EvaluateNextWorkflowItem(ProxyPtrT<cadSelectionQueryC>(), mzComStringC("ok"), value).toStdString(),
              "PickEdge");
    EXPECT_EQ(workflowScript->callLines(), (linesT{"EvaluateNextWorkflowItem/1(empty,string:ok,double:2.5)"}));
    // Passing the query as an argument never called its own object.
    EXPECT_TRUE(queryScript->calls().empty());
}

TEST(ContextWrappers, AnswersConvertToTheirClassesAndEmptyIsNull) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionContextC> context = wrapped<cadSelectionContextC>(&script);
    // With nothing scripted, each proxy getter returns null rather than raising.
    EXPECT_FALSE(context->GetWorkflowCallback());
    EXPECT_FALSE(context->GetContextFinishedCallback());
    EXPECT_FALSE(context->GetSelectionQueryByIndex(0));

    // One untyped object is the answer for three getters of different classes. Each getter accepts
    // it as its own class and wraps that same object.
    mzComPtrT<mzIDispatch> object = answeringObjectC::make();
    for (const char* name : {"GetWorkflowCallback", "GetSelectionQueryByName", "GetSelectionByQueryNameAndIndex"})
        script->answer(name, mzComVariantC(object));
    ProxyPtrT<cadSelectionWorkflowC> workflow = context->GetWorkflowCallback();
    ProxyPtrT<cadSelectionQueryC> query = context->GetSelectionQueryByName(mzComStringC("Q1"));
    ProxyPtrT<cadSelectionC> selection = context->GetSelectionByQueryNameAndIndex(mzComStringC("Q1"), 0);
    ASSERT_TRUE(workflow && query && selection);
    // Identities are compared, not raw pointers, because each wrapper may hand out the object
    // through a different interface pointer.
    for (mzIUnknown* got : {workflow->GetDispatch().get(), query->GetDispatch().get(), selection->GetDispatch().get()})
        EXPECT_EQ(identityOf(got), identityOf(object.get()));

    // A text that cannot become Execute's integer result fails the whole call, and the message
    // names the method.
    script->answer("Execute", mzComVariantC("not a number"));
    EXPECT_EQ(thrownBy([&] { context->Execute(mzComVariantC()); }).description,
              "Error convert return value in method 'Execute'");
}

TEST(ContextWrappers, AContextWrapperAnswersAsAQueryFinishedCallback) {
    ProxyPtrT<cadSelectionContextC> context = wrapped<cadSelectionContextC>(nullptr);
    // Pairs an interface id with whether QueryInterface on the context wrapper must succeed.
    struct caseS {
        const mzIIDS* id;
        bool answered;
    };
    // The context wrapper answers for its own interface and for the query-finished interface, but
    // not for the query interface.
    const caseS cases[] = {
        {&cadSelectionContextC::interfaceId(), true},
        {&cadSelectionQueryFinishedC::interfaceId(), true},
        {&cadSelectionQueryC::interfaceId(), false},
    };
    for (const caseS& c : cases) {
        mzIUnknown* cell = nullptr;
        // An rc of 0 is success. The refused case checks only that rc is non-zero.
        const unsigned rc = context->QueryInterface(*c.id, &cell);
        EXPECT_EQ(rc == 0, c.answered);
        if (!c.answered) continue;
        // On success the cell holds the wrapper itself, seen through its dispatch base, so it
        // equals the context cast the same way.
        EXPECT_EQ(cell, static_cast<mzIUnknown*>(static_cast<mzIDispatch*>(context.get())));
        // A successful QueryInterface hands out a counted reference, so it is released here to
        // leave the wrapper's count as it was.
        if (cell) cell->Release();
    }
}

// A native context recording what reaches its own operations.
class nativeContextC : public nativeOfT<cadSelectionContextVBST<cadSelectionContextC>> {
public:
    // Returns 5 so a by-name caller can see this override's answer arrive as int:5. The query is
    // recorded only as null or not.
    int OnQueryFinished(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text, mzComVariantC value) override {
        note(std::string("OnQueryFinished(") + (query ? "query" : "null") + "," + text.toStdString() + "," +
             describe(value) + ")");
        return 5;
    }
    // Returns an empty proxy, which reaches a by-name caller as an empty result.
    ProxyPtrT<cadSelectionC> GetSelectionByQueryNameAndIndex(mzComStringC name, int index) override {
        note("GetSelectionByQueryNameAndIndex(" + name.toStdString() + "," + std::to_string(index) + ")");
        return {};
    }
    // Records the value as received, so a script text shows as string:....
    int Execute(mzComVariantC value) override {
        note("Execute(" + describe(value) + ")");
        return 1;
    }
};

TEST(ContextByName, ScriptsReachANativeContextThroughItsOwnAndItsParentsTable) {
    // By-name calls go through held. The raw pointer is kept to read the native's record.
    auto* context = new nativeContextC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(context);
    // Any object serves as the query here, since the override records only whether the query is
    // null. The int 7 arrives untouched.
    byNameS finished = callByName(held.get(), "OnQueryFinished",
                                  listOf({mzComVariantC(answeringObjectC::make()), mzComVariantC("done"),
                                          mzComVariantC(7)}));
    ASSERT_EQ(finished.rc, 0u) << finished.description();
    EXPECT_EQ(kindOf(finished.result), "int:5");
    byNameS selection = callByName(held.get(), "GetSelectionByQueryNameAndIndex",
                                   listOf({mzComVariantC("Q2"), mzComVariantC(3)}));
    ASSERT_EQ(selection.rc, 0u) << selection.description();
    // The empty proxy from the override comes back as an empty variant.
    EXPECT_TRUE(selection.result.isEmpty());
    ASSERT_EQ(callByName(held.get(), "Execute", listOf({mzComVariantC("now")})).rc, 0u);
    // Two arguments where OnQueryFinished takes three: no entry takes it.
    EXPECT_NE(callByName(held.get(), "OnQueryFinished", listOf({mzComVariantC(), mzComVariantC("done")})).rc, 0u);
    // The refused two-argument call adds no line, so the record holds exactly the three calls that
    // succeeded.
    EXPECT_EQ(context->calls, (linesT{"OnQueryFinished(query,done,int:7)", "GetSelectionByQueryNameAndIndex(Q2,3)",
                                      "Execute(string:now)"}));
}

TEST(QueryWrappers, CountsTextsAndCallbacksAreSentAndAnsweredAsTheyAre) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionQueryC> query = wrapped<cadSelectionQueryC>(&script);
    // The answer -3 is returned as it is, and the 4 that was sent appears only in the record.
    script->answer("SetMaximumSelectionsRequired", mzComVariantC(-3));
    script->answer("OnQueryCallbackFinished", mzComVariantC(2));
    script->answer("SetSelectionFilter", mzComVariantC(0));
    script->answer("Execute", mzComVariantC(1));
    EXPECT_EQ(query->SetMaximumSelectionsRequired(4), -3);
    EXPECT_EQ(query->OnQueryCallbackFinished(mzComStringC("ok"), mzComVariantC(7)), 2);
    // Unanswered proxy getters yield null. GetSelectionContext takes no arguments and is recorded
    // as "()".
    EXPECT_FALSE(query->GetSelectionByIndex(1));
    EXPECT_FALSE(query->GetSelectionContext());
    // A null filter proxy is sent as empty, and the scripted 0 is returned.
    EXPECT_EQ(query->SetSelectionFilter(ProxyPtrT<cadSelectionFilterC>()), 0);
    EXPECT_EQ(query->Execute(mzComVariantC("go")), 1);
    EXPECT_EQ(script->callLines(),
              (linesT{"SetMaximumSelectionsRequired/1(int:4)", "OnQueryCallbackFinished/1(string:ok,int:7)",
                      "GetSelectionByIndex/1(int:1)", "GetSelectionContext/1()", "SetSelectionFilter/1(empty)",
                      "Execute/1(string:go)"}));

    // The answers of the proxy getters, each by its class.
    mzComPtrT<mzIDispatch> object = answeringObjectC::make();
    // The same untyped object answers three getters. Each is accepted as its own class, and the
    // context's wrapper is checked to wrap it.
    for (const char* name : {"GetSelectionContext", "GetSelectionFilter", "GetSelectionQueryFinishedCallback"})
        script->answer(name, mzComVariantC(object));
    ProxyPtrT<cadSelectionContextC> context = query->GetSelectionContext();
    ProxyPtrT<cadSelectionFilterC> filter = query->GetSelectionFilter();
    ProxyPtrT<cadSelectionQueryFinishedC> finished = query->GetSelectionQueryFinishedCallback();
    ASSERT_TRUE(context && filter && finished);
    EXPECT_EQ(identityOf(context->GetDispatch().get()), identityOf(object.get()));

    // The query callback is a separate object. Its Execute takes a query and a value and answers
    // text.
    answeringObjectC* callbackScript = nullptr;
    ProxyPtrT<cadSelectionQueryCallbackC> callback = wrapped<cadSelectionQueryCallbackC>(&callbackScript);
    callbackScript->answer("Execute", mzComVariantC("next"));
    EXPECT_EQ(callback->Execute(query, mzComVariantC()).toStdString(), "next");
    EXPECT_EQ(callback->Execute(ProxyPtrT<cadSelectionQueryC>(), mzComVariantC(1)).toStdString(), "next");
    // The first call sends the query as an object and the empty variant as "empty". The second
    // sends the null query as empty and the 1 as int:1.
    EXPECT_EQ(callbackScript->callLines(), (linesT{"Execute/1(object,empty)", "Execute/1(empty,int:1)"}));
    EXPECT_EQ(identityOf(callbackScript->calls()[0].values[0]), identityOf(query->GetDispatch().get()));
}

// A native query recording the counts it is given.
class nativeQueryC : public nativeOfT<cadSelectionQueryVBST<cadSelectionQueryC>> {
public:
    // Returns the count it received, so a by-name result shows the value after conversion: true
    // arrives as 1.
    int SetMinimumSelectionsRequired(int count) override {
        note("SetMinimumSelectionsRequired(" + std::to_string(count) + ")");
        return count;
    }
};

TEST(QueryByName, ACountIsTakenStrictlyFirstAndConvertedSecond) {
    auto* query = new nativeQueryC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(query);
    // Looks up the one-argument entry by name so its stub can be run directly, with the strict or
    // converting pass chosen by the flag.
    const proxyMethodEntryS* entry = entryNamed(cadSelectionQueryC::classInfo(), "SetMinimumSelectionsRequired", 1);
    ASSERT_NE(entry, nullptr);
    // The engine's variant service converts bools, but no text, to numbers:
    // a bool is what the strict pass refuses and the converting pass takes.
    struct caseS {
        // Holds the value, whether the strict pass and the converting pass each take it, and the
        // record line expected when it is taken.
        mzComVariantC value;
        bool strict, converting;
        const char* reached;
    };
    // The int 2 passes both passes. The bool true passes only the converting pass and arrives as
    // 1. The texts "2" and "two" pass neither, because text is not converted to a number.
    const caseS cases[] = {
        {mzComVariantC(2), true, true, "SetMinimumSelectionsRequired(2)"},
        {mzComVariantC(true), false, true, "SetMinimumSelectionsRequired(1)"},
        {mzComVariantC("2"), false, false, ""},
        {mzComVariantC("two"), false, false, ""},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(describe(c.value));
        for (bool convert : {false, true}) {
            // Cleared before each pass so its check sees only that pass's call.
            query->calls.clear();
            // Picks the expectation for the pass now being run.
            const bool takes = convert ? c.converting : c.strict;
            if (takes) {
                runStub(entry, query, listOf({c.value}), convert);
                EXPECT_EQ(query->calls, (linesT{c.reached}));
            } else {
                // A refused value ends the stub with code 1 before the override runs, so the
                // record stays empty.
                try {
                    runStub(entry, query, listOf({c.value}), convert);
                    ADD_FAILURE() << "the stub took the value";
                } catch (const proxyAutoTypeCastExceptionC& e) {
                    EXPECT_EQ(e.code, 1);
                }
                EXPECT_TRUE(query->calls.empty());
            }
        }
    }
    query->calls.clear();
    // By name, true is converted, reaches the native as 1 and comes back as int:1, as in the
    // converting pass.
    byNameS converted = callByName(held.get(), "SetMinimumSelectionsRequired", listOf({mzComVariantC(true)}));
    ASSERT_EQ(converted.rc, 0u) << converted.description();
    EXPECT_EQ(kindOf(converted.result), "int:1");
    // By name, "two" is refused as well, and the description names parameter 1.
    byNameS refused = callByName(held.get(), "SetMinimumSelectionsRequired", listOf({mzComVariantC("two")}));
    EXPECT_NE(refused.rc, 0u);
    EXPECT_NE(refused.description().find("type mismatch on parameter 1"), std::string::npos) << refused.description();
    // Only the converted call reached the native.
    EXPECT_EQ(query->calls, (linesT{"SetMinimumSelectionsRequired(1)"}));
}

// A script class whose GetName answers the text Q1 and whose Execute raises a script error with
// its own source and description.
const wchar_t* const kQuietScript =
    L"Class Quiet\n"
    L"  Public Function GetName()\n"
    L"    GetName = \"Q1\"\n"
    L"  End Function\n"
    L"  Public Function Execute(value)\n"
    L"    Err.Raise 5, \"catalog\", \"no window to pick in\"\n"
    L"  End Function\n"
    L"End Class\n";

TEST(SelectionFailures, AFailureWithoutExceptionIsTheDispatchExceptionAndAScriptErrorPassesOn) {
    // The same script object is wrapped as three classes, so query, context and selection calls
    // all reach it.
    mzComPtrT<mzIDispatch> script = scriptObject(kQuietScript, L"New Quiet");
    ProxyPtrT<cadSelectionQueryC> query = proxyFromDispatch<cadSelectionQueryC>(mzIDispatchC(script));
    ProxyPtrT<cadSelectionContextC> context = proxyFromDispatch<cadSelectionContextC>(mzIDispatchC(script));
    ProxyPtrT<cadSelectionC> selection = proxyFromDispatch<cadSelectionC>(mzIDispatchC(script));
    // Before the guards exist, GetName answers normally.
    EXPECT_EQ(query->GetName().toStdString(), "Q1");
    const std::function<void()> calls[] = {
        [&] { query->GetName(); },
        [&] { context->GetName(); },
        [&] { selection->GetContext(); },
    };
    {
        // The test expects every call named GetName or GetContext, made while these guards are in
        // scope, to throw proxyExecuteExceptionC with code 1, source "Scripting" and the
        // description "DSP Exception".
        silentFailureS quiet("GetName");
        silentFailureS quietContext("GetContext");
        // Each of the three calls must throw. A call that returns records a failure instead.
        for (const auto& call : calls) {
            try {
                call();
                ADD_FAILURE() << "the failed call gave a result";
            } catch (const proxyExecuteExceptionC& e) {
                EXPECT_EQ(e.code, 1);
                EXPECT_EQ(e.source.toStdString(), "Scripting");
                EXPECT_EQ(e.description.toStdString(), "DSP Exception");
            }
        }
    }
    // The guards are gone by now. The error raised in the script reaches the caller with the
    // script's own description.
    EXPECT_EQ(thrownBy([&] { query->Execute(mzComVariantC()); }).description, "no window to pick in");
}

TEST(SelectionFailures, AStubArgumentThatIsMissingOrDoesNotConvertEndsTheCallBeforeTheOperation) {
    auto* context = new nativeContextC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(context);
    // The two-argument entry is run directly, so each pass can be tried with the bad argument
    // lists.
    const proxyMethodEntryS* entry =
        entryNamed(cadSelectionContextC::classInfo(), "GetSelectionByQueryNameAndIndex", 2);
    ASSERT_NE(entry, nullptr);
    // One argument only; a text where the integer index goes; an empty list as the index. Each
    // must end on both passes.
    const mzComVariantArrayC lists[] = {
        listOf({mzComVariantC("Q2")}),
        listOf({mzComVariantC("Q2"), mzComVariantC("third")}),
        listOf({mzComVariantC("Q2"), mzComVariantC(listOf({}))}),
    };
    for (const mzComVariantArrayC& list : lists) {
        for (bool convert : {false, true}) {
            try {
                runStub(entry, context, list, convert);
                ADD_FAILURE() << "the stub took " << list.size() << " arguments";
            } catch (const proxyAutoTypeCastExceptionC& e) {
                // The stub throws the cast exception before calling the operation.
                EXPECT_EQ(e.code, 1);
            }
        }
    }
    // No bad list reached the native operation on either pass.
    EXPECT_TRUE(context->calls.empty());
}

}  // namespace
