// The document-management scripting object over the stand-in's Insight
// server.
#include <fstream>

#include <gtest/gtest.h>

#include "insightProxy.h"
#include "proxyAutoTypeCast.h"
#include "seModel.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

class Insight : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        proxy = new insightProxyC(seCom::dispatchPtrT(application()));
        hold = mzComPtrT<mzIUnknown>(proxy);
    }
    void TearDown() override {
        // Dropping hold before the base TearDown ends the proxy while the application it was made
        // over still exists.
        hold = mzComPtrT<mzIUnknown>();
        toolsFixtureC::TearDown();
    }
    sestandin::seInsightServerS& server() { return app->services.insight; }
    // The journal lines recorded against the Insight object only, used to check which server calls
    // a method made.
    std::vector<std::wstring> insightCalls() { return calls({L"Insight"}); }
    // A call by name as a script makes it; the result's text, or "failed".
    std::string byName(const char* name, std::vector<mzComVariantC> arguments) {
        // Each argument goes into a variant array in order, so the call reaches the proxy as a
        // script would make it, through its method table and not through the typed C++ methods.
        mzComVariantArrayC list;
        list.resize(unsigned(arguments.size()));
        for (size_t i = 0; i < arguments.size(); ++i) list[int(i)] = arguments[i];
        mzComVariantC result;
        mzComPtrT<mzIException> exception;
        // A nonzero return from invokeByName stands for a failed call; the exception object is not
        // read, so every failure gives the same "failed" text.
        if (proxy->invokeByName(mzComStringC(name), 1, list, result, exception) != 0) return "failed";
        return result.asString().toStdString();
    }
    void setCachePath(const std::wstring& path) {
        seCom::call(application(), did::application::SetGlobalParameter, {seCom::i4(22), seCom::bstr(path.c_str())});
    }

    // A raw pointer for calling the typed methods directly; it does not own the proxy, hold does.
    insightProxyC* proxy = nullptr;
    // hold keeps the COM reference on the proxy from SetUp to TearDown, so the raw proxy pointer
    // stays valid for the whole test.
    mzComPtrT<mzIUnknown> hold;
};

}  // namespace

TEST_F(Insight, WithoutInsightEveryMethodAnswersZero) {
    // With the server absent, each method should answer 0 without calling it; GetCachePath is the
    // one exception and still reads the global parameter.
    server().present = false;
    setCachePath(L"C:\\cache");
    mzComStringC name("a.par");
    // Clearing after setCachePath keeps the parameter call out of the journal, so the zero count
    // at the end covers only the proxy's own calls.
    clearJournal();
    EXPECT_EQ(proxy->FolderExists(name), 0);
    EXPECT_EQ(proxy->FileExists(name), 0);
    EXPECT_EQ(proxy->CreateFolder(name), 0);
    EXPECT_EQ(proxy->CheckInActiveDoc(name), 0);
    EXPECT_EQ(proxy->CheckInDocument(name), 0);
    EXPECT_EQ(proxy->CheckOutDocument(name), 0);
    EXPECT_EQ(proxy->IsInsightSupported(), 0);
    EXPECT_EQ(proxy->SetInsightUserNamePassword(name, name, name, name), 0);
    EXPECT_EQ(proxy->EnableDeveloperLog(true), 0);
    EXPECT_EQ(proxy->DownloadDocumentFromServer(name), 0);
    EXPECT_EQ(proxy->setInsightDocumentState(name, 3), 0);
    EXPECT_EQ(proxy->GetCachePath().toStdString(), "C:\\cache");
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 Insight Interface is not available"));
    EXPECT_EQ(insightCalls().size(), 0u);
}

