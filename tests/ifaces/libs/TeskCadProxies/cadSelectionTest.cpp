// Selections, selection filters and filter callbacks: how the wrappers pack
// each kind of argument and read each kind of answer, what the stubs hand
// to native objects, the callback's translation of proxy exceptions, and
// the converters of the ten selection classes, which never ask a type.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "selectionObjects.h"

using namespace proxiestest;

namespace {

// Call records are compared as vectors of text lines, so a mismatch prints each line.
typedef std::vector<std::string> linesT;

// Wraps a fresh answering object as a selection. Through script the test gets the object, to set
// answers and read calls.
ProxyPtrT<cadSelectionC> wrappedSelection(answeringObjectC** script) {
    return proxyFromDispatch<cadSelectionC>(mzIDispatchC(answeringObjectC::make(script)));
}

TEST(SelectionWrapper, EachArgumentKindIsPackedAsItsKindAndTheAnswerComesBack) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionC> selection = wrappedSelection(&script);
    // Distinct answers from 11 to 16, so each returned number shows it came from its own call.
    script->answer("SetPoint", mzComVariantC(11));
    script->answer("SetComponentPathList", mzComVariantC(12));
    script->answer("SetContext", mzComVariantC(13));
    script->answer("SetObject", mzComVariantC(14));
    script->answer("SetHighlight", mzComVariantC(15));
    script->answer("SetComponentPath", mzComVariantC(16));
    script->answer("ToString", mzComVariantC("Face 7 of Body { picked }"));

    // z is left at its default, and the later check expects 0 there.
    vectorC3d<double> point;
    point.x = 1.5;
    point.y = -2;
    // The point is sent as an object, recorded as "object", not as three numbers.
    EXPECT_EQ(selection->SetPoint(point), 11);
    // A two-element path list is recorded as list:2.
    mzComVariantArrayC path = listOf({mzComVariantC("Asm1"), mzComVariantC("Part2")});
    EXPECT_EQ(selection->SetComponentPathList(path), 12);
    // Null context and object proxies are both sent as empty.
    EXPECT_EQ(selection->SetContext(ProxyPtrT<cadModelRepresentationC>()), 13);
    EXPECT_EQ(selection->SetObject(ProxyPtrT<cadObjectC>()), 14);
    // Bools are sent as int:1 and int:0, as the recorded lines show.
    EXPECT_EQ(selection->SetHighlight(true), 15);
    EXPECT_EQ(selection->SetHighlight(false), 15);
    EXPECT_EQ(selection->SetComponentPath(mzComStringC("Asm1/Part2")), 16);
    // The text answer comes back unchanged, braces and spaces included.
    EXPECT_EQ(selection->ToString().toStdString(), "Face 7 of Body { picked }");
    EXPECT_EQ(script->callLines(),
              (linesT{"SetPoint/1(object)", "SetComponentPathList/1(list:2)", "SetContext/1(empty)",
                      "SetObject/1(empty)", "SetHighlight/1(int:1)", "SetHighlight/1(int:0)",
                      "SetComponentPath/1(string:Asm1/Part2)", "ToString/1()"}));

    // The point travels as the engine's object of that vector; the list as
    // a copy with its elements.
    const std::vector<answeringObjectC::callS> calls = script->calls();
    // The sent object reads back as x 1.5, y -2 and z 0.
    EXPECT_TRUE(sameVector(vectorFromVariant(calls[0].values[0]), 1.5, -2, 0));
    mzComVariantArrayC sent;
    // getArray returns 0 on success. The copy keeps both texts in their order.
    ASSERT_EQ(calls[1].values[0].getArray(&sent), 0u);
    EXPECT_EQ(describeAll(sent), (linesT{"string:Asm1", "string:Part2"}));
}

