// The CAD application scripting object called by name, its message part
// and its records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadApplicationProxy.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"
#include "serviceTestHelpers.h"

using namespace enginetest;
using namespace servicetest;

namespace {

typedef std::vector<std::string> linesT;

// What a call by name gave: its code and the result's text ("object" /
// "no object" for object values).
struct answerS {
    // The status invokeByName returned. The table expects 0 for a call that went through, and a
    // refused call is checked for a non-zero value.
    unsigned code;
    std::string result;
};

// Runs one call by name and reduces its result to text for table comparison. An object result
// reads "object" only when getObject answers 0 and yields a non-null pointer, and "no object"
// otherwise. Any other value goes through asString, so the methods that return an int read as "0".
answerS callByName(const mzIDispatchC& target, const char* name, unsigned flags, const mzComVariantArrayC& arguments) {
    mzComVariantC result;
    unsigned code = target.invokeByName(mzComStringC(name), flags, arguments, result);
    if (result.isObject()) {
        mzComPtrT<mzIUnknown> object;
        return {code, result.getObject(&object) == 0 && object ? "object" : "no object"};
    }
    return {code, result.asString().toStdString()};
}

}  // namespace

TEST(CadApplicationProxy, ScriptsReachItsMembersByName) {
    // Starting the connection has to succeed before the factory is asked for the proxy class.
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("cadApplicationProxyC")));
    testApplicationC* app = nullptr;
    // newApplication also hands back the test's application object in app, so its command-line
    // counter can be read after the table.
    mzIDispatchC dispatch(newApplication(&app));

    struct caseS {
        const char* name;
        unsigned flags;
        mzComVariantArrayC arguments;
        unsigned code;
        std::string result;
    };
    // Flag 1 is used for the method calls and 2 for the name and version reads, the same kinds the
    // stubs report in the last test. GetObject and CreateObject each get one name that resolves
    // and one that does not.
    const caseS cases[] = {
        {"OnApplicationInitialized", 1, mzComVariantArrayC(), 0, "0"},
        {"OnGuiInitialized", 1, mzComVariantArrayC(), 0, "0"},
        {"OnScriptingInitialized", 1, mzComVariantArrayC(), 0, "0"},
        {"OnCommandLineInitialized", 1, mzComVariantArrayC(), 0, "0"},
        {"oncommandlineinitialized", 1, mzComVariantArrayC(), 0, "0"},  // names match in any case
        {"OnApplicationTerminated", 1, mzComVariantArrayC(), 0, "0"},
        {"CadName", 2, mzComVariantArrayC(), 0, "TestCad"},
        {"CadVersion", 2, mzComVariantArrayC(), 0, "7.1"},
        {"GetObject", 1, dispatchPackArguments("no.such"), 0, "no object"},
        {"GetObject", 1, dispatchPackArguments("iface.contextservice"), 0, "object"},
        {"CreateObject", 1, dispatchPackArguments("tvntools.helpfu"), 0, "object"},
        {"CreateObject", 1, dispatchPackArguments("no.such.class"), 0, "no object"},
    };
    for (const caseS& c : cases) {
        answerS answer = callByName(dispatch, c.name, c.flags, c.arguments);
        EXPECT_EQ(answer.code, c.code) << c.name;
        EXPECT_EQ(answer.result, c.result) << c.name;
    }
    // The count is two, not one, because the exact spelling and the all-lowercase spelling in the
    // table both reached the same command-line method.
    EXPECT_EQ(app->commandLineCalls, 2);

    // A name that is no text is refused.
    mzComVariantArrayC objectArgument;
    // The dispatch itself is passed as the only argument: an object where GetObject's stub
    // describes a string.
    objectArgument.appendObject(dispatch.get());
    EXPECT_NE(callByName(dispatch, "GetObject", 1, objectArgument).code, 0u);
}