// The server is seeded with one file and one folder; CreateFolder followed by FolderExists
// answering 1 shows the new folder really reached the server.
TEST_F(Insight, FilesAreCheckedInOutAndLookedUp) {
    server().files.push_back({L"known.par"});
    server().folders.push_back(L"parts");
    EXPECT_EQ(proxy->FileExists(mzComStringC("known.par")), 1);
    EXPECT_EQ(proxy->FolderExists(mzComStringC("parts")), 1);
    EXPECT_EQ(proxy->FolderExists(mzComStringC("other")), 0);
    EXPECT_EQ(proxy->CreateFolder(mzComStringC("other")), 1);
    EXPECT_EQ(proxy->FolderExists(mzComStringC("other")), 1);
    EXPECT_EQ(proxy->IsInsightSupported(), 1);

    // A file the server lacks is not checked out.
    clearJournal();
    EXPECT_EQ(proxy->CheckOutDocument(mzComStringC("new.par")), 0);
    // Check-out asks FileExists first, with the name and false, and stops right there when the
    // file is missing; no CheckOut call follows.
    EXPECT_EQ(insightCalls(), (std::vector<std::wstring>{L"FileExists method(\"new.par\", false)"}));
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 new.par does not exist"));
    EXPECT_EQ(proxy->CheckOutDocument(mzComStringC("known.par")), 1);
    EXPECT_TRUE(server().findFile(L"known.par")->checkedOut);

    // The check-in holds the application's Boolean 18 false around the call.
    clearJournal();
    // Check-in does not require the file to exist: it answers 1, and the server holds the new file
    // afterwards.
    EXPECT_EQ(proxy->CheckInDocument(mzComStringC("new.par")), 1);
    std::vector<std::wstring> order;
    for (const auto& line : calls({L"Application", L"Insight"}))
        if (line.rfind(L"DisplayAlerts", 0) == 0 || line.rfind(L"CheckIn", 0) == 0) order.push_back(line);
    // The alert flag is read, set false, the CheckIn runs, and only then is the flag set true
    // again.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"DisplayAlerts get()", L"DisplayAlerts put(false)",
                                                L"CheckIn method(1, [\"new.par\"], missing)",
                                                L"DisplayAlerts put(true)"}));
    EXPECT_TRUE(server().findFile(L"new.par"));

    // A failing check-in is caught and logged.
    fail(L"Insight", L"CheckIn");
    EXPECT_EQ(proxy->CheckInDocument(mzComStringC("x.par")), 0);
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 Exception in insight->CheckInDocumentsToServer"));
}

TEST_F(Insight, TheActiveDocumentIsCheckedIn) {
    // The part is saved to a scratch file so the active document has a full name the check-in can
    // send.
    std::wstring file = testsupport::scratchDir(L"insight-active") + L"\\active.par";
    seCom::dispatchPtrT part = newPart();
    seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
    // The string argument is not read: the name checked in is the active document's full name.
    EXPECT_EQ(proxy->CheckInActiveDoc(mzComStringC("not read")), 1);
    EXPECT_TRUE(server().findFile(app->activeDocument()->fullName()));
    // A drawing active: its name cannot be had, an empty name is checked in.
    add(L"SolidEdge.DraftDocument");
    clearJournal();
    EXPECT_EQ(proxy->CheckInActiveDoc(mzComStringC("")), 1);
    // Exactly one CheckIn reaches the server, carrying an empty name.
    EXPECT_EQ(insightCalls(), (std::vector<std::wstring>{L"CheckIn method(1, [\"\"], missing)"}));
}

TEST_F(Insight, TheCredentialsReachInsightAndNoLogRecord) {
    // The log level is raised and the log cleared, so every record the call writes is captured and
    // then searched for the four argument texts.
    enginetest::setLogLevel(nullptr, 5000);
    enginetest::clearLog();
    // The call goes by name through the scripting path, where the proxy's entry and exit logging
    // would show any argument text.
    EXPECT_EQ(byName("SetInsightUserNamePassword", {mzComVariantC("u1"), mzComVariantC("pw-secret"),
                                                     mzComVariantC("dom"), mzComVariantC("srv")}),
              "1");
    EXPECT_EQ(server().credentials, (std::vector<std::wstring>{L"u1", L"pw-secret", L"dom", L"srv"}));
    auto records = enginetest::logRecords();
    // The check is only meaningful if something was logged, so an empty log fails the test.
    EXPECT_FALSE(records.empty());
    for (const auto& r : records)
        for (const char* secret : {"u1", "pw-secret", "dom", "srv"})
            EXPECT_EQ(r.text.find(secret), std::string::npos) << r.text;

    // True from the script reaches the server both as the developer-log flag and as the integer
    // value 1.
    EXPECT_EQ(byName("EnableDeveloperLog", {mzComVariantC(true)}), "1");
    EXPECT_TRUE(server().developerLog);
    EXPECT_EQ(server().developerLogValue, 1);
}