TEST(SelectionWrapper, PointAndMatrixAnswersWithoutTheirValueGiveZeroWithoutRaising) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionC> selection = wrappedSelection(&script);
    // A text answer holds no vector, so GetPoint yields (0,0,0) without raising.
    // GetComponentPathMatrix has no answer and yields an all-zero matrix, not an identity matrix.
    script->answer("GetPoint", mzComVariantC("over there"));
    EXPECT_TRUE(sameVector(selection->GetPoint(), 0, 0, 0));
    EXPECT_TRUE(allZero(selection->GetComponentPathMatrix()));

    // With only z set, the answer built by variantFromVector reads back as (0,0,4.25).
    vectorC3d<double> point;
    point.z = 4.25;
    script->answer("GetPoint", variantFromVector(point));
    EXPECT_TRUE(sameVector(selection->GetPoint(), 0, 0, 4.25));
    matrixC4x4<double> matrix;
    // Ones on the diagonal and 30 at index 12. Both values read back unchanged.
    matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1;
    matrix.m[12] = 30;
    script->answer("GetComponentPathMatrix", variantFromMatrix(matrix));
    const matrixC4x4<double> read = selection->GetComponentPathMatrix();
    EXPECT_EQ(read.m[12], 30);
    EXPECT_EQ(read.m[15], 1);
    // Each read made exactly one call, four calls in all.
    EXPECT_EQ(script->callLines(), (linesT{"GetPoint/1()", "GetComponentPathMatrix/1()", "GetPoint/1()",
                                           "GetComponentPathMatrix/1()"}));

    // The other answers are converted, and one that does not convert fails
    // the call in the method's name.
    script->answer("IsValid", mzComVariantC(listOf({})));
    // Unlike point and matrix, IsValid fails on an answer that does not convert, here an empty
    // list, and the message names the method.
    EXPECT_EQ(thrownBy([&] { selection->IsValid(); }).description, "Error convert return value in method 'IsValid'");
    // A single text is not a list, so GetComponentPathList fails the same way.
    script->answer("GetComponentPathList", mzComVariantC("Asm1"));
    EXPECT_EQ(thrownBy([&] { selection->GetComponentPathList(); }).description,
              "Error convert return value in method 'GetComponentPathList'");
}

TEST(SelectionWrapper, ContextAndObjectAnswersGoThroughTheirConverters) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionC> selection = wrappedSelection(&script);

    // Empty: null, and nothing asked beyond the call itself.
    EXPECT_FALSE(selection->GetContext());
    // An empty answer gives null, and the record holds only the call itself.
    EXPECT_EQ(script->callLines(), (linesT{"GetContext/1()"}));

    // An object made by typedScript as cadModelDefinitionC is refused as the context. The
    // converter throws cadExceptionC with "Unknown Dispatch Type".
    answeringObjectC* definition = nullptr;
    script->answer("GetContext", mzComVariantC(typedScript("cadModelDefinitionC", &definition)));
    try {
        selection->GetContext();
        ADD_FAILURE() << "a model definition was taken as the context";
    } catch (const cadExceptionC& e) {
        EXPECT_EQ(e.message().toStdString(), "Unknown Dispatch Type");
    }
    // An object made as cadModelRepresentationC is accepted and wraps that same object.
    mzComPtrT<mzIDispatch> representation = typedScript("cadModelRepresentationC");
    script->answer("GetContext", mzComVariantC(representation));
    ProxyPtrT<cadModelRepresentationC> context = selection->GetContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(identityOf(context->GetDispatch().get()), identityOf(representation.get()));

    // A geometry item that is a face becomes the proxy of its face kind.
    answeringObjectC* face = nullptr;
    // This geometry item answers cadFaceC as its item type and cadCylinderFaceC as its face type.
    // The object converter follows both answers to a cylinder-face proxy, which the dynamic_cast
    // checks.
    mzComPtrT<mzIDispatch> faceObject = typedScript("cadGeometryItemC", &face);
    face->answer("GetGeometryItemType", mzComVariantC("cadFaceC"));
    face->answer("GetFaceType", mzComVariantC("cadCylinderFaceC"));
    script->answer("GetObject", mzComVariantC(faceObject));
    ProxyPtrT<cadObjectC> picked = selection->GetObject();
    ASSERT_TRUE(picked);
    EXPECT_NE(dynamic_cast<cadCylinderFaceC*>(picked.get()), nullptr);
    EXPECT_EQ(identityOf(picked->GetDispatch().get()), identityOf(faceObject.get()));
    // An empty GetObject answer gives a null object.
    script->answer("GetObject", mzComVariantC());
    EXPECT_FALSE(selection->GetObject());
}

