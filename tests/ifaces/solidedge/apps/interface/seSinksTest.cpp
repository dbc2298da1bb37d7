// The add-in's event sinks called as Solid Edge calls them: each event at
// its vtable position with its arguments, the out arguments written on
// every way out, the file events with the place-part answer, the mouse and
// command events of an interactive command, and a model's recompute events.
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addInFixture.h"
#include "failingAllocator.h"
#include "offeredData.h"
#include "seAddInShared.h"
#include "seCall.h"
#include "seCommand.h"
#include "seCommands.h"
#include "seEdgeBarController.h"
#include "serviceTestHelpers.h"
#include "seLocateCommand.h"
#include "sePart.h"
#include "seUnknown.h"
#include "sinkCallHelpers.h"
#include "solidedge/seDispIds.h"
#include "testSupport.h"

using namespace addintest;
namespace did = solidedge::dispid;

namespace {

// Every sink of the source for the interface, called at the position; the
// sinks' answers in order.
template <class... A>
std::vector<HRESULT> callSinksAt(sestandin::seObjectC& source, REFIID iid, int position, A... args) {
    std::vector<HRESULT> answers;
    source.fire<IUnknown>(iid, L"by position", {}, [&](IUnknown* sink) {
        HRESULT hr = sinkcall::atPosition(sink, position, args...);
        answers.push_back(hr);
        return hr;
    });
    return answers;
}

// A file of this test process that exists.
std::wstring existingPartFile() {
    std::wstring path = testsupport::scratchDir(L"addin-sinks-" + std::to_wstring(GetCurrentProcessId())) + L"\\bolt.par";
    CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return path;
}

TEST_F(AddInObject, EachFileEventAtItsPositionWritesEveryOutArgumentAndOnlyAPendingPlacementAnswers) {
    ASSERT_EQ(connect(), S_OK);
    const std::wstring file = existingPartFile();
    pendingPlacement.fileName = mzComStringC("");
    for (const auto& e : sinkcall::fileEvents) {
        sinkcall::outArgsC out;
        std::vector<HRESULT> answers;
        app->fire<IUnknown>(fw::IID_ISEFileUIEvents, L"by position", {}, [&](IUnknown* sink) {
            answers.push_back(sinkcall::callFileEvent(sink, e, out));
            return answers.back();
        });
        EXPECT_EQ(answers, std::vector<HRESULT>{E_NOTIMPL}) << e.name;
        std::wstring nothing = e.texts == 3 ? L"null, null, null" : L"null, null";
        if (e.numbers) nothing += L", 0, 0, 0";
        EXPECT_EQ(out.describe(e.texts, e.numbers), nothing) << e.name;

        // The stand-in raises the same event by its name.
        std::wstring outcome;
        ASSERT_TRUE(app->fireEvent(testsupport::widen(e.name), {}, outcome));
        EXPECT_EQ(outcome, testsupport::widen(e.name) + L": 1 sink: E_NOTIMPL (" + nothing + L")");
    }

    // A pending placement is handed over once, in both texts.
    pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());
    for (int round = 0; round < 2; ++round) {
        sinkcall::outArgsC out;
        std::vector<HRESULT> answers =
            callSinksAt(*app.get(), fw::IID_ISEFileUIEvents, 7, &out.texts[0], &out.texts[1]);
        const std::wstring quoted = L"\"" + file + L"\"";
        EXPECT_EQ(answers, std::vector<HRESULT>{round ? E_NOTIMPL : S_OK}) << round;
        EXPECT_EQ(out.describe(2, 0), round ? L"null, null" : quoted + L", " + quoted) << round;
    }
    // A pending file that is gone stays pending; nothing is handed back.
    pendingPlacement.fileName = mzComStringC("C:\\nowhere\\gone.par");
    sinkcall::outArgsC out;
    EXPECT_EQ(callSinksAt(*app.get(), fw::IID_ISEFileUIEvents, 7, &out.texts[0], &out.texts[1]),
              std::vector<HRESULT>{E_NOTIMPL});
    EXPECT_EQ(out.describe(2, 0), L"null, null");
    EXPECT_EQ(pendingPlacement.fileName.toStdString(), "C:\\nowhere\\gone.par");
    pendingPlacement.fileName = mzComStringC("");
}

