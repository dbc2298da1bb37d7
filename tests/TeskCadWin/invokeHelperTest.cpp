// Calls by name on COM objects through IDispatch, against an object that
// records what it receives.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "engineTestHelpers.h"
#include "recordingDispatch.h"

using namespace enginetest;
using TeskCadWin::invokeHelperC;
using wintest::recordingDispatchC;

namespace {

// Expected argument lists, each entry in the recording's "VT_TYPE:value" form, compared whole
// against what an invocation recorded.
typedef std::vector<std::string> linesT;

// Each member name the fixture answers maps to its own DISPID, so a recorded call's id shows which
// name the helper looked up.
const DISPID kMethod = 11;
const DISPID kVisible = 12;
const DISPID kCount = 13;
const DISPID kText = 14;
const DISPID kItem = 15;
const DISPID kNothing = 16;
const DISPID kPlain = 17;
const DISPID kFailing = 18;
const DISPID kThrowing = 19;

// Returns a VT_I4 variant, which holds no resource, so it can be returned by value and needs no
// clearing.
VARIANT longValue(long n) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = n;
    return v;
}

// The object with its names and results.
struct fixtureS {
    // Answers the names and results set up below and records every Invoke it receives.
    recordingDispatchC object;
    // Handed out as the "Item" result, so tests can count the references held on it.
    recordingDispatchC item;
    // An object without IDispatch, answered as "Plain" to test an interface result of another
    // kind.
    wintest::plainUnknownC plain;

    fixtureS() {
        object.answerName(L"M", kMethod);
        object.answerName(L"Visible", kVisible);
        object.answerName(L"Count", kCount);
        object.answerName(L"Text", kText);
        object.answerName(L"Item", kItem);
        object.answerName(L"Nothing", kNothing);
        object.answerName(L"Plain", kPlain);
        object.answerName(L"Failing", kFailing);
        object.answerName(L"Throwing", kThrowing);
        // Results are set after the names are answered, each under the same DISPID its name maps
        // to.
        object.setResult(kMethod, longValue(7));
        object.setResult(kCount, longValue(42));
        _variant_t text(L"abc");
        object.setResult(kText, text);
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = &item;
        object.setResult(kItem, v);
        // The same VARIANT with a null pointer makes "Nothing" answer a dispatch type that holds
        // no object.
        V_DISPATCH(&v) = nullptr;
        object.setResult(kNothing, v);
        V_VT(&v) = VT_UNKNOWN;
        V_UNKNOWN(&v) = &plain;
        object.setResult(kPlain, v);
        // "Failing" ends with DISP_E_EXCEPTION and a description; "Throwing" lets an exception
        // leave Invoke.
        object.setFailure(kFailing, recordingDispatchC::withExceptionInfo);
        object.setFailure(kThrowing, recordingDispatchC::throwing);
    }
};

}  // namespace

// Arguments are recorded in reverse order of the call, as Invoke takes them: callMethod(…, 1, 2.5,
// "s") records BSTR, then R8, then INT.
TEST(InvokeHelper, AMethodCallPassesItsArgumentsLastFirstWithTheirDeclaredTypes) {
    fixtureS f;
    invokeHelperC helper;
    _variant_t out;
    EXPECT_EQ(helper.callMethod(&f.object, "M", out, 1, 2.5, _bstr_t("s")), 0);
    ASSERT_EQ(f.object.invocations().size(), 1u);
    const auto& call = f.object.invocations()[0];
    EXPECT_EQ(call.id, kMethod);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.arguments, (linesT{"VT_BSTR:s", "VT_R8:2.5", "VT_INT:1"}));
    EXPECT_TRUE(call.named.empty());
    // The name lookup and the Invoke each record their own locale, so both are checked.
    EXPECT_EQ(f.object.lookupLocales(), (std::vector<LCID>{0x0400}));
    EXPECT_EQ(call.locale, LCID(0x0800));
    EXPECT_EQ(wintest::describe(out), "VT_I4:7");

    // Every declared type keeps its own variant type; a dispatch argument
    // is counted while it is held.
    LONG held = f.item.references();  // the object's result holds one
    short small = 3;
    long wide = 4;
    _variant_t any(L"v");
    // Passed as long, short, false, item and any, these are recorded reversed as BSTR, DISPATCH,
    // BOOL 0, I2 and I4.
    EXPECT_EQ(helper.callMethod(&f.object, "M", out, wide, small, false, static_cast<IDispatch*>(&f.item), any), 0);
    char item[64];
    // The pointer is formatted with %p, the form the recording uses for dispatch arguments.
    std::snprintf(item, sizeof item, "VT_DISPATCH:%p", static_cast<void*>(&f.item));
    EXPECT_EQ(f.object.invocations()[1].arguments, (linesT{"VT_BSTR:v", item, "VT_BOOL:0", "VT_I2:3", "VT_I4:4"}));
    // The helper keeps its arguments after the call, holding one reference on item until
    // clearArguments releases it.
    EXPECT_EQ(f.item.references(), held + 1);
    helper.clearArguments();
    EXPECT_EQ(f.item.references(), held);

    // addArgument and invoke directly.
    helper.addArgument(9);
    // Only 9 is passed because clearArguments emptied the list; an int given to addArgument
    // records as VT_I4, whereas callMethod recorded int 1 as VT_INT.
    EXPECT_EQ(helper.invoke(&f.object, "M", invokeHelperC::kMethod), 0);
    EXPECT_EQ(f.object.invocations()[2].arguments, (linesT{"VT_I4:9"}));
}

