// The catalog's user-interface services as the add-in uses them: the menu of
// the menu service, message boxes and dialogs, text translation, script
// expressions and modules (VBScript, run by the stand-in's script host), and the
// persistent counter.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommBatch.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommMenu.h"
#include "TeskCadCommVBS.h"
#include "serviceTestHelpers.h"

using namespace enginetest;
using namespace servicetest;

namespace {

typedef std::vector<std::string> linesT;

void addMenuItem(const wchar_t* environment, const wchar_t* text, int key, bool separator) {
    if (auto fn = standInExport<void (*)(const wchar_t*, const wchar_t*, int, int)>("tcTestMenuAddItem"))
        fn(environment, text, key, separator ? 1 : 0);
}
void oddAnswer(const char* call, bool on = true) {
    if (auto fn = standInExport<void (*)(const char*, int)>("tcTestUiOddAnswer")) fn(call, on ? 1 : 0);
}
void setTranslation(const wchar_t* text, const wchar_t* translation) {
    if (auto fn = standInExport<void (*)(const wchar_t*, const wchar_t*)>("tcTestTranslationSet")) fn(text, translation);
}
void setDialogAnswer(const wchar_t* answer) {
    if (auto fn = standInExport<void (*)(const wchar_t*)>("tcTestDialogAnswer")) fn(answer);
}
// The stand-in's script engine is the one of this class until the end of
// the scope (a class that does not exist: a machine without the engine).
class scriptEngineClassC {
public:
    explicit scriptEngineClassC(const wchar_t* classId) { set(classId); }
    ~scriptEngineClassC() { set(nullptr); }

private:
    static void set(const wchar_t* classId) {
        if (auto fn = standInExport<int (*)(const wchar_t*)>("tcTestScriptEngineClass")) fn(classId);
    }
};

// The lines of the shown exceptions ("showException(description|source|)").
linesT shown() { return callLines({"showException"}); }

// Gives the value as text. When toString fails (non-zero), it gives the type name in angle
// brackets instead, which the script table expects as "<empty>" for calls with no result.
std::string text(const mzComVariantC& value) {
    mzComStringC s;
    if (value.toString(&s) != 0) return "<" + value.typeName().toStdString() + ">";
    return s.toStdString();
}

// Reads the whole file in 512-byte chunks until ReadFile fails or reports 0 bytes at the end. A
// file that cannot be opened reads as "<missing>".
std::string readFile(const std::wstring& path) {
    std::string out;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    CloseHandle(file);
    return out;
}

// The counter takes its path as a string built from narrow text, so the wide scratch path is
// narrowed first.
mzComStringC wide(const std::wstring& text) { return mzComStringC(testsupport::narrow(text).c_str()); }

}  // namespace

// ---------------------------------------------------------------------------
// Menus.

TEST(CatalogMenu, TheMenuIsOpenedOncePerConnectionAndAgainAfterAFailureOrARestart) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearCalls();
    TeskCadComm::cadIfaceUIC first = TeskCadComm::getCadIfaceUI();
    TeskCadComm::cadIfaceUIC second = TeskCadComm::getCadIfaceUI();
    EXPECT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(callLines({"GetMenu", "Open"}), (linesT{"GetMenu()", "Open()"}));

    // A stop empties the cache and every handle; the next connection opens anew.
    ASSERT_TRUE(TeskCadComm::TeskCadCommTerm());
    EXPECT_FALSE(first);
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearCalls();
    // With Open failing, the request yields an empty handle and one shown exception. The failed
    // attempt is not cached, so the next request calls GetMenu and Open again, giving the four
    // lines checked below.
    failCall("Open");
    EXPECT_FALSE(TeskCadComm::getCadIfaceUI());
    EXPECT_EQ(shown().size(), 1u);
    failCall("Open", false);
    EXPECT_TRUE(TeskCadComm::getCadIfaceUI());
    EXPECT_EQ(callLines({"GetMenu", "Open"}), (linesT{"GetMenu()", "Open() failed", "GetMenu()", "Open()"}));

    // An "Open" answer that is no integer counts as a failure too.
    ASSERT_TRUE(TeskCadComm::TeskCadCommTerm());
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    oddAnswer("Open");
    EXPECT_FALSE(TeskCadComm::getCadIfaceUI());
}