TEST_F(AddInObject, ThePlacePartCommandGetsThePendingFileAndLaterAnEmptyAnswer) {
    ASSERT_EQ(connect(), S_OK);
    sestandin::seComPtrT<sestandin::seDocumentC> assembly;
    ASSERT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", assembly), S_OK);
    app->activate(assembly.get());
    const std::wstring file = existingPartFile();
    pendingPlacement.fileName = mzComStringC::fromWide(file.c_str());

    std::wstring first = app->runCommand(solidedge::commandPlacePart);
    EXPECT_NE(first.find(L"place part: placed "), std::wstring::npos) << testsupport::narrow(first);
    EXPECT_EQ(first.find(L"unwritten"), std::wstring::npos) << testsupport::narrow(first);
    std::wstring second = app->runCommand(solidedge::commandPlacePart);
    EXPECT_NE(second.find(L"place part: no file was given;"), std::wstring::npos)
        << "the answer without a file is written too: " << testsupport::narrow(second);
    EXPECT_EQ(assembly->state().occurrences, std::vector<std::wstring>{file});
}

// An interactive command that records what reaches its mouse and idle
// handlers.
class recordingCommandC : public CCommand {
public:
    std::vector<std::wstring> seen;
    HRESULT note(int handler, short button, short shift, double x, double y, double z, IDispatch* window, long key,
                 IDispatch* located, const std::wstring& more = L"") {
        seen.push_back(std::to_wstring(handler) + L": " + std::to_wstring(button) + L" " + std::to_wstring(shift) + L" (" +
                       std::to_wstring(int(x)) + L"," + std::to_wstring(int(y)) + L"," + std::to_wstring(int(z)) + L")" +
                       (window == expectedWindow ? L" window" : L" other window") + L" key " + std::to_wstring(key) +
                       (located == expectedLocated ? L" located" : L" other object") + more);
        return S_OK;
    }
#define VELARIX_RECORD_MOUSE(n)                                                                              \
    HRESULT OnMouseEvent##n(short b, short s, double x, double y, double z, IDispatch* w, long k, IDispatch* o) \
        override {                                                                                           \
        return note(n, b, s, x, y, z, w, k, o);                                                              \
    }
    VELARIX_RECORD_MOUSE(1)
    VELARIX_RECORD_MOUSE(2)
    VELARIX_RECORD_MOUSE(3)
    VELARIX_RECORD_MOUSE(4)
    VELARIX_RECORD_MOUSE(5)
#undef VELARIX_RECORD_MOUSE
    HRESULT OnMouseEvent6(short b, short s, double x, double y, double z, IDispatch* w, short state, long k,
                          IDispatch* o) override {
        return note(6, b, s, x, y, z, w, k, o, L" drag state " + std::to_wstring(state));
    }
    // Answers without writing "more": the sink writes it.
    HRESULT OnCommandEvent4(long, VARIANT_BOOL*) override { return S_OK; }

    IDispatch* expectedWindow = nullptr;
    IDispatch* expectedLocated = nullptr;
};

TEST_F(AddInObject, TheMouseEventsReachTheirHandlersByPositionAndTheDragKeepsItsStateAndObject) {
    auto command = sestandin::makeObject<sestandin::seCommandC>(app.get(), CCommand::kMouseAndWindowEvents);
    ATL::CComObject<recordingCommandC>* recorder = nullptr;
    ASSERT_EQ(ATL::CComObject<recordingCommandC>::CreateInstance(&recorder), S_OK);
    recorder->AddRef();
    command->AddRef();  // the reference passes to the command
    recorder->SetCommandObject(static_cast<IUnknown*>(command->dispatch()));
    auto located = sestandin::makeObject<sestandin::seHighlightSetsC>();
    recorder->expectedWindow = command->window()->dispatch();
    recorder->expectedLocated = located->dispatch();
    IDispatch* window = command->window()->dispatch();

    // Down, up, move, click and double click: button, shift, point, window,
    // key point, located object.
    for (int position = 3; position <= 7; ++position)
        EXPECT_EQ(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, position, short(1), short(4), 1.0, 2.0, 3.0,
                              window, long(position), located->dispatch()),
                  std::vector<HRESULT>{S_OK})
            << position;
    // The drag: its state after the window.
    EXPECT_EQ(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 8, short(2), short(0), 4.0, 5.0, 6.0, window,
                          short(3), long(9), located->dispatch()),
              std::vector<HRESULT>{S_OK});
    // The stand-in's own drag, an ending one.
    sestandin::seCommandC::mouseS drag;
    drag.button = 1;
    drag.dragState = 2;
    drag.keyPointType = 5;
    drag.located = located->dispatch();
    EXPECT_EQ(command->mouseEvent(sestandin::seCommandC::mouseEventE::drag, drag).text(), L"1 sink: S_OK");
    EXPECT_EQ(recorder->seen, (std::vector<std::wstring>{
                                  L"1: 1 4 (1,2,3) window key 3 located",
                                  L"2: 1 4 (1,2,3) window key 4 located",
                                  L"3: 1 4 (1,2,3) window key 5 located",
                                  L"4: 1 4 (1,2,3) window key 6 located",
                                  L"5: 1 4 (1,2,3) window key 7 located",
                                  L"6: 2 0 (4,5,6) window key 9 located drag state 3",
                                  L"6: 1 0 (0,0,0) window key 5 located drag state 2",
                              }));

    // Idle (command position 6) writes "more" whatever the handler does.
    VARIANT_BOOL more = sinkcall::outArgsC::unwrittenFlag;
    EXPECT_EQ(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 6, long(1), &more), std::vector<HRESULT>{S_OK});
    EXPECT_EQ(more, VARIANT_FALSE);
    int unwritten = -1;
    EXPECT_EQ(command->idle(2, unwritten).text(), L"1 sink: S_OK");
    EXPECT_EQ(unwritten, 0);

    recorder->UnadviseFromEvents();
    EXPECT_EQ(command->sinksLeft(), 0u);
    recorder->ReleaseObjects();
    recorder->Release();
}