// A native selection recording the context, object and point it is given.
class nativeSelectionC : public nativeOfT<cadSelectionVBST<cadSelectionC>> {
public:
    // Each setter returns its own number, 3 to 6, so a by-name result shows which override ran.
    int SetContext(ProxyPtrT<cadModelRepresentationC> context) override {
        note(std::string("SetContext(") + (context ? "context" : "null") + ")");
        return 3;
    }
    // The type is read through GetObjectType, so an object made as cadObjectC is recorded by that
    // name.
    int SetObject(ProxyPtrT<cadObjectC> object) override {
        note(std::string("SetObject(") + (object ? object->GetObjectType().toStdString() : "null") + ")");
        return 4;
    }
    // Coordinates are truncated to int for the record, so (2,0,-1) records exactly.
    int SetPoint(const vectorC3d<double>& point) override {
        note("SetPoint(" + std::to_string(int(point.x)) + "," + std::to_string(int(point.y)) + "," +
             std::to_string(int(point.z)) + ")");
        return 5;
    }
    // Answers (0,8,0), which the by-name GetPoint reads back.
    vectorC3d<double> GetPoint() override {
        vectorC3d<double> point;
        point.y = 8;
        return point;
    }
    int SetHighlight(bool on) override {
        note(std::string("SetHighlight(") + (on ? "1" : "0") + ")");
        return 6;
    }
};

TEST(SelectionByName, ScriptValuesReachANativeSelectionConverted) {
    auto* native = new nativeSelectionC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);

    // A value without object is a null context; an object of another type
    // ends the call before the operation runs.
    byNameS none = callByName(held.get(), "SetContext", listOf({mzComVariantC(5)}));
    ASSERT_EQ(none.rc, 0u) << none.description();
    EXPECT_EQ(kindOf(none.result), "int:3");
    // A cadDocumentC object is refused before SetContext runs, so the record gets no second
    // SetContext line.
    byNameS wrong = callByName(held.get(), "SetContext", listOf({mzComVariantC(typedScript("cadDocumentC"))}));
    EXPECT_NE(wrong.rc, 0u);
    byNameS object = callByName(held.get(), "SetObject", listOf({mzComVariantC(typedScript("cadObjectC"))}));
    ASSERT_EQ(object.rc, 0u) << object.description();

    vectorC3d<double> point;
    point.x = 2;
    point.z = -1;
    // The vector arrives whole and is recorded as (2,0,-1).
    ASSERT_EQ(callByName(held.get(), "SetPoint", listOf({variantFromVector(point)})).rc, 0u);
    // A value that holds no vector is the zero point.
    ASSERT_EQ(callByName(held.get(), "SetPoint", listOf({mzComVariantC("near")})).rc, 0u);
    // true arrives as a bool and is recorded as 1.
    ASSERT_EQ(callByName(held.get(), "SetHighlight", listOf({mzComVariantC(true)})).rc, 0u);
    EXPECT_EQ(native->calls, (linesT{"SetContext(null)", "SetObject(cadObjectC)", "SetPoint(2,0,-1)",
                                     "SetPoint(0,0,0)", "SetHighlight(1)"}));

    // Called with no arguments. The result holds the native's point as a vector variant.
    byNameS got = callByName(held.get(), "GetPoint");
    ASSERT_EQ(got.rc, 0u) << got.description();
    EXPECT_TRUE(sameVector(vectorFromVariant(got.result), 0, 8, 0));
}

