// The loader's add-in object in process, connected through the CAD
// stand-in's add-in collection: the command it offers per environment while
// the main add-in is off, command 42 connecting the main add-in and the
// loader again, the loader's disconnection taking the main add-in with it,
// and the collection searches on a collection made by the test.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addInEventsClient.h"
#include "queryCountHelpers.h"
#include "serverEntryTestHelpers.h"
#include "seLoaderAddIn.h"
#include "seLoaderCommands.h"
#include "seLoaderDispatch.h"
#include "seLoaderModule.h"
#include "seModel.h"
#include "solidedge/seIds.h"

namespace fw = SolidEdgeFramework;
using sestandin::seApplicationC;

namespace {

// The class id text that the collection entry for the main add-in answers. The host still creates
// that add-in from kMainClassId.
const wchar_t* kMainText = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
// The host creates the two add-ins from class ids of the test, served in
// process; their entries answer the add-ins' own class id texts. So the
// libraries that other tests register meanwhile are never loaded here.
const CLSID kMainClassId = {0x7A3E5C10, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3C, 0x5D, 0x7E, 0x8F, 0x90, 0xA1}};
// In SetUp this class id is registered with the loader's own class factory, so the collection
// entry built from it creates the loader's object.
const CLSID kLoaderClassId = {0x7A3E5C11, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3C, 0x5D, 0x7E, 0x8F, 0x90, 0xA1}};

// The main add-in as the test sees it: counts its connections.
int mainConnections = 0;
// SetUp resets both counters to zero, so the tests can compare them with exact counts, such as one
// connection after command 42.
int mainDisconnections = 0;

// The destructor is private and the object deletes itself when its count reaches zero, so it must
// be created with new and owned only through references.
class mainAddInC : public fw::ISolidEdgeAddIn {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        // Only IUnknown and ISolidEdgeAddIn are answered. A refusal sets the out-pointer to null
        // before it returns.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, fw::IID_ISolidEdgeAddIn)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++count_); }
    STDMETHOD_(ULONG, Release)() override {
        LONG left = --count_;
        if (!left) delete this;
        return ULONG(left);
    }
    STDMETHOD(OnConnection)(IDispatch*, long, IDispatch*) override {
        ++mainConnections;
        return S_OK;
    }
    STDMETHOD(OnConnectToEnvironment)(BSTR, IDispatch*, VARIANT_BOOL) override { return S_OK; }
    STDMETHOD(OnDisconnection)(long) override {
        ++mainDisconnections;
        return S_OK;
    }

private:
    virtual ~mainAddInC() = default;
    LONG count_ = 0;
};

// The factory is a single static object that is never deleted, so AddRef and Release return fixed
// values instead of counting.
class mainFactoryC : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // The outer unknown is ignored. AddRef before QueryInterface and Release after it keep the
    // count correct either way: on success the caller holds the one remaining reference, and on a
    // refusal Release drops the count to zero and deletes the object.
    STDMETHOD(CreateInstance)(IUnknown*, REFIID iid, void** out) override {
        auto* addIn = new mainAddInC();
        addIn->AddRef();
        HRESULT hr = addIn->QueryInterface(iid, out);
        addIn->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};
// Registered in SetUp under kMainClassId and revoked in TearDown.
mainFactoryC mainFactory;

// Registers the entry for every category in solidedge::environments, in table order. This is why
// the loader later builds ten command groups.
sestandin::seAddInRegistrationS registration(REFCLSID id, const wchar_t* text, const wchar_t* description) {
    sestandin::seAddInRegistrationS reg;
    reg.classId = id;
    reg.classIdText = text;
    reg.description = description;
    for (const auto& env : solidedge::environments) reg.environmentCategories.push_back(env.categoryId);
    return reg;
}

// Counts the journal entries whose member name equals the text given, over everything journaled
// since SetUp cleared the journal.
size_t journalCount(const wchar_t* member) {
    size_t n = 0;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.member == member) ++n;
    return n;
}

