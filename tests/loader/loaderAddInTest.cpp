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

#include "queryCountHelpers.h"
#include "seLoaderAddIn.h"
#include "seLoaderCommands.h"
#include "seLoaderDispatch.h"
#include "seLoaderModule.h"
#include "seModel.h"
#include "solidedge/seIds.h"

namespace fw = SolidEdgeFramework;
using sestandin::seApplicationC;

namespace {

const wchar_t* kMainText = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
// The host creates the two add-ins from class ids of the test, served in
// process; their entries answer the add-ins' own class id texts. So the
// libraries that other tests register meanwhile are never loaded here.
const CLSID kMainClassId = {0x7A3E5C10, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3C, 0x5D, 0x7E, 0x8F, 0x90, 0xA1}};
const CLSID kLoaderClassId = {0x7A3E5C11, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3C, 0x5D, 0x7E, 0x8F, 0x90, 0xA1}};

// The main add-in as the test sees it: counts its connections.
int mainConnections = 0;
int mainDisconnections = 0;

class mainAddInC : public fw::ISolidEdgeAddIn {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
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
    STDMETHOD(CreateInstance)(IUnknown*, REFIID iid, void** out) override {
        auto* addIn = new mainAddInC();
        addIn->AddRef();
        HRESULT hr = addIn->QueryInterface(iid, out);
        addIn->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};
mainFactoryC mainFactory;

sestandin::seAddInRegistrationS registration(REFCLSID id, const wchar_t* text, const wchar_t* description) {
    sestandin::seAddInRegistrationS reg;
    reg.classId = id;
    reg.classIdText = text;
    reg.description = description;
    for (const auto& env : solidedge::environments) reg.environmentCategories.push_back(env.categoryId);
    return reg;
}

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
    void SetUp() override {
        OleInitialize(nullptr);
        mainConnections = mainDisconnections = 0;
        sestandin::seJournalC::instance().clear();
        IClassFactory* loaderFactory = nullptr;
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
    void TearDown() override {
        app->shutdown();
        app.reset();
        CoRevokeClassObject(loaderCookie);
        CoRevokeClassObject(mainCookie);
        OleUninitialize();
    }
    size_t loaderSinks() const {
        return app->sinkCount(fw::IID_ISEApplicationEvents) + app->sinkCount(fw::IID_ISEFileUIEvents) +
               loaderEntry->sinkCount(fw::IID_ISEAddInEvents);
    }

    DWORD loaderCookie = 0, mainCookie = 0;
    sestandin::seComPtrT<seApplicationC> app;
    sestandin::seAddInC* main = nullptr;
    sestandin::seAddInC* loaderEntry = nullptr;
};

TEST_F(LoaderAddIn, OffersCommand42WithOneButtonInEveryEnvironmentWhileTheMainAddInIsOff) {
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    ASSERT_TRUE(loaderEntry->connected());
    EXPECT_EQ(loaderSinks(), 3u);

    // The AddIn object is marked.
    BSTR description = nullptr;
    loaderEntry->get_Description(&description);
    EXPECT_EQ(std::wstring(description), L"\nQuorvaneLoader");
    SysFreeString(description);
    VARIANT_BOOL visible = VARIANT_FALSE;
    loaderEntry->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_EQ(journalCount(L"put_GuiVersion") + journalCount(L"GuiVersion"), 1u);

    const auto& groups = loaderEntry->commandGroups();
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
    EXPECT_EQ(journalCount(L"SetAddInInfoEx"), 10u);
    EXPECT_EQ(journalCount(L"AddCommandBarButton"), 10u);
}

TEST_F(LoaderAddIn, AddsNoCommandWhileTheMainAddInIsConnected) {
    ASSERT_EQ(main->put_Connect(VARIANT_TRUE), S_OK);
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(loaderEntry->commandGroups().empty());
    EXPECT_TRUE(loaderEntry->buttons().empty());
}

TEST_F(LoaderAddIn, Command42ConnectsTheMainAddInAndTheLoaderAgainAndItsDisconnectionTakesTheMainAddIn) {
    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_TRUE), S_OK);
    const size_t groupsBefore = journalCount(L"SetAddInInfoEx");

    // Another command id changes nothing.
    sestandin::seFireResultS other = loaderEntry->fireCommand(7);
    ASSERT_EQ(other.results, std::vector<HRESULT>{S_OK});
    EXPECT_FALSE(main->connected());
    EXPECT_EQ(journalCount(L"OnDisconnection"), 0u);

    sestandin::seFireResultS fired = loaderEntry->fireCommand(42);
    ASSERT_EQ(fired.results, std::vector<HRESULT>{S_OK});
    app->releaseDeferred();
    EXPECT_TRUE(main->connected());
    EXPECT_EQ(mainConnections, 1);
    EXPECT_TRUE(loaderEntry->connected());
    EXPECT_EQ(journalCount(L"OnConnection"), 3u) << "loader, main, loader again";
    EXPECT_EQ(journalCount(L"SetAddInInfoEx"), groupsBefore) << "no command once the main add-in runs";
    EXPECT_EQ(loaderSinks(), 3u) << "the first connection's sinks are gone, the second's are there";

    ASSERT_EQ(loaderEntry->put_Connect(VARIANT_FALSE), S_OK);
    app->releaseDeferred();
    EXPECT_FALSE(main->connected());
    EXPECT_EQ(mainDisconnections, 1);
    EXPECT_EQ(loaderSinks(), 0u);
}

