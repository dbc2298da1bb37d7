// Hosting of ActiveX controls in dialogs, for a toolchain whose COM class
// library does not ship it. A dialog template may name a control by its
// class id text ("{...}") as the item's class; the dialog is then made from
// a copy of the template in which such an item is a host window of the
// class AtlAxHostWindowClass() with the class id as its text. The host window
// creates the control by class id, gives it its persisted state when the
// dialog's init data reach it (message WM_AX_LOADFROMSTREAM, data: a 32-bit
// length and the stream's bytes), else starts it empty, activates it in
// place within its client area and keeps it at the size of that area.
//
// CAxDialogImpl<T> makes such a dialog, modeless, from the template T::IDD
// of the module that holds T's code, and passes its messages to
// T::ProcessWindowMessage.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <new>
#include <vector>

namespace ATL {

// The dialog-init message that carries a control's persisted state.
inline constexpr UINT WM_AX_LOADFROMSTREAM = 0x0376;
// The host's own message: start the control empty when no state reached
// it, and activate it.
inline constexpr UINT WM_AX_ACTIVATE = WM_APP + 0x376;
// The resource type of dialog-init data.
inline constexpr WORD RT_AX_DLGINIT = 240;

inline const wchar_t* AtlAxHostWindowClass() { return L"VelarixAxHost"; }

// The module holding the code that calls this (the library or program that
// was built with this header).
inline HINSTANCE AtlCodeModule() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}

// The site of one hosted control: its host window and the control.
class CAxHostSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit CAxHostSite(HWND host) : host_(host) {}

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
            *out = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
            *out = static_cast<IOleInPlaceSite*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(InterlockedIncrement(&count_)); }
    STDMETHOD_(ULONG, Release)() override {
        LONG left = InterlockedDecrement(&count_);
        if (left == 0) delete this;
        return ULONG(left);
    }
    // IOleClientSite
    STDMETHOD(SaveObject)() override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetContainer)(IOleContainer** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD(ShowObject)() override { return S_OK; }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }
    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override {
        if (!window) return E_POINTER;
        *window = host_;
        return S_OK;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnInPlaceActivate)() override {
        active_ = true;
        return S_OK;
    }
    STDMETHOD(OnUIActivate)() override { return S_OK; }
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        if (frame) *frame = nullptr;
        if (document) *document = nullptr;
        if (position) GetClientRect(host_, position);
        if (clip) GetClientRect(host_, clip);
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = GetParent(host_);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
    STDMETHOD(OnUIDeactivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnInPlaceDeactivate)() override {
        active_ = false;
        return S_OK;
    }
    STDMETHOD(DiscardUndoState)() override { return S_OK; }
    STDMETHOD(DeactivateAndUndo)() override { return S_OK; }
    STDMETHOD(OnPosRectChange)(LPCRECT) override { return S_OK; }

    HWND host_;
    IUnknown* control = nullptr;
    bool stateLoaded = false;
    bool active_ = false;

private:
    LONG count_ = 1;
};

inline CAxHostSite* AtlAxSiteOf(HWND host) {
    return reinterpret_cast<CAxHostSite*>(GetWindowLongPtrW(host, GWLP_USERDATA));
}

// The control of a host window, with a reference for the caller.
inline HRESULT AtlAxGetControl(HWND host, IUnknown** control) {
    if (!control) return E_POINTER;
    *control = nullptr;
    CAxHostSite* site = host ? AtlAxSiteOf(host) : nullptr;
    if (!site || !site->control) return E_FAIL;
    site->control->AddRef();
    *control = site->control;
    return S_OK;
}

namespace axdetail {

inline void activate(CAxHostSite* site) {
    if (!site->control || site->active_) return;
    IOleObject* object = nullptr;
    if (FAILED(site->control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) return;
    if (!site->stateLoaded) {
        IPersistStreamInit* persist = nullptr;
        if (SUCCEEDED(site->control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
            persist->InitNew();
            persist->Release();
        }
        site->stateLoaded = true;
    }
    object->SetClientSite(site);
    RECT area;
    GetClientRect(site->host_, &area);
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, site->host_, &area);
    object->Release();
}

inline void loadState(CAxHostSite* site, const BYTE* data, size_t size) {
    if (!site->control || !data || size < sizeof(DWORD)) return;
    DWORD length = 0;
    std::memcpy(&length, data, sizeof length);
    if (length > size - sizeof(DWORD)) return;
    IStream* stream = nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length ? length : 1);
    if (!memory) return;
    if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, data + sizeof(DWORD), length);
        GlobalUnlock(memory);
    }
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return;
    }
    ULARGE_INTEGER end;
    end.QuadPart = length;
    stream->SetSize(end);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(site->control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        if (SUCCEEDED(persist->Load(stream))) site->stateLoaded = true;
        persist->Release();
    }
    stream->Release();
}

