// Helpers of the tests of the engine access, the server-state events, the
// logging client and the connection layer: the test switches of the core
// library stand-in (its engine and its log service), the records its log
// service captured, and the choice of the catalog the core library is loaded
// from (the stand-in, a variant without some exports, or none at all).
//
// A process chooses its catalog once, as a real one does: the resolver reads
// the start.env files on its first lookup, the loader resolves its library
// directory from TARVENN on its first bind, and both keep what they found
// until the process ends.
// Every test case runs in a process of its own, so a case that chooses a
// catalog does so before anything in it looked up a variable or bound an
// export; its choice holds until its end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mzComEngine.h"
#include "mzComLog.h"
#include "mzComServerState.h"
#include "startupEnv.h"
#include "startupLoader.h"
#include "testSupport.h"
#include "standin/testRecords.h"

namespace enginetest {

// An export of the core library as the loader binds it (null when absent).
template <class F>
F standInExport(const char* name) {
    FARPROC slot = nullptr;
    if (!bindCoreExport(name, &slot)) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(slot));
}

// A counter of the stand-in's engine ("refs", "starts", "lastMode",
// "disconnects", "attached", "marshallerFlag", "classObjects",
// "runningObjects", "liveObjects"); -100 without the instrumentation.
inline int engineCounter(const char* which) {
    auto fn = standInExport<int (*)(const char*)>("tcTestEngineCounter");
    return fn ? fn(which) : -100;
}
inline void refuseInterface(const char* name, bool refuse = true) {
    if (auto fn = standInExport<void (*)(const char*, int)>("tcTestEngineRefuse")) fn(name, refuse ? 1 : 0);
}
inline void failEngineStart(bool fail) {
    if (auto fn = standInExport<void (*)(int)>("tcTestEngineFailStart")) fn(fail ? 1 : 0);
}
inline void failEngineExport(bool fail) {
    if (auto fn = standInExport<void (*)(int)>("tcTestEngineFailExport")) fn(fail ? 1 : 0);
}

// The core library's engine export fails while this lives; it works again
// afterwards.
class failingEngineExportC {
public:
    failingEngineExportC() { failEngineExport(true); }
    ~failingEngineExportC() { failEngineExport(false); }
    failingEngineExportC(const failingEngineExportC&) = delete;
    failingEngineExportC& operator=(const failingEngineExportC&) = delete;
};

// Whether the module holds an engine now: with the core library's export
// failing, only an engine the module already holds is handed out.
inline bool moduleHoldsAnEngine() {
    failingEngineExportC failing;
    mzComPtrT<mzIComEngine> engine;
    return mzComGetEngineRemote(engine) == 0 && engine;
}

// Whether the module's start count is 0: only the start from 0 asks the
// engine to start. The start made to see it is taken back by its stop (a
// start from 0 thus ends with the engine dropped).
inline bool nextStartAsksTheEngine() {
    const int before = engineCounter("starts");
    mzComStartServer(1);
    const bool asked = engineCounter("starts") == before + 1;
    mzComStopServer();
    return asked;
}

// The level the stand-in's log service answers for a channel (null: every
// channel not named).
inline void setLogLevel(const char* channel, int level) {
    if (auto fn = standInExport<void (*)(const char*, int)>("tcTestLogSetLevel")) fn(channel, level);
}
inline int logCounter(const char* which) {
    auto fn = standInExport<int (*)(const char*)>("tcTestLogCounter");
    return fn ? fn(which) : -100;
}

struct logRecordS {
    std::string channel;
    unsigned level = 0;
    std::string sourceFile;
    std::string signature;
    int line = 0;
    std::string text;
};

inline std::vector<logRecordS> logRecords() {
    std::vector<logRecordS> out;
    auto count = standInExport<tcTestLogRecordCountF>("tcTestLogRecordCount");
    auto record = standInExport<tcTestLogRecordF>("tcTestLogRecord");
    if (!count || !record) return out;
    for (int i = 0, n = count(); i < n; ++i) {
        tcLogRecordS raw{};
        if (record(i, &raw) != 0) break;
        out.push_back({raw.channel, raw.level, raw.sourceFile, raw.signature, raw.line, raw.text});
    }
    return out;
}

// The texts of the captured records, each as "<level> <text>".
inline std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& r : logRecords()) lines.push_back(std::to_string(r.level) + " " + r.text);
    return lines;
}

// The texts of the captured records with every character they hold (the
// log service keeps them as UTF-8), each as L"<level> <text>".
inline std::vector<std::wstring> logWideLines() {
    std::vector<std::wstring> lines;
    for (const auto& r : logRecords()) {
        std::wstring text(r.text.size(), L'\0');
        int n = r.text.empty() ? 0
                               : MultiByteToWideChar(CP_UTF8, 0, r.text.data(), int(r.text.size()), &text[0],
                                                     int(text.size()));
        text.resize(size_t(n));
        lines.push_back(std::to_wstring(r.level) + L" " + text);
    }
    return lines;
}

inline void clearLog() {
    if (auto fn = standInExport<void (*)()>("tcTestLogClear")) fn();
}

// Error records of the code-track channel are kept while it lives; the
// channel is fetched again at its first record and when it ends.
class errorRecordsOnC {
public:
    errorRecordsOnC() { set(logLevelException); }
    ~errorRecordsOnC() { set(logLevelNothing); }
    errorRecordsOnC(const errorRecordsOnC&) = delete;
    errorRecordsOnC& operator=(const errorRecordsOnC&) = delete;

private:
    static void set(int level) {
        setLogLevel("tarvenn.codetrack", level);
        logChannelCodetrack.level = -2;
    }
};

// The core library is loaded from catalog (no start.env is read). Fails,
// choosing nothing, once this process used the start-up resolver or bound a
// core export: the catalog found then stays. Callers assert it:
//   ASSERT_TRUE(useVariant(L"noengine"));
// A global environment's SetUp expects it instead: a fatal failure there
// skips every case, and a skipped case passes the run.
[[nodiscard]] inline ::testing::AssertionResult useCatalog(const std::wstring& catalog) {
    const bool bound = TeskStartupLoader::state() != TeskStartupLoader::absent;
    if (bound || mzSysTables::state() != mzSysTables::absent)
        return ::testing::AssertionFailure()
               << "the catalog is chosen too late: this process already "
               << (bound ? "bound a core export" : "used the start-up resolver")
               << ", and its core library comes from the catalog found then; choose the catalog first";
    SetEnvironmentVariableW(L"TARVENN_NOSTARTENV", L"1");
    mzSysTables::setOverride(L"TARVENN", catalog.c_str());
    return ::testing::AssertionSuccess() << "the catalog " << testsupport::narrow(catalog) << " is chosen";
}

// The stand-in built without some exports: "nolog" (no "getLogService"),
// "noengine" (no "mzComGetEngineRemote"), "novalues" (none of the value
// services nor the resolver).
[[nodiscard]] inline ::testing::AssertionResult useVariant(const wchar_t* variant) {
    return useCatalog(testsupport::tarvennDir() + L"-variants\\" + variant);
}

// A catalog directory without any core library.
[[nodiscard]] inline ::testing::AssertionResult useNoCoreLibrary() {
    return useCatalog(testsupport::scratchDir(L"engine-nocore"));
}

}  // namespace enginetest
