// The part-family build: the roads that build nothing, the build with its
// members, suppressions, saving and member files, and its failures.
#include "partFamilyFixture.h"

#include "TeskCadComm.h"
#include "seErrors.h"

using namespace familytest;

namespace {

typedef std::vector<std::wstring> linesT;

// Fixture for whole family builds through seParametricDocument::Create: it writes a three-feature,
// three-member document with creation options pointing into a scratch folder, then reads back the
// returned names, the files, the open documents and the log warnings.
class PartFamilyBuild : public familyFixtureC {
protected:
    // Shaft (Cylinder), Head (Cone), Collar (Torus); M1 uses all, M2 Shaft
    // and Head, M3 Shaft.
    metaObjectC family(const std::wstring& poolFolder, const char* fileName = "family.par", int unitBase = 1) {
        // The preferences make "Family" the root model, M2 the selected instance and unitBase the
        // unit base, which defaults to 1.
        metaObjectC tree = metatest::parsed(
            paramText({{"Shaft", "Cylinder", {2, 5}}, {"Head", "Cone", {3, 8}}, {"Collar", "Torus", {1, 4}}},
                      {{"M1", {0, 1, 2}}, {"M2", {0, 1}}, {"M3", {0}}},
                      "ROOTMODEL { \"Family\" } SELECTEDINSTANCE { \"M2\" } UNITBASE { " + std::to_string(unitBase) + " }")
                .c_str());
        // FileName is resolved against poolPath, the folder the part and the member files are
        // written to.
        setOption(tree, "FileName", fileName);
        setOption(tree, "poolPath", narrow(poolFolder));
        // The builds in these tests succeed with this nonexistent template path, so no real
        // template file is needed.
        setOption(tree, "TemplateName", "C:\\no\\such\\template.par");
        // DocumentState "2" comes back as the saved part's status 2; PopulateMembers "1" asks for
        // member files.
        setOption(tree, "DocumentState", "2");
        setOption(tree, "PopulateMembers", "1");
        return tree;
    }
    // Create answers 1 when the family is built or found and 0 on any failure, and fills
    // creation's message and documentNames.
    int create(metaObjectC& tree) { return seParametricDocument::Create(creation, tree); }
    // Reads application property 18 as a boolean; the builds switch it off and must give it back.
    bool flag18() { return seCom::toBool(seCom::get(application(), 18)); }
    linesT names() {
        linesT out;
        // Copies documentNames out in order as wide strings.
        for (uint64_t i = 0; i < creation.documentNames.size(); ++i)
            out.push_back(creation.documentNames[i].toStdWString());
        return out;
    }
    static bool fileThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static void touch(const std::wstring& path) {
        // CREATE_ALWAYS makes an empty file or truncates an existing one, which is enough for the
        // build to find the file already there.
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
    }
    size_t documentCount() { return app->documents()->count(); }
    // A text argument as the journal shows it, without its quotes and escapes.
    static std::wstring unquoted(const std::wstring& shown) {
        std::wstring out;
        // Drops the first and last character (the quotes) and, for each backslash, keeps only the
        // character after it, so "a\\b" in quotes becomes a\b; a backslash just before the closing
        // quote is kept as is.
        for (size_t i = 1; i + 1 < shown.size(); ++i) {
            if (shown[i] == L'\\' && i + 2 < shown.size()) ++i;
            out += shown[i];
        }
        return out;
    }
    // The value vectors of the document (what a rescale changes).
    static metaTreePtrT paramtestVectors(metaObjectC& tree) { return tree.findChild(metatest::str("PFEATVECS")); }
    size_t warnings() {
        size_t n = 0;
        // rfind from position 0 matches only at the start, so this counts the records that begin
        // with the warning prefix.
        for (const auto& r : enginetest::logRecords()) n += r.text.rfind("Creation Warning: ", 0) == 0;
        return n;
    }
};

}  // namespace

