/*
 * Implements OLE drag and drop for the add-in in both directions. Outgoing, drag_file_out packs
 * one file name into a CF_HDROP block and gives it to a DataObject, while a DropSource decides
 * when to drop; it then runs DoDragDrop and maps the outcome to 0, 1 or 2. Incoming,
 * TeskDropHandlerC owns a reference-counted TeskDropHandlerImplC that takes the place of the
 * window's registered drop target. The implementation keeps the old target, forwards unclaimed
 * drags to it and restores it on disable. Named clipboard formats choose the handler whose bytes
 * reach the owner's onDrop. All COM methods run inside comEntry or tracedEntry, so no exception
 * leaves them and each failure is logged.
 */
#include "TeskCadWinDragDrop.h"

#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>

#include "TeskCadCommLog.h"
#include "comEntryGuard.h"

namespace TeskCadWin {

namespace {

const char* const kDragSource = "TeskCadWin\\TeskCadWinDragDrop";

// A traced operation: a frame with the text, and "Exception in " + text for
// an exception leaving the body (passed on).
template <class F>
decltype(auto) tracedOperation(const char* signature, int line, const char* text, F&& body) {
    // The frame traces the body's whole run; an exception is logged and rethrown, so callers still
    // see it.
    logFrameC frame(kDragSource, signature, line, text, logLevelTrace);
    try {
        return body();
    } catch (...) {
        logExceptionIn(kDragSource, signature, line, text);
        throw;
    }
}

// A COM method: its body runs in the entry guard. An exception that the
// body lets out is recorded as "Exception in " + text and answered with the
// guard's failure.
template <class F>
HRESULT comEntry(const char* signature, int line, const char* text, F&& body) {
    // The recorder only logs "Exception in" with the method's text; the guard itself chooses the
    // HRESULT.
    return comEntryGuardT(body, [&](HRESULT) { logExceptionIn(kDragSource, signature, line, text); });
}

// A traced COM method: tracedOperation's frame and record, in the entry
// guard. tracedOperation records what leaves the body; a failure before the
// body (of the frame itself) is recorded by the guard.
template <class F>
HRESULT tracedEntry(const char* signature, int line, const char* text, F&& body) {
    // Becomes true once the body starts. tracedOperation already logs exceptions from the body, so
    // the recorder logs only failures from before it, and each failure is logged once.
    bool bodyStarted = false;
    return comEntryGuardT(
        [&]() -> HRESULT {
            return tracedOperation(signature, line, text, [&]() -> HRESULT {
                bodyStarted = true;
                return body();
            });
        },
        [&](HRESULT) {
            // An exception from the body is already logged by tracedOperation; logging it here as
            // well would record it twice.
            if (!bodyStarted) logExceptionIn(kDragSource, signature, line, text);
        });
}

void dragRecord(const char* signature, int line, const char* text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, logLevelTrace))
        logChannelWrite(channel, unsigned(logLevelTrace), kDragSource, signature, line, mzComStringC(text));
}

// The flags of the file-list block and of its copies.
constexpr UINT kFileListFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;

// The one format the outgoing data object offers: file names in a global memory block, content
// aspect, lindex -1 for all of the data.
FORMATETC hdropFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

// ---------------------------------------------------------------------------
// The format enumerator.

EnumFORMATETC::EnumFORMATETC() {
    logFrameC frame(kDragSource, "__cdecl TeskCadWin::EnumFORMATETC::EnumFORMATETC(void)", __LINE__,
                    "EnumFORMATETC()", logLevelTrace);
}

void EnumFORMATETC::add(const FORMATETC& format) {
    // Formats are kept by value, so the caller's FORMATETC need not outlive the enumerator.
    tracedOperation("void __cdecl TeskCadWin::EnumFORMATETC::add(const struct tagFORMATETC &)", __LINE__,
                    "add(fmtetc)", [&] { formats_.push_back(format); });
}

void EnumFORMATETC::init(const std::vector<FORMATETC>& formats) {
    tracedOperation("void __cdecl TeskCadWin::EnumFORMATETC::init(const class std::vector<struct tagFORMATETC> &)",
                    __LINE__, "init(ArrFE)", [&] {
                        for (const FORMATETC& f : formats) formats_.push_back(f);
                    });
}

