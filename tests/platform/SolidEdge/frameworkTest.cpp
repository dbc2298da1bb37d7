// The object framework of the CAD stand-in: one member table answers by name
// and by dispatch id, every call is journaled with its argument types, an
// injected failure reaches the caller, type information carries the
// interface id, and connection points deliver events to sinks.
#include <windows.h>
#include <ole2.h>

#include <type_traits>

#include <gtest/gtest.h>

#include "dispatchCall.h"
#include "seCommand.h"
#include "seModel.h"
#include "sePart.h"
#include "seUnknown.h"
#include "solidedge/seDispIds.h"
#include "testSupport.h"
#include "vtableSlot.h"

using namespace sestandin;
using namespace setest;
namespace did = solidedge::dispid;
namespace fw = SolidEdgeFramework;

namespace {

// Fixture for every StandInTest case: each test starts with OLE initialized, an empty journal, no
// injected failures and a fresh application. The journal and failure list are cleared before the
// application is made, so anything found in them comes from this test only.
class StandInTest : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        seJournalC::instance().clear();
        seJournalC::instance().clearFailures();
        app = makeObject<seApplicationC>();
    }
    // Teardown runs in reverse: the application is shut down while still held, then released.
    // Failures are cleared so none outlives this test, and OLE is uninitialized last, after the
    // fixture's reference is gone.
    void TearDown() override {
        app->shutdown();
        app.reset();
        seJournalC::instance().clearFailures();
        OleUninitialize();
    }
    // The pointer stays owned by app and lives only as long as the fixture holds the application.
    IDispatch* appDispatch() { return app->dispatch(); }
    // Reads the application's Documents property by dispatch id. A fresh object is fetched on each
    // call, and nothing is cached.
    seComPtrT<IDispatch> documents() { return getObject(appDispatch(), did::application::Documents); }
    // Creates a part document through Documents.Add with the part's program id. Callers check the
    // result, which is empty if the call fails.
    seComPtrT<IDispatch> addPart() {
        return callObject(documents().get(), did::documents::Add, {seVariantC::ofString(L"SolidEdge.PartDocument")});
    }
    // The journal entries of one member.
    std::vector<seJournalEntryS> entriesOf(const std::wstring& member) {
        // Matches the journal's member text exactly, so unknown ids must be looked up by their
        // journaled form, such as "#4711".
        std::vector<seJournalEntryS> r;
        for (auto& e : seJournalC::instance().entries())
            if (e.member == member) r.push_back(e);
        return r;
    }

    // Set in SetUp and released in TearDown; tests reach the implementation through it, for
    // example statusText, documents and runCommand.
    seComPtrT<seApplicationC> app;
};

// Records the application events it receives; answers E_NOTIMPL for all but
// the command-run event, like a sink that handles one event.
class appSinkC final : public seUnknownT<appSinkC, fw::ISEApplicationEvents, fw::IID_ISEApplicationEvents> {
public:
    // Event names in arrival order; the connection-point test reads back() and whole sequences of
    // it.
    std::vector<std::wstring> seen;
    // Runs inside AfterCommandRun after the event is recorded, so a test can act (for example
    // Unadvise) while the event is still being delivered.
    std::function<void()> onCommand;