// --- A collection made by the test ---------------------------------------------------

// An IDispatch whose members are functions of the test; it answers extra
// interface ids as itself.
class fakeDispatchC : public IDispatch {
public:
    using memberT = std::function<HRESULT(WORD flags, DISPPARAMS* params, VARIANT* result)>;
    std::map<DISPID, memberT> members;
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
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
        auto it = members.find(id);
        if (it == members.end()) return DISP_E_MEMBERNOTFOUND;
        return it->second(flags, params, result);
    }

private:
    virtual ~fakeDispatchC() = default;
    LONG count_ = 0;
};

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

    explicit fakeCollectionS(const std::vector<std::wstring>& texts) {
        application->alsoAnswers.push_back(fw::IID_Application);
        application->members[9] = [this](WORD, DISPPARAMS*, VARIANT* r) {
            V_VT(r) = VT_DISPATCH;
            V_DISPATCH(r) = addIns;
            addIns->AddRef();
            return S_OK;
        };
        addIns->members[3] = [this](WORD, DISPPARAMS*, VARIANT* r) {
            if (FAILED(countFailure)) return countFailure;
            V_VT(r) = VT_I4;
            V_I4(r) = LONG(entries.size());
            return S_OK;
        };
        addIns->members[0] = [this](WORD, DISPPARAMS* p, VARIANT* r) {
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
            std::wstring text = texts[i];
            e->members[4] = [text](WORD, DISPPARAMS*, VARIANT* r) {
                V_VT(r) = VT_BSTR;
                V_BSTR(r) = SysAllocString(text.c_str());
                return S_OK;
            };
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
    ~fakeCollectionS() {
        for (auto* e : entries) e->Release();
        addIns->Release();
        application->Release();
    }
};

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
    EXPECT_EQ(collection.log, (std::vector<std::string>{"5:off", "2:on", "5:on"}));

    // The disconnection switches every main entry off, not the lower-case one.
    collection.log.clear();
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_EQ(collection.log, (std::vector<std::string>{"2:off", "4:off"}));
    EXPECT_EQ(loaderEntry->sinkCount(fw::IID_ISEAddInEvents), 0u);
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
    EXPECT_EQ(object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE), E_ACCESSDENIED);
    EXPECT_TRUE(loaderEntry->commandGroups().empty());
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), E_ACCESSDENIED);
    EXPECT_TRUE(collection.log.empty());
    collection.countFailure = S_OK;
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);

    // Without a main entry 42 still switches the loader off and on.
    ASSERT_EQ(object->raw_OnConnection(missingMain.application, solidedge::connectAtStartup, loaderEntry->dispatch()), S_OK);
    EXPECT_EQ(object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE), S_OK);
    EXPECT_EQ(loaderEntry->commandGroups().size(), 1u);
    ASSERT_EQ(loaderEntry->fireCommand(42).results, std::vector<HRESULT>{S_OK});
    EXPECT_EQ(missingMain.log, (std::vector<std::string>{"1:off", "1:on"}));
    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    SysFreeString(part);
    object->Release();
}

// The entry the switch makes throw, and what it throws.
const char* faultyEntry = "";
bool throwAnInt = false;

