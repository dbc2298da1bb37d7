// Start information and proxy descriptions: the names and arguments the
// wrappers send, their lists, the converters, the stubs' argument kinds and
// list answers, and the threads calls by name run on.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineCalls.h"
#include "mzComEngine.h"
#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Checks start-information and proxy-description proxies from both sides: wrappers over catalog
// script objects, and native objects called by name. The wrapper tests compare the names and
// argument kinds in each script's call log. They also check how list answers convert element by
// element: objects become proxies, strings are kept, other values become empty strings or null
// entries, and non-lists throw. The converter test checks which pointers and interface ids a proxy
// accepts, in any letter case. The last test records the thread each call runs on, and uses the
// marshaller's "carried" count to tell marshalled calls from direct ones.
typedef std::vector<std::string> linesT;

// The catalog's script start information and proxy description. The
// proxy description's string lists answer what a test put in "answer".
const wchar_t* const kInfoScript =
    L"Class StartInfo\n"
    L"  Public Function GetProxyName()\n"
    L"    GetProxyName = \"first\"\n"
    L"  End Function\n"
    L"  Public Function GetconfigurationName()\n"
    L"    GetconfigurationName = \"default\"\n"
    L"  End Function\n"
    L"  Public Function SetConfigurationName(name)\n"
    L"    SetConfigurationName = 1\n"
    L"  End Function\n"
    L"  Public Function SetRequestLevel(level)\n"
    L"    SetRequestLevel = 1\n"
    L"  End Function\n"
    L"  Public Function GetEnhancedProperties()\n"
    L"    GetEnhancedProperties = Empty\n"
    L"  End Function\n"
    L"  Public Function SetEnhancedProperties(properties)\n"
    L"    SetEnhancedProperties = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class ProxyInfo\n"
    L"  Public answer\n"
    L"  Public Function GetStartConfigurations()\n"
    L"    GetStartConfigurations = Array(New StartInfo, \"x\", Nothing)\n"
    L"  End Function\n"
    L"  Public Function GetProxyPackages()\n"
    L"    GetProxyPackages = answer\n"
    L"  End Function\n"
    L"  Public Function GetExtensions()\n"
    L"    GetExtensions = answer\n"
    L"  End Function\n"
    L"  Public Function GetExportFormats()\n"
    L"    GetExportFormats = answer\n"
    L"  End Function\n"
    L"  Public Function GetImportFormats()\n"
    L"    GetImportFormats = answer\n"
    L"  End Function\n"
    L"  Public Function GetProxyPackage(index)\n"
    L"    GetProxyPackage = \"ext\"\n"
    L"  End Function\n"
    L"  Public Function GetExtension(index)\n"
    L"    GetExtension = \"ext\"\n"
    L"  End Function\n"
    L"  Public Function GetExportFormat(index)\n"
    L"    GetExportFormat = \"ext\"\n"
    L"  End Function\n"
    L"  Public Function GetImportFormat(index)\n"
    L"    GetImportFormat = \"ext\"\n"
    L"  End Function\n"
    L"End Class\n";

// A script object with no members, used wherever an object argument or a wrapped dispatch of no
// particular kind is needed.
mzComPtrT<mzIDispatch> plainScriptObject() { return scriptObject(L"Class Plain\nEnd Class\n", L"New Plain"); }

// Each wrapper operation must reach the script under the exact name the catalog declares, and with
// the argument kinds the log shows.
TEST(StartInfoWrapper, OperationsSendTheNamesAndArgumentKindsTheScriptsAnswer) {
    mzComPtrT<mzIDispatch> script = scriptObject(kInfoScript, L"New StartInfo");
    ProxyPtrT<cadStartInfoC> info = proxyFromDispatch<cadStartInfoC>(mzIDispatchC(script));
    ASSERT_TRUE(info);
    mzComPtrT<mzIDispatch> properties = plainScriptObject();
    // GetConfigurationName reaches the script as GetconfigurationName, which is the spelling the
    // catalog declares and the log records.
    EXPECT_EQ(info->GetConfigurationName().toStdString(), "default");
    EXPECT_EQ(info->SetConfigurationName(mzComStringC("other")), 1);
    EXPECT_EQ(info->SetRequestLevel(3), 1);
    EXPECT_FALSE(info->GetEnhancedProperties());  // an empty answer: no object, no failure
    // An object argument goes by its identity, and the log shows it as that object's tag.
    EXPECT_EQ(info->SetEnhancedProperties(mzIDispatchC(properties)), 1);
    EXPECT_EQ(scriptCalls(script),
              (linesT{"GetconfigurationName/1()", "SetConfigurationName/1(string:other)", "SetRequestLevel/1(int:3)",
                      "GetEnhancedProperties/1()", "SetEnhancedProperties/1(" + objectTag(properties.get()) + ")"}));
}