TEST(CatalogMenu, ExecuteMenuRunsInsideAnApiContextAndAnEmptyMenuShowsTheFailure) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    traceEverything();
    TeskCadComm::cadIfaceUIC menu = TeskCadComm::getCadIfaceUI();
    ASSERT_TRUE(menu);
    clearCalls();
    clearLog();
    EXPECT_TRUE(menu.executeMenuItem(42));
    // ExecuteMenu runs between activate and Deactivate, with the key passed as an int.
    EXPECT_EQ(callLines({"activate", "ExecuteMenu", "Deactivate"}),
              (linesT{"activate()", "ExecuteMenu(int:42)", "Deactivate()"}));
    EXPECT_TRUE(hasLine(recordLines(), "5000 APICTXENTRY"));

    failCall("ExecuteMenu");
    EXPECT_FALSE(menu.executeMenuItem(42));
    EXPECT_EQ(shown().size(), 1u);
    failCall("ExecuteMenu", false);

    clearCalls();
    // A default handle holds no object, so the call fails and shows the null-object exception with
    // source Invoke.
    EXPECT_FALSE(TeskCadComm::cadIfaceUIC().executeMenuItem(42));
    EXPECT_EQ(shown(), (linesT{"showException(Call on NULL object|Invoke|)"}));
}

TEST(CatalogMenu, ListsAndItemsConvertTheirValues) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // Two entries go to "part,menu", one of them a separator, and one goes to "asm,menu". So the
    // "part,menu" list counts 2, and key 9 exists while key 10 does not.
    addMenuItem(L"part,menu", L"Place part", 7, false);
    addMenuItem(L"part,menu", L"", 0, true);
    addMenuItem(L"asm,menu", L"Other", 9, false);
    TeskCadComm::cadIfaceUIC menu = TeskCadComm::getCadIfaceUI();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu.getMenuName().toStdString(), "Quorvane:GetMenuName");
    EXPECT_EQ(menu.getToolbarLargeIcon().toStdString(), "Quorvane:GetToolbarLargeIcon");
    EXPECT_TRUE(menu.testMenuItem(9, mzComStringC("x")));
    EXPECT_FALSE(menu.testMenuItem(10, mzComStringC("x")));

    TeskCadComm::menuListC list = menu.getMenuListForEnvironment(mzComStringC("part,menu"));
    ASSERT_EQ(list.count(), 2);
    TeskCadComm::menuItemC place = list.item(0);
    EXPECT_EQ(place.displayText().toStdString(), "Place part");
    EXPECT_EQ(place.helpText().toStdString(), "help:Place part");
    EXPECT_EQ(place.parent().toStdString(), "part,menu");
    EXPECT_EQ(place.smallIcon().toStdString(), "SmallIcon:Place part");
    EXPECT_EQ(place.key(), 7);
    EXPECT_FALSE(place.isSeparator());
    EXPECT_TRUE(list.item(1).isSeparator());
    EXPECT_FALSE(list.item(2));  // past the end: the call fails, no object
    EXPECT_EQ(menu.getMenuListForEnvironment(mzComStringC("draw,menu")).count(), 0);

    // Values of the wrong kind: 0 items, key 0, no separator.
    oddAnswer("Count");
    oddAnswer("Key");
    oddAnswer("Separator");
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(place.key(), 0);
    // Item 1 is the separator added above, yet with the wrong-kind answer it reads as none.
    EXPECT_FALSE(list.item(1).isSeparator());

    // A wrong-kind answer to the list call itself gives an empty list whose count is 0. The
    // conversion failure is shown with the method name and the source Typeconversion.
    oddAnswer("GetMenuListForEnvironment");
    clearCalls();
    TeskCadComm::menuListC odd = menu.getMenuListForEnvironment(mzComStringC("part,menu"));
    EXPECT_FALSE(odd);
    EXPECT_EQ(odd.count(), 0);
    EXPECT_EQ(shown(),
              (linesT{"showException(Error convert return value in method 'GetMenuListForEnvironment'|Typeconversion|)"}));
}