// Both add-ins in the stand-in's collection; their classes are served in
// process (the loader from its own object map).
class LoaderAddIn : public testing::Test {
protected:
    // Order matters here. OLE is initialised first, and both class objects are registered before
    // the entries are added to the collection, so connecting an entry can create its add-in.
    void SetUp() override {
        OleInitialize(nullptr);
        mainConnections = mainDisconnections = 0;
        sestandin::seJournalC::instance().clear();
        IClassFactory* loaderFactory = nullptr;
        // CoRegisterClassObject takes its own reference to the factory, so the reference handed
        // out here is released once registration succeeds.
        ASSERT_EQ(loaderGetClassObject(CLSID_SEAddIn, IID_IClassFactory, reinterpret_cast<void**>(&loaderFactory)), S_OK);
        ASSERT_EQ(CoRegisterClassObject(kLoaderClassId, loaderFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &loaderCookie),
                  S_OK);
        loaderFactory->Release();
        ASSERT_EQ(CoRegisterClassObject(kMainClassId, &mainFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &mainCookie),
                  S_OK);
        app = sestandin::makeObject<seApplicationC>();
        main = app->addIns()->add(registration(kMainClassId, kMainText, L"velarix"));
        loaderEntry = app->addIns()->add(registration(kLoaderClassId, loader::kLoaderText, L"QuorvaneLoader"));
    }
    // The application is shut down and dropped while both class objects are still registered and
    // OLE is still initialised. Revocation and OleUninitialize come last.
    void TearDown() override {
        app->shutdown();
        app.reset();
        CoRevokeClassObject(loaderCookie);
        CoRevokeClassObject(mainCookie);
        OleUninitialize();
    }
    // Adds up the sinks at the three places the loader advises: application events and file-UI
    // events on the application, and add-in events on its own entry. Another client's sink is
    // counted too, so the count is 1 when only otherClientC remains.
    size_t loaderSinks() const {
        return app->sinkCount(fw::IID_ISEApplicationEvents) + app->sinkCount(fw::IID_ISEFileUIEvents) +
               loaderEntry->events()->sinkCount(fw::IID_ISEAddInEvents);
    }

    DWORD loaderCookie = 0, mainCookie = 0;
    sestandin::seComPtrT<seApplicationC> app;
    sestandin::seAddInC* main = nullptr;
    sestandin::seAddInC* loaderEntry = nullptr;
};

TEST_F(LoaderAddIn, OffersCommand42WithOneButtonInEveryEnvironmentWhileTheMainAddInIsOff) {
    // The main add-in is still off, and in that case connecting the loader makes it add its
    // command.
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    ASSERT_TRUE(loaderEntry->connected());
    EXPECT_EQ(loaderSinks(), 3u);

    // The AddIn object is marked.
    BSTR description = nullptr;
    loaderEntry->get_Description(&description);
    // The description must be the name given at registration with a newline in front of it.
    EXPECT_EQ(std::wstring(description), L"\nQuorvaneLoader");
    SysFreeString(description);
    VARIANT_BOOL visible = VARIANT_FALSE;
    loaderEntry->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // The GUI version is set exactly once, whichever member name the journal records for it.
    EXPECT_EQ(journalCount(L"put_GuiVersion") + journalCount(L"GuiVersion"), 1u);

    const auto& groups = loaderEntry->commandGroups();
    // There is one group per environment, and the loop at 226 checks them by index against the
    // table order.
    ASSERT_EQ(groups.size(), 10u);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        EXPECT_EQ(g.environmentCategory, solidedge::environments[i].categoryId);
        EXPECT_EQ(g.category, L"Quorvane Loader");
        EXPECT_EQ(g.imageIds, (std::vector<long>{135, -1, -1, -1}));
        EXPECT_FALSE(g.resourceFile.empty());
        ASSERT_EQ(g.commands.size(), 1u);
        EXPECT_EQ(g.commands[0].id, 42);
        EXPECT_EQ(g.commands[0].name, L"CommandName42");
        EXPECT_EQ(g.commands[0].displayText, L"Start Quorvane Interface");
        EXPECT_EQ(g.commands[0].helpText, L"Loads Quorvane Interface");
    }
    const auto& buttons = loaderEntry->buttons();
    ASSERT_EQ(buttons.size(), 10u);
    for (const auto& b : buttons) {
        EXPECT_EQ(b->commandId(), 42);
        EXPECT_EQ(b->style(), 4);
    }
    // Each of the ten environments journals one SetAddInInfoEx and one AddCommandBarButton.
    EXPECT_EQ(journalCount(L"SetAddInInfoEx"), 10u);
    EXPECT_EQ(journalCount(L"AddCommandBarButton"), 10u);
}