// A put sends one argument named DISPID_PROPERTYPUT; true records as VT_BOOL -1.
TEST(InvokeHelper, APropertyPutPassesOneNamedValue) {
    fixtureS f;
    invokeHelperC helper;
    EXPECT_EQ(helper.putProperty(&f.object, "Visible", true), 0);
    EXPECT_EQ(helper.putProperty(&f.object, "Visible", _bstr_t("on")), 0);
    ASSERT_EQ(f.object.invocations().size(), 2u);
    for (const auto& call : f.object.invocations()) {
        EXPECT_EQ(call.flags, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(call.named, (std::vector<DISPID>{DISPID_PROPERTYPUT}));
        EXPECT_EQ(call.arguments.size(), 1u);
    }
    EXPECT_EQ(f.object.invocations()[0].arguments[0], "VT_BOOL:-1");
    EXPECT_EQ(f.object.invocations()[1].arguments[0], "VT_BSTR:on");
}

// invoke returns the lookup's DISP_E_UNKNOWNNAME, while the typed calls return 1; the out value
// keeps -5 and the object receives no Invoke.
TEST(InvokeHelper, AnUnknownNameFailsWithoutAnInvocation) {
    fixtureS f;
    invokeHelperC helper;
    EXPECT_EQ(helper.invoke(&f.object, "NoSuchMember", invokeHelperC::kMethod), DISP_E_UNKNOWNNAME);
    long out = -5;
    EXPECT_EQ(helper.callMethod(&f.object, "NoSuchMember", out, 1), 1);
    EXPECT_EQ(helper.getProperty(&f.object, "NoSuchMember", out), 1);
    EXPECT_EQ(helper.putProperty(&f.object, "NoSuchMember", 2.0), 1);
    EXPECT_EQ(out, -5);
    EXPECT_TRUE(f.object.invocations().empty());
}

// The VT_I4 42 from "Count" is read into long, int and short, and into text as "42".
TEST(InvokeHelper, ResultsAreTakenOrChangedToTheWantedType) {
    fixtureS f;
    invokeHelperC helper;
    long asLong = 0;
    int asInt = 0;
    short asShort = 0;
    _bstr_t asText;
    EXPECT_EQ(helper.getProperty(&f.object, "Count", asLong), 0);
    EXPECT_EQ(helper.getProperty(&f.object, "Count", asInt), 0);
    EXPECT_EQ(helper.getProperty(&f.object, "Count", asShort), 0);
    EXPECT_EQ(helper.getProperty(&f.object, "Count", asText), 0);
    EXPECT_EQ(asLong, 42);
    EXPECT_EQ(asInt, 42);
    EXPECT_EQ(asShort, 42);
    EXPECT_STREQ(static_cast<const wchar_t*>(asText), L"42");
    EXPECT_EQ(helper.getProperty(&f.object, "Text", asText), 0);
    EXPECT_STREQ(static_cast<const wchar_t*>(asText), L"abc");
    // helper.result still holds the raw variant of the last call after the conversion.
    EXPECT_EQ(wintest::describe(helper.result), "VT_BSTR:abc");  // the result stays in place

    // A text that is no number raises the type error; the out value stays.
    asLong = -1;
    // Converting "abc" to long throws _com_error instead of returning a code, and asLong keeps -1.
    try {
        helper.getProperty(&f.object, "Text", asLong);
        FAIL() << "no _com_error";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(asLong, -1);

    // Interface results.
    struct caseS {
        const char* name;
        IDispatch* expected;
    };
    // Reading into IDispatch* yields item for a dispatch result, and null for a null dispatch, an
    // IUnknown result or no result.
    const caseS cases[] = {
        {"Item", &f.item},
        {"Nothing", nullptr},  // a dispatch result holding no pointer
        {"Plain", nullptr},    // an object of another interface
        {"Visible", nullptr},  // no result at all
    };
    for (const caseS& c : cases) {
        // A non-null starting value proves the helper wrote null where null is expected.
        IDispatch* out = reinterpret_cast<IDispatch*>(1);
        EXPECT_EQ(helper.getProperty(&f.object, c.name, out, 2), 0) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        // A returned pointer carries a reference the test must release, so the counts checked
        // below hold.
        if (out) out->Release();
    }
    // The extra argument 2 goes with each get and records as VT_INT.
    EXPECT_EQ(f.object.invocations().back().arguments, (linesT{"VT_INT:2"}));
    helper.clearArguments();
    // Clearing arguments and result drops the helper's references, leaving only those the fixture
    // itself holds.
    VariantClear(&helper.result);
    EXPECT_EQ(f.item.references(), 1);  // the one the object keeps in its result
    EXPECT_EQ(f.plain.references(), 1);

    // A number is no object.
    IDispatch* out = nullptr;
    // A VT_I4 result cannot become an object pointer, so the get throws.
    EXPECT_THROW(helper.getProperty(&f.object, "Count", out), _com_error);
}

TEST(InvokeHelper, FailuresOfTheObjectGiveNonZeroAndLeakNothing) {
    // Logging is switched on so the escaping exception can be found among the records.
    setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
    fixtureS f;
    invokeHelperC helper;
    long out = -3;

    // A null object is refused.
    EXPECT_EQ(helper.invoke(nullptr, "M", invokeHelperC::kMethod), E_POINTER);
    EXPECT_EQ(helper.callMethod(nullptr, "M", out), 1);
    EXPECT_EQ(TeskCadWin::getDispatchType(nullptr), 0);
    EXPECT_EQ(TeskCadWin::getDispatchName(nullptr).length(), 0u);

    // An exception escaping the object's Invoke.
    clearLog();
    // The helper catches the exception that leaves Invoke, returns non-zero and logs "5000
    // exception".
    EXPECT_NE(helper.invoke(&f.object, "Throwing", invokeHelperC::kMethod), 0);
    linesT lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "5000 exception"), lines.end());
    EXPECT_EQ(helper.callMethod(&f.object, "Throwing", out), 1);
    EXPECT_EQ(out, -3);

    // The texts a failing Invoke leaves are freed: a thousand failures with
    // a description of 128 KB each would otherwise keep 128 MB.
    f.object.setDescriptionLength(64 * 1024);
    // The level is raised so the thousand failing calls write no log records while memory is
    // measured.
    logChannelCodetrack.level = 100001;
    auto workingSet = [] {
        PROCESS_MEMORY_COUNTERS counters{};
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
        return counters.WorkingSetSize;
    };
    // One failing call before the first measurement, so one-time allocations are not counted as
    // growth.
    EXPECT_EQ(helper.invoke(&f.object, "Failing", invokeHelperC::kMethod), DISP_E_EXCEPTION);
    SIZE_T before = workingSet();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(helper.callMethod(&f.object, "Failing", out), 1);
    SIZE_T after = workingSet();
    // 32 MB leaves room for working-set noise yet stays far below the 128 MB that kept
    // descriptions would add.
    EXPECT_LT(after, before + 32 * 1024 * 1024) << "before " << before << ", after " << after;
    EXPECT_EQ(out, -3);
}