// ---------------------------------------------------------------------------
// Message boxes, dialogs, translation.

TEST(CatalogDialogs, TheMessageBoxDrivesTheDialogManagerAndReturnsTheAnswer) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // Only these dialog-manager calls are kept for comparison; others are filtered out.
    const linesT operations{"HasDialog", "CreateDialog", "SetProperty", "ShowModal"};
    setDialogAnswer(L"yes");
    clearCalls();
    EXPECT_EQ(TeskCadComm::showTVNMessageBox(mzComStringC("T"), mzComStringC("X"), mzComStringC("ok"),
                                             mzComStringC("critical"), mzComStringC(""), mzComStringC(""))
                  .toStdString(),
              "yes");
    // The six arguments become the six properties in order (title, text, dialog type, icon type,
    // informative text, detailed text), with ShowModal last.
    EXPECT_EQ(callLines(operations),
              (linesT{"HasDialog(ConfirmUI)", "CreateDialog(ConfirmUI)", "SetProperty(title|T)", "SetProperty(text|X)",
                      "SetProperty(dialogtype|ok)", "SetProperty(icontype|critical)", "SetProperty(informativetext|)",
                      "SetProperty(detailedtext|)", "ShowModal()"}));
    EXPECT_TRUE(shown().empty());

    // A failing step ends the sequence with "" and a record, nothing shown.
    traceEverything();
    // A failing name may carry an argument after a colon, so the first case fails only the
    // icontype property. Tracing is on so the 40000-level record can be checked.
    struct caseS {
        const char* failing;
        linesT calls;
    };
    const caseS cases[] = {
        {"SetProperty:icontype",
         {"HasDialog(ConfirmUI)", "CreateDialog(ConfirmUI)", "SetProperty(title|T)", "SetProperty(text|X)",
          "SetProperty(dialogtype|ok)", "SetProperty(icontype|critical) failed"}},
        {"HasDialog", {"HasDialog(ConfirmUI) failed"}},
    };
    // In each case the sequence stops at the failing call, the box answers "", a 40000 record
    // names the missing dialog, and nothing is shown.
    for (const caseS& c : cases) {
        failCall(c.failing);
        clearCalls();
        clearLog();
        EXPECT_EQ(TeskCadComm::showTVNMessageBox(mzComStringC("T"), mzComStringC("X"), mzComStringC("ok"),
                                                 mzComStringC("critical"), mzComStringC(""), mzComStringC(""))
                      .toStdString(),
                  "")
            << c.failing;
        EXPECT_EQ(callLines(operations), c.calls) << c.failing;
        EXPECT_TRUE(hasLine(recordLines(), "40000 Message Box CAD Dialog Not Available")) << c.failing;
        EXPECT_TRUE(shown().empty()) << c.failing;
        failCall(c.failing, false);
    }

    // Without the dialog-manager interface the box answers "" with a record of its own, and none
    // of the dialog calls is made.
    refuseInterface("iface.cadassistdlgmgr");
    clearLog();
    EXPECT_EQ(TeskCadComm::showTVNMessageBox(mzComStringC("T"), mzComStringC("X"), mzComStringC("ok"),
                                             mzComStringC("critical"), mzComStringC(""), mzComStringC(""))
                  .toStdString(),
              "");
    EXPECT_TRUE(hasLine(recordLines(), "40000 FAILED TO RETRIEVE CAD Dialog Manager Object"));
}

