// The application object's "ConvertFile" called by name with a catalog
// dictionary, against the CAD stand-in in-process and the engine stand-in:
// the roads by root key with what each adds to the dictionary, the pool
// path written into every 3D document, the builders' failures, the events
// flag and the window states around the call, and client mode in a child
// process.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "cadProxyFamily.h"
#include "convertFile.h"
#include "draftTestSupport.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "myAppProxy.h"
#include "mzComException.h"
#include "seAddInShared.h"
#include "seDraft.h"
#include "seErrors.h"
#include "seToolsFixture.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace setoolstest;
using metatest::parsed;

namespace {

// The application object on the stand-in's Application, without an add-in
// object around it.
class appProxyOnC : public myAppProxy {
public:
    explicit appProxyOnC(IDispatch* app) : myAppProxy(nullptr) { application = seCom::dispatchPtrT(app); }
};

// What the replaced builders saw and do.
struct builderScriptS {
    // answer returns the answer field; throwError throws errorC; throwComponent throws a component
    // exception; runReal calls the real 3D builder.
    enum class doE { answer, throwError, throwComponent, runReal };
    doE what = doE::answer;
    int answer = 1;
    mzComStringC message;                 // put into the context before answering or throwing
    std::vector<std::wstring> names;      // document names the builder reports
    // Seen during the build:
    int runs = 0;
    // Starts at 0xFF, so reading 0 afterwards shows the builder ran and saw events turned off.
    unsigned char eventsDuring = 0xFF;
    std::vector<std::string> poolPaths;   // "PoolPath" of each document node, root first ("-" when absent)
    std::wstring lastName;
    std::function<void()> during;         // runs inside the build
};
// A global, because the builders are plain function pointers with no user data; SetUp, TearDown
// and each table case reset it.
builderScriptS script;

// An absent PoolPath setting gives "-", so the expected lists can tell a document without a pool
// path from one that has one.
std::string poolPathOf(metaTreePtrT node) {
    mDocumentCreationOptionSettingC setting =
        m3dDocumentC(node, 0).getCreationOptions().getSettings().getSetting(mzComStringC("PoolPath"), 0);
    return setting.isValid() ? setting.getValue().toStdString() : std::string("-");
}

int scriptedBuild(seCreation3dS& context, metaObjectC& tree, metaTreePtrT root, OccurrenceProps* occProps) {
    ++script.runs;
    script.eventsDuring = getEventsEnabled();
    // For an ASSEMBLY or PART root, every document node is read in the order getDocumentNodes
    // gives; otherwise (the family path, where root is null) only the tree's own root is read.
    if (root && (metaObjectC(root, 0).keyEquals(mzComStringC("ASSEMBLY")) || metaObjectC(root, 0).keyEquals(mzComStringC("PART")))) {
        metaNodeListT nodes = m3dDocumentC(root, 0).getDocumentNodes();
        for (uint64_t i = 0; i < nodes.size(); ++i) script.poolPaths.push_back(poolPathOf(nodes[i]));
    } else {
        script.poolPaths.push_back(poolPathOf(tree.getTreePtr()));
    }
    if (script.during) script.during();
    // Names and message go into the context before the switch, so the proxy has them even when the
    // builder throws; an errorC case thus reports the context's message, not "the exception's own
    // text".
    for (const auto& n : script.names) context.documentNames.pushBack(mzComStringC::fromWide(n.c_str()));
    context.message = script.message;
    switch (script.what) {
        case builderScriptS::doE::throwError:
            throw errorC(mzComStringC("the exception's own text"), 2);
        case builderScriptS::doE::throwComponent:
            throw mzComMakeException(mzComStringC("Catalog"), mzComStringC("stopped by the catalog"));
        case builderScriptS::doE::runReal: {
            // Only the 3D entry passes occProps, so runReal is meant for 3D sources; the last
            // document name is kept for the test to compare with targetFile.
            int result = seCreate3d(context, root, *occProps);
            script.lastName = lastDocumentName(context.documentNames).toStdWString();
            return result;
        }
        default:
            return script.answer;
    }
}

// Adapts the 3D builder signature, with an empty tree standing in for the family tree.
int scripted3d(seCreation3dS& context, metaTreePtrT& root, OccurrenceProps& occProps) {
    metaObjectC none;
    return scriptedBuild(context, none, root, &occProps);
}
// Passes a null root, which sends scriptedBuild down its family branch.
int scriptedFamily(seCreation3dS& context, metaObjectC& tree) { return scriptedBuild(context, tree, metaTreePtrT(), nullptr); }

mzComStringC textOf(const std::wstring& w) { return mzComStringC::fromWide(w.c_str()); }

class ConvertFile : public toolsFixtureC {
protected:
    // Comm is started and install data registered before the builders are replaced; events start
    // enabled, so each test has a known baseline.
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        ASSERT_HRESULT_SUCCEEDED(registerFreshInstallData());
        script = builderScriptS();
        convertFileBuilders().build3d = &scripted3d;
        convertFileBuilders().buildFamily = &scriptedFamily;
        proxy = ProxyPtrT<myAppProxy>(new appProxyOnC(application()));
        // The folder name carries the process id, so concurrent test processes do not share files.
        folder = freshCaseFolder(L"convertfile-" + std::to_wstring(GetCurrentProcessId()));
        setEventsEnabled(1);
    }
    void TearDown() override {
        // Putting the default builders back keeps the scripted ones from leaking into other tests.
        convertFileBuilders() = defaultConvertFileBuilders();
        script = builderScriptS();
        // The cookie is set only when a test registered the application as running.
        if (cookie) RevokeActiveObject(cookie, nullptr);
        proxy = ProxyPtrT<myAppProxy>();
        sestandin::revokeInstallDataClass();
        setEventsEnabled(1);
        EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
        toolsFixtureC::TearDown();
    }