void EnumFORMATETC::init(const std::vector<FORMATETC*>& formats) {
    tracedOperation("void __cdecl TeskCadWin::EnumFORMATETC::init(const class std::vector<struct tagFORMATETC *> &)",
                    __LINE__, "init(ArrFE)", [&] {
                        // Null entries are skipped, and every other format is copied by value.
                        for (const FORMATETC* f : formats)
                            if (f) formats_.push_back(*f);
                    });
}

HRESULT STDMETHODCALLTYPE EnumFORMATETC::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    static const char* const signature =
        "long __cdecl TeskCadWin::EnumFORMATETC::Next(unsigned long,struct tagFORMATETC *,unsigned long *)";
    // Zeroed before the guard, so an early S_FALSE or a thrown exception still leaves a defined
    // count.
    if (fetched) *fetched = 0;
    HRESULT hr = comEntry(signature, __LINE__, "Next( celt,lpFormatEtc, pceltFetched)", [&]() -> HRESULT {
        logFrameC frame(kDragSource, signature, __LINE__, "Next( celt,lpFormatEtc, pceltFetched)", logLevelTrace);
        // COM allows a null fetched count only when exactly one format is requested. That case,
        // and a position already at or past the end, answer S_FALSE with nothing copied.
        if (count == 0 || !formats || position_ < 0 || size_t(position_) >= formats_.size() || (!fetched && count != 1))
            return S_FALSE;
        // Copies until the request is met or the list runs out. With 3 formats, position 1 and
        // count 5, formats 1 and 2 are copied, fetched becomes 2 and the answer is S_FALSE.
        ULONG copied = 0;
        while (copied < count && size_t(position_) < formats_.size()) formats[copied++] = formats_[size_t(position_++)];
        if (fetched) *fetched = copied;
        return copied == count ? S_OK : S_FALSE;
    });
    // A failure reports no formats, even if some were copied before the exception.
    if (FAILED(hr) && fetched) *fetched = 0;
    return hr;
}

HRESULT STDMETHODCALLTYPE EnumFORMATETC::Skip(ULONG count) {
    static const char* const signature = "long __cdecl TeskCadWin::EnumFORMATETC::Skip(unsigned long)";
    return comEntry(signature, __LINE__, "Skip(celt)", [&]() -> HRESULT {
        logFrameC frame(kDragSource, signature, __LINE__, "Skip(celt)", logLevelTrace);
        // With 3 formats at position 0, Skip(2) moves to 2 and answers S_OK. From 2, Skip(1) sums
        // to 3, which is not below 3, so the position stays put and the answer is S_FALSE. The
        // 64-bit sum keeps a huge count from wrapping.
        if (uint64_t(position_) + count < formats_.size()) {
            position_ += int(count);
            return S_OK;
        }
        return S_FALSE;
    });
}