TEST(CatalogDialogs, TranslationIsTracedAroundItsApiContext) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    setTranslation(L"Msg_placement_027", L"Bitte das Teil platzieren");
    traceEverything();
    clearLog();
    clearCalls();
    EXPECT_EQ(TeskCadComm::translateResourceText(mzComStringC("Msg_placement_027"), mzComStringC("velarix"))
                  .toStdString(),
              "Bitte das Teil platzieren");
    EXPECT_EQ(callLines({"TranslateResourceText"}), (linesT{"TranslateResourceText(Msg_placement_027|velarix)"}));
    linesT lines = recordLines();
    // At least four lines are needed: the enter line, the context entry, the input line and the
    // leave line.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "5000 Enter Call translateResourceText(input)");
    EXPECT_EQ(lines.back(), "5000 Leave Call translateResourceText(input) -> Bitte das Teil platzieren");
    // context keeps the first context entry only. Both indices start at 0, and the enter line
    // holds index 0, so a context entry found after it is above 0.
    size_t context = 0, input = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "5000 APICTXENTRY" && !context) context = i;
        if (lines[i] == "5000 Input :Msg_placement_027") input = i;
    }
    // The API context is entered before the input is logged.
    EXPECT_GT(context, 0u);
    EXPECT_GT(input, context);

    // A failed translation is shown and gives "".
    failCall("TranslateResourceText");
    clearCalls();
    EXPECT_EQ(TeskCadComm::translateResourceText(mzComStringC("Msg_placement_027"), mzComStringC("velarix"))
                  .toStdString(),
              "");
    // The failed translation is shown once and reads as "".
    EXPECT_EQ(shown().size(), 1u);
}

TEST(CatalogDialogs, CommServiceCallsAndTheParentWindow) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // The dialog answer becomes the path openFileDialog returns.
    setDialogAnswer(L"C:\\parts\\a.kx3");
    clearCalls();
    EXPECT_EQ(TeskCadComm::openFileDialog(mzComStringC("a"), mzComStringC("b"), mzComStringC("c")).toStdString(),
              "C:\\parts\\a.kx3");
    EXPECT_TRUE(TeskCadComm::showAbout());
    EXPECT_TRUE(TeskCadComm::showHelp(mzComStringC("topic")));
    TeskCadComm::showMessageBox(mzComStringC("1"), mzComStringC("2"), mzComStringC("3"), mzComStringC("4"));
    {
        // The working dialog is fetched and shown in this scope and hidden when the scope ends,
        // giving Show followed by Hide.
        TeskCadComm::workingDialogC working;
        working.show(mzComStringC("busy"));
    }
    EXPECT_TRUE(TeskCadComm::setUIParentWindow(int64_t(-1)));
    EXPECT_EQ(callLines({"openFileDialog", "ShowAbout", "ShowHelp", "ShowMessageBox", "GetWorkingDialog", "Show",
                         "Hide", "setParentWindow"}),
              (linesT{"openFileDialog(a|b|c)", "ShowAbout()", "ShowHelp(topic)", "ShowMessageBox(1|2|3|4)",
                      "GetWorkingDialog()", "Show(busy)", "Hide()",
                      "setParentWindow(window:ffffffffffffffff)"}));

    refuseInterface("iface.commservice");
    clearCalls();
    EXPECT_EQ(TeskCadComm::openFileDialog(mzComStringC("a"), mzComStringC("b"), mzComStringC("c")).toStdString(), "");
    EXPECT_FALSE(TeskCadComm::showAbout());
    EXPECT_TRUE(callLines({"openFileDialog", "ShowAbout"}).empty());
}

TEST(CatalogDialogs, TheParentWindowNeedsTheEngine) {
    // No connection is started here. With the engine's export made to fail, setting the parent
    // window fails.
    failEngineExport(true);
    EXPECT_FALSE(TeskCadComm::setUIParentWindow(12345));
}

// ---------------------------------------------------------------------------
// Script expressions and modules.

