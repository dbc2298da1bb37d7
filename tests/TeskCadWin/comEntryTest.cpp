// The COM entry guard, and the COM methods of the drag and drop that run in
// it: whatever their bodies throw, they answer a failing HRESULT and nothing
// leaves them.
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadWinDragDrop.h"
#include "comEntryGuard.h"
#include "engineTestHelpers.h"
#include "failingAllocator.h"
#include "offeredData.h"
#include "proxyAutoTypeCast.h"
#include "serviceTestHelpers.h"

using namespace droptest;

namespace {

typedef std::vector<std::string> linesT;

// A body that returns normally passes its HRESULT through unchanged, even a failing one, and the
// recorder is not called. A thrown _com_error or CAtlException gives its own HRESULT, except a
// success code such as S_FALSE, which becomes E_FAIL. Every other exception gives E_FAIL. The
// recorder runs exactly once and receives the same HRESULT the guard returns.
TEST(ComEntryGuard, EveryExceptionBecomesAFailingHResultAndEachIsRecorded) {
    struct caseS {
        const char* name;
        std::function<HRESULT()> body;
        HRESULT expected;
        const char* recorded;  // what the recorder learnt; null: not called
    };
    const caseS cases[] = {
        {"no exception: the body's answer", [] { return S_FALSE; }, S_FALSE, nullptr},
        {"a failing answer without an exception", [] { return E_ACCESSDENIED; }, E_ACCESSDENIED, nullptr},
        {"a COM error", []() -> HRESULT { throw _com_error(E_NOINTERFACE); }, E_NOINTERFACE, "COM error 0x80004002"},
        {"a COM error carrying success", []() -> HRESULT { throw _com_error(S_FALSE); }, E_FAIL, "COM error 0x00000001"},
        {"an HRESULT of the class library", []() -> HRESULT { throw ATL::CAtlException(E_ACCESSDENIED); },
         E_ACCESSDENIED, "COM error 0x80070005"},
        {"a standard exception", []() -> HRESULT { throw std::runtime_error("broken"); }, E_FAIL, "broken"},
        {"out of memory", []() -> HRESULT { throw std::bad_alloc(); }, E_FAIL, "out of memory"},
        {"a plain value", []() -> HRESULT { throw 7; }, E_FAIL, "an exception of another kind"},
    };
    for (const caseS& c : cases) {
        int calls = 0;
        HRESULT handedOn = S_OK;
        std::string seen;
        // describeCurrentException only sees the exception while it is being handled, so the
        // expected texts show the guard calls the recorder from inside its handler.
        HRESULT hr = comEntryGuardT(c.body, [&](HRESULT answer) {
            ++calls;
            handedOn = answer;
            seen = describeCurrentException();
        });
        EXPECT_EQ(hr, c.expected) << c.name;
        EXPECT_EQ(calls, c.recorded ? 1 : 0) << c.name;
        if (c.recorded) {
            EXPECT_EQ(seen, c.recorded) << c.name;
            EXPECT_EQ(handedOn, c.expected) << c.name << ": the recorder learns the answer";
        }
    }
}

// The answer still comes from the body's exception. What the recorder throws, including its own
// E_UNEXPECTED, neither replaces that answer nor escapes.
TEST(ComEntryGuard, ARecorderThatFailsItselfStillLetsNothingOut) {
    // As an error box that cannot be shown: the method still answers.
    const std::function<void(HRESULT)> failingRecorders[] = {
        [](HRESULT) { throw std::runtime_error("the box failed"); },
        [](HRESULT) { throw _com_error(E_UNEXPECTED); },
    };
    for (const auto& recorder : failingRecorders) {
        HRESULT hr = S_OK;
        EXPECT_NO_THROW(hr = comEntryGuardT([]() -> HRESULT { throw 1; }, recorder));
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_NO_THROW(hr = comEntryGuardT([]() -> HRESULT { throw _com_error(E_ACCESSDENIED); }, recorder));
        EXPECT_EQ(hr, E_ACCESSDENIED);
    }
}

// ---------------------------------------------------------------------------
// The drag and drop's COM methods with a failing body.

class throwingHandlerC : public TeskCadWin::TeskDropHandlerC {
public:
    using TeskDropHandlerC::TeskDropHandlerC;
    // Every call is counted before the switch, so throwing drops are counted too. The default
    // case, reached by kind -1, is a successful drop.
    bool onDrop(const mzComStringC&, void*) override {
        ++drops;
        switch (kind) {
            case 0: throw std::runtime_error("onDrop failed");
            case 1: throw 42;
            case 2: throw proxyExecuteExceptionC(mzComStringC("no such part"), mzComStringC("catalog"), 3);
            case 3: throw _com_error(E_ACCESSDENIED);
            default: return true;
        }
    }
    int kind = -1;
    int drops = 0;
};

// Initialises OLE for the current thread and uninitialises it at scope end. Declared first in each
// test, it is destroyed after every other local.
class oleThreadC {
public:
    oleThreadC() { OleInitialize(nullptr); }
    ~oleThreadC() { OleUninitialize(); }
};

}  // namespace