inline void close(CAxHostSite* site) {
    if (!site->control) return;
    IOleObject* object = nullptr;
    if (SUCCEEDED(site->control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
    }
    site->control->Release();
    site->control = nullptr;
}

inline LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CAxHostSite* site = AtlAxSiteOf(window);
    switch (message) {
    case WM_CREATE: {
        site = new (std::nothrow) CAxHostSite(window);
        if (!site) return -1;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(site));
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        CLSID classId;
        if (FAILED(CLSIDFromString(text, &classId)) ||
            FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&site->control))))
            site->control = nullptr;
        return 0;
    }
    case WM_AX_LOADFROMSTREAM:
        if (site) {
            loadState(site, reinterpret_cast<const BYTE*>(lParam), size_t(wParam));
            activate(site);
        }
        return 0;
    case WM_AX_ACTIVATE:
        if (site) activate(site);
        return 0;
    case WM_SIZE:
        if (site && site->control) {
            IOleInPlaceObject* inPlace = nullptr;
            if (SUCCEEDED(site->control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
                RECT area;
                GetClientRect(window, &area);
                inPlace->SetObjectRects(&area, &area);
                inPlace->Release();
            }
        }
        return 0;
    case WM_DESTROY:
        if (site) close(site);
        return 0;
    case WM_NCDESTROY:
        if (site) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            site->host_ = nullptr;
            site->Release();
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the host window class in the module (once; later calls find it).
inline bool registerHost(HINSTANCE module) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(module, AtlAxHostWindowClass(), &existing)) return true;
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = hostProc;
    cls.hInstance = module;
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.lpszClassName = AtlAxHostWindowClass();
    return RegisterClassExW(&cls) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Reads a name-or-ordinal field of a dialog template, appending it to out
// (when given); the position after it.
inline const WORD* copyNameOrOrdinal(const WORD* p, std::vector<WORD>* out) {
    if (*p == 0x0000) {
        if (out) out->push_back(0);
        return p + 1;
    }
    if (*p == 0xFFFF) {
        if (out) out->insert(out->end(), p, p + 2);
        return p + 2;
    }
    const WORD* start = p;
    while (*p) ++p;
    if (out) out->insert(out->end(), start, p + 1);
    return p + 1;
}

inline void appendText(std::vector<WORD>& out, const wchar_t* text) {
    for (; *text; ++text) out.push_back(WORD(*text));
    out.push_back(0);
}

inline void alignToDword(std::vector<WORD>& out) {
    if (out.size() % 2) out.push_back(0);
}

inline const WORD* alignToDword(const WORD* p, const WORD* base) {
    return ((p - base) % 2) ? p + 1 : p;
}

// A copy of an extended dialog template in which every item whose class is
// a class id text becomes a host window with that text; empty when the
// template is not an extended one.
inline std::vector<WORD> hostTemplate(const void* resource, size_t size) {
    const WORD* base = static_cast<const WORD*>(resource);
    std::vector<WORD> out;
    if (size < 26 || base[0] != 1 || base[1] != 0xFFFF) return out;
    const DWORD style = *reinterpret_cast<const DWORD*>(base + 6);
    const WORD items = base[8];
    const WORD* p = base + 13;  // after the fixed header of 26 bytes
    p = copyNameOrOrdinal(p, nullptr);  // menu
    p = copyNameOrOrdinal(p, nullptr);  // class
    p = copyNameOrOrdinal(p, nullptr);  // title
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        p += 3;  // point size, weight, italic and character set
        p = copyNameOrOrdinal(p, nullptr);
    }
    out.assign(base, p);
    for (WORD i = 0; i < items; ++i) {
        p = alignToDword(p, base);
        alignToDword(out);
        out.insert(out.end(), p, p + 12);  // help id, styles, position, size, id
        p += 12;
        const bool byClassId = p[0] == L'{';
        if (byClassId) {
            std::vector<WORD> classId;
            p = copyNameOrOrdinal(p, &classId);
            p = copyNameOrOrdinal(p, nullptr);
            appendText(out, AtlAxHostWindowClass());
            out.insert(out.end(), classId.begin(), classId.end());
        } else {
            p = copyNameOrOrdinal(p, &out);
            p = copyNameOrOrdinal(p, &out);
        }
        const WORD extra = *p;
        out.push_back(extra);
        ++p;
        const WORD* extraWords = p;
        p += (extra + 1) / 2;
        out.insert(out.end(), extraWords, p);
    }
    return out;
}

}  // namespace axdetail