// The main add-in is connected first, so the loader finds it running and adds no groups or
// buttons.
TEST_F(LoaderAddIn, AddsNoCommandWhileTheMainAddInIsConnected) {
    ASSERT_EQ(main->put_Connect(VARIANT_TRUE), S_OK);
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(loaderEntry->commandGroups().empty());
    EXPECT_TRUE(loaderEntry->buttons().empty());
}

TEST_F(LoaderAddIn, Command42ConnectsTheMainAddInAndTheLoaderAgainAndItsDisconnectionTakesTheMainAddIn) {
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    // Snapshot taken so the later check proves that the reconnection adds no new groups.
    const size_t groupsBefore = journalCount(L"SetAddInInfoEx");

    // Another command id changes nothing.
    sestandin::seFireResultS other = loaderEntry->fireCommand(7);
    ASSERT_EQ(other.results, std::vector<HRESULT>{S_OK});
    EXPECT_FALSE(main->connected());
    EXPECT_EQ(journalCount(L"OnDisconnection"), 0u);

    sestandin::seFireResultS fired = loaderEntry->fireCommand(42);
    ASSERT_EQ(fired.results, std::vector<HRESULT>{S_OK});
    // Called after every connection change, before connections and sinks are checked.
    app->releaseDeferred();
    EXPECT_TRUE(main->connected());
    EXPECT_EQ(mainConnections, 1);
    EXPECT_TRUE(loaderEntry->connected());
    // The three connections are: the loader's first, the main add-in's, and the loader's
    // reconnection.
    EXPECT_EQ(journalCount(L"OnConnection"), 3u) << "loader, main, loader again";
    EXPECT_EQ(journalCount(L"SetAddInInfoEx"), groupsBefore) << "no command once the main add-in runs";
    // Still 3, because the sinks of the first connection were removed when the loader was switched
    // off, and the reconnection advised new ones.
    EXPECT_EQ(loaderSinks(), 3u) << "the first connection's sinks are gone, the second's are there";

    // Disconnecting the loader also disconnects the main add-in. Its counter becomes 1, and every
    // loader sink is gone.
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_FALSE), S_OK);
    app->releaseDeferred();
    EXPECT_FALSE(main->connected());
    EXPECT_EQ(mainDisconnections, 1);
    EXPECT_EQ(loaderSinks(), 0u);
}