void throwInFaultyEntry(const char* entry) {
    if (std::string(entry) != faultyEntry) return;
    if (throwAnInt) throw 7;
    throw std::runtime_error("the loader's entry broke");
}

TEST_F(LoaderAddIn, AnEntryWhoseBodyThrowsAnsweredAFailureAndNothingEscapes) {
    fakeCollectionS collection({kMainText, loader::kLoaderText});
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CSEAddIn>::CreateInstance(&object), S_OK);
    object->AddRef();
    BSTR part = SysAllocString(solidedge::environments[0].categoryId);
    loader::entryFaultForTesting = &throwInFaultyEntry;
    for (bool anInt : {false, true}) {
        throwAnInt = anInt;
        SCOPED_TRACE(anInt ? "an int" : "a standard exception");
        faultyEntry = "raw_OnConnection";
        EXPECT_EQ(object->raw_OnConnection(collection.application, solidedge::connectAtStartup,
                                           loaderEntry->dispatch()),
                  E_FAIL);
        faultyEntry = "";
        ASSERT_EQ(object->raw_OnConnection(collection.application, solidedge::connectAtStartup,
                                           loaderEntry->dispatch()),
                  S_OK);
        faultyEntry = "raw_OnConnectToEnvironment";
        EXPECT_EQ(object->raw_OnConnectToEnvironment(part, nullptr, VARIANT_TRUE), E_FAIL);
        faultyEntry = "raw_OnCommand";
        collection.log.clear();
        EXPECT_EQ(loaderEntry->fireCommand(42).results, std::vector<HRESULT>{E_FAIL});
        EXPECT_TRUE(collection.log.empty());
        faultyEntry = "raw_OnDisconnection";
        EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), E_FAIL);
        faultyEntry = "";
        EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    }
    loader::entryFaultForTesting = nullptr;
    SysFreeString(part);
    object->Release();
}

// The server's entry points and the class factory's creation with a body
// that throws: each answers E_FAIL, hands out no object and lets nothing
// out; without the fault the class object and the add-in object are made.
TEST_F(LoaderAddIn, EachServerEntryWhoseBodyThrowsAnswersAFailureAndNoObject) {
    loader::entryFaultForTesting = &throwInFaultyEntry;
    for (bool anInt : {false, true}) {
        throwAnInt = anInt;
        SCOPED_TRACE(anInt ? "an int" : "a standard exception");
        IClassFactory* factory = reinterpret_cast<IClassFactory*>(&factory);  // a mark no entry writes
        faultyEntry = "DllGetClassObject";
        EXPECT_EQ(loaderGetClassObject(CLSID_SEAddIn, IID_IClassFactory, reinterpret_cast<void**>(&factory)), E_FAIL);
        EXPECT_EQ(factory, nullptr);
        faultyEntry = "";
        ASSERT_EQ(loaderGetClassObject(CLSID_SEAddIn, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);

        IUnknown* made = reinterpret_cast<IUnknown*>(&made);
        faultyEntry = "CreateInstance";
        EXPECT_EQ(factory->CreateInstance(nullptr, fw::IID_ISolidEdgeAddIn, reinterpret_cast<void**>(&made)), E_FAIL);
        EXPECT_EQ(made, nullptr);
        faultyEntry = "";
        ASSERT_EQ(factory->CreateInstance(nullptr, fw::IID_ISolidEdgeAddIn, reinterpret_cast<void**>(&made)), S_OK);
        EXPECT_EQ(made->Release(), 0u);
        factory->Release();

        // The registration's bodies never start.
        faultyEntry = "DllRegisterServer";
        EXPECT_EQ(loaderRegisterServer(), E_FAIL);
        faultyEntry = "DllUnregisterServer";
        EXPECT_EQ(loaderUnregisterServer(), E_FAIL);
        faultyEntry = "DllInstall";
        EXPECT_EQ(loaderInstall(TRUE, L"user"), E_FAIL);
        faultyEntry = "";
    }
    loader::entryFaultForTesting = nullptr;
}

// --- The class library's query rule and the sinks' out-arguments -----------------------

template <class Sink>
void checkLoaderSinkQueries(const IID& eventInterface, const char* what) {
    ATL::CComObject<Sink>* sink = nullptr;
    ASSERT_EQ(Sink::create(&sink), S_OK) << what;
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
    wchar_t marker[] = L"stale";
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
