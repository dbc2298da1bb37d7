// The 3D generation entry: one walk of the tree between the application
// flags and the catalog's application callbacks, the handler table, and the
// reports of each kind of failure.
#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "gen3dHandlers.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "proxyAutoTypeCast.h"
#include "seApplicationUtils.h"
#include "seCreate3d.h"
#include "seToolsFixture.h"
#include "testSupport.h"
#include "xchgTestHelpers.h"

using namespace setoolstest;

namespace {

typedef std::vector<std::string> linesT;

// The callbacks' calls of the engine's exchange service go into the CAD
// stand-in's journal, so that one list shows both in their order.
void markCallback(const char* operation) {
    // Only the ExecuteCallback operation is journaled; the other operations that pass through the
    // hook are ignored.
    if (std::string(operation) != "ExecuteCallback") return;
    // The entry is recorded as a finished Catalog member, which buildCalls keeps, so each callback
    // shows up among the application's calls in run order as "ExecuteCallback method()".
    sestandin::seJournalEntryS entry;
    entry.objectClass = L"Catalog";
    entry.object = L"Catalog";
    entry.member = L"ExecuteCallback";
    entry.finished = true;
    seJournalC::instance().record(entry);
}

// The engine connection is started for each case and stopped after it:
// its start is counted, and a start while it runs answers failure, so a
// program that runs several cases in one process (started directly rather
// than one case at a time) needs every start paired with its stop.
class Create3d : public toolsFixtureC {
protected:
    // engineStarted is set only after initialisation has succeeded, so TearDown terminates only a
    // connection that was started. The call and log records are cleared so each test reads only
    // its own run.
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        engineStarted = true;
        servicetest::clearCalls();
        enginetest::clearLog();
        creation.application = seCom::dispatchPtrT(application());
        creation.moduleName = mzComStringC("velarix");
        // The default tree's assembly gets its folder and file name before any test runs it.
        nameOnly(tree);
    }
    // The walk's documents are only named: the part is negative and the
    // assembly's file is on disk already.
    void nameOnly(metaObjectC& of) {
        // The folder name includes the process id so that separate test processes do not share the
        // file.
        std::wstring dir = testsupport::scratchDir(L"segen3d-named-" + std::to_wstring(GetCurrentProcessId()));
        std::wstring file = dir + L"\\frame.asm";
        // Creates an empty file or truncates an existing one; if creation fails, the handle is not
        // closed and the options are still set.
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // Walks the root and its siblings only, never their children, so only top-level ASSEMBLY
        // nodes are named.
        for (metaTreePtrT node = of.getTreePtr(); node; node = node.getNext()) {
            metaObjectC view(node, 0);
            if (!view.keyEquals(mzComStringC("ASSEMBLY"))) continue;
            mDocumentCreationOptionsC options = m3dDocumentC(node, 0).getCreationOptions();
            options.getSetting(mzComStringC("poolPath"), 1).setValue(mzComStringC::fromWide(dir.c_str()));
            options.getSetting(mzComStringC("FileName"), 1).setValue(mzComStringC("frame.asm"));
        }
    }
    void TearDown() override {
        // Removes the call hook and any canned exchange answer so a test's settings cannot reach
        // the next test.
        servicetest::setCallHook(nullptr);
        xchgtest::answer(nullptr, nullptr);
        if (engineStarted) {
            EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
        }
        toolsFixtureC::TearDown();
    }

    // Skips a test whose callbacks need the system's script engine.
    bool scriptsRun() {
        // An empty problem text means the script engine is usable.
        std::string problem = servicetest::scriptEngineProblem();
        if (problem.empty()) return true;
        skipReason = problem;
        return false;
    }

    void setOption(const char* key, const char* value) {
        m3dDocumentC document(tree.getTreePtr(), 0);
        // Sets the option on the tree's root node, which in the default tree is the part.
        document.getCreationOptions().getSetting(mzComStringC(key), 1).setValue(mzComStringC(value));
    }
    bool flag(DISPID id) { return seCom::toBool(seCom::get(application(), id)); }
    void setFlag(DISPID id, bool v) { seCom::put(application(), id, seCom::vbool(v)); }