TEST_F(PartFamilyBuild, BuildsMembersSuppressesSavesAndWritesMemberFiles) {
    // The folder starts without family.par, M1.par and M2.par but with an empty M3.par, so M3
    // takes the existing-file branch while M1 and M2 are written.
    std::wstring folder = pool(L"full");
    std::wstring target = folder + L"\\family.par";
    DeleteFileW(target.c_str());
    DeleteFileW((folder + L"\\M1.par").c_str());
    DeleteFileW((folder + L"\\M2.par").c_str());
    touch(folder + L"\\M3.par");
    metaObjectC tree = family(folder);
    // Property 18 is true before the build; the checks below expect a put of false during the
    // build and true again after it.
    seCom::put(application(), 18, seCom::vbool(true));
    clearJournal();
    enginetest::clearLog();
    EXPECT_EQ(create(tree), 1);
    EXPECT_TRUE(flag18());
    linesT list = names();
    ASSERT_EQ(list.size(), 1u);
    // The returned name is already normalized: normalizing it again changes nothing.
    EXPECT_EQ(mzComPathC(mzComStringC(list[0].c_str())).normalized().toString().toStdWString(), list[0]);
    EXPECT_NE(list[0].find(L"family.par"), std::wstring::npos);

    // Flag 18 was false during the build.
    bool sawOff = false;
    // Any put of false to property 18 on the Application counts, and later puts of true don't
    // clear sawOff.
    for (const auto& e : seJournalC::instance().entries())
        if (e.objectClass == L"Application" && e.dispId == 18 && e.kind == sestandin::seCallKindE::put)
            sawOff = sawOff || e.args[0].value == L"false";
    EXPECT_TRUE(sawOff);

    // The members are added before any member work; the order of the late steps.
    linesT order;
    // order keeps the non-get calls of the watched members on the four family and part classes,
    // each with its first argument, except Close and SaveAs, whose arguments are left off.
    for (const auto& e : seJournalC::instance().entries()) {
        static const linesT watched{L"Add", L"Apply", L"AddSuppressedFeature", L"Status", L"UpdateFamily", L"Update",
                                    L"SaveAs", L"FileName", L"Populate", L"Close"};
        if (e.objectClass == L"FamilyMembers" || e.objectClass == L"FamilyMember" || e.objectClass == L"PartDocument" ||
            e.objectClass == L"Model")
            if (std::find(watched.begin(), watched.end(), e.member) != watched.end() && e.kind != sestandin::seCallKindE::get)
                order.push_back(e.member + (e.args.empty() || e.member == L"Close" || e.member == L"SaveAs" ? L"" : L" " + e.args[0].value));
    }
    // getFeatures calls 5032 too: its last call is the one before saving.
    auto at = [&](const std::wstring& line) { return std::find(order.begin(), order.end(), line) - order.begin(); };
    // at gives the index of the first match, or order.size() when there is none; lastAt turns the
    // reverse distance into the forward index of the last match.
    auto lastAt = [&](const std::wstring& line) {
        return order.size() - 1 - (std::find(order.rbegin(), order.rend(), line) - order.rbegin());
    };
    // Removes the UpdateFamily calls that come before the first "Status 2", so the first four
    // entries must be the three adds and Apply, while the later UpdateFamily calls stay for the
    // checks below.
    order.erase(std::remove(order.begin(), order.begin() + at(L"Status 2"), L"UpdateFamily"), order.begin() + at(L"Status 2"));
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(linesT(order.begin(), order.begin() + 4), (linesT{L"Add \"M1\"", L"Add \"M2\"", L"Add \"M3\"", L"Apply"}));
    // The late steps must run in this order: status 2, the last UpdateFamily, SaveAs, Populate,
    // then Close.
    EXPECT_LT(size_t(at(L"Status 2")), lastAt(L"UpdateFamily"));
    EXPECT_LT(lastAt(L"UpdateFamily"), size_t(at(L"SaveAs")));
    EXPECT_LT(at(L"SaveAs"), at(L"Populate"));
    EXPECT_LT(at(L"Populate"), at(L"Close"));

    // M3.par already existed, so populating logs that the member exists, and the written members
    // are added to the collection.
    EXPECT_TRUE(logHas("Member already exists: "));
    EXPECT_TRUE(logHas("Add part to collection: "));
    EXPECT_TRUE(fileThere(folder + L"\\M1.par"));
    EXPECT_TRUE(fileThere(folder + L"\\M2.par"));
    EXPECT_TRUE(fileThere(target));
    EXPECT_EQ(documentCount(), 0u);  // closed

    // The saved part holds the bodies; the members and suppressions were kept
    // while it was open (the journal): M1 none, M2 Collar, M3 Head and Collar.
    linesT suppressed;
    // One suppression for each feature a member does not use, in member order and then feature
    // order: M1 uses all three, M2 lacks Collar, M3 lacks Head and Collar.
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"AddSuppressedFeature") suppressed.push_back(e.object + L": " + e.args[0].value);
    EXPECT_EQ(suppressed, (linesT{L"FamilyMember M2: Feature Collar", L"FamilyMember M3: Feature Head",
                                  L"FamilyMember M3: Feature Collar"}));
    sestandin::seDocumentStateS saved;
    std::wstring error;
    // The saved file is read back from disk, so the checks cover what was written and not the open
    // state.
    ASSERT_EQ(sestandin::loadDocumentFile(target, saved, error), S_OK) << narrow(error);
    ASSERT_EQ(saved.model.features.size(), 3u);
    EXPECT_EQ(saved.model.features[0].name, L"Shaft");
    // The status is the 2 given as DocumentState.
    EXPECT_EQ(saved.status, 2);
}

