// A button's command run for real: the menu service executes the item's
// VBScript action on the system's script engine, and that script makes the
// CAD host send the add-in a second command while the first one runs. A
// right click on an object whose type cannot be read offers nothing.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addInFixture.h"
#include "allocationCounter.h"
#include "serviceTestHelpers.h"
#include "testSupport.h"

using namespace addintest;

namespace {

void setMenuAction(int key, const wchar_t* vbscript) {
    auto set = enginetest::standInExport<void (*)(int, const wchar_t*)>("tcTestMenuSetAction");
    ASSERT_TRUE(set);
    set(key, vbscript);
}

// The ids of the OnCommand calls the host made, in order.
std::vector<std::wstring> commandsSent() {
    std::vector<std::wstring> ids;
    for (const auto& e : journalOf(L"OnCommand")) ids.push_back(e.args.empty() ? L"" : e.args[0].value);
    return ids;
}

TEST_F(AddInObject, AMenuScriptThatStartsAnotherCommandMeanwhileSeesItDropped) {
    const std::string problem = servicetest::scriptEngineProblem();
    if (!problem.empty()) GTEST_SKIP() << problem;
    // The script finds this CAD system by a name of its own in the running
    // object table (host programs of other tests may run meanwhile).
    const std::wstring name = testsupport::scratchDir(L"addin-menu-scripts") + L"\\running.host";
    CloseHandle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateFileMoniker(name.c_str(), &moniker), S_OK);
    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, static_cast<IUnknown*>(app->dispatch()), moniker, &cookie),
              S_OK);
    moniker->Release();
    addAssemblyItems();
    const std::wstring boltScript = L"test.Record \"Bolt begins\"\n"
                              L"GetObject(\"" + name + L"\").StartCommand 35\n"
                              L"test.Record \"Bolt ends\"";
    setMenuAction(34, boltScript.c_str());
    setMenuAction(35, L"test.Record \"Nut\"");
    setMenuAction(33, L"Err.Raise 5, \"Drill\", \"the drill broke\"");
    ASSERT_EQ(connect(), S_OK);
    _bstr_t category(kDMAssemblyCategory);
    ASSERT_EQ(object->raw_OnConnectToEnvironment(category, app->environment(kDMAssemblyCategory)->dispatch(), -1), S_OK);
    ASSERT_TRUE(addIn->hasCommand(35));

    // 35 reaches the add-in while 34's script runs and is dropped.
    servicetest::clearCalls();
    sestandin::seJournalC::instance().clear();
    sestandin::seFireResultS bolt = addIn->fireCommand(34);
    ASSERT_EQ(bolt.results, std::vector<HRESULT>{S_OK});
    EXPECT_EQ(commandsSent(), (std::vector<std::wstring>{L"34", L"35"}));
    EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:34)"}));
    EXPECT_EQ(servicetest::scriptRecords(), (linesT{"Bolt begins", "Bolt ends"}));

    // Afterwards the next command runs.
    addIn->fireCommand(35);
    EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:34)", "ExecuteMenu(int:35)"}));
    EXPECT_EQ(servicetest::scriptRecords(), (linesT{"Bolt begins", "Bolt ends", "Nut"}));

    // A script that raises fails "ExecuteMenu": its exception is shown, the
    // command still answers S_OK and the next one runs.
    servicetest::clearCalls();
    sestandin::seFireResultS drill = addIn->fireCommand(33);
    ASSERT_EQ(drill.results, std::vector<HRESULT>{S_OK});
    const linesT shown = servicetest::callLines({"showException"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("the drill broke"), std::string::npos) << shown[0];
    addIn->fireCommand(35);
    EXPECT_EQ(servicetest::callLines({"ExecuteMenu"}), (linesT{"ExecuteMenu(int:33) failed", "ExecuteMenu(int:35)"}));

    table->Revoke(cookie);
    table->Release();
}