    // Shared body of every event but AfterCommandRun: records the name and answers E_NOTIMPL,
    // which the firing side counts as a normal answer.
    HRESULT note(const wchar_t* name) {
        seen.push_back(name);
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AfterActiveDocumentChange(IDispatch*) override { return note(L"AfterActiveDocumentChange"); }
    // Records the command id with the name, for example "AfterCommandRun 4242", before the hook
    // runs, so the record exists even if the hook unadvises this sink.
    HRESULT STDMETHODCALLTYPE AfterCommandRun(long id) override {
        seen.push_back(L"AfterCommandRun " + std::to_wstring(id));
        if (onCommand) onCommand();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AfterDocumentOpen(IDispatch*) override { return note(L"AfterDocumentOpen"); }
    HRESULT STDMETHODCALLTYPE AfterDocumentPrint(IDispatch*, long, double*, long*) override { return note(L"AfterDocumentPrint"); }
    HRESULT STDMETHODCALLTYPE AfterDocumentSave(IDispatch*) override { return note(L"AfterDocumentSave"); }
    HRESULT STDMETHODCALLTYPE AfterEnvironmentActivate(IDispatch*) override { return note(L"AfterEnvironmentActivate"); }
    HRESULT STDMETHODCALLTYPE AfterNewDocumentOpen(IDispatch*) override { return note(L"AfterNewDocumentOpen"); }
    HRESULT STDMETHODCALLTYPE AfterNewWindow(IDispatch*) override { return note(L"AfterNewWindow"); }
    HRESULT STDMETHODCALLTYPE AfterWindowActivate(IDispatch*) override { return note(L"AfterWindowActivate"); }
    HRESULT STDMETHODCALLTYPE BeforeCommandRun(long) override { return note(L"BeforeCommandRun"); }
    HRESULT STDMETHODCALLTYPE BeforeDocumentClose(IDispatch*) override { return note(L"BeforeDocumentClose"); }
    HRESULT STDMETHODCALLTYPE BeforeDocumentPrint(IDispatch*, long, double*, long*) override { return note(L"BeforeDocumentPrint"); }
    HRESULT STDMETHODCALLTYPE BeforeEnvironmentDeactivate(IDispatch*) override { return note(L"BeforeEnvironmentDeactivate"); }
    HRESULT STDMETHODCALLTYPE BeforeWindowDeactivate(IDispatch*) override { return note(L"BeforeWindowDeactivate"); }
    HRESULT STDMETHODCALLTYPE BeforeQuit() override { return note(L"BeforeQuit"); }
    HRESULT STDMETHODCALLTYPE BeforeDocumentSave(IDispatch*) override { return note(L"BeforeDocumentSave"); }
};

// Records the recompute events of a model with their arguments.
class recomputeSinkC final
    : public seUnknownT<recomputeSinkC, fw::ISEModelRecomputeEvents, fw::IID_ISEModelRecomputeEvents> {
public:
    std::vector<std::wstring> seen;
    // A raw pointer with no reference taken; it is only compared by identity and never called.
    IDispatch* lastObject = nullptr;

    // Each event overwrites lastObject, so events without an object (BeforeRecompute,
    // AfterRecompute) reset it to null.
    HRESULT note(const std::wstring& what, IDispatch* object) {
        seen.push_back(what);
        lastObject = object;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeforeRecompute() override { return note(L"BeforeRecompute", nullptr); }
    HRESULT STDMETHODCALLTYPE AfterFeatureIsAdded(long flag, IDispatch* f) override {
        return note(L"AfterFeatureIsAdded " + std::to_wstring(flag), f);
    }
    HRESULT STDMETHODCALLTYPE BeforeFeatureIsDeleted(long flag, IDispatch* f) override {
        return note(L"BeforeFeatureIsDeleted " + std::to_wstring(flag), f);
    }
    HRESULT STDMETHODCALLTYPE AfterFeatureIsModified(long flag, IDispatch* f) override {
        return note(L"AfterFeatureIsModified " + std::to_wstring(flag), f);
    }
    HRESULT STDMETHODCALLTYPE AfterRecompute() override { return note(L"AfterRecompute", nullptr); }
    HRESULT STDMETHODCALLTYPE BeforeModelIsDeleted(IDispatch* model) override { return note(L"BeforeModelIsDeleted", model); }
};

// Finds the connection point for iid on an object. The result is empty if the object has no
// IConnectionPointContainer or no point for that interface, and tests assert on it.
seComPtrT<IConnectionPoint> pointOf(IDispatch* object, REFIID iid) {
    auto container = seComPtrT<IDispatch>(object).as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    seComPtrT<IConnectionPoint> point;
    if (container) container->FindConnectionPoint(iid, point.put());
    return point;
}

}  // namespace

TEST_F(StandInTest, NameAndIdReachOneMemberAndTheJournalRecordsCallsExactly) {
    // By name and by id: the same member, the same answer.
    EXPECT_EQ(idOf(appDispatch(), L"documents"), did::application::Documents);
    // An unknown name answers DISPID_UNKNOWN rather than an error id.
    EXPECT_EQ(idOf(appDispatch(), L"NoSuchMember"), DISPID_UNKNOWN);
    // Name first resolves to an id, and the get by that id must return the application's name.
    EXPECT_EQ(text(get(appDispatch(), idOf(appDispatch(), L"Name"))), L"Application");
    EXPECT_EQ(entriesOf(L"NoSuchMember").size(), 1u) << "an unknown name is journaled as a failed lookup";

    // Clears the journal so the entry counts checked below cover only the calls that follow.
    seJournalC::instance().clear();
    auto doc = addPart();
    ASSERT_TRUE(doc);
    // A method with a by-reference variant and a missing optional argument.
    seVariantC target = seVariantC::ofString(L"x");
    // A VT_BYREF | VT_VARIANT argument that points at target's VARIANT; target keeps ownership,
    // and byRef must not outlive it.
    seVariantC byRef;
    V_VT(byRef.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(byRef.get()) = target.get();
    EXPECT_EQ(invoke(appDispatch(), did::application::GetGlobalParameter, DISPATCH_METHOD,
                     {seVariantC::ofLong(89), byRef}),
              S_OK);
    // The method wrote through the reference and replaced target's string with a VT_I2.
    EXPECT_EQ(V_VT(target.get()), VT_I2) << "the value came back through the reference";
    // Three missing optional arguments; the journal records each as VT_ERROR with missing set.
    EXPECT_EQ(invoke(doc.get(), did::document::Close, DISPATCH_METHOD, {missing(), missing(), missing()}), S_OK);
    EXPECT_EQ(put(appDispatch(), did::application::StatusBar, seVariantC::ofString(L"ready")), S_OK);
    // 4711 has no member; the call fails and is journaled as "#4711" with its result.
    EXPECT_EQ(invoke(appDispatch(), 4711, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
    {
        // The probe exists only for the put inside this block.
        seShapeProbeC probe;  // off Name's declaration on purpose
        EXPECT_EQ(put(appDispatch(), did::application::Name, seVariantC::ofString(L"x")), DISP_E_MEMBERNOTFOUND)
            << "a read-only property takes no put";
    }

    // Exactly one Add is expected, from addPart; the journal quotes string arguments and renders
    // the result as class plus name, here "PartDocument Part1".
    auto add = entriesOf(L"Add");
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].dispId, did::documents::Add);
    EXPECT_EQ(add[0].kind, seCallKindE::method);
    ASSERT_EQ(add[0].args.size(), 1u);
    EXPECT_EQ(add[0].args[0].vt, VT_BSTR);
    EXPECT_EQ(add[0].args[0].value, L"\"SolidEdge.PartDocument\"");
    EXPECT_EQ(add[0].resultValue, L"PartDocument Part1");

    // Arguments are journaled in caller order: ofLong gives VT_I4 first, and the reference variant
    // keeps its full VT_BYREF | VT_VARIANT type with byRef set.
    auto param = entriesOf(L"GetGlobalParameter");
    ASSERT_EQ(param.size(), 1u);
    ASSERT_EQ(param[0].args.size(), 2u);
    EXPECT_EQ(param[0].args[0].vt, VT_I4);
    EXPECT_FALSE(param[0].args[0].byRef);
    EXPECT_EQ(param[0].args[1].vt, VT_BYREF | VT_VARIANT);
    EXPECT_TRUE(param[0].args[1].byRef);

    auto close = entriesOf(L"Close");
    ASSERT_EQ(close.size(), 1u);
    ASSERT_EQ(close[0].args.size(), 3u);
    for (const auto& a : close[0].args) {
        EXPECT_EQ(a.vt, VT_ERROR);
        EXPECT_TRUE(a.missing);
    }

    // A property put is journaled with kind put, and the value reaches the application's state.
    auto status = entriesOf(L"StatusBar");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].kind, seCallKindE::put);
    EXPECT_EQ(status[0].dispId, did::application::StatusBar);
    EXPECT_EQ(app->statusText(), L"ready");

    // The unknown id from the earlier call is recorded under "#" plus the number, with the failing
    // HRESULT.
    auto unknown = entriesOf(L"#4711");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].result, DISP_E_MEMBERNOTFOUND);
}