TEST_F(PartFamilyBuild, TheUnitBaseRescalesTheBodiesAndTheSelectedMemberIsAppliedLast) {
    std::wstring folder = pool(L"units");
    DeleteFileW((folder + L"\\family.par").c_str());
    // The PopulateMembers option is emptied next, so no member files are written, as the last
    // check shows.
    metaObjectC tree = family(folder, "family.par", 1);
    setOption(tree, "PopulateMembers", "");
    // Kept open: the part's family is looked at before it closes.
    fail(L"PartDocument", L"Close", E_FAIL, 1);
    clearJournal();
    EXPECT_EQ(create(tree), 0);  // the failing close is a COM error: 0 without a message
    EXPECT_EQ(creation.message, mzComStringC(""));
    // The failed close leaves the one part open, so its model can be inspected.
    ASSERT_EQ(documentCount(), 1u);
    IDispatch* part = app->documents()->at(0)->dispatch();
    const auto& m = modelOf(part);
    ASSERT_EQ(m.dimensions.size(), 4u);
    EXPECT_DOUBLE_EQ(m.dimensions[0].value, 0.005);  // Shaft_H: 5 units of 1 in units of 1000
    EXPECT_EQ(m.family.members.size(), 3u);
    EXPECT_EQ(m.family.applied, 1);  // M2
    linesT applied;
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"Apply") applied.push_back(e.object);
    // Each member is applied once, in order, while it is built, and then the selected member M2 is
    // applied again at the end.
    EXPECT_EQ(applied, (linesT{L"FamilyMember M1", L"FamilyMember M2", L"FamilyMember M3", L"FamilyMember M2"}));
    EXPECT_FALSE(fileThere(folder + L"\\M1.par"));
}

TEST_F(PartFamilyBuild, RoadsThatBuildNothing) {
    std::wstring folder = pool(L"roads");
    // The joined file exists: 1 with the resolved path, nothing written.
    SetEnvironmentVariableW(L"POOLROOT", folder.c_str());
    CreateDirectoryW((folder + L"\\pool").c_str(), nullptr);
    touch(folder + L"\\pool\\family.par");
    metaObjectC tree = family(L"%POOLROOT%\\pool");
    // The tree's text is kept to show that a found file leaves the value vectors unrescaled.
    const std::string before = metatest::textOf(tree.getTreePtr());
    EXPECT_EQ(create(tree), 1);
    linesT list = names();
    ASSERT_EQ(list.size(), 1u);
    // No percent sign is left, so the returned name is the expanded path.
    EXPECT_EQ(list[0].find(L"%"), std::wstring::npos);
    EXPECT_NE(list[0].find(L"pool"), std::wstring::npos);
    EXPECT_EQ(documentCount(), 0u);
    EXPECT_EQ(metatest::textOf(tree.getTreePtr()), before);  // not rescaled

    // The FileName is the full name of an open document: 1, the bare name.
    seCom::dispatchPtrT open = newPart();
    std::wstring openName = folder + L"\\open.par";
    // Saving gives the open part a full name in the folder, and that normalized full name becomes
    // the FileName.
    seCom::call(open, did::document::SaveAs, {seCom::bstr(openName.c_str())});
    std::wstring full = mzComPathC(mzComStringC(docOf(open)->fullName().c_str())).normalized().toString().toStdWString();
    metaObjectC again = family(folder, narrow(full).c_str());
    // Resetting documentNames makes names() show only this call's result.
    creation.documentNames = blockArrayT<mzComStringC, 8>();
    size_t docs = documentCount();
    EXPECT_EQ(create(again), 1);
    EXPECT_EQ(names(), (linesT{full}));
    // No document is added or closed when the file is already open in the session.
    EXPECT_EQ(documentCount(), docs);
    EXPECT_TRUE(logHas(" is already loaded in session"));
}

