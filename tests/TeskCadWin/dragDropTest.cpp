// OLE drag and drop: the dragged file list, the drag source's and the data
// object's answers, the drop target with its format handlers, and real drags
// under the X server against the CAD stand-in's document view.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadWinDragDrop.h"
#include "mouseDropTestHelpers.h"
#include "offeredData.h"
#include "raceTestHelpers.h"
#include "seDrop.h"
#include "seModel.h"
#include "testSupport.h"

using TeskCadWin::DataObject;
using TeskCadWin::DropSource;
using TeskCadWin::EnumFORMATETC;
using namespace droptest;

namespace {

typedef std::vector<std::string> linesT;

std::vector<BYTE> bytesOf(HGLOBAL block) {
    std::vector<BYTE> out(GlobalSize(block));
    if (const void* p = GlobalLock(block)) {
        std::memcpy(out.data(), p, out.size());
        GlobalUnlock(block);
    }
    return out;
}

template <class T>
T at(const std::vector<BYTE>& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A window's own drop target: records what reaches it and answers LINK.
class recordingTargetC : public heldDropTargetC {
public:
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return answer("DragEnter", effect); }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return answer("DragOver", effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return answer("DragLeave", nullptr); }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return answer("Drop", effect); }

    linesT calls;

private:
    HRESULT answer(const char* name, DWORD* effect) {
        calls.push_back(name);
        if (effect) *effect = DROPEFFECT_LINK;
        return S_OK;
    }
};

class testHandlerC : public TeskCadWin::TeskDropHandlerC {
public:
    using TeskDropHandlerC::TeskDropHandlerC;
    bool onDrop(const mzComStringC& formatName, void* data) override {
        drops.push_back(formatName.toStdString() + ":" + (data ? static_cast<const char*>(data) : "<null>"));
        return answer;
    }
    linesT drops;
    bool answer = true;
};

class oleThreadC {
public:
    oleThreadC() { OleInitialize(nullptr); }
    ~oleThreadC() { OleUninitialize(); }
};

HWND newWindow(int x, int y, int w, int h, bool visible) {
    return CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, w, h, nullptr, nullptr,
                           nullptr, nullptr);
}

// Runs body on a thread of its own with OLE initialised, and waits for it.
void onOleThread(const std::function<void()>& body) {
    racetest::runTogether(
        1,
        [&](int) {
            oleThreadC ole;
            body();
        },
        60000, "the OLE thread of the case");
}

// The proxy/stub factory of IDropTarget in the calling thread's apartment
// while it lives, put in front of the one the apartment named before: every
// proxy and stub is made by that factory, except the stubs it is told to
// refuse. RegisterDragDrop marshals the target it registers, so a refused
// stub is a registration that OLE itself fails. The target handed to the
// stub factory is OLE's own wrapper of the window, which does not show whose
// target it serves: the factory refuses the next stubs, in the order they
// are asked for. When it goes, its class object is revoked and the
// apartment's own class put back for IDropTarget.
class refusingDropTargetStubsC : public IPSFactoryBuffer {
public:
    // The test's own class id for the factory.
    static constexpr CLSID kClassId = {0x5a1e0c11, 0x2b7d, 0x4c8e, {0x9f, 0x31, 0x6d, 0x42, 0xa8, 0x17, 0xe0, 0x53}};

    // The class the apartment names for IDropTarget's proxies and stubs.
    static CLSID systemClass() {
        CLSID id{};
        return CoGetPSClsid(IID_IDropTarget, &id) == S_OK ? id : CLSID{};
    }

    refusingDropTargetStubsC() {
        system_ = systemClass();
        if (IsEqualCLSID(system_, CLSID{}) ||
            CoGetClassObject(system_, CLSCTX_INPROC_SERVER, nullptr, IID_IPSFactoryBuffer,
                             reinterpret_cast<void**>(&systemFactory_)) != S_OK)
            return;
        if (CoRegisterClassObject(kClassId, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_) != S_OK) {
            cookie_ = 0;
            return;
        }
        registered_ = CoRegisterPSClsid(IID_IDropTarget, kClassId) == S_OK;
    }
    ~refusingDropTargetStubsC() {
        if (registered_) CoRegisterPSClsid(IID_IDropTarget, system_);
        if (cookie_) CoRevokeClassObject(cookie_);
        if (systemFactory_) systemFactory_->Release();
    }
    refusingDropTargetStubsC(const refusingDropTargetStubsC&) = delete;
    refusingDropTargetStubsC& operator=(const refusingDropTargetStubsC&) = delete;

