// Creation warnings, catalog meta objects, creation options, the requests of
// the exchange service and the meta dump.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchg.h"
#include "mzComPath.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using servicetest::callLines;
using servicetest::countCalls;

namespace {

// The caller's position handed to displayCreationWarningI; the first record written must carry
// exactly these three values.
const char* const kCallerFile = "libs\\geomcore\\seMates.cpp";
const char* const kCallerFunction = "void __cdecl buildMates(void)";

// Formats a pointer as lowercase hex with no prefix, e.g. 0x1f gives "1f".
std::string hex(const void* p) {
    char text[40];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// A tree node in the journal's form: "node:" plus the hex of its handle.
std::string nodeText(metaTreePtrT node) { return "node:" + hex(node.node()); }

// The calls of the API contexts, in order.
linesT contextCalls() { return callLines({"activate", "Deactivate"}); }

}  // namespace

// Empty fixtures that only sort the tests into groups; each inherits xchgFixtureC's set-up.
class CreationWarning : public xchgFixtureC {};
class MetaObjectDispatch : public xchgFixtureC {};
class CreationOptions : public xchgFixtureC {};
class ExchangeRequests : public xchgFixtureC {};

TEST_F(CreationWarning, WritesItsFourRecordsInOrderAndNothingElse) {
    EXPECT_TRUE(TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelGeometry, mzComStringC("Geometry engine"),
                                                     mzComStringC("Some constraints failed."), mzComStringC("velarix"),
                                                     kCallerFile, kCallerFunction, 812));
    // All four records are written at level 5000 on the tarvenn.codetrack channel.
    auto records = enginetest::logRecords();
    ASSERT_EQ(recordTexts(), (linesT{"Creation Warning: Some constraints failed.", "Level =50",
                                     "Source=Geometry engine", "Msg   =Some constraints failed."}));
    for (const auto& r : records) {
        EXPECT_EQ(r.level, 5000u);
        EXPECT_EQ(r.channel, "tarvenn.codetrack");
    }
    // The first record names the caller's position, the others the function's own.
    EXPECT_EQ(records[0].sourceFile, kCallerFile);
    EXPECT_EQ(records[0].signature, kCallerFunction);
    EXPECT_EQ(records[0].line, 812);
    // Every record after the first carries the function's own file rather than the caller's.
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].sourceFile, "TeskCadXchg\\TeskCadXchg");
    // A warning only writes records; the catalog's service journal stays empty.
    EXPECT_TRUE(servicetest::calls().empty());  // nothing reaches the catalog

    enginetest::clearLog();
    // Empty source and application texts still give all four records, with "Source=" left bare.
    EXPECT_TRUE(TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelDocument, mzComStringC(),
                                                     mzComStringC("Create failed"), mzComStringC(), kCallerFile,
                                                     kCallerFunction, 1));
    EXPECT_EQ(recordTexts(), (linesT{"Creation Warning: Create failed", "Level =0", "Source=", "Msg   =Create failed"}));

    // Above 5000 nothing is written, and the warning still counts as recorded.
    enginetest::setLogLevel("tarvenn.codetrack", 10000);
    // Set together with the engine's setting for the channel; with both in place the call below
    // writes no record yet still returns true.
    logChannelCodetrack.level = -2;
    enginetest::clearLog();
    EXPECT_TRUE(TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelProperty, mzComStringC("x"),
                                                     mzComStringC("y"), mzComStringC(), kCallerFile, kCallerFunction, 2));
    EXPECT_TRUE(recordTexts().empty());
}

