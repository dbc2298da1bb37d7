/*
 * Runs OLE file drag and drop both ways. One side is a drop target for a document window's view:
 * it reads CF_HDROP file lists, journals each drop and hands the names to the application. The
 * other side is a scripted drag that builds a CF_HDROP data object and drops it at a window's
 * centre. dragFilesOnto starts a thread that initialises OLE and calls dragFilesOntoHere, while
 * the caller keeps dispatching messages so that a target on its own thread can answer.
 * dragFilesOntoHere takes a pointerTurnC turn first, so drags from processes sharing the cursor
 * run one at a time.
 */
#include "seDrop.h"

#include <shellapi.h>
#include <shlobj.h>

#include "seModel.h"
#include "seUnknown.h"

namespace sestandin {

namespace {

// The only format either side uses: a CF_HDROP file list for the whole content (any device, index
// -1), held in global memory.
FORMATETC hdropFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// --- The host's drop target ----------------------------------------------------

class seViewDropTargetC final : public seUnknownT<seViewDropTargetC, IDropTarget, IID_IDropTarget> {
public:
    explicit seViewDropTargetC(seWindowC* window) : window_(window) {}

    // Decides once per drag whether this target accepts: there must be a window and a data object
    // that offers CF_HDROP. The answer is kept in accepting_ for DragOver and Drop.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC f = hdropFormat();
        accepting_ = window_ && data && data->QueryGetData(&f) == S_OK;
        // Copy is the only effect ever reported, and only when the source allows it; a source that
        // offers only move, for example, gets DROPEFFECT_NONE.
        if (effect) *effect = accepting_ ? (*effect & DROPEFFECT_COPY ? DROPEFFECT_COPY : DROPEFFECT_NONE) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        if (effect) *effect = accepting_ ? (*effect & DROPEFFECT_COPY ? DROPEFFECT_COPY : DROPEFFECT_NONE) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        accepting_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // accepting_ is reset before any work, so the next drag starts from a fresh DragEnter
        // answer even when this drop leaves early.
        bool accept = accepting_;
        accepting_ = false;
        std::vector<std::wstring> files;
        if (accept && data) {
            FORMATETC f = hdropFormat();
            STGMEDIUM medium = {};
            if (SUCCEEDED(data->GetData(&f, &medium))) {
                if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
                    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
                    if (drop) {
                        // DragQueryFileW reads the list; a malformed block gives no names.
                        UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
                        // At most 1024 names are read. The length call leaves out the terminator,
                        // so the copy is given len + 1 and ends with its null in the string's
                        // terminator position; a 12-character path leaves name holding exactly 12
                        // characters.
                        for (UINT i = 0; i < n && i < 1024; ++i) {
                            UINT len = DragQueryFileW(drop, i, nullptr, 0);
                            std::wstring name(len, L'\0');
                            DragQueryFileW(drop, i, name.data(), len + 1);
                            files.push_back(name);
                        }
                        // Unlocks only on the path that locked; the medium is released whether or
                        // not the lock succeeded.
                        GlobalUnlock(medium.hGlobal);
                    }
                }
                ReleaseStgMedium(&medium);
            }
        }
        // Each drop is journalled whether it is accepted or not, with one string argument per
        // file; S_FALSE marks a drop that yielded no names.
        seJournalEntryS e;
        e.objectClass = L"Window";
        e.object = window_ ? window_->label() : L"Window (closed)";
        e.member = L"Drop";
        e.dispId = 6;
        e.kind = seCallKindE::vtable;
        for (const auto& file : files) e.args.push_back(seArgS::ofString(file));
        e.result = files.empty() ? S_FALSE : S_OK;
        seJournalC::instance().record(std::move(e));
        // The application hears of the drop only when there are names and the window still has a
        // document with an application; otherwise the source is told nothing was done, though S_OK
        // is still returned.
        if (files.empty() || !window_ || !window_->document() || !window_->document()->application()) {
            if (effect) *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        if (effect) *effect = DROPEFFECT_COPY;
        seDocumentC* doc = window_->document();
        doc->application()->filesDropped(doc, files);
        return S_OK;
    }

    // Reached through detachViewDropTarget; afterwards DragEnter refuses every drag and Drop
    // journals the window as closed.
    void detach() { window_ = nullptr; }

private:
    seWindowC* window_;
    bool accepting_ = false;
};

// --- A dragged file list ---------------------------------------------------------

class seFileDataC final : public seUnknownT<seFileDataC, IDataObject, IID_IDataObject> {
public:
    explicit seFileDataC(const std::vector<std::wstring>& files) : files_(files) {}