TEST(CadApplicationProxy, TheMessagePartIsOneAndTheSameAndShowsNothing) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    testApplicationC* app = nullptr;
    mzComPtrT<mzIDispatch> dispatch = newApplication(&app);

    mzComPtrT<mzIComAppMessageIface> fromProxy;
    ASSERT_EQ(fromProxy.queryAssign(dispatch.get()), 0u);
    mzComPtrT<mzIComAppMessageIface> fromMessagePart;
    ASSERT_EQ(fromMessagePart.queryAssign(fromProxy.get()), 0u);
    // Querying the message interface from itself gives back the very same pointer, and that
    // pointer is the test application object seen through its message interface.
    EXPECT_EQ(fromProxy.get(), fromMessagePart.get());
    EXPECT_EQ(fromProxy.get(), static_cast<mzIComAppMessageIface*>(app));
    // Both parts reach the same scripting object.
    mzComPtrT<mzIDispatch> back;
    // Going from the message interface back to the dispatch interface lands on the original
    // dispatch pointer.
    ASSERT_EQ(back.queryAssign(fromProxy.get()), 0u);
    EXPECT_EQ(back.get(), dispatch.get());
    mzComPtrT<mzIComAppMessageIfaceExt> extended;
    // The extended message interface is not offered, so queryAssign answers non-zero.
    EXPECT_NE(extended.queryAssign(dispatch.get()), 0u);

    mzComStringC text("hello");
    int pressed = -1;
    // Both calls answer 1 without writing the pressed button, so the -1 stored beforehand stays.
    EXPECT_EQ(fromProxy->showWindowMessage(text.cell()), 1u);
    EXPECT_EQ(fromProxy->showMessageBox(text.cell(), MB_OK, &pressed), 1u);
    EXPECT_EQ(pressed, -1);
}

TEST(CadApplicationProxy, TheStubsDescribeTheirTypesAndTheLifeIsTraced) {
    // Tracing everything makes the proxy's INIT and DONE lines reach the log.
    traceEverything();
    const proxyClassInfoS& info = TeskCadComm::cadApplicationProxyC::classInfo();
    EXPECT_STREQ(info.className, "cadApplicationProxyC");
    ASSERT_NE(info.bases, nullptr);
    EXPECT_EQ(info.bases[0], &proxyObjectC::classInfo());

    linesT described;
    // The method table ends at the first entry whose name is null.
    for (const proxyMethodEntryS* m = info.methods; m->name; ++m) {
        proxyAutoParaListC none;
        proxyAutoTypeCastC result;
        proxyTypeListT types = nullptr;
        // Called with no object and the last argument true, each stub fills only the type list.
        // Per the expected lines, the return type comes first and the parameter types follow:
        // GetObject gives object, then string.
        m->stub(nullptr, none, result, types, true);
        std::string line = std::string(m->name) + ":" + std::to_string(m->kind);
        // The type list is a null-terminated array of type pointers, and a null list adds nothing
        // after the kind.
        for (proxyTypeListT t = types; t && *t; ++t) line += " " + proxyTypeName(**t).toStdString();
        described.push_back(line);
    }
    EXPECT_EQ(described, (linesT{"OnApplicationInitialized:1 int", "OnGuiInitialized:1 int",
                                 "OnScriptingInitialized:1 int", "OnCommandLineInitialized:1 int",
                                 "OnApplicationTerminated:1 int", "CadName:2 string", "CadVersion:2 string",
                                 "GetObject:1 object string", "CreateObject:1 object string"}));

    clearLog();
    {
        // The inner scope puts the release of the only reference at its closing brace, so the DONE
        // line can be checked apart from the INIT line.
        mzComPtrT<mzIDispatch> app = newApplication();
        // Making the proxy logs one INIT line with the class name in capitals.
        EXPECT_EQ(logLines(), (linesT{"5000 INIT CADAPPLICATIONPROXYC"}));
    }
    EXPECT_EQ(logLines(), (linesT{"5000 INIT CADAPPLICATIONPROXYC", "5000 DONE CADAPPLICATIONPROXYC"}));
}