TEST_F(StandInTest, InjectedFailuresReachTheCaller) {
    auto docs = documents();
    // Matches calls of Add on the Documents class; remaining = 1 makes it answer one call with the
    // given HRESULT.
    seFailureS f;
    f.objectClass = L"Documents";
    f.member = L"Add";
    f.hr = HRESULT(0x80041234);
    f.remaining = 1;
    seJournalC::instance().addFailure(f);
    seVariantC r;
    EXPECT_EQ(invoke(docs.get(), did::documents::Add, DISPATCH_METHOD, {seVariantC::ofString(L"SolidEdge.PartDocument")},
                     r.get()),
              HRESULT(0x80041234));
    // The injected result is returned without running Add, so no document is created.
    EXPECT_EQ(app->documents()->count(), 0u) << "the failing call did nothing";
    auto entries = entriesOf(L"Add");
    ASSERT_EQ(entries.size(), 1u);
    // The answered call is still journaled, marked injected and carrying the injected HRESULT.
    EXPECT_TRUE(entries[0].injected);
    EXPECT_EQ(entries[0].result, HRESULT(0x80041234));
    // Used up after one call.
    EXPECT_TRUE(addPart());

    // A null object, and a chosen value, for every call of a member by name.
    seFailureS nullDoc;
    // No objectClass and a lowercase name: the failure matches ActiveDocument called by id on the
    // application, ignoring case.
    nullDoc.member = L"activedocument";
    nullDoc.mode = seFailureS::modeE::nullObject;
    seJournalC::instance().addFailure(nullDoc);
    // The nullObject mode answers a VT_DISPATCH whose pointer is null instead of failing the call.
    seVariantC active = get(appDispatch(), did::application::ActiveDocument);
    EXPECT_EQ(active.vt(), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(active.get()), nullptr);

    seFailureS version;
    version.objectClass = L"Application";
    version.member = L"GeometricVersion";
    version.mode = seFailureS::modeE::value;
    // A value failure replaces the property's answer. Both gets below return it, so this failure
    // is not used up after one call.
    version.value = seVariantC::ofLong(1216476310);
    seJournalC::instance().addFailure(version);
    EXPECT_EQ(number(get(appDispatch(), did::application::GeometricVersion)), 1216476310);
    EXPECT_EQ(number(get(appDispatch(), did::application::GeometricVersion)), 1216476310);
}