    // The tree written as a meta file of the test's folder; its full name.
    std::wstring writeMeta(const char* name, metaObjectC& tree) {
        std::wstring path = (folder / name).wstring();
        // Saving must succeed, or the source the conversion reads would not exist.
        EXPECT_EQ(tree.saveFile(textOf(path), 1, 0), 1);
        return path;
    }
    static void setOption(metaTreePtrT node, const char* key, const std::string& value) {
        // Looks the setting up with 1, as assemblyTree does before setting a value, unlike
        // poolPathOf, which reads with 0 and checks isValid.
        m3dDocumentC(node, 0).getCreationOptions().getSettings().getSetting(mzComStringC(key), 1).setValue(mzComStringC(value.c_str()));
    }

    mzIDispatchC dictionary(const std::wstring& source, const std::wstring& target, bool batched = true) {
        // Holds the four keys the conversion reads; added() later ignores them and reports only
        // what the conversion wrote.
        mzIDispatchC d = mzIDispatchC::createByName("scripting.dictionary");
        d.invoke(mzComStringC("Add"), mzComStringC("command"), mzComStringC("convert"));
        d.invoke(mzComStringC("Add"), mzComStringC("source"), textOf(source));
        d.invoke(mzComStringC("Add"), mzComStringC("target"), textOf(target));
        d.invoke(mzComStringC("Add"), mzComStringC("batched"), batched);
        return d;
    }
    // "ConvertFile" by name; the result as "int:<n>", or the exception's
    // description when the call failed.
    std::string convert(const mzIDispatchC& args) {
        // Called by name as a script would call it; a nonzero return is turned into "failed:" plus
        // the exception's description, or plus nothing when no exception came back.
        mzIDispatchC object(proxy.get());
        mzComVariantC result;
        mzComPtrT<mzIException> exception;
        mzComVariantArrayC arguments;
        arguments.append(TeskCadProxies::variantFromDispatch(args));
        if (object.invokeMethodEx(mzComStringC("ConvertFile"), arguments, result, exception) != 0) {
            mzComStringC text;
            if (exception) exception->getDescription(text);
            return "failed:" + text.toStdString();
        }
        // -1 is what remains when the result is not an integer.
        int value = -1;
        result.toInt(&value);
        return "int:" + std::to_string(value);
    }
    // The keys the conversion added, "key=value", in order (the four the
    // test put in skipped).
    static std::vector<std::string> added(const mzIDispatchC& d) {
        // Only targetFile and errorMsg are looked for, in that order; each one present is reported
        // as key=value.
        std::vector<std::string> out;
        for (const char* key : {"targetFile", "errorMsg"}) {
            int exists = 0;
            d.invoke(mzComStringC("Exists"), mzComStringC(key)).toInt(&exists);
            if (!exists) continue;
            mzComStringC value;
            d.invoke(mzComStringC("Item"), mzComStringC(key)).toString(&value);
            out.push_back(std::string(key) + "=" + value.toStdString());
        }
        return out;
    }
    // Counts the log records whose text contains "Source=" followed by the given source.
    static int warningsFrom(const char* source) {
        int n = 0;
        for (const auto& r : enginetest::logRecords())
            if (r.text.find(std::string("Source=") + source) != std::string::npos) ++n;
        return n;
    }
    ProxyPtrT<myAppProxy> proxy;
    std::filesystem::path folder;
    // Set only by the drawing test; TearDown revokes it.
    DWORD cookie = 0;
};

