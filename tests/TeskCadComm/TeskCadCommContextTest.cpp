// Engine contexts around calls into the engine, and the global options read
// through the configuration service.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommContext.h"
#include "serviceTestHelpers.h"

using namespace enginetest;
using namespace servicetest;
using TeskCadComm::getGlobalOptions;

namespace {

typedef std::vector<std::string> linesT;

// kFile and kSignature are handed to enterApiContext, and kSignature comes back as the signature
// of the first log record in the guarded-call test.
const char* const kFile = "tests\\TeskCadCommContextTest";
const char* const kSignature = "void __cdecl guardedWork(void)";

// Placement holds one key. Threads repeats Path three times and groups two keys under a "Pool/"
// prefix, so the list cases can read values in file order and keys by prefix. The spaces around
// "=" in "PL_Mode = 2" are dropped, since that value is read back as "2".
const char* const kVelarixConfig =
    "; options of the add-in\n"
    "[Placement]\n"
    "PL_Mode = 2\n"
    "[Threads]\n"
    "Reader=1\n"
    "Writer = 2\n"
    "Path=a\n"
    "Path=b\n"
    "Path=c\n"
    "Pool/Size=4\n"
    "Pool/Name=main\n";

// A function of the kind that calls the engine: its body runs inside a
// context of its own.
void guardedWork(bool fail) {
    // The guard lives until the function returns or throws. The tests expect Deactivate() in both
    // cases, so leaving by exception still ends the context that was entered here.
    TeskCadComm::apiContextGuardC guard = TeskCadComm::enterApiContext(kFile, kSignature, __LINE__);
    if (fail) throw std::runtime_error("body failed");
}

// Reads each element by index from 0 to size()-1 as text, so a returned list compares directly
// with a vector of expected strings; an empty array gives an empty vector.
std::vector<std::string> strings(const mzComVariantArrayC& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(list[i].asString().toStdString());
    return out;
}

}  // namespace

// Each getLocalContext call records a CreateContext followed by an AddVariable of UserApp, so two
// calls give four lines and two distinct context objects. Before any environment is loaded,
// UserApp is a null object.
TEST(EngineContext, ALocalContextIsNewEveryTimeAndNamesTheUserApplication) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearCalls();
    TeskCadComm::contextC first = TeskCadComm::getLocalContext();
    TeskCadComm::contextC second = TeskCadComm::getLocalContext();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(callLines(), (linesT{"CreateContext()", "AddVariable(UserApp|object:null)", "CreateContext()",
                                   "AddVariable(UserApp|object:null)"}));
    // recorded[1] is the first AddVariable; its object being the first returned context shows that
    // the variable is added to the same context that is handed back.
    auto recorded = calls();
    EXPECT_EQ(recorded[1].object, static_cast<const void*>(first.get()));

    // After loadEnvironment with an application, a new local context carries that application as
    // UserApp; the "AddVariable" filter keeps only those lines.
    mzComPtrT<mzIDispatch> app = newApplication();
    ASSERT_TRUE(TeskCadComm::loadEnvironment(app, "velarix", mzComStringC("1.0")));
    clearCalls();
    TeskCadComm::getLocalContext();
    EXPECT_EQ(callLines({"AddVariable"}), (linesT{"AddVariable(UserApp|" + objectText(app.get()) + ")"}));
}

TEST(EngineContext, EveryGuardedCallActivatesAndDeactivatesItsOwnContext) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    // The same four calls must appear whether the body returns or throws, which the message after
    // each check tells apart.
    for (bool fail : {false, true}) {
        clearCalls();
        clearLog();
        if (fail)
            EXPECT_THROW(guardedWork(true), std::runtime_error);
        else
            guardedWork(false);
        EXPECT_EQ(callLines(), (linesT{"CreateContext()", "AddVariable(UserApp|object:null)", "activate()",
                                       "Deactivate()"}))
            << (fail ? "thrown" : "returned");
        auto recorded = calls();
        ASSERT_EQ(recorded.size(), 4u);
        // Calls 1, 2 and 3 (AddVariable, activate, Deactivate) share one object, so the context
        // that is activated is the one just created and filled.
        EXPECT_EQ(recorded[2].object, recorded[3].object);  // the same context
        EXPECT_EQ(recorded[1].object, recorded[3].object);
        auto records = logRecords();
        ASSERT_FALSE(records.empty());
        // The first record of a guarded call is the context entry, carrying the signature given to
        // enterApiContext.
        EXPECT_EQ(records[0].text, "APICTXENTRY");
        EXPECT_EQ(records[0].signature, kSignature);
    }
}