    // Builds a new DROPFILES block on each call: the header, each name with its null, then one
    // more null to end the list. The caller owns the block through the medium, since
    // pUnkForRelease is null. Example: names "a" and "bc" give chars = 1 + 2 + 3 = 6, laid out as
    // a\0bc\0\0.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        HRESULT hr = QueryGetData(format);
        if (hr != S_OK) return hr;
        size_t chars = 1;
        for (const auto& f : files_) chars += f.size() + 1;
        // GMEM_ZEROINIT leaves the pt and fNC fields of DROPFILES at zero.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        if (!block) return E_OUTOFMEMORY;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
        for (const auto& f : files_) {
            memcpy(out, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
            out += f.size() + 1;
        }
        *out = L'\0';
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Accepts any request that names CF_HDROP, global memory and the content aspect; ptd and
    // lindex are not checked.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    std::vector<std::wstring> files_;
};

// Lets the drag go on for a few rounds (so that the target under the cursor
// is entered) and then drops.
class seDropSourceC final : public seUnknownT<seDropSourceC, IDropSource, IID_IDropSource> {
public:
    // DoDragDrop calls this between its rounds. Rounds 1 to 3 continue and round 4 asks for the
    // drop, so the target under the cursor sees DragEnter and DragOver before Drop.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        if (escape) return DRAGDROP_S_CANCEL;
        // A drag that never reaches a drop ends after a few seconds.
        if (++rounds_ > 200) return DRAGDROP_S_CANCEL;
        return rounds_ < 4 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int rounds_ = 0;
};

// Shared by dragFilesOnto and its thread; the caller reads result and effect only after the thread
// has ended.
struct dragJobS {
    HWND window;
    std::vector<std::wstring> files;
    HRESULT result = E_FAIL;
    DWORD effect = DROPEFFECT_NONE;
};

DWORD WINAPI dragThread(void* param) {
    auto* job = static_cast<dragJobS*>(param);
    // The drag needs OLE on this new thread; OLE is uninitialised only when this call initialised
    // it.
    HRESULT init = OleInitialize(nullptr);
    job->result = dragFilesOntoHere(job->window, job->files, job->effect);
    if (SUCCEEDED(init)) OleUninitialize();
    return 0;
}

}  // namespace

seComPtrT<IDropTarget> makeViewDropTarget(seWindowC* window) {
    // The new target starts with one reference, which the returned pointer adopts.
    return seComPtrT<IDropTarget>::adopt(new seViewDropTargetC(window));
}

void detachViewDropTarget(IDropTarget* target) {
    // The cast holds only for targets made by makeViewDropTarget.
    if (target) static_cast<seViewDropTargetC*>(target)->detach();
}

// A named mutex in the session's local namespace, shared by every process that uses the name; if
// it cannot be created, the constructor returns at once and the drag goes ahead without waiting.
pointerTurnC::pointerTurnC() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\velarix.mouse_pointer")) {
    if (!mutex_) return;
    // The program whose turn it is may drag over a window of this thread and
    // call its drop target: the thread keeps its messages (and with them the
    // calls of other programs) coming while it waits, or both would wait on
    // each other.
    const DWORD start = GetTickCount();
    // Waits 60 seconds at most in all, and each round waits only for the time left. Example: if a
    // round is woken by messages after 5 s, the next round waits at most 55 s.
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= 60000) break;
        DWORD r = MsgWaitForMultipleObjects(1, &mutex_, FALSE, 60000 - waited, QS_ALLINPUT);
        // An abandoned mutex, whose owner ended while holding it, still passes ownership, so it
        // counts as held.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) {
            held_ = true;
            break;
        }
        // WAIT_OBJECT_0 + 1 means messages have arrived; anything else (a timeout or a failure)
        // ends the wait without the turn.
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        bool quit = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the thread's own loop; the rest of the wait is a plain one.
                PostQuitMessage(int(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (quit) {
            waited = GetTickCount() - start;
            r = waited < 60000 ? WaitForSingleObject(mutex_, 60000 - waited) : WAIT_TIMEOUT;
            held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
            break;
        }
    }
}

pointerTurnC::~pointerTurnC() {
    // Releases only a mutex this turn acquired; the handle is closed in either case.
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

HRESULT dragFilesOntoHere(HWND window, const std::vector<std::wstring>& files, DWORD& effect) {
    effect = DROPEFFECT_NONE;
    // Checked before taking a turn, so a bad call never waits on other programs.
    if (!IsWindow(window) || files.empty()) return E_INVALIDARG;
    // The turn lasts to the end of this function, covering the drag and the restoring of the
    // topmost state.
    pointerTurnC turn;
    RECT rc;
    if (!GetWindowRect(window, &rc)) return HRESULT_FROM_WIN32(GetLastError());
    // The drop lands on the window under the cursor: keep the target's
    // top-level window above every other window for the drag.
    HWND top = GetAncestor(window, GA_ROOT);
    // Only a window that was not already topmost is raised and then lowered again, so a window
    // that was topmost stays topmost.
    bool wasTopmost = top && (GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
    if (top && !wasTopmost) SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Puts the cursor at the centre in screen coordinates: a rect (100,50)-(300,250) puts it at
    // (200,150).
    SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    auto data = seComPtrT<IDataObject>::adopt(new seFileDataC(files));
    auto source = seComPtrT<IDropSource>::adopt(new seDropSourceC());
    // Blocks in OLE's own loop until the drop source drops or cancels; effect receives what the
    // target chose.
    HRESULT hr = DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect);
    if (top && !wasTopmost) SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return hr;
}

HRESULT dragFilesOnto(HWND window, const std::vector<std::wstring>& files, DWORD& effect) {
    // job lives on this stack; the loop below does not leave until the thread has ended, so the
    // thread never outlives it.
    dragJobS job{window, files};
    HANDLE thread = CreateThread(nullptr, 0, dragThread, &job, 0, nullptr);
    if (!thread) return HRESULT_FROM_WIN32(GetLastError());
    // The target lives on this thread: keep its calls coming through until
    // the drag has ended (the drop source ends it after a few seconds at most).
    for (;;) {
        // Wakes every 100 ms or on input to dispatch messages, so that calls to a target on this
        // thread get through during the drag.
        DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(thread);
    effect = job.effect;
    return job.result;
}

}  // namespace sestandin