// Three document nodes: the top assembly, then parts a and b, in the same order as the file names
// assemblyTree gives them.
const char* kAssembly =
    "ASSEMBLY { NAME { \"top\" } MIDENT { \"ASM-1\" }"
    " MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } PART { NAME { \"a\" } } }"
    " MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1 } PART { NAME { \"b\" } } } }";

// The assembly with a file name for each document and, on the root only,
// the pool path the file brings along.
metaObjectC assemblyTree() {
    metaObjectC tree = parsed(kAssembly);
    metaNodeListT nodes = m3dDocumentC(tree.getTreePtr(), 0).getDocumentNodes();
    const char* files[] = {"top.asm", "a.par", "b.par"};
    for (uint64_t i = 0; i < nodes.size() && i < 3; ++i)
        m3dDocumentC(nodes[i], 0).getCreationOptions().getSettings().getSetting(mzComStringC("FileName"), 1).setValue(mzComStringC(files[i]));
    // Only the root gets a pool path; the other nodes have none, which shows as "-" when the
    // target is empty.
    m3dDocumentC(tree.getTreePtr(), 0).getCreationOptions().getSettings().getSetting(mzComStringC("PoolPath"), 1).setValue(mzComStringC("C:\\from-file"));
    return tree;
}

}  // namespace

TEST_F(ConvertFile, AnAssemblyIsBuiltIntoTheTargetPoolAndNamesItsLastDocument) {
    metaObjectC tree = assemblyTree();
    std::wstring source = writeMeta("frame.meta", tree);
    const std::string target = testsupport::narrow(folder.wstring());
    // The real builder runs, so the files really get written into the target folder.
    script.what = builderScriptS::doE::runReal;
    mzIDispatchC args = dictionary(source, folder.wstring());
    clearJournal();
    enginetest::clearLog();
    ASSERT_EQ(convert(args), "int:1");
    // The target replaces the file's own pool path on all three nodes, root first.
    EXPECT_EQ(script.poolPaths, (std::vector<std::string>{target, target, target}));
    for (const char* f : {"top.asm", "a.par", "b.par"}) EXPECT_TRUE(std::filesystem::exists(folder / f)) << f;
    ASSERT_FALSE(script.lastName.empty());
    // targetFile is the last document name the real builder reported; here that is top.asm, the
    // root, built after its parts.
    EXPECT_EQ(added(args), (std::vector<std::string>{"targetFile=" + testsupport::narrow(script.lastName)}));
    EXPECT_EQ(std::filesystem::path(script.lastName).filename(), "top.asm");
    // Events were off during the build and are back on afterwards.
    EXPECT_EQ(script.eventsDuring, 0);
    EXPECT_EQ(getEventsEnabled(), 1);
    EXPECT_TRUE(logHas("Enter Call ConvertFile(args)"));
    EXPECT_TRUE(logHas("Leave Call ConvertFile(args) -> 1"));
}