// A failure can let the first calls of its member pass and answer the next
// ones: the calls it passes do their work and are not marked injected, and
// its count starts with the first call it answers.
TEST_F(StandInTest, AFailureCanLetTheFirstCallsOfItsMemberPass) {
    // The property's true value, read before any failure is installed, for comparison.
    const long real = number(get(appDispatch(), did::application::GeometricVersion));
    seFailureS f;
    f.objectClass = L"Application";
    f.member = L"GeometricVersion";
    f.mode = seFailureS::modeE::value;
    f.value = seVariantC::ofLong(real + 1);
    // passing = 2 and remaining = 1: calls 1 and 2 run normally, call 3 gets real + 1, and call 4
    // runs normally again because the failure is used up.
    f.passing = 2;
    f.remaining = 1;
    seJournalC::instance().addFailure(f);
    // Cleared after addFailure so the four gets below are the only GeometricVersion entries.
    seJournalC::instance().clear();
    const DISPID byName = idOf(appDispatch(), L"GeometricVersion");
    std::vector<long> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(number(get(appDispatch(), byName)));
    EXPECT_EQ(seen, (std::vector<long>{real, real, real + 1, real}));
    std::vector<bool> injected;
    for (const auto& e : entriesOf(L"GeometricVersion")) injected.push_back(e.injected);
    // Only the third call is marked injected; the passed calls did their own work.
    EXPECT_EQ(injected, (std::vector<bool>{false, false, true, false}));

    // The calls a failure lets pass are still answered by a later failure
    // of the same member.
    seFailureS later = f;
    // later passes one call and answers the next with real + 2.
    later.passing = 1;
    later.value = seVariantC::ofLong(real + 2);
    seFailureS first = f;
    // first passes none and answers the first call with real + 3. It is added after later, yet
    // answers earlier.
    first.passing = 0;
    first.value = seVariantC::ofLong(real + 3);
    seJournalC::instance().addFailure(later);
    seJournalC::instance().addFailure(first);
    seen.clear();
    for (int i = 0; i < 3; ++i) seen.push_back(number(get(appDispatch(), byName)));
    // Call 1 is answered by first while counting as passed for later, call 2 by later, and call 3
    // finds both used up and returns the real value.
    EXPECT_EQ(seen, (std::vector<long>{real + 3, real + 2, real}));
}