HRESULT STDMETHODCALLTYPE EnumFORMATETC::Reset() {
    static const char* const signature = "long __cdecl TeskCadWin::EnumFORMATETC::Reset(void)";
    return comEntry(signature, __LINE__, "Reset()", [&]() -> HRESULT {
        logFrameC frame(kDragSource, signature, __LINE__, "Reset()", logLevelTrace);
        position_ = 0;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE EnumFORMATETC::Clone(IEnumFORMATETC** out) {
    static const char* const signature = "long __cdecl TeskCadWin::EnumFORMATETC::Clone(struct IEnumFORMATETC **)";
    // No enumerator unless one is handed out, however the body ends.
    if (out) *out = nullptr;
    HRESULT hr = comEntry(signature, __LINE__, "Clone(ppCloneEnumFormatEtc)", [&]() -> HRESULT {
        logFrameC frame(kDragSource, signature, __LINE__, "Clone(ppCloneEnumFormatEtc)", logLevelTrace);
        if (!out) return E_POINTER;
        // Owned here until handed out: init may throw.
        std::unique_ptr<EnumFORMATETC> clone(new (std::nothrow) EnumFORMATETC());
        if (!clone) return E_OUTOFMEMORY;
        clone->init(formats_);
        // The clone starts where this enumerator stands, and its list is a separate copy.
        clone->position_ = position_;
        // release hands ownership over to COM reference counting; the interface leaves through
        // out.
        return clone.release()->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
    });
    // Whatever was handed out before a failure is released, so out is null on every failing
    // answer.
    if (FAILED(hr) && out && *out) {
        (*out)->Release();
        *out = nullptr;
    }
    return hr;
}

// ---------------------------------------------------------------------------
// The data object.

DataObject::~DataObject() {
    // The object owns the block given to set_hglobal and frees it together with itself.
    if (block_) GlobalFree(block_);
}

void DataObject::set_hglobal(void* hglobal) {
    tracedOperation("void __cdecl TeskCadWin::DataObject::set_hglobal(void *)", __LINE__, "set_hglobal(hglobal)", [&] {
        // Setting the same block again keeps it; a different block frees the old one first, so at
        // most one block is owned.
        if (block_ && block_ != hglobal) GlobalFree(block_);
        block_ = static_cast<HGLOBAL>(hglobal);
    });
}

HRESULT STDMETHODCALLTYPE DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    static const char* const signature =
        "long __cdecl TeskCadWin::DataObject::GetData(struct tagFORMATETC *,struct tagSTGMEDIUM *)";
    return tracedEntry(signature, __LINE__, "GetData(pFormatetc, pmedium)", [&]() -> HRESULT {
        if (!format || !medium) return E_INVALIDARG;
        // Only CF_HDROP in global memory is served. The standard data-object errors let the caller
        // tell a wrong format from a wrong medium.
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        dragRecord(signature, __LINE__, "GetData Valid");
        if (!block_) return E_UNEXPECTED;
        SIZE_T size = GlobalSize(block_);
        // Each request gets a fresh copy, because the receiver owns the medium: with
        // pUnkForRelease null, ReleaseStgMedium frees it with GlobalFree. The original block stays
        // for later requests.
        HGLOBAL copy = GlobalAlloc(kFileListFlags, size);
        if (!copy) return E_OUTOFMEMORY;
        void* to = GlobalLock(copy);
        const void* from = GlobalLock(block_);
        if (to && from) std::memcpy(to, from, size);
        if (from) GlobalUnlock(block_);
        if (to) GlobalUnlock(copy);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE DataObject::QueryGetData(FORMATETC* format) {
    // S_OK for CF_HDROP whatever medium is asked for; any other format, or none, answers
    // E_NOTIMPL.
    return tracedEntry("long __cdecl TeskCadWin::DataObject::QueryGetData(struct tagFORMATETC *)", __LINE__,
                           "QueryGetData(pFormatetc)",
                           [&]() -> HRESULT { return format && format->cfFormat == CF_HDROP ? S_OK : E_NOTIMPL; });
}

HRESULT STDMETHODCALLTYPE DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    // No enumerator unless one is handed out, however the body ends.
    if (out) *out = nullptr;
    return tracedEntry("long __cdecl TeskCadWin::DataObject::EnumFormatEtc(unsigned long,struct IEnumFORMATETC **)",
                           __LINE__, "EnumFormatEtc(dwDirection, ppenumFormatEtc)", [&]() -> HRESULT {
                               if (!out) return E_POINTER;
                               // Only formats for reading are listed; setting data through this
                               // object is not offered.
                               if (direction != DATADIR_GET) return E_NOTIMPL;
                               // Owned here until handed out: init may throw.
                               std::unique_ptr<EnumFORMATETC> list(new EnumFORMATETC());
                               // The enumerator copies the formats, so later changes to this list
                               // do not reach it.
                               list->init(formats);
                               return list.release()->QueryInterface(IID_IEnumFORMATETC,
                                                                     reinterpret_cast<void**>(out));
                           });
}

// ---------------------------------------------------------------------------
// The drop source.

DropSource::DropSource() {
    logFrameC frame(kDragSource, "__cdecl TeskCadWin::DropSource::DropSource(void)", __LINE__, "DropSource()",
                    logLevelTrace);
}

HRESULT STDMETHODCALLTYPE DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    return tracedEntry("long __cdecl TeskCadWin::DropSource::QueryContinueDrag(int,unsigned long)", __LINE__,
                           "QueryContinueDrag(bEscapePressed, dwKeyState)", [&]() -> HRESULT {
                               // Escape, or any key of cancelMask_, cancels before anything else
                               // is checked.
                               if (escapePressed || (keyState & cancelMask_)) return DRAGDROP_S_CANCEL;
                               if ((keyState & dropMask_) == dropMask_) {
                                   // The drop is answered only on the second call that finds every
                                   // key of dropMask_ down, and the count is then reset. The first
                                   // such call keeps the drag going.
                                   if (++clicks_ >= 2) {
                                       clicks_ = 0;
                                       return DRAGDROP_S_DROP;
                                   }
                               }
                               return S_OK;
                           });
}

HRESULT STDMETHODCALLTYPE DropSource::GiveFeedback(DWORD) {
    // Leaves the cursor shapes to OLE's defaults.
    return tracedEntry("long __cdecl TeskCadWin::DropSource::GiveFeedback(unsigned long)", __LINE__,
                           "GiveFeedback (dwEffect)", []() -> HRESULT { return DRAGDROP_S_USEDEFAULTCURSORS; });
}

// ---------------------------------------------------------------------------
// The drag.

HGLOBAL makeFileListBlock(const mzComStringC& filename) {
    std::wstring name = filename.toStdWString();
    size_t n = name.size();
    // The DROPFILES header takes 20 bytes, the name 2n+2 with its terminator, and the list's
    // closing terminator 2 more. For "a.txt" (n = 5) that is 20 + 12 + 2 = 34 bytes, exactly 2n +
    // 24.
    HGLOBAL block = GlobalAlloc(kFileListFlags, 2 * n + 24);
    if (!block) return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    auto* header = reinterpret_cast<DROPFILES*>(bytes);
    // pFiles is the offset of the name list, directly behind the 20-byte header.
    header->pFiles = 20;
    header->pt.x = 0;
    header->pt.y = 0;
    header->fNC = FALSE;
    // fWide marks the names as UTF-16, matching the std::wstring copied below.
    header->fWide = TRUE;
    // Zeroing 2n+4 bytes covers the name, its terminator and the double-null end of the list.
    std::memset(bytes + 20, 0, 2 * n + 4);
    // 2n+2 bytes copy the name with its own terminator; the last two zero bytes remain as the end
    // of the list.
    std::memcpy(bytes + 20, name.c_str(), 2 * n + 2);
    GlobalUnlock(block);
    return block;
}

int drag_file_out(const mzComStringC& filename) {
    static const char* const signature = "int __cdecl TeskCadWin::drag_file_out(const class mzComStringC &)";
    return tracedOperation(signature, __LINE__, "drag_file_out(filename)", [&]() -> int {
        HGLOBAL block = makeFileListBlock(filename);
        // Without a block there is nothing to drag, and the answer is 0.
        if (!block) return 0;
        auto* data = new DataObject();
        data->formats.push_back(hdropFormat());
        // From here the data object owns the block and frees it when it is destroyed.
        data->set_hglobal(block);
        auto* source = new DropSource();
        IDropSource* dropSource = nullptr;
        IDataObject* dataObject = nullptr;
        source->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&dropSource));
        data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&dataObject));
        DWORD effect = 0;
        // DoDragDrop runs the whole drag on this thread and returns once it ends; targets are
        // offered copying only.
        HRESULT hr = DoDragDrop(dataObject, dropSource, DROPEFFECT_COPY, &effect);
        dataObject->Release();
        dropSource->Release();
        return dragResult(hr, effect);
    });
}