// A native filter; Accepts records what it was given, or throws.
class nativeFilterC : public nativeOfT<cadSelectionFilterVBST<cadSelectionFilterC>> {
public:
    // What GetFilterCallback hands out. It is null until the test sets it.
    ProxyPtrT<cadSelectionFilterCallbackC> callback;
    // When set, Accepts throws cadExceptionC before recording anything.
    bool throwing = false;
    ProxyPtrT<cadSelectionFilterCallbackC> GetFilterCallback() override { return callback; }
    bool Accepts(ProxyPtrT<cadSelectionC> selection, ProxyPtrT<cadSelectionQueryC> query, mzComVariantC value) override {
        if (throwing) throw cadExceptionC(mzComStringC("no such face"));
        note(std::string("Accepts(") + (selection ? "selection" : "null") + "," + (query ? "query" : "null") + "," +
             describe(value) + ")");
        return true;
    }
};

// A native filter callback whose Accepts always throws cadExceptionC, used to see how its stub
// turns that into another exception.
class nativeFilterCallbackC : public nativeOfT<cadSelectionFilterCallbackVBST<cadSelectionFilterCallbackC>> {
public:
    bool Accepts(ProxyPtrT<cadSelectionC>, ProxyPtrT<cadSelectionQueryC>, mzComVariantC) override {
        throw cadExceptionC(mzComStringC("no such face"));
    }
};

TEST(FilterWrappers, AcceptsSendsSelectionQueryAndValueInOrderAndReadsABool) {
    answeringObjectC* selectionScript = nullptr;
    ProxyPtrT<cadSelectionC> selection = wrappedSelection(&selectionScript);
    // A label plus a function that calls Accepts through one class's proxy, so the same checks run
    // for the filter and for the filter callback.
    struct caseS {
        const char* label;
        std::function<bool(const mzIDispatchC&)> accepts;
    };
    const caseS cases[] = {
        {"filter",
         [&](const mzIDispatchC& d) {
             return proxyFromDispatch<cadSelectionFilterC>(d)->Accepts(selection, ProxyPtrT<cadSelectionQueryC>(),
                                                                       mzComVariantC(42));
         }},
        {"filter callback",
         [&](const mzIDispatchC& d) {
             return proxyFromDispatch<cadSelectionFilterCallbackC>(d)->Accepts(
                 selection, ProxyPtrT<cadSelectionQueryC>(), mzComVariantC(42));
         }},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.label);
        answeringObjectC* script = nullptr;
        // A fresh script for each case, so each case's record starts empty.
        mzIDispatchC target(answeringObjectC::make(&script));
        script->answer("Accepts", mzComVariantC(true));
        EXPECT_TRUE(c.accepts(target));
        // An int 0 answer reads as false, just as true read as true.
        script->answer("Accepts", mzComVariantC(0));
        EXPECT_FALSE(c.accepts(target));
        // The selection goes as an object, the null query as empty and 42 as int:42, the same on
        // both calls.
        ASSERT_EQ(script->callLines(), (linesT{"Accepts/1(object,empty,int:42)", "Accepts/1(object,empty,int:42)"}));
        EXPECT_EQ(identityOf(script->calls()[0].values[0]), identityOf(selection->GetDispatch().get()));
        // An empty list does not convert to bool, so the call fails and the message names Accepts.
        script->answer("Accepts", mzComVariantC(listOf({})));
        EXPECT_EQ(thrownBy([&] { c.accepts(target); }).description, "Error convert return value in method 'Accepts'");
    }
    // Passing the selection as an argument never called into it.
    EXPECT_TRUE(selectionScript->calls().empty());

    // The filter's name and callback.
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadSelectionFilterC> filter =
        proxyFromDispatch<cadSelectionFilterC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("SetName", mzComVariantC(1));
    script->answer("SetFilterCallback", mzComVariantC(0));
    EXPECT_EQ(filter->SetName(mzComStringC("planar faces")), 1);
    // An unanswered GetFilterCallback gives null. The next read wraps the scripted callback
    // object.
    EXPECT_FALSE(filter->GetFilterCallback());
    mzComPtrT<mzIDispatch> callbackScript = answeringObjectC::make();
    script->answer("GetFilterCallback", mzComVariantC(callbackScript));
    ProxyPtrT<cadSelectionFilterCallbackC> callback = filter->GetFilterCallback();
    ASSERT_TRUE(callback);
    EXPECT_EQ(identityOf(callback->GetDispatch().get()), identityOf(callbackScript.get()));
    // A null callback is sent as empty, and the scripted 0 is returned.
    EXPECT_EQ(filter->SetFilterCallback(ProxyPtrT<cadSelectionFilterCallbackC>()), 0);
    EXPECT_EQ(script->callLines(), (linesT{"SetName/1(string:planar faces)", "GetFilterCallback/1()",
                                           "GetFilterCallback/1()", "SetFilterCallback/1(empty)"}));
}