TEST(InvokeHelper, OneTracedCallWritesThreeRecordsAndNoneAboveTheThreshold) {
    fixtureS f;
    invokeHelperC helper;
    setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
    clearLog();
    // A successful invoke logs entry, the function name and leave with its result 0.
    EXPECT_EQ(helper.invoke(&f.object, "M", invokeHelperC::kMethod), 0);
    EXPECT_EQ(logLines(), (linesT{"5000 Enter Call invoke(obj,fncName,fncType)", "5000 Function Name:M",
                                  "5000 Leave Call invoke(obj,fncName,fncType) -> 0"}));
    auto records = logRecords();
    EXPECT_EQ(records[0].sourceFile, "TeskCadWin\\TeskCadWinCOM");
    clearLog();
    EXPECT_EQ(helper.invoke(&f.object, "Unknown", invokeHelperC::kMethod), DISP_E_UNKNOWNNAME);
    // The leave record carries the failing HRESULT as a signed long.
    EXPECT_EQ(logLines().back(), "5000 Leave Call invoke(obj,fncName,fncType) -> " +
                                     std::to_string(long(DISP_E_UNKNOWNNAME)));
    // Toggling returns true only from 0, which shows the call reset the flag; the second toggle
    // restores it.
    EXPECT_TRUE(toggleThreadTraceFlag());  // back at 0 after each call
    toggleThreadTraceFlag();

    // At level 10000 the 5000 records are not written and the trace flag is not touched.
    logChannelCodetrack.level = 10000;
    clearLog();
    EXPECT_EQ(helper.invoke(&f.object, "M", invokeHelperC::kMethod), 0);
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(toggleThreadTraceFlag());  // untouched
}

// getDispatchName and getDispatchType read the "Name" and "Type" properties, giving an empty text
// or 0 when a member is missing or "Type" is no number, without throwing as getProperty does.
TEST(InvokeHelper, NameAndTypeOfAnObjectOrEmptyValues) {
    recordingDispatchC object;
    object.answerName(L"Name", 1);
    object.answerName(L"Type", 2);
    _variant_t name(L"Part1");
    object.setResult(1, name);
    object.setResult(2, longValue(5));
    EXPECT_STREQ(static_cast<const wchar_t*>(TeskCadWin::getDispatchName(&object)), L"Part1");
    EXPECT_EQ(TeskCadWin::getDispatchType(&object), 5);

    recordingDispatchC other;  // has neither
    EXPECT_EQ(TeskCadWin::getDispatchName(&other).length(), 0u);
    EXPECT_EQ(TeskCadWin::getDispatchType(&other), 0);
    other.answerName(L"Type", 2);
    other.setResult(2, name);  // a text that is no number
    EXPECT_EQ(TeskCadWin::getDispatchType(&other), 0);
}
