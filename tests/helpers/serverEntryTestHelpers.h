// The server entry points of an add-in library (DllGetClassObject, the class
// factory's CreateInstance, DllRegisterServer, DllUnregisterServer,
// DllInstall) with an allocation inside them failing, checked the same way
// for both libraries; and the loader's records, read from the debugger
// output the process writes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failingAllocator.h"

namespace serverentrytest {

// The lines the process writes to the debugger output while it lives (seen
// by a first vectored exception handler, as a debugger sees them).
class debugOutputC {
public:
    debugOutputC() {
        current() = this;
        handler_ = AddVectoredExceptionHandler(1, &debugOutputC::seen);
    }
    ~debugOutputC() {
        RemoveVectoredExceptionHandler(handler_);
        current() = nullptr;
    }
    debugOutputC(const debugOutputC&) = delete;
    debugOutputC& operator=(const debugOutputC&) = delete;

    // The lines written since the last clear, without their line ends.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t from = 0;
        while (from < text_.size()) {
            size_t end = text_.find('\n', from);
            if (end == std::string::npos) end = text_.size();
            out.push_back(text_.substr(from, end - from));
            from = end + 1;
        }
        return out;
    }
    void clear() { text_.clear(); }

private:
    static debugOutputC*& current() {
        static debugOutputC* capture = nullptr;
        return capture;
    }
    static LONG CALLBACK seen(EXCEPTION_POINTERS* exception) {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        debugOutputC* capture = current();
        if (capture && record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 &&
            record->ExceptionInformation[1])
            capture->text_ += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        return EXCEPTION_CONTINUE_SEARCH;
    }

    PVOID handler_ = nullptr;
    std::string text_;
};

// One library's server entries and its error records.
struct libraryS {
    const char* name;
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**);
    CLSID classId;
    IID objectInterface;  // what the class factory is asked for
    HRESULT (*registerServer)();
    HRESULT (*unregisterServer)();
    HRESULT (*install)(BOOL, const wchar_t*);
    // The library's error records since the last clear, and the clear.
    std::function<std::vector<std::string>()> records;
    std::function<void()> clearRecords;
    // The record of a failure that ended the entry.
    std::function<std::string(const std::string& entry)> recordOf;
};

// Each entry, with each allocation of the class object's and the add-in
// object's making failing in turn: nothing leaves it, a failure hands out no
// object, a failure the guard caught leaves one record naming the entry;
// without the failure the class object and the add-in object are made. The
// registration's bodies break off at their first allocation, before they
// write anything: each answers a failure and leaves a record. DllInstall
// runs per user; the caller puts the library's per-user mark back.
inline void checkEntriesWithFailingAllocations(const libraryS& library) {
    SCOPED_TRACE(library.name);
    // What a call that failed an allocation answered, checked against the
    // object it handed out and the records it left.
    auto checkFailed = [&](const char* entry, int n, HRESULT hr, IUnknown* handedOut) {
        const std::string where = std::string(entry) + ", allocation " + std::to_string(n) + " failing";
        if (SUCCEEDED(hr)) {
            EXPECT_NE(handedOut, nullptr) << where;
            return;
        }
        EXPECT_EQ(handedOut, nullptr) << where;
        const std::vector<std::string> records = library.records();
        if (hr == E_FAIL)
            EXPECT_EQ(records, std::vector<std::string>{library.recordOf(entry)}) << where;
        else
            EXPECT_TRUE(records.empty()) << where << ": a failure answered without an exception";
    };

    IClassFactory* factory = nullptr;
    HRESULT hr = S_OK;
    library.clearRecords();
    int failed = failingalloc::sweep(
        [&] {
            factory = reinterpret_cast<IClassFactory*>(&factory);  // a mark the entry must overwrite
            EXPECT_NO_THROW(hr = library.getClassObject(library.classId, IID_IClassFactory,
                                                        reinterpret_cast<void**>(&factory)));
        },
        [&](int n) {
            checkFailed("DllGetClassObject", n, hr, factory);
            if (SUCCEEDED(hr) && factory) factory->Release();
            library.clearRecords();
        });
    EXPECT_GT(failed, 0) << "DllGetClassObject allocates nothing";
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(factory, nullptr);

    IUnknown* made = nullptr;
    failed = failingalloc::sweep(
        [&] {
            made = reinterpret_cast<IUnknown*>(&made);
            EXPECT_NO_THROW(hr = factory->CreateInstance(nullptr, library.objectInterface, reinterpret_cast<void**>(&made)));
        },
        [&](int n) {
            checkFailed("CreateInstance", n, hr, made);
            if (SUCCEEDED(hr) && made) made->Release();
            library.clearRecords();
        });
    EXPECT_GT(failed, 0) << "CreateInstance allocates nothing";
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Release(), 0u);
    factory->Release();

    // The registration's bodies break off at their first allocation, before
    // they write anything.
    struct registrationS {
        const char* entry;
        std::function<HRESULT()> call;
    };
    const registrationS registrations[] = {
        {"DllRegisterServer", library.registerServer},
        {"DllUnregisterServer", library.unregisterServer},
        {"DllInstall", [&] { return library.install(TRUE, L"user"); }},
    };
    for (const registrationS& r : registrations) {
        library.clearRecords();
        bool fired = false;
        {
            failingalloc::failureC failure;
            EXPECT_NO_THROW(hr = r.call()) << r.entry;
            fired = failure.fired();
        }
        EXPECT_TRUE(fired) << r.entry << " allocates nothing";
        EXPECT_TRUE(FAILED(hr)) << r.entry;
        // DllInstall's registration is an entry of its own, which records.
        if (hr == E_FAIL) EXPECT_FALSE(library.records().empty()) << r.entry << " left no record";
    }
}

}  // namespace serverentrytest