TEST_F(MetaObjectDispatch, TheFactoryMakesAnObjectBoundToTheNode) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } L { 5 } }");
    metaTreePtrT part = tree.getTreePtr();
    // The factory's Create receives the node's key, then setMetaTreePtr binds the object to the
    // node with the second argument, here 0.
    mzIDispatchC object = TeskCadXchg::getDispatchFromMetaObject(part, 0);
    ASSERT_TRUE(object);
    EXPECT_EQ(callLines(), (linesT{"Create(PART)", "setMetaTreePtr(" + nodeText(part) + "|int:0)"}));
    mzComPtrT<prxMetaBaseI> meta;
    // queryAssign returns 0 when the object has the prxMetaBaseI interface; getMetaTreePtr then
    // gives the node it was bound to.
    ASSERT_EQ(meta.queryAssign(object.get()), 0u);
    metaNodeH bound = nullptr;
    meta->getMetaTreePtr(&bound, 0);
    EXPECT_EQ(bound, part.node());
    // A successful creation writes an enter record, a Checkpoint and a leave record, each naming
    // the key.
    EXPECT_EQ(recordTexts(), (linesT{"Enter Frame getDispatchFromMetaObject for:PART", "Checkpoint",
                                     "Leave Frame getDispatchFromMetaObject for:PART"}));

    // A node without a key: "Create" receives the empty text.
    metaTreePtrT keyless = tree.findChild(mzComStringC("L")).getFirstChild();
    ASSERT_FALSE(metaTreeHasKey(keyless));
    servicetest::clearCalls();
    enginetest::clearLog();
    EXPECT_TRUE(TeskCadXchg::getDispatchFromMetaObject(keyless, 3));
    EXPECT_EQ(callLines(), (linesT{"Create()", "setMetaTreePtr(" + nodeText(keyless) + "|int:3)"}));
    EXPECT_EQ(recordTexts().front(), "Enter Frame getDispatchFromMetaObject for:");
}

TEST_F(MetaObjectDispatch, AnythingMissingGivesANullDispatch) {
    metaObjectC tree = metatest::parsed("PART { }");
    struct caseS {
        const char* name;
        const char* createAnswer;  // of "metafactory.Create"
        bool refuseFactory;
        linesT calls;
        bool invalidRecord;
    };
    // An object without prxMetaBaseI is a failure with no invalid-object record; an empty answer
    // or a non-object answer writes that record; without the factory nothing is called at all.
    const caseS cases[] = {
        {"no prxMetaBaseI", "plain", false, {"Create(PART)"}, false},
        {"Create answers nothing", "empty", false, {"Create(PART)"}, true},
        {"Create answers no object", "int:7", false, {"Create(PART)"}, true},
        {"no factory", nullptr, true, {}, false},
    };
    for (const caseS& c : cases) {
        answer("metafactory.Create", c.createAnswer);
        // The refusal is switched on or off for each case, so an earlier case's setting cannot
        // carry into the next one.
        enginetest::refuseInterface("tvntools.metaobjectfactory", c.refuseFactory);
        servicetest::clearCalls();
        enginetest::clearLog();
        EXPECT_FALSE(TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0)) << c.name;
        EXPECT_EQ(callLines(), c.calls) << c.name;
        // No case reaches the Checkpoint record, which is written only once an object has been
        // made and bound.
        EXPECT_FALSE(hasRecord("Checkpoint")) << c.name;
        EXPECT_EQ(hasRecord("Object is ivalid"), c.invalidRecord) << c.name;
    }
}

TEST_F(CreationOptions, TheServiceCompletesTheOptionsInsideAnApiContext) {
    metaObjectC tree = metatest::parsed("ASSEMBLY { }");
    metaTreePtrT root = tree.getTreePtr();
    mzComPtrT<mzIException> exp = mzComMakeException(mzComStringC("old"), mzComStringC("old"));
    // The named form asks the option service's SetupObjectWithConfigName with a meta object made
    // for the node and the application name.
    EXPECT_TRUE(TeskCadXchg::setupMetaCreationOptions(root, mzComStringC("SolidEdge"), exp));
    EXPECT_FALSE(exp);
    linesT service = callLines({"SetupObjectWithConfigName", "SetupObjectWithConfigName.node"});
    ASSERT_EQ(service.size(), 2u);
    // The node the service read off the meta object, then the call itself.
    EXPECT_EQ(service[0], "SetupObjectWithConfigName.node(" + nodeText(root) + ")");
    // 33 is the length of "SetupObjectWithConfigName(object:", so the first argument must be an
    // object.
    EXPECT_EQ(service[1].substr(0, 33), "SetupObjectWithConfigName(object:");
    // The last 11 characters are "|SolidEdge)": the name is passed as the final argument.
    EXPECT_EQ(service[1].substr(service[1].size() - 11), "|SolidEdge)");
    EXPECT_EQ(contextCalls(), (linesT{"activate()", "Deactivate()"}));
    // The enter record of this frame comes first among the records up to its leave record.
    EXPECT_EQ(recordsBetween("Enter Frame setupMetaCreationOptions(anyObject,appName,exp)",
                             "Leave Frame setupMetaCreationOptions(anyObject,appName,exp)")
                  .front(),
              "Enter Frame setupMetaCreationOptions(anyObject,appName,exp)");
    EXPECT_TRUE(hasRecord("APICTXENTRY"));

    servicetest::clearCalls();
    enginetest::clearLog();
    // The overload without a name calls SetupObject instead and never calls the named method.
    EXPECT_TRUE(TeskCadXchg::setupMetaCreationOptions(root, exp));
    EXPECT_EQ(callLines({"SetupObject.node"}), (linesT{"SetupObject.node(" + nodeText(root) + ")"}));
    EXPECT_EQ(countCalls("SetupObjectWithConfigName"), 0);
    EXPECT_TRUE(hasRecord("Enter Frame setupMetaCreationOptions(anyObject)"));
}

