// The engine stand-in as the scripting class tests use it: its call log,
// the objects a test puts in place of named components, and the logging of
// creation requests.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"
#include "proxyTestClasses.h"
#include "tesk/engineService.h"
#include "tesk/scriptManagerExt.h"

namespace proxiestest {

inline int engineCallCount() {
    auto count = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    return count ? count() : 0;
}

// The calls logged from index from on, each as "<operation>|<text>", only
// those of the operations named.
inline std::vector<std::string> engineCallsSince(int from, std::initializer_list<const char*> operations) {
    std::vector<std::string> lines;
    auto call = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    for (int i = from, n = engineCallCount(); call && i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) != 0) break;
        bool wanted = false;
        for (const char* operation : operations) wanted = wanted || std::string(c.operation) == operation;
        if (!wanted) continue;
        std::string text;
        for (const wchar_t* p = c.text; p && *p; ++p) text += char(*p);
        lines.push_back(std::string(c.operation) + "|" + text);
    }
    return lines;
}

// The object answers for the named component or class until the test ends
// (the destructor takes every such object back).
class substitutesC {
public:
    substitutesC() : substitute_(enginetest::standInExport<tcTestEngineSubstituteF>("tcTestEngineSubstitute")) {}
    ~substitutesC() {
        if (substitute_) substitute_(nullptr, nullptr);
    }
    void put(const char* name, mzIUnknown* object) {
        if (substitute_) substitute_(name, object);
    }

private:
    tcTestEngineSubstituteF substitute_;
};

// Creation requests are logged as "create" while this lives.
class creationLogC {
public:
    creationLogC() : log_(enginetest::standInExport<tcTestEngineLogCreationsF>("tcTestEngineLogCreations")) {
        if (log_) log_(1);
    }
    ~creationLogC() {
        if (log_) log_(0);
    }

private:
    tcTestEngineLogCreationsF log_;
};

// Runs call on a worker thread while this thread serves marshalled calls;
// the worker's thread id.
inline DWORD runOnWorker(const std::function<void()>& call) {
    proxytest::workerThreadC worker(call);
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!worker.finished()) {
        if (GetTickCount64() > end) {
            ADD_FAILURE() << "the worker did not finish";
            break;
        }
        mzComEngineWait(10);
    }
    return worker.id();
}

// A count of the stand-in's thread marshaller ("carried": the calls it
// carried to their owner thread).
inline int marshallerRecord(const char* which) {
    auto fn = enginetest::standInExport<int (*)(const char*)>("tcTestMarshallerRecord");
    return fn ? fn(which) : -100;
}

}  // namespace proxiestest
