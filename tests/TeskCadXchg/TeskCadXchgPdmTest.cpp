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
    return callLines({"MainWindow", "RaiseWindow", "Widget", "lower", "ActiveDocument", "Export",
                      "OpenProjectFileByMident", "activateApplication", "ExportFile"});
}

int conversions() {
    auto fn = standInExport<int (*)()>("tcTestGeoFormatCallCount");
    return fn ? fn() : -1;
}

void writeFile(const std::wstring& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

}  // namespace

class PartDataManager : public xchgFixtureC {};
class GeometryConversion : public xchgFixtureC {};

TEST_F(PartDataManager, WithoutTheApplicationEveryFunctionAnswersByItsResultAlone) {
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

TEST_F(PartDataManager, WindowsProjectsAndExports) {
    mzIDispatchC application = TeskCadXchg::getNerrowdesk(1);
    ASSERT_TRUE(application);
    EXPECT_TRUE(TeskCadXchg::getNerrowdesk(0));
    EXPECT_TRUE(TeskCadXchg::lowerNerrowdesk());
    EXPECT_TRUE(TeskCadXchg::raiseNerrowdesk());
    EXPECT_EQ(pdmCalls(), (linesT{"MainWindow()", "RaiseWindow()", "MainWindow()", "Widget()", "lower()",
                                  "MainWindow()", "RaiseWindow()"}));
    EXPECT_EQ(recordsBetween("Enter Frame getNerrowdesk", "Leave Frame getNerrowdesk"),
              (linesT{"Enter Frame getNerrowdesk", "Get Result=1", "Leave Frame getNerrowdesk"}));

    servicetest::clearCalls();
    enginetest::clearLog();
    EXPECT_TRUE(TeskCadXchg::exportCurrentProject(mzComStringC("STEP"), mzComStringC("AP214"), mzComStringC("C:\\o.stp")));
    EXPECT_EQ(pdmCalls(), (linesT{"ActiveDocument()", "Export(STEP|AP214|C:\\o.stp)"}));
    EXPECT_EQ(recordsBetween("STEP", "Export Result:1").size(), 7u);  // the three texts, getNerrowdesk, the result

    // No active document: false, and no result record.
    answer("nerrowdesk.ActiveDocument", "empty");
    enginetest::clearLog();
    EXPECT_FALSE(TeskCadXchg::exportCurrentProject(mzComStringC("a"), mzComStringC("b"), mzComStringC("c")));
    EXPECT_FALSE(hasRecord("Export Result:0"));
    EXPECT_FALSE(hasRecord("Export Result:1"));

    // The open by part identifier: any nonzero int opens.
    struct caseS {
        const char* answer;
        bool expected;
    };
    for (const caseS& c : {caseS{"int:2", true}, caseS{"int:0", false}, caseS{"text:1", false}}) {
        answer("nerrowdesk.OpenProjectFileByMident", c.answer);
        servicetest::clearCalls();
        EXPECT_EQ(TeskCadXchg::openNerrowdeskProjectByMIdent(mzComStringC("M-7"), 0), c.expected) << c.answer;
        EXPECT_EQ(pdmCalls(), (linesT{"OpenProjectFileByMident(M-7)"})) << c.answer;
    }
}

TEST_F(PartDataManager, AHeldApplicationAnswersOneForSuccess) {
    TeskCadXchg::heldApplicationT app(TeskCadXchg::getNerrowdesk(0));
    servicetest::clearCalls();
    answer("nerrowdesk.OpenProjectFileByMident", "int:2");
    EXPECT_FALSE(TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-7"), 0));  // 2 is not 1
    answer("nerrowdesk.OpenProjectFileByMident", nullptr);
    EXPECT_TRUE(TeskCadXchg::exportFileFromApplication(&app, mzComStringC("x"), mzComStringC("y"), mzComStringC("z")));
    EXPECT_EQ(pdmCalls(), (linesT{"OpenProjectFileByMident(M-7)", "ExportFile(x|y|z)"}));
    EXPECT_EQ(countCalls("showException"), 0);

    // A failing activation is shown, and the project is still opened.
    servicetest::failCall("activateApplication");
    servicetest::clearCalls();
    EXPECT_TRUE(TeskCadXchg::openProjectFileByMident(&app, mzComStringC("M-8"), 1));
    EXPECT_EQ(pdmCalls(), (linesT{"activateApplication() failed", "OpenProjectFileByMident(M-8)"}));
    EXPECT_EQ(countCalls("showException"), 1);

    // An answer that is no int is shown as the conversion error.
    answer("nerrowdesk.ExportFile", "text:done");
    servicetest::clearCalls();
    EXPECT_FALSE(TeskCadXchg::exportFileFromApplication(&app, mzComStringC("x"), mzComStringC("y"), mzComStringC("z")));
    EXPECT_EQ(callLines({"showException"}),
              (linesT{"showException(Error convert return value in method 'ExportFile'|Typeconversion|)"}));
    // No application held: the failed call is shown.
    servicetest::clearCalls();
    EXPECT_FALSE(TeskCadXchg::activateApplication(nullptr));
    EXPECT_EQ(countCalls("showException"), 1);
}

TEST_F(GeometryConversion, InProcessAndThroughTheSurrogateApplication) {
    auto setFormats = standInExport<void (*)(const wchar_t*)>("tcTestGeoFormatSetFormats");
    ASSERT_TRUE(setFormats);
    setFormats(L"STEP");
    std::wstring dir = testsupport::scratchDir(L"conversions");
    std::wstring source = dir + L"\\part.par", target = dir + L"\\part.stp";
    writeFile(source, "solid");
    mzComStringC from(testsupport::narrow(source).c_str()), to(testsupport::narrow(target).c_str());

    EXPECT_TRUE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("STEP"), mzComStringC("opts")));
    EXPECT_EQ(fileText(target), "converted STEP from .par\nsolid");
    EXPECT_FALSE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("IGES"), mzComStringC("")));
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
    if (auto fail = standInExport<void (*)(int)>("tcTestGeoFormatFail")) fail(1);
    EXPECT_FALSE(TeskCadXchg::convertGeometryFile(from, to, mzComStringC("STEP"), mzComStringC("")));
}