// The native SetEnhancedProperties takes only an object. A string fails with a type mismatch
// before the stub records anything, whether it is called from C++ or from a script.
TEST(StartInfoByName, TheStubsTakeTheirArgumentKinds) {
    auto* info = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(info);
    byNameS text = callByName(held.get(), "SetEnhancedProperties", listOf({mzComVariantC("not an object")}));
    EXPECT_NE(text.rc, 0u);
    EXPECT_NE(text.description().find("type mismatch on parameter 1"), std::string::npos) << text.description();
    EXPECT_TRUE(info->calls.empty());
    byNameS object = callByName(held.get(), "SetEnhancedProperties", listOf({mzComVariantC(plainScriptObject())}));
    EXPECT_EQ(object.rc, 0u) << object.description();
    // The stub logs the call without its argument, so only the count and the name are compared.
    EXPECT_EQ(info->calls, (linesT{"SetEnhancedProperties()"}));

    // A script calls the native object: a string is refused, the script
    // object itself taken.
    mzComPtrT<mzIDispatch> script = scriptObject(
        L"Class Caller\n"
        L"  Public Function WithText(info)\n"
        L"    On Error Resume Next\n"
        L"    info.SetEnhancedProperties \"not an object\"\n"
        L"    WithText = Err.Description\n"
        L"  End Function\n"
        L"  Public Function WithSelf(info)\n"
        L"    WithSelf = info.SetEnhancedProperties(Me)\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Caller");
    // Cleared so the calls the script makes below are checked on their own.
    info->calls.clear();
    // WithText traps the error itself with On Error Resume Next. The by-name call therefore
    // succeeds, and its result is the error description.
    byNameS refused = callByName(script.get(), "WithText", listOf({mzComVariantC(held)}));
    ASSERT_EQ(refused.rc, 0u) << refused.description();
    EXPECT_NE(describe(refused.result).find("type mismatch on parameter 1"), std::string::npos)
        << describe(refused.result);
    EXPECT_TRUE(info->calls.empty());
    // Me passes the Caller script object, which the stub accepts, and the stub's answer 1 comes
    // back through the script.
    byNameS taken = callByName(script.get(), "WithSelf", listOf({mzComVariantC(held)}));
    ASSERT_EQ(taken.rc, 0u) << taken.description();
    EXPECT_EQ(describe(taken.result), "int:1");
    EXPECT_EQ(info->calls, (linesT{"SetEnhancedProperties()"}));
}

// Null and empty variants give no proxy. A held native start info converts to the same native
// object, not to a new wrapper.
TEST(StartInfoConverters, NullNativeAndWrappedCases) {
    EXPECT_FALSE(proxyFromVariant<cadStartInfoC>(mzComVariantC(static_cast<mzIUnknown*>(nullptr))));
    EXPECT_FALSE(proxyFromVariant<cadStartInfoC>(mzComVariantC()));
    auto* native = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    EXPECT_EQ(proxyFromVariant<cadStartInfoC>(mzComVariantC(held)).get(), native);
    // A pointer of the other class set from the native start information.
    ProxyPtrT<cadProxyInfoC> proxyInfo(held);
    EXPECT_FALSE(proxyInfo);
    proxyInfo.queryFrom(held);
    EXPECT_FALSE(proxyInfo);

    ProxyPtrT<cadProxyInfoC> wrapper = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(plainScriptObject()));
    ASSERT_TRUE(wrapper);
    // The interface id matches in any letter case. Each answer has the wrapper's own identity,
    // while the start-info id is refused.
    for (const char* id : {"cadProxyInfoC", "CADPROXYINFOC", "cadproxyinfoc"}) {
        SCOPED_TRACE(id);
        mzComPtrT<mzIUnknown> answer;
        EXPECT_EQ(wrapper->QueryInterface(mzIIDS(id), answer.cell()), 0u);
        EXPECT_EQ(identityOf(answer.get()), identityOf(static_cast<mzIDispatch*>(wrapper.get())));
    }
    mzComPtrT<mzIUnknown> none;
    EXPECT_NE(wrapper->QueryInterface(mzIIDS("cadStartInfoC"), none.cell()), 0u);
}