    bool installed() const { return registered_; }
    // The next count stubs are refused; the counts start again.
    void refuseNext(int count) {
        refusals_ = count;
        refused = 0;
        served = 0;
    }
    int refused = 0;
    int served = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPSFactoryBuffer)) {
            *out = static_cast<IPSFactoryBuffer*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Held by the test: COM's references end with the revoke.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count_)); }
    HRESULT STDMETHODCALLTYPE CreateProxy(IUnknown* outer, REFIID iid, IRpcProxyBuffer** proxy, void** object) override {
        return systemFactory_->CreateProxy(outer, iid, proxy, object);
    }
    HRESULT STDMETHODCALLTYPE CreateStub(REFIID iid, IUnknown* server, IRpcStubBuffer** stub) override {
        if (refusals_ > 0) {
            --refusals_;
            ++refused;
            if (stub) *stub = nullptr;
            return E_OUTOFMEMORY;
        }
        HRESULT hr = systemFactory_->CreateStub(iid, server, stub);
        if (SUCCEEDED(hr)) ++served;
        return hr;
    }

private:
    CLSID system_{};
    IPSFactoryBuffer* systemFactory_ = nullptr;
    DWORD cookie_ = 0;
    bool registered_ = false;
    int refusals_ = 0;
    volatile LONG count_ = 1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Dragging out: the protocol.

TEST(DragOut, TheFileListBlockHasTheDropFilesLayout) {
    struct caseS {
        const char* name;
        std::wstring wide;
    };
    const caseS cases[] = {{"C:\\parts\\bolt M8.par", L"C:\\parts\\bolt M8.par"}, {"", L""}};
    for (const caseS& c : cases) {
        HGLOBAL block = TeskCadWin::makeFileListBlock(mzComStringC(c.name));
        ASSERT_TRUE(block);
        std::vector<BYTE> bytes = bytesOf(block);
        size_t n = c.wide.size();
        ASSERT_EQ(bytes.size(), 2 * n + 24) << c.name;
        EXPECT_EQ(at<uint32_t>(bytes, 0), 20u);
        EXPECT_EQ(at<int32_t>(bytes, 4), 0);
        EXPECT_EQ(at<int32_t>(bytes, 8), 0);
        EXPECT_EQ(at<uint32_t>(bytes, 12), 0u);
        EXPECT_EQ(at<uint32_t>(bytes, 16), 1u);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 20), n), c.wide);
        EXPECT_EQ(at<uint16_t>(bytes, 20 + 2 * n), 0);
        EXPECT_EQ(at<uint16_t>(bytes, 22 + 2 * n), 0);
        // The shell reads exactly one name (or none for the empty one).
        auto drop = static_cast<HDROP>(GlobalLock(block));
        wchar_t read[MAX_PATH] = L"?";
        DragQueryFileW(drop, 0, read, MAX_PATH);
        GlobalUnlock(block);
        EXPECT_EQ(std::wstring(read), c.wide);
        GlobalFree(block);
    }
}