TEST(FilterByName, OnlyTheCallbackTurnsAProxyExceptionIntoAnExecuteException) {
    // The empty selection and query and the int 1 are taken by both stubs. The native methods
    // throw before they look at them.
    const mzComVariantArrayC arguments = listOf({mzComVariantC(), mzComVariantC(), mzComVariantC(1)});

    auto* callback = new nativeFilterCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(callback);
    const proxyMethodEntryS* callbackAccepts = entryNamed(cadSelectionFilterCallbackC::classInfo(), "Accepts", 3);
    ASSERT_NE(callbackAccepts, nullptr);
    try {
        // The callback's stub turns the cadExceptionC into proxyExecuteExceptionC with code -1,
        // source "Proxies" and the exception's message as description.
        runStub(callbackAccepts, callback, arguments, false);
        ADD_FAILURE() << "the callback's stub did not throw";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.code, -1);
        EXPECT_EQ(e.source.toStdString(), "Proxies");
        EXPECT_EQ(e.description.toStdString(), "no such face");
    }
    // By name, the caller sees the same source and description in the failed result.
    byNameS byName = callByName(heldCallback.get(), "Accepts", arguments);
    EXPECT_NE(byName.rc, 0u);
    EXPECT_EQ(byName.source(), "Proxies");
    EXPECT_EQ(byName.description(), "no such face");

    auto* filter = new nativeFilterC;
    mzComPtrT<mzIDispatch> heldFilter = holdAsDispatch(filter);
    filter->throwing = true;
    const proxyMethodEntryS* filterAccepts = entryNamed(cadSelectionFilterC::classInfo(), "Accepts", 3);
    ASSERT_NE(filterAccepts, nullptr);
    try {
        // The filter's stub lets cadExceptionC pass through as it is.
        runStub(filterAccepts, filter, arguments, false);
        ADD_FAILURE() << "the filter's stub did not throw";
    } catch (const cadExceptionC& e) {
        EXPECT_EQ(e.message().toStdString(), "no such face");
    }
    // By name, the untranslated exception fails the call with a description containing "unhandled
    // exception".
    byNameS unchanged = callByName(heldFilter.get(), "Accepts", arguments);
    EXPECT_NE(unchanged.rc, 0u);
    EXPECT_NE(unchanged.description().find("unhandled exception"), std::string::npos) << unchanged.description();
}

TEST(FilterByName, ANativeFilterGetsItsArgumentsConvertedAndHandsOutItsCallback) {
    auto* filter = new nativeFilterC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(filter);
    // A fresh object serves as the selection. The text holds no object, so the query arrives null.
    // The int 42 passes through, and true comes back as bool:1.
    byNameS accepted = callByName(held.get(), "Accepts",
                                  listOf({mzComVariantC(answeringObjectC::make()), mzComVariantC("no query"),
                                          mzComVariantC(42)}));
    ASSERT_EQ(accepted.rc, 0u) << accepted.description();
    EXPECT_EQ(kindOf(accepted.result), "bool:1");
    EXPECT_EQ(filter->calls, (linesT{"Accepts(selection,null,int:42)"}));

    // With no callback set, the result is empty.
    byNameS none = callByName(held.get(), "GetFilterCallback");
    ASSERT_EQ(none.rc, 0u) << none.description();
    EXPECT_TRUE(none.result.isEmpty());
    auto* callback = new nativeFilterCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(callback);
    // Once the native callback is set, the result is the dispatch held for it.
    filter->callback = ProxyPtrT<cadSelectionFilterCallbackC>(callback);
    byNameS some = callByName(held.get(), "GetFilterCallback");
    ASSERT_EQ(some.rc, 0u) << some.description();
    EXPECT_EQ(identityOf(some.result), identityOf(heldCallback.get()));
}

