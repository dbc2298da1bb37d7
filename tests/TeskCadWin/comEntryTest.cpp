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

#include "TeskCadWinComEntry.h"
#include "TeskCadWinDragDrop.h"
#include "engineTestHelpers.h"
#include "offeredData.h"
#include "serviceTestHelpers.h"

using namespace droptest;

namespace {

typedef std::vector<std::string> linesT;

// What the guard's recorder was handed.
struct recordedS {
    int calls = 0;
    bool described = false;
    std::string description;
};

TEST(ComEntryGuard, EveryExceptionBecomesAFailingHResultAndOnlyTheUnreportedAreRecorded) {
    struct caseS {
        const char* name;
        std::function<HRESULT()> body;
        HRESULT expected;
        int records;
        const char* description;  // null: recorded without one
    };
    const caseS cases[] = {
        {"no exception: the body's answer", [] { return S_FALSE; }, S_FALSE, 0, nullptr},
        {"a COM error", []() -> HRESULT { throw _com_error(E_NOINTERFACE); }, E_NOINTERFACE, 0, nullptr},
        {"a COM error carrying success", []() -> HRESULT { throw _com_error(S_FALSE); }, E_FAIL, 0, nullptr},
        {"an HRESULT of the class library", []() -> HRESULT { throw ATL::CAtlException(E_ACCESSDENIED); },
         E_ACCESSDENIED, 0, nullptr},
        {"a failed scripting call",
         []() -> HRESULT { throw proxyExecuteExceptionC(mzComStringC("no such part"), mzComStringC("catalog"), 3); },
         E_FAIL, 1, "no such part"},
        {"a standard exception", []() -> HRESULT { throw std::runtime_error("broken"); }, E_FAIL, 1, nullptr},
        {"out of memory", []() -> HRESULT { throw std::bad_alloc(); }, E_FAIL, 1, nullptr},
        {"a plain value", []() -> HRESULT { throw 7; }, E_FAIL, 1, nullptr},
    };
    for (const caseS& c : cases) {
        recordedS seen;
        HRESULT hr = TeskCadWin::comEntryGuardT(c.body, [&](const mzComStringC* description) {
            ++seen.calls;
            seen.described = description != nullptr;
            if (description) seen.description = description->toStdString();
        });
        EXPECT_EQ(hr, c.expected) << c.name;
        EXPECT_EQ(seen.calls, c.records) << c.name;
        EXPECT_EQ(seen.described, c.description != nullptr) << c.name;
        if (c.description) EXPECT_EQ(seen.description, c.description) << c.name;
    }
}

TEST(ComEntryGuard, ARecorderThatFailsItselfStillLetsNothingOut) {
    // As an error box that cannot be shown: the method still answers.
    const std::function<void(const mzComStringC*)> failingRecorders[] = {
        [](const mzComStringC*) { throw std::runtime_error("the box failed"); },
        [](const mzComStringC*) { throw _com_error(E_UNEXPECTED); },
    };
    for (const auto& recorder : failingRecorders) {
        HRESULT hr = S_OK;
        EXPECT_NO_THROW(hr = TeskCadWin::comEntryGuardT([]() -> HRESULT { throw 1; }, recorder));
        EXPECT_EQ(hr, E_FAIL);
    }
}

// ---------------------------------------------------------------------------
// The drag and drop's COM methods with a failing body.

// The entry whose body fails, and how.
const char* failingEntry = nullptr;
int failingKind = 0;

void failEntry(const char* text) {
    if (!failingEntry || std::strcmp(text, failingEntry) != 0) return;
    if (failingKind == 0) throw std::runtime_error("the body failed");
    throw 42;
}

class entryFaultC {
public:
    entryFaultC(const char* entry, int kind) {
        failingEntry = entry;
        failingKind = kind;
        TeskCadWin::setEntryFaultForTesting(&failEntry);
    }
    ~entryFaultC() {
        TeskCadWin::setEntryFaultForTesting(nullptr);
        failingEntry = nullptr;
    }
};

class throwingHandlerC : public TeskCadWin::TeskDropHandlerC {
public:
    using TeskDropHandlerC::TeskDropHandlerC;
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

class oleThreadC {
public:
    oleThreadC() { OleInitialize(nullptr); }
    ~oleThreadC() { OleUninitialize(); }
};

}  // namespace

TEST(DragDropEntries, EachCOMMethodWithAFailingBodyAnswersAFailureAndRecordsIt) {
    oleThreadC ole;
    servicetest::traceEverything();
    auto* data = new TeskCadWin::DataObject();
    IDataObject* object = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object)), S_OK);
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
    throwingHandlerC handler(window);
    handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
    IDropTarget* target = handler.dropTarget();
    auto* offered = new offeredDataC({teskExport()});
    POINTL point{1, 1};

    struct entryS {
        const char* text;
        std::function<HRESULT()> call;
        // The out arguments after the call, and what a failure leaves there.
        std::function<std::string()> outs = nullptr;
        const char* failedOuts = "";
    };
    FORMATETC hdrop = formatOf(CF_HDROP);
    STGMEDIUM medium{};
    IEnumFORMATETC* out = nullptr;
    DWORD effect = DROPEFFECT_COPY;
    FORMATETC fetchedFormat{};
    ULONG fetched = 0;
    auto effectText = [&] { return "effect " + std::to_string(effect); };
    const entryS entries[] = {
        {"GetData(pFormatetc, pmedium)", [&] { return object->GetData(&hdrop, &medium); }},
        {"QueryGetData(pFormatetc)", [&] { return object->QueryGetData(&hdrop); }},
        {"EnumFormatEtc(dwDirection, ppenumFormatEtc)", [&] { return object->EnumFormatEtc(DATADIR_GET, &out); }},
        {"QueryContinueDrag(bEscapePressed, dwKeyState)", [&] { return dropSource->QueryContinueDrag(FALSE, 0); }},
        {"GiveFeedback (dwEffect)", [&] { return dropSource->GiveFeedback(DROPEFFECT_COPY); }},
        {"Clone(ppCloneEnumFormatEtc)", [&] { return formats->Clone(&out); }},
        {"Next( celt,lpFormatEtc, pceltFetched)",
         [&] {
             fetched = 5;
             formats->Reset();
             return formats->Next(1, &fetchedFormat, &fetched);
         },
         [&] { return "fetched " + std::to_string(fetched); }, "fetched 0"},
        {"Skip(celt)", [&] { return formats->Skip(0); }},
        {"Reset()", [&] { return formats->Reset(); }},
        {"DragEnter(pDataObj, grfKeyState, pt, pdwEffect)",
         [&] {
             effect = DROPEFFECT_COPY;
             return target->DragEnter(offered, 0, point, &effect);
         },
         effectText, "effect 0"},
        {"DragOver(grfKeyState, pt, pdwEffect)",
         [&] {
             effect = DROPEFFECT_COPY;
             return target->DragOver(0, point, &effect);
         },
         effectText, "effect 0"},
        {"DragLeave()", [&] { return target->DragLeave(); }},
        {"Drop(pDataObj, grfKeyState, pt, pdwEffect)",
         [&] {
             EXPECT_EQ(target->DragEnter(offered, 0, point, &effect), S_OK);
             return target->Drop(offered, 0, point, &effect);
         }},
    };
    for (int kind = 0; kind < 2; ++kind) {
        for (const entryS& entry : entries) {
            const std::string name = std::string(entry.text) + (kind == 0 ? " / a standard exception" : " / an int");
            enginetest::clearLog();
            HRESULT hr = S_OK;
            {
                entryFaultC fault(entry.text, kind);
                EXPECT_NO_THROW(hr = entry.call()) << name;
            }
            EXPECT_EQ(hr, E_FAIL) << name;
            if (entry.outs) EXPECT_EQ(entry.outs(), entry.failedOuts) << name;
            EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), std::string("40000 Exception in ") + entry.text))
                << name;
            // Without the fault the same call answers as before.
            EXPECT_TRUE(SUCCEEDED(entry.call())) << entry.text;
            if (medium.hGlobal) ReleaseStgMedium(&medium);
            medium = {};
            if (out) out->Release();
            out = nullptr;
        }
    }
    EXPECT_EQ(handler.drops, 2) << "a drop whose body failed never reached onDrop";

    offered->Release();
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
        ASSERT_EQ(target->DragEnter(offered, 0, point, &effect), S_OK) << c.name;
        HRESULT hr = S_OK;
        EXPECT_NO_THROW(hr = target->Drop(offered, 0, point, &effect)) << c.name;
        EXPECT_EQ(hr, c.expected) << c.name;
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE)) << c.name;
        EXPECT_EQ(handler.drops, ++drops) << c.name;
        EXPECT_EQ(releaser.releases, drops) << c.name << ": the medium was not released";
        // The drag is over: a leave now belongs to no drag of the handler.
        EXPECT_EQ(target->DragLeave(), S_FALSE) << c.name;
    }
    // The handler takes the next drop as before.
    handler.kind = -1;
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragEnter(offered, 0, point, &effect), S_OK);
    EXPECT_EQ(target->Drop(offered, 0, point, &effect), S_OK);
    offered->Release();
    DestroyWindow(window);
}