TEST_F(CreationOptions, FailuresWithAndWithoutTheCatalogsException) {
    metaObjectC tree = metatest::parsed("PART { }");
    struct caseS {
        const char* name;
        const char* answer;  // of the service's method
        bool failCall;
        const char* refused;
        bool withException;
        const char* description;
    };
    // An answer of 0 fails without an exception; a failing call or an answer that is not an int
    // fails with the catalog's exception; a refused service or factory fails before any call and
    // sets no exception.
    const caseS cases[] = {
        {"the service answers 0", "int:0", false, nullptr, false, ""},
        {"the call fails", nullptr, true, nullptr, true, "failed"},
        {"the answer is no int", "text:yes", false, nullptr, true, "Error convert return value in method '"},
        {"no option service", nullptr, false, "iface.metaoptionservice", false, ""},
        {"no meta object", nullptr, false, "tvntools.metaobjectfactory", false, ""},
    };
    // Each case runs twice, once through the named method and once through the unnamed one.
    for (bool named : {true, false}) {
        const char* method = named ? "SetupObjectWithConfigName" : "SetupObject";
        for (const caseS& c : cases) {
            std::string label = std::string(c.name) + (named ? " (named)" : "");
            answer((std::string("metaoption.") + method).c_str(), c.answer);
            // failCall is set for every case, so a failing call does not carry over into the
            // following cases.
            servicetest::failCall(method, c.failCall);
            if (c.refused) enginetest::refuseInterface(c.refused);
            servicetest::clearCalls();
            mzComPtrT<mzIException> exp;
            bool done = named ? TeskCadXchg::setupMetaCreationOptions(tree.getTreePtr(), mzComStringC("app"), exp)
                              : TeskCadXchg::setupMetaCreationOptions(tree.getTreePtr(), exp);
            EXPECT_FALSE(done) << label;
            EXPECT_EQ(bool(exp), c.withException) << label;
            if (exp) {
                mzComStringC description;
                exp->getDescription(description);
                EXPECT_NE(description.toStdString().find(c.description), std::string::npos) << label;
            }
            // The context is left on every way out.
            EXPECT_EQ(contextCalls(), (linesT{"activate()", "Deactivate()"})) << label;

            // The showing forms show the catalog's exception once, and nothing else.
            servicetest::clearCalls();
            // The named showing form is setupMetaCreationOptionsShowError; the unnamed one is the
            // one-argument overload.
            done = named ? TeskCadXchg::setupMetaCreationOptionsShowError(tree.getTreePtr(), mzComStringC("app"))
                         : TeskCadXchg::setupMetaCreationOptions(tree.getTreePtr());
            EXPECT_FALSE(done) << label;
            // An exception is shown only where the non-showing form set one, and then exactly
            // once.
            EXPECT_EQ(countCalls("showException"), c.withException ? 1 : 0) << label;
            // The refusal is lifted so the next case finds the interface again.
            if (c.refused) enginetest::refuseInterface(c.refused, false);
        }
    }
}