// One class's converter: a foreign object becomes a wrapper without any
// call, a native object of the class is itself, null stays null.
template <class X, class N>
void checkConverter(const char* label) {
    SCOPED_TRACE(label);
    // A null dispatch and an empty variant both convert to null.
    EXPECT_FALSE(proxyFromDispatch<X>(mzIDispatchC()));
    EXPECT_FALSE(proxyFromVariant<X>(mzComVariantC()));
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> foreign = answeringObjectC::make(&script);
    // A foreign object in a variant becomes a wrapper of that same object.
    ProxyPtrT<X> wrapped = proxyFromVariant<X>(mzComVariantC(foreign));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(identityOf(wrapped->GetDispatch().get()), identityOf(foreign.get()));
    // Two conversions, two wrappers.
    EXPECT_NE(proxyFromDispatch<X>(mzIDispatchC(foreign)).get(), wrapped.get());
    // Neither conversion called into the foreign object.
    EXPECT_TRUE(script->calls().empty());

    // A native object of class N, reached through its held dispatch, converts to itself cast to X.
    auto* native = new N;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    EXPECT_EQ(proxyFromDispatch<X>(mzIDispatchC(held)).get(), static_cast<X*>(native));
}

TEST(SelectionConverters, NoConverterAsksATypeAndNativeObjectsAreThemselves) {
    // Selection, filter and filter callback use the native classes above. The other seven use bare
    // nativeOfT objects.
    checkConverter<cadSelectionC, nativeSelectionC>("selection");
    checkConverter<cadSelectionFilterC, nativeFilterC>("filter");
    checkConverter<cadSelectionFilterCallbackC, nativeFilterCallbackC>("filter callback");
    checkConverter<cadSelectionContextC, nativeOfT<cadSelectionContextVBST<cadSelectionContextC>>>("context");
    checkConverter<cadSelectionContextFinishedC,
                   nativeOfT<cadSelectionContextFinishedVBST<cadSelectionContextFinishedC>>>("context finished");
    checkConverter<cadSelectionWorkflowC, nativeOfT<cadSelectionWorkflowVBST<cadSelectionWorkflowC>>>("workflow");
    checkConverter<cadSelectionQueryC, nativeOfT<cadSelectionQueryVBST<cadSelectionQueryC>>>("query");
    checkConverter<cadSelectionQueryCallbackC, nativeOfT<cadSelectionQueryCallbackVBST<cadSelectionQueryCallbackC>>>(
        "query callback");
    checkConverter<cadSelectionQueryFinishedC, nativeOfT<cadSelectionQueryFinishedVBST<cadSelectionQueryFinishedC>>>(
        "query finished");
    checkConverter<cadSelectionManagerC, nativeOfT<cadSelectionManagerVBST<cadSelectionManagerC>>>("manager");

    // A native context is a query-finished callback as itself; a native
    // object of an unrelated class is wrapped like a foreign one.
    auto* context = new nativeOfT<cadSelectionContextVBST<cadSelectionContextC>>;
    mzComPtrT<mzIDispatch> heldContext = holdAsDispatch(context);
    // The query-finished converter returns the native context itself.
    EXPECT_EQ(proxyFromDispatch<cadSelectionQueryFinishedC>(mzIDispatchC(heldContext)).get(),
              static_cast<cadSelectionQueryFinishedC*>(context));
    // As a selection, the same native context is wrapped instead, and the result must cast to
    // cadSelectionVBST<cadSelectionC>.
    ProxyPtrT<cadSelectionC> notASelection = proxyFromDispatch<cadSelectionC>(mzIDispatchC(heldContext));
    ASSERT_TRUE(notASelection);
    EXPECT_EQ(dynamic_cast<cadSelectionVBST<cadSelectionC>*>(notASelection.get()) != nullptr, true);
}

}  // namespace
