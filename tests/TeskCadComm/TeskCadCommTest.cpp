// The connection layer: start and stop of the engine connection with their
// records, the layer's listener, trace frames and traced calls.
#include "TeskCadComm.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadCommLog.h"
#include "engineTestHelpers.h"
#include "mzComEngine.h"
#include "serviceTestHelpers.h"

using namespace enginetest;
using TeskCadComm::TeskCadCommInit;
using TeskCadComm::TeskCadCommTerm;

namespace {

typedef std::vector<std::string> linesT;

const char* const kFile = "tests\\TeskCadCommTest";
const char* const kSignature = "void __cdecl test(void)";

// Traces at 5000 from now on.
void traceEverything() {
    // Sets both the named logger level and the channel level. TraceFrame shows that a channel
    // level of 10000 suppresses records of level 5000.
    setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
}

bool hasLine(const linesT& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace

// An Init at logger level 10000 writes exactly four records: the enter frame, the module path
// naming the running executable, the startup record at 10000, and the leave frame.
TEST(TeskCadComm, InitStartsTheEngineAndTermStopsIt) {
    setLogLevel("tarvenn.codetrack", 10000);
    EXPECT_TRUE(TeskCadCommInit(1));
    // The mode passed to Init reaches the engine as lastMode.
    EXPECT_EQ(engineCounter("lastMode"), 1);
    EXPECT_EQ(engineCounter("marshallerFlag"), 1);

    auto records = logRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "Enter Frame TeskCadCommInit");
    EXPECT_EQ(records[0].sourceFile, "TeskCadComm\\TeskCadComm");
    EXPECT_EQ(records[0].signature, "bool __cdecl TeskCadComm::TeskCadCommInit(int)");
    EXPECT_EQ(records[1].text.substr(0, 8), "Module:'");
    EXPECT_NE(records[1].text.find("teskcadcomm_tests.exe'"), std::string::npos) << records[1].text;
    EXPECT_EQ(records[2].text, "Engine startup complete");
    EXPECT_EQ(records[2].level, 10000u);
    EXPECT_EQ(records[3].text, "Leave Frame TeskCadCommInit");

    clearLog();
    EXPECT_TRUE(TeskCadCommTerm());
    EXPECT_EQ(logLines(), (linesT{"10000 TeskCadCommTerm", "10000 at shutdown"}));
    EXPECT_EQ(engineCounter("attached"), 0);
}

// Init and Term are counted. Only an Init from zero starts the engine, and only the Term that
// brings the count back to zero returns true and detaches it. A second Init returns false yet
// still needs its own Term.
TEST(TeskCadComm, EveryInitNeedsItsTermAndOnlyTheFirstStarts) {
    EXPECT_TRUE(TeskCadCommInit(1));
    EXPECT_FALSE(TeskCadCommInit(1));  // leaves the running engine alone
    EXPECT_EQ(engineCounter("starts"), 1);
    EXPECT_FALSE(TeskCadCommTerm());
    EXPECT_EQ(engineCounter("attached"), 1);
    EXPECT_TRUE(TeskCadCommTerm());
    EXPECT_EQ(engineCounter("attached"), 0);

    // A failed start stays counted: the next Init fails too, until a Term.
    setLogLevel("tarvenn.codetrack", 10000);
    clearLog();
    // A failed start raises the count too. The next Init, even with starting allowed again, is not
    // a start from zero and returns false, so two Terms are needed before an Init can succeed.
    failEngineStart(true);
    EXPECT_FALSE(TeskCadCommInit(1));
    EXPECT_FALSE(hasLine(logLines(), "10000 Engine startup complete"));
    failEngineStart(false);
    EXPECT_FALSE(TeskCadCommInit(1));
    EXPECT_FALSE(TeskCadCommTerm());
    EXPECT_TRUE(TeskCadCommTerm());
    EXPECT_TRUE(TeskCadCommInit(1));
    EXPECT_TRUE(TeskCadCommTerm());
}

TEST(TeskCadComm, TermWithoutInitReportsFalseAndLeavesTheCountAtZero) {
    // A Term at zero returns false and does not lower the count below zero, so the next start
    // still reaches the engine.
    EXPECT_FALSE(TeskCadCommTerm());
    EXPECT_TRUE(nextStartAsksTheEngine()) << "the term left the count lowered";
}

TEST(TeskCadComm, WithoutAnEngineExportInitFails) {
    // Without an engine export, every Init fails and Term has no engine to shut down.
    ASSERT_TRUE(useVariant(L"noengine"));
    EXPECT_FALSE(TeskCadCommInit(1));
    EXPECT_FALSE(TeskCadCommInit(1));
    EXPECT_FALSE(TeskCadCommTerm());  // no engine was shut down
}

// The count that inits whose engine cannot be bound leave, seen once the
// engine can be bound again.
TEST(TeskCadComm, AnInitWhoseEngineCannotBeBoundStaysCountedUntilItsTerm) {
    {
        // While this object lives the engine cannot be bound. Both failed inits are still counted
        // and only one Term follows, so a count remains once the scope ends.
        failingEngineExportC failing;
        EXPECT_FALSE(TeskCadCommInit(1));
        EXPECT_FALSE(TeskCadCommInit(1));
        EXPECT_FALSE(TeskCadCommTerm());  // no engine was shut down
    }
    // With the engine bound, only a start from 0 asks it.
    EXPECT_FALSE(nextStartAsksTheEngine()) << "the failed inits were not both counted";
    // The start made to see it bound the engine: the last term drops it.
    EXPECT_TRUE(TeskCadCommTerm());
    EXPECT_TRUE(nextStartAsksTheEngine()) << "the terms left the count raised";
}

// The Server Init frame is written during Init. The Server Done frame is written only during Term,
// after a checkpoint record.
TEST(TeskCadComm, TheListenerTracesTheServersStartAndEnd) {
    traceEverything();
    ASSERT_TRUE(TeskCadCommInit(1));
    linesT lines = logLines();
    EXPECT_TRUE(hasLine(lines, "5000 Enter Frame TeskCadComm Server Init"));
    EXPECT_TRUE(hasLine(lines, "5000 Leave Frame TeskCadComm Server Init"));
    EXPECT_FALSE(hasLine(lines, "5000 Enter Frame TeskCadComm Server Done"));
    clearLog();
    ASSERT_TRUE(TeskCadCommTerm());
    lines = logLines();
    EXPECT_TRUE(hasLine(lines, "5000 Checkpoint"));
    EXPECT_TRUE(hasLine(lines, "5000 Enter Frame TeskCadComm Server Done"));
    EXPECT_TRUE(hasLine(lines, "5000 Leave Frame TeskCadComm Server Done"));
}

// ---------------------------------------------------------------------------
// Trace frames.

TEST(TraceFrame, RecordsFollowTheChannelLevelAtEachEnd) {
    setLogLevel("tarvenn.codetrack", 5000);
    struct caseS {
        const char* name;
        int levelAtStart;
        int levelAtEnd;
        linesT expected;
    };
    // Each end of a frame checks the channel level at its own moment. When only the leave record
    // passes, it carries no text; the enter text appears only when the enter record was written.
    const caseS cases[] = {
        {"allowed throughout", 5000, 5000, {"5000 Enter Frame scope", "5000 Leave Frame scope"}},
        {"never allowed", 10000, 10000, {}},
        {"lowered inside the scope", 10000, 5000, {"5000 Leave Frame"}},
        {"raised inside the scope", 5000, 10000, {"5000 Enter Frame scope"}},
    };
    for (const auto& c : cases) {
        clearLog();
        logChannelCodetrack.level = c.levelAtStart;
        {
            mzComStringC text("scope");
            logFrameC frame(kFile, kSignature, 7, text, 5000);
            // Changing the caller's string after construction does not reach the leave record,
            // since "changed" never appears.
            text = mzComStringC("changed");  // the guard keeps its own copy
            logChannelCodetrack.level = c.levelAtEnd;
        }
        EXPECT_EQ(logLines(), c.expected) << c.name;
    }

    // An exception leaving the scope still closes the frame.
    logChannelCodetrack.level = 5000;
    clearLog();
    // The frame's destructor writes the leave record while the exception unwinds, keeping the line
    // number and signature given at construction.
    try {
        logFrameC frame(kFile, kSignature, 9, "thrower", 5000);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(logLines(), (linesT{"5000 Enter Frame thrower", "5000 Leave Frame thrower"}));
    auto records = logRecords();
    EXPECT_EQ(records[1].line, 9);
    EXPECT_EQ(records[1].signature, kSignature);
}

// ---------------------------------------------------------------------------
// Traced calls.

namespace {

// Counts how often traced bodies run, showing that each body runs once per call whether or not
// tracing is on.
int bodyRuns = 0;

int tracedTwice(int x);

// A traced function: its body calls another traced function.
int tracedOuter(int x) {
    // The frame wraps the body between Enter Frame and Leave Frame and returns the body's result.
    // With x 3, the inner call gives 6 and this returns 7.
    return logTracedFrameT(kFile, "int __cdecl tracedOuter(int)", 1, "tracedOuter(x)", 5000, [&] {
        ++bodyRuns;
        return tracedTwice(x) + 1;
    });
}

int tracedTwice(int x) {
    // A traced call also renders its result into the leave record: 2 * 3 gives "Leave Call
    // tracedTwice(x) -> 6".
    return logTracedCallT(kFile, "int __cdecl tracedTwice(int)", 2, "tracedTwice(x)", 5000, [&] {
        ++bodyRuns;
        return 2 * x;
    });
}

}  // namespace

TEST(TracedCall, OneFramePerCallNestedCallsTracedTooAndTheToggleBackAtZero) {
    traceEverything();
    EXPECT_EQ(tracedOuter(3), 7);
    EXPECT_EQ(bodyRuns, 2);
    EXPECT_EQ(logLines(), (linesT{"5000 Enter Frame tracedOuter(x)", "5000 Enter Call tracedTwice(x)",
                                  "5000 Leave Call tracedTwice(x) -> 6", "5000 Leave Frame tracedOuter(x)"}));
    // The first toggle returns true because the flag was 0 after the nested calls; the second
    // toggle puts it back to 0 for the checks below.
    EXPECT_TRUE(toggleThreadTraceFlag());  // was 0
    toggleThreadTraceFlag();

    // Tracing off: the body runs, nothing is written, the toggle is untouched.
    logChannelCodetrack.level = 10000;
    clearLog();
    EXPECT_EQ(tracedOuter(1), 3);
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(toggleThreadTraceFlag());
}

TEST(TracedCall, AnExceptionIsLoggedAndReachesTheCallerUnchanged) {
    traceEverything();
    struct failureS {
        int code;
    };
    try {
        // A thrown object of a type unrelated to std::exception passes through unchanged (code
        // 17). It is logged at 40000 between the enter and leave records.
        logTracedFrameT(kFile, kSignature, 3, "execute(root,data)", 5000, [&]() -> int { throw failureS{17}; });
        FAIL() << "no exception";
    } catch (const failureS& failure) {
        EXPECT_EQ(failure.code, 17);
    }
    EXPECT_EQ(logLines(), (linesT{"5000 Enter Frame execute(root,data)", "40000 Exception in execute(root,data)",
                                  "5000 Leave Frame execute(root,data)"}));
    EXPECT_TRUE(toggleThreadTraceFlag());  // back at 0 after the throw
}

TEST(TracedCall, LeaveRecordsRenderTheResult) {
    traceEverything();
    struct opaqueS {};
    const unsigned seven = 7;
    // logLeaveCallT returns a reference to the value it was given, here the same address. Numbers,
    // strings and bools (as 1) are rendered, any other type as "unknown". logCall with 0 writes an
    // Enter Call record.
    EXPECT_EQ(&logLeaveCallT(seven, kFile, kSignature, 5, "count()", 5000), &seven);
    logLeaveCallT(mzComStringC("abc"), kFile, kSignature, 5, "name()", 5000);
    logLeaveCallT(true, kFile, kSignature, 5, "ok()", 5000);
    logLeaveCallT(opaqueS{}, kFile, kSignature, 5, "view()", 5000);
    logCall(kFile, kSignature, 5, 0, "count()", 5000);
    EXPECT_EQ(logLines(), (linesT{"5000 Leave Call count() -> 7", "5000 Leave Call name() -> abc",
                                  "5000 Leave Call ok() -> 1", "5000 Leave Call view() -> unknown",
                                  "5000 Enter Call count()"}));
    // The largest unsigned value is rendered with all its digits.
    EXPECT_EQ(numberToString(4294967295u).toStdString(), "4294967295");
    EXPECT_EQ(copyString(mzComStringC("x")).toStdString(), "x");
}

// ---------------------------------------------------------------------------
// Unload.

TEST(TeskCadComm, AModuleUnloadedWhileConnectedWithdrawsItsListenersAndDropsTheEngine) {
    // The probe library's path is built from a Unix path by prefixing "Z:" and turning every "/"
    // into "\".
    std::wstring path = L"Z:" + testsupport::widen(TESKCADCOMM_PROBE_UNIX_PATH);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    HMODULE probe = LoadLibraryW(path.c_str());
    ASSERT_NE(probe, nullptr);
    auto start = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(probe, "probeStart")));
    ASSERT_NE(start, nullptr);
    // probeStart returning 1 connects the library to the engine. Freeing the library detaches the
    // engine, adds one disconnect and leaves no references.
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(engineCounter("attached"), 1);
    int disconnects = engineCounter("disconnects");