// Connected and disconnected twice through the stand-in's road: each
// disconnection lets the loader's add-in-events sink go on the event source
// the AddIn handed out, so no command reaches it afterwards, and another
// client's sink there stays.
TEST_F(LoaderAddIn, EachDisconnectionLetsTheAddInEventsSinkGoWhereItWasAdvised) {
    // The other client advises its add-in-events sink on the loader's entry before the loader
    // connects, so the count starts at 1.
    addinevents::otherClientC other(*loaderEntry);
    ASSERT_EQ(loaderEntry->events()->sinkCount(fw::IID_ISEAddInEvents), 1u);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("connection " + std::to_string(round));
        ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
        // Two sinks: the other client and the loader.
        EXPECT_EQ(loaderEntry->events()->sinkCount(fw::IID_ISEAddInEvents), 2u);
        // Each advised sink answers the fired command, so there are two results.
        EXPECT_EQ(loaderEntry->fireCommand(7).results.size(), 2u);
        ASSERT_EQ(loaderEntry->put_Connect(VARIANT_FALSE), S_OK);
        app->releaseDeferred();
        EXPECT_EQ(loaderEntry->events()->sinkCount(fw::IID_ISEAddInEvents), 1u) << "the loader's sink stayed";
        other.commands.clear();
        // After the disconnection only the other client answers, and it gets command 7 again in
        // every round.
        EXPECT_EQ(loaderEntry->fireCommand(7).results, std::vector<HRESULT>{S_OK}) << "only the other client";
        EXPECT_EQ(other.commands, std::vector<long>{7});
        // loaderSinks also counts the other client's sink, so 1 is left, not 0.
        EXPECT_EQ(loaderSinks(), 1u);
        EXPECT_FALSE(main->connected());
    }
}

// --- A collection made by the test ---------------------------------------------------

// An IDispatch whose members are functions of the test; it answers extra
// interface ids as itself.
class fakeDispatchC : public IDispatch {
public:
    using memberT = std::function<HRESULT(WORD flags, DISPPARAMS* params, VARIANT* result)>;
    // Invoke looks up the DISPID here and calls the matching function. An id with no function gets
    // DISP_E_MEMBERNOTFOUND.
    std::map<DISPID, memberT> members;
    // Extra interface ids, answered with this same IDispatch pointer. For example,
    // fw::IID_Application is added for the test's application object.
    std::vector<GUID> alsoAnswers;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        bool known = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch);
        for (const auto& g : alsoAnswers) known = known || IsEqualIID(iid, g);
        if (!known) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++count_); }
    STDMETHOD_(ULONG, Release)() override {
        LONG left = --count_;
        if (!left) delete this;
        return ULONG(left);
    }
    STDMETHOD(GetTypeInfoCount)(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are never resolved, so callers must invoke by DISPID. The fake collection sets only
    // ids 9, 3, 0, 4 and 2.
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Declared without STDMETHOD's nothrow: a member may throw through it
    // to the code under test, in the same process, as the stand-in's do.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        auto it = members.find(id);
        if (it == members.end()) return DISP_E_MEMBERNOTFOUND;
        return it->second(flags, params, result);
    }

private:
    virtual ~fakeDispatchC() = default;
    LONG count_ = 0;
};

// Returns the object with one reference, which belongs to the caller. fakeCollectionS releases its
// objects in its destructor.
fakeDispatchC* newFake() {
    auto* f = new fakeDispatchC();
    f->AddRef();
    return f;
}

// A collection of entries with class id texts; every connection change is
// written to the log as "<position>:on" or "<position>:off".
struct fakeCollectionS {
    fakeDispatchC* application = newFake();
    fakeDispatchC* addIns = newFake();
    std::vector<fakeDispatchC*> entries;
    std::vector<std::string> log;
    HRESULT countFailure = S_OK;
    std::function<void()> countBreaks;  // when set, Count calls it first