int dragResult(HRESULT dragAnswer, DWORD effect) {
    // Only a real drop counts. A cancel or an error gives 0, a copy 1, a move 2 and any other
    // effect 0.
    if (dragAnswer != DRAGDROP_S_DROP) return 0;
    if (effect == DROPEFFECT_COPY) return 1;
    if (effect == DROPEFFECT_MOVE) return 2;
    return 0;
}

// ---------------------------------------------------------------------------
// Format handlers.

dropFormatHandlerC::dropFormatHandlerC(const mzComStringC& formatName) : name(formatName) {
    std::wstring wide = formatName.toStdWString();
    // RegisterClipboardFormatW gives the same number for the same name in every process, so a
    // source that names the format by the same text is matched. The medium stays empty until a
    // drop fills it.
    format = {CLIPFORMAT(RegisterClipboardFormatW(wide.c_str())), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = nullptr;
    medium.pUnkForRelease = nullptr;
}

dropFormatHandlerC::~dropFormatHandlerC() { releaseMedium(); }

void dropFormatHandlerC::releaseMedium() {
    // Only a medium that dropNow locked is unlocked and freed. With pUnkForRelease set, the data's
    // source frees it through that Release; otherwise the global block is freed here.
    if (locked) {
        GlobalUnlock(medium.hGlobal);
        if (medium.pUnkForRelease)
            medium.pUnkForRelease->Release();
        else
            GlobalFree(medium.hGlobal);
    }
    // Reset in every case, so the handler is ready for the next drop.
    locked = false;
    lockedData = nullptr;
    medium.hGlobal = nullptr;
    medium.pUnkForRelease = nullptr;
}

// ---------------------------------------------------------------------------
// The drop target.

TeskDropHandlerImplC::TeskDropHandlerImplC(TeskDropHandlerC* owner, HWND window) : owner_(owner), window_(window) {}

TeskDropHandlerImplC::~TeskDropHandlerImplC() {
    // Disabling first puts the window's earlier target back before the reference to it is dropped.
    disable();
    if (previous_) previous_->Release();
    // The format handlers are owned here and are deleted with the drop target.
    for (dropFormatHandlerC* handler : handlers_) delete handler;
}

HRESULT STDMETHODCALLTYPE TeskDropHandlerImplC::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IDropTarget) || IsEqualIID(iid, IID_IUnknown)) {
        AddRef();
        *out = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TeskDropHandlerImplC::AddRef() { return ULONG(InterlockedIncrement(&count_)); }

ULONG STDMETHODCALLTYPE TeskDropHandlerImplC::Release() {
    LONG n = InterlockedDecrement(&count_);
    // The last Release deletes the object, so references still held through RegisterDragDrop can
    // keep it alive after its owner is gone.
    if (n == 0) delete this;
    return ULONG(n);
}

// A drag whose entry fails is no drag of the handler: no effect, nothing
// current.
HRESULT STDMETHODCALLTYPE TeskDropHandlerImplC::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                         DWORD* effect) {
    static const char* const signature =
        "long __cdecl TeskCadWin::TeskDropHandlerImplC::DragEnter(struct IDataObject *,unsigned long,struct "
        "_POINTL,unsigned long *)";
    // Cleared before the search, so an unmatched or failed entry never leaves an earlier drag's
    // handler current.
    current_ = nullptr;
    HRESULT hr = comEntry(signature, __LINE__, "DragEnter(pDataObj, grfKeyState, pt, pdwEffect)", [&]() -> HRESULT {
        if (owner_ && data) {
            for (dropFormatHandlerC* handler : handlers_) {
                // Handlers are tried in registration order. The first format the data offers wins,
                // and the drag is claimed for copying.
                if (data->QueryGetData(&handler->format) == S_OK) {
                    if (effect) *effect = DROPEFFECT_COPY;
                    current_ = handler;
                    return S_OK;
                }
            }
        }
        // Drags no handler claims, and every drag once owner_ is null, go to the window's earlier
        // target with the same arguments.
        if (previous_) return previous_->DragEnter(data, keyState, point, effect);
        if (effect) *effect = DROPEFFECT_NONE;
        return S_FALSE;
    });
    if (FAILED(hr)) {
        current_ = nullptr;
        if (effect) *effect = DROPEFFECT_NONE;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE TeskDropHandlerImplC::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    static const char* const signature =
        "long __cdecl TeskCadWin::TeskDropHandlerImplC::DragOver(unsigned long,struct _POINTL,unsigned long *)";
    HRESULT hr = comEntry(signature, __LINE__, "DragOver(grfKeyState, pt, pdwEffect)", [&]() -> HRESULT {
        // A claimed drag keeps offering copy on every move without asking the data again.
        if (current_ && owner_) {
            if (effect) *effect = DROPEFFECT_COPY;
            return S_OK;
        }
        if (previous_) return previous_->DragOver(keyState, point, effect);
        if (effect) *effect = DROPEFFECT_NONE;
        return S_FALSE;
    });
    if (FAILED(hr) && effect) *effect = DROPEFFECT_NONE;
    return hr;
}

HRESULT STDMETHODCALLTYPE TeskDropHandlerImplC::DragLeave() {
    static const char* const signature = "long __cdecl TeskCadWin::TeskDropHandlerImplC::DragLeave(void)";
    return comEntry(signature, __LINE__, "DragLeave()", [&]() -> HRESULT {
        // Leaving a claimed drag only forgets the handler; the earlier target hears of leaving
        // only when this object did not claim the drag.
        if (current_) {
            current_ = nullptr;
            return S_OK;
        }
        if (previous_) return previous_->DragLeave();
        return S_FALSE;
    });
}

HRESULT STDMETHODCALLTYPE TeskDropHandlerImplC::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    static const char* const signature =
        "long __cdecl TeskCadWin::TeskDropHandlerImplC::Drop(struct IDataObject *,unsigned long,struct _POINTL,unsigned "
        "long *)";
    HRESULT hr = comEntry(signature, __LINE__, "Drop(pDataObj, grfKeyState, pt, pdwEffect)",
                          [&]() -> HRESULT { return dropNow(data, keyState, point, effect); });
    // A drop that fails, here or in the window's own target, is no drop:
    // no effect, and the drag is over.
    if (FAILED(hr)) {
        current_ = nullptr;
        if (effect) *effect = DROPEFFECT_NONE;
    }
    return hr;
}