TEST_F(ConvertFile, TheBuildersOutcomesBecomeTheResultAndTheDictionarysKeys) {
    struct caseS {
        const char* name;
        const char* meta;           // root of the file ("" for a source that does not exist)
        std::wstring target;
        builderScriptS::doE what;
        int answer;
        const char* message;
        std::string expected;
        std::vector<std::string> keys;
        std::vector<std::string> poolPaths;  // as the builder saw them (empty: the builder did not run)
        int warnings;                        // creation warnings with source "ConvertFile"
    };
    using doE = builderScriptS::doE;
    const std::wstring pool = L"D:\\pool";
    // Example: "no template" answers 0 with that message, giving int:0, errorMsg=no template,
    // D:\pool on all three nodes and one warning per run; "empty target" leaves the root's
    // C:\from-file in place and "-" on the others.
    const caseS cases[] = {
        {"empty target keeps the file's pool paths", kAssembly, L"", doE::answer, 1, "", "int:1",
         {"targetFile=C:\\built\\top.asm"}, {"C:\\from-file", "-", "-"}, 0},
        {"no template", kAssembly, pool, doE::answer, 0, "no template", "int:0",
         {"errorMsg=no template"}, {"D:\\pool", "D:\\pool", "D:\\pool"}, 1},
        {"errorC reports the context's text", kAssembly, pool, doE::throwError, 0, "the context's text", "int:0",
         {"errorMsg=the context's text"}, {"D:\\pool", "D:\\pool", "D:\\pool"}, 1},
        {"a component exception reaches the script", kAssembly, pool, doE::throwComponent, 0, "", "failed:stopped by the catalog",
         {}, {"D:\\pool", "D:\\pool", "D:\\pool"}, 0},
        {"a part family writes no pool path", "PDOC { NAME { \"family\" } }", pool, doE::answer, 1, "", "int:1",
         {"targetFile=C:\\built\\top.asm"}, {"-"}, 0},
        {"a part family answering 0", "PDOC { NAME { \"family\" } }", pool, doE::answer, 0, "no family", "int:0",
         {"errorMsg=no family"}, {"-"}, 1},
        {"a part family's exception propagates", "PDOC { NAME { \"family\" } }", pool, doE::throwError, 0, "", "failed:unhandled exception",
         {}, {"-"}, 0},
        {"a source that does not exist", "", pool, doE::answer, 1, "", "int:0",
         {"errorMsg=convert file called with wrong input"}, {}, 0},
        {"another root key", "MESH { NAME { \"m\" } }", pool, doE::answer, 1, "", "int:0",
         {"errorMsg=convert file called with wrong input"}, {}, 0},
    };
    // A 3D errorC becomes int:0 with the context's message, while a family errorC gives
    // "failed:unhandled exception"; a missing source or a MESH root never reaches a builder, so
    // poolPaths stays empty.
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        // missing.meta is never written, so a case with an empty meta text keeps this path to a
        // file that does not exist.
        std::wstring source = (folder / "missing.meta").wstring();
        if (*c.meta) {
            metaObjectC tree = std::string(c.meta) == kAssembly ? assemblyTree() : parsed(c.meta);
            source = writeMeta("case.meta", tree);
        }
        // script.names is set so that the last reported name is top.asm, which the success cases
        // expect as targetFile.
        script = builderScriptS();
        script.what = c.what;
        script.answer = c.answer;
        script.message = mzComStringC(c.message);
        script.names = {L"C:\\built\\a.par", L"C:\\built\\top.asm"};
        enginetest::clearLog();
        // Each case runs with events first on, then off, and the flag must come back to its value
        // from before the call.
        for (unsigned char before : {1, 0}) {
            setEventsEnabled(before);
            mzIDispatchC args = dictionary(source, c.target);
            // The script is reused for both runs, so the pool paths from the first run are
            // cleared.
            script.poolPaths.clear();
            EXPECT_EQ(convert(args), c.expected);
            EXPECT_EQ(added(args), c.keys);
            EXPECT_EQ(script.poolPaths, c.poolPaths);
            EXPECT_EQ(getEventsEnabled(), before);
            // eventsDuring is only checked for cases where the builder ran.
            if (!c.poolPaths.empty()) {
                EXPECT_EQ(script.eventsDuring, 0);
            }
        }
        // Warnings are counted across both runs, so each case must log twice its per-run count.
        EXPECT_EQ(warningsFrom("ConvertFile"), 2 * c.warnings);
    }
}