    // On the application, id 9 returns the add-in collection. On the collection, id 3 gives the
    // count and id 0 gives the entry at a 1-based index. On each entry, id 4 gives its text and id
    // 2 reads or sets its connection.
    explicit fakeCollectionS(const std::vector<std::wstring>& texts) {
        application->alsoAnswers.push_back(fw::IID_Application);
        // Every call hands out a new reference to addIns, which the caller must release.
        application->members[9] = [this](WORD, DISPPARAMS*, VARIANT* r) {
            V_VT(r) = VT_DISPATCH;
            V_DISPATCH(r) = addIns;
            addIns->AddRef();
            return S_OK;
        };
        addIns->members[3] = [this](WORD, DISPPARAMS*, VARIANT* r) {
            // countBreaks runs before the failure check, so an exception it throws leaves through
            // Invoke before any result is written.
            if (countBreaks) countBreaks();
            if (FAILED(countFailure)) return countFailure;
            V_VT(r) = VT_I4;
            V_I4(r) = LONG(entries.size());
            return S_OK;
        };
        addIns->members[0] = [this](WORD, DISPPARAMS* p, VARIANT* r) {
            // Accepts exactly one VT_I4 argument. With five entries, index 5 returns entries[4],
            // while 0 or 6 gives DISP_E_BADINDEX.
            if (p->cArgs != 1 || V_VT(&p->rgvarg[0]) != VT_I4) return DISP_E_TYPEMISMATCH;
            LONG at = V_I4(&p->rgvarg[0]);
            if (at < 1 || size_t(at) > entries.size()) return DISP_E_BADINDEX;
            V_VT(r) = VT_DISPATCH;
            V_DISPATCH(r) = entries[size_t(at - 1)];
            entries[size_t(at - 1)]->AddRef();
            return S_OK;
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            fakeDispatchC* e = newFake();
            // Copied per entry, so each lambda keeps its own text after the loop moves on.
            std::wstring text = texts[i];
            e->members[4] = [text](WORD, DISPPARAMS*, VARIANT* r) {
                V_VT(r) = VT_BSTR;
                V_BSTR(r) = SysAllocString(text.c_str());
                return S_OK;
            };
            // A put logs i+1, which matches the 1-based index used by id 0. For example, switching
            // the third entry off logs "3:off". A get always answers VARIANT_FALSE, so the caller
            // sees every entry as disconnected.
            e->members[2] = [this, i](WORD flags, DISPPARAMS* p, VARIANT* r) {
                if (flags & DISPATCH_PROPERTYPUT) {
                    log.push_back(std::to_string(i + 1) + (V_BOOL(&p->rgvarg[0]) ? ":on" : ":off"));
                    return S_OK;
                }
                V_VT(r) = VT_BOOL;
                V_BOOL(r) = VARIANT_FALSE;
                return S_OK;
            };
            entries.push_back(e);
        }
    }
    // Releases only the test's own references. References still held by the code under test keep
    // those objects alive.
    ~fakeCollectionS() {
        for (auto* e : entries) e->Release();
        addIns->Release();
        application->Release();
    }
};

// The positions are: 1 main text in lower case, 2 main text, 3 another id, 4 main text again, 5
// the loader. An exact text match never picks position 1.
TEST_F(LoaderAddIn, SearchesTheCollectionByTheExactClassIdText) {
    std::wstring lower = kMainText;
    for (auto& c : lower) c = wchar_t(towlower(c));
    fakeCollectionS collection({lower, kMainText, L"{35418878-BBCD-4641-9CB5-C145D7A3C0B6}", kMainText,
                                loader::kLoaderText});
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
    object->AddRef();
    ASSERT_EQ(object->raw_OnConnection(collection.application, solidedge::connectAtStartup, loaderEntry->dispatch()), S_OK);

    // 42: the loader off, the first main entry on, the loader on.
    ASSERT_EQ(loaderEntry->fireCommand(42).results, std::vector<HRESULT>{S_OK});
    // Only the first exact main match, position 2, is switched on. The loader's own entry at 5 is
    // switched off before that and on after it.
    EXPECT_EQ(collection.log, (std::vector<std::string>{"5:off", "2:on", "5:on"}));

    // The disconnection switches every main entry off, not the lower-case one.
    collection.log.clear();
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    // Every exact match, positions 2 and 4, is switched off. The lower-case entry at 1 is left
    // alone.
    EXPECT_EQ(collection.log, (std::vector<std::string>{"2:off", "4:off"}));
    EXPECT_EQ(loaderEntry->events()->sinkCount(fw::IID_ISEAddInEvents), 0u);
    // S_FALSE is the ISupportErrorInfo answer that no rich error information is given for
    // ISolidEdgeAddIn.
    EXPECT_EQ(object->InterfaceSupportsErrorInfo(fw::IID_ISolidEdgeAddIn), S_FALSE);
    object->Release();
}

