// The catalog's view control as a stand-in: an in-process ActiveX control
// of the class {C77B4DAF-3992-47FF-A25E-EBA0557E11FF}. A host gives it a
// site, its persisted state (IPersistStreamInit: a 32-bit version, then the
// extent in HIMETRIC units as two 32-bit numbers; anything after is
// ignored) or none, and activates it in place: it then has a child window
// of the host's window, moved and sized with SetObjectRects.
//
// What the host did can be read by name through IDispatch (property gets):
// "StateLoaded" (bool), "ExtentWidth", "ExtentHeight" (HIMETRIC),
// "Window", "ParentWindow" (window handles as 32-bit numbers),
// "WindowWidth", "WindowHeight" (the client size of its window, 0 without
// one), "Activations" (how often it was activated in place).
//
// DllRegisterServer registers the class under HKEY_CLASSES_ROOT.
#include <windows.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// kClassId and kClassIdText must name the same class. DllGetClassObject and GetClassID compare and
// return the first, and DllRegisterServer writes the second as the registry key.
const CLSID kClassId = {0xC77B4DAF, 0x3992, 0x47FF, {0xA2, 0x5E, 0xEB, 0xA0, 0x55, 0x7E, 0x11, 0xFF}};
const wchar_t* kClassIdText = L"{C77B4DAF-3992-47FF-A25E-EBA0557E11FF}";
const wchar_t* kWindowClass = L"CatalogViewControlWindow";

// Live instances and server locks, read by DllCanUnloadNow; the module may unload only when both
// are zero.
LONG objectsAlive = 0;
LONG serverLocks = 0;
// Set in DllMain. It owns the window class and gives the path that DllRegisterServer records.
HMODULE thisModule = nullptr;

// The window shows only its class background, and every message gets default handling.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The first activation registers the class, and later calls find it and return true, so later
// activations and other instances don't fail on an existing class.
bool registerWindowClass() {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(thisModule, kWindowClass, &existing)) return true;
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = viewProc;
    cls.hInstance = thisModule;
    // COLOR_WINDOW + 1 is the Win32 convention for a system colour used as a background brush.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = kWindowClass;
    return RegisterClassExW(&cls) != 0;
}

// DISPIDs of the readable properties, starting at 1; kProperties maps the names to them.
enum propertyE : DISPID {
    propStateLoaded = 1,
    propExtentWidth,
    propExtentHeight,
    propWindow,
    propParentWindow,
    propWindowWidth,
    propWindowHeight,
    propActivations,
};

struct propertyNameS {
    const wchar_t* name;
    DISPID id;
};
// GetIDsOfNames compares against these names ignoring case.
const propertyNameS kProperties[] = {
    {L"StateLoaded", propStateLoaded}, {L"ExtentWidth", propExtentWidth},   {L"ExtentHeight", propExtentHeight},
    {L"Window", propWindow},           {L"ParentWindow", propParentWindow}, {L"WindowWidth", propWindowWidth},
    {L"WindowHeight", propWindowHeight}, {L"Activations", propActivations},
};