HRESULT TeskDropHandlerImplC::dropNow(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    // Unclaimed drops go to the earlier target, and current_ is cleared first because the drag
    // ends here in any case.
    if (!current_ || !owner_) {
        current_ = nullptr;
        if (previous_) return previous_->Drop(data, keyState, point, effect);
        if (effect) *effect = DROPEFFECT_NONE;
        return S_FALSE;
    }
    dropFormatHandlerC* handler = current_;
    mzComStringC name = handler->name;
    void* bytes = nullptr;
    // A medium still locked from before is reused. Otherwise the data is fetched in the handler's
    // format and locked until releaseMedium. bytes stays null when nothing can be fetched, and
    // onDrop still receives it.
    if (handler->locked) {
        bytes = handler->lockedData;
    } else if (data && data->GetData(&handler->format, &handler->medium) == S_OK && handler->medium.hGlobal) {
        handler->lockedData = GlobalLock(handler->medium.hGlobal);
        handler->locked = true;
        bytes = handler->lockedData;
    }
    bool handled = false;
    try {
        // The owner decides whether the drop counts; its answer selects copy with S_OK, or no
        // effect with S_FALSE.
        handled = owner_->onDrop(name, bytes);
    } catch (...) {
        // The medium is released and the drag ended before the exception moves on to the entry
        // guard, so a throwing onDrop leaves nothing locked.
        handler->releaseMedium();
        current_ = nullptr;
        if (effect) *effect = DROPEFFECT_NONE;
        throw;
    }
    handler->releaseMedium();
    current_ = nullptr;
    if (effect) *effect = handled ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return handled ? S_OK : S_FALSE;
}