    int run() { return run(tree); }
    // Runs the 3D creation over the given tree with the fixture's creation context and occurrence
    // properties; the failure tests read the context's message afterwards.
    int run(metaObjectC& of) {
        metaTreePtrT root = of.getTreePtr();
        return seCreate3d(creation, root, occProps);
    }
    // The keys the reader dispatched, in order.
    static linesT dispatched() {
        linesT out;
        const std::string start = "ExeNode Start Name '";
        for (const auto& r : enginetest::logRecords())
            if (r.text.rfind(start, 0) == 0) out.push_back(r.text.substr(start.size(), r.text.find('\'', start.size()) - start.size()));
        return out;
    }
    // The application's calls of the build: its flags and 94, and the
    // callbacks.
    std::vector<std::wstring> buildCalls() {
        std::vector<std::wstring> out;
        for (const auto& line : calls({L"Application", L"Catalog"}))
            // The document handlers look their documents up among the open ones.
            if (line.rfind(L"StatusBar", 0) != 0 && line != L"Documents get()") out.push_back(line);
        return out;
    }
    static mzComStringC exceptionText(const mzComPtrT<mzIException>& e) {
        mzComStringC text;
        // A null exception yields an empty text.
        if (e) e->getDescription(text);
        return text;
    }

    // A negative part, an assembly and a drawing as siblings: the first two are dispatched and the
    // drawing is skipped.
    metaObjectC tree = metatest::parsed("PART { NAME { \"bolt\" } MTYP { \"NEG\" } }\nASSEMBLY { NAME { \"frame\" } }\nDRAWING { }");
    seCreation3dS creation;
    OccurrenceProps occProps;
    std::string skipReason;
    bool engineStarted = false;
};

// The reader's handlers, readable.
class handlerListC : public metaReaderC {
public:
    linesT keys() const {
        linesT out;
        // Reads the reader's protected handler list in registration order; the class adds only
        // this accessor.
        for (uint64_t i = 0; i < handlers_.size(); ++i) out.push_back(handlers_[i]->key.toStdString());
        return out;
    }
};

}  // namespace

TEST_F(Create3d, APartThenAnAssemblyAreDispatchedADrawingIsSkippedAndTheFlagsComeBack) {
    // Both flags start off. DisplayAlerts must come back to the value read at the start, while
    // Interactive is put back to true even though it started off.
    setFlag(did::application::DisplayAlerts, false);
    setFlag(did::application::Interactive, false);
    clearJournal();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dispatched(), (linesT{"PART", "ASSEMBLY"}));
    EXPECT_EQ(creation.message, mzComStringC(""));
    auto lines = servicetest::recordLines();
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 -------------Start Creation-----------"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 -------------Creation finished-----------"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Enter Frame seCreate3d(options,root,occProps)"));
    // Without callbacks: the flags off, 94 four times, the flags back; 29
    // comes back true whatever it was.
    EXPECT_EQ(buildCalls(), (std::vector<std::wstring>{L"DisplayAlerts get()", L"DisplayAlerts put(false)",
                                                        L"Interactive put(false)", L"DoIdle method()", L"DoIdle method()",
                                                        L"DoIdle method()", L"DoIdle method()", L"Interactive put(true)",
                                                        L"DisplayAlerts put(false)"}));
    // DisplayAlerts ends as it started, false, because the value read first is the one put back.
    EXPECT_FALSE(flag(did::application::DisplayAlerts));
    EXPECT_TRUE(flag(did::application::Interactive));
    // Both callback settings are there afterwards, empty.
    m3dDocumentC document(tree.getTreePtr(), 0);
    mDocumentCreationOptionsC options = document.getCreationOptions();
    // The run leaves both callback settings on the root's options with empty values; they are read
    // with 0 and checked with isValid.
    for (const char* key : {"AppBeforeCreate", "AppAfterCreate"}) {
        mDocumentCreationOptionSettingC setting = options.getSetting(mzComStringC(key), 0);
        EXPECT_TRUE(setting.isValid()) << key;
        EXPECT_EQ(setting.getValue(), mzComStringC("")) << key;
    }
    // With empty callback settings, ExecuteCallback is never called.
    EXPECT_EQ(servicetest::countCalls("ExecuteCallback"), 0);
}