TEST(CatalogScripts, ExpressionsAreEvaluatedAndFailuresLeaveTheValueAlone) {
    // These cases need a working VBScript engine. Without one, the reason is reported and the test
    // is skipped.
    std::string problem = scriptEngineProblem();
    if (!problem.empty()) GTEST_SKIP() << problem;
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    std::wstring outFile = testsupport::scratchDir(L"scripts") + L"\\written.txt";
    // The file is deleted first, so the content read at the end can only come from the WriteFile
    // case.
    DeleteFileW(outFile.c_str());
    std::string path = testsupport::narrow(outFile);
    struct caseS {
        std::string code;
        int ok;
        std::string value;  // the value as text; for a failure a part of the shown description
    };
    const caseS cases[] = {
        {"1+2*3", 1, "7"},
        {"2 * (3 + 4) - 1", 1, "13"},
        {"UCase(\"abc\") & Len(\"abcd\")", 1, "ABC4"},
        {"\"a\" & 1 & True", 1, "a1True"},
        {"UCase(\"ok\") & (Len(\"abc\") = 3 And Not False)", 1, "OKTrue"},
        {"7 / 2", 1, "3.5"},
        {"TypeName(1.5) & TypeName(Empty) & TypeName(\"\") & TypeName(test)", 1, "DoubleEmptyStringObject"},
        {"test.Record(\"seen \" & CStr(CInt(\"41\") + 1))", 1, "<empty>"},
        {"test.WriteFile(\"" + path + "\", \"line \"\"one\"\"\")", 1, "<empty>"},
        // A raised text does not fail an expression.
        {"IsEmpty(test.Raise(\"noted\"))", 1, "1"},
        {std::string(500, '(') + "1" + std::string(500, ')'), 1, "1"},
        {"1 +", 0, "(line 1"},
        {"1/0", 0, "Division by zero (line 1"},
        {"unknownName(1)", 0, "(line 1"},
        {"\"a\" - 1", 0, "(line 1"},
        {"Err.Raise(1000, \"here\", \"stop here\")", 0, "stop here (line 1"},
        {"Nothing.Name", 0, "(line 1"},
        {"test.WriteFile(\"\", \"x\")", 0, "cannot write the file ''"},
    };
    for (const caseS& c : cases) {
        // Seeded with "untouched" so a failure can be seen to leave the value as it was.
        mzComVariantC value(mzComStringC("untouched"));
        clearCalls();
        EXPECT_EQ(TeskCadComm::evalVBSExpression(mzComStringC(c.code.c_str()), value), c.ok) << c.code;
        EXPECT_EQ(text(value), c.ok ? c.value : "untouched") << c.code;
        linesT lines = shown();
        // A failure shows exactly one exception and a success shows none. The ASSERT keeps
        // lines[0] from being read on an empty list.
        ASSERT_EQ(lines.size(), c.ok ? 0u : 1u) << c.code;
        if (!c.ok) {
            EXPECT_NE(lines[0].find(c.value), std::string::npos) << c.code << ": " << lines[0];
        }
    }
    // Only the Record case reached the record list, and CInt("41") + 1 gives 42.
    EXPECT_EQ(scriptRecords(), (linesT{"seen 42"}));
    // The file holds exactly the second argument with its doubled quotes undone, and no line end.
    EXPECT_EQ(readFile(outFile), "line \"one\"");

    // Without the comm service: a silent 0.
    refuseInterface("iface.commservice");
    clearCalls();
    mzComVariantC value(5);
    EXPECT_EQ(TeskCadComm::evalVBSExpression(mzComStringC("1"), value), 0);
    EXPECT_EQ(text(value), "5");
    EXPECT_TRUE(shown().empty());
}