TEST_F(PartFamilyBuild, FailuresAnswerZeroWithTheirMessage) {
    std::wstring folder = pool(L"failures");
    DeleteFileW((folder + L"\\family.par").c_str());
    // Property 18 starts true, and each failing build must leave it true.
    seCom::put(application(), 18, seCom::vbool(true));

    // The template creation fails: its text, one warning, tree kept.
    {
        metaObjectC tree = family(folder);
        const std::string before = metatest::textOf(paramtestVectors(tree));
        // The next Documents.Add answers E_FAIL once, before any part exists.
        fail(L"Documents", L"Add", E_FAIL, 1);
        enginetest::clearLog();
        EXPECT_EQ(create(tree), 0);
        EXPECT_NE(creation.message.toStdString(), "");
        EXPECT_EQ(warnings(), 1u);
        EXPECT_TRUE(logHas("Source=Create Document"));
        // The value vectors are unchanged, so a failure before the part exists rescales nothing.
        EXPECT_EQ(metatest::textOf(paramtestVectors(tree)), before);
        EXPECT_TRUE(flag18());
        // Each block clears its failures so that the next block starts with none.
        seJournalC::instance().clearFailures();
    }
    // SaveAs answers S_FALSE: the save failure, the part stays open.
    {
        metaObjectC tree = family(folder);
        // A failure set up by hand to answer S_FALSE once; S_FALSE is a success code, yet the
        // build counts it as a failed save.
        sestandin::seFailureS f;
        f.objectClass = L"PartDocument";
        f.member = L"SaveAs";
        f.hr = S_FALSE;
        f.remaining = 1;
        seJournalC::instance().addFailure(f);
        // The reset keeps a name left from an earlier block from hiding that none is returned.
        creation.documentNames = blockArrayT<mzComStringC, 8>();
        EXPECT_EQ(create(tree), 0);
        EXPECT_EQ(creation.message.toStdString().rfind("Error while saving part: ", 0), 0u) << creation.message.toStdString();
        EXPECT_TRUE(names().empty());
        // The unsaved part stays open as the one document.
        EXPECT_EQ(documentCount(), 1u);
        EXPECT_TRUE(flag18());
        seJournalC::instance().clearFailures();
    }
    // A failing suppression: 0, the message unchanged, no warning.
    {
        metaObjectC tree = family(folder);
        creation.message = mzComStringC("before");
        fail(L"FamilyMember", L"AddSuppressedFeature", E_FAIL, 1);
        enginetest::clearLog();
        EXPECT_EQ(create(tree), 0);
        EXPECT_EQ(creation.message, mzComStringC("before"));
        EXPECT_EQ(warnings(), 0u);
        // The part from the S_FALSE block and this block's part are both still open, giving two.
        EXPECT_EQ(documentCount(), 2u);
        seJournalC::instance().clearFailures();
    }
    // DocumentState not a number writes 0.
    {
        // A separate file name keeps this build from finding a file left by the earlier blocks.
        metaObjectC tree = family(folder, "state.par");
        DeleteFileW((folder + L"\\state.par").c_str());
        setOption(tree, "DocumentState", "x");
        setOption(tree, "PopulateMembers", "");
        clearJournal();
        EXPECT_EQ(create(tree), 1);
        EXPECT_EQ(argsOf(L"Status"), (linesT{L"0"}));
        // The empty PopulateMembers makes no Populate call.
        EXPECT_EQ(argsOf(L"Populate").size(), 0u);
    }
}