// A right click whose object's type, or whose active document, cannot be
// read: no entries (the type), or the failure as the answer with no array
// handed out (the document: the two arrays are made before it is read).
// Readable again, the same object gets its entry.
TEST_F(AddInObject, AContextMenuWhoseReadsFailOffersNoEntriesAndLeaksNoArray) {
    addAssemblyItems();
    auto add = enginetest::standInExport<void (*)(const wchar_t*, const wchar_t*, const wchar_t*, int, const wchar_t*,
                                                  const wchar_t*)>("tcTestMenuAddItemEx");
    ASSERT_TRUE(add);
    add(L"asm,context", L"Nut", L"", 50, L"", L"");
    ASSERT_EQ(connect(), S_OK);
    _bstr_t category(kDMAssemblyCategory);
    ASSERT_EQ(object->raw_OnConnectToEnvironment(category, app->environment(kDMAssemblyCategory)->dispatch(), -1), S_OK);
    sestandin::seComPtrT<sestandin::seDocumentC> assembly;
    ASSERT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", assembly), S_OK);

    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        HRESULT failure;
        const wchar_t* outcome;
    } cases[] = {
        {L"LocatedObject", L"Type", E_FAIL, L"BuildMenu: 1 sink: S_OK"},
        {L"Application", L"ActiveDocument", E_ACCESSDENIED, L"BuildMenu: 1 sink: E_ACCESSDENIED"},
    };
    // Every array and text of the sink is a block of the task allocator:
    // none may be left alive by a failed read. Static: a spy that cannot be
    // revoked while a block it saw is alive is still called later.
    ASSERT_TRUE(testhelpers::textCacheOff());
    static testhelpers::allocationCounterC blocks;
    ASSERT_EQ(CoRegisterMallocSpy(&blocks), S_OK);
    for (const caseS& c : cases) {
        failMember(c.objectClass, c.member, c.failure);
        std::wstring outcome;
        const int before = blocks.live;
        ASSERT_TRUE(app->fireEvent(L"BuildMenu", {kDMAssemblyCategory, L"1100034230"}, outcome));
        EXPECT_EQ(blocks.live, before) << testsupport::narrow(c.member) << ": an array or a text is left alive";
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(outcome, c.outcome) << testsupport::narrow(c.member);

        ASSERT_TRUE(app->fireEvent(L"BuildMenu", {kDMAssemblyCategory, L"1100034230"}, outcome));
        EXPECT_NE(outcome.find(L"Nut"), std::wstring::npos) << testsupport::narrow(outcome);
    }
    CoRevokeMallocSpy();
}

// The active document's "Name" and "GeometricVersion" are read by name: one
// that cannot be read keeps what was kept, and at a command an unread
// version leaves the application's active document type as the candidate.
TEST_F(AddInObject, ADocumentNameOrVersionThatCannotBeReadByNameKeepsTheKeptOne) {
    ASSERT_EQ(connect(), S_OK);
    // The new document's activation reads its name already.
    failMember(L"PartDocument", L"Name", E_FAIL);
    sestandin::seComPtrT<sestandin::seDocumentC> doc;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", doc), S_OK);
    doc->state().geometricVersion = 4;
    object->EVT_AfterActiveDocumentChange(mzComStringC(""));
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(object->documentName(), L"");
    EXPECT_EQ(object->geometricVersion(), 4);

    doc->state().geometricVersion = 7;
    failMember(L"PartDocument", L"GeometricVersion", E_FAIL);
    object->EVT_AfterActiveDocumentChange(mzComStringC(""));
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(object->documentName(), doc->name());
    EXPECT_EQ(object->geometricVersion(), 4);

    // A name that cannot be read is no change of the kept document.
    failMember(L"PartDocument", L"Name", E_FAIL);
    object->EVT_AfterCommandRun(1234);
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(object->geometricVersion(), 4);

    failMember(L"PartDocument", L"GeometricVersion", E_FAIL);
    object->EVT_AfterCommandRun(1234);
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(object->geometricVersion(), int(solidedge::documentTypePart));
    object->EVT_AfterCommandRun(1234);
    EXPECT_EQ(object->geometricVersion(), 7);
}

}  // namespace