    ASSERT_TRUE(FreeLibrary(probe));
    EXPECT_EQ(engineCounter("attached"), 0);
    EXPECT_EQ(engineCounter("disconnects"), disconnects + 1);
    EXPECT_EQ(engineCounter("refs"), 0);
}

TEST(TeskCadComm, InitInALibraryNamesTheLibraryAsTheModule) {
    setLogLevel("tarvenn.codetrack", 10000);
    std::wstring path = L"Z:" + testsupport::widen(TESKCADCOMM_PROBE_UNIX_PATH);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    HMODULE probe = LoadLibraryW(path.c_str());
    ASSERT_NE(probe, nullptr);
    auto start = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(probe, "probeStart")));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start(), 1);
    // The Module record names the library file that called Init, as reported by
    // GetModuleFileNameW, not the executable.
    wchar_t loaded[1024];
    GetModuleFileNameW(probe, loaded, 1024);
    EXPECT_TRUE(hasLine(logLines(), "10000 Module:'" + testsupport::narrow(loaded) + "'"));
    FreeLibrary(probe);
}

// ---------------------------------------------------------------------------
// Hand-over at the stop, quitting, the environment check.

TEST(TeskCadComm, TermHandsTheUserApplicationBackEvenWhenNoneIsRegistered) {
    traceEverything();
    ASSERT_TRUE(TeskCadCommInit(1));
    servicetest::clearCalls();
    clearLog();
    EXPECT_TRUE(TeskCadCommTerm());
    // Term hands a null application object back with 128, even though none was registered, and
    // afterwards the application no longer counts as initialised.
    EXPECT_EQ(servicetest::callLines(), (linesT{"setApplicationObject(object:null|int:128)"}));
    EXPECT_EQ(logLines(), (linesT{"10000 TeskCadCommTerm", "5000 Checkpoint", "5000 Checkpoint", "10000 at shutdown",
                                  "5000 Enter Frame TeskCadComm Server Done",
                                  "5000 Leave Frame TeskCadComm Server Done"}));
    EXPECT_FALSE(TeskCadComm::isApplicationInitialised());
}