TEST_F(ConvertFile, ADrawingBecomesADraftInTheTargetFolderClosedOnlyWhenBatched) {
    cookie = registerRunningApplication(application());
    ASSERT_NE(cookie, 0u);
    metaObjectC tree = parsed(
        "DRAWING { NAME { \"plate\" } ANSICHTNO { 3 } DRAWINGPREFS { UNITBASE { 1000 } } DRAWINGITEMS {"
        " FIGURE { FIGUREPREFS { UNITBASE { 1000 } } FIGURITEMS { LINE { POINT { 0 0 } POINT { 10 0 } } } } } }");
    setOption(tree.getTreePtr(), "FileName", "plate");
    std::wstring source = writeMeta("plate.meta", tree);

    mzIDispatchC args = dictionary(source, folder.wstring(), false);
    clearJournal();
    EXPECT_EQ(convert(args), "int:1");
    EXPECT_TRUE(std::filesystem::exists(folder / "plate 3.dft"));
    // A successful drawing adds no keys to the dictionary, unlike the 3D path's targetFile.
    EXPECT_TRUE(added(args).empty());
    // Not batched: no journal line on the draft document may begin with Close.
    for (const auto& line : calls({L"DraftDocument"})) EXPECT_EQ(line.rfind(L"Close", 0), std::wstring::npos) << testsupport::narrow(line);
    // Exactly one document stays open, a draft with one element.
    ASSERT_EQ(app->documents()->count(), 1u);
    EXPECT_EQ(app->documents()->at(0)->state().draft.elements.size(), 1u);
    EXPECT_EQ(getEventsEnabled(), 1);

    // Batched into another folder: saved and closed.
    std::filesystem::path second = folder / "batched";
    std::filesystem::create_directories(second);
    mzIDispatchC batched = dictionary(source, second.wstring(), true);
    EXPECT_EQ(convert(batched), "int:1");
    EXPECT_TRUE(std::filesystem::exists(second / "plate 3.dft"));
    // The count stays at 1: the batched draft was closed after saving, and the first draft is
    // still open.
    EXPECT_EQ(app->documents()->count(), 1u);

    // Save-as failing: 0 and nothing added.
    std::filesystem::path third = folder / "refused";
    std::filesystem::create_directories(third);
    fail(L"DraftDocument", L"SaveAs", E_FAIL, 1);
    mzIDispatchC refused = dictionary(source, third.wstring(), true);
    // A failed save gives 0, adds no keys and leaves no file, and events are still back on.
    EXPECT_EQ(convert(refused), "int:0");
    EXPECT_TRUE(added(refused).empty());
    EXPECT_FALSE(std::filesystem::exists(third / "plate 3.dft"));
    EXPECT_EQ(getEventsEnabled(), 1);
}

TEST_F(ConvertFile, ShownWindowsGetTheirStatesBackOthersAreLeftAlone) {
    add(L"SolidEdge.PartDocument");
    add(L"SolidEdge.PartDocument");  // activating it hides the first one's window
    ASSERT_EQ(app->documents()->count(), 2u);
    // After the second add, the first document's window is hidden and the second's is shown.
    IDispatch* hidden = app->documents()->at(0)->window()->dispatch();
    IDispatch* shown = app->documents()->at(1)->window()->dispatch();
    ASSERT_FALSE(seCom::toBool(seCom::get(hidden, did::window::Visible)));
    ASSERT_TRUE(seCom::toBool(seCom::get(shown, did::window::Visible)));
    seCom::put(shown, did::window::WindowState, seCom::i4(2));
    seCom::put(hidden, did::window::WindowState, seCom::i4(1));
    IDispatch* opened = nullptr;
    // During the build, both known windows are changed and a third document opens with its own
    // state.
    script.during = [&]() {
        seCom::put(shown, did::window::WindowState, seCom::i4(0));
        seCom::put(hidden, did::window::WindowState, seCom::i4(5));
        add(L"SolidEdge.PartDocument");
        opened = app->documents()->at(2)->window()->dispatch();
        seCom::put(opened, did::window::WindowState, seCom::i4(3));
    };
    metaObjectC tree = parsed("PART { NAME { \"p\" } }");
    std::wstring source = writeMeta("p.meta", tree);
    // Both a normal answer and a component exception are run, so the window states must come back
    // even when the call fails.
    for (builderScriptS::doE what : {builderScriptS::doE::answer, builderScriptS::doE::throwComponent}) {
        script.what = what;
        // The document opened in the first run took the front: show the
        // window again, so that the second run saves its state too.
        seCom::put(shown, did::window::Visible, seCom::vbool(true));
        mzIDispatchC args = dictionary(source, L"");
        EXPECT_EQ(convert(args), what == builderScriptS::doE::answer ? "int:1" : "failed:stopped by the catalog");
        // The window that was shown gets its state 2 back.
        EXPECT_EQ(seCom::toLong(seCom::get(shown, did::window::WindowState)), 2);
        // The hidden window keeps the 5 set during the build; its state was not restored.
        EXPECT_EQ(seCom::toLong(seCom::get(hidden, did::window::WindowState)), 5);
        ASSERT_NE(opened, nullptr);
        // The window of the document opened during the build is left at 3.
        EXPECT_EQ(seCom::toLong(seCom::get(opened, did::window::WindowState)), 3);
        // Only the first run opens a document.
        script.during = [&]() { seCom::put(shown, did::window::WindowState, seCom::i4(0)); };
    }
}