TEST_F(LoaderAddIn, AFailingCollectionEndsTheMethodWithItsResult) {
    fakeCollectionS collection({kMainText, loader::kLoaderText});
    fakeCollectionS missingMain({loader::kLoaderText});
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
    object->AddRef();
    ASSERT_EQ(object->raw_OnConnection(collection.application, solidedge::connectAtStartup, loaderEntry->dispatch()), S_OK);

    collection.countFailure = E_ACCESSDENIED;
    EXPECT_EQ(loaderEntry->fireCommand(42).results, std::vector<HRESULT>{E_ACCESSDENIED});
    BSTR part = SysAllocString(solidedge::environments[0].categoryId);
    // A failure while the environment is connected adds no command group, as 452 checks.
    EXPECT_EQ(object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE), E_ACCESSDENIED);
    EXPECT_TRUE(loaderEntry->commandGroups().empty());
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), E_ACCESSDENIED);
    // No entry was switched, because each failure came before any put.
    EXPECT_TRUE(collection.log.empty());
    collection.countFailure = S_OK;
    // Once Count works again the disconnection succeeds, so the same object can connect to the
    // second collection.
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);

    // Without a main entry 42 still switches the loader off and on.
    ASSERT_EQ(object->raw_OnConnection(missingMain.application, solidedge::connectAtStartup, loaderEntry->dispatch()), S_OK);
    EXPECT_EQ(object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE), S_OK);
    // One group, because only the part environment was connected here.
    EXPECT_EQ(loaderEntry->commandGroups().size(), 1u);
    ASSERT_EQ(loaderEntry->fireCommand(42).results, std::vector<HRESULT>{S_OK});
    // The loader is the only entry, at position 1, and it is switched off and then on. With no
    // main match, nothing else is switched.
    EXPECT_EQ(missingMain.log, (std::vector<std::string>{"1:off", "1:on"}));
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    SysFreeString(part);
    object->Release();
}

// The loader's error records: its lines of the debugger output.
std::vector<std::string> loaderRecords(const serverentrytest::debugOutputC& output) {
    std::vector<std::string> records;
    for (const std::string& line : output.lines())
        if (line.rfind("velarixboot: ", 0) == 0) records.push_back(line);
    return records;
}

// How the body of an entry breaks off: a member of the stand-in's AddIn
// (where it can) or the Count of the test's collection throws or fails; what
// the entry answers and the end of the record it leaves.
struct breakS {
    const char* what;
    bool standInCan;
    sestandin::seFailureS::modeE standInMode;
    std::function<void()> countBreaks;  // the collection's Count throws
    HRESULT failure;                    // the member fails with it
    HRESULT answer;
    const char* recorded;
};
// A raise row leaves failure at S_OK, so countBreaks is what breaks it. The hresult row has no
// countBreaks, so Count fails with E_ACCESSDENIED. The third row sets standInCan to false, so it
// runs only through the collection.
const breakS breaks[] = {
    {"out of memory", true, sestandin::seFailureS::modeE::raise, [] { throw std::bad_alloc(); }, S_OK, E_FAIL,
     "out of memory"},
    {"a COM error", true, sestandin::seFailureS::modeE::hresult, nullptr, E_ACCESSDENIED, E_ACCESSDENIED,
     "COM error 0x80070005"},
    {"an exception of another kind", false, sestandin::seFailureS::modeE::raise, [] { throw 7; }, S_OK, E_FAIL,
     "an exception of another kind"},
};