TEST_F(Create3d, TheTwentyHandlersStandInTheTablesOrderUnderTheirViewsKeys) {
    handlerListC reader;
    registerGen3dHandlers(reader);
    // Twenty keys, in registration order.
    EXPECT_EQ(reader.keys(), (linesT{"ITEMS", "ASSEMBLY", "PART", "PLANE", "SKETCH", "CIRCLE", "LOOP", "MATES", "CONNECT",
                                     "LINE", "CENTER", "ARC", "BASE", "CUT", "FEATPATTERN", "SWEEP", "ANNOTATIONSETS",
                                     "DRILLING", "HISTORY", "BLEND"}));
}

TEST_F(Create3d, AFileThatHoldsNoTreeBuildsNothingAndTheLastNameOfNoneIsEmpty) {
    std::wstring missing = testsupport::scratchDir(L"segen3d") + L"\\missing.meta";
    // Deleting first ensures that the path holds no file, whatever an earlier run left there.
    DeleteFileW(missing.c_str());
    clearJournal();
    // A path with no tree returns 0 and makes no application call, not even the flag changes.
    EXPECT_EQ(seCreate3d(creation, mzComStringC(missing.c_str()), occProps), 0);
    EXPECT_TRUE(calls({L"Application"}).empty());
    EXPECT_EQ(lastDocumentName(creation.documentNames), mzComStringC(""));
    creation.documentNames.pushBack(mzComStringC("C:\\parts\\a.par"));
    creation.documentNames.pushBack(mzComStringC("C:\\parts\\b.asm"));
    // lastDocumentName answers the most recently pushed name, and empty text for an empty list.
    EXPECT_EQ(lastDocumentName(creation.documentNames), mzComStringC("C:\\parts\\b.asm"));
}

TEST_F(Create3d, TheCallbacksRunAroundTheWalkBetweenTheCallsOf94) {
    // Script callbacks need the system's script engine; without it the test is skipped and the
    // engine's reason is given.
    if (!scriptsRun()) GTEST_SKIP() << skipReason;
    // The before-callback records the meta object's type name, whether the system object is
    // Nothing, and the root's key.
    setOption("AppBeforeCreate",
              "test.Record \"before \" & TypeName(metaobj) & \"/\" & (sysobj Is Nothing) & \"/\" & metaobj.GetKey()\n"
              "Result = True");
    setOption("AppAfterCreate", "test.Record \"after\"\nResult = True");
    setFlag(did::application::DisplayAlerts, true);
    clearJournal();
    // The hook is installed after the journal is cleared, so the callback entries interleave with
    // this run's application calls.
    servicetest::setCallHook(markCallback);
    EXPECT_EQ(run(), 1);
    // The before-callback runs after the first DoIdle and the after-callback before the last one,
    // and DisplayAlerts is restored to the true value read at the start.
    EXPECT_EQ(buildCalls(),
              (std::vector<std::wstring>{L"DisplayAlerts get()", L"DisplayAlerts put(false)", L"Interactive put(false)",
                                         L"DoIdle method()", L"ExecuteCallback method()", L"DoIdle method()",
                                         L"DoIdle method()", L"ExecuteCallback method()", L"DoIdle method()",
                                         L"Interactive put(true)", L"DisplayAlerts put(true)"}));
    // The root is the callback's meta object; the system object is empty.
    EXPECT_EQ(servicetest::scriptRecords(), (linesT{"before Object/True/PART", "after"}));
    // The walk runs between the two callbacks.
    linesT order;
    // The first 16 characters are enough to tell a callback frame ("Enter Frame exec") from a node
    // dispatch ("ExeNode Start Na").
    for (const auto& r : enginetest::logRecords())
        if (r.text.rfind("ExeNode Start Name '", 0) == 0 || r.text.rfind("Enter Frame executeCallback", 0) == 0)
            order.push_back(r.text.substr(0, 16));
    EXPECT_EQ(order, (linesT{"Enter Frame exec", "ExeNode Start Na", "ExeNode Start Na", "Enter Frame exec"}));
}