TEST(DragOut, TheDataObjectHandsOutCopiesOfTheFileListOnly) {
    auto* data = new DataObject();
    IDataObject* object = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object)), S_OK);
    data->formats.push_back(formatOf(CF_HDROP));
    HGLOBAL block = TeskCadWin::makeFileListBlock(mzComStringC("C:\\a.par"));
    data->set_hglobal(block);

    struct caseS {
        CLIPFORMAT cf;
        DWORD tymed;
        HRESULT getData;
        HRESULT query;
    };
    const caseS cases[] = {
        {CF_HDROP, TYMED_HGLOBAL, S_OK, S_OK},
        {CF_HDROP, TYMED_HGLOBAL | TYMED_FILE, S_OK, S_OK},
        {CF_HDROP, TYMED_ISTREAM, DV_E_TYMED, S_OK},
        {CF_TEXT, TYMED_HGLOBAL, DV_E_FORMATETC, E_NOTIMPL},
    };
    for (const caseS& c : cases) {
        FORMATETC f = formatOf(c.cf, c.tymed);
        STGMEDIUM medium{};
        EXPECT_EQ(object->GetData(&f, &medium), c.getData) << c.cf << "/" << c.tymed;
        EXPECT_EQ(object->QueryGetData(&f), c.query) << c.cf << "/" << c.tymed;
        if (c.getData == S_OK) {
            EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
            EXPECT_EQ(medium.pUnkForRelease, nullptr);
            EXPECT_NE(medium.hGlobal, block);
            EXPECT_EQ(bytesOf(medium.hGlobal), bytesOf(block));
            ReleaseStgMedium(&medium);
        }
    }

    IEnumFORMATETC* list = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &list), E_NOTIMPL);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(object->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC got{};
    ULONG fetched = 0;
    EXPECT_EQ(list->Next(1, &got, &fetched), S_OK);
    EXPECT_EQ(got.cfFormat, CLIPFORMAT(CF_HDROP));
    list->Release();
    EXPECT_EQ(object->SetData(nullptr, nullptr, FALSE), E_NOTIMPL);
    EXPECT_EQ(object->Release(), 0u);  // the stored block goes with the object
}

TEST(DragOut, TheEnumeratorCopiesSkipsAndClones) {
    auto* list = new EnumFORMATETC();
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(list->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(&e)), S_OK);
    FORMATETC a = formatOf(CF_HDROP), b = formatOf(CF_TEXT), c = formatOf(CF_UNICODETEXT);
    std::vector<FORMATETC*> pointers{&b, nullptr};
    list->add(a);
    list->init(pointers);
    list->init(std::vector<FORMATETC>{c});

    FORMATETC out[3] = {};
    ULONG fetched = 7;
    EXPECT_EQ(e->Next(2, out, nullptr), S_FALSE);  // more than one needs the count
    EXPECT_EQ(out[0].cfFormat, 0);
    EXPECT_EQ(e->Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0].cfFormat, CLIPFORMAT(CF_HDROP));
    EXPECT_EQ(e->Next(0, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Skip(2), S_FALSE);  // exactly to the end: refused
    EXPECT_EQ(e->Skip(1), S_OK);

    IEnumFORMATETC* clone = nullptr;
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(3, out, &fetched), S_FALSE);  // only one left
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].cfFormat, CLIPFORMAT(CF_UNICODETEXT));
    EXPECT_EQ(clone->Next(1, out, &fetched), S_FALSE);
    clone->Release();

    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(3, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(out[1].cfFormat, CLIPFORMAT(CF_TEXT));
    e->Release();
}