// The start-configurations answer is Array(New StartInfo, "x", Nothing). It gives a working proxy
// for the object and null entries for both the string and Nothing.
TEST(ProxyInfoWrapper, ListsAreConvertedElementByElement) {
    mzComPtrT<mzIDispatch> script = scriptObject(kInfoScript, L"New ProxyInfo");
    ProxyPtrT<cadProxyInfoC> info = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(script));
    ASSERT_TRUE(info);
    startInfoListT configurations = info->GetStartConfigurations();
    ASSERT_EQ(configurations.size(), 3u);
    ASSERT_TRUE(configurations[0]);
    EXPECT_EQ(configurations[0]->GetProxyName().toStdString(), "first");
    EXPECT_FALSE(configurations[1]);
    EXPECT_FALSE(configurations[2]);

    // Writes the script's public variable answer, which every list operation below returns,
    // through a by-name call that must succeed.
    auto answer = [&](const mzComVariantC& value) {
        ASSERT_EQ(callByName(script.get(), "answer", listOf({value}), 4).rc, 0u);
    };
    struct listCaseS {
        const char* name;
        stringListT (cadProxyInfoC::*operation)();
    };
    const listCaseS lists[] = {
        {"GetProxyPackages", &cadProxyInfoC::GetProxyPackages},
        {"GetExtensions", &cadProxyInfoC::GetExtensions},
        {"GetExportFormats", &cadProxyInfoC::GetExportFormats},
        {"GetImportFormats", &cadProxyInfoC::GetImportFormats},
    };
    // For each list operation, a mixed list keeps "a" and gives an empty string for 2.0. An empty
    // list gives no strings, and a plain 7 throws an error that names that operation.
    for (const listCaseS& c : lists) {
        SCOPED_TRACE(c.name);
        answer(mzComVariantC(listOf({mzComVariantC("a"), mzComVariantC(2.0)})));
        // Calls the operation through the member pointer, so one loop body serves all four list
        // operations.
        stringListT strings = (info.get()->*c.operation)();
        ASSERT_EQ(strings.size(), 2u);
        EXPECT_EQ(strings[0].toStdString(), "a");
        EXPECT_EQ(strings[1].toStdString(), "");
        answer(mzComVariantC(listOf({})));
        EXPECT_EQ((info.get()->*c.operation)().size(), 0u);
        answer(mzComVariantC(7));
        EXPECT_EQ(thrownBy([&] { (info.get()->*c.operation)(); }).description,
                  std::string("Error convert return value in method '") + c.name + "'");
    }

    struct indexCaseS {
        const char* name;
        mzComStringC (cadProxyInfoC::*operation)(int);
    };
    const indexCaseS indexed[] = {
        {"GetProxyPackage", &cadProxyInfoC::GetProxyPackage},
        {"GetExtension", &cadProxyInfoC::GetExtension},
        {"GetExportFormat", &cadProxyInfoC::GetExportFormat},
        {"GetImportFormat", &cadProxyInfoC::GetImportFormat},
    };
    // Each indexed operation sends its index as an int, and gets the string answer back unchanged.
    for (const indexCaseS& c : indexed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((info.get()->*c.operation)(2).toStdString(), "ext");
        EXPECT_EQ(scriptCalls(script).back(), std::string(c.name) + "/1(int:2)");
    }
}

// A native proxy info answers its list by name as a variant array. The held start info goes as its
// object and each null entry as "empty".
TEST(ProxyInfoByName, TheListStubAnswersObjectsAndEmptyValues) {
    auto* info = new nativeProxyInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(info);
    auto* start = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> heldStart = holdAsDispatch(start);
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>(start));
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>());
    info->configurations.pushBack(ProxyPtrT<cadStartInfoC>());
    byNameS listed = callByName(held.get(), "GetStartConfigurations");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC list;
    ASSERT_EQ(listed.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{objectTag(heldStart.get()), "empty", "empty"}));
    // GetDefaultStartConfiguration answers an empty value, not a failure.
    byNameS none = callByName(held.get(), "GetDefaultStartConfiguration");
    ASSERT_EQ(none.rc, 0u);
    EXPECT_TRUE(none.result.isEmpty());
}