TEST_F(Create3d, ACallbackAbortWithAnExceptionBecomesTheMessageAndIsThrownOn) {
    if (!scriptsRun()) GTEST_SKIP() << skipReason;
    struct caseS {
        const char* name;
        const char* key;
        const char* code;
        int number;              // of the exception that reaches the caller
        const char* source;      // "" for the exchange service's own
        const char* description;  // its start
        linesT dispatched;
    } cases[] = {
        {"raised by the test item after the walk", "AppAfterCreate", "test.Raise \"bad option\"\nResult = False", 1, "",
         "bad option", {"PART", "ASSEMBLY"}},
        {"the script's own error before the walk", "AppBeforeCreate",
         "Result = True\nErr.Raise 1000, \"catalog check\", \"no licence\"", 1000, "catalog check", "no licence (line 2", {}},
        {"the script's own error after the walk", "AppAfterCreate", "Err.Raise vbObjectError + 7, \"after\", \"late\"",
         int(0x80040007), "after", "late (line 1", {"PART", "ASSEMBLY"}},
    };
    // Each case rebuilds the tree and names it again, because setOption left the previous case's
    // callback code on the old tree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree = metatest::parsed("PART { NAME { \"bolt\" } MTYP { \"NEG\" } }\nASSEMBLY { NAME { \"frame\" } }\nDRAWING { }");
        nameOnly(tree);
        setOption(c.key, c.code);
        // The message is cleared so that each case's message comes from its own failure.
        creation.message = mzComStringC();
        enginetest::clearLog();
        try {
            run();
            ADD_FAILURE() << "no exception";
        } catch (const mzComPtrT<mzIException>& e) {
            ASSERT_TRUE(e);
            int code = 0;
            mzComStringC source;
            e->getCode(code);
            e->getSource(source);
            EXPECT_EQ(code, c.number);
            // An empty source in the table means the exchange service's own source is expected.
            if (*c.source) {
                EXPECT_EQ(source, mzComStringC(c.source));
            } else {
                EXPECT_EQ(source, mzComStringC("iface.xchgservice"));
            }
            EXPECT_EQ(exceptionText(e).toStdString().rfind(c.description, 0), 0u) << exceptionText(e).toStdString();
            // The message is built as "code: description, source"; for the second case that is
            // 1000, the description and "catalog check" joined that way.
            EXPECT_EQ(creation.message, mzComStringC::number(code, 10) + ": " + exceptionText(e) + ", " + source);
        }
        // An error in the before-callback stops the run before any node is dispatched; errors in
        // the after-callback leave PART and ASSEMBLY dispatched.
        EXPECT_EQ(dispatched(), c.dispatched);
        // Interactive is restored even though the exception is thrown on.
        EXPECT_TRUE(flag(did::application::Interactive));
    }
}

TEST_F(Create3d, ACallbackAbortWithoutAnExceptionDispatchesNothingAndTakesTheLastRow) {
    // Without the exchange service the callback fails without an exception.
    enginetest::refuseInterface("iface.xchgservice");
    setOption("AppBeforeCreate", "Result = True");
    setFlag(did::application::DisplayAlerts, true);
    setFlag(did::application::Interactive, false);
    try {
        run();
        FAIL() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.description, mzComStringC("unhandled exception"));
        EXPECT_EQ(e.source, mzComStringC("Error"));
        EXPECT_EQ(e.code, 1);
    }
    // Nothing is dispatched; the message is the translated export failure text, which is also
    // logged as a creation warning at level 0.
    EXPECT_TRUE(dispatched().empty());
    mzComStringC expected =
        TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"), TeskCadComm::getUserApplicationName());
    EXPECT_EQ(creation.message, expected);
    auto texts = xchgtest::recordTexts();
    EXPECT_TRUE(servicetest::hasLine(texts, "Creation Warning: " + expected.toStdString()));
    EXPECT_TRUE(servicetest::hasLine(texts, "Source=Create Document"));
    EXPECT_TRUE(servicetest::hasLine(texts, "Level =0"));
    // Both flags end up true, including Interactive, which started off.
    EXPECT_TRUE(flag(did::application::DisplayAlerts));
    EXPECT_TRUE(flag(did::application::Interactive));
    // Lifts the refusal so that later tests get the exchange service again.
    enginetest::refuseInterface("iface.xchgservice", false);
}

