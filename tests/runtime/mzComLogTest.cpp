// The logging client: channel levels decide before any text is built,
// records reach the core library's log service with their source position,
// the stand-by logger keeps every channel silent, and the per-thread trace
// toggle.
#include "mzComLog.h"

#include <string>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "runtimeTestHelpers.h"

using namespace enginetest;

namespace {

// Writes a record the way every caller does; counts the texts it built.
int built = 0;
void note(logChannelS& channel, int level, const char* text) {
    if (!logChannelAllows(channel, level)) return;
    ++built;
    logChannelWrite(channel, unsigned(level), "runtime\\mzComLogTest", "void __cdecl note(int)", 42,
                    mzComStringC(text));
}

}  // namespace

TEST(LogClient, AChannelAt10000DropsTraceRecordsBeforeBuildingThem) {
    setLogLevel("tarvenn.codetrack", 10000);
    EXPECT_EQ(logChannelCodetrack.level, -2);
    note(logChannelCodetrack, 5000, "trace");
    EXPECT_EQ(logChannelCodetrack.level, 10000);
    note(logChannelCodetrack, 10000, "info");
    note(logChannelCodetrack, 40000, "exception");
    EXPECT_EQ(built, 2);
    EXPECT_EQ(logCounter("fetches"), 1);  // fetched once, then read in place

    auto records = logRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].channel, "tarvenn.codetrack");
    EXPECT_EQ(records[0].level, 10000u);
    EXPECT_EQ(records[0].sourceFile, "runtime\\mzComLogTest");
    EXPECT_EQ(records[0].signature, "void __cdecl note(int)");
    EXPECT_EQ(records[0].line, 42);
    EXPECT_EQ(records[0].text, "info");
    EXPECT_EQ(records[1].level, 40000u);

    // A channel not configured answers 100001 and receives nothing; its
    // release is skipped, the other one's is sent.
    note(logChannelProxyObj, 50000, "never");
    EXPECT_EQ(logChannelProxyObj.level, logLevelNothing);
    EXPECT_EQ(logRecords().size(), 2u);
    EXPECT_EQ(logChannelRelease(logChannelProxyObj), 0u);
    EXPECT_EQ(logCounter("releases"), 0);
    logChannelRelease(logChannelCodetrack);
    EXPECT_EQ(logCounter("releases"), 1);
}

TEST(LogClient, WithoutTheLogExportEveryChannelStaysSilent) {
    ASSERT_TRUE(useVariant(L"nolog"));
    testsupport::messageBoxCatcherC boxes;
    note(logChannelCodetrack, 5000, "trace");
    note(logChannelCodetrack, 40000, "exception");
    note(logChannelProxyObj, 50000, "proxy");
    EXPECT_EQ(built, 0);
    EXPECT_EQ(logChannelCodetrack.level, -2);
    EXPECT_EQ(logChannelProxyObj.level, -2);
    EXPECT_EQ(logChannelRelease(logChannelCodetrack), 0u);
    // The stand-by logger answers the service interface and drops records.
    mzComPtrT<mzILogService> service;
    EXPECT_EQ(logServiceGet()->QueryInterface(IID_mzILogService(), service.cell()), 0u);
    EXPECT_EQ(logChannelWrite(logChannelCodetrack, 40000, "f", "s", 1, mzComStringC("dropped")), 0u);
    EXPECT_EQ(logRecords().size(), 0u);  // the library's own service saw nothing
    EXPECT_EQ(logCounter("fetches"), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(LogClient, TheTraceToggleFlipsOnEveryCallAndPerThread) {
    EXPECT_TRUE(toggleThreadTraceFlag());
    bool otherFirst = false;
    {
        rttest::workerC other([&] { otherFirst = toggleThreadTraceFlag(); });
    }
    EXPECT_TRUE(otherFirst);  // a new thread starts at 0
    EXPECT_FALSE(toggleThreadTraceFlag());
    EXPECT_TRUE(toggleThreadTraceFlag());
    EXPECT_FALSE(toggleThreadTraceFlag());
}
