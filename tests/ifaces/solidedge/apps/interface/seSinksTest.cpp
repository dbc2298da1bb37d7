// The add-in's event sinks called as Solid Edge calls them: each event at
// its vtable position with its arguments, the out arguments written on
// every way out, the file events with the place-part answer, the mouse and
// command events of an interactive command, and a model's recompute events.
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addInFixture.h"
#include "seAddInShared.h"
#include "seCall.h"
#include "seCommand.h"
#include "seCommands.h"
#include "seEdgeBarController.h"
#include "serviceTestHelpers.h"
#include "seLocateCommand.h"
#include "sePart.h"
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

TEST_F(AddInObject, AModelsRecomputeEventsReachTheAddInsSinkAtTheirPositionsUntilItDisconnects) {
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
    EXPECT_EQ(CCommands::current()->connectedSinks(), 5);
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

    EXPECT_EQ(object->raw_OnDisconnection(0), S_OK);
    EXPECT_EQ(model->sinkCount(fw::IID_ISEModelRecomputeEvents), 0u);
}

}  // namespace

namespace {

// The entry whose body throws, and what.
const char* throwingEntry = nullptr;
bool entryThrowsAnInt = false;
void throwInThrowingEntry(const char* where) {
    if (!throwingEntry || std::strcmp(where, throwingEntry) != 0) return;
    if (entryThrowsAnInt) throw 11;
    throw std::runtime_error("the entry's body broke");
}

// Every method of the add-in's sinks and COM objects that Solid Edge calls
// and that runs a body of its own, with that body throwing a standard
// exception or an int: it answers E_FAIL with its out arguments written,
// records the failure, nothing leaves it, and the same call then answers as
// usual.
TEST_F(AddInObject, EverySinkWhoseBodyThrowsAnswersAFailureWritesItsOutArgumentsAndWorksAgain) {
    ASSERT_EQ(connect(), S_OK);
    servicetest::traceEverything();
    sestandin::seComPtrT<sestandin::seDocumentC> part;
    ASSERT_EQ(app->documents()->add(solidedge::progIdPartDocument, L"", part), S_OK);
    IDispatch* document = part->dispatch();
    _bstr_t category(kWeldmentCategory);
    CEdgeBarController* edgeBar = object->edgeBarController();
    ASSERT_NE(edgeBar, nullptr);

    // An interactive command with the default handlers, connected to a
    // command of the stand-in.
    auto command = sestandin::makeObject<sestandin::seCommandC>(app.get(), CCommand::kMouseAndWindowEvents);
    ATL::CComObject<CCommand>* handlers = nullptr;
    ASSERT_EQ(ATL::CComObject<CCommand>::CreateInstance(&handlers), S_OK);
    handlers->AddRef();
    command->AddRef();  // the reference passes to the command
    handlers->SetCommandObject(static_cast<IUnknown*>(command->dispatch()));
    IDispatch* window = command->window()->dispatch();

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
        std::function<answerS()> call;
        answerS working;
    };
    const entryS entries[] = {
        {"AfterActiveDocumentChange",
         [&] { return one(callSinksAt(*app.get(), fw::IID_ISEApplicationEvents, 3, document)); }, {S_OK}},
        {"AfterCommandRun", [&] { return one(callSinksAt(*app.get(), fw::IID_ISEApplicationEvents, 4, long(1234))); },
         {S_OK}},
        {"AfterWindowActivate",
         [&] { return one(callSinksAt(*app.get(), fw::IID_ISEApplicationEvents, 11, static_cast<IDispatch*>(nullptr))); },
         {E_NOTIMPL}},
        {"BeforeDocumentClose",
         [&] { return one(callSinksAt(*app.get(), fw::IID_ISEApplicationEvents, 13, document)); }, {S_OK}},
        {"OnPlacePartUI",
         [&] {
             sinkcall::outArgsC out;
             answerS a = one(callSinksAt(*app.get(), fw::IID_ISEFileUIEvents, 7, &out.texts[0], &out.texts[1]));
             a.out = out.describe(2, 0);
             return a;
         },
         {E_NOTIMPL, L"null, null"}},
        {"BuildMenu",
         [&] {
             SAFEARRAY* texts = reinterpret_cast<SAFEARRAY*>(&texts);  // marks no sink writes
             SAFEARRAY* ids = reinterpret_cast<SAFEARRAY*>(&ids);
             answerS a = one(callSinksAt(*app.get(), fw::IID_ISEShortCutMenuEvents, 3, static_cast<BSTR>(category),
                                         long(0), static_cast<IDispatch*>(nullptr), &texts, &ids));
             a.out = std::wstring(texts ? L"an array" : L"null") + L", " + (ids ? L"an array" : L"null");
             return a;
         },
         {S_OK, L"null, null"}},
        {"raw_OnCommand", [&] { return one(addIn->fireCommand(1).results); }, {S_OK}},
        {"raw_OnConnectToEnvironment",
         [&] {
             return answerS{
                 object->raw_OnConnectToEnvironment(category, app->environment(kWeldmentCategory)->dispatch(), -1)};
         },
         {S_OK}},
        {"AddPage", [&] { return answerS{edgeBar->AddPage(document)}; }, {S_OK}},
        {"RemovePage", [&] { return answerS{edgeBar->RemovePage(document)}; }, {S_OK}},
        {"IsPageDisplayable",
         [&] {
             VARIANT_BOOL displayable = sinkcall::outArgsC::unwrittenFlag;
             answerS a{edgeBar->IsPageDisplayable(document, category, &displayable)};
             a.out = flagText(displayable);
             return a;
         },
         {S_OK, L"true"}},
        {"Activate", [&] { return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 3)); }, {S_OK}},
        {"Deactivate", [&] { return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 4)); }, {S_OK}},
        {"Idle",
         [&] {
             VARIANT_BOOL more = sinkcall::outArgsC::unwrittenFlag;
             answerS a = one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 6, long(1), &more));
             a.out = flagText(more);
             return a;
         },
         {S_OK, L"false"}},
        {"KeyDown",
         [&] {
             short key = 65;
             return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 7, &key, short(0)));
         },
         {S_OK}},
        {"KeyPress",
         [&] {
             short key = 65;
             return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 8, &key));
         },
         {S_OK}},
        {"KeyUp",
         [&] {
             short key = 65;
             return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 9, &key, short(0)));
         },
         {S_OK}},
        {"MouseDown",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 3, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"MouseUp",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 4, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"MouseMove",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 5, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"MouseClick",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 6, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"MouseDblClick",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 7, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"MouseDrag",
         [&] {
             return one(callSinksAt(*command->mouse(), fw::IID_ISEMouseEvents, 8, short(1), short(0), 1.0, 2.0, 3.0,
                                    window, short(1), long(0), static_cast<IDispatch*>(nullptr)));
         },
         {S_OK}},
        {"WindowProc",
         [&] {
             LRESULT result = 77;
             answerS a = one(callSinksAt(*command->window(), fw::IID_ISECommandWindowEvents, 3, document,
                                         static_cast<IDispatch*>(nullptr), UINT(WM_NULL), WPARAM(0), LPARAM(0),
                                         &result));
             a.out = std::to_wstring(result);
             return a;
         },
         {S_OK, L"77"}},
        // Last: once it works, the command has ended.
        {"Terminate",
         [&] {
             handlers->AddRef();  // the reference the end drops
             return one(callSinksAt(*command.get(), fw::IID_ISECommandEvents, 5));
         },
         {S_OK}},
    };
    executeMenuItemHook = [](int) { return true; };
    entryFaultHook = &throwInThrowingEntry;
    for (const entryS& entry : entries) {
        for (bool anInt : {false, true}) {
            const std::string name = std::string(entry.name) + (anInt ? " / an int" : " / a standard exception");
            enginetest::clearLog();
            throwingEntry = entry.name;
            entryThrowsAnInt = anInt;
            answerS failed;
            EXPECT_NO_THROW(failed = entry.call()) << name;
            throwingEntry = nullptr;
            EXPECT_EQ(failed.hr, E_FAIL) << name;
            if (!entry.working.out.empty()) {
                // A failing WindowProc leaves the message's result 0.
                const std::wstring written = std::strcmp(entry.name, "WindowProc") == 0 ? L"0" : entry.working.out;
                EXPECT_EQ(testsupport::narrow(failed.out), testsupport::narrow(written)) << name;
            }
            EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), std::string("40000 exception in ") + entry.name))
                << name;
            // An ended command takes no further calls: it ends once, after both.
            if (!anInt && std::strcmp(entry.name, "Terminate") == 0) continue;
            answerS working = entry.call();
            EXPECT_EQ(working.hr, entry.working.hr) << name;
            EXPECT_EQ(testsupport::narrow(working.out), testsupport::narrow(entry.working.out)) << name;
        }
    }
    entryFaultHook = nullptr;
    executeMenuItemHook = nullptr;
    EXPECT_EQ(command->sinksLeft(), 0u) << "the ended command is disconnected";
    EXPECT_EQ(handlers->Release(), 0u);
}

}  // namespace
