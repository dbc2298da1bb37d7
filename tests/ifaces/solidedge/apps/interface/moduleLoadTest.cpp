// velarix.dll loaded and unloaded by a host: the core library is loaded
// while the library loads, the engine is not reached, and at unload the
// singletons go in their fixed order with nothing re-created after them.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace {

template <class F>
F coreExport(const char* name) {
    HMODULE core = GetModuleHandleW(L"TeskCore.dll");
    return core ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(core, name))) : nullptr;
}

int engineCallCount() {
    auto count = coreExport<int (*)()>("tcTestEngineCallCount");
    return count ? count() : -1;
}

int engineCounter(const char* which) {
    auto counter = coreExport<int (*)(const char*)>("tcTestEngineCounter");
    return counter ? counter(which) : -100;
}

// The baselog's lines (UTF-16 little-endian, no byte-order mark).
std::vector<std::string> baselogLines(const std::wstring& path) {
    std::ifstream in(testsupport::narrow(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]), high = static_cast<unsigned char>(bytes[i + 1]);
        const wchar_t c = static_cast<wchar_t>(low | (high << 8));
        if (c == L'\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c < 128 ? char(c) : '?');
        }
    }
    return lines;
}

struct singletonLineS {
    std::string event;  // INSTANTIATED, DESTROYING, DESTROYED
    int priority;
    std::string type;
};

// The singleton records of velarix.dll's singletons, in file order.
std::vector<singletonLineS> velarixSingletons(const std::vector<std::string>& lines) {
    std::vector<singletonLineS> out;
    for (const std::string& line : lines) {
        std::size_t at = line.find("] SINGLETON ");
        if (at == std::string::npos || line.find("velarix.dll]") == std::string::npos) continue;
        std::size_t open = line.rfind('[', at);
        singletonLineS s;
        s.priority = std::stoi(line.substr(open + 1, at - open - 1));
        char event[32] = {}, type[256] = {};
        std::sscanf(line.c_str() + at + 12, "%31s %255s", event, type);
        s.event = event;
        s.type = type;
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(ModuleLoad, LoadingLoadsTheCoreLibraryAndMakesNoEngineCall) {
    ASSERT_EQ(GetModuleHandleW(L"TeskCore.dll"), nullptr) << "the host must not load the core library itself";
    HMODULE module = LoadLibraryW(L"velarix.dll");
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    EXPECT_NE(GetModuleHandleW(L"TeskCore.dll"), nullptr);
    EXPECT_EQ(engineCallCount(), 0);
    EXPECT_EQ(engineCounter("attached"), 0);
    EXPECT_EQ(engineCounter("refs"), 0);
    FreeLibrary(module);
}

TEST(ModuleLoad, UnloadWithoutEngineStartDestroysSingletonsInOrder) {
    const std::wstring path = testsupport::scratchDir(L"module-load") + L"\\baselog.txt";
    DeleteFileW(path.c_str());
    ASSERT_TRUE(SetEnvironmentVariableW(L"ENABLE_BASELOG", path.c_str()));
    HMODULE module = LoadLibraryW(L"velarix.dll");
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const std::size_t atLoad = velarixSingletons(baselogLines(path)).size();
    EXPECT_TRUE(FreeLibrary(module));
    SetEnvironmentVariableW(L"ENABLE_BASELOG", nullptr);

    EXPECT_EQ(engineCallCount(), 0) << "no serverDone reaches the engine";
    const std::vector<singletonLineS> records = velarixSingletons(baselogLines(path));
    ASSERT_GT(records.size(), atLoad);

    // Nothing is created at unload: every singleton was made at load, and
    // no object destroyed after the unload runner brings one back.
    std::vector<std::string> made, destroyed;
    std::vector<int> destroyOrder;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].event == "INSTANTIATED") {
            EXPECT_LT(i, atLoad) << records[i].type << " created at unload";
            made.push_back(records[i].type);
        } else if (records[i].event == "DESTROYED") {
            destroyed.push_back(records[i].type);
        } else {
            destroyOrder.push_back(records[i].priority);
        }
    }
    std::sort(made.begin(), made.end());
    std::vector<std::string> destroyedSorted = destroyed;
    std::sort(destroyedSorted.begin(), destroyedSorted.end());
    EXPECT_EQ(made, destroyedSorted) << "every singleton is destroyed once";

    // By descending priority; the load already made the view registry, the
    // core library's loader, the start-up variable tables and the slot
    // manager, which goes last.
    EXPECT_TRUE(std::is_sorted(destroyOrder.rbegin(), destroyOrder.rend()));
    for (int priority : {-5000, -100000, -1000001, INT_MIN})
        EXPECT_NE(std::find(destroyOrder.begin(), destroyOrder.end(), priority), destroyOrder.end()) << priority;
    ASSERT_FALSE(destroyed.empty());
    EXPECT_EQ(destroyed.back(), "mzTlsGlobal");
}

// Without a core library the first service-backed value raises the fatal
// start-up message while the system's loader lock is held. It is not shown
// there (a window could hang the host); the first entry point called later
// shows it, once.
TEST(ModuleLoad, FatalMessageOfTheLoadIsShownByTheFirstEntryPoint) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARVENN_NOSTARTENV", L"1"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARVENN", testsupport::scratchDir(L"module-load-nocore").c_str()));
    testsupport::messageBoxCatcherC boxes;
    HMODULE module = LoadLibraryW(L"velarix.dll");
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    EXPECT_EQ(GetModuleHandleW(L"TeskCore.dll"), nullptr);
    EXPECT_TRUE(boxes.boxes().empty()) << "a message box was opened inside the library's attach";

    auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    void* factory = nullptr;
    for (int call = 0; call < 2; ++call) getClassObject(CLSID_NULL, IID_IClassFactory, &factory);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Fatal TESK Startup Error");
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Error Load Service:", 0), 0u) << boxes.boxes()[0].text;
    FreeLibrary(module);
}