// The script object of a call that arrives from another thread: answers
// "GetCadName" with "cad" and notes the threads it was called on.
class threadScriptC : public defMZCOMWrapperNewT<threadScriptC, mzIDispatch> {
public:
    // Stores the raw object in *out so the test can read threads() later, while the returned
    // pointer holds the reference.
    static mzComPtrT<mzIDispatch> make(threadScriptC** out) {
        *out = new threadScriptC;
        return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(*out));
    }
    // Copies under the lock, since invokeByName may append to the list from another thread at the
    // same time.
    std::vector<DWORD> threads() {
        std::lock_guard<std::mutex> hold(lock_);
        return threads_;
    }
    // Records the calling thread for every name before it checks the name. Any name other than
    // GetCadName answers 1 and leaves result unset.
    unsigned invokeByName(const mzComStringC& name, unsigned, const mzComVariantArrayC&, mzComVariantC& result,
                          mzComPtrT<mzIException>&) override {
        std::lock_guard<std::mutex> hold(lock_);
        threads_.push_back(GetCurrentThreadId());
        if (name.toStdString() != "GetCadName") return 1;
        result = mzComVariantC("cad");
        return 0;
    }

private:
    // The constructor and destructor are private and open only to the wrapper template, so objects
    // come from make and live by reference count.
    friend class defMZCOMWrapperNewT<threadScriptC, mzIDispatch>;
    threadScriptC() = default;
    ~threadScriptC() override = default;
    std::mutex lock_;
    std::vector<DWORD> threads_;
};

// A native proxy info called by name from a worker runs on the thread that made it, and the
// marshaller's carried count rises by one. A native start info runs on the worker with nothing
// carried. A wrapper forwards its call to the script on the worker, again with nothing carried.
TEST(InfoThreads, ANativeProxyInfoKeepsItsThreadStartInfosAndWrappersRunWhereCalled) {
    const DWORD self = GetCurrentThreadId();

    auto* proxyInfo = new nativeProxyInfoC;
    mzComPtrT<mzIDispatch> heldProxyInfo = holdAsDispatch(proxyInfo);
    // Reads the marshaller's carried count before the call, so the change it causes can be
    // compared.
    int carried = marshallerRecord("carried");
    byNameS marshalled;
    runOnWorker([&] { marshalled = callByName(heldProxyInfo.get(), "GetProxyName"); });
    EXPECT_EQ(marshalled.rc, 0u) << marshalled.description();
    // The call ran on the test's own thread even though the worker made it.
    EXPECT_EQ(proxyInfo->lastThread, self);
    EXPECT_EQ(marshallerRecord("carried"), carried + 1);

    auto* startInfo = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> heldStartInfo = holdAsDispatch(startInfo);
    carried = marshallerRecord("carried");
    byNameS direct;
    // runOnWorker returns the id of the worker thread it ran on, so it can be compared with the
    // thread the call recorded.
    DWORD worker = runOnWorker([&] { direct = callByName(heldStartInfo.get(), "GetProxyName"); });
    EXPECT_EQ(direct.rc, 0u) << direct.description();
    EXPECT_EQ(startInfo->lastThread, worker);
    EXPECT_EQ(marshallerRecord("carried"), carried);

    threadScriptC* script = nullptr;
    ProxyPtrT<cadProxyInfoC> wrapper = proxyFromDispatch<cadProxyInfoC>(mzIDispatchC(threadScriptC::make(&script)));
    // Holds the wrapper as a dispatch so it can be called by name, like the native objects above.
    mzComPtrT<mzIDispatch> heldWrapper(static_cast<mzIDispatch*>(wrapper.get()));
    byNameS forwarded;
    worker = runOnWorker([&] { forwarded = callByName(heldWrapper.get(), "GetCadName"); });
    EXPECT_EQ(forwarded.rc, 0u) << forwarded.description();
    EXPECT_EQ(describe(forwarded.result), "string:cad");
    // The script saw exactly one call, on the worker thread, so the wrapper did not move it to
    // another thread.
    EXPECT_EQ(script->threads(), (std::vector<DWORD>{worker}));
    EXPECT_EQ(marshallerRecord("carried"), carried);
}

}  // namespace