// One control, reference-counted by count_ and counted in objectsAlive while it exists.
// SetClientSite stores site_, Load or SetExtent sets extent_, DoVerb creates window_ as a child of
// the host's window, and InPlaceDeactivate or Close destroys it. Invoke reads all of this back by
// property.
class viewControlC final : public IOleObject, public IOleInPlaceObject, public IPersistStreamInit, public IDispatch {
public:
    viewControlC() { InterlockedIncrement(&objectsAlive); }
    // Destroys any window still present and releases the site, so a host that releases the control
    // without deactivating it leaves no window behind.
    ~viewControlC() {
        destroyWindow();
        if (site_) site_->Release();
        InterlockedDecrement(&objectsAlive);
    }

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown always comes through the IOleObject base, so every interface yields the same
        // identity pointer. IOleWindow comes through IOleInPlaceObject, which derives from it.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject)) *out = static_cast<IOleObject*>(this);
        else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject))
            *out = static_cast<IOleInPlaceObject*>(this);
        else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit))
            *out = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(iid, IID_IDispatch)) *out = static_cast<IDispatch*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(InterlockedIncrement(&count_)); }
    // The last Release deletes the object. count_ starts at 0, and CreateInstance takes the first
    // reference.
    STDMETHOD_(ULONG, Release)() override {
        LONG left = InterlockedDecrement(&count_);
        if (left == 0) delete this;
        return ULONG(left);
    }

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* site) override {
        // AddRef before Release keeps a site alive when the host passes the same one again; null
        // clears the site.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        return S_OK;
    }
    // With no site this gives null and still returns S_OK.
    STDMETHOD(GetClientSite)(IOleClientSite** site) override {
        if (!site) return E_POINTER;
        *site = site_;
        if (site_) site_->AddRef();
        return S_OK;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // The save option is ignored; Close only leaves in-place activation.
    STDMETHOD(Close)(DWORD) override {
        InPlaceDeactivate();
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Only the in-place, show and UI-activate verbs create the window, and a site passed here
    // replaces the stored one. An already active control returns S_OK without moving its window;
    // the host moves it with SetObjectRects.
    STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT area) override {
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE)
            return OLEOBJ_S_INVALIDVERB;
        if (site && site != site_) SetClientSite(site);
        if (window_) return S_OK;
        // A host window is required. Without it, or if the window class can't be registered,
        // activation fails with E_UNEXPECTED.
        if (!parent || !registerWindowClass()) return E_UNEXPECTED;
        IOleInPlaceSite* inPlace = nullptr;
        // A site without IOleInPlaceSite still gets a window; a site that has it must agree
        // through CanInPlaceActivate.
        if (site_) site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace));
        if (inPlace && inPlace->CanInPlaceActivate() != S_OK) {
            inPlace->Release();
            return E_FAIL;
        }
        // Without an area the window starts at 0,0 with zero size. An area of {10, 20, 110, 70}
        // gives a 100 by 50 window at 10,20.
        RECT r = area ? *area : RECT{0, 0, 0, 0};
        window_ = CreateWindowExW(0, kWindowClass, L"catalog view", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, thisModule, nullptr);
        // activations_ counts only windows actually created, and only then is the site told
        // OnInPlaceActivate.
        if (window_) ++activations_;
        if (inPlace) {
            if (window_) inPlace->OnInPlaceActivate();
            inPlace->Release();
        }
        return window_ ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID* id) override { return GetClassID(id); }
    // OLE_S_USEREG tells the caller to take the user type from the registry.
    STDMETHOD(GetUserType)(DWORD, LPOLESTR* out) override {
        if (out) *out = nullptr;
        return OLE_S_USEREG;
    }
    // Only the content aspect has an extent. It is stored as given, in HIMETRIC, and read back by
    // GetExtent and the ExtentWidth and ExtentHeight properties.
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override {
        if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
        extent_ = *size;
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD aspect, SIZEL* size) override {
        if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
        *size = extent_;
        return S_OK;
    }
    STDMETHOD(Advise)(IAdviseSink*, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        return E_NOTIMPL;
    }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // SETCLIENTSITEFIRST asks the host to call SetClientSite before Load or InitNew. INSIDEOUT and
    // ACTIVATEWHENVISIBLE ask for in-place activation once the control is visible.
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* status) override {
        if (!status) return E_POINTER;
        *status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    STDMETHOD(GetWindow)(HWND* window) override {
        if (!window) return E_POINTER;
        *window = window_;
        return window_ ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    // Without a window this does nothing, so the site is told OnInPlaceDeactivate once even when
    // Close follows an InPlaceDeactivate.
    STDMETHOD(InPlaceDeactivate)() override {
        if (!window_) return S_OK;
        destroyWindow();
        IOleInPlaceSite* inPlace = nullptr;
        if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->OnInPlaceDeactivate();
            inPlace->Release();
        }
        return S_OK;
    }
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    // The first rectangle is the window's position in the host's window, and the clip rectangle is
    // ignored. While inactive nothing moves, and DoVerb's area sets the first position.
    STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT) override {
        if (!position) return E_POINTER;
        if (window_)
            MoveWindow(window_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }

    // IPersist, IPersistStreamInit
    STDMETHOD(GetClassID)(CLSID* id) override {
        if (!id) return E_POINTER;
        *id = kClassId;
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    // Reads a 4-byte version, then two 4-byte extents. A failing or short read returns E_FAIL, and
    // extent_ changes only after both reads succeed. The version value isn't checked. InitNew
    // leaves loaded_ false, so StateLoaded shows whether the host supplied state.
    STDMETHOD(Load)(LPSTREAM stream) override {
        if (!stream) return E_POINTER;
        DWORD version = 0;
        LONG size[2] = {};
        ULONG read = 0;
        HRESULT hr = stream->Read(&version, sizeof version, &read);
        if (FAILED(hr) || read != sizeof version) return E_FAIL;
        hr = stream->Read(size, sizeof size, &read);
        if (FAILED(hr) || read != sizeof size) return E_FAIL;
        extent_.cx = size[0];
        extent_.cy = size[1];
        loaded_ = true;
        return S_OK;
    }
    // Writes the version word 0x00010000, then the extent: 12 bytes in all, as GetSizeMax reports.
    // The clear-dirty flag has no effect because IsDirty always reports clean.
    STDMETHOD(Save)(LPSTREAM stream, BOOL) override {
        if (!stream) return E_POINTER;
        DWORD version = 0x00010000;
        LONG size[2] = {extent_.cx, extent_.cy};
        HRESULT hr = stream->Write(&version, sizeof version, nullptr);
        return SUCCEEDED(hr) ? stream->Write(size, sizeof size, nullptr) : hr;
    }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        size->QuadPart = 12;
        return S_OK;
    }
    STDMETHOD(InitNew)() override { return S_OK; }

    // IDispatch: the recorded state by name.
    STDMETHOD(GetTypeInfoCount)(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return DISP_E_BADINDEX;
    }
    // Only names[0] is looked up as a member. Further names are argument names, which these
    // properties don't have, so they get DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME
    // while ids[0] keeps its match.
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const auto& p : kProperties)
                if (i == 0 && lstrcmpiW(names[i], p.name) == 0) ids[i] = p.id;
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    // Serves only property gets without arguments; a null result is accepted and no value is
    // produced.
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
        if (!result) return S_OK;
        VariantInit(result);
        // Without a window the client rectangle stays zero, so WindowWidth and WindowHeight read
        // 0.
        RECT client = {};
        if (window_) GetClientRect(window_, &client);
        V_VT(result) = VT_I4;
        switch (id) {
        case propStateLoaded:
            V_VT(result) = VT_BOOL;
            V_BOOL(result) = loaded_ ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case propExtentWidth: V_I4(result) = extent_.cx; return S_OK;
        case propExtentHeight: V_I4(result) = extent_.cy; return S_OK;
        // Window handles are cut to 32 bits to fit VT_I4.
        case propWindow: V_I4(result) = LONG(LONG_PTR(window_)); return S_OK;
        case propParentWindow: V_I4(result) = window_ ? LONG(LONG_PTR(GetParent(window_))) : 0; return S_OK;
        case propWindowWidth: V_I4(result) = client.right - client.left; return S_OK;
        case propWindowHeight: V_I4(result) = client.bottom - client.top; return S_OK;
        case propActivations: V_I4(result) = activations_; return S_OK;
        // An unknown id leaves the result empty.
        default: V_VT(result) = VT_EMPTY; return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // The window may already be gone, e.g. destroyed with its parent, so IsWindow is checked
    // first; the handle is cleared either way.
    void destroyWindow() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
    }

    LONG count_ = 0;
    IOleClientSite* site_ = nullptr;
    HWND window_ = nullptr;
    SIZEL extent_ = {0, 0};
    bool loaded_ = false;
    int activations_ = 0;
};