TEST_F(Insight, OnlyTheTrueAnswerCountsAsFoundForADownload) {
    std::wstring cache = testsupport::scratchDir(L"insight-cache");
    setCachePath(cache);
    server().files.push_back({L"remote.par"});
    // An exists answer of 1 is not VARIANT_TRUE (-1), so the download treats the file as not found
    // and makes no Download call: the journal holds only the existence check.
    server().existsAnswer = 1;
    clearJournal();
    EXPECT_EQ(proxy->DownloadDocumentFromServer(mzComStringC("remote.par")), 0);
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 not found on server"));
    EXPECT_EQ(insightCalls().size(), 1u);

    server().existsAnswer = VARIANT_TRUE;
    // Deleting any earlier copy first means the attribute check below proves this download wrote
    // the file into the cache folder.
    DeleteFileW((cache + L"\\remote.par").c_str());
    EXPECT_EQ(proxy->DownloadDocumentFromServer(mzComStringC("remote.par")), 1);
    EXPECT_NE(GetFileAttributesW((cache + L"\\remote.par").c_str()), INVALID_FILE_ATTRIBUTES);
    // Only the start of the Download call is pinned down: the name and 1; the remaining arguments
    // are not compared.
    EXPECT_EQ(insightCalls().back().rfind(L"Download method(\"remote.par\", 1, ", 0), 0u);
}

TEST_F(Insight, TheDocumentStateTakesAnIntegerForAKnownFile) {
    const proxyMethodEntryS* entry = nullptr;
    // The method table ends with an entry whose name is null.
    for (const proxyMethodEntryS* e = insightProxyC::classInfo().methods; e->name; ++e)
        if (std::string(e->name) == "setInsightDocumentState") entry = e;
    ASSERT_NE(entry, nullptr);
    mzComVariantArrayC list;
    list.resize(2);
    list[0] = mzComVariantC("a.par");
    list[1] = mzComVariantC("x");
    // The stub is called with "x" as the state, both with and without conversion; each time it
    // must throw a type-cast error with code 1, so text is never accepted as the integer state.
    for (bool convert : {false, true}) {
        proxyAutoParaListC arguments(list);
        proxyAutoTypeCastC result;
        proxyTypeListT types = nullptr;
        try {
            entry->stub(static_cast<proxyObjectC*>(proxy), arguments, result, types, convert);
            ADD_FAILURE() << "no type-cast error";
        } catch (const proxyAutoTypeCastExceptionC& e) {
            EXPECT_EQ(e.code, 1);
        }
    }
    clearJournal();
    EXPECT_EQ(proxy->setInsightDocumentState(mzComStringC("a.par"), 3), 0);
    // For a file the server lacks, only the existence check runs, and no state is set.
    EXPECT_EQ(insightCalls(), (std::vector<std::wstring>{L"FileExists method(\"a.par\", false)"}));
    server().files.push_back({L"a.par"});
    EXPECT_EQ(byName("setInsightDocumentState", {mzComVariantC("a.par"), mzComVariantC(3)}), "1");
    EXPECT_EQ(server().findFile(L"a.par")->state, 3);
}

TEST_F(Insight, TheMethodTableListsTheTwelveScriptMethods) {
    std::vector<std::string> names;
    // Each entry must be a plain call; the names must match the exact order of the table, twelve
    // in all.
    for (const proxyMethodEntryS* e = insightProxyC::classInfo().methods; e->name; ++e) {
        names.push_back(e->name);
        EXPECT_EQ(e->kind, proxyKindCall);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FolderExists", "FileExists", "CreateFolder", "GetCachePath",
                                               "CheckInActiveDoc", "CheckInDocument", "CheckOutDocument",
                                               "IsInsightSupported", "SetInsightUserNamePassword", "EnableDeveloperLog",
                                               "DownloadDocumentFromServer", "setInsightDocumentState"}));
    // The first base class of the proxy's class info is the generic proxy object.
    EXPECT_EQ(std::string(insightProxyC::classInfo().bases[0]->className), std::string(proxyObjectC::classInfo().className));
    mzComPtrT<mzIDispatch> made;
    // The factory function must hand back a dispatch pointer made over the same application.
    createInsightProxy(seCom::dispatchPtrT(application()), made);
    EXPECT_TRUE(made);
}
