// Helpers of the runtime tests: threads from lambdas, the unload probe.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "testSupport.h"
#include "threadSlots.h"

namespace rttest {

// Runs work on a thread of its own (started through mzThreadC).
class workerC {
public:
    explicit workerC(std::function<void()> work) : work_(std::move(work)) {
        started_ = thread_.start(&workerC::run, this);
    }
    ~workerC() { join(); }
    bool started() const { return started_; }
    DWORD id() const { return thread_.id(); }
    // Waits at most timeoutMs; false when the thread still runs.
    bool join(DWORD timeoutMs = 30000) {
        if (!thread_.handle()) return true;
        if (WaitForSingleObject(thread_.handle(), timeoutMs) != WAIT_OBJECT_0) return false;
        thread_.wait();
        return true;
    }

private:
    static unsigned run(void* self) {
        static_cast<workerC*>(self)->work_();
        return 0;
    }
    std::function<void()> work_;
    mzThreadC thread_;
    bool started_ = false;
};

// A manual-reset event.
class eventC {
public:
    eventC() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~eventC() { CloseHandle(handle_); }
    void set() { SetEvent(handle_); }
    bool wait(DWORD timeoutMs = 30000) { return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

// An export of a library as a function pointer of the given type.
template <class F>
F exportOf(HMODULE module, const char* name) {
    FARPROC found = GetProcAddress(module, name);
    F function;
    static_assert(sizeof function == sizeof found);
    std::memcpy(&function, &found, sizeof function);
    return function;
}

// The Windows path of a library the build wrote at a Unix path.
inline std::wstring libraryPath(const char* unixPath) {
    std::wstring path = L"Z:" + testsupport::widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The Windows path of the unload probe library.
inline std::wstring probePath() { return libraryPath(VELARIX_RUNTIME_PROBE_UNIX_PATH); }

}  // namespace rttest