// Every answer of the save but S_OK is the saving error with the part's
// path, one warning and the part left open; a failure of any other call
// (here during the bodies) answers 0 without a message or a warning.
TEST_F(PartFamilyBuild, EveryFailedSaveIsTheSavingErrorAndOtherFailuresStaySilent) {
    // One failure is planted per case; savingError tells whether the case expects the saving
    // message and a warning, or a silent 0.
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        HRESULT hr;
        const wchar_t* description;  // a description makes the call answer DISP_E_EXCEPTION
        bool savingError;
    };
    const caseS cases[] = {
        {L"PartDocument", L"SaveAs", E_FAIL, L"", true},
        {L"PartDocument", L"SaveAs", E_ACCESSDENIED, L"the disk is full", true},
        {L"PartDocument", L"SaveAs", S_FALSE, L"", true},
        {L"", L"SetAxisOfRevolution", E_FAIL, L"", false},
        {L"Models", L"AddFiniteRevolvedProtrusion", E_FAIL, L"no revolve", false},
    };
    std::wstring folder = pool(L"saves");
    for (const auto& c : cases) {
        // The trace names the member, the HRESULT as a signed number, and the description.
        SCOPED_TRACE(narrow(std::wstring(c.member) + L" " + std::to_wstring(long(c.hr)) + L" " + c.description));
        // family.par is deleted each round, so no case finds the previous case's file and takes
        // the already-built road.
        DeleteFileW((folder + L"\\family.par").c_str());
        metaObjectC tree = family(folder);
        creation.message = mzComStringC("");
        creation.documentNames = blockArrayT<mzComStringC, 8>();
        fail(c.objectClass, c.member, c.hr, 1, c.description);
        clearJournal();
        enginetest::clearLog();
        // docs counts the parts left open by earlier cases, since each failing case leaves one
        // open.
        size_t docs = documentCount();

        EXPECT_EQ(create(tree), 0);
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(documentCount(), docs + 1);  // the new part stays open, unsaved
        EXPECT_FALSE(fileThere(folder + L"\\family.par"));
        if (c.savingError) {
            linesT saves = argsOf(L"SaveAs");
            ASSERT_EQ(saves.size(), 1u);
            // The path is SaveAs's first argument; everything from the first ", " on is dropped.
            std::wstring path = saves[0].substr(0, saves[0].find(L", "));
            // At least the two quotes must be there before unquoting.
            ASSERT_GE(path.size(), 2u);
            path = unquoted(path);
            EXPECT_NE(path.find(L"family.par"), std::wstring::npos) << narrow(path);
            // The message carries the same path that was passed to SaveAs.
            EXPECT_EQ(creation.message.toStdWString(), L"Error while saving part: " + path);
            EXPECT_EQ(warnings(), 1u);
            EXPECT_TRUE(logHas("Source=Create Document"));
        } else {
            // A failure while the bodies are built stops before any save.
            EXPECT_EQ(argsOf(L"SaveAs").size(), 0u);
            EXPECT_EQ(creation.message.toStdWString(), L"");
            EXPECT_EQ(warnings(), 0u);
        }
        seJournalC::instance().clearFailures();
    }
}