TEST(DragOut, TheDropSourceDropsAtTheSecondPressedPollAndCancels) {
    struct pollS {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    const std::vector<std::vector<pollS>> sequences = {
        {{FALSE, 0, S_OK}, {FALSE, MK_LBUTTON, S_OK}, {FALSE, 0, S_OK}, {FALSE, MK_LBUTTON, DRAGDROP_S_DROP},
         {FALSE, MK_LBUTTON, S_OK}, {FALSE, MK_LBUTTON, DRAGDROP_S_DROP}},
        {{FALSE, MK_LBUTTON, S_OK}, {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}},
        {{FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL}, {FALSE, MK_RBUTTON, DRAGDROP_S_CANCEL}},
        {{TRUE, 0, DRAGDROP_S_CANCEL}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        auto* source = new DropSource();
        IDropSource* d = nullptr;
        ASSERT_EQ(source->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&d)), S_OK);
        for (size_t i = 0; i < sequences[s].size(); ++i)
            EXPECT_EQ(d->QueryContinueDrag(sequences[s][i].escape, sequences[s][i].keys), sequences[s][i].answer)
                << "sequence " << s << " poll " << i;
        EXPECT_EQ(d->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
        d->Release();
    }
}

TEST(DragOut, TheEffectOfADropGivesTheResult) {
    struct caseS {
        HRESULT answer;
        DWORD effect;
        int result;
    };
    const caseS cases[] = {
        {DRAGDROP_S_DROP, DROPEFFECT_COPY, 1}, {DRAGDROP_S_DROP, DROPEFFECT_MOVE, 2},
        {DRAGDROP_S_DROP, DROPEFFECT_LINK, 0}, {DRAGDROP_S_DROP, DROPEFFECT_NONE, 0},
        {DRAGDROP_S_DROP, DROPEFFECT_COPY | DROPEFFECT_MOVE, 0}, {DRAGDROP_S_CANCEL, DROPEFFECT_COPY, 0},
        {E_OUTOFMEMORY, DROPEFFECT_COPY, 0},
    };
    for (const caseS& c : cases) EXPECT_EQ(TeskCadWin::dragResult(c.answer, c.effect), c.result) << c.effect;
}

// ---------------------------------------------------------------------------
// Dropping in: the handler and its target.

TEST(DropHandler, EnableTakesOverTheWindowsTargetAndDisableGivesItBack) {
    oleThreadC ole;
    HWND window = newWindow(0, 0, 50, 50, false);
    recordingTargetC own;
    ASSERT_EQ(RegisterDragDrop(window, &own), S_OK);
    {
        testHandlerC handler(window);
        EXPECT_TRUE(handler.registerFormatHandler(mzComStringC("TESK_EXPORT")));
        EXPECT_FALSE(handler.registerFormatHandler(mzComStringC("TESK_EXPORT")));
        EXPECT_TRUE(handler.registerFormatHandler(mzComStringC("tesk_export")));
        EXPECT_TRUE(handler.unregisterFormatHandler(mzComStringC("tesk_export")));
        EXPECT_FALSE(handler.unregisterFormatHandler(mzComStringC("tesk_export")));

        EXPECT_TRUE(handler.disable());  // not enabled: nothing changes
        EXPECT_EQ(registeredTarget(window), static_cast<IDropTarget*>(&own));
        EXPECT_TRUE(handler.enable());
        EXPECT_TRUE(handler.enable());
        EXPECT_EQ(registeredTarget(window), handler.dropTarget());
        EXPECT_TRUE(handler.disable());
        EXPECT_EQ(registeredTarget(window), static_cast<IDropTarget*>(&own));
        EXPECT_TRUE(handler.enable());
    }
    // The handler's end gives the window back too.
    EXPECT_EQ(registeredTarget(window), static_cast<IDropTarget*>(&own));
    RevokeDragDrop(window);
    DestroyWindow(window);
}

// OLE refuses the handler's registration (the stub of its marshalled target
// cannot be made): the window keeps the target it had, or stays without
// one, and the handler is not registered, so disabling it changes nothing
// and enabling it again takes the window over.
TEST(DropHandler, ARegistrationThatOleRefusesLeavesTheWindowWithItsOwnTarget) {
    struct caseS {
        const char* name;
        bool ownTarget;
    };
    const caseS cases[] = {{"a window with its own target keeps it", true},
                           {"a window without a target stays without one", false}};
    onOleThread([&] {
        const CLSID before = refusingDropTargetStubsC::systemClass();
        ASSERT_FALSE(IsEqualCLSID(before, refusingDropTargetStubsC::kClassId));
        {
            refusingDropTargetStubsC stubs;
            ASSERT_TRUE(stubs.installed());
            for (const caseS& c : cases) {
                SCOPED_TRACE(c.name);
                HWND window = newWindow(0, 0, 50, 50, false);
                recordingTargetC own;
                if (c.ownTarget) ASSERT_EQ(RegisterDragDrop(window, &own), S_OK);
                IDropTarget* const kept = c.ownTarget ? static_cast<IDropTarget*>(&own) : nullptr;
                {
                    testHandlerC handler(window);
                    stubs.refuseNext(1);
                    EXPECT_TRUE(handler.enable());
                    // The handler's registration was refused; the window's own
                    // target went through the marshalling again.
                    EXPECT_EQ(stubs.refused, 1);
                    EXPECT_EQ(stubs.served, c.ownTarget ? 1 : 0);
                    EXPECT_EQ(registeredTarget(window), kept);
                    EXPECT_TRUE(handler.disable());
                    EXPECT_EQ(registeredTarget(window), kept);
                    EXPECT_TRUE(handler.enable());
                    EXPECT_EQ(registeredTarget(window), handler.dropTarget());
                    EXPECT_TRUE(handler.disable());
                    EXPECT_EQ(registeredTarget(window), kept);
                }
                EXPECT_EQ(registeredTarget(window), kept);
                EXPECT_EQ(RevokeDragDrop(window), c.ownTarget ? S_OK : DRAGDROP_E_NOTREGISTERED);
                DestroyWindow(window);
            }
        }
        // The apartment marshals drop targets with its own factory again.
        CLSID now{};
        EXPECT_EQ(CoGetPSClsid(IID_IDropTarget, &now), S_OK);
        EXPECT_TRUE(IsEqualCLSID(now, before));
        IUnknown* left = nullptr;
        EXPECT_EQ(CoGetClassObject(refusingDropTargetStubsC::kClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                                   reinterpret_cast<void**>(&left)),
                  REGDB_E_CLASSNOTREG);
        if (left) left->Release();
    });
}

TEST(DropHandler, ItsFormatsReachOnDropAndEveryOtherDragGoesToThePreviousTarget) {
    oleThreadC ole;
    HWND window = newWindow(0, 0, 50, 50, false);
    recordingTargetC own;
    ASSERT_EQ(RegisterDragDrop(window, &own), S_OK);
    testHandlerC handler(window);
    handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
    handler.registerFormatHandler(mzComStringC("TESK_OTHER"));
    handler.enable();
    IDropTarget* target = handler.dropTarget();
    POINTL point{5, 5};
    droptest::releaseCounterC releaser;

    // Both formats offered: the one registered first matches.
    auto* both = new offeredDataC({CLIPFORMAT(RegisterClipboardFormatW(L"TESK_OTHER")), teskExport()});
    both->releaser = &releaser;
    DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(both, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragOver(0, point, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(both, 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(handler.drops, (linesT{"TESK_EXPORT:hello"}));
    EXPECT_EQ(releaser.releases, 1) << "the medium is released through its release object";

    // A refused drop: S_FALSE, no effect, the medium still released.
    handler.answer = false;
    effect = DROPEFFECT_MOVE;
    target->DragEnter(both, 0, point, &effect);
    EXPECT_EQ(target->Drop(both, 0, point, &effect), S_FALSE);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(releaser.releases, 2);

    // Data that cannot be obtained reaches onDrop as null.
    handler.answer = true;
    both->failGetData = true;
    target->DragEnter(both, 0, point, &effect);
    EXPECT_EQ(target->Drop(both, 0, point, &effect), S_OK);
    EXPECT_EQ(handler.drops.back(), "TESK_EXPORT:<null>");

    // Enter and leave: the drag is over, the next one is the window's.
    target->DragEnter(both, 0, point, &effect);
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_TRUE(own.calls.empty());

    // Another format goes to the window's own target, unchanged.
    auto* files = new offeredDataC({CLIPFORMAT(CF_HDROP)});
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(files, 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_LINK));
    target->DragOver(0, point, &effect);
    target->DragLeave();
    target->DragEnter(files, 0, point, &effect);
    target->Drop(files, 0, point, &effect);
    EXPECT_EQ(own.calls, (linesT{"DragEnter", "DragOver", "DragLeave", "DragEnter", "Drop"}));
    EXPECT_EQ(handler.drops.size(), 3u);
    both->Release();
    files->Release();
    handler.disable();
    RevokeDragDrop(window);
    DestroyWindow(window);
}

TEST(DropHandler, WithoutAPreviousTargetForeignDragsAreRefusedWithNoEffect) {
    oleThreadC ole;
    HWND window = newWindow(0, 0, 50, 50, false);
    auto* files = new offeredDataC({CLIPFORMAT(CF_HDROP)});
    auto* export_ = new offeredDataC({teskExport()});
    POINTL point{1, 1};
    IDropTarget* kept = nullptr;
    {
        testHandlerC handler(window);
        handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
        handler.enable();
        IDropTarget* target = handler.dropTarget();
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(target->DragEnter(files, 0, point, &effect), S_FALSE);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(target->DragOver(0, point, &effect), S_FALSE);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(target->DragLeave(), S_FALSE);
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(target->Drop(files, 0, point, &effect), S_FALSE);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
        EXPECT_TRUE(handler.drops.empty());

        // OLE may still hold the target when the handler goes.
        target->AddRef();
        kept = target;
        EXPECT_EQ(target->DragEnter(export_, 0, point, &effect), S_OK);
    }
    EXPECT_EQ(registeredTarget(window), nullptr);
    // The handler is gone: its drag is refused, nothing calls it.
    DWORD effect = DROPEFFECT_MOVE;
    EXPECT_EQ(kept->Drop(export_, 0, point, &effect), S_FALSE);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(kept->DragEnter(export_, 0, point, &effect), S_FALSE);
    kept->Release();
    files->Release();
    export_->Release();
    DestroyWindow(window);
}

TEST(DropHandler, ThePointerFollowerCountsTheEdgesAsInside) {
    HWND window = newWindow(100, 100, 200, 100, true);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    TeskCadWin::dragDropHandlerC follower(window);
    sestandin::pointerTurnC turn;
    bool done = false;
    // The pointer reaches its new place through the X server: on a busy
    // machine a moment after SetCursorPos returns.
    auto moveTo = [](int x, int y) {
        SetCursorPos(x, y);
        POINT at{};
        for (int i = 0; i < 200 && (!GetCursorPos(&at) || at.x != x || at.y != y); ++i) Sleep(5);
    };
    moveTo(rect.left + 20, rect.top + 20);
    EXPECT_EQ(follower.step(done), TeskCadWin::dragDropHandlerC::stateOutside);  // the first step only starts
    EXPECT_EQ(follower.step(done), TeskCadWin::dragDropHandlerC::stateInside);
    EXPECT_EQ(follower.step(done), TeskCadWin::dragDropHandlerC::stateInside);
    moveTo(rect.right, rect.bottom);
    POINT at{};
    GetCursorPos(&at);
    if (at.x == rect.right && at.y == rect.bottom) {
        EXPECT_EQ(follower.inside(), 1);
        EXPECT_EQ(follower.step(done), TeskCadWin::dragDropHandlerC::stateInside);
    }
    moveTo(rect.left - 10, rect.top - 10);
    EXPECT_EQ(follower.inside(), 0);
    EXPECT_EQ(follower.step(done), TeskCadWin::dragDropHandlerC::stateOutside);
    DestroyWindow(window);
}

// ---------------------------------------------------------------------------
// Real drags under the X server against the CAD stand-in.

namespace {

class CadViewDrags : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        app = sestandin::makeObject<sestandin::seApplicationC>();
        dir = testsupport::scratchDir(L"dragdrop");
        IDispatch* docs = nullptr;
        // An assembly to drop on.
        docs = documents();
        ASSERT_TRUE(docs);
        addDocument(docs, L"SolidEdge.AssemblyDocument");
        docs->Release();
        ASSERT_TRUE(app->activeDocument() && app->activeDocument()->window());
        view = app->activeDocument()->window()->viewWindow();
        ASSERT_TRUE(IsWindowVisible(view));
        // The drags aim at the middle of the view's visible part.
        top = GetAncestor(view, GA_ROOT);
        centre = mousedroptest::showViewForDrops(view);
        ASSERT_EQ(WindowFromPoint(centre), view);
    }
    void TearDown() override {
        app->shutdown();
        app.reset();
        OleUninitialize();
    }
    IDispatch* documents() {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(L"Documents");
        if (FAILED(app->dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return nullptr;
        DISPPARAMS none{};
        VARIANT out;
        VariantInit(&out);
        if (FAILED(app->dispatch()->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr)))
            return nullptr;
        return V_VT(&out) == VT_DISPATCH ? V_DISPATCH(&out) : nullptr;
    }
    static void addDocument(IDispatch* docs, const wchar_t* progId) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(L"Add");
        ASSERT_EQ(docs->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        VARIANT arg;
        VariantInit(&arg);
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = SysAllocString(progId);
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(docs->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &out, nullptr, nullptr), S_OK);
        VariantClear(&out);
        VariantClear(&arg);
    }

    sestandin::seComPtrT<sestandin::seApplicationC> app;
    std::wstring dir;
    HWND view = nullptr;
    HWND top = nullptr;
    POINT centre{};
};

// Drags the data onto the point from another thread, dropping after a few
// polls, while this thread keeps its targets answering.
struct dataDragS {
    IDataObject* data;
    POINT at;
    HRESULT result = E_FAIL;
    DWORD effect = 0;

    class autoSourceC : public IDropSource {
    public:
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
            *out = this;
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
            if (escape || ++rounds > 100) return DRAGDROP_S_CANCEL;
            return rounds < 5 ? S_OK : DRAGDROP_S_DROP;
        }
        HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
        int rounds = 0;
    };

    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<dataDragS*>(p);
        OleInitialize(nullptr);
        sestandin::pointerTurnC turn;
        SetCursorPos(self->at.x, self->at.y);
        autoSourceC source;
        self->result = DoDragDrop(self->data, &source, DROPEFFECT_COPY, &self->effect);
        OleUninitialize();
        return 0;
    }

    void runFromAnotherThread() {
        HANDLE thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
        ASSERT_TRUE(thread);
        DWORD start = GetTickCount();
        for (;;) {
            DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) break;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (GetTickCount() - start > 15000) break;  // the drag's own limit ends it first
        }
        CloseHandle(thread);
    }
};

}  // namespace