// The recompute sink does nothing with the events: what is checked is its
// connection, to the model of the document it was given, answering at
// every position of the interface, moved to the next document's model and
// gone after the disconnection.
TEST_F(AddInObject, TheRecomputeSinkIsConnectedToTheDocumentsModelAtEveryPositionUntilTheDisconnection) {
    ASSERT_EQ(connect(), S_OK);
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    app->activate(part.get());
    sestandin::seFeatureS swept;
    swept.kind = sestandin::seFeatureS::kindE::sweptProtrusion;
    part->state().model.features.push_back(swept);
    part->state().model.hasModel = true;
    ASSERT_TRUE(CCommands::current());
    CCommands::current()->SetDocumentObject(part->dispatch());
    // The application's, the add-in's and the model's sources each hold one
    // sink of the add-in's.
    EXPECT_EQ(app->sinkCount(fw::IID_ISEApplicationEvents), 1u);
    EXPECT_EQ(app->sinkCount(fw::IID_ISEShortCutMenuEvents), 1u);
    EXPECT_EQ(app->sinkCount(fw::IID_ISEFileUIEvents), 1u);
    EXPECT_EQ(addIn->events()->sinkCount(fw::IID_ISEAddInEvents), 1u);
    seCom::dispatchPtrT models = seCom::getObject(part->dispatch(), did::partDocument::Models);
    seCom::dispatchPtrT modelObject = seCom::callObject(models, did::models::Item, {seCom::i4(1)});
    sestandin::seObjectC* model = sestandin::seObjectC::fromUnknown(modelObject);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->sinkCount(fw::IID_ISEModelRecomputeEvents), 1u);

    // Solid Edge's calls: before and after the recompute, the feature
    // events with a flag and the feature, the model's end.
    IDispatch* feature = sestandin::partFeatureObject(part.get(), 0);
    const std::vector<HRESULT> ok = {S_OK};
    EXPECT_EQ(callSinksAt(*model, fw::IID_ISEModelRecomputeEvents, 3), ok);
    for (int position : {4, 5, 6}) EXPECT_EQ(callSinksAt(*model, fw::IID_ISEModelRecomputeEvents, position, long(1), feature), ok);
    EXPECT_EQ(callSinksAt(*model, fw::IID_ISEModelRecomputeEvents, 7), ok);
    EXPECT_EQ(callSinksAt(*model, fw::IID_ISEModelRecomputeEvents, 8, modelObject.GetInterfacePtr()), ok);

    // The stand-in's own: the document's recompute and each event by name.
    sestandin::seJournalC::instance().clear();
    seCom::call(part->dispatch(), did::partDocument::Recompute);
    std::vector<std::wstring> framed;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.kind == sestandin::seCallKindE::event) framed.push_back(e.member + L" " + sestandin::hresultText(e.result));
    EXPECT_EQ(framed, (std::vector<std::wstring>{L"BeforeRecompute S_OK", L"AfterRecompute S_OK"}));
    for (const wchar_t* event : {L"AfterFeatureIsAdded", L"BeforeFeatureIsDeleted", L"AfterFeatureIsModified",
                                 L"BeforeModelIsDeleted"}) {
        std::wstring outcome;
        ASSERT_TRUE(app->fireEvent(event, {L"2"}, outcome)) << testsupport::narrow(event);
        EXPECT_EQ(outcome, std::wstring(event) + L": 1 sink: S_OK");
    }

    // Handed another document, the sink leaves the first model.
    sestandin::seComPtrT<sestandin::seDocumentC> other;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", other), S_OK);
    other->state().model.hasModel = true;
    CCommands::current()->SetDocumentObject(other->dispatch());
    seCom::dispatchPtrT otherModels = seCom::getObject(other->dispatch(), did::partDocument::Models);
    seCom::dispatchPtrT otherModelObject = seCom::callObject(otherModels, did::models::Item, {seCom::i4(1)});
    sestandin::seObjectC* otherModel = sestandin::seObjectC::fromUnknown(otherModelObject);
    ASSERT_TRUE(otherModel);
    EXPECT_EQ(model->sinkCount(fw::IID_ISEModelRecomputeEvents), 0u);
    EXPECT_EQ(otherModel->sinkCount(fw::IID_ISEModelRecomputeEvents), 1u);

    EXPECT_EQ(object->raw_OnDisconnection(0), S_OK);
    EXPECT_EQ(otherModel->sinkCount(fw::IID_ISEModelRecomputeEvents), 0u);
    EXPECT_TRUE(callSinksAt(*otherModel, fw::IID_ISEModelRecomputeEvents, 3).empty()) << "an event reached a sink";
}

}  // namespace

