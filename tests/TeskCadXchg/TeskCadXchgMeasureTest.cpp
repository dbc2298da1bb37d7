// The measuring object called by name, its callback, and the progress
// helpers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchgMeasure.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using servicetest::callLines;
using servicetest::countCalls;

namespace {

// A CAD-specific measuring object: records what reached its operations and
// answers with the status set.
class testMeasureC : public TeskCadXchg::cadMeasureProxyC {
public:
    // The text and the three ints are joined by '|' as in "x|1|2|3". The tests expect status 0 to
    // give a call result of 1 and status 4 to raise the chain start's exception.
    unsigned measureDistanceChainStart(const mzComStringC& text, int a, int b, int c) override {
        seen.push_back(text.toStdString() + "|" + std::to_string(a) + "|" + std::to_string(b) + "|" + std::to_string(c));
        return status;
    }
    unsigned measureEnd(mzComVariantC& result) override {
        // The test reads this value back through the call by name as the text "12.5".
        result = mzComVariantC(12.5);
        return 1;  // not looked at
    }
    // The abort answers with status as well. The tests expect status 0 to give a result of 1 and
    // status 2 a result of 0.
    unsigned measureAbort() override { return status; }

    // One status is shared by the chain start and the abort.
    unsigned status = 0;
    std::vector<std::string> seen;
};

// The catalog script's callback object: records the calls it receives.
class testCallbackC : public proxyObjectC {
public:
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }
    static const proxyClassInfoS& classInfo() {
        // The bases list ends with nullptr and holds only proxyObjectC's class info.
        static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
        // Each entry gives a name, a kind, an argument count and a stub, and a null entry ends the
        // table. LockUI and UnlockUI share recordStub.
        static const proxyMethodEntryS methods[] = {
            {"LockUI", proxyKindCall, 0, &recordStub},
            {"UnlockUI", proxyKindCall, 0, &recordStub},
            {"MeasureCallbackUpdate", proxyKindCall, 2, &updateStub},
            {nullptr, 0, 0, nullptr},
        };
        static const proxyClassInfoS info = {"testCallbackC", nullptr, bases, methods, nullptr, 0, nullptr};
        return info;
    }
    std::vector<std::string> calls;
    // The default answer is 3. A negative value makes updateStub answer a string, which the test
    // expects to show as a conversion error.
    int updateAnswer = 3;

private:
    static void recordStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types,
                           bool) {
        // The first type is the answer's type and the rest follow the arguments. updateStub
        // therefore names three types for its two arguments.
        types = proxyTypeListOf<int>();
        // A null target is a request for the types only, so the stub returns before touching
        // arguments or result.
        if (!target) return;
        // target holds the object as a proxyObjectC pointer in a void*, so it is restored to that
        // type before the downcast.
        static_cast<testCallbackC*>(static_cast<proxyObjectC*>(target))->calls.push_back("ui");
        result.setInt(0);
    }
    static void updateStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result,
                           proxyTypeListT& types, bool conversionAllowed) {
        // conversionAllowed is passed on to toString, which decides whether an argument that is
        // not text may be converted.
        types = proxyTypeListOf<int, mzComStringC, mzComStringC>();
        if (!target) return;
        auto* self = static_cast<testCallbackC*>(static_cast<proxyObjectC*>(target));
        // Each update is recorded as "update <first>|<second>", for example "update 12.5|mm".
        self->calls.push_back("update " + arguments.arg(0).toString(conversionAllowed).toStdString() + "|" +
                              arguments.arg(1).toString(conversionAllowed).toStdString());
        // An int answer lets the update succeed. A string cannot become the int the caller
        // expects.
        if (self->updateAnswer >= 0)
            result.setInt(self->updateAnswer);
        else
            result.setString(mzComStringC("not a number"));
    }
};

// A call by name on the object: the code, the result and the exception.
unsigned callByName(proxyObjectC* object, const char* name, const mzComVariantArrayC& arguments,
                    mzComVariantC& result, mzComPtrT<mzIException>& exception) {
    // Every call goes through the class's by-name table with proxyKindCall. The tests treat a
    // return of 0 as success.
    return object->invokeByName(mzComStringC(name), proxyKindCall, arguments, result, exception);
}

// source picks getSource over getDescription. With no exception, the untouched default string is
// converted.
std::string text(const mzComPtrT<mzIException>& exception, bool source) {
    mzComStringC value;
    if (exception) source ? exception->getSource(value) : exception->getDescription(value);
    return value.toStdString();
}

}  // namespace

class MeasuringObject : public xchgFixtureC {};
class ProgressHelpers : public xchgFixtureC {};

