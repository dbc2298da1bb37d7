// Creation callbacks run by the catalog's exchange service.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchgRT.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using servicetest::callLines;
using servicetest::countCalls;
using servicetest::scriptRecords;

namespace {

// Gives the exception's description, or an empty string when none is set, so the checks can search
// it with find without testing for null first.
std::string description(const mzComPtrT<mzIException>& exp) {
    mzComStringC text;
    if (exp) exp->getDescription(text);
    return text.toStdString();
}

// The context the journal saw activated, in the journal's form of an object
// (the context is gone by now: its address is all that is left).
std::string activatedContext() {
    // Walks the recorded service calls in order and formats the object of the first "activate" as
    // "object:" plus lowercase hex, the same form the journal uses in its "add" lines; gives an
    // empty string if no activation was recorded.
    for (const auto& c : servicetest::calls())
        if (c.operation == "activate") {
            // 40 characters hold the 7 of "object:", up to 16 hex digits of a 64-bit address and
            // the terminator.
            char text[40];
            std::snprintf(text, sizeof text, "object:%llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c.object)));
            return text;
        }
    return "";
}

}  // namespace

// The callbacks are VBScript: their tests need the script engine.
class CreationCallback : public xchgFixtureC {
protected:
    // The test is skipped with the engine's own reason when scriptEngineProblem reports one; the
    // fixture's SetUp runs only after that check passes.
    void SetUp() override {
        std::string problem = servicetest::scriptEngineProblem();
        if (!problem.empty()) GTEST_SKIP() << problem;
        xchgFixtureC::SetUp();
    }

    // A one-node tree whose root key is PART, so a callback calling metaobj.GetKey() gets "PART".
    metaObjectC tree = metatest::parsed("PART { NAME { \"bolt\" } }");
};

TEST_F(CreationCallback, TheDictionaryHoldsMetaobjSysobjAndContextInThatOrder) {
    mzComVariantC result;
    // exp starts out holding a stale exception, so the check after the call shows that a
    // successful run clears it rather than leaving it alone.
    mzComPtrT<mzIException> exp = mzComMakeException(mzComStringC("old"), mzComStringC("old"));
    ASSERT_TRUE(TeskCadXchg::executeCallbackIgnoreResult(
        mzComStringC("test.Record TypeName(metaobj) & \"/\" & (sysobj Is Nothing) & \"/\" & metaobj.GetKey()\n"
                     "Result = True"),
        tree.getTreePtr(), mzIDispatchC(), result, exp));
    EXPECT_FALSE(exp);
    bool truth = false;
    // toBool returns 0 when the conversion worked and writes the value into truth.
    EXPECT_EQ(result.toBool(&truth), 0u);
    EXPECT_TRUE(truth);

    // The dictionary gets three entries, metaobj, sysobj and context, checked here in the order
    // they were added.
    linesT adds = callLines({"add"});
    ASSERT_EQ(adds.size(), 3u);
    // rfind with position 0 is a prefix check: it gives 0 only when the line starts with the text.
    EXPECT_EQ(adds[0].rfind("add(metaobj|object:", 0), 0u);
    EXPECT_EQ(adds[1], "add(sysobj|object:null)");  // a null system object still has its entry
    EXPECT_EQ(adds[2], "add(context|" + activatedContext() + ")");
    linesT saw = callLines({"ExecuteCallback.saw"});
    ASSERT_EQ(saw.size(), 1u);
    // Cuts the object text out of the first add line: "add(metaobj|" is 12 characters and the
    // closing ")" is one more, so for "add(metaobj|object:1f)" (22 characters) substr(12, 9) gives
    // "object:1f".
    std::string metaobj = adds[0].substr(12, adds[0].size() - 13);  // "object:<hex>"
    EXPECT_EQ(saw[0], "ExecuteCallback.saw(metaobj=" + metaobj + "|sysobj=object:null|context=" + activatedContext() +
                          ")");
    // The script records TypeName of metaobj, whether sysobj Is Nothing and the root key, joined
    // with "/".
    EXPECT_EQ(scriptRecords(), (linesT{"Object/True/PART"}));

    // The code goes to the engine as it is, inside the API context.
    linesT order = callLines({"activate", "Create", "ExecuteCallback", "Deactivate"});
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "activate()");
    EXPECT_EQ(order[1], "Create(PART)");
    EXPECT_EQ(order[2].rfind("ExecuteCallback(test.Record TypeName(metaobj)", 0), 0u);
    EXPECT_EQ(order[3], "Deactivate()");
    EXPECT_TRUE(hasRecord("Enter Frame executeCallback(callbackcode,metaPtr,sysObj,retValue,defRetValue,exp)"));
    EXPECT_TRUE(hasRecord("service found"));
    EXPECT_TRUE(hasRecord("APICTXENTRY"));