// A single static factory, theFactory. Its AddRef and Release count nothing because it lives as
// long as the module.
class factoryC final : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Aggregation isn't supported. The temporary reference around QueryInterface deletes the
    // control when iid isn't supported, and otherwise leaves exactly the caller's reference.
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* control = new (std::nothrow) viewControlC();
        if (!control) return E_OUTOFMEMORY;
        control->AddRef();
        HRESULT hr = control->QueryInterface(iid, out);
        control->Release();
        return hr;
    }
    // The lock count feeds DllCanUnloadNow.
    STDMETHOD(LockServer)(BOOL lock) override {
        if (lock) InterlockedIncrement(&serverLocks);
        else InterlockedDecrement(&serverLocks);
        return S_OK;
    }
};

factoryC theFactory;

std::wstring classKey() { return std::wstring(L"CLSID\\") + kClassIdText; }

// Creates or opens root\path and writes value as REG_SZ under name, where null means the key's
// default value. The size includes the terminating null, and the registry error code is returned.
LONG setText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc;
}

}  // namespace

extern "C" {

// Keeps the module handle and turns off thread attach and detach notifications, which nothing here
// uses.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return objectsAlive == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

// Hands out the one factory, and only for kClassId.
STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(classId, kClassId)) return CLASS_E_CLASSNOTAVAILABLE;
    return theFactory.QueryInterface(iid, out);
}

// Writes the class description, the InprocServer32 path with the Apartment threading model, and an
// empty Control subkey. Each write runs only if the previous one succeeded, and keys already
// written stay when a later write fails.
STDAPI DllRegisterServer() {
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleFileNameW(thisModule, path, MAX_PATH)) return HRESULT_FROM_WIN32(GetLastError());
    const std::wstring key = classKey();
    LONG rc = setText(HKEY_CLASSES_ROOT, key, nullptr, L"Catalog view control");
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, path);
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, key + L"\\Control", nullptr, L"");
    return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

// Deletes the class key with all its subkeys. A missing key counts as success, so unregistering
// twice succeeds.
STDAPI DllUnregisterServer() {
    LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey().c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
