// The server entry points of an add-in library (DllGetClassObject, the class
// factory's CreateInstance, DllRegisterServer, DllUnregisterServer,
// DllInstall) with an allocation inside them failing, checked the same way
// for both libraries; and the loader's records, read from the debugger
// output the process writes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failingAllocator.h"
#include "registryTestHelpers.h"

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
    // The keys the library's registration writes or takes away besides the
    // class's own (CLSID\{class id}) and the add-in category's: below the
    // classes (Software\Classes) of the machine and of the user, and below
    // HKEY_CURRENT_USER.
    std::vector<std::wstring> classesKeys;
    std::vector<std::wstring> userKeys;
    // The count of strings the catalog's core library has made, for a
    // library that links it (null otherwise): a registration makes none.
    int (*coreStringsMade)() = nullptr;
};

namespace detail {

const wchar_t kClassesRoot[] = L"Software\\Classes\\";
const wchar_t kAddInCategory[] = L"{26B1D2D1-2B03-11D2-B589-080036E8B802}";

inline std::wstring classKeyOf(const CLSID& classId) {
    wchar_t text[40] = {0};
    StringFromGUID2(classId, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

// A registry key whose subtree the registration entries may change.
struct watchedKeyS {
    HKEY root;
    std::wstring path;
    enum kindE { addInClass, addInCategory, other } kind;
    // The user's class key, which an undone installation takes away; the
    // user's category key stays, since the registration did not make it.
    bool undoneByInstall() const { return root == HKEY_CURRENT_USER && kind == addInClass; }
};

// Every key of the library's registration, of the machine and of the user.
inline std::vector<watchedKeyS> watchedKeys(const libraryS& library) {
    std::vector<std::pair<std::wstring, watchedKeyS::kindE>> classes = {
        {classKeyOf(library.classId), watchedKeyS::addInClass},
        {std::wstring(L"Component Categories\\") + kAddInCategory, watchedKeyS::addInCategory}};
    for (const std::wstring& key : library.classesKeys) classes.push_back({key, watchedKeyS::other});
    std::vector<watchedKeyS> keys;
    for (const auto& key : classes)
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) keys.push_back({root, kClassesRoot + key.first, key.second});
    for (const std::wstring& key : library.userKeys) keys.push_back({HKEY_CURRENT_USER, key, watchedKeyS::other});
    return keys;
}

inline void plant(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS)
        << testsupport::narrow(path);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// What the keys hold now, one dump each ("" for a key that is not there).
inline std::vector<std::wstring> holdings(const std::vector<watchedKeyS>& keys) {
    std::vector<std::wstring> now;
    for (const watchedKeyS& key : keys) now.push_back(registrytest::dump(key.root, key.path));
    return now;
}

// The key itself, or its first parent that is not there: what a guard
// takes away so that the planting leaves no parent behind.
inline std::wstring outermostMissing(HKEY root, const std::wstring& path) {
    for (size_t end = path.find(L'\\'); end != std::wstring::npos; end = path.find(L'\\', end + 1))
        if (!registrytest::exists(root, path.substr(0, end))) return path.substr(0, end);
    return path;
}

// The keys taken away for the life of the guard and a registration of the
// class planted in their place, for the machine and for the user: every key
// holds a value of its own, the class key its "AutoConnect" and its mark of
// the add-in category, as a registration leaves them. A body that takes a
// key away changes what it holds as much as one that writes. At the end the
// keys (and the parents the planting made) are put back as they were.
class plantedRegistrationC {
public:
    explicit plantedRegistrationC(const std::vector<watchedKeyS>& keys) {
        std::vector<std::wstring> machine, user;
        for (const watchedKeyS& key : keys)
            (key.root == HKEY_LOCAL_MACHINE ? machine : user).push_back(outermostMissing(key.root, key.path));
        machine_ = std::make_unique<registrytest::keysAwayC>(HKEY_LOCAL_MACHINE, machine);
        user_ = std::make_unique<registrytest::keysAwayC>(HKEY_CURRENT_USER, user);
        for (const watchedKeyS& key : keys) {
            if (key.kind == watchedKeyS::addInClass) {
                plant(key.root, key.path, L"AutoConnect", 1);
                plant(key.root, key.path + L"\\Implemented Categories\\" + kAddInCategory, L"planted", 1);
            } else {
                plant(key.root, key.path, L"planted", 1);
            }
        }
    }

private:
    std::unique_ptr<registrytest::keysAwayC> machine_, user_;
};

}  // namespace detail

// Each entry, with each allocation of the class object's and the add-in
// object's making failing in turn: nothing leaves it, a failure hands out no
// object, a failure the guard caught leaves one record naming the entry;
// without the failure the class object and the add-in object are made. The
// registration's bodies break off at their first allocation, before they
// write anything: each answers a failure and leaves one record, and the
// registry holds what it held, but for the installation's undo of the
// failed registration. DllInstall runs per user; the caller puts the
// library's per-user mark back.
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
    // they write anything, with a registration of the class in the registry
    // for the machine and for the user. The installation's registration is
    // an entry of its own, which records; the installation answers its
    // failure and takes back the user's registration: the class, but not
    // the category, which was there before (the module's own keys are left
    // to its script, which the test program lacks).
    struct registrationS {
        const char* entry;
        std::function<HRESULT()> call;
        const char* recorded;  // the entry its one record names
        bool undone;           // the user's class key is taken away
    };
    const registrationS registrations[] = {
        {"DllRegisterServer", library.registerServer, "DllRegisterServer", false},
        {"DllUnregisterServer", library.unregisterServer, "DllUnregisterServer", false},
        {"DllInstall", [&] { return library.install(TRUE, L"user"); }, "DllRegisterServer", true},
    };
    const std::vector<detail::watchedKeyS> keys = detail::watchedKeys(library);
    for (const registrationS& r : registrations) {
        SCOPED_TRACE(r.entry);
        detail::plantedRegistrationC planted(keys);
        const std::vector<std::wstring> before = detail::holdings(keys);
        library.clearRecords();
        bool fired = false;
        const int stringsBefore = library.coreStringsMade ? library.coreStringsMade() : 0;
        {
            failingalloc::failureC failure;
            EXPECT_NO_THROW(hr = r.call());
            fired = failure.fired();
        }
        EXPECT_TRUE(fired) << "it allocates nothing";
        if (library.coreStringsMade)
            EXPECT_EQ(library.coreStringsMade(), stringsBefore) << "the registration reached the catalog";
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(library.records(), std::vector<std::string>{library.recordOf(r.recorded)});
        const std::vector<std::wstring> after = detail::holdings(keys);
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_FALSE(before[i].empty()) << testsupport::narrow(keys[i].path) << " was not planted";
            const std::wstring expected = r.undone && keys[i].undoneByInstall() ? L"" : before[i];
            EXPECT_EQ(testsupport::narrow(after[i]), testsupport::narrow(expected))
                << (keys[i].root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCU\\") << testsupport::narrow(keys[i].path);
        }
    }
}

}  // namespace serverentrytest