void TeskDropHandlerImplC::enable() {
    if (registered_) return;
    IDropTarget* found = nullptr;
    // The window's present target is looked up as the window property named by this global atom.
    // Without the atom nothing is looked up, and found stays null.
    if (ATOM atom = GlobalFindAtomW(L"OleDropTargetInterface"))
        found = static_cast<IDropTarget*>(GetPropW(window_, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom))));
    if (found) {
        IDropTarget* kept = nullptr;
        // QueryInterface gives the kept target a reference of its own, which previous_ holds until
        // disable or destruction; an older previous_ is released first.
        if (found->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&kept)) == S_OK && kept) {
            if (previous_) previous_->Release();
            previous_ = kept;
        }
        // Revoked so that RegisterDragDrop below can put this object in its place.
        RevokeDragDrop(window_);
    }
    if (FAILED(RegisterDragDrop(window_, this))) {
        // The window must not lose its own target.
        if (previous_) {
            RegisterDragDrop(window_, previous_);
            previous_->Release();
            previous_ = nullptr;
        }
        return;
    }
    // registered_ guards both enable and disable, so repeated calls do nothing.
    registered_ = true;
}

void TeskDropHandlerImplC::disable() {
    if (!registered_) return;
    // The earlier target is put back only when this object's registration was actually revoked;
    // registered_ is cleared either way.
    if (SUCCEEDED(RevokeDragDrop(window_)) && previous_) {
        RegisterDragDrop(window_, previous_);
        previous_->Release();
        previous_ = nullptr;
    }
    registered_ = false;
}

bool TeskDropHandlerImplC::registerFormat(const mzComStringC& formatName) {
    for (dropFormatHandlerC* handler : handlers_)
        if (handler->name == formatName) return false;
    handlers_.push_back(new dropFormatHandlerC(formatName));
    return true;
}

