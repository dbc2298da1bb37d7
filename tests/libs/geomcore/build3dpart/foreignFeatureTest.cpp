// A part opened from a foreign-format file through a part template.
#include <gtest/gtest.h>

#include "TeskCadSystem.h"
#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dFeatBody.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "mzComPath.h"
#include "seApplicationUtils.h"
#include "seDocumentState.h"
#include "seErrors.h"
#include "seModel.h"

using namespace buildertest;
using seCom::dispatchPtrT;

namespace {

// Fixture for opening a part's foreign feature. SetUp writes two template parts, points the
// application's template folder at them, resolves the temporary folder and writes a 23-byte source
// file whose size the tests compare with importedSize.
class ForeignFeature : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        templates = testsupport::scratchDir(L"build3dpart-templates");
        CreateDirectoryW((templates + L"\\ISO Metric").c_str(), nullptr);
        CreateDirectoryW((templates + L"\\mine").c_str(), nullptr);
        sestandin::seDocumentStateS state = sestandin::seDocumentStateS::defaults(solidedge::documentTypePart);
        // Both templates are saved from the same default part state, so the tests tell them apart
        // only by the path that reaches the journal.
        ASSERT_EQ(sestandin::saveDocumentFile(templates + L"\\ISO Metric\\iso metric part.par", state), S_OK);
        ASSERT_EQ(sestandin::saveDocumentFile(templates + L"\\mine\\inch.par", state), S_OK);
        app->services.templateFolder = templates;
        // temp is resolved from %temp% so tempFile() can name the copy the tests look for; the
        // code-page test reassigns it after redirecting TEMP.
        temp = TeskCadSystem::resolveEnvironment(mzComStringC("%temp%")).toStdWString();
        source = testsupport::scratchDir(L"build3dpart-foreign") + L"\\bracket.stp";
        HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // The 23 bytes are the length of this literal, which is where importedSize == 23 in the
        // tests comes from.
        WriteFile(file, "ISO-10303-21; a bracket", 23, &written, nullptr);
        CloseHandle(file);
    }
    // A part whose foreign feature holds the source file under the name.
    metaObjectC partWith(const mzComStringC& fileName) {
        // The design unit base of 25.4 is what the first test reads back as units[0] == 0, the
        // inch unit.
        metaObjectC tree = metatest::parsed("PART { ITEMS { FOEFEAT { } } PARTPREFS { DESIGNUNITBASE { 25.4 } } }");
        m3dPartItemsC items(metaObjectC(tree.getTreePtr(), 0).findChild(m3dPartItemsC::typeKey()), 0);
        m3dFeatForeignC feature(items.getItemByKey(m3dFeatForeignC::typeKey()).getTreePtr(), 0);
        EXPECT_TRUE(feature.setForeignData(mzComStringC("STEP"), mzComStringC("214"), mzComStringC::fromWide(source.c_str())));
        // The file name is set apart from the source path, so tests can give names with paths,
        // drives, streams or dots that differ from the source file's own name.
        feature.getInfo().setFileName(fileName);
        return tree;
    }
    dispatchPtrT open(const metaObjectC& tree, const std::wstring& templ) {
        dispatchPtrT out;
        // The journal is cleared first so opens() and entriesOf() see only the calls of this open;
        // an error thrown by openForeignFeature reaches the caller, which the failure tests catch.
        clearJournal();
        // An empty templ selects the default template; a relative one is looked up under the
        // template folder, as the first two tests check.
        meta3dComPartC::openForeignFeature(docs.get(), m3dPartC(tree.getTreePtr(), 0),
                                           mzComPathC(mzComStringC::fromWide(templ.c_str())), out);
        return out;
    }
    bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::wstring tempFile(const wchar_t* name) {
        return mzComPathC(mzComStringC::fromWide(temp.c_str())).operator+(mzComStringC::fromWide(name)).toString().toStdWString();
    }
    std::vector<std::wstring> opens() {
        std::vector<std::wstring> out;
        for (const auto& e : entriesOf(L"OpenWithTemplate")) {
            std::wstring line;
            // Each OpenWithTemplate call becomes one line, every argument followed by "|" and an
            // omitted one written as "missing"; three arguments with the last omitted give
            // "a|b|missing|".
            for (const auto& a : e.args) line += (a.missing ? L"missing" : a.value) + L"|";
            out.push_back(line);
        }
        return out;
    }
    static std::wstring quoted(const std::wstring& text) { return sestandin::quoteText(text); }

    std::wstring templates, temp, source;
};

}  // namespace