namespace {

// An interactive command whose handlers answer, fail or break off as told:
// a failing one answers E_FAIL, a breaking one throws std::bad_alloc, as a
// handler does that runs out of memory. None writes an out argument.
class breakingCommandC : public CCommand {
public:
    enum class answerE { answer, fail, raise };
    answerE answer = answerE::answer;

    HRESULT reply() {
        if (answer == answerE::raise) throw std::bad_alloc();
        return answer == answerE::fail ? E_FAIL : S_OK;
    }
    HRESULT OnCommandEvent1() override { return reply(); }
    HRESULT OnCommandEvent2() override { return reply(); }
    HRESULT OnCommandEvent3() override { return reply(); }
    HRESULT OnCommandEvent4(long, VARIANT_BOOL*) override { return reply(); }
    HRESULT OnCommandEvent5(short*, short) override { return reply(); }
    HRESULT OnCommandEvent6(short*) override { return reply(); }
    HRESULT OnCommandEvent7(short*, short) override { return reply(); }
#define VELARIX_BREAKING_MOUSE(n) \
    HRESULT OnMouseEvent##n(short, short, double, double, double, IDispatch*, long, IDispatch*) override { return reply(); }
    VELARIX_BREAKING_MOUSE(1)
    VELARIX_BREAKING_MOUSE(2)
    VELARIX_BREAKING_MOUSE(3)
    VELARIX_BREAKING_MOUSE(4)
    VELARIX_BREAKING_MOUSE(5)
#undef VELARIX_BREAKING_MOUSE
    HRESULT OnMouseEvent6(short, short, double, double, double, IDispatch*, short, long, IDispatch*) override {
        return reply();
    }
    HRESULT OnWindowEvent1(IDispatch*, IDispatch*, UINT, WPARAM, LPARAM, LRESULT*) override { return reply(); }
};

// A document whose query for the edge-bar interface breaks off, as the
// caller's own code does when memory runs out in the middle of it.
class breakingDocumentC final : public sestandin::seUnknownT<breakingDocumentC, IDispatch, IID_IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, fw::IID_EdgeBarDocument)) {
            queried = true;
            throw std::bad_alloc();
        }
        return seUnknownT::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    bool queried = false;
};

// A breaking command connected to a command of the stand-in (one reference
// held by the caller).
ATL::CComObject<breakingCommandC>* connectedBreakingCommand(sestandin::seComPtrT<sestandin::seCommandC>& command,
                                                             seApplicationC* app) {
    command = sestandin::makeObject<sestandin::seCommandC>(app, CCommand::kMouseAndWindowEvents);
    ATL::CComObject<breakingCommandC>* handlers = nullptr;
    if (FAILED(ATL::CComObject<breakingCommandC>::CreateInstance(&handlers))) return nullptr;
    handlers->AddRef();
    command->AddRef();  // the reference passes to the command
    handlers->SetCommandObject(static_cast<IUnknown*>(command->dispatch()));
    return handlers;
}