TEST_F(PartFamilyBuild, TheOptionsAreSetUpUnderTheVelarixConfigurationAndAFailedSetUpIsShownAndStopsTheBuild) {
    std::wstring folder = pool(L"setup");
    // Property 18 starts true, and the refused set-up must leave it true.
    seCom::put(application(), 18, seCom::vbool(true));
    {
        metaObjectC tree = family(folder, "setup.par");
        DeleteFileW((folder + L"\\setup.par").c_str());
        servicetest::clearCalls();
        EXPECT_EQ(create(tree), 1) << creation.message.toStdString();
        // callLines keeps only the config calls; the set-up is asked for once, with the fixture's
        // module name velarix.
        EXPECT_EQ(servicetest::callLines({"SetupObjectWithConfigName.config"}),
                  (std::vector<std::string>{"SetupObjectWithConfigName.config(velarix)"}));
    }
    // The catalog refuses: its exception is shown, then the build stops
    // with its own message and warning before any document is made.
    {
        metaObjectC tree = family(folder, "refused.par");
        DeleteFileW((folder + L"\\refused.par").c_str());
        size_t documentsBefore = documentCount();
        // Every SetupObjectWithConfigName call fails until this is switched off right after the
        // build.
        servicetest::failCall("SetupObjectWithConfigName");
        servicetest::clearCalls();
        enginetest::clearLog();
        EXPECT_EQ(create(tree), 0);
        servicetest::failCall("SetupObjectWithConfigName", false);
        EXPECT_EQ(creation.message, mzComStringC("SEParametricDocumentC: Couldn't setup creation options"));
        // showException runs once for the catalog's exception, besides the build's own message and
        // warning.
        EXPECT_EQ(servicetest::countCalls("showException"), 1);
        EXPECT_EQ(warnings(), 1u);
        EXPECT_EQ(documentCount(), documentsBefore);
        EXPECT_FALSE(fileThere(folder + L"\\refused.par"));
        EXPECT_TRUE(flag18());
    }
}

TEST_F(PartFamilyBuild, FileNamesStayInTheFolderAndMemberNamesBecomeSafeFileNames) {
    std::wstring folder = pool(L"unsafe");
    // Each name leaves the pool folder: a parent step, an absolute path, a rooted path, and a sub
    // folder that climbs twice.
    for (const char* name : {"..\\out.par", "C:\\elsewhere\\x.par", "\\root.par", "sub\\..\\..\\x.par"}) {
        SCOPED_TRACE(name);
        metaObjectC tree = family(folder, name);
        enginetest::clearLog();
        size_t docs = documentCount();
        EXPECT_EQ(create(tree), 0);
        // The message repeats the FileName as given.
        EXPECT_EQ(creation.message.toStdString(), std::string("file name leaves the target folder: ") + name);
        EXPECT_EQ(warnings(), 1u);
        // The build is refused before any document is made.
        EXPECT_EQ(documentCount(), docs);
    }

    // The member names hold characters that file names can't, and the build turns each of them
    // into an underscore, so c:d? becomes c_d_.par.
    metaObjectC tree = metatest::parsed(paramText({{"Box", "Cube", {1}}}, {{"a\\\\b", {0}}, {"c:d?", {0}}}).c_str());
    DeleteFileW((folder + L"\\safe.par").c_str());
    DeleteFileW((folder + L"\\a_b.par").c_str());
    setOption(tree, "FileName", "safe.par");
    setOption(tree, "poolPath", narrow(folder));
    setOption(tree, "PopulateMembers", "1");
    EXPECT_EQ(create(tree), 1);
    EXPECT_TRUE(fileThere(folder + L"\\a_b.par"));
    EXPECT_TRUE(fileThere(folder + L"\\c_d_.par"));
}

// Members named like devices would be written to the device, which
// "exists" as a file would: with member files asked for, the build is
// refused with the warning that names the file before anything is made;
// without them the names make no file and the family is built.
TEST_F(PartFamilyBuild, MembersNamedLikeDevicesRefuseTheMemberFilesWithAWarning) {
    std::wstring folder = pool(L"devices");
    // Each case pairs a member name with the file name the message shows; the names mix upper and
    // lower case and include CONIN$ and conout$.
    const struct {
        const char* member;
        const char* file;
    } cases[] = {{"CON", "CON.par"}, {"nul", "nul.par"}, {"COM1", "COM1.par"}, {"CONIN$", "CONIN$.par"},
                 {"conout$", "conout$.par"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        DeleteFileW((folder + L"\\devices.par").c_str());
        // M1 comes first, and the checks below show that no member file work happened even for it.
        metaObjectC tree = metatest::parsed(
            paramText({{"Box", "Cube", {1}}}, {{"M1", {0}}, {c.member, {0}}}).c_str());
        setOption(tree, "FileName", "devices.par");
        setOption(tree, "poolPath", narrow(folder));
        setOption(tree, "PopulateMembers", "1");
        enginetest::clearLog();
        clearJournal();
        size_t docs = documentCount();
        // The reset lets names() show that the refused build returns no name.
        creation.documentNames = blockArrayT<mzComStringC, 8>();
        EXPECT_EQ(create(tree), 0);
        EXPECT_EQ(creation.message.toStdString(), std::string("file name names a device: ") + c.file);
        EXPECT_EQ(warnings(), 1u);
        EXPECT_TRUE(logHas("Source=Create Document"));
        EXPECT_FALSE(logHas("Member already exists: "));
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(documentCount(), docs) << "nothing was made";
        EXPECT_TRUE(argsOf(L"Populate").empty());
        EXPECT_FALSE(fileThere(folder + L"\\devices.par"));

        // With PopulateMembers "0" the same tree is built and writes devices.par, because no
        // member files are asked for.
        setOption(tree, "PopulateMembers", "0");
        EXPECT_EQ(create(tree), 1) << creation.message.toStdString();
        EXPECT_TRUE(fileThere(folder + L"\\devices.par"));
    }

    // The members' writer itself refuses such a name.
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
    seCom::call(members, did::familyMembers::Add, {seCom::bstr(L"AUX")});
    enginetest::clearLog();
    try {
        // populateMembers throws errorC for AUX.par instead of writing it, before any
        // existing-file log.
        seParametricDocument::populateMembers(members, mzComPathC(mzComStringC(narrow(folder).c_str())));
        ADD_FAILURE() << "AUX accepted";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "file name names a device: AUX.par");
    }
    EXPECT_FALSE(logHas("Member already exists: "));
}

