// Helpers of the exchange layer's tests: the switches of the stand-in's
// exchange components, the records of the log with their positions, and a
// fixture that starts the engine connection with every record traced.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "metaTestHelpers.h"
#include "serviceTestHelpers.h"
#include "standin/xchgStandIn.h"

namespace xchgtest {

using enginetest::standInExport;
typedef std::vector<std::string> linesT;

// "<object>.<method>" answers the value from now on (null: the default).
inline void answer(const char* key, const char* value) {
    if (auto fn = standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer")) fn(key, value);
}

// Only the record texts (without level) of the captured records.
inline linesT recordTexts() {
    linesT out;
    for (const auto& r : enginetest::logRecords()) out.push_back(r.text);
    return out;
}

// The record texts from the first one equal to first on, up to and with
// the first one equal to last after it; empty when first is missing.
inline linesT recordsBetween(const std::string& first, const std::string& last) {
    linesT all = recordTexts(), out;
    bool inside = false;
    for (const std::string& text : all) {
        if (!inside && text == first) inside = true;
        if (inside) out.push_back(text);
        if (inside && text == last && out.size() > 1) break;
    }
    return out;
}

// The bytes of the file; empty when it cannot be read.
inline std::string fileText(const std::wstring& path) {
    std::string out;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    std::fclose(file);
    return out;
}

inline bool hasRecord(const std::string& text) { return servicetest::hasLine(recordTexts(), text); }

// The engine connection is started and every record is traced; it is
// stopped again at the end of the case (unless the case stopped it), so that
// the cases can run again in the same process.
class xchgFixtureC : public ::testing::Test {
protected:
    void SetUp() override {
        // What an earlier case in this process set for the stand-in goes.
        for (const char* reset : {"tcTestRemoteCadReset", "tcTestNerrowdeskReset", "tcTestGeoFormatReset",
                                  "tcTestScriptRecordClear"})
            if (auto fn = standInExport<void (*)()>(reset)) fn();
        answer(nullptr, nullptr);
        enginetest::refuseInterface(nullptr, false);
        servicetest::failCall(nullptr, false);
        servicetest::traceEverything();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        disconnectsAtStart_ = enginetest::engineCounter("disconnects");
        servicetest::clearCalls();
        enginetest::clearLog();
    }
    void TearDown() override {
        // The case stopped it when the engine was let go since the start.
        if (enginetest::engineCounter("disconnects") == disconnectsAtStart_)
            EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
    }

private:
    int disconnectsAtStart_ = 0;
};

}  // namespace xchgtest