TEST_F(ExchangeRequests, FlushlynDialogAnswers) {
    typedef bool (*requestF)();
    struct requestS {
        const char* method;
        requestF request;
    };
    const requestS requests[] = {{"StartFlushlynDialog", &TeskCadXchg::startFlushlynDialog},
                                 {"CloseFlushlynDialog", &TeskCadXchg::closeFlushlynDialog}};
    struct caseS {
        const char* answer;
        bool failCall;
        bool expected;
        int shown;
        const char* shownText;  // the start of the shown exception's description
    };
    // Only an answer of 1 is true: 2 gives false with nothing shown, while a text answer or a
    // failing call gives false and shows one exception.
    const caseS cases[] = {
        {"int:1", false, true, 0, ""},
        {"int:2", false, false, 0, ""},
        {"text:open", false, false, 1, "showException(Error convert return value in method '"},
        {nullptr, true, false, 1, "showException("},
    };
    for (const requestS& r : requests) {
        for (const caseS& c : cases) {
            std::string label = std::string(r.method) + " " + (c.answer ? c.answer : "failing");
            // A null answer is passed on for the failing case, whose call fails instead of
            // answering.
            answer((std::string("xchg.") + r.method).c_str(), c.answer);
            servicetest::failCall(r.method, c.failCall);
            servicetest::clearCalls();
            EXPECT_EQ(r.request(), c.expected) << label;
            EXPECT_EQ(countCalls(r.method), 1) << label;
            linesT shown = callLines({"showException"});
            ASSERT_EQ(int(shown.size()), c.shown) << label;
            if (c.shown) {
                EXPECT_EQ(shown[0].rfind(c.shownText, 0), 0u) << shown[0];
            }
            // These two requests open no API context, unlike NativeCheckin and the others below.
            EXPECT_TRUE(contextCalls().empty()) << label;  // no API context for these
            servicetest::failCall(r.method, false);
        }
    }
    enginetest::clearLog();
    // A plain successful start writes only the frame's enter and leave records.
    EXPECT_TRUE(TeskCadXchg::startFlushlynDialog());
    EXPECT_EQ(recordTexts(), (linesT{"Enter Frame startFlushlynDialog", "Leave Frame startFlushlynDialog"}));
}

TEST_F(ExchangeRequests, ArgumentsAndTruthValuesOfTheOtherRequests) {
    metaObjectC tree = metatest::parsed("PART { }");
    metaTreePtrT node = tree.getTreePtr();
    EXPECT_TRUE(TeskCadXchg::exportFileFromNerrowdesk(mzComStringC("Solid Edge"), mzComStringC("PAR"),
                                                      mzComStringC("V20"), mzComStringC("C:\\out\\a.par")));
    EXPECT_TRUE(TeskCadXchg::nativeCheckin(mzComStringC("a.par")));
    EXPECT_TRUE(TeskCadXchg::postProcessNativeCheckin(node, mzComStringC("done")));
    EXPECT_TRUE(TeskCadXchg::startShapeSeek(mzComStringC("C:\\in\\b.stp"), mzComStringC("C:\\start")));
    linesT requests = callLines({"ExportFileFromNerrowdesk", "NativeCheckin", "postProcessNativeCheckin",
                                 "startShapeSeek", "activate"});
    // Seven lines: the four requests and the activations of the three that open a context; the
    // export opens none.
    ASSERT_EQ(requests.size(), 7u) << ::testing::PrintToString(requests);
    EXPECT_EQ(requests[0], "ExportFileFromNerrowdesk(Solid Edge|PAR|V20|C:\\out\\a.par)");  // no context
    EXPECT_EQ(requests[1], "activate()");
    EXPECT_EQ(requests[2], "NativeCheckin(a.par)");
    EXPECT_EQ(requests[3], "activate()");
    EXPECT_EQ(requests[4].rfind("postProcessNativeCheckin(object:", 0), 0u);
    // The last six characters are "|done)": the text is passed after the object made for the node.
    EXPECT_EQ(requests[4].substr(requests[4].size() - 6), "|done)");
    EXPECT_EQ(requests[5], "activate()");
    EXPECT_EQ(requests[6], "startShapeSeek(C:\\in\\b.stp|C:\\start)");
    // Each of the three contexts opened is also left.
    EXPECT_EQ(countCalls("Deactivate"), 3);
    // startShapeSeek writes the file name it was given to the log.
    EXPECT_TRUE(hasRecord("C:\\in\\b.stp"));
    EXPECT_TRUE(hasRecord("Enter Frame startShapeSeek(fileName,startupFolder)"));
    EXPECT_TRUE(hasRecord("Enter Frame exportFileFromNerrowdesk(cadDescription,formatName,versionName,outputTarget)"));

    // Answers read as truth values: 0 and texts that are no truth value are false.
    for (const char* value : {"int:0", "text:maybe", "empty"}) {
        answer("xchg.NativeCheckin", value);
        answer("xchg.startShapeSeek", value);
        EXPECT_FALSE(TeskCadXchg::nativeCheckin(mzComStringC("a"))) << value;
        EXPECT_FALSE(TeskCadXchg::startShapeSeek(mzComStringC("a"), mzComStringC("b"))) << value;
    }
    // A node without a catalog meta object: false, nothing asked, nothing shown.
    enginetest::refuseInterface("tvntools.metaobjectfactory");
    servicetest::clearCalls();
    EXPECT_FALSE(TeskCadXchg::postProcessNativeCheckin(node, mzComStringC("done")));
    EXPECT_EQ(countCalls("postProcessNativeCheckin"), 0);
    EXPECT_EQ(countCalls("showException"), 0);
}