TEST(TeskCadComm, ServiceQuitAsksTheFrameworkWhenItOffersTheCall) {
    traceEverything();
    // Without the engine export, ServiceQuit returns false.
    failEngineExport(true);
    EXPECT_FALSE(TeskCadComm::TeskCadCommServiceQuit());
    failEngineExport(false);

    struct caseS {
        const char* name;
        const char* refused;  // interface the framework does not offer
        bool quitFails;
        bool expected;
        linesT calls;
        bool quitRecord;
    };
    // If the framework offers quit, it is called and "quit was send" is logged, and a failing quit
    // makes the result false. Without the service framework interface, the result is true with no
    // call. Without the application framework, it is false. The enter and leave frames are always
    // the first and last records.
    const caseS cases[] = {
        {"offered", nullptr, false, true, {"quit()"}, true},
        {"quit fails", nullptr, true, false, {"quit() failed"}, true},
        {"not offered", "mzIComServiceFramework", false, true, {}, false},
        {"no framework", "mzIComAppFramework", false, false, {}, false},
    };
    for (const caseS& c : cases) {
        if (c.refused) refuseInterface(c.refused);
        servicetest::failCall("quit", c.quitFails);
        servicetest::clearCalls();
        clearLog();
        EXPECT_EQ(TeskCadComm::TeskCadCommServiceQuit(), c.expected) << c.name;
        EXPECT_EQ(servicetest::callLines(), c.calls) << c.name;
        linesT lines = logLines();
        EXPECT_EQ(hasLine(lines, "5000 quit was send"), c.quitRecord) << c.name;
        EXPECT_EQ(lines.front(), "5000 Enter Frame TeskCadCommServiceQuit") << c.name;
        EXPECT_EQ(lines.back(), "5000 Leave Frame TeskCadCommServiceQuit") << c.name;
        if (c.refused) refuseInterface(c.refused, false);
    }
}

TEST(TeskCadComm, EnvironmentCheckNeedsTheContextAndTheConfigurationService) {
    traceEverything();
    ASSERT_TRUE(TeskCadCommInit(1));
    struct caseS {
        const char* missing;
        bool expected;
        linesT records;
    };
    // The check is true only when both services are present. A missing service writes its own
    // failure record between the frame records and makes the check false.
    const caseS cases[] = {
        {nullptr, true, {"5000 Enter Frame check enviroment", "5000 Leave Frame check enviroment"}},
        {"iface.configservice",
         false,
         {"5000 Enter Frame check enviroment", "5000 configservice failed", "5000 Leave Frame check enviroment"}},
        {"iface.contextservice",
         false,
         {"5000 Enter Frame check enviroment", "5000 contextservice failed", "5000 Leave Frame check enviroment"}},
    };
    for (const caseS& c : cases) {
        if (c.missing) refuseInterface(c.missing);
        clearLog();
        EXPECT_EQ(TeskCadComm::TeskCadEnvironmentCheck(), c.expected) << (c.missing ? c.missing : "both");
        EXPECT_EQ(logLines(), c.records) << (c.missing ? c.missing : "both");
        if (c.missing) refuseInterface(c.missing, false);
    }
}
