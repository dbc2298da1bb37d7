// The display of exceptions and messages through the engine's service
// framework, and the character-set conversion through the engine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "serviceTestHelpers.h"

using namespace enginetest;
using namespace servicetest;

namespace {

typedef std::vector<std::string> linesT;

// "Outer failure" from "OuterSource" with the inner "Inner failure" from
// "InnerSource".
mzComPtrT<mzIException> twoLevelException() {
    return mzComMakeException(mzComStringC("OuterSource"), mzComStringC("Outer failure"),
                              mzComMakeException(mzComStringC("InnerSource"), mzComStringC("Inner failure")));
}

// The text that the log and the plain message interface receive: each level's message and then its
// source, each after a newline, outer level first.
const char* const kTwoLevelText = "\nOuter failure\nOuterSource\nInner failure\nInnerSource";

}  // namespace

TEST(ExceptionDisplay, TheFrameworkShowsTheExceptionItselfOrElseItsText) {
    traceEverything();
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));

    clearLog();
    clearCalls();
    // A null exception returns true without writing a record or making any call.
    EXPECT_TRUE(TeskCadComm::displayException(mzComPtrT<mzIException>()));
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(calls().empty());

    struct caseS {
        const char* name;
        std::vector<const char*> refused;
        bool expected;
        linesT shown;
    };
    // With the extended interface, the framework gets the exception object and shows its outer
    // level. With only the plain interface, it gets the flattened text through showWindowMessage.
    // With neither, the result is false. In every case the log record is written first.
    const caseS cases[] = {
        {"both interfaces", {}, true, {"showException(Outer failure|OuterSource|)"}},
        {"only the plain one",
         {"mzIComAppMessageIfaceExt"},
         true,
         {std::string("showWindowMessage(") + kTwoLevelText + ")"}},
        {"neither", {"mzIComAppMessageIfaceExt", "mzIComAppMessageIface"}, false, {}},
    };
    for (const caseS& c : cases) {
        // Interfaces refused for a case are offered again at the end of the loop body, so no case
        // affects the next.
        for (const char* name : c.refused) refuseInterface(name);
        clearLog();
        clearCalls();
        EXPECT_EQ(TeskCadComm::displayException(twoLevelException()), c.expected) << c.name;
        EXPECT_EQ(callLines(), c.shown) << c.name;
        linesT lines = logLines();
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.front(), std::string("10000 displayException :") + kTwoLevelText) << c.name;
        for (const char* name : c.refused) refuseInterface(name, false);
    }

    // Without an engine only the record remains.
    ASSERT_TRUE(TeskCadComm::TeskCadCommTerm());
    // After Term, and with the engine export failing, displayException returns false, but its log
    // record is still written.
    failEngineExport(true);
    clearLog();
    EXPECT_FALSE(TeskCadComm::displayException(twoLevelException()));
    EXPECT_EQ(logLines(), (linesT{std::string("10000 displayException :") + kTwoLevelText}));
}

TEST(ExceptionDisplay, TheLastInvokeExceptionIsShownAndKept) {
    traceEverything();
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearLog();
    // Before any invoke has failed, there is nothing to show: the result is false and "unknown
    // invoke exception" is logged.
    EXPECT_FALSE(TeskCadComm::displayLastInvokeException());
    EXPECT_EQ(logLines(), (linesT{"40000 unknown invoke exception"}));

    mzComVariantC result;
    // Invoking on an empty dispatch object fails with a nonzero result and leaves a last exception
    // for displayLastInvokeException to read.
    ASSERT_NE(mzIDispatchC().invokeByName(mzComStringC("Anything"), 1, mzComVariantArrayC(), result), 0u);
    clearLog();
    clearCalls();
    EXPECT_TRUE(TeskCadComm::displayLastInvokeException());
    EXPECT_EQ(logLines(), (linesT{"40000 \nCall on NULL object\nInvoke",
                                  "10000 displayException :\nCall on NULL object\nInvoke", "5000 Checkpoint"}));
    EXPECT_EQ(callLines(), (linesT{"showException(Call on NULL object|Invoke|)"}));
    EXPECT_TRUE(mzComGetLastException());  // read, not cleared
}

TEST(ExceptionDisplay, MessagesGoToThePlainMessageInterface) {
    traceEverything();
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearLog();
    clearCalls();
    EXPECT_TRUE(TeskCadComm::displayMessage(mzComStringC("Part saved")));
    EXPECT_EQ(callLines(), (linesT{"showWindowMessage(Part saved)"}));
    EXPECT_EQ(logLines(), (linesT{"5000 DisplayMessage:Part saved", "5000 Checkpoint"}));

    // With the plain message interface refused, displayMessage returns false and makes no call.
    refuseInterface("mzIComAppMessageIface");
    clearCalls();
    EXPECT_FALSE(TeskCadComm::displayMessage(mzComStringC("Part saved")));
    EXPECT_TRUE(calls().empty());
}

TEST(CharsetConversion, TheEngineConvertsOrTheTargetKeepsTheSource) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    struct caseS {
        const char* from;
        std::wstring source;
        const char* to;
        int expected;
        std::wstring target;
    };
    // Charset names are accepted in either letter case and under both names used here for Latin-1.
    // Source strings hold one byte per wide character.
    const caseS cases[] = {
        {"utf-8", L"Gr\u00C3\u00B6\u00C3\u009Fe", "latin1", 1, L"Gr\u00F6\u00DFe"},
        {"ISO-8859-1", L"Gr\u00F6\u00DFe", "UTF-8", 1, L"Gr\u00C3\u00B6\u00C3\u009Fe"},
        {"utf-8", L"\u00C3", "latin1", 0, L"\u00C3"},             // not valid UTF-8: "translate fail"
        {"utf-8", L"\u00E2\u0082\u00AC", "latin1", 0, L"\u00E2\u0082\u00AC"},  // the euro sign has no latin1 byte
        {"ebcdic", L"abc", "utf-8", 0, L"abc"},                   // no converter for the set
    };
    for (const caseS& c : cases) {
        // The target starts as "old". On success it gets the converted text; on every failure it
        // gets the source text, never keeping "old".
        mzComStringC target("old");
        EXPECT_EQ(TeskCadComm::convertString(c.from, mzComStringC(c.source.c_str()), c.to, target), c.expected)
            << c.from << " to " << c.to;
        EXPECT_EQ(target.toStdWString(), c.target) << c.from << " to " << c.to;
    }

    traceEverything();
    clearLog();
    mzComStringC target;
    EXPECT_EQ(TeskCadComm::convertString("utf-8", mzComStringC(L"\u00C3"), "latin1", target), 0);
    // A failed conversion still closes its frame; "translate fail" is written just before the
    // leave record.
    EXPECT_EQ(logLines(), (linesT{"5000 Enter Frame convertString", "5000 Checkpoint", "5000 Checkpoint",
                                  "5000 translate fail", "5000 Leave Frame convertString"}));

    // With the charset factory refused, the result is 0 and the target again receives the source
    // unchanged.
    refuseInterface("mzICharsetFactory");
    EXPECT_EQ(TeskCadComm::convertString("utf-8", mzComStringC("abc"), "latin1", target), 0);
    EXPECT_EQ(target.toStdString(), "abc");
}