// Client mode, each setting in a child process of its own: the child runs
// one conversion, then checks the process settings or raises a fault.
TEST(ConvertFileClientMode, OnlyTheValueOneMakesAFaultEndTheProcessSilently) {
    wchar_t role[16] = {};
    // The child-role variable is set only in a child process started below; its presence selects
    // the child branch.
    if (GetEnvironmentVariableW(L"VELARIX_CLIENTMODE_CHILD", role, 16) != 0) {
        // The child runs without the fixture, so OLE and comm are started here.
        OleInitialize(nullptr);
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        UINT modeBefore = GetErrorMode();
        // Setting the filter to null returns the current one, which is put back at once; this
        // reads the filter without changing it.
        LPTOP_LEVEL_EXCEPTION_FILTER filterBefore = SetUnhandledExceptionFilter(nullptr);
        SetUnhandledExceptionFilter(filterBefore);
        {
            // Scoped so the proxy is released before the process settings are checked; a source of
            // "" is wrong input, so the call answers 0.
            ProxyPtrT<myAppProxy> proxy(new myAppProxy(nullptr));
            mzIDispatchC args = mzIDispatchC::createByName("scripting.dictionary");
            args.invoke(mzComStringC("Add"), mzComStringC("source"), mzComStringC(""));
            EXPECT_EQ(proxy->ConvertFile(TeskCadProxies::variantFromDispatch(args)), 0);
        }
        // In the fault role, the raised exception must end the process with its own code, so
        // returning here is itself a failure.
        if (std::wstring(role) == L"fault") {
            RaiseException(0xE0C0FFEE, 0, 0, nullptr);
            ADD_FAILURE() << "the fault came back";
            return;
        }
        // In the check role, the conversion must leave the error mode and the unhandled-exception
        // filter as they were.
        EXPECT_EQ(GetErrorMode(), modeBefore);
        LPTOP_LEVEL_EXCEPTION_FILTER filterAfter = SetUnhandledExceptionFilter(filterBefore);
        EXPECT_EQ(filterAfter, filterBefore);
        TeskCadComm::TeskCadCommTerm();
        return;
    }
    struct caseS {
        const wchar_t* mode;  // null: unset
        const wchar_t* role;
        DWORD exitCode;
    };
    // Unset and "0" give a child that checks its settings and exits with 0; only "1" gives a child
    // whose fault ends it with the exception's code.
    const caseS cases[] = {
        {nullptr, L"check", 0},
        {L"0", L"check", 0},
        {L"1", L"fault", 0xE0C0FFEE},
    };
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.mode ? c.mode : L"unset"));
        // The same executable is run, filtered to this one test; exception catching is off, so
        // Google Test does not catch the raised exception.
        std::wstring command = L"\"" + std::wstring(exe) +
                               L"\" --gtest_catch_exceptions=0 --gtest_filter=ConvertFileClientMode.OnlyTheValueOneMakesAFaultEndTheProcessSilently";
        SetEnvironmentVariableW(L"TARVENN_KXCLIENTMODE", c.mode);
        SetEnvironmentVariableW(L"VELARIX_CLIENTMODE_CHILD", c.role);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // With a null environment the child inherits the parent's variables, so both are set
        // before the call and cleared right after.
        BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableW(L"VELARIX_CLIENTMODE_CHILD", nullptr);
        SetEnvironmentVariableW(L"TARVENN_KXCLIENTMODE", nullptr);
        ASSERT_TRUE(started);
        // A child that does not end within 120 seconds is killed with 99, so a blocking fault
        // dialog fails the test instead of hanging it.
        DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
        if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child hung (a fault dialog?)";
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        EXPECT_EQ(code, c.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}