// One open is expected, with the temporary copy, the default template and an omitted third
// argument; then two heals, the model before the imported body, and the copy is gone afterwards.
TEST_F(ForeignFeature, TheFileIsOpenedWithTheDefaultTemplateHealedAndRemoved) {
    metaObjectC tree = partWith("bracket.stp");
    dispatchPtrT doc = open(tree, L"");
    ASSERT_TRUE(doc);
    std::wstring written = tempFile(L"bracket.stp");
    std::wstring defaultTemplate =
        mzComPathC(mzComStringC::fromWide(templates.c_str())).operator+(mzComStringC("ISO Metric\\iso metric part.par")).toString().toStdWString();
    EXPECT_EQ(opens(), (std::vector<std::wstring>{quoted(written) + L"|" + quoted(defaultTemplate) + L"|missing|"}));
    auto heals = entriesOf(L"Heal");
    ASSERT_EQ(heals.size(), 2u);  // the model and the imported body
    EXPECT_EQ(heals[0].objectClass, L"Model");
    EXPECT_EQ(heals[1].objectClass, L"ImportedBody");
    for (const auto& h : heals) EXPECT_EQ(h.args.size(), 2u);
    EXPECT_FALSE(exists(written));
    // The opened document is the newest, so it is taken at count - 1.
    sestandin::seDocumentC* made = app->documents()->at(app->documents()->count() - 1);
    EXPECT_TRUE(made->services.imported);
    EXPECT_EQ(made->services.importedSize, 23);
    EXPECT_EQ(made->state().units[0], 0);  // the design unit base 25.4 is inch
}

TEST_F(ForeignFeature, ARelativeTemplateIsLookedUpInTheTemplateFolder) {
    metaObjectC tree = partWith("bracket.stp");
    EXPECT_TRUE(open(tree, L"mine\\inch.par"));
    ASSERT_EQ(opens().size(), 1u);
    // The backslash appears doubled because journal arguments go through quoteText, the same
    // quoting that quoted() applies.
    EXPECT_NE(opens()[0].find(L"mine\\\\inch.par"), std::wstring::npos) << opens()[0];
}