bool TeskDropHandlerImplC::unregisterFormat(const mzComStringC& formatName) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if ((*it)->name == formatName) {
            dropFormatHandlerC* handler = *it;
            handlers_.erase(it);
            // A drag in progress must not point at the deleted handler, so it loses its claim.
            if (current_ == handler) current_ = nullptr;
            delete handler;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The handler.

TeskDropHandlerC::TeskDropHandlerC(HWND window) {
    logFrameC frame(kDragSource, "__cdecl TeskCadWin::TeskDropHandlerC::TeskDropHandlerC(struct HWND__ *)", __LINE__,
                    "TeskDropHandlerC::ctor", logLevelTrace);
    // The implementation gets a back pointer to this owner, which dropNow uses for onDrop.
    impl_ = new TeskDropHandlerImplC(this, window);
}

TeskDropHandlerC::~TeskDropHandlerC() {
    logFrameC frame(kDragSource, "virtual __cdecl TeskCadWin::TeskDropHandlerC::~TeskDropHandlerC(void)", __LINE__,
                    "TeskDropHandlerC::dtor", logLevelTrace);
    // disable comes first, so the window has its earlier target back before the implementation is
    // released. DragEnter, DragOver and dropNow each check owner_ before using it.
    impl_->disable();
    impl_->detachOwner();
    impl_->Release();
}

bool TeskDropHandlerC::enable() {
    static const char* const signature = "bool __cdecl TeskCadWin::TeskDropHandlerC::enable(void)";
    return logTracedCallT(kDragSource, signature, __LINE__, "enable()", logLevelTrace, [&] {
        // Answers true whether or not registration succeeded; success is recorded only in the
        // implementation's registered_.
        impl_->enable();
        return true;
    });
}

bool TeskDropHandlerC::disable() {
    static const char* const signature = "bool __cdecl TeskCadWin::TeskDropHandlerC::disable(void)";
    return logTracedCallT(kDragSource, signature, __LINE__, "disable()", logLevelTrace, [&] {
        impl_->disable();
        return true;
    });
}

bool TeskDropHandlerC::registerFormatHandler(const mzComStringC& formatName) {
    static const char* const signature =
        "bool __cdecl TeskCadWin::TeskDropHandlerC::registerFormatHandler(const class mzComStringC &)";
    return logTracedCallT(kDragSource, signature, __LINE__, "registerFormatHandler(mFormatName)", logLevelTrace,
                          [&] { return impl_->registerFormat(formatName); });
}

bool TeskDropHandlerC::unregisterFormatHandler(const mzComStringC& formatName) {
    static const char* const signature =
        "bool __cdecl TeskCadWin::TeskDropHandlerC::unregisterFormatHandler(const class mzComStringC &)";
    return logTracedCallT(kDragSource, signature, __LINE__, "unregisterFormatHandler(mFormatName)", logLevelTrace,
                          [&] { return impl_->unregisterFormat(formatName); });
}

// ---------------------------------------------------------------------------
// The pointer follower.

dragDropHandlerC::dragDropHandlerC(HWND window) : window_(window) {
    logFrameC frame(kDragSource, "__cdecl TeskCadWin::dragDropHandlerC::dragDropHandlerC(struct HWND__ *)", __LINE__,
                    "dragDropHandlerC(tWindow)", logLevelTrace);
}

int dragDropHandlerC::inside() {
    return tracedOperation("int __cdecl TeskCadWin::dragDropHandlerC::inside(void)", __LINE__, "inside()", [&] {
        POINT cursor{};
        RECT rect{};
        // If either query fails, the cursor counts as outside.
        if (!GetCursorPos(&cursor) || !GetWindowRect(window_, &rect)) return 0;
        // Edges count as inside, because the rectangle's right and bottom values are included.
        return cursor.y >= rect.top && cursor.y <= rect.bottom && cursor.x >= rect.left && cursor.x <= rect.right ? 1
                                                                                                                 : 0;
    });
}

dragDropHandlerC::stateE dragDropHandlerC::step(bool&) {
    return tracedOperation("enum TeskCadWin::dragDropHandlerC::stateE __cdecl TeskCadWin::dragDropHandlerC::step(bool &)",
                           __LINE__, "step(done)", [&] {
                               // The first step only moves from start to outside, without looking
                               // at the cursor; every later step reports where the cursor is now.
                               if (state_ == stateStart)
                                   state_ = stateOutside;
                               else
                                   state_ = inside() ? stateInside : stateOutside;
                               return state_;
                           });
}

}  // namespace TeskCadWin