// Each COM method of the drag and drop with a body that breaks off: the data
// object, drop source and enumerator when an allocation inside them fails,
// the drop target when the window's own target it hands a foreign drag
// throws. Each answers E_FAIL with its out arguments written, records the
// failure, lets nothing out and answers as usual again.
TEST(DragDropEntries, EachCOMMethodWithAFailingBodyAnswersAFailureAndRecordsIt) {
    oleThreadC ole;
    servicetest::traceEverything();
    auto* data = new TeskCadWin::DataObject();
    IDataObject* object = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object)), S_OK);
    // A CF_HDROP format with a file list block gives GetData something to return once no failure
    // is injected.
    data->formats.push_back(formatOf(CF_HDROP));
    data->set_hglobal(TeskCadWin::makeFileListBlock(mzComStringC("C:\\a.par")));
    auto* source = new TeskCadWin::DropSource();
    IDropSource* dropSource = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&dropSource)), S_OK);
    auto* list = new TeskCadWin::EnumFORMATETC();
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(list->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(&formats)), S_OK);
    list->add(formatOf(CF_HDROP));
    HWND window = CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    windowTargetC windowTarget;
    // The window's own target is registered first. enable must then replace it with the handler's
    // target, which the next check proves, and disable must put it back.
    ASSERT_EQ(RegisterDragDrop(window, &windowTarget), S_OK);
    throwingHandlerC handler(window);
    handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
    ASSERT_TRUE(handler.enable());
    ASSERT_EQ(registeredTarget(window), handler.dropTarget());
    IDropTarget* target = handler.dropTarget();
    // CF_TEXT is not a format the handler takes, so it hands the drag to the window's own target.
    // When that target is set to raise, the throw happens inside the handler's COM method.
    auto* foreign = new offeredDataC({CF_TEXT});  // a drag the handler leaves to the window's own target
    POINTL point{1, 1};

    enum class failureE { allocation, windowTarget };
    struct entryS {
        const char* text;
        failureE failure;
        std::function<HRESULT()> call;
        // The out arguments after the call, and what a failure leaves there.
        std::function<std::string()> outs = nullptr;
        const char* failedOuts = "";
        // What is set up before each call, outside the failure.
        std::function<void()> before = nullptr;
    };
    FORMATETC hdrop = formatOf(CF_HDROP);
    STGMEDIUM medium{};
    IEnumFORMATETC* out = nullptr;
    DWORD effect = DROPEFFECT_COPY;
    FORMATETC fetchedFormat{};
    ULONG fetched = 0;
    auto effectText = [&] { return "effect " + std::to_string(effect); };
    auto enumeratorText = [&] { return std::string(out ? "an enumerator" : "none"); };
    // Resets the effect to DROPEFFECT_COPY before each call, so "effect 0" shows what the failing
    // call wrote rather than a value left over. The effect is captured by reference and the call
    // by value.
    auto withEffect = [&](std::function<HRESULT()> call) {
        return [&effect, call] {
            effect = DROPEFFECT_COPY;
            return call();
        };
    };
    const entryS entries[] = {
        {"GetData(pFormatetc, pmedium)", failureE::allocation, [&] { return object->GetData(&hdrop, &medium); }},
        {"QueryGetData(pFormatetc)", failureE::allocation, [&] { return object->QueryGetData(&hdrop); }},
        {"EnumFormatEtc(dwDirection, ppenumFormatEtc)", failureE::allocation,
         [&] {
             // Points out at itself, a value no method would hand back. If the mark is still there
             // after the call, the method never wrote the argument.
             out = reinterpret_cast<IEnumFORMATETC*>(&out);  // a mark the method must overwrite
             return object->EnumFormatEtc(DATADIR_GET, &out);
         },
         enumeratorText, "none"},
        {"QueryContinueDrag(bEscapePressed, dwKeyState)", failureE::allocation,
         [&] { return dropSource->QueryContinueDrag(FALSE, 0); }},
        {"GiveFeedback (dwEffect)", failureE::allocation, [&] { return dropSource->GiveFeedback(DROPEFFECT_COPY); }},
        {"Clone(ppCloneEnumFormatEtc)", failureE::allocation,
         [&] {
             out = reinterpret_cast<IEnumFORMATETC*>(&out);
             return formats->Clone(&out);
         },
         enumeratorText, "none"},
        {"Next( celt,lpFormatEtc, pceltFetched)", failureE::allocation,
         [&] { return formats->Next(1, &fetchedFormat, &fetched); }, [&] { return "fetched " + std::to_string(fetched); },
         "fetched 0",
         [&] {
             // A nonzero count makes "fetched 0" prove that the failing call wrote it. Reset
             // rewinds the enumerator so both the failing call and the retry have a format to
             // fetch.
             fetched = 5;
             formats->Reset();
         }},
        {"Skip(celt)", failureE::allocation, [&] { return formats->Skip(0); }},
        {"Reset()", failureE::allocation, [&] { return formats->Reset(); }},
        {"DragEnter(pDataObj, grfKeyState, pt, pdwEffect)", failureE::windowTarget,
         withEffect([&] { return target->DragEnter(foreign, 0, point, &effect); }), effectText, "effect 0"},
        {"DragOver(grfKeyState, pt, pdwEffect)", failureE::windowTarget,
         withEffect([&] { return target->DragOver(0, point, &effect); }), effectText, "effect 0"},
        {"DragLeave()", failureE::windowTarget, [&] { return target->DragLeave(); }},
        {"Drop(pDataObj, grfKeyState, pt, pdwEffect)", failureE::windowTarget,
         withEffect([&] { return target->Drop(foreign, 0, point, &effect); }), effectText, "effect 0"},
    };
    for (const entryS& entry : entries) {
        const std::string name = entry.text;
        // Clearing the log ensures the later log check sees only this entry's line.
        enginetest::clearLog();
        HRESULT hr = S_OK;
        bool failed = false;
        if (entry.before) entry.before();
        if (entry.failure == failureE::allocation) {
            // The injected allocation failure lasts only for this scope. fired tells whether an
            // allocation really failed, so an entry whose body allocates nothing is reported as
            // "never fired".
            failingalloc::failureC failure;
            EXPECT_NO_THROW(hr = entry.call()) << name;
            failed = failure.fired();
        } else {
            const int before = windowTarget.calls;
            // The window target raises only around the call and is set back before the retry. A
            // growing call count proves the handler forwarded the drag to it.
            windowTarget.answer = windowTargetC::answerE::raise;
            EXPECT_NO_THROW(hr = entry.call()) << name;
            windowTarget.answer = windowTargetC::answerE::answer;
            failed = windowTarget.calls > before;
        }
        EXPECT_TRUE(failed) << name << ": its failure never fired";
        EXPECT_EQ(hr, E_FAIL) << name;
        if (entry.outs) EXPECT_EQ(entry.outs(), entry.failedOuts) << name;
        // The self-mark is cleared before Release, so a pointer the method never wrote is not
        // released.
        if (out == reinterpret_cast<IEnumFORMATETC*>(&out)) out = nullptr;  // left unwritten
        if (out) out->Release();
        out = nullptr;
        // The recorded line must match the entry's text exactly, including its spacing, such as
        // "GiveFeedback (dwEffect)".
        EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), std::string("40000 Exception in ") + entry.text))
            << name;
        // Without the failure the same call answers as before.
        if (entry.before) entry.before();
        // The retry runs without the failure. SUCCEEDED also accepts S_FALSE.
        EXPECT_TRUE(SUCCEEDED(entry.call())) << name;
        // A successful GetData filled the medium. Releasing it here lets the next entry start from
        // an empty medium.
        if (medium.hGlobal) ReleaseStgMedium(&medium);
        medium = {};
        if (out) out->Release();
        out = nullptr;
    }
    // Every foreign drag went to the window's own target, so onDrop was never called.
    EXPECT_EQ(handler.drops, 0) << "a drag of the window's own target never reached the handler";

    ASSERT_TRUE(handler.disable());
    EXPECT_EQ(registeredTarget(window), static_cast<IDropTarget*>(&windowTarget)) << "the window got its target back";
    RevokeDragDrop(window);
    foreign->Release();
    formats->Release();
    dropSource->Release();
    object->Release();
    DestroyWindow(window);
}