TEST_F(PartFamilyBuild, FramesAreTracedAndAFailingRevolveLogsEachFrameItLeaves) {
    std::wstring folder = pool(L"traces");
    DeleteFileW((folder + L"\\traced.par").c_str());
    // A TorusSegment, whose body comes from a revolve, as the failing case below shows.
    metaObjectC tree = metatest::parsed(paramText({{"Arc", "TorusSegment", {1, 4, 90}}}, {{"M1", {0}}}).c_str());
    setOption(tree, "FileName", "traced.par");
    setOption(tree, "poolPath", narrow(folder));
    enginetest::clearLog();
    EXPECT_EQ(create(tree), 1);
    // recordLines reads back the traced lines; each expected frame line starts with the level
    // 5000.
    auto lines = servicetest::recordLines();
    for (const char* text : {"5000 Enter Frame Create(ctrl,obj)", "5000 Enter Frame CreateDefaultFeatures(paramDocument, actPart )",
                             "5000 Enter Frame Create( feature, actPart,familyMember )", "5000 Enter Frame getFeatures(part)",
                             "5000 Leave Frame Create(ctrl,obj)"})
        EXPECT_TRUE(servicetest::hasLine(lines, text)) << text;

    DeleteFileW((folder + L"\\traced.par").c_str());
    // This tree has no model instances, and its body uses the same revolve that is made to fail.
    metaObjectC failing = metatest::parsed(paramText({{"Arc", "TorusSegment", {1, 4, 90}}}).c_str());
    setOption(failing, "FileName", "traced.par");
    setOption(failing, "poolPath", narrow(folder));
    fail(L"Models", L"AddFiniteRevolvedProtrusion", E_FAIL, 1);
    enginetest::clearLog();
    EXPECT_EQ(create(failing), 0);
    std::vector<std::string> exceptions;
    // substr(19) drops the 19 characters of "40000 Exception in ", leaving the frame name, and the
    // frames are expected innermost first.
    for (const auto& l : servicetest::recordLines())
        if (l.rfind("40000 Exception in ", 0) == 0) exceptions.push_back(l.substr(19));
    EXPECT_EQ(exceptions, (std::vector<std::string>{"CreateDefaultFeature(defaultInstance, actPart)",
                                                    "Create( feature, actPart,familyMember )",
                                                    "CreateDefaultFeatures(paramDocument, actPart )"}));

    // Above 5000 nothing is written.
    enginetest::setLogLevel("tarvenn.codetrack", 6000);
    // With the channel at 6000 and the code-track level at -2, every record written must be above
    // 5000.
    logChannelCodetrack.level = -2;
    enginetest::clearLog();
    DeleteFileW((folder + L"\\traced.par").c_str());
    EXPECT_EQ(create(tree), 1);
    for (const auto& r : enginetest::logRecords()) EXPECT_GT(r.level, 5000) << r.text;
}