    // A system object is handed over as it is.
    mzIDispatchC sysObj = mzIDispatchC::createByName("scripting.dictionary");
    // Cleared so the add lines of this run start again at index 0.
    servicetest::clearCalls();
    ASSERT_TRUE(TeskCadXchg::executeCallbackIgnoreResult(mzComStringC("Result = IsObject(sysobj)"), tree.getTreePtr(),
                                                         sysObj, result, exp));
    EXPECT_EQ(callLines({"add"})[1], "add(sysobj|" + servicetest::objectText(sysObj.get()) + ")");
    EXPECT_TRUE(result.toBool(&truth) == 0 && truth);
}

TEST_F(CreationCallback, TheCallbacksOutcomes) {
    std::wstring target = testsupport::scratchDir(L"callbacks") + L"\\written.txt";
    std::string targetText = testsupport::narrow(target);
    // Removes a file left by an earlier run, so the check after the loop passes only if this run's
    // callback wrote it.
    DeleteFileW(target.c_str());
    struct caseS {
        std::string name;
        std::string code;
        bool expected;
        std::string value;  // the result as text, "" for empty
        std::string error;  // the exception's description, "" for none
    };
    const caseS cases[] = {
        {"true", "Result = True", true, "1", ""},
        {"false", "Result = False", true, "0", ""},
        {"false with an exception", "test.Raise \"no thread table\"\nResult = False", false, "0", "no thread table"},
        {"raised", "Result = 3\nErr.Raise 1000, \"callback\", \"broken callback\"", false, "",
         "broken callback (line 2"},
        {"unknown name", "Option Explicit\nResult = nosuchname", false, "", "(line 2"},
        {"syntax error", "Result = (1", false, "", "(line 1"},
        {"writes the file itself",
         "test.WriteFile \"" + targetText + "\", \"made by the catalog\"\nResult = metaobj.GetKey() & 1", true,
         "PART1", ""},
        {"only blanks", "   ", true, "", ""},
    };
    for (const caseS& c : cases) {
        servicetest::clearCalls();
        // result starts at 42 and the default at 7, so neither can be mistaken for an outcome; an
        // expected value of "" means the run left result empty.
        mzComVariantC result(42);
        mzComPtrT<mzIException> exp;
        mzComVariantC defaultValue(7);
        bool done = TeskCadXchg::executeCallback(mzComStringC(c.code.c_str()), tree.getTreePtr(), mzIDispatchC(),
                                                 result, defaultValue, exp);
        EXPECT_EQ(done, c.expected) << c.name;
        // retValue is emptied first and never falls back to the default.
        EXPECT_EQ(result.isEmpty() ? std::string() : result.asString().toStdString(), c.value) << c.name;
        if (c.error.empty()) {
            EXPECT_FALSE(exp) << c.name;
        } else {
            EXPECT_NE(description(exp).find(c.error), std::string::npos) << c.name << ": " << description(exp);
        }
        // Every case reaches the engine exactly once, blanks and syntax errors included, and this
        // form never shows the exception.
        EXPECT_EQ(countCalls("ExecuteCallback"), 1) << c.name;
        EXPECT_EQ(countCalls("showException"), 0) << c.name;
    }
    // The file written by the "writes the file itself" case is still there after the loop has
    // finished.
    EXPECT_EQ(fileText(target), "made by the catalog");
}

