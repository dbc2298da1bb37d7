// Test objects of drops into windows: a data object that offers chosen
// clipboard formats with a text block each, and the drop target that OLE
// keeps registered for a window.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "TeskCadWinDragDrop.h"

namespace droptest {

inline FORMATETC formatOf(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL) { return {cf, nullptr, DVASPECT_CONTENT, -1, tymed}; }

inline CLIPFORMAT teskExport() { return CLIPFORMAT(RegisterClipboardFormatW(L"TESK_EXPORT")); }

// A data object offering the given formats with a text block each.
class offeredDataC : public IDataObject {
public:
    explicit offeredDataC(std::vector<CLIPFORMAT> formats, std::string text = "hello")
        : formats_(std::move(formats)), text_(std::move(text)) {}
    virtual ~offeredDataC() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&count_);
        if (n == 0) delete this;
        return ULONG(n);
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        ++getDataCalls;
        if (failGetData || QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text_.size() + 1);
        std::memcpy(GlobalLock(block), text_.c_str(), text_.size() + 1);
        GlobalUnlock(block);
        lastBlock = block;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = releaser;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        for (CLIPFORMAT cf : formats_)
            if (cf == format->cfFormat && (format->tymed & TYMED_HGLOBAL)) return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        auto* list = new TeskCadWin::EnumFORMATETC();
        for (CLIPFORMAT cf : formats_) list->add(formatOf(cf));
        return list->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    bool failGetData = false;
    int getDataCalls = 0;
    HGLOBAL lastBlock = nullptr;
    IUnknown* releaser = nullptr;

private:
    volatile LONG count_ = 1;
    std::vector<CLIPFORMAT> formats_;
    std::string text_;
};

// The window's registered drop target, as OLE keeps it.
inline IDropTarget* registeredTarget(HWND window) {
    return static_cast<IDropTarget*>(GetPropW(window, L"OleDropTargetInterface"));
}

// A drop target a test holds itself: counted, never deleted.
class heldDropTargetC : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count_)); }
private:
    volatile LONG count_ = 1;  // held by the test
};

// The window's own drop target (the one Solid Edge registers for its
// window), which a drop handler keeps and hands every drag that is not its
// own: it answers, fails with E_FAIL and leaves the effect as it was, or
// throws std::bad_alloc to its in-process caller, as chosen.
class windowTargetC : public heldDropTargetC {
public:
    enum class answerE { answer, fail, raise };

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return reply(effect); }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return reply(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return reply(nullptr); }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return reply(effect); }

    answerE answer = answerE::answer;
    int calls = 0;

private:
    HRESULT reply(DWORD* effect) {
        ++calls;
        if (answer == answerE::raise) throw std::bad_alloc();
        if (answer == answerE::fail) return E_FAIL;
        if (effect) *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
};

// A release object for a medium: counts its releases.
class releaseCounterC : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(++releases); }
    int releases = 0;
};

}  // namespace droptest