TEST_F(Create3d, AFailedCallOf94BecomesTheTranslatedGeometryMessage) {
    // Fails the first DoIdle call once, with the description "no model".
    fail(L"Application", L"DoIdle", E_FAIL, 1, L"no model");
    setFlag(did::application::DisplayAlerts, true);
    try {
        run();
        FAIL() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        // The thrown exception carries the message as its description, with source "Error" and
        // code 1.
        EXPECT_EQ(e.description, creation.message);
        EXPECT_EQ(e.source, mzComStringC("Error"));
        EXPECT_EQ(e.code, 1);
    }
    mzComStringC expected;
    // The translated template's %1 is filled with the failing call's description; the literal
    // comparison after it shows that translation leaves this text unchanged here.
    translateAddinString(expected, "Fehler bei der Erstellung von Geometrie: %1");
    EXPECT_EQ(creation.message, expected.arg(mzComStringC("no model")));
    EXPECT_EQ(creation.message, mzComStringC("Fehler bei der Erstellung von Geometrie: no model"));
    // The message is also logged with the 5000 prefix used by the run's other record lines.
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 " + creation.message.toStdString()));
    // The failure comes from the first DoIdle, before any node is dispatched.
    EXPECT_TRUE(dispatched().empty());
    EXPECT_TRUE(flag(did::application::DisplayAlerts));
    EXPECT_TRUE(flag(did::application::Interactive));
}

TEST_F(Create3d, ASiblingWithoutAKeyTakesTheLastRow) {
    // The second sibling is a bare string without a key. The part before it is still dispatched,
    // then the run throws "unhandled exception" and sets the export failure message.
    metaObjectC loose = metatest::parsed("PART { MTYP { \"NEG\" } }\n\"loose\"");
    try {
        run(loose);
        FAIL() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.description, mzComStringC("unhandled exception"));
    }
    EXPECT_EQ(dispatched(), (linesT{"PART"}));
    EXPECT_EQ(creation.message,
              TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"), TeskCadComm::getUserApplicationName()));
}

TEST_F(Create3d, AFailedSetUpOfTheCreationOptionsStopsBeforeTheBuild) {
    // The exchange service answers the set-up with the integer 0, which the run treats as a
    // failure.
    xchgtest::answer("metaoption.SetupObjectWithConfigName", "int:0");
    setFlag(did::application::DisplayAlerts, true);
    setOption("AppBeforeCreate", "Result = True");
    clearJournal();
    try {
        run();
        FAIL() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.description, mzComStringC("setupMetaCreationOptions failed"));
        EXPECT_EQ(e.source, mzComStringC("Error"));
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 Error: setupMetaCreationOptions failed"));
    // Only the DisplayAlerts read, its put to false and its restore happen: the run stops before
    // Interactive is touched, before any DoIdle and before the callback.
    EXPECT_EQ(buildCalls(), (std::vector<std::wstring>{L"DisplayAlerts get()", L"DisplayAlerts put(false)",
                                                        L"DisplayAlerts put(true)"}));
    EXPECT_EQ(servicetest::countCalls("ExecuteCallback"), 0);
    // This failure leaves the message empty.
    EXPECT_EQ(creation.message, mzComStringC(""));
    EXPECT_TRUE(flag(did::application::DisplayAlerts));
}

TEST_F(Create3d, AFailedSetUpWithTheCatalogsExceptionThrowsThatException) {
    // The set-up call now fails with the catalog's own exception, which is thrown on as an
    // mzIException whose description contains "failed".
    servicetest::failCall("SetupObjectWithConfigName");
    try {
        run();
        FAIL() << "no exception";
    } catch (const mzComPtrT<mzIException>& e) {
        EXPECT_NE(exceptionText(e).toStdString().find("failed"), std::string::npos);
    }
    // Disarmed here because this fixture's TearDown does not reset it.
    servicetest::failCall("SetupObjectWithConfigName", false);
    // This failure also leaves the message empty.
    EXPECT_EQ(creation.message, mzComStringC(""));
}