// With the context service refused, the failure is logged at 40000, no CreateContext call is made,
// and the two calls on the empty context each show a "Call on NULL object" exception.
TEST(EngineContext, WithoutTheContextServiceEveryGuardedCallRunsInAnEmptyContextAndShowsItsFailures) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    refuseInterface("iface.contextservice");
    clearCalls();
    clearLog();
    guardedWork(false);
    EXPECT_TRUE(hasLine(logLines(), "40000 failed to retrieve iface.contextservice"));
    // "activate" and "Deactivate" on the empty context.
    EXPECT_EQ(callLines(), (linesT{"showException(Call on NULL object|Invoke|)",
                                   "showException(Call on NULL object|Invoke|)"}));
}

TEST(GlobalOptions, AnAbsentKeyGivesTheCallersDefault) {
    writeConfiguration(L"velarix", kVelarixConfig);
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    clearCalls();
    clearLog();
    mzComVariantC value = getGlobalOptions(mzComStringC("velarix"))
                              .getOption(mzComStringC("Placement"), mzComStringC("PL_UseDragDropHandler"),
                                         mzComVariantC("1"));
    EXPECT_EQ(value.asString().toStdString(), "1");
    // getGlobalOptions enters its own context to open the configuration, and getOption enters a
    // second one to read. So one lookup writes two APICTXENTRY frames, and "return default" marks
    // that the key was absent.
    EXPECT_EQ(logLines(), (linesT{
                              "5000 Enter Frame getGlobalOptions appname'velarix'",
                              "5000 APICTXENTRY",
                              "5000 Enter Frame getLocalContext",
                              "5000 Leave Frame getLocalContext",
                              "5000 Leave Frame getGlobalOptions appname'velarix'",
                              "5000 getGlobalOption:Placement,PL_UseDragDropHandler",
                              "5000 APICTXENTRY",
                              "5000 Enter Frame getLocalContext",
                              "5000 Leave Frame getLocalContext",
                              "5000 return default",
                          }));
    // GetConfig and OpenWithConfigName run inside the first context, GetGlobalOption inside the
    // second, and each context is deactivated before the next is created.
    EXPECT_EQ(callLines(), (linesT{
                               "CreateContext()",
                               "AddVariable(UserApp|object:null)",
                               "activate()",
                               "GetConfig()",
                               "OpenWithConfigName(velarix)",
                               "Deactivate()",
                               "CreateContext()",
                               "AddVariable(UserApp|object:null)",
                               "activate()",
                               "GetGlobalOption(Placement|PL_UseDragDropHandler)",
                               "Deactivate()",
                           }));

    // An empty default stays empty; a present value comes as the file holds it.
    EXPECT_TRUE(getGlobalOptions(mzComStringC("velarix"))
                    .getOption(mzComStringC("Placement"), mzComStringC("PL_Other"), mzComVariantC())
                    .isEmpty());
    clearLog();
    // The default is the integer 7, yet the present value comes back as the string "2": the
    // default's type does not shape a value found in the file.
    mzComVariantC mode = getGlobalOptions(mzComStringC("velarix"))
                             .getOption(mzComStringC("Placement"), mzComStringC("PL_Mode"), mzComVariantC(7));
    EXPECT_TRUE(mode.isString());
    EXPECT_EQ(mode.asString().toStdString(), "2");
    EXPECT_TRUE(hasLine(logLines(), "5000 return config Value"));
}

// An empty application name makes the lookup call Open() instead of OpenWithConfigName, and the
// "global" configuration is the one read.
TEST(GlobalOptions, AnEmptyApplicationNameOpensTheCatalogsOwnConfiguration) {
    writeConfiguration(L"global", "[UI]\nButtonStyle=large\n");
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearCalls();
    mzComVariantC style =
        getGlobalOptions(mzComStringC()).getOption(mzComStringC("UI"), mzComStringC("ButtonStyle"), mzComVariantC());
    EXPECT_EQ(style.asString().toStdString(), "large");
    EXPECT_EQ(callLines({"Open", "OpenWithConfigName"}), (linesT{"Open()"}));
}