// Every method of the add-in's sinks and COM objects that Solid Edge calls
// and that runs a body of its own, with that body breaking off: the add-in's
// own handlers when the first allocation inside the call fails (the edge-bar
// controller's, which allocate nothing of their own for a document without
// a page, when the document's query throws), an interactive command's sinks
// when the command's handler throws. Each
// answers E_FAIL with its out arguments written, records the failure naming
// the entry, lets nothing out, and the same call then answers as usual.
// (The close and place-part sinks show a handler's failure instead, and
// answer as usual: AHandlerThatThrowsIsShownItsSinkStillAnswersAndTheNextCallWorks.)
TEST_F(AddInObject, EverySinkWhoseBodyBreaksOffAnswersAFailureWritesItsOutArgumentsAndWorksAgain) {
    ASSERT_EQ(connect(), S_OK);
    servicetest::traceEverything();
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    IDispatch* document = part->dispatch();
    _bstr_t category(kWeldmentCategory);
    CEdgeBarController* edgeBar = object->edgeBarController();
    ASSERT_NE(edgeBar, nullptr);
    // A right click on an object whose type gets the context entries.
    auto locatedObject = sestandin::makeObject<sestandin::seLocatedObjectC>(1100034230);
    IDispatch* clicked = locatedObject->dispatch();

    sestandin::seComPtrT<sestandin::seCommandC> command;
    ATL::CComObject<breakingCommandC>* handlers = connectedBreakingCommand(command, app.get());
    ASSERT_NE(handlers, nullptr);
    IDispatch* window = command->window()->dispatch();
    IDispatch* weldment = app->environment(kWeldmentCategory)->dispatch();
    breakingDocumentC breakingDocument;

    // How the body breaks off: the first allocation inside the call fails,
    // the command's handler throws or the document's query does.
    enum class breakE { allocation, handler, document };
    breakE breaking = breakE::allocation;
    bool broken = false;  // whether it did
    bool armed = false;
    auto run = [&](const std::function<HRESULT()>& call) {
        if (!armed) return call();
        if (breaking == breakE::handler) {
            handlers->answer = breakingCommandC::answerE::raise;
            HRESULT hr = call();
            handlers->answer = breakingCommandC::answerE::answer;
            broken = true;
            return hr;
        }
        if (breaking == breakE::document) {
            breakingDocument.queried = false;
            HRESULT hr = call();
            broken = breakingDocument.queried;
            return hr;
        }
        failingalloc::failureC failure;
        HRESULT hr = call();
        broken = failure.fired();
        return hr;
    };
    // Every sink of the source for the interface, called at the position
    // (the stand-in's own work on the call stays outside the failure).
    auto sinksAt = [&](sestandin::seObjectC& source, REFIID iid, auto... args) {
        std::vector<HRESULT> answers;
        source.fire<IUnknown>(iid, L"by position", {}, [&](IUnknown* sink) {
            answers.push_back(run([&] { return sinkcall::atPosition(sink, args...); }));
            return answers.back();
        });
        return answers;
    };

    // The document an edge-bar call is given.
    auto pageDocument = [&]() -> IDispatch* {
        return armed && breaking == breakE::document ? static_cast<IDispatch*>(&breakingDocument) : document;
    };

    // What one call answered: the HRESULT and its out arguments.
    struct answerS {
        answerS(HRESULT h = E_UNEXPECTED, std::wstring o = L"") : hr(h), out(std::move(o)) {}
        HRESULT hr;
        std::wstring out;
    };
    auto one = [](const std::vector<HRESULT>& answers, std::wstring out = L"") {
        return answerS{answers.size() == 1 ? answers[0] : E_UNEXPECTED, std::move(out)};
    };
    auto flagText = [](VARIANT_BOOL flag) {
        return flag == VARIANT_FALSE ? std::wstring(L"false")
                                     : flag == VARIANT_TRUE ? std::wstring(L"true") : std::wstring(L"unwritten");
    };
    struct entryS {
        const char* name;
        breakE breaking;
        std::function<answerS()> call;
        answerS working;
        std::wstring failedOut = L"";  // the out arguments of the broken call
    };
    const IID& appEvents = fw::IID_ISEApplicationEvents;
    const IID& commandEvents = fw::IID_ISECommandEvents;
    const IID& mouseEvents = fw::IID_ISEMouseEvents;
    auto mouseAt = [&](int position) {
        return [&, position] {
            return one(sinksAt(*command->mouse(), mouseEvents, position, short(1), short(0), 1.0, 2.0, 3.0, window,
                               long(0), static_cast<IDispatch*>(nullptr)));
        };
    };
    const entryS entries[] = {
        {"AfterActiveDocumentChange", breakE::allocation, [&] { return one(sinksAt(*app.get(), appEvents, 3, document)); },
         {S_OK}},
        {"AfterCommandRun", breakE::allocation, [&] { return one(sinksAt(*app.get(), appEvents, 4, long(1234))); },
         {S_OK}},
        {"AfterWindowActivate", breakE::allocation,
         [&] { return one(sinksAt(*app.get(), appEvents, 11, static_cast<IDispatch*>(nullptr))); }, {E_NOTIMPL}},
        {"BuildMenu", breakE::allocation,
         [&] {
             SAFEARRAY* texts = reinterpret_cast<SAFEARRAY*>(&texts);  // marks no sink writes
             SAFEARRAY* ids = reinterpret_cast<SAFEARRAY*>(&ids);
             answerS a = one(sinksAt(*app.get(), fw::IID_ISEShortCutMenuEvents, 3, static_cast<BSTR>(category), long(0),
                                     clicked, &texts, &ids));
             a.out = std::wstring(texts == reinterpret_cast<SAFEARRAY*>(&texts) ? L"unwritten" : texts ? L"an array" : L"null") +
                     L", " + (ids == reinterpret_cast<SAFEARRAY*>(&ids) ? L"unwritten" : ids ? L"an array" : L"null");
             if (texts && texts != reinterpret_cast<SAFEARRAY*>(&texts)) SafeArrayDestroy(texts);
             if (ids && ids != reinterpret_cast<SAFEARRAY*>(&ids)) SafeArrayDestroy(ids);
             return a;
         },
         {S_OK, L"an array, an array"}, L"null, null"},
        {"raw_OnCommand", breakE::allocation,
         [&] { return one(sinksAt(*addIn->events(), fw::IID_ISEAddInEvents, 3, long(1))); }, {S_OK}},
        {"raw_OnConnectToEnvironment", breakE::allocation,
         [&] {
             return answerS{run([&] { return object->raw_OnConnectToEnvironment(category, weldment, -1); })};
         },
         {S_OK}},
        {"AddPage", breakE::document, [&] { return answerS{run([&] { return edgeBar->AddPage(pageDocument()); })}; },
         {S_OK}},
        {"RemovePage", breakE::allocation, [&] { return answerS{run([&] { return edgeBar->RemovePage(document); })}; },
         {S_OK}},
        {"IsPageDisplayable", breakE::document,
         [&] {
             VARIANT_BOOL displayable = sinkcall::outArgsC::unwrittenFlag;
             answerS a{run([&] { return edgeBar->IsPageDisplayable(pageDocument(), category, &displayable); })};
             a.out = flagText(displayable);
             return a;
         },
         {S_OK, L"true"}, L"true"},
        {"Activate", breakE::handler, [&] { return one(sinksAt(*command.get(), commandEvents, 3)); }, {S_OK}},
        {"Deactivate", breakE::handler, [&] { return one(sinksAt(*command.get(), commandEvents, 4)); }, {S_OK}},
        {"Idle", breakE::handler,
         [&] {
             VARIANT_BOOL more = sinkcall::outArgsC::unwrittenFlag;
             answerS a = one(sinksAt(*command.get(), commandEvents, 6, long(1), &more));
             a.out = flagText(more);
             return a;
         },
         {S_OK, L"false"}, L"false"},
        {"KeyDown", breakE::handler,
         [&] {
             short key = 65;
             return one(sinksAt(*command.get(), commandEvents, 7, &key, short(0)));
         },
         {S_OK}},
        {"KeyPress", breakE::handler,
         [&] {
             short key = 65;
             return one(sinksAt(*command.get(), commandEvents, 8, &key));
         },
         {S_OK}},
        {"KeyUp", breakE::handler,
         [&] {
             short key = 65;
             return one(sinksAt(*command.get(), commandEvents, 9, &key, short(0)));
         },
         {S_OK}},
        {"MouseDown", breakE::handler, mouseAt(3), {S_OK}},
        {"MouseUp", breakE::handler, mouseAt(4), {S_OK}},
        {"MouseMove", breakE::handler, mouseAt(5), {S_OK}},
        {"MouseClick", breakE::handler, mouseAt(6), {S_OK}},
        {"MouseDblClick", breakE::handler, mouseAt(7), {S_OK}},
        {"MouseDrag", breakE::handler,
         [&] {
             return one(sinksAt(*command->mouse(), mouseEvents, 8, short(1), short(0), 1.0, 2.0, 3.0, window, short(1),
                                long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"WindowProc", breakE::handler,
         [&] {
             LRESULT result = 77;
             answerS a = one(sinksAt(*command->window(), fw::IID_ISECommandWindowEvents, 3, document,
                                     static_cast<IDispatch*>(nullptr), UINT(WM_NULL), WPARAM(0), LPARAM(0), &result));
             a.out = std::to_wstring(result);
             return a;
         },
         {S_OK, L"0"}, L"0"},
        {"InterfaceSupportsErrorInfo", breakE::allocation,
         [&] { return answerS{run([&] { return object->InterfaceSupportsErrorInfo(fw::IID_ISolidEdgeAddIn); })}; },
         {S_FALSE}},
        // The add-in's entries end with the disconnection, broken off or not.
        {"raw_OnDisconnection", breakE::allocation,
         [&] { return answerS{run([&] { return object->raw_OnDisconnection(solidedge::disconnectAtShutdown); })}; },
         {S_OK}},
        // Last: the command ends with it, broken off or not.
        {"Terminate", breakE::handler,
         [&] {
             handlers->AddRef();  // the reference the end drops
             return one(sinksAt(*command.get(), commandEvents, 5));
         },
         {S_OK}},
    };
    for (const entryS& entry : entries) {
        const std::string name = entry.name;
        enginetest::clearLog();
        breaking = entry.breaking;
        broken = false;
        armed = true;
        answerS failed;
        EXPECT_NO_THROW(failed = entry.call()) << name;
        armed = false;
        EXPECT_TRUE(broken) << name << ": nothing inside it allocated";
        EXPECT_EQ(failed.hr, E_FAIL) << name;
        EXPECT_EQ(testsupport::narrow(failed.out), testsupport::narrow(entry.failedOut)) << name;
        EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(),
                                         "40000 exception in " + name + ": out of memory"))
            << name;
        if (name == "Terminate") continue;  // an ended command takes no further calls
        answerS working = entry.call();
        EXPECT_EQ(working.hr, entry.working.hr) << name;
        EXPECT_EQ(testsupport::narrow(working.out), testsupport::narrow(entry.working.out)) << name;
    }
    EXPECT_EQ(command->sinksLeft(), 0u) << "the ended command is disconnected";
    EXPECT_EQ(handlers->Release(), 0u);
}

// A COM error that ends an entry (a failing Solid Edge call inside it) is
// answered with its HRESULT and leaves one error record naming the entry
// and the code, in either library's record.
TEST_F(AddInObject, AComErrorThatEndsAnEntryIsAnsweredAndRecordedNamingTheEntry) {
    ASSERT_EQ(connect(), S_OK);
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    CEdgeBarController* edgeBar = object->edgeBarController();
    ASSERT_NE(edgeBar, nullptr);
    servicetest::traceEverything();
    enginetest::clearLog();
    failMember(L"Application", L"Documents", E_ACCESSDENIED);
    const HRESULT hr = edgeBar->RemovePage(part->dispatch());
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(hr, E_ACCESSDENIED);
    std::vector<std::string> records;
    for (const std::string& line : enginetest::logLines())
        if (line.rfind("40000 ", 0) == 0) records.push_back(line);
    EXPECT_EQ(records, std::vector<std::string>{"40000 exception in RemovePage: COM error 0x80070005"});
    EXPECT_EQ(edgeBar->RemovePage(part->dispatch()), S_OK);
}

// The out arguments of the boundary's methods whose bodies end three ways:
// a drop into the window, the clone of a format enumerator, the window
// messages of an interactive command. Whatever the body does, each out
// argument is written: no effect and no clone after a failure, the
// message's result 0 unless the handler wrote one.
TEST_F(AddInObject, TheBoundarysOutArgumentsAreWrittenWhetherTheBodyFailsThrowsOrSucceeds) {
    // A window whose own drop target the add-in's handler keeps.
    HWND dropWindow = CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dropWindow);
    droptest::windowTargetC windowTarget;
    ASSERT_EQ(RegisterDragDrop(dropWindow, &windowTarget), S_OK);
    CSEAddIn::myDragDropHandlerS dropHandler(dropWindow);
    dropHandler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
    ASSERT_TRUE(dropHandler.enable());
    IDropTarget* dropTarget = dropHandler.dropTarget();
    auto* foreign = new droptest::offeredDataC({CF_TEXT});  // a drag the window's own target takes
    auto* ours = new droptest::offeredDataC({droptest::teskExport()});
    // An enumerator with one format.
    auto* list = new TeskCadWin::EnumFORMATETC();
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(list->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(&formats)), S_OK);
    list->add(droptest::formatOf(CF_HDROP));
    // An interactive command whose window handler answers as told.
    sestandin::seComPtrT<sestandin::seCommandC> command;
    ATL::CComObject<breakingCommandC>* handlers = connectedBreakingCommand(command, app.get());
    ASSERT_NE(handlers, nullptr);

    struct outcomeS {
        HRESULT hr;
        std::string out;
    };
    const POINTL point{1, 1};
    using answerE = droptest::windowTargetC::answerE;
    // The drag enters, then the window's own target answers the drop as told.
    auto drop = [&](droptest::offeredDataC* data, answerE answer) {
        DWORD effect = 0x5A5A;  // a mark no drop writes
        if (dropTarget->DragEnter(data, 0, point, &effect) != S_OK) return outcomeS{E_UNEXPECTED, "no drag"};
        effect = 0x5A5A;
        windowTarget.answer = answer;
        HRESULT hr = dropTarget->Drop(data, 0, point, &effect);
        return outcomeS{hr, effect == 0x5A5A ? "effect unwritten" : "effect " + std::to_string(effect)};
    };
    auto clone = [&] {
        IEnumFORMATETC* out = reinterpret_cast<IEnumFORMATETC*>(&out);  // a mark no clone writes
        HRESULT hr = formats->Clone(&out);
        std::string text = out == reinterpret_cast<IEnumFORMATETC*>(&out) ? "unwritten" : out ? "a clone" : "none";
        if (out && out != reinterpret_cast<IEnumFORMATETC*>(&out)) out->Release();
        return outcomeS{hr, text};
    };
    // The clone with each of its allocations failing in turn; the first
    // outcome that answers the code (every one writes its out argument).
    auto cloneFailing = [&](HRESULT wanted) {
        outcomeS found{S_OK, "no allocation failed with that answer"};
        bool seen = false;
        outcomeS last{};
        failingalloc::sweep([&] { last = clone(); },
                            [&](int n) {
                                EXPECT_EQ(last.out, FAILED(last.hr) ? "none" : "a clone")
                                    << "Clone with allocation " << n << " failing";
                                if (!seen && last.hr == wanted) found = last, seen = true;
                            });
        return found;
    };
    auto windowMessage = [&] {
        LRESULT result = 77;  // a mark the handler does not write
        std::vector<HRESULT> answers;
        command->window()->fire<IUnknown>(fw::IID_ISECommandWindowEvents, L"by position", {}, [&](IUnknown* sink) {
            answers.push_back(sinkcall::atPosition(sink, 3, static_cast<IDispatch*>(nullptr),
                                                   static_cast<IDispatch*>(nullptr), UINT(WM_NULL), WPARAM(0),
                                                   LPARAM(0), &result));
            return answers.back();
        });
        return outcomeS{answers.size() == 1 ? answers[0] : E_UNEXPECTED, "result " + std::to_string(result)};
    };

    struct caseS {
        const char* name;
        std::function<outcomeS()> call;
        outcomeS expected;
    };
    const caseS cases[] = {
        {"Drop: the window's own target fails", [&] { return drop(foreign, answerE::fail); },
         {E_FAIL, "effect 0"}},
        {"Drop: the window's own target throws", [&] { return drop(foreign, answerE::raise); },
         {E_FAIL, "effect 0"}},
        {"Drop: the add-in takes its own format", [&] { return drop(ours, answerE::answer); },
         {S_OK, "effect 1"}},
        {"Clone: the new enumerator cannot be made", [&] { return cloneFailing(E_OUTOFMEMORY); },
         {E_OUTOFMEMORY, "none"}},
        {"Clone: copying the formats runs out of memory", [&] { return cloneFailing(E_FAIL); },
         {E_FAIL, "none"}},
        {"Clone: copied", [&] { return clone(); }, {S_OK, "a clone"}},
        {"WindowProc: the handler fails",
         [&] {
             handlers->answer = breakingCommandC::answerE::fail;
             return windowMessage();
         },
         {E_FAIL, "result 0"}},
        {"WindowProc: the handler throws",
         [&] {
             handlers->answer = breakingCommandC::answerE::raise;
             return windowMessage();
         },
         {E_FAIL, "result 0"}},
        {"WindowProc: the handler answers without a result", [&] { return windowMessage(); },
         {S_OK, "result 0"}},
    };
    servicetest::traceEverything();
    for (const caseS& c : cases) {
        outcomeS got{};
        EXPECT_NO_THROW(got = c.call()) << c.name;
        windowTarget.answer = answerE::answer;
        handlers->answer = breakingCommandC::answerE::answer;
        EXPECT_EQ(got.hr, c.expected.hr) << c.name;
        EXPECT_EQ(got.out, c.expected.out) << c.name;
    }

    handlers->UnadviseFromEvents();
    handlers->ReleaseObjects();
    EXPECT_EQ(handlers->Release(), 0u);
    formats->Release();
    foreign->Release();
    ours->Release();
    dropHandler.disable();
    RevokeDragDrop(dropWindow);
    DestroyWindow(dropWindow);
}

}  // namespace
