// Threading tests: threads released together, and bounds on every wait. A
// case that deadlocks must fail, not hang: when a bound passes, the failure
// is written where the test run reads it and the test program ends at once
// (its threads may still hold what the case would destroy on its way out).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace racetest {

// Writes the failure and ends the test program.
[[noreturn]] inline void failAndEnd(const std::string& what) {
    std::fprintf(stdout, "\n[  FAILED  ] %s\n", what.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) Sleep(1000);
}

// Fails the test program unless it is destroyed within the bound.
class watchdogC {
public:
    explicit watchdogC(std::string what, DWORD boundMs = 60000)
        : what_(std::move(what)), bound_(boundMs), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = CreateThread(nullptr, 0, &watch, this, 0, nullptr);
    }
    ~watchdogC() {
        SetEvent(done_);
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
        CloseHandle(done_);
    }
    watchdogC(const watchdogC&) = delete;
    watchdogC& operator=(const watchdogC&) = delete;

private:
    static DWORD WINAPI watch(LPVOID self) {
        auto* dog = static_cast<watchdogC*>(self);
        if (WaitForSingleObject(dog->done_, dog->bound_) != WAIT_OBJECT_0)
            failAndEnd("watchdog: " + dog->what_ + " did not end within " + std::to_string(dog->bound_) + " ms");
        return 0;
    }
    std::string what_;
    DWORD bound_;
    HANDLE done_;
    HANDLE thread_ = nullptr;
};

// Runs body(i) for i = 0 .. count-1, each on a thread of its own; the
// threads start their bodies together (all are running before any begins).
// Returns once every body has returned; when that takes longer than the
// bound, the test program fails and ends.
inline void runTogether(int count, const std::function<void(int)>& body, DWORD boundMs = 30000,
                        const char* what = "threads released together") {
    struct sharedS {
        const std::function<void(int)>* body;
        std::atomic<int> arrived{0};
        int count;
    } shared{&body, {}, count};
    struct argS {
        sharedS* shared;
        int index;
    };
    std::vector<argS> args(static_cast<size_t>(count));
    std::vector<HANDLE> threads;
    for (int i = 0; i < count; ++i) {
        args[size_t(i)] = {&shared, i};
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* arg = static_cast<argS*>(p);
                sharedS* s = arg->shared;
                s->arrived.fetch_add(1);
                while (s->arrived.load() < s->count) SwitchToThread();
                (*s->body)(arg->index);
                return 0;
            },
            &args[size_t(i)], 0, nullptr);
        if (!thread) failAndEnd(std::string(what) + ": a thread could not be started");
        threads.push_back(thread);
    }
    if (WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, boundMs) != WAIT_OBJECT_0)
        failAndEnd(std::string(what) + ": not all threads ended within " + std::to_string(boundMs) + " ms");
    for (HANDLE thread : threads) CloseHandle(thread);
}

}  // namespace racetest
