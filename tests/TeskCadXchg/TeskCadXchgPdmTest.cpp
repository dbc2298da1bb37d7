// The part data manager and the geometry conversions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchg.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using servicetest::callLines;
using servicetest::countCalls;

namespace {

// The part data manager's calls, in order.
linesT pdmCalls() {
    // The service call log is filtered to these members, in the order the calls were made.
    return callLines({"MainWindow", "RaiseWindow", "Widget", "lower", "ActiveDocument", "Export",
                      "OpenProjectFileByMident", "activateApplication", "ExportFile"});
}

// What the part data manager keeps (tcTestNerrowdeskState).
std::wstring pdmState(const char* what) {
    // When no function comes back, or it answers null, the result is "(none)", so comparisons
    // always see a definite text.
    auto fn = standInExport<tcTestNerrowdeskStateF>("tcTestNerrowdeskState");
    const wchar_t* text = fn ? fn(what) : nullptr;
    return text ? text : L"(none)";
}

int conversions() {
    // -1 stands for "no counter available" and keeps it apart from a real count of 0.
    auto fn = standInExport<int (*)()>("tcTestGeoFormatCallCount");
    return fn ? fn() : -1;
}

void writeFile(const std::wstring& path, const std::string& text) {
    // "wb" writes the bytes unchanged, with no line-ending translation. ASSERT_TRUE returns from
    // this void function when the file cannot be opened.
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

}  // namespace

class PartDataManager : public xchgFixtureC {};
class GeometryConversion : public xchgFixtureC {};

TEST_F(PartDataManager, WithoutTheApplicationEveryFunctionAnswersByItsResultAlone) {
    // With the application refused, every function returns false. No service call is made at all,
    // and nothing is logged at level 40000 or above.
    enginetest::refuseInterface("Nerrowdesk.application");
    EXPECT_FALSE(TeskCadXchg::getNerrowdesk(1));
    EXPECT_TRUE(servicetest::hasLine(recordTexts(), "Get Result=0"));
    EXPECT_FALSE(TeskCadXchg::openNerrowdeskProjectByMIdent(mzComStringC("M-1"), 1));
    EXPECT_FALSE(TeskCadXchg::exportCurrentProject(mzComStringC("a"), mzComStringC("b"), mzComStringC("c")));
    EXPECT_FALSE(TeskCadXchg::lowerNerrowdesk());
    EXPECT_FALSE(TeskCadXchg::raiseNerrowdesk());
    EXPECT_TRUE(servicetest::calls().empty());
    for (const auto& r : enginetest::logRecords()) EXPECT_LT(r.level, 40000u) << r.text;  // no error record
}

TEST_F(PartDataManager, TheMainWindowIsRaisedAndLowered) {
    // The window state moves from normal to raised to lowered and back. Only a raise request or
    // raiseNerrowdesk raises it.
    EXPECT_EQ(pdmState("window"), L"normal");
    mzIDispatchC application = TeskCadXchg::getNerrowdesk(1);
    ASSERT_TRUE(application);
    EXPECT_EQ(pdmState("window"), L"raised");
    EXPECT_TRUE(TeskCadXchg::lowerNerrowdesk());
    EXPECT_EQ(pdmState("window"), L"lowered");
    EXPECT_TRUE(TeskCadXchg::getNerrowdesk(0));  // without raise: left as it is
    EXPECT_EQ(pdmState("window"), L"lowered");
    EXPECT_TRUE(TeskCadXchg::raiseNerrowdesk());
    EXPECT_EQ(pdmState("window"), L"raised");
    // getNerrowdesk(1) calls MainWindow and RaiseWindow, while getNerrowdesk(0) makes no window
    // call. Lowering goes through MainWindow, Widget and lower.
    EXPECT_EQ(pdmCalls(), (linesT{"MainWindow()", "RaiseWindow()", "MainWindow()", "Widget()", "lower()",
                                  "MainWindow()", "RaiseWindow()"}));
    EXPECT_EQ(recordsBetween("Enter Frame getNerrowdesk", "Leave Frame getNerrowdesk"),
              (linesT{"Enter Frame getNerrowdesk", "Get Result=1", "Leave Frame getNerrowdesk"}));

    // A window call that fails is not reported: the application was had.
    for (const char* member : {"MainWindow", "Widget", "lower"}) {
        // Each failing step stops the lowering, so the window stays raised, yet lowerNerrowdesk
        // still returns true. failCall(member, false) then lets the call succeed again.
        servicetest::failCall(member);
        EXPECT_TRUE(TeskCadXchg::lowerNerrowdesk()) << member;
        EXPECT_EQ(pdmState("window"), L"raised") << member;
        servicetest::failCall(member, false);
    }
    // With RaiseWindow failing, both raising paths still return true. The window stays lowered
    // from the line before.
    servicetest::failCall("RaiseWindow");
    TeskCadXchg::lowerNerrowdesk();
    EXPECT_TRUE(TeskCadXchg::getNerrowdesk(1));
    EXPECT_TRUE(TeskCadXchg::raiseNerrowdesk());
    EXPECT_EQ(pdmState("window"), L"lowered");
}

TEST_F(PartDataManager, TheProjectOpenedByItsIdentifierIsExportedIntoTheTargetFile) {
    // The process id in the folder name keeps concurrent runs from sharing a target file.
    const std::wstring dir = testsupport::scratchDir(L"pdm-exports-" + std::to_wstring(GetCurrentProcessId()));
    const std::wstring target = dir + L"\\o.stp";
    // Any earlier output is removed, so the empty-text check below passes only if nothing was
    // written.
    DeleteFileW(target.c_str());
    const mzComStringC to = mzComStringC::fromWide(target.c_str());

    // No project open: no active document, no result record, no file.
    EXPECT_FALSE(TeskCadXchg::exportCurrentProject(mzComStringC("STEP"), mzComStringC("AP214"), to));
    // With no project open, only ActiveDocument is reached and no export is attempted.
    EXPECT_EQ(pdmCalls(), (linesT{"ActiveDocument()"}));
    EXPECT_FALSE(hasRecord("Export Result:0"));
    EXPECT_FALSE(hasRecord("Export Result:1"));
    EXPECT_EQ(fileText(target), "");

    // The identifier reaches the part data manager whole, accent included.
    const std::wstring mident = L"M-\u00fc7";
    // Opening with 0 leaves the window state at normal.
    EXPECT_TRUE(TeskCadXchg::openNerrowdeskProjectByMIdent(mzComStringC::fromWide(mident.c_str()), 0));
    EXPECT_EQ(pdmState("project"), mident);
    EXPECT_EQ(pdmState("window"), L"normal");
    // The call list and the log are cleared so the next checks see only this export.
    servicetest::clearCalls();
    enginetest::clearLog();
    EXPECT_TRUE(TeskCadXchg::exportCurrentProject(mzComStringC("STEP"), mzComStringC("AP214"), to));
    EXPECT_EQ(pdmCalls(), (linesT{"ActiveDocument()", "Export(STEP|AP214|" + testsupport::narrow(target) + ")"}));
    EXPECT_EQ(recordsBetween("STEP", "Export Result:1").size(), 7u);  // the three texts, getNerrowdesk, the result
    // The file holds the identifier in UTF-8, so ü appears as the bytes \xc3\xbc. The literal is
    // split so that the 7 is not read as another hex digit.
    EXPECT_EQ(fileText(target), "exported M-\xc3\xbc" "7 as STEP AP214\n");
    EXPECT_EQ(pdmState("exported"), target);

    // A target that cannot be written: the document answers 0.
    const mzComStringC nowhere = mzComStringC::fromWide((dir + L"\\missing\\o.stp").c_str());
    enginetest::clearLog();
    // The missing subfolder makes the write fail, and the export logs Result:0 and returns false.
    EXPECT_FALSE(TeskCadXchg::exportCurrentProject(mzComStringC("STEP"), mzComStringC("AP214"), nowhere));
    EXPECT_TRUE(hasRecord("Export Result:0"));
    // A failing export is an answer of 0 too.
    servicetest::failCall("Export");
    enginetest::clearLog();
    EXPECT_FALSE(TeskCadXchg::exportCurrentProject(mzComStringC("STEP"), mzComStringC("AP214"), to));
    EXPECT_TRUE(hasRecord("Export Result:0"));
    servicetest::failCall("Export", false);
    // A failed export leaves the last exported target unchanged.
    EXPECT_EQ(pdmState("exported"), target);

    // What opens: an identifier opens, an empty one or a failing call does
    // not and leaves the open project; an answer of any nonzero int opens.
    struct caseS {
        const char* name;
        const char* mident;
        const char* answer;  // from the answer table, null for the state's
        bool fails;
        bool expected;
        const wchar_t* project;
    };
    // "answering 0" and "answering a text" both change the project and still return false. Only an
    // int answer other than 0 counts as opened.
    const caseS cases[] = {
        {"another identifier", "M-8", nullptr, false, true, L"M-8"},
        {"an empty identifier", "", nullptr, false, false, L"M-8"},
        {"a failing call", "M-9", nullptr, true, false, L"M-8"},
        {"answering 2", "M-10", "int:2", false, true, L"M-10"},
        {"answering 0", "M-11", "int:0", false, false, L"M-11"},
        {"answering a text", "M-12", "text:1", false, false, L"M-12"},
    };
    for (const caseS& c : cases) {
        answer("nerrowdesk.OpenProjectFileByMident", c.answer);
        servicetest::failCall("OpenProjectFileByMident", c.fails);
        servicetest::clearCalls();
        EXPECT_EQ(TeskCadXchg::openNerrowdeskProjectByMIdent(mzComStringC(c.mident), 0), c.expected) << c.name;
        EXPECT_EQ(pdmState("project"), c.project) << c.name;
        // No case shows an exception, unlike the held-application functions below.
        EXPECT_EQ(countCalls("showException"), 0) << c.name;
        servicetest::failCall("OpenProjectFileByMident", false);
    }
    // Resetting to null hands the answer back to the state for later tests.
    answer("nerrowdesk.OpenProjectFileByMident", nullptr);
}

TEST_F(PartDataManager, AHeldApplicationAnswersOneForSuccess) {
    const std::wstring target = testsupport::scratchDir(L"pdm-held-" + std::to_wstring(GetCurrentProcessId())) + L"\\p.igs";
    DeleteFileW(target.c_str());
    const mzComStringC to = mzComStringC::fromWide(target.c_str());
    // The held application wraps getNerrowdesk(0), so the window state is not changed.
    TeskCadXchg::heldApplicationT app(TeskCadXchg::getNerrowdesk(0));
    servicetest::clearCalls();

    // Nothing open: nothing to export.
    EXPECT_FALSE(TeskCadXchg::exportFileFromApplication(&app, mzComStringC("IGES"), mzComStringC("5.3"), to));
    EXPECT_EQ(fileText(target), "");
    EXPECT_TRUE(TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-7"), 1));
    // The activation flag 1 adds an activateApplication call and marks the state active.
    EXPECT_EQ(pdmState("active"), L"1");
    EXPECT_EQ(pdmState("project"), L"M-7");
    EXPECT_TRUE(TeskCadXchg::exportFileFromApplication(&app, mzComStringC("IGES"), mzComStringC("5.3"), to));
    EXPECT_EQ(fileText(target), "exported M-7 as IGES 5.3\n");
    EXPECT_EQ(pdmCalls(), (linesT{"ExportFile(IGES|5.3|" + testsupport::narrow(target) + ")", "activateApplication()",
                                  "OpenProjectFileByMident(M-7)",
                                  "ExportFile(IGES|5.3|" + testsupport::narrow(target) + ")"}));
    EXPECT_EQ(countCalls("showException"), 0);

    // 2 opens, but is no 1.
    answer("nerrowdesk.OpenProjectFileByMident", "int:2");
    // The answer 2 still opens M-2 but returns false, because only 1 counts as success here.
    EXPECT_FALSE(TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-2"), 0));
    EXPECT_EQ(pdmState("project"), L"M-2");
    answer("nerrowdesk.OpenProjectFileByMident", nullptr);

    // A failing activation is shown, and the project is still opened.
    servicetest::failCall("activateApplication");
    servicetest::clearCalls();
    EXPECT_TRUE(TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-8"), 1));
    // The failed activation is recorded and shown once. The open still follows it.
    EXPECT_EQ(pdmCalls(), (linesT{"activateApplication() failed", "OpenProjectFileByMident(M-8)"}));
    EXPECT_EQ(countCalls("showException"), 1);
    EXPECT_EQ(pdmState("project"), L"M-8");

    // A failing open or export is shown and false.
    for (const char* member : {"OpenProjectFileByMident", "ExportFile"}) {
        servicetest::failCall(member);
        servicetest::clearCalls();
        // member picks which function is called: the export for "ExportFile" and the open
        // otherwise.
        EXPECT_FALSE(std::string(member) == "ExportFile"
                         ? TeskCadXchg::exportFileFromApplication(&app, mzComStringC("IGES"), mzComStringC("5.3"), to)
                         : TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-9"), 0))
            << member;
        EXPECT_EQ(countCalls("showException"), 1) << member;
        servicetest::failCall(member, false);
    }
    // The failed open of M-9 leaves M-8 as the project.
    EXPECT_EQ(pdmState("project"), L"M-8");

    // An answer that is no int is shown as the conversion error.
    answer("nerrowdesk.ExportFile", "text:done");
    servicetest::clearCalls();
    EXPECT_FALSE(TeskCadXchg::exportFileFromApplication(&app, mzComStringC("x"), mzComStringC("y"), to));
    EXPECT_EQ(callLines({"showException"}),
              (linesT{"showException(Error convert return value in method 'ExportFile'|Typeconversion|)"}));
    // No application held: the failed call is shown.
    servicetest::clearCalls();
    // With no application held, the call fails and its error is shown once.
    EXPECT_FALSE(TeskCadXchg::activateApplication(nullptr));
    EXPECT_EQ(countCalls("showException"), 1);
}

TEST_F(GeometryConversion, InProcessAndThroughTheSurrogateApplication) {
    // Only STEP is a supported format, so the IGES conversion below is refused.
    auto setFormats = standInExport<void (*)(const wchar_t*)>("tcTestGeoFormatSetFormats");
    ASSERT_TRUE(setFormats);
    setFormats(L"STEP");
    std::wstring dir = testsupport::scratchDir(L"conversions");
    std::wstring source = dir + L"\\part.par", target = dir + L"\\part.stp";
    writeFile(source, "solid");
    mzComStringC from(testsupport::narrow(source).c_str()), to(testsupport::narrow(target).c_str());

    // The converted file starts with a line naming the format and the source extension, followed
    // by the source's content.
    EXPECT_TRUE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("STEP"), mzComStringC("opts")));
    EXPECT_EQ(fileText(target), "converted STEP from .par\nsolid");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("IGES"), mzComStringC("")));
    // The count is 2 after one success and one refusal, so a refused format still reaches the
    // manager.
    EXPECT_EQ(conversions(), 2);

    // Out of process the manager is made by the surrogate application.
    DeleteFileW(target.c_str());
    servicetest::clearCalls();
    EXPECT_TRUE(TeskCadXchg::convertGeometryFileOutOfProcess(from, to, mzComStringC("STEP"), mzComStringC("opts")));
    EXPECT_EQ(callLines({"CreateObject"}), (linesT{"CreateObject(tvntools.geoformatmgr)"}));
    EXPECT_EQ(conversions(), 3);
    EXPECT_EQ(fileText(target), "converted STEP from .par\nsolid");

    // No manager to be had: false without a conversion.
    answer("host.CreateObject", "empty");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFileOutOfProcess(from, to, mzComStringC("STEP"), mzComStringC("")));
    answer("host.CreateObject", "int:1");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFileOutOfProcess(from, to, mzComStringC("STEP"), mzComStringC("")));
    enginetest::refuseInterface("dllhost64.application");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFileOutOfProcess(from, to, mzComStringC("STEP"), mzComStringC("")));
    enginetest::refuseInterface("tvntools.geoformatmgr");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("STEP"), mzComStringC("")));
    EXPECT_EQ(conversions(), 3);
    // A failing conversion call answers false.
    enginetest::refuseInterface("tvntools.geoformatmgr", false);
    // The fail export is looked up by name. If it is found, fail(1) makes the next conversion
    // fail.
    if (auto fail = standInExport<void (*)(int)>("tcTestGeoFormatFail")) fail(1);
    EXPECT_FALSE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("STEP"), mzComStringC("")));
}