// This test checks that the factory knows the class, then sends a call through the name table to
// the overridden operation.
TEST_F(MeasuringObject, TheChainStartReachesItsOperationWithTheScriptsValues) {
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("cadMeasureProxyC")));
    mzComObjPtrT<testMeasureC> measure = new testMeasureC;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    ASSERT_EQ(callByName(measure.get(), "MeasureDistanceChainStart", dispatchPackArguments("x", 1, 2, 3), result,
                         exception),
              0u);
    EXPECT_EQ(measure->seen, (linesT{"x|1|2|3"}));
    int answer = 0;
    // getInt returns 0 when the value is an int. A status of 0 shows up as the call result 1.
    EXPECT_EQ(result.getInt(&answer), 0u);
    EXPECT_EQ(answer, 1);

    // A failing operation raises the exception of the chain start, never a 0 result.
    measure->status = 4;
    // The result is cleared so that isEmpty below proves the failed call wrote nothing into it.
    result.clear();
    EXPECT_NE(callByName(measure.get(), "MeasureDistanceChainStart", dispatchPackArguments("y", 4, 5, 6), result,
                         exception),
              0u);
    ASSERT_TRUE(exception);
    EXPECT_EQ(text(exception, false), "Error in measureDistanceChain");
    EXPECT_EQ(text(exception, true), "measureDistanceChain");
    int code = 0;
    // The exception's code is 1, not the operation's status of 4.
    exception->getCode(code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(MeasuringObject, AnIntegerArgumentTakesOtherValuesOnlyWhenConversionsArePermitted) {
    mzComObjPtrT<testMeasureC> measure = new testMeasureC;
    // The test asserts that the first entry of the class's method table is the chain start before
    // calling its stub directly.
    const proxyMethodEntryS* entry = TeskCadXchg::cadMeasureProxyC::classInfo().methods;
    ASSERT_STREQ(entry->name, "MeasureDistanceChainStart");
    // A double where an int is expected.
    mzComVariantArrayC values = dispatchPackArguments("x");
    values.append(mzComVariantC(5.0));
    values.append(mzComVariantC(2));
    values.append(mzComVariantC(3));
    proxyAutoParaListC arguments(values);
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    // cast turns the object pointer into the target form that the stubs expect.
    void* target = TeskCadXchg::cadMeasureProxyC::classInfo().cast(measure.get());
    // Without permission the conversion throws before the operation runs, so seen stays empty.
    EXPECT_THROW(entry->stub(target, arguments, result, types, false), proxyAutoTypeCastExceptionC);
    EXPECT_TRUE(measure->seen.empty());
    // With permission 5.0 becomes 5, and the operation records "x|5|2|3".
    entry->stub(target, arguments, result, types, true);
    EXPECT_EQ(measure->seen, (linesT{"x|5|2|3"}));
    // Without an object the stub only names its types.
    types = nullptr;
    // With a null target only types is filled. types[0] is the answer's type and types[1] the
    // first argument's.
    entry->stub(nullptr, arguments, result, types, false);
    ASSERT_TRUE(types);
    EXPECT_EQ(proxyTypeName(*types[0]).toStdString(), "int");
    EXPECT_EQ(proxyTypeName(*types[1]).toStdString(), "string");

    // By name, a text that is no number is refused either way.
    mzComVariantC value;
    mzComPtrT<mzIException> exception;
    // "five" cannot become an int even though conversion by name may be allowed. seen keeps only
    // its earlier single entry.
    EXPECT_NE(callByName(measure.get(), "MeasureDistanceChainStart", dispatchPackArguments("x", "five", 2, 3), value,
                         exception),
              0u);
    EXPECT_EQ(measure->seen.size(), 1u);
}

TEST_F(MeasuringObject, EndAbortAndConfigureAnswers) {
    mzComObjPtrT<testMeasureC> measure = new testMeasureC;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    ASSERT_EQ(callByName(measure.get(), "MeasureEnd", mzComVariantArrayC(), result, exception), 0u);
    // asString gives the double 12.5 as "12.5".
    EXPECT_EQ(result.asString().toStdString(), "12.5");
    struct caseS {
        const char* method;
        unsigned status;
        int expected;
    };
    // "MeasureConfigure" is not overridden: it succeeds whatever the status.
    const caseS cases[] = {{"MeasureAbort", 0, 1}, {"MeasureAbort", 2, 0}, {"MeasureConfigure", 2, 1}};
    for (const caseS& c : cases) {
        measure->status = c.status;
        ASSERT_EQ(callByName(measure.get(), c.method, mzComVariantArrayC(), result, exception), 0u) << c.method;
        // The answer is preset to -1 so that a result that is not an int fails the comparison.
        int answer = -1;
        result.getInt(&answer);
        EXPECT_EQ(answer, c.expected) << c.method << " " << c.status;
    }
}

TEST_F(MeasuringObject, TheCallbackHandlerRules) {
    mzComObjPtrT<testMeasureC> measure = new testMeasureC;
    // Without a callback: LockUI and UnlockUI do nothing and return 0, the
    // update returns 1 and shows nothing.
    EXPECT_EQ(measure->LockUI(), 0u);
    EXPECT_EQ(measure->UnlockUI(), 0u);
    EXPECT_EQ(measure->measureCallbackUpdate(mzComStringC("a"), mzComStringC("b")), 1u);
    EXPECT_EQ(countCalls("showException"), 0);
    // Even without a callback, LockUI and UnlockUI leave their enter and leave records.
    EXPECT_TRUE(hasRecord("Enter Call LockUI()"));
    EXPECT_TRUE(hasRecord("Leave Call UnlockUI() -> 0"));

    mzComObjPtrT<testCallbackC> first = new testCallbackC;
    mzComObjPtrT<testCallbackC> second = new testCallbackC;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    // The handler is set twice. Each call answers 1, and the second callback replaces the first.
    for (testCallbackC* callback : {first.get(), second.get()}) {
        ASSERT_EQ(callByName(measure.get(), "MeasureCallbackHandlerSet",
                             dispatchPackArguments(mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(callback))),
                             result, exception),
                  0u);
        int answer = 0;
        result.getInt(&answer);
        EXPECT_EQ(answer, 1);
    }
    // Only the second one is kept.
    EXPECT_EQ(measure->LockUI(), 0u);
    EXPECT_EQ(measure->UnlockUI(), 0u);
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls, (linesT{"ui", "ui"}));

    // The callback answers 3, yet the update returns 0: any int answer counts as success.
    EXPECT_EQ(measure->measureCallbackUpdate(mzComStringC("12.5"), mzComStringC("mm")), 0u);
    EXPECT_EQ(second->calls.back(), "update 12.5|mm");
    second->updateAnswer = -1;  // an answer that is no int: the conversion error is shown
    EXPECT_EQ(measure->measureCallbackUpdate(mzComStringC("1"), mzComStringC("2")), 1u);
    // Only the showException calls are kept. The second field of the one line is the source
    // "Typeconversion".
    linesT shown = callLines({"showException"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "showException(Error convert return value in method 'MeasureCallbackUpdate'|Typeconversion|)");

    // The property helpers answer 0 whatever the callback does.
    mzComVariantC value(1);
    EXPECT_EQ(measure->getCallbackProperty(mzComStringC("Unit"), value), 0u);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(measure->setCallbackProperty(mzComStringC("Unit"), mzComVariantC(2)), 0u);

    // An argument that is no object is refused.
    EXPECT_NE(callByName(measure.get(), "MeasureCallbackHandlerSet", dispatchPackArguments("none"), result, exception),
              0u);
    // After the refused argument, the kept callback is still the second one.
    EXPECT_EQ(measure->callback().get(), static_cast<mzIDispatch*>(second.get()));
}