TEST_F(ExchangeRequests, AMissingServiceIsLoggedByTheFlushlynRequestsAndCheckinAndShownByTheOthers) {
    enginetest::refuseInterface("iface.xchgservice");
    // With the service missing, both dialog requests return false and write the failure line to
    // the log.
    for (bool (*request)() : {&TeskCadXchg::startFlushlynDialog, &TeskCadXchg::closeFlushlynDialog}) {
        enginetest::clearLog();
        EXPECT_FALSE(request());
        EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "40000 failed to retrieve iface.xchgservive"));
    }
    enginetest::clearLog();
    // NativeCheckin logs the missing service the same way and shows nothing.
    EXPECT_FALSE(TeskCadXchg::nativeCheckin(mzComStringC("a")));
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "40000 failed to retrieve iface.xchgservive"));
    EXPECT_EQ(countCalls("showException"), 0);

    // startShapeSeek and the export show an exception for the call on the missing service instead,
    // one each.
    EXPECT_FALSE(TeskCadXchg::startShapeSeek(mzComStringC("a"), mzComStringC("b")));
    EXPECT_FALSE(TeskCadXchg::exportFileFromNerrowdesk(mzComStringC("a"), mzComStringC("b"), mzComStringC("c"),
                                                       mzComStringC("d")));
    linesT shown = callLines({"showException"});
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& line : shown) EXPECT_EQ(line.rfind("showException(Call on NULL object|Invoke", 0), 0u);
}

TEST(MetaDump, EachDumpIsANewTemporaryFileThatStays) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"dumped\" } }");
    mzComStringC first = TeskCadXchg::dumpMeta(tree.getTreePtr());
    mzComStringC second = TeskCadXchg::dumpMeta(tree.getTreePtr());
    // Two dumps of the same tree get different paths.
    EXPECT_NE(first.toStdString(), second.toStdString());
    mzComPathC temp;
    temp.setToTempDirectory();
    // Each dump is a file in the temporary directory named "dumpmeta..." with the kx3 extension,
    // and it loads back to the same text as the tree.
    for (const mzComStringC& path : {first, second}) {
        mzComPathC file(path);
        EXPECT_TRUE(file.isFile()) << path.toStdString();
        EXPECT_EQ(file.fileName().toStdString().rfind("dumpmeta", 0), 0u) << path.toStdString();
        EXPECT_EQ(file.extension().toStdString(), "kx3");
        EXPECT_EQ(file.directory().normalized().toString().toStdString(),
                  temp.normalized().toString().toStdString());
        metaObjectC back(metaLoadFileS{}, path, 1, 0);
        ASSERT_TRUE(back.isValid());
        EXPECT_EQ(metatest::textOf(back.getTreePtr()), metatest::textOf(tree.getTreePtr()));
    }
    // Removing a file that is already gone changes nothing and the test goes on to the second
    // file.
    TeskCadXchg::removeFile(first);
    EXPECT_FALSE(mzComPathC(first).exists());
    TeskCadXchg::removeFile(first);  // already gone: nothing happens
    TeskCadXchg::removeFile(second);
    EXPECT_FALSE(mzComPathC(second).exists());
}
