// Saving a built part under the catalog's save callbacks.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dPart.h"
#include "mzComPath.h"
#include "seErrors.h"

using namespace buildertest;
using seCom::dispatchPtrT;

namespace {

// Fixture that gives each test a new part document and a scratch folder, and saves the parsed
// one-part tree there through savePart.
class PartSave : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        doc = newPart();
        base = testsupport::scratchDir(L"build3dpart-save");
    }
    void TearDown() override {
        // The document reference is dropped before the base fixture is torn down.
        doc = nullptr;
        builderFixtureC::TearDown();
    }
    // Joins folder and name with a backslash and normalizes the result; keeps it in fullName for
    // later file checks; hands savePart the document, the part, that full name, the folder, the
    // current options and the creation record, and returns savePart's result.
    int save(const std::wstring& folder, const std::wstring& name) {
        mzComStringC full = mzComPathC(mzComStringC::fromWide((folder + L"\\" + name).c_str())).normalized().toString();
        fullName = full.toStdWString();
        return meta3dComPartC::savePart(doc, m3dPartC(part.getTreePtr(), 0), full,
                                        mzComPathC(mzComStringC::fromWide(folder.c_str())), opts(), creation);
    }
    // True when Windows reports attributes for the path, that is, when a file or folder exists
    // there.
    bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Reads the status of the application's first document, which is the one the save acts on.
    long state() { return app->documents()->at(0)->state().status; }

    dispatchPtrT doc;
    // A minimal tree with one PART named "p"; save wraps its tree pointer as the part to save.
    metaObjectC part = metatest::parsed("PART { NAME { \"p\" } }");
    std::wstring base, fullName;
};

}  // namespace

TEST_F(PartSave, WithoutCallbacksTheStateIsSetAndTheFileWritten) {
    // Each case pairs a documentState option text with the status it should leave: "12" sets 12,
    // and "abc", which is not a number, leaves 0.
    for (const auto& c : std::vector<std::pair<std::string, long>>{{"12", 12}, {"abc", 0}}) {
        // The options are reset for each case, so nothing from the previous case carries over.
        options = metatest::parsed("CREAOPTS { }");
        setOption("documentState", c.first);
        clearJournal();
        // The old file is deleted so that exists can only succeed if this save wrote the file.
        DeleteFileW((base + L"\\plain.par").c_str());
        EXPECT_EQ(save(base, L"plain.par"), 1);
        EXPECT_EQ(state(), c.second) << c.first;
        auto status = entriesOf(L"Status");
        ASSERT_EQ(status.size(), 1u);
        auto saves = entriesOf(L"SaveAs");
        ASSERT_EQ(saves.size(), 1u);
        // The status is set before the file is written: its journal sequence number is lower than
        // the SaveAs entry's.
        EXPECT_LT(status[0].sequence, saves[0].sequence);
        ASSERT_EQ(saves[0].args.size(), 9u);
        // SaveAs is journaled with nine arguments, and only the first is passed; the other eight
        // are missing.
        for (size_t i = 1; i < 9; ++i) EXPECT_TRUE(saves[0].args[i].missing);
        EXPECT_TRUE(exists(fullName));
    }
}