TEST_F(ProgressHelpers, TheFactoryIsCalledWithTheValuesInOrder) {
    // The three numbers reach the factory as doubles and the bool reaches it as int:1, as the
    // first expected call line shows.
    mzIDispatchC progress = TeskCadXchg::createProgress(1.5, 2, 30, true);
    ASSERT_TRUE(progress);
    TeskCadXchg::setProgressRange(progress, 10);
    TeskCadXchg::setProgressRange(progress, 0, 5);
    TeskCadXchg::setProgressText(progress, mzComStringC("Reading"));
    EXPECT_TRUE(TeskCadXchg::createMarquee());
    // The calls reach the progress object in the order they were made, and the text travels
    // unchanged.
    EXPECT_EQ(callLines(), (linesT{"CreateProgress(double:1.5|double:2|double:30|int:1)", "SetRange(double:10)",
                                   "SetRange(double:0|double:5)", "SetText(Reading)", "CreateMarquee()"}));

    // A factory answering no object: a null dispatch and the conversion error.
    answer("progress.CreateProgress", "int:0");
    EXPECT_FALSE(TeskCadXchg::createProgress(1, 2, 3, false));
    mzComPtrT<mzIException> last = mzComGetLastException();
    EXPECT_EQ(text(last, false), "Error convert return value in method 'CreateProgress'");
    EXPECT_EQ(text(last, true), "Typeconversion");

    // A failing call: the engine's report stays the last exception.
    servicetest::failCall("CreateMarquee");
    EXPECT_FALSE(TeskCadXchg::createMarquee());
    EXPECT_EQ(text(mzComGetLastException(), false), "CreateMarquee failed");
    // Setters on no progress object do nothing.
    TeskCadXchg::setProgressText(mzIDispatchC(), mzComStringC("x"));
}
