// Helpers of the connection layer's tests: the journal of the calls the
// stand-in's services, framework and charset factory received, their test
// switches, the configuration files, and a small application object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TeskCadComm.h"
#include "cadApplicationProxy.h"
#include "engineTestHelpers.h"
#include "mzComLog.h"
#include "tesk/engineService.h"

namespace servicetest {

using enginetest::standInExport;

struct callS {
    std::string operation;
    const void* object = nullptr;
    std::string text;
    unsigned result = 0;
};

// The service calls recorded since the last clear (the engine's registry
// calls left out).
inline std::vector<callS> calls() {
    std::vector<callS> out;
    auto count = standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = standInExport<tcTestEngineCallF>("tcTestEngineCall");
    if (!count || !call) return out;
    for (int i = 0, n = count(); i < n; ++i) {
        tcEngineCallS raw{};
        if (call(i, &raw) != 0) break;
        std::string operation = raw.operation ? raw.operation : "";
        if (operation == "registerResource" || operation == "unregisterResource" || operation == "registerDomain")
            continue;
        out.push_back({operation, raw.argument, testsupport::narrow(raw.text ? raw.text : L""), raw.result});
    }
    return out;
}

// Each call as "operation(arguments)", with " failed" when it did not
// return 0.
inline std::vector<std::string> callLines() {
    std::vector<std::string> lines;
    for (const callS& c : calls()) lines.push_back(c.operation + "(" + c.text + ")" + (c.result ? " failed" : ""));
    return lines;
}

// Only the calls of these operations, in order.
inline std::vector<std::string> callLines(const std::vector<std::string>& operations) {
    std::vector<std::string> lines;
    for (const callS& c : calls())
        for (const std::string& wanted : operations)
            if (c.operation == wanted) lines.push_back(c.operation + "(" + c.text + ")" + (c.result ? " failed" : ""));
    return lines;
}

inline int countCalls(const std::string& operation) {
    int n = 0;
    for (const callS& c : calls()) n += c.operation == operation;
    return n;
}

inline void clearCalls() {
    if (auto clear = standInExport<tcTestEngineCallClearF>("tcTestEngineCallClear")) clear();
}

// The named call ("operation" or "operation:first argument") fails from now on.
inline void failCall(const char* operation, bool fail = true) {
    if (auto fn = standInExport<tcTestServiceFailF>("tcTestServiceFail")) fn(operation, fail ? 1 : 0);
}

inline void setCallHook(tcTestServiceHookF hook) {
    if (auto fn = standInExport<tcTestServiceCallHookF>("tcTestServiceCallHook")) fn(hook);
}

inline int emitSignal(const char* signal) {
    auto fn = standInExport<tcTestFrameworkEmitF>("tcTestFrameworkEmit");
    return fn ? fn(signal) : -100;
}

// Writes the configuration file <name>.cfg into a scratch directory and
// makes the stand-in read its configurations from there.
inline void writeConfiguration(const wchar_t* name, const std::string& content) {
    // A folder per test process: ctest runs test cases side by side, and a
    // case must read the configuration it wrote, not a neighbour's.
    std::wstring directory = testsupport::scratchDir(L"configurations-" + std::to_wstring(GetCurrentProcessId()));
    std::wstring path = directory + L"\\" + name + L".cfg";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (auto fn = standInExport<tcTestConfigDirectoryF>("tcTestConfigDirectory")) fn(directory.c_str());
}

// Why the stand-in cannot run scripts on this machine (it has no VBScript
// engine); empty when it can. The tests of scripts skip with this text.
inline std::string scriptEngineProblem() {
    auto fn = standInExport<const wchar_t* (*)()>("tcTestScriptEngineProblem");
    if (!fn) return "the core library stand-in has no script host";
    const wchar_t* problem = fn();
    return problem ? testsupport::narrow(problem) : std::string();
}

// The texts the scripts recorded with test.Record, in order.
inline std::vector<std::string> scriptRecords() {
    std::vector<std::string> out;
    auto count = standInExport<int (*)()>("tcTestScriptRecordCount");
    auto record = standInExport<const wchar_t* (*)(int)>("tcTestScriptRecord");
    if (!count || !record) return out;
    for (int i = 0, n = count(); i < n; ++i) out.push_back(testsupport::narrow(record(i)));
    return out;
}

// The journal's text of an object: its "mzIUnknown" in hex.
inline std::string objectText(mzIUnknown* object) {
    if (!object) return "object:null";
    mzComPtrT<mzIUnknown> identity;
    identity.queryAssign(object);
    char text[40];
    std::snprintf(text, sizeof text, "object:%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(identity ? identity.get() : object)));
    return text;
}

// Traces at 5000 from now on.
inline void traceEverything() {
    enginetest::setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
}

// The texts of the records at or above the level, each "<level> <text>".
inline std::vector<std::string> recordLines() { return enginetest::logLines(); }

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

// An application object as the add-in shell makes one, counting the
// notifications it receives.
class testApplicationC : public TeskCadComm::cadApplicationProxyC {
public:
    void CadName(mzComStringC& out) override { out = mzComStringC("TestCad"); }
    void CadVersion(mzComStringC& out) override { out = mzComStringC("7.1"); }
    unsigned OnCommandLineInitialized() override {
        ++commandLineCalls;
        return 0;
    }
    int commandLineCalls = 0;
};

// A new application object held by the pointer.
inline mzComPtrT<mzIDispatch> newApplication(testApplicationC** object = nullptr) {
    auto* app = new testApplicationC();
    if (object) *object = app;
    return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(app));
}

}  // namespace servicetest