TEST_F(PartSave, TheCallbacksStopOrTakeTheWritingOver) {
    // The callbacks are scripts, so without script support the test is skipped and reports the
    // fixture's problem text.
    if (noScripts()) GTEST_SKIP() << problem;
    // "DocOnSave" answering 1 has written the file; "DocAfterSave" still runs.
    setOption("DocOnSave", "Result = 1");
    // DocAfterSave records "after" so the test can see that it ran, and answers True so the save
    // completes.
    setOption("DocAfterSave", "test.Record \"after\"\nResult = True");
    clearJournal();
    EXPECT_EQ(save(base, L"taken.par"), 1);
    // No SaveAs entry: once DocOnSave answers 1, the save does not write the file itself.
    EXPECT_TRUE(entriesOf(L"SaveAs").empty());
    EXPECT_EQ(servicetest::scriptRecords(), (std::vector<std::string>{"after"}));

    // New options drop DocOnSave, so this save writes the file itself; DocAfterSave then answers
    // False, which turns the save into an errorC.
    options = metatest::parsed("CREAOPTS { }");
    setOption("DocAfterSave", "Result = False");
    try {
        save(base, L"after.par");
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "Part after save abort");
    }
    // fullName was set by the failed save, so this check is on after.par.
    EXPECT_TRUE(exists(fullName));  // written before the callback stopped

    // "DocOnSave" answering False leaves the writing to the save;
    // "DocBeforeSave" answering False stops before anything is written.
    options = metatest::parsed("CREAOPTS { }");
    setOption("DocOnSave", "Result = False");
    clearJournal();
    EXPECT_EQ(save(base, L"written.par"), 1);
    // With DocOnSave answering False, the save calls SaveAs exactly once.
    EXPECT_EQ(entriesOf(L"SaveAs").size(), 1u);
    options = metatest::parsed("CREAOPTS { }");
    setOption("DocBeforeSave", "Result = False");
    clearJournal();
    try {
        save(base, L"stopped.par");
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "Part before save abort");
    }
    EXPECT_TRUE(entriesOf(L"SaveAs").empty());

    options = metatest::parsed("CREAOPTS { }");
    // A script that raises an error surfaces as an mzIException pointer rather than an errorC, and
    // its description carries the raised text.
    setOption("DocBeforeSave", "test.Raise \"no thread table\"\nResult = False");
    clearJournal();
    try {
        save(base, L"before.par");
        ADD_FAILURE() << "no exception";
    } catch (const mzComPtrT<mzIException>& e) {
        mzComStringC text;
        // The caught pointer must be non-null before getDescription is called on it.
        ASSERT_TRUE(e);
        e->getDescription(text);
        EXPECT_NE(text.toStdString().find("no thread table"), std::string::npos);
    }
    EXPECT_TRUE(entriesOf(L"SaveAs").empty());
}

TEST_F(PartSave, AMissingFolderIsMadeBeforeDocOnSaveRuns) {
    if (noScripts()) GTEST_SKIP() << problem;
    // The tick count makes the folder name new, so the save has to create the folder.
    std::wstring folder = base + L"\\made-" + std::to_wstring(GetTickCount());
    std::wstring target = folder + L"\\by-catalog.par";
    // DocOnSave writes the target file itself and answers True; the write can only succeed if the
    // folder already existed when the script ran.
    setOption("DocOnSave", "test.WriteFile \"" + narrow(target) + "\", \"written by the catalog\"\nResult = True");
    EXPECT_EQ(save(folder, L"by-catalog.par"), 1);
    EXPECT_TRUE(exists(target));
    // The catalog wrote the file, so the save never called SaveAs.
    EXPECT_TRUE(entriesOf(L"SaveAs").empty());
}

TEST_F(PartSave, FailuresOfTheFolderAndOfTheWriteAreErrors) {
    // A plain file named "a-file" means no folder can be made at "a-file\sub".
    std::wstring blocker = base + L"\\a-file";
    // CREATE_ALWAYS creates or truncates the file; closing the handle leaves the file in place.
    HANDLE h = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    std::wstring below = blocker + L"\\sub";
    try {
        save(below, L"x.par");
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        // The message names the folder in the form mzComPathC prints it, not as the raw wide
        // string.
        EXPECT_EQ(e.text.toStdString(),
                  "Unable to create directory: " + mzComPathC(mzComStringC::fromWide(below.c_str())).toString().toStdString());
    }
    EXPECT_TRUE(entriesOf(L"SaveAs").empty());

    // SaveAs on PartDocument now returns HRESULT 2, and the save reports that as "error in SaveAs:
    // " followed by the full name.
    fail(L"PartDocument", L"SaveAs", HRESULT(2));
    try {
        save(base, L"code.par");
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdWString(), L"error in SaveAs: " + fullName);
    }
}