// A command's mouse answers ISEMouse with a table of ISEMouse's own: the
// point of a pick (position 44) is ISEMouseEx's, and a call of it through
// the ISEMouse pointer lands on the guard past the table. Every ask for
// the command window answers a new window object.
TEST_F(StandInTest, TheMouseAnswersEachInterfaceWithItsOwnTableAndEveryWindowAskANewObject) {
    // Creates a command with argument 2 and takes its ISECommand interface.
    seComPtrT<IDispatch> commandObject = callObject(appDispatch(), did::application::CreateCommand, {seVariantC::ofLong(2)});
    auto command = commandObject.as<fw::ISECommand>(fw::IID_ISECommand);
    ASSERT_TRUE(command);
    seComPtrT<IUnknown> mouse;
    ASSERT_EQ(command->get_Mouse(mouse.put()), S_OK);
    auto plain = mouse.as<fw::ISEMouse>(fw::IID_ISEMouse);
    auto extended = mouse.as<fw::ISEMouseEx>(fw::IID_ISEMouseEx);
    ASSERT_TRUE(plain && extended);
    // The two interfaces are different pointers, each with its own table, yet both resolve to the
    // same IUnknown, so COM identity holds.
    EXPECT_NE(static_cast<void*>(plain.get()), static_cast<void*>(extended.get()));
    EXPECT_EQ(plain.as<IUnknown>(IID_IUnknown).get(), extended.as<IUnknown>(IID_IUnknown).get()) << "one object";
    // fromUnknown gives the implementation object behind the interface; the dynamic_cast is null
    // if that object is not a mouse.
    auto* kept = dynamic_cast<seMouseC*>(seObjectC::fromUnknown(mouse.get()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(plain->put_LocateMode(2), S_OK);
    EXPECT_EQ(kept->locateMode, 2) << "a setting through ISEMouse is the mouse's";
    // Seeds the mouse's last pick so PointOnGraphic has known values to report: found 1 and x 4.
    kept->lastFound = 1;
    kept->lastPoint[0] = 4;

    seJournalC::instance().clear();
    long found = 0;
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(extended->PointOnGraphic(&found, &x, &y, &z), S_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(x, 4);
    found = 0;
    // Calls slot 44 through the ISEMouse pointer. That slot is past ISEMouse's own table, so the
    // guard answers E_UNEXPECTED and leaves found untouched.
    EXPECT_EQ(static_cast<fw::ISEMouseEx*>(plain.get())->PointOnGraphic(&found, &x, &y, &z), E_UNEXPECTED);
    EXPECT_EQ(found, 0);
    // The real call and the guarded call are journaled under different member names, one entry
    // each.
    EXPECT_EQ(entriesOf(L"PointOnGraphic").size(), 1u);
    EXPECT_EQ(entriesOf(L"PointOnGraphic past ISEMouse's table").size(), 1u);

    auto* standIn = dynamic_cast<seCommandC*>(seObjectC::fromUnknown(commandObject.get()));
    ASSERT_TRUE(standIn);
    // No window object exists before the first ask.
    EXPECT_EQ(standIn->window(), nullptr);
    seComPtrT<IUnknown> first, second;
    ASSERT_EQ(command->get_Window(first.put()), S_OK);
    ASSERT_EQ(command->get_Window(second.put()), S_OK);
    // Each get_Window hands out a new object; windowsGiven counts the asks, while window() keeps
    // the first one.
    EXPECT_NE(first.as<IUnknown>(IID_IUnknown).get(), second.as<IUnknown>(IID_IUnknown).get());
    EXPECT_EQ(standIn->windowsGiven(), 2u);
    ASSERT_TRUE(standIn->window());
    // get_Window hands out the window's dispatch pointer, so the raw pointers compare equal.
    EXPECT_EQ(first.get(), static_cast<IUnknown*>(standIn->window()->dispatch())) << "the events go to the first";
}

TEST_F(StandInTest, TypeInformationCarriesTheInterfaceId) {
    auto docs = documents();
    struct caseS {
        const wchar_t* progId;
        GUID iid;
    } cases[] = {
        {L"SolidEdge.PartDocument", SolidEdgePart::IID_PartDocument},
        {L"SolidEdge.AssemblyDocument", SolidEdgeAssembly::IID_AssemblyDocument},
        {L"SolidEdge.DraftDocument", SolidEdgeDraft::IID_DraftDocument},
    };
    for (const auto& c : cases) {
        auto doc = callObject(docs.get(), did::documents::Add, {seVariantC::ofString(c.progId)});
        ASSERT_TRUE(doc) << testsupport::narrow(c.progId);
        // Each document kind reports its own interface id through its type information.
        EXPECT_TRUE(IsEqualGUID(typeInfoGuid(doc.get()), c.iid)) << testsupport::narrow(c.progId);
        // The document answers its interface id with its dispatch.
        seComPtrT<IUnknown> typed;
        // The document also answers QueryInterface for that same interface id.
        EXPECT_EQ(doc->QueryInterface(c.iid, reinterpret_cast<void**>(typed.put())), S_OK);
    }
    EXPECT_TRUE(IsEqualGUID(typeInfoGuid(appDispatch()), SolidEdgeFramework::IID_Application));

    // The type information knows the members by name.
    ITypeInfo* info = nullptr;
    // Type info index 0 with locale 0. The returned pointer is raw, so it is released by hand at
    // the end.
    ASSERT_EQ(appDispatch()->GetTypeInfo(0, 0, &info), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(L"AddIns");
    MEMBERID id = MEMBERID_NIL;
    // The type information's name lookup yields the same id as the dispatch member table.
    EXPECT_EQ(info->GetIDsOfNames(&name, 1, &id), S_OK);
    EXPECT_EQ(id, did::application::AddIns);
    BSTR member = nullptr;
    // GetDocumentation by member id returns the name as a BSTR the caller frees.
    EXPECT_EQ(info->GetDocumentation(did::application::Documents, &member, nullptr, nullptr, nullptr), S_OK);
    EXPECT_STREQ(member, L"Documents");
    SysFreeString(member);
    info->Release();
}

TEST_F(StandInTest, ConnectionPointsDeliverEventsAndSurviveASinkLeavingDuringTheEvent) {
    auto point = pointOf(appDispatch(), fw::IID_ISEApplicationEvents);
    ASSERT_TRUE(point);
    // Stack sinks: the point's AddRef and Release must balance so their counts return to 1,
    // checked at the end.
    appSinkC first, second;
    DWORD cookie1 = 0, cookie2 = 0;
    ASSERT_EQ(point->Advise(&first, &cookie1), S_OK);
    ASSERT_EQ(point->Advise(&second, &cookie2), S_OK);
    // Each Advise hands out its own cookie.
    EXPECT_NE(cookie1, cookie2);

    // A sink that does not offer the interface is refused; so is an unknown cookie.
    struct plainC final : seUnknownT<plainC, IUnknown, IID_IUnknown> {
    } plain;
    DWORD cookie3 = 0;
    EXPECT_EQ(point->Advise(&plain, &cookie3), CONNECT_E_CANNOTCONNECT);
    // 999 was never handed out, so Unadvise reports no connection. The call is still journaled, as
    // counted below.
    EXPECT_EQ(point->Unadvise(999), CONNECT_E_NOCONNECTION);
    seComPtrT<IConnectionPoint> none;
    auto container = seComPtrT<IDispatch>(appDispatch()).as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    // The application has no point for add-in events.
    EXPECT_EQ(container->FindConnectionPoint(fw::IID_ISEAddInEvents, none.put()), CONNECT_E_NOCONNECTION);

    // The first sink leaves in the middle of the event: the second still gets it.
    first.onCommand = [&] { point->Unadvise(cookie1); };
    std::wstring outcome = app->runCommand(4242);
    // Both sinks still received the event and answered S_OK; the firing counts the two sinks
    // present when it began.
    EXPECT_NE(outcome.find(L"AfterCommandRun 2 sinks: S_OK, S_OK"), std::wstring::npos) << testsupport::narrow(outcome);
    // BeforeCommandRun reaches both sinks, and their E_NOTIMPL answers are reported as they are.
    EXPECT_NE(outcome.find(L"BeforeCommandRun 2 sinks: E_NOTIMPL, E_NOTIMPL"), std::wstring::npos);
    EXPECT_EQ(first.seen.back(), L"AfterCommandRun 4242");
    EXPECT_EQ(second.seen.back(), L"AfterCommandRun 4242");
    // After the event, only the second sink remains.
    EXPECT_EQ(app->sinkCount(fw::IID_ISEApplicationEvents), 1u);

    // Creating a document fires the document and window events in order.
    second.seen.clear();
    addPart();
    // addPart fires these four events in this order; the first sink, no longer advised, sees none.
    EXPECT_EQ(second.seen, (std::vector<std::wstring>{L"AfterNewDocumentOpen", L"AfterNewWindow", L"AfterWindowActivate",
                                                      L"AfterActiveDocumentChange"}));
    EXPECT_EQ(point->Unadvise(cookie2), S_OK);
    // Each stack sink is back to its own single reference, so the point kept none.
    EXPECT_EQ(first.references(), 1);
    EXPECT_EQ(second.references(), 1) << "the point keeps no reference after Unadvise";

    auto advise = entriesOf(L"Advise");
    auto unadvise = entriesOf(L"Unadvise");
    // Three Advise entries, including the refused plainC one at index 2. Unadvise also has three:
    // cookie1 during the event, 999, and cookie2.
    ASSERT_EQ(advise.size(), 3u);
    EXPECT_EQ(advise[0].kind, seCallKindE::connect);
    // The connect entry names the event interface as its first argument.
    EXPECT_EQ(advise[0].args[0].value, L"\"ISEApplicationEvents\"");
    EXPECT_EQ(advise[2].result, CONNECT_E_CANNOTCONNECT);
    ASSERT_EQ(unadvise.size(), 3u);
    // E_NOTIMPL from a sink is a normal answer.
    seFireResultS r;
    // ok() treats E_NOTIMPL like S_OK as a success, while E_FAIL makes the result fail.
    r.sinks = 2;
    r.results = {E_NOTIMPL, S_OK};
    EXPECT_TRUE(r.ok());
    r.results = {E_FAIL};
    EXPECT_FALSE(r.ok());
}

// Slots count from 0, with QueryInterface, AddRef and Release at 0 to 2, so an interface's first
// own method on IUnknown is at 3. Callers across the binary interface reach methods by position,
// so a moved or missing declaration shows up here.
TEST(SharedInterfaces, VtablePositionsAreFixed) {
    using testsupport::vtableSlot;
    EXPECT_EQ(vtableSlot(&fw::ISolidEdgeAddIn::OnConnection), 3);
    EXPECT_EQ(vtableSlot(&fw::ISolidEdgeAddIn::OnDisconnection), 5);
    EXPECT_EQ(vtableSlot(&fw::ISEAddIn::get_AddInEvents), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEx::AddCommandBarButton), 19);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEx::SetAddInInfoEx), 20);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEx::get_AddInEdgeBarEvents), 21);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEdgeBar::AddPage), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEdgeBar::RemovePage), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEdgeBar::SetActivePage), 5);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEdgeBarEx::AddPageEx), 6);
    EXPECT_EQ(vtableSlot(&fw::ISECommand::get_Window), 4);
    EXPECT_EQ(vtableSlot(&fw::ISECommand::Start), 11);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::put_ScaleMode), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::put_EnabledMove), 6);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::put_WindowTypes), 32);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::put_LocateMode), 37);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::put_DynamicsMode), 39);
    EXPECT_EQ(vtableSlot(&fw::ISEMouse::AddToLocateFilter), 43);
    // The slot the mouse test calls through an ISEMouse pointer to reach its guard.
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEx::PointOnGraphic), 44);
    // Event methods: position = 2 + the method number.
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEvents::OnCommand), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::AfterActiveDocumentChange), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::AfterCommandRun), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::AfterDocumentPrint), 6);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::AfterWindowActivate), 11);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::BeforeDocumentPrint), 14);
    // The device context and the instance handle are 32-bit values.
    using E = fw::ISEApplicationEvents;
    // The exact member-function types pin long for those parameters, so changing either to a
    // pointer-sized type fails these checks.
    typedef HRESULT (STDMETHODCALLTYPE E::*printT)(IDispatch*, long, double*, long*);
    EXPECT_TRUE((std::is_same_v<decltype(&E::AfterDocumentPrint), printT>));
    EXPECT_TRUE((std::is_same_v<decltype(&E::BeforeDocumentPrint), printT>));
    using B = fw::ISEAddInEdgeBar;
    EXPECT_TRUE((std::is_same_v<decltype(&B::AddPage), HRESULT (STDMETHODCALLTYPE B::*)(IDispatch*, long, long, BSTR, long, long*)>));
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::BeforeDocumentClose), 13);
    EXPECT_EQ(vtableSlot(&fw::ISEApplicationEvents::BeforeDocumentSave), 18);
    EXPECT_EQ(vtableSlot(&fw::ISEFileUIEvents::OnFileSaveAsImageUI), 6);
    EXPECT_EQ(vtableSlot(&fw::ISEFileUIEvents::OnPlacePartUI), 7);
    EXPECT_EQ(vtableSlot(&fw::ISEFileUIEvents::OnCreateInPlacePartUI), 8);
    EXPECT_EQ(vtableSlot(&fw::ISEShortCutMenuEvents::BuildMenu), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEdgeBarEventsEx::IsPageDisplayable), 5);
    EXPECT_EQ(vtableSlot(&fw::ISECommandEvents::Idle), 6);
    EXPECT_EQ(vtableSlot(&fw::ISECommandEvents::KeyUp), 9);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseDown), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseUp), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseMove), 5);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseClick), 6);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseDblClick), 7);
    EXPECT_EQ(vtableSlot(&fw::ISEMouseEvents::MouseDrag), 8);
    EXPECT_EQ(vtableSlot(&fw::ISECommandWindowEvents::WindowProc), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEModelRecomputeEvents::BeforeRecompute), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEModelRecomputeEvents::AfterFeatureIsAdded), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEModelRecomputeEvents::AfterFeatureIsModified), 6);
    EXPECT_EQ(vtableSlot(&fw::ISEModelRecomputeEvents::AfterRecompute), 7);
    EXPECT_EQ(vtableSlot(&fw::ISEModelRecomputeEvents::BeforeModelIsDeleted), 8);
    // The environment table: ten categories, the names the add-in looks for.
    EXPECT_STREQ(solidedge::findEnvironment(L"{08244193-b78d-11d2-9216-00c04f79be98}")->name, L"Detail");
    EXPECT_STREQ(solidedge::findEnvironment(L"{26618394-09D6-11D1-BA07-080036230602}")->name, L"Application");
    EXPECT_STREQ(solidedge::findEnvironment(L"{26618395-09D6-11D1-BA07-080036230602}")->name, L"Assembly");
    EXPECT_STREQ(solidedge::findEnvironment(L"{2C3C2A72-3A4A-471D-98B5-E3A8CFA4A2BF}")->name, L"DMAssembly");
    EXPECT_EQ(solidedge::findEnvironment(L"{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST_F(StandInTest, AModelRaisesItsRecomputeEventsWithTheirFlagsAtItsEventSource) {
    auto doc = addPart();
    ASSERT_TRUE(doc);
    // The implementation object, so the test can edit its state directly.
    auto* part = static_cast<seDocumentC*>(seObjectC::fromUnknown(doc.get()));
    std::wstring outcome;
    // With no model there is no event source: fireEvent returns false and explains why in outcome.
    EXPECT_FALSE(app->fireEvent(L"BeforeRecompute", {}, outcome)) << "a part without a model has no events";
    EXPECT_EQ(outcome, L"BeforeRecompute: no model");

    seFeatureS swept;
    swept.kind = seFeatureS::kindE::sweptProtrusion;
    // One swept feature and hasModel set make the part report a model, so Models.Item(1) and the
    // model's event source below exist.
    part->state().model.features.push_back(swept);
    part->state().model.hasModel = true;
    auto models = getObject(doc.get(), did::partDocument::Models);
    auto model = callObject(models.get(), did::models::Item, {seVariantC::ofLong(1)});
    ASSERT_TRUE(model);
    auto source = getObject(model.get(), did::model::EventSource);
    ASSERT_TRUE(source);
    auto point = pointOf(source.get(), fw::IID_ISEModelRecomputeEvents);
    ASSERT_TRUE(point);
    // Heap sink holding one reference of its own, dropped by the Release at the end.
    auto* sink = new recomputeSinkC;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);

    // The document's recompute is framed by the two recompute events.
    EXPECT_EQ(invoke(doc.get(), did::partDocument::Recompute, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(sink->seen, (std::vector<std::wstring>{L"BeforeRecompute", L"AfterRecompute"}));

    // Each event by its name: the feature events carry the flag and the
    // model's last feature, the model's end the model.
    IDispatch* feature = partFeatureObject(part, 0);
    struct caseS {
        const wchar_t* event;
        std::vector<std::wstring> args;
        const wchar_t* seen;
        IDispatch* object;
    } cases[] = {
        {L"AfterFeatureIsAdded", {L"5"}, L"AfterFeatureIsAdded 5", feature},
        {L"BeforeFeatureIsDeleted", {L"-1"}, L"BeforeFeatureIsDeleted -1", feature},
        {L"AfterFeatureIsModified", {}, L"AfterFeatureIsModified 0", feature},
        {L"BeforeModelIsDeleted", {}, L"BeforeModelIsDeleted", model.get()},
        {L"AfterRecompute", {}, L"AfterRecompute", nullptr},
    };
    for (const auto& c : cases) {
        sink->seen.clear();
        ASSERT_TRUE(app->fireEvent(c.event, c.args, outcome)) << outcome;
        // The outcome names the event, then the sink count in singular form, then each answer.
        EXPECT_EQ(outcome, std::wstring(c.event) + L": 1 sink: S_OK");
        EXPECT_EQ(sink->seen, std::vector<std::wstring>{c.seen});
        // Compares implementation objects so that different interface pointers on one object still
        // match.
        EXPECT_EQ(seObjectC::fromUnknown(sink->lastObject), seObjectC::fromUnknown(c.object)) << testsupport::narrow(c.event);
    }
    // A flag that is not a number is refused, and the event is not fired.
    EXPECT_FALSE(app->fireEvent(L"AfterFeatureIsAdded", {L"many"}, outcome));
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // After Unadvise only the test's own reference remains; Release then drops it.
    EXPECT_EQ(sink->references(), 1);
    sink->Release();
}