TEST(CatalogScripts, WithoutTheScriptEngineEveryScriptFailsNamingIt) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    scriptEngineClassC missing(L"{00000000-0000-0000-0000-00000000E0E0}");
    // The engine check itself now reports a problem naming VBScript.
    EXPECT_NE(scriptEngineProblem().find("VBScript"), std::string::npos) << scriptEngineProblem();

    clearCalls();
    mzComVariantC value(5);
    // The evaluation fails, keeps the value and shows one exception that names VBScript.
    EXPECT_EQ(TeskCadComm::evalVBSExpression(mzComStringC("1+1"), value), 0);
    EXPECT_EQ(text(value), "5");
    linesT lines = shown();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("VBScript"), std::string::npos) << lines[0];

    // A module neither loads nor is kept.
    EXPECT_FALSE(TeskCadComm::loadVBSModule(mzComStringC("Function F()\nF = 1\nEnd Function"), mzComStringC("nowhere")));
    // The failed load keeps nothing, so looking the module up by its name finds no object.
    EXPECT_FALSE(TeskCadComm::getVBSModule(mzComStringC("nowhere")));
}

TEST(CatalogScripts, ModulesAreLoadedAndFoundThroughTheScriptManager) {
    std::string problem = scriptEngineProblem();
    if (!problem.empty()) GTEST_SKIP() << problem;
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    clearCalls();
    const char* greetSource = "Function Greet(who)\n  Greet = who & \"!\"\nEnd Function\n";
    mzIDispatchC module = TeskCadComm::loadVBSModule(mzComStringC(greetSource), mzComStringC("greet"));
    ASSERT_TRUE(module);
    // Loading runs inside the API context: the module list is fetched, the source is loaded under
    // its name, and the module is fetched back with Item.
    EXPECT_EQ(callLines({"activate", "Modules", "Load", "Item", "Deactivate"}),
              (linesT{"activate()", "Modules()", "Load(" + std::string(greetSource) + "|greet)", "Item(greet)",
                      "Deactivate()"}));
    // Greet("hi") returns "hi" & "!".
    EXPECT_EQ(text(module.invoke(mzComStringC("Greet"), mzComStringC("hi"))), "hi!");

    // One function calls the other, which calls the named item "test" and
    // the module it is given.
    mzIDispatchC probe = TeskCadComm::loadVBSModule(
        mzComStringC("Function Shout(m)\n"
                     "  Shout = UCase(Describe(m))\n"
                     "End Function\n"
                     "Function Describe(m)\n"
                     "  test.Record TypeName(m)\n"
                     "  Describe = m.Name & \"/\" & m.Greet(\"x\")\n"
                     "End Function\n"
                     "Sub Fail()\n"
                     "  Err.Raise 5, \"src\", \"desc\"\n"
                     "End Sub\n"),
        mzComStringC("probe"));
    ASSERT_TRUE(probe);
    // Shout(module) calls Describe, which records TypeName of the module ("Object") and returns
    // "greet/x!" from its Name and Greet("x"). UCase then gives "GREET/X!".
    EXPECT_EQ(text(probe.invoke(mzComStringC("Shout"), module)), "GREET/X!");
    EXPECT_EQ(scriptRecords(), (linesT{"Object"}));

    // A raising function fails the call with the script's description and
    // line; so does a function the module does not have.
    struct failureS {
        const char* function;
        const char* description;
    };
    for (const failureS& f : {failureS{"Fail", "desc (line 9"}, failureS{"Missing", "no function Missing"}}) {
        mzComVariantC value(mzComStringC("untouched"));
        EXPECT_NE(probe.invokeByName(mzComStringC(f.function), 1, mzComVariantArrayC(), value), 0u) << f.function;
        // The description is read from the last exception. If none is set, the description stays
        // empty and fails the check.
        mzComPtrT<mzIException> exception = mzComGetLastException();
        mzComStringC description;
        if (exception) exception->getDescription(description);
        EXPECT_NE(description.toStdString().find(f.description), std::string::npos)
            << f.function << ": " << description.toStdString();
    }

    mzIDispatchC found = TeskCadComm::getVBSModule(mzComStringC("greet"));
    ASSERT_TRUE(found);
    // The found module reports the name it was loaded under.
    EXPECT_EQ(text(found.getProperty(mzComStringC("Name"))), "greet");
    EXPECT_FALSE(TeskCadComm::getVBSModule(mzComStringC("unknown")));
    // Two calls give two distinct script managers. Both temporaries live until the end of the
    // statement, so one address cannot be reused for the other.
    EXPECT_NE(TeskCadComm::createScriptManager().get(), TeskCadComm::createScriptManager().get());

    // A source that does not compile: "Load" answers 0 and "Item" is not
    // called.
    clearCalls();
    EXPECT_FALSE(TeskCadComm::loadVBSModule(mzComStringC("Function F(\n"), mzComStringC("broken")));
    EXPECT_EQ(callLines({"Load", "Item"}), (linesT{"Load(Function F(\n|broken)"}));

    // With the script manager class refused, even the module loaded above cannot be found, and no
    // manager is made.
    refuseInterface("tvntools.scriptmanager");
    EXPECT_FALSE(TeskCadComm::getVBSModule(mzComStringC("greet")));
    EXPECT_FALSE(TeskCadComm::createScriptManager());
}