// Each entry whose body breaks off answers a failure, lets nothing out and
// leaves one record naming the entry; with the cause gone it works again.
TEST_F(LoaderAddIn, EachEntryThatBreaksOffAnswersAFailureLeavesOneRecordNamingItAndWorksAgain) {
    serverentrytest::debugOutputC output;
    fakeCollectionS collection({kMainText, loader::kLoaderText});
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
    object->AddRef();
    BSTR part = SysAllocString(solidedge::environments[0].categoryId);
    auto connect = [&] {
        return object->raw_OnConnection(collection.application, solidedge::connectAtStartup, loaderEntry->dispatch());
    };
    struct entryS {
        const char* entry;
        bool throughTheStandIn;  // the stand-in's AddIn breaks it, else the collection
        std::function<HRESULT()> call;
    };
    const entryS entries[] = {
        {"raw_OnConnection", true, connect},
        {"raw_OnConnectToEnvironment", false,
         [&] { return object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE); }},
        {"raw_OnCommand", false,
         [&] {
             sestandin::seFireResultS fired = loaderEntry->fireCommand(42);
             return fired.results.size() == 1 ? fired.results[0] : E_UNEXPECTED;
         }},
        {"raw_OnDisconnection", false, [&] { return object->raw_OnDisconnection(solidedge::disconnectAtShutdown); }},
    };
    for (const breakS& b : breaks) {
        for (const entryS& e : entries) {
            if (e.throughTheStandIn && !b.standInCan) continue;
            SCOPED_TRACE(std::string(e.entry) + ", " + b.what);
            const bool connection = std::string(e.entry) == "raw_OnConnection";
            // Every other entry needs a connected object first. raw_OnConnection is the call under
            // test in its own case.
            if (!connection) ASSERT_EQ(connect(), S_OK);
            output.clear();
            collection.log.clear();
            if (e.throughTheStandIn) {
                // The failure is placed on AddIn's GuiVersion member, which raw_OnConnection uses.
                // The journal check at 220 shows it is set during connection.
                sestandin::seFailureS failure;
                failure.objectClass = L"AddIn";
                failure.member = L"GuiVersion";
                failure.mode = b.standInMode;
                failure.hr = b.failure;
                sestandin::seJournalC::instance().addFailure(failure);
            } else {
                collection.countBreaks = b.countBreaks;
                collection.countFailure = b.failure;
            }
            HRESULT hr = S_OK;
            // If the call throws, hr stays S_OK, and the answer check fails along with
            // EXPECT_NO_THROW.
            EXPECT_NO_THROW(hr = e.call());
            EXPECT_EQ(hr, b.answer);
            EXPECT_EQ(loaderRecords(output),
                      std::vector<std::string>{std::string("velarixboot: exception in ") + e.entry + ": " + b.recorded});
            EXPECT_TRUE(collection.log.empty()) << "no add-in was switched";

            sestandin::seJournalC::instance().clearFailures();
            collection.countBreaks = nullptr;
            collection.countFailure = S_OK;
            output.clear();
            // With the cause cleared, the same call must succeed and leave no record.
            EXPECT_EQ(e.call(), S_OK) << "again";
            EXPECT_TRUE(loaderRecords(output).empty());
            // Disconnects before the next pass, so each pass starts with the object off. This is
            // skipped when the call under test was itself the disconnection.
            if (std::string(e.entry) != "raw_OnDisconnection")
                EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
        }
    }
    SysFreeString(part);
    object->Release();
}