TEST_F(CadViewDrags, DraggingAFileOutDropsItsNameOnTheViewAndReturnsTheCopyResult) {
    std::wstring file = dir + L"\\dragged bolt.par";
    // The pointer is shared with every program on the display: a drag that
    // another program's pointer moves spoiled is made again, twice at most.
    int result = -1;
    bool cancelled = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        size_t before = app->drops().size();
        cancelled = mousedroptest::dragWithTheMouse(
            view, [&] { result = TeskCadWin::drag_file_out(mzComStringC(testsupport::narrow(file).c_str())); });
        if (result == 1 && app->drops().size() == before + 1) break;
    }
    EXPECT_FALSE(cancelled) << "the pressed button did not end the drag";
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(app->drops().empty());
    EXPECT_EQ(app->drops().back().files, std::vector<std::wstring>{file});
}

TEST_F(CadViewDrags, TheHandlerTakesItsFormatAndLeavesFileDropsToTheView) {
    testHandlerC handler(view);
    ASSERT_TRUE(handler.registerFormatHandler(mzComStringC("TESK_EXPORT")));
    ASSERT_TRUE(handler.enable());

    // A file list still reaches the view's own target.
    std::wstring file = dir + L"\\dropped nut.par";
    auto dragFile = [&] {
        auto* files = new DataObject();
        IDataObject* object = nullptr;
        files->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object));
        files->set_hglobal(TeskCadWin::makeFileListBlock(mzComStringC(testsupport::narrow(file).c_str())));
        dataDragS drag{object, centre};
        drag.runFromAnotherThread();
        object->Release();
        return drag;
    };
    // Another program's window over the view's centre spoils a drop: the
    // drag is made again, twice at most.
    dataDragS fileDrag = dragFile();
    for (int attempt = 1; attempt < 3 && fileDrag.effect != DWORD(DROPEFFECT_COPY) && app->drops().empty(); ++attempt)
        fileDrag = dragFile();
    EXPECT_EQ(fileDrag.result, DRAGDROP_S_DROP);
    EXPECT_EQ(fileDrag.effect, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(app->drops().size(), 1u);
    EXPECT_EQ(app->drops()[0].files, std::vector<std::wstring>{file});
    EXPECT_TRUE(handler.drops.empty());

    // The private format reaches the handler.
    auto* data = new offeredDataC({teskExport()}, "part 42");
    dataDragS drag{data, centre};
    drag.runFromAnotherThread();
    EXPECT_EQ(drag.result, DRAGDROP_S_DROP);
    EXPECT_EQ(drag.effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(handler.drops, (linesT{"TESK_EXPORT:part 42"}));
    EXPECT_EQ(app->drops().size(), 1u);
    data->Release();

    // Disabled, the view has its own target again.
    handler.disable();
    EXPECT_EQ(dragFile().result, DRAGDROP_S_DROP);
    EXPECT_EQ(app->drops().size(), 2u);
}
