// The view-class registry: interface indexes, lookups by interface and key,
// the rebuild after the server stops, per-thread prototypes and the baselog
// records of the registry's life.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "metaTestHelpers.h"
#include "metaViewRegistry.h"
#include "testSupport.h"

namespace {

// Two interfaces of test views; which() tells the registered class.
class regProbeIfaceC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(regProbeIfaceC, metaObjectC)
    virtual int which() const { return 0; }
};

template <int Which>
class regProbeViewT : public regProbeIfaceC {
public:
    META_VIEW_CONSTRUCTORS(regProbeViewT, regProbeIfaceC)
    static mzComStringC typeKey() { return mzComStringC(Which == 4 ? "BETA" : "ALPHA"); }
    int which() const override { return Which; }
};

const char* const kIfaceA = "regProbeIfaceA";
const char* const kIfaceB = "regProbeIfaceB";

// "ALPHA" twice under A (the later, 2, wins), once under B (3); "BETA" under A.
metaViewRegistrationT<regProbeViewT<1>, regProbeIfaceC> registerAlpha1(kIfaceA);
metaViewRegistrationT<regProbeViewT<2>, regProbeIfaceC> registerAlpha2(kIfaceA);
metaViewRegistrationT<regProbeViewT<3>, regProbeIfaceC> registerAlphaB(kIfaceB);
metaViewRegistrationT<regProbeViewT<4>, regProbeIfaceC> registerBeta(kIfaceA);

metaObjectInterfaceHlpGlbC* registry() { return metaObjectInterfaceHlpGlbC::getInstance(); }

regProbeIfaceC* lookup(const char* iface, const char* key) {
    int index = registry()->getInterfaceIndex(iface);
    return dynamic_cast<regProbeIfaceC*>(registry()->findPrototype(index, mzComStringC(key)));
}

int whichOf(const char* iface, const char* key) {
    regProbeIfaceC* prototype = lookup(iface, key);
    return prototype ? prototype->which() : -1;
}

}  // namespace

TEST(MetaRegistry, OneNameGivesOneIndexAndANewNameTheNext) {
    int a = registry()->getInterfaceIndex(kIfaceA);
    EXPECT_EQ(registry()->getInterfaceIndex(kIfaceA), a);
    int count = registry()->interfaceCount();
    EXPECT_EQ(registry()->getInterfaceIndex("regProbeNeverUsedBefore"), count);
    EXPECT_EQ(registry()->getInterfaceIndex("regprobeneverusedbefore"), count + 1);  // names are case-sensitive

    int cached = -1;
    EXPECT_EQ(metaInterfaceIndex(cached, kIfaceB), registry()->getInterfaceIndex(kIfaceB));
    EXPECT_EQ(cached, registry()->getInterfaceIndex(kIfaceB));

    // Only indexes that were handed out take factories.
    metaHelperFactoryF factory = &metaObjectInterfaceHelperC<regProbeViewT<1>, regProbeIfaceC>::createHelper;
    EXPECT_FALSE(registry()->registerHelper(-1, factory));
    EXPECT_FALSE(registry()->registerHelper(registry()->interfaceCount(), factory));
    EXPECT_TRUE(registerAlpha1.registered());
}

TEST(MetaRegistry, LookupsByInterfaceAndExactKey) {
    struct caseS {
        const char* iface;
        const char* key;
        int which;  // -1: not found
    };
    const caseS cases[] = {
        {kIfaceA, "ALPHA", 2},  // the later of two factories for one key wins
        {kIfaceB, "ALPHA", 3},  // one key under two interfaces resolves per interface
        {kIfaceA, "BETA", 4},   {kIfaceB, "BETA", -1},
        {kIfaceA, "alpha", -1},  // a key differing in case is not found
        {kIfaceA, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.iface) + " " + c.key);
        EXPECT_EQ(whichOf(c.iface, c.key), c.which);
    }
    // A bad index finds nothing.
    EXPECT_EQ(registry()->findPrototype(-1, mzComStringC("ALPHA")), nullptr);
    EXPECT_EQ(registry()->findPrototype(100000, mzComStringC("ALPHA")), nullptr);
}

TEST(MetaRegistry, PrototypesAreNeverBoundAndTheNextLookupAfterTheServerStopsRebuilds) {
    regProbeIfaceC* before = lookup(kIfaceA, "ALPHA");
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->isValid());
    EXPECT_EQ(lookup(kIfaceA, "ALPHA"), before);  // one prototype per thread and class

    // The server starts and stops: the registry, an event of the module,
    // clears its maps on the way down.
    runServerInit();
    runServerDone();
    EXPECT_EQ(whichOf(kIfaceA, "ALPHA"), 2);
    EXPECT_EQ(whichOf(kIfaceB, "ALPHA"), 3);
    EXPECT_EQ(whichOf(kIfaceA, "BETA"), 4);
    EXPECT_EQ(whichOf(kIfaceA, "alpha"), -1);
}

TEST(MetaRegistry, TwoThreadsGetDifferentPrototypesForOneInterfaceAndKey) {
    regProbeIfaceC* here = lookup(kIfaceA, "ALPHA");
    regProbeIfaceC* there = nullptr;
    int thereWhich = 0;
    std::thread other([&] {
        there = lookup(kIfaceA, "ALPHA");
        thereWhich = there ? there->which() : -1;
    });
    other.join();
    ASSERT_NE(here, nullptr);
    EXPECT_NE(there, here);
    EXPECT_EQ(thereWhich, 2);
}

// The registry is made while the library loads, before any test can turn
// the baselog on; so this test runs itself once more in a child process
// with ENABLE_BASELOG set and reads what the child's start and end wrote.
TEST(MetaRegistry, BaselogRecordsTheRegistrysCreationAndDestruction) {
    if (GetEnvironmentVariableW(L"VELARIX_REGISTRY_BASELOG_CHILD", nullptr, 0) != 0) {
        EXPECT_EQ(whichOf(kIfaceA, "ALPHA"), 2);
        return;
    }
    std::wstring log = testsupport::scratchDir(L"meta-registry") + L"\\baselog.log";
    DeleteFileW(log.c_str());
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) +
                           L"\" --gtest_filter=MetaRegistry.BaselogRecordsTheRegistrysCreationAndDestruction";
    SetEnvironmentVariableW(L"ENABLE_BASELOG", log.c_str());
    SetEnvironmentVariableW(L"VELARIX_REGISTRY_BASELOG_CHILD", L"1");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"ENABLE_BASELOG", nullptr);
    SetEnvironmentVariableW(L"VELARIX_REGISTRY_BASELOG_CHILD", nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(exitCode, 0u);

    std::ifstream in(testsupport::narrow(log).c_str(), std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;  // the UTF-16LE file as 8-bit text
    for (size_t i = 0; i + 1 < raw.size(); i += 2) text += raw[i];
    for (const char* record : {"SINGLETON INSTANTIATED metaObjectInterfaceHlpGlbC",
                               "SINGLETON DESTROYING metaObjectInterfaceHlpGlbC",
                               "SINGLETON DESTROYED    metaObjectInterfaceHlpGlbC"}) {
        EXPECT_NE(text.find(record), std::string::npos) << record << "\n" << text;
    }
    EXPECT_NE(text.find("[      -5000]"), std::string::npos);
}