TEST_F(CreationCallback, EmptyCodeEntersTheContextButTouchesNeitherFactoryNorService) {
    mzComVariantC result(5);
    // The stale exception must be cleared even though no code runs.
    mzComPtrT<mzIException> exp = mzComMakeException(mzComStringC("old"), mzComStringC("old"));
    EXPECT_TRUE(TeskCadXchg::executeCallbackIgnoreResult(mzComStringC(), tree.getTreePtr(), mzIDispatchC(), result, exp));
    EXPECT_TRUE(result.isEmpty());  // the default of this form
    EXPECT_FALSE(exp);
    // With empty code the context is entered and left, but no meta object is made, no callback
    // runs and nothing is added.
    EXPECT_EQ(callLines({"activate", "Deactivate", "Create", "ExecuteCallback", "add"}),
              (linesT{"activate()", "Deactivate()"}));
    EXPECT_TRUE(hasRecord("empty callback found -> ignore"));

    // The form with a default copies it into result when the code is empty, so result reads
    // "kept".
    mzComVariantC defaultValue(mzComStringC("kept"));
    EXPECT_TRUE(TeskCadXchg::executeCallback(mzComStringC(), tree.getTreePtr(), mzIDispatchC(), result, defaultValue, exp));
    EXPECT_EQ(result.asString().toStdString(), "kept");
}

TEST_F(CreationCallback, AMissingServiceOrMetaObjectFailsWithoutAnException) {
    // With the service refused the call fails with no exception, logs the failure, adds nothing to
    // the dictionary and still leaves the context once.
    enginetest::refuseInterface("iface.xchgservice");
    mzComVariantC result;
    mzComPtrT<mzIException> exp;
    EXPECT_FALSE(TeskCadXchg::executeCallbackIgnoreResult(mzComStringC("Result = True"), tree.getTreePtr(),
                                                          mzIDispatchC(), result, exp));
    EXPECT_FALSE(exp);
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "40000 failed to retrieve iface.xchgservice"));
    EXPECT_EQ(countCalls("add"), 0);
    EXPECT_EQ(countCalls("Deactivate"), 1);
    // The service refusal is lifted before the factory is refused, so the second run fails only
    // because of the factory.
    enginetest::refuseInterface("iface.xchgservice", false);

    enginetest::refuseInterface("tvntools.metaobjectfactory");
    servicetest::clearCalls();
    enginetest::clearLog();
    EXPECT_FALSE(TeskCadXchg::executeCallbackIgnoreResult(mzComStringC("Result = True"), tree.getTreePtr(),
                                                          mzIDispatchC(), result, exp));
    EXPECT_FALSE(exp);
    // Without a meta object the run stops before it looks for the service, so no callback runs.
    EXPECT_FALSE(hasRecord("failed to retrieve iface.xchgservice"));
    EXPECT_EQ(countCalls("ExecuteCallback"), 0);
}

TEST_F(CreationCallback, TheShowingFormShowsAFailedCallbackOnce) {
    mzComVariantC result;
    mzComVariantC defaultValue;
    // The showing form returns false for a raised error and shows its exception exactly once, with
    // the line number after the description.
    EXPECT_FALSE(TeskCadXchg::executeCallbackShowError(mzComStringC("Err.Raise 1000, \"cb\", \"bad\""), tree.getTreePtr(),
                                                       mzIDispatchC(), result, defaultValue));
    linesT shown = callLines({"showException"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("showException(bad (line 1", 0), 0u) << shown[0];
    // The script's own source is shown.
    EXPECT_NE(shown[0].find("|cb|"), std::string::npos) << shown[0];

    servicetest::clearCalls();
    // A Result of False is no failure for this form, and a missing service fails without showing
    // anything.
    EXPECT_TRUE(TeskCadXchg::executeCallbackShowError(mzComStringC("Result = False"), tree.getTreePtr(),
                                                      mzIDispatchC(), result, defaultValue));
    enginetest::refuseInterface("iface.xchgservice");
    EXPECT_FALSE(TeskCadXchg::executeCallbackShowError(mzComStringC("Result = False"), tree.getTreePtr(),
                                                       mzIDispatchC(), result, defaultValue));
    EXPECT_EQ(countCalls("showException"), 0);
}
