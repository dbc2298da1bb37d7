// OLE drag and drop inside the CAD system's process.
//
// Dragging out: drag_file_out offers one file as a CF_HDROP file list to
// whatever window is under the mouse and blocks until the drag ends. The
// drag follows the mouse while no button is held; pressing the left button
// drops (at the second poll that finds it down), the right button or Escape
// cancels. The result is 1 for a drop accepted with DROPEFFECT_COPY, 2 for
// DROPEFFECT_MOVE, 0 otherwise.
//
// Dropping in: a TeskDropHandlerC derivative becomes the drop target of a
// window that already has one, answers drags offering one of its registered
// clipboard formats through onDrop, and hands every other drag on to the
// window's previous target:
//
//   class exportDropC : public TeskCadWin::TeskDropHandlerC {
//   public:
//       using TeskDropHandlerC::TeskDropHandlerC;
//       bool onDrop(const mzComStringC& format, void* data) override { ...; return true; }
//   };
//   exportDropC handler(window);
//   handler.registerFormatHandler(mzComStringC("TESK_EXPORT"));
//   handler.enable();            // until disable() or the handler's end
#pragma once

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "mzComString.h"

namespace TeskCadWin {

// ---------------------------------------------------------------------------
// Dragging a file out.

int drag_file_out(const mzComStringC& filename);
// The result of drag_file_out for what DoDragDrop answered: 1 for a drop
// with DROPEFFECT_COPY, 2 with DROPEFFECT_MOVE, 0 otherwise.
int dragResult(HRESULT dragAnswer, DWORD effect);

// A reference-counted COM object on the single-threaded model: the count
// starts at 0, the first QueryInterface makes it 1, the object deletes itself
// when it returns to 0. It answers IUnknown and its one interface.
template <class I>
class singleComObjectT : public I {
public:
    virtual ~singleComObjectT() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(I))) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --count_;
        if (n == 0) delete this;
        return n;
    }

private:
    ULONG count_ = 0;
};

// The formats a data object offers.
class EnumFORMATETC : public singleComObjectT<IEnumFORMATETC> {
public:
    EnumFORMATETC();

    void add(const FORMATETC& format);
    void init(const std::vector<FORMATETC>& formats);
    void init(const std::vector<FORMATETC*>& formats);

    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    std::vector<FORMATETC> formats_;
    int position_ = 0;
};

// The dragged file list. It owns the block handed to set_hglobal and frees
// it when it goes; GetData hands out copies.
class DataObject : public singleComObjectT<IDataObject> {
public:
    ~DataObject() override;

    void set_hglobal(void* hglobal);
    // The offered formats, as EnumFormatEtc lists them.
    std::vector<FORMATETC> formats;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    HGLOBAL block_ = nullptr;
};

// Decides when the drag ends: Escape or the right button cancels, the second
// poll with the left button down drops.
class DropSource : public singleComObjectT<IDropSource> {
public:
    DropSource();

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    int clicks_ = 0;
    DWORD cancelMask_ = MK_RBUTTON;
    DWORD dropMask_ = MK_LBUTTON;
};

// The file-list block of one file name: DROPFILES (pFiles 20, point 0/0,
// fNC 0, fWide 1), the UTF-16 name, its terminator and the list's.
HGLOBAL makeFileListBlock(const mzComStringC& filename);

// ---------------------------------------------------------------------------
// Dropping in.

class TeskDropHandlerC;

// One accepted clipboard format.
class dropFormatHandlerC {
public:
    explicit dropFormatHandlerC(const mzComStringC& formatName);
    ~dropFormatHandlerC();
    dropFormatHandlerC(const dropFormatHandlerC&) = delete;
    dropFormatHandlerC& operator=(const dropFormatHandlerC&) = delete;

    // Unlocks and releases a held medium.
    void releaseMedium();

    mzComStringC name;
    bool locked = false;
    void* lockedData = nullptr;
    FORMATETC format;
    STGMEDIUM medium;
};

// The drop target a handler registers for its window.
class TeskDropHandlerImplC : public IDropTarget {
public:
    TeskDropHandlerImplC(TeskDropHandlerC* owner, HWND window);
    virtual ~TeskDropHandlerImplC();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    void enable();
    void disable();
    bool registerFormat(const mzComStringC& formatName);
    bool unregisterFormat(const mzComStringC& formatName);
    // The owner goes: from now on every drag goes to the previous target.
    void detachOwner() { owner_ = nullptr; }
    bool isRegistered() const { return registered_; }
    IDropTarget* previousTarget() const { return previous_; }

private:
    // The body of Drop, which runs it in the COM entry guard.
    HRESULT dropNow(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);

    TeskDropHandlerC* owner_;
    volatile LONG count_ = 1;
    HWND window_;
    IDropTarget* previous_ = nullptr;
    bool registered_ = false;
    std::vector<dropFormatHandlerC*> handlers_;
    dropFormatHandlerC* current_ = nullptr;
};

class TeskDropHandlerC {
public:
    explicit TeskDropHandlerC(HWND window);
    // Disables, then lets go of the drop target (which OLE may still hold).
    virtual ~TeskDropHandlerC();
    TeskDropHandlerC(const TeskDropHandlerC&) = delete;
    TeskDropHandlerC& operator=(const TeskDropHandlerC&) = delete;

    // The data of a drop in one of the registered formats: the locked memory
    // of the dropped block, or null when it cannot be obtained. True when
    // handled.
    virtual bool onDrop(const mzComStringC& formatName, void* data) = 0;

    // Becomes the window's drop target, keeping the previous one. When OLE
    // refuses the registration, the previous target is registered again and
    // the handler stays disabled. True.
    bool enable();
    // Gives the window back to its previous target. True.
    bool disable();
    // False when a format of that name (case-sensitive) is already there.
    bool registerFormatHandler(const mzComStringC& formatName);
    // False when there is none of that name.
    bool unregisterFormatHandler(const mzComStringC& formatName);

    // The drop target object (no reference added).
    IDropTarget* dropTarget() const { return impl_; }

private:
    TeskDropHandlerImplC* impl_;
};

// Follows whether the mouse pointer is inside a window, one poll at a time.
class dragDropHandlerC {
public:
    // 0 start, 1 outside the window, 2 inside it.
    enum stateE { stateStart = 0, stateOutside = 1, stateInside = 2 };

    explicit dragDropHandlerC(HWND window);
    // 1 when the cursor is in the window's rectangle, edges included.
    int inside();
    // The next state (the argument is not used).
    stateE step(bool& done);

private:
    stateE state_ = stateStart;
    HWND window_;
};

// Every COM method here that runs a body of its own (GetData, QueryGetData,
// EnumFormatEtc, QueryContinueDrag, GiveFeedback, Next, Skip, Reset, Clone,
// DragEnter, DragOver, DragLeave, Drop) runs in the COM entry guard
// (comEntryGuard.h): whatever its body throws, it answers a failing HRESULT,
// records "Exception in " + its trace text, and writes its out arguments on
// every way out (no effect, nothing fetched, no enumerator).

}  // namespace TeskCadWin