TEST(GlobalOptions, ListsComeInTheOrderOfTheConfigurationAndOnlyWhenTheResultIsAList) {
    writeConfiguration(L"velarix", kVelarixConfig);
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    struct caseS {
        bool keys;
        const char* section;
        const char* key;
        std::vector<std::string> expected;
        const char* lastRecord;
    };
    // An array with a key gives that key's values in file order. An empty key gives every value of
    // the section: Reader 1, Writer 2, Path a b c, Pool/Size 4, Pool/Name main. A key with one
    // value, or none, gives an empty array. Keys with an empty key list each key once in order of
    // first appearance; keys with "Pool" give the names after "Pool/".
    const caseS cases[] = {
        {false, "Threads", "Path", {"a", "b", "c"}, "5000 return config Array"},
        {false, "Threads", "", {"1", "2", "a", "b", "c", "4", "main"}, "5000 return config Array"},
        {false, "Threads", "Reader", {}, "5000 return empty Array"},  // a single value is no list
        {false, "Threads", "Missing", {}, "5000 return empty Array"},
        {true, "Threads", "", {"Reader", "Writer", "Path", "Pool/Size", "Pool/Name"}, "5000 return config Array"},
        {true, "Threads", "Pool", {"Size", "Name"}, "5000 return config Array"},
        {true, "Placement", "PL_Mode", {}, "5000 return empty Array"},
    };
    for (const caseS& c : cases) {
        clearLog();
        TeskCadComm::globalOptionsC options = getGlobalOptions(mzComStringC("velarix"));
        mzComVariantArrayC list = c.keys ? options.getOptionKeys(mzComStringC(c.section), mzComStringC(c.key))
                                         : options.getOptionArray(mzComStringC(c.section), mzComStringC(c.key));
        std::string what = std::string(c.keys ? "keys " : "array ") + c.section + "/" + c.key;
        EXPECT_EQ(strings(list), c.expected) << what;
        linesT lines = logLines();
        // The trace names the method with section and key; an array read is recorded as
        // getGlobalOptionArray.
        EXPECT_TRUE(hasLine(lines, std::string("5000 ") + (c.keys ? "getOptionKeys:" : "getGlobalOptionArray:") +
                                       c.section + "," + c.key))
            << what;
        // The last record of each read tells which way it ended: config array or empty array.
        EXPECT_EQ(lines.back(), c.lastRecord) << what;
    }
}

TEST(GlobalOptions, WithoutTheConfigurationServiceTheDefaultsAndEmptyListsApply) {
    writeConfiguration(L"velarix", kVelarixConfig);
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    refuseInterface("iface.configservice");
    clearCalls();
    clearLog();
    // With the configuration service refused, the options handle is empty. Each of the three reads
    // below shows its failure, hence three showException calls, and returns the caller's default
    // or an empty list.
    TeskCadComm::globalOptionsC options = getGlobalOptions(mzComStringC("velarix"));
    EXPECT_FALSE(options);
    EXPECT_TRUE(hasLine(logLines(), "40000 failed to retrieve iface.configservice"));
    EXPECT_EQ(options.getOption(mzComStringC("Placement"), mzComStringC("PL_Mode"), mzComVariantC(7)).asString()
                  .toStdString(),
              "7");
    EXPECT_EQ(options.getOptionArray(mzComStringC("Threads"), mzComStringC("Path")).size(), 0);
    EXPECT_EQ(options.getOptionKeys(mzComStringC("Threads"), mzComStringC()).size(), 0);
    // Each failed call on the empty handle is shown.
    EXPECT_EQ(countCalls("showException"), 3);

    // A configuration that cannot be opened: the failure is shown, the
    // default applies.
    refuseInterface("iface.configservice", false);
    clearCalls();
    mzComVariantC value = getGlobalOptions(mzComStringC("nosuchapp"))
                              .getOption(mzComStringC("Placement"), mzComStringC("PL_Mode"), mzComVariantC(7));
    EXPECT_EQ(value.asString().toStdString(), "7");
    EXPECT_EQ(callLines({"OpenWithConfigName", "GetGlobalOption", "showException"}),
              (linesT{"OpenWithConfigName(nosuchapp) failed", "showException(no configuration nosuchapp|iface.configservice|)",
                      "GetGlobalOption(Placement|PL_Mode) failed",
                      "showException(the configuration is not open|iface.configservice|)"}));
}