TEST_F(ForeignFeature, FailuresThrowTheTranslatedTexts) {
    metaObjectC tree = partWith("bracket.stp");
    std::wstring written = tempFile(L"bracket.stp");
    // A missing template: the temporary file stays.
    DeleteFileW(written.c_str());
    // The earlier DeleteFileW clears any leftover copy, so exists(written) afterwards shows the
    // copy was made and left in place when the template was missing.
    std::wstring missingTemplate = templates + L"\\none.par";
    try {
        open(tree, missingTemplate);
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        mzComStringC expected = translateAddinString(L"Template f\u00fcr Foreign Feature wurde nicht gefunden: %1");
        // Only the first 20 characters are compared, a prefix that ends before the %1 placeholder,
        // so the inserted path does not have to match.
        EXPECT_EQ(e.text.toStdWString().rfind(expected.toStdWString().substr(0, 20), 0), 0u) << e.text.toStdString();
    }
    EXPECT_TRUE(exists(written));
    EXPECT_TRUE(opens().empty());

    // Solid Edge answers no document: the file is removed.
    sestandin::seFailureS none;
    none.objectClass = L"Documents";
    none.member = L"OpenWithTemplate";
    // A nullObject failure makes Documents.OpenWithTemplate return no document; the log is cleared
    // so the check below sees only this attempt's lines.
    none.mode = sestandin::seFailureS::modeE::nullObject;
    sestandin::seJournalC::instance().addFailure(none);
    enginetest::clearLog();
    try {
        open(tree, L"");
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        mzComStringC expected =
            translateAddinString(L"Fehler beim \u00d6ffnen der Datei %1. Stellen Sie sicher ob das Format *.%2 unterst\u00fctzt wird")
                .arg(mzComStringC::fromWide(written.c_str()))
                .arg(mzComStringC("stp"));
        EXPECT_EQ(e.text.toStdWString(), expected.toStdWString());
    }
    EXPECT_FALSE(exists(written));
    bool logged = false;
    // Any log line that begins with the 5000 text is enough.
    for (const auto& line : enginetest::logLines()) logged |= line.rfind("5000 Error on opening ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(ForeignFeature, AFailingHealEndsOnlyItsLoop) {
    // Model.Heal is made to fail, yet both heal entries are still journaled and the open succeeds,
    // so the model's failure does not skip the imported body's heal.
    fail(L"Model", L"Heal");
    metaObjectC tree = partWith("bracket.stp");
    EXPECT_TRUE(open(tree, L""));
    auto heals = entriesOf(L"Heal");
    ASSERT_EQ(heals.size(), 2u);
    EXPECT_EQ(heals[1].objectClass, L"ImportedBody");
}

TEST_F(ForeignFeature, TheFileNameStaysInsideTheTemporaryFolder) {
    // Only the last component of a path is used.
    metaObjectC tree = partWith("..\\evil.stp");
    EXPECT_TRUE(open(tree, L""));
    ASSERT_EQ(opens().size(), 1u);
    EXPECT_EQ(opens()[0].rfind(quoted(tempFile(L"evil.stp")) + L"|", 0), 0u) << opens()[0];

    // No name, a dot name, a drive or a stream: nothing is written.
    for (const char* name : {"", ".", "..", "C:evil.stp", "bracket.stp:stream"}) {
        // Each bad name must throw a not-found text before any OpenWithTemplate call reaches the
        // journal.
        metaObjectC bad = partWith(name);
        try {
            open(bad, L"");
            ADD_FAILURE() << name;
        } catch (const errorC& e) {
            EXPECT_NE(e.text.toStdString().find("wurde nicht gefunden"), std::string::npos) << name;
        }
        EXPECT_TRUE(opens().empty()) << name;
    }
    // The drive-relative name "C:evil.stp" must not leave an entry named C in the temporary
    // folder.
    EXPECT_FALSE(exists(temp + L"\\C"));
}

namespace {

// Sets a process environment variable for the life of the guard and puts
// back what it held before.
class environmentValueC {
public:
    // The first call, with no buffer, returns the length including the terminator, or 0 when the
    // variable is unset; the second returns the length without it, so the resize drops the
    // terminator.
    environmentValueC(const wchar_t* name, const std::wstring& value) : name_(name) {
        DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
        had_ = n > 0;
        if (had_) {
            saved_.resize(n);
            saved_.resize(GetEnvironmentVariableW(name, saved_.data(), n));
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    // Passing nullptr deletes the variable, so a name that was unset before the guard is unset
    // again afterwards.
    ~environmentValueC() { SetEnvironmentVariableW(name_.c_str(), had_ ? saved_.c_str() : nullptr); }
    environmentValueC(const environmentValueC&) = delete;
    environmentValueC& operator=(const environmentValueC&) = delete;

private:
    std::wstring name_, saved_;
    bool had_ = false;
};

}  // namespace

// TEMP is redirected to a folder whose name has characters outside the ANSI code page, and the
// source gets a name from the same characters; the copy must be written, opened under its wide
// name and removed.
TEST_F(ForeignFeature, ATemporaryFolderAndFileNameOutsideTheCodePageAreWrittenOpenedAndRemoved) {
    // The temporary folder of a user named "Łódź 測試", and a file of that name.
    const std::wstring beyond = L"\u0141\u00f3d\u017a \u6e2c\u8a66";
    std::wstring folder = testsupport::scratchDir(L"build3dpart-temp") + L"\\" + beyond;
    CreateDirectoryW(folder.c_str(), nullptr);
    environmentValueC userTemp(L"TEMP", folder);
    temp = TeskCadSystem::resolveEnvironment(mzComStringC("%temp%")).toStdWString();
    // This confirms the environment lookup returns the redirected folder before the rest of the
    // test relies on it.
    ASSERT_EQ(testsupport::narrow(temp), testsupport::narrow(folder));

    metaObjectC tree = partWith(mzComStringC::fromWide((beyond + L".stp").c_str()));
    dispatchPtrT doc = open(tree, L"");
    ASSERT_TRUE(doc);
    std::wstring written = tempFile((beyond + L".stp").c_str());
    ASSERT_EQ(opens().size(), 1u);
    EXPECT_EQ(opens()[0].rfind(quoted(written) + L"|", 0), 0u) << testsupport::narrow(opens()[0]);
    sestandin::seDocumentC* made = app->documents()->at(app->documents()->count() - 1);
    EXPECT_TRUE(made->services.imported);
    EXPECT_EQ(made->services.importedSize, 23);
    EXPECT_FALSE(exists(written));
}