TEST(DragDropEntries, ADropWhoseHandlerThrowsAnswersAFailureReleasesTheMediumAndEndsTheDrag) {
    oleThreadC ole;
    servicetest::traceEverything();
    HWND window = CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    throwingHandlerC handler(window);
    handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
    IDropTarget* target = handler.dropTarget();
    droptest::releaseCounterC releaser;
    // teskExport is the format registered as TESK_EXPORT above, so the handler takes this drag
    // itself. The releaser counts each release of the medium handed out.
    auto* offered = new offeredDataC({teskExport()});
    offered->releaser = &releaser;
    POINTL point{1, 1};
    struct caseS {
        const char* name;
        int kind;
        HRESULT expected;
    };
    const caseS cases[] = {
        {"a standard exception", 0, E_FAIL},
        {"an int", 1, E_FAIL},
        {"a failed scripting call", 2, E_FAIL},
        {"a COM error", 3, E_ACCESSDENIED},
    };
    int drops = 0;
    for (const caseS& c : cases) {
        handler.kind = c.kind;
        DWORD effect = DROPEFFECT_COPY;
        // Each case starts a new drag, because the previous Drop ended the one before.
        ASSERT_EQ(target->DragEnter(offered, 0, point, &effect), S_OK) << c.name;
        HRESULT hr = S_OK;
        EXPECT_NO_THROW(hr = target->Drop(offered, 0, point, &effect)) << c.name;
        // Only the _com_error keeps its own code. The standard exception, the int and the failed
        // scripting call all answer E_FAIL.
        EXPECT_EQ(hr, c.expected) << c.name;
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE)) << c.name;
        EXPECT_EQ(handler.drops, ++drops) << c.name;
        // One release per drop shows the medium is released even when onDrop throws.
        EXPECT_EQ(releaser.releases, drops) << c.name << ": the medium was not released";
        // The drag is over: a leave now belongs to no drag of the handler.
        EXPECT_EQ(target->DragLeave(), S_FALSE) << c.name;
    }
    // The handler takes the next drop as before.
    handler.kind = -1;
    // With kind -1, onDrop returns true and the drop succeeds as usual.
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragEnter(offered, 0, point, &effect), S_OK);
    EXPECT_EQ(target->Drop(offered, 0, point, &effect), S_OK);
    offered->Release();
    DestroyWindow(window);
}