// The server's entry points with an allocation failing inside them: the
// check both libraries share, with this library's records.
TEST_F(LoaderAddIn, EachServerEntryWithAFailingAllocationAnswersAFailureAndNoObject) {
    serverentrytest::debugOutputC output;
    // Saved and then restored, so that the shared check cannot leave the module's per-user setting
    // changed for the tests after it.
    const bool perUser = ATL::AtlModule().perUser;
    serverentrytest::libraryS loaderEntries{
        "velarixboot",
        &loaderGetClassObject,
        CLSID_SEAddIn,
        fw::IID_ISolidEdgeAddIn,
        &loaderRegisterServer,
        &loaderUnregisterServer,
        &loaderInstall,
        [&] { return loaderRecords(output); },
        [&] { output.clear(); },
        [](const std::string& entry) { return "velarixboot: exception in " + entry + ": out of memory"; },
        // The type library's key, and the main add-in's class and per-user
        // keys, whose "AutoConnect" the loader switches off.
        {L"TypeLib\\{C6EA3795-5F83-4378-8012-D3E40152B371}", std::wstring(L"CLSID\\") + loader::kMainAddInText},
        {std::wstring(L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns\\") + loader::kMainAddInText},
    };
    serverentrytest::checkEntriesWithFailingAllocations(loaderEntries);
    ATL::AtlModule().perUser = perUser;
}

// --- The class library's query rule and the sinks' out-arguments -----------------------

template <class Sink>
void checkLoaderSinkQueries(const IID& eventInterface, const char* what) {
    // create hands out one reference. A final Release returning 0 shows that the checks left no
    // extra reference behind.
    ATL::CComObject<Sink>* sink = nullptr;
    ASSERT_EQ(Sink::create(&sink), S_OK) << what;
    // Going by the test's name, IID_IDispatch is the interface the sinks are expected to refuse,
    // with a nulled out-pointer.
    querytest::checkQueries(sink, {{"IUnknown", IID_IUnknown}, {"event interface", eventInterface}}, IID_IDispatch,
                            what);
    EXPECT_EQ(sink->Release(), 0u) << what;
}

TEST_F(LoaderAddIn, EveryQueryFunctionHandsOutOneReferenceAndNullsARefusal) {
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
    object->AddRef();
    querytest::checkQueries(object,
                            {{"IUnknown", IID_IUnknown},
                             {"ISolidEdgeAddIn", fw::IID_ISolidEdgeAddIn},
                             {"ISupportErrorInfo", IID_ISupportErrorInfo}},
                            IID_IDispatch, "loader add-in object");
    EXPECT_EQ(object->Release(), 0u);

    // Of the ids checked, the sink owner answers only IUnknown.
    ATL::CComObject<CCommands>* commands = nullptr;
    ASSERT_EQ(ATL::CComObject<CCommands>::CreateInstance(&commands), S_OK);
    commands->AddRef();
    querytest::checkQueries(commands, {{"IUnknown", IID_IUnknown}}, IID_IDispatch, "loader sink owner");
    EXPECT_EQ(commands->Release(), 0u);

    checkLoaderSinkQueries<CCommands::XApplicationEvents>(fw::IID_ISEApplicationEvents, "application events");
    checkLoaderSinkQueries<CCommands::XFileUIEvents>(fw::IID_ISEFileUIEvents, "file-UI events");
    checkLoaderSinkQueries<CCommands::XAddInEvents>(fw::IID_ISEAddInEvents, "add-in events");
}

// The update request answers S_OK for every command and leaves the caller
// a null text, not what it passed in; the flags and the bitmap stay the
// caller's.
TEST_F(LoaderAddIn, CommandUpdateWritesANullTextForEveryCommand) {
    ATL::CComObject<CCommands::XAddInEvents>* sink = nullptr;
    ASSERT_EQ(CCommands::XAddInEvents::create(&sink), S_OK);
    // marker is a stack array passed as if it were a BSTR. The test only checks that the sink
    // overwrites the pointer with null.
    wchar_t marker[] = L"stale";
    // Command 42 is the loader's own command and 7 is not, and both must get the same answer.
    for (long command : {42L, 7L}) {
        long flags = 3, bitmap = 135;
        BSTR text = marker;
        EXPECT_EQ(sink->OnCommandUpdateUI(command, &flags, &text, &bitmap), S_OK) << command;
        EXPECT_EQ(text, nullptr) << command;
        EXPECT_EQ(flags, 3) << command;
        EXPECT_EQ(bitmap, 135) << command;
    }
    sink->Release();
}

}  // namespace