// ---------------------------------------------------------------------------
// The persistent counter.

TEST(PersistentCounter, TheCounterLivesInItsFile) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    std::wstring file = testsupport::scratchDir(L"counter") + L"\\runs.cfg";
    DeleteFileW(file.c_str());

    // A missing file is created with the section and the key at its starting value, each line
    // ended by CR LF.
    TeskCadComm::PersistentCounterC counter(wide(file), mzComStringC("Batch"), mzComStringC("Runs"), 0);
    EXPECT_EQ(readFile(file), "[Batch]\r\nRuns=0\r\n");
    EXPECT_EQ(counter.getExecutionCounter(), 0);
    counter.increment();
    counter.increment();
    EXPECT_EQ(counter.getExecutionCounter(), 2);
    // At 2, a limit of 2 counts as reached and a limit of 3 does not.
    EXPECT_TRUE(counter.limitReached(2));
    EXPECT_FALSE(counter.limitReached(3));

    // An existing entry keeps its value; a new key in the same file is added.
    TeskCadComm::PersistentCounterC again(wide(file), mzComStringC("Batch"), mzComStringC("Runs"), 9);
    EXPECT_EQ(again.getExecutionCounter(), 2);
    // Fails is new, so it starts at its given value 5 and is written under the same section.
    TeskCadComm::PersistentCounterC other(wide(file), mzComStringC("Batch"), mzComStringC("Fails"), 5);
    EXPECT_EQ(other.getExecutionCounter(), 5);
    EXPECT_EQ(counter.getExecutionCounter(), 2);
    // Each counter reads the file again, so a value set through one object is seen through another
    // with the same key. The file keeps its keys in the order they were added.
    counter.setExecutionCounter(-3);
    EXPECT_EQ(again.getExecutionCounter(), -3);
    EXPECT_EQ(readFile(file), "[Batch]\r\nRuns=-3\r\nFails=5\r\n");
}

TEST(PersistentCounter, TracedOperationsRunInFramesAndAMissingClassReadsZero) {
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    std::wstring file = testsupport::scratchDir(L"counter2") + L"\\runs.cfg";
    DeleteFileW(file.c_str());
    traceEverything();
    // The counter is made before the log is cleared, so only the get and set frames are checked.
    TeskCadComm::PersistentCounterC counter(wide(file), mzComStringC("S"), mzComStringC("K"), 4);
    clearLog();
    EXPECT_EQ(counter.getExecutionCounter(), 4);
    counter.setExecutionCounter(5);
    linesT lines = recordLines();
    EXPECT_TRUE(hasLine(lines, "5000 Enter Frame getExecutionCounter()"));
    EXPECT_TRUE(hasLine(lines, "5000 Leave Frame setExecutionCounter( newValue )"));

    // With the config class refused, reading gives 0 and writing 8 is lost without a report. Once
    // the class is allowed again, the file still holds 5.
    refuseInterface("tvntools.config");
    EXPECT_EQ(counter.getExecutionCounter(), 0);
    counter.setExecutionCounter(8);  // goes nowhere, unreported
    refuseInterface("tvntools.config", false);
    EXPECT_EQ(counter.getExecutionCounter(), 5);
}