// A modeless dialog over the template T::IDD that can host ActiveX
// controls. Its owner destroys the window before the object: by the time
// this destructor runs the derived class's part is gone, so it first takes
// itself from the window (the messages of the window's destruction then go
// to the default handling) and only then destroys a window still there.
template <class T>
class CAxDialogImpl {
public:
    CAxDialogImpl() = default;
    CAxDialogImpl(const CAxDialogImpl&) = delete;
    CAxDialogImpl& operator=(const CAxDialogImpl&) = delete;
    virtual ~CAxDialogImpl() {
        if (!m_hWnd) return;
        HWND window = m_hWnd;
        m_hWnd = nullptr;
        SetWindowLongPtrW(window, DWLP_USER, 0);
        ::DestroyWindow(window);
    }

    // Creates the dialog window as a child of parent; null on failure.
    HWND Create(HWND parent, LPARAM initParam = 0) {
        HINSTANCE module = AtlCodeModule();
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(T::IDD), reinterpret_cast<LPCWSTR>(RT_DIALOG));
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* resource = loaded ? LockResource(loaded) : nullptr;
        if (!resource || !axdetail::registerHost(module)) return nullptr;
        std::vector<WORD> copy = axdetail::hostTemplate(resource, SizeofResource(module, found));
        if (copy.empty()) return nullptr;
        initParam_ = initParam;
        return CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), parent, startProc,
                                          reinterpret_cast<LPARAM>(this));
    }

    BOOL DestroyWindow() {
        if (!m_hWnd) return FALSE;
        return ::DestroyWindow(m_hWnd);
    }
    BOOL EndDialog(int result) { return ::EndDialog(m_hWnd, result); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    operator HWND() const { return m_hWnd; }

    // Sends each entry of the dialog-init data of the resource to its
    // control; then every hosted control that got no state starts empty and
    // is activated.
    bool applyDialogInit(UINT resourceId) {
        HINSTANCE module = AtlCodeModule();
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(RT_AX_DLGINIT));
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const BYTE* p = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
        const BYTE* end = p ? p + SizeofResource(module, found) : nullptr;
        bool applied = p != nullptr;
        while (p && p + 2 <= end) {
            WORD id = 0, message = 0;
            DWORD length = 0;
            std::memcpy(&id, p, 2);
            if (id == 0 || p + 8 > end) break;
            std::memcpy(&message, p + 2, 2);
            std::memcpy(&length, p + 4, 4);
            p += 8;
            if (length > size_t(end - p)) {
                applied = false;
                break;
            }
            SendDlgItemMessageW(m_hWnd, id, message, WPARAM(length), reinterpret_cast<LPARAM>(p));
            p += length;
        }
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (lstrcmpiW(name, AtlAxHostWindowClass()) == 0) SendMessageW(child, WM_AX_ACTIVATE, 0, 0);
        }
        return applied;
    }

    // The derived class's message handling: TRUE when handled, with the
    // message's result.
    virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

    HWND m_hWnd = nullptr;

protected:
    LPARAM initParam_ = 0;

private:
    // The object is taken from the window, where it stands from
    // WM_INITDIALOG until WM_NCDESTROY or the object's destruction; without
    // it a message gets the default handling.
    static INT_PTR CALLBACK startProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        CAxDialogImpl* self = nullptr;
        if (message == WM_INITDIALOG) {
            self = reinterpret_cast<CAxDialogImpl*>(lParam);
            self->m_hWnd = window;
            SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(self));
            lParam = self->initParam_;
        } else {
            self = reinterpret_cast<CAxDialogImpl*>(GetWindowLongPtrW(window, DWLP_USER));
        }
        if (!self) return FALSE;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(window, message, wParam, lParam, result);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, DWLP_USER, 0);
            self->m_hWnd = nullptr;
        }
        if (!handled) return FALSE;
        if (message == WM_INITDIALOG) return INT_PTR(result);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, LONG_PTR(result));
        return TRUE;
    }
};

}  // namespace ATL
