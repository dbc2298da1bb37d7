// seTestAddIn.dll: small add-ins for the tests of the CAD stand-in's host.
//
// Four classes, registered as add-ins by DllRegisterServer:
// - the plain add-in connects the application events and its own command
//   events, registers command 7001 with a button in each environment, writes
//   "test add-in: AfterCommandRun <id>" into the application's status text
//   after every command and shows a message box when command 7001 runs;
// - the override add-in is a plain add-in registered for the per-user
//   AutoConnect test;
// - the loader registers command 42 while the main add-in is not connected;
//   command 42 switches its own connection off, the main add-in's on and its
//   own on again, through the application's AddIns collection;
// - the main add-in (AutoConnect 0) connects the application events only.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"
#include "seUnknown.h"
#include "solidedge/seInterfaces.h"

namespace fw = SolidEdgeFramework;
namespace did = solidedge::dispid;
using sestandin::seUnknownT;

namespace {

// Counts the live add-in and sink objects, raised in their constructors and lowered in their
// destructors. DllCanUnloadNow needs both this and locks to be zero.
LONG objects = 0;
// Raised and lowered by IClassFactory::LockServer. It keeps the DLL loaded even with no live
// objects.
LONG locks = 0;
// Set once in DllMain. GetModuleFileNameW uses it both for InprocServer32 at registration and for
// the file path passed with each command.
HMODULE module = nullptr;

enum class roleE { plain, loader, main };

// One registered add-in class. text must spell the same id as clsid, because registration writes
// keys from text while DllGetClassObject matches on clsid.
struct classS {
    GUID clsid;
    const wchar_t* text;
    const wchar_t* description;
    // Written as the AutoConnect DWORD. Only the main class has 0.
    DWORD autoConnect;
    roleE role;
    // Each entry becomes an empty subkey under the environment categories key of the class. The
    // plain add-in gets two entries; the others get one.
    std::vector<const wchar_t*> categories;
};

const wchar_t* partCategory = L"{26618396-09D6-11D1-BA07-080036230602}";
const wchar_t* assemblyCategory = L"{26618395-09D6-11D1-BA07-080036230602}";

// DllGetClassObject searches this array by clsid. factories and add-ins keep references into it,
// which is valid because the array has static storage.
const classS classes[] = {
    {{0x35418878, 0xBBCD, 0x4641, {0x9C, 0xB5, 0xC1, 0x45, 0xD7, 0xA3, 0xC0, 0xB6}},
     L"{35418878-BBCD-4641-9CB5-C145D7A3C0B6}", L"Stand-in test add-in", 1, roleE::plain, {partCategory, assemblyCategory}},
    {{0x92A8F5AA, 0xAED6, 0x4579, {0x96, 0x58, 0x04, 0x1C, 0x79, 0xF8, 0x53, 0x86}},
     L"{92A8F5AA-AED6-4579-9658-041C79F85386}", L"Stand-in test loader", 1, roleE::loader, {partCategory}},
    {{0xED6CC3FE, 0x8935, 0x4AD7, {0x83, 0x39, 0x81, 0x6B, 0x19, 0xBC, 0xC1, 0xED}},
     L"{ED6CC3FE-8935-4AD7-8339-816B19BCC1ED}", L"Stand-in test main", 0, roleE::main, {partCategory}},
    {{0xCA28641C, 0x0948, 0x423E, {0xAA, 0x7F, 0x87, 0x5E, 0x6B, 0xDA, 0xEF, 0x04}},
     L"{CA28641C-0948-423E-AA7F-875E6BDAEF04}", L"Stand-in test override", 1, roleE::plain, {partCategory}},
};
// Must match the text of the main class above exactly. findAddIn compares each item's GUID string
// to it case-sensitively.
const wchar_t* mainText = L"{ED6CC3FE-8935-4AD7-8339-816B19BCC1ED}";
// Must match the loader class's text in the same way.
const wchar_t* loaderText = L"{92A8F5AA-AED6-4579-9658-041C79F85386}";

// --- Dispatch helpers ------------------------------------------------------------

HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
    // A null object gives E_POINTER, so the getters below quietly return their defaults.
    if (!object) return E_POINTER;
    // IDispatch::Invoke takes arguments last-first, so the vector is reversed. The VARIANTs are
    // plain copies, and none is cleared here.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    // No arguments gives a null array with a count of 0.
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // A property put must name its single argument DISPID_PROPERTYPUT, otherwise Invoke rejects
    // it.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

VARIANT longArg(long v) {
    VARIANT r;
    V_VT(&r) = VT_I4;
    V_I4(&r) = v;
    return r;
}
VARIANT boolArg(bool v) {
    VARIANT r;
    V_VT(&r) = VT_BOOL;
    V_BOOL(&r) = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

// The BSTR is allocated here and freed after the call. invoke copies the VARIANT struct, so the
// clear releases the only string.
HRESULT putString(IDispatch* object, DISPID id, const std::wstring& text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text.c_str());
    HRESULT hr = invoke(object, id, DISPATCH_PROPERTYPUT, {v}, nullptr);
    VariantClear(&v);
    return hr;
}

// Callers pass DISPATCH_METHOD for calls such as Item that take arguments.
IDispatch* getObject(IDispatch* object, DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_PROPERTYGET) {
    VARIANT r;
    VariantInit(&r);
    // A failed call, or a result that is not an object, releases whatever came back and yields
    // null.
    if (FAILED(invoke(object, id, flags, args, &r)) || V_VT(&r) != VT_DISPATCH) {
        VariantClear(&r);
        return nullptr;
    }
    return V_DISPATCH(&r);  // the reference passes to the caller
}

// Coerces in place, so a property answered as VT_I2 or a numeric string still reads as a long. Any
// failure reads as 0.
long getLong(IDispatch* object, DISPID id) {
    VARIANT r;
    VariantInit(&r);
    long value = 0;
    if (SUCCEEDED(invoke(object, id, DISPATCH_PROPERTYGET, {}, &r)) && SUCCEEDED(VariantChangeType(&r, &r, 0, VT_I4)))
        value = V_I4(&r);
    VariantClear(&r);
    return value;
}

// An empty or null BSTR, a non-string result and a failed call all give an empty string.
std::wstring getString(IDispatch* object, DISPID id) {
    VARIANT r;
    VariantInit(&r);
    std::wstring value;
    if (SUCCEEDED(invoke(object, id, DISPATCH_PROPERTYGET, {}, &r)) && V_VT(&r) == VT_BSTR && V_BSTR(&r))
        value = V_BSTR(&r);
    VariantClear(&r);
    return value;
}

// The item of the add-in collection with this class id text, or null.
IDispatch* findAddIn(IDispatch* addIns, const wchar_t* classIdText) {
    // Items are numbered from 1. Count is fetched again on every pass, so a zero or failed Count
    // means no pass and a null result.
    for (long i = 1; i <= getLong(addIns, did::addIns::Count); ++i) {
        IDispatch* item = getObject(addIns, did::addIns::Item, {longArg(i)}, DISPATCH_METHOD);
        if (!item) continue;
        // The first match is returned still holding its reference, and the caller must release it.
        // Non-matching items are released before moving on.
        if (getString(item, did::addIn::GUID) == classIdText) return item;
        item->Release();
    }
    return nullptr;
}

HRESULT setConnect(IDispatch* addIns, const wchar_t* classIdText, bool on) {
    IDispatch* item = findAddIn(addIns, classIdText);
    // S_FALSE, not an error, when no item carries that id, so callers can switch unknown add-ins
    // without failing.
    if (!item) return S_FALSE;
    HRESULT hr = invoke(item, did::addIn::Connect, DISPATCH_PROPERTYPUT, {boolArg(on)}, nullptr);
    item->Release();
    return hr;
}

// The caller owns the returned point, or gets null when source is null or is not a connection
// point container.
IConnectionPoint* pointOf(IUnknown* source, REFIID iid) {
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    if (source && SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
        container->FindConnectionPoint(iid, &point);
        container->Release();
    }
    return point;
}

// --- The add-in ------------------------------------------------------------------------

class testAddInC;

// Receives application events. Only AfterCommandRun acts: for command 7001 it writes "test add-in:
// AfterCommandRun 7001" as the status bar text.
class appSinkC final : public seUnknownT<appSinkC, fw::ISEApplicationEvents, fw::IID_ISEApplicationEvents> {
public:
    explicit appSinkC(IDispatch* app) : app_(app) { InterlockedIncrement(&objects); }
    ~appSinkC() { InterlockedDecrement(&objects); }
    // Called before the add-in lets go of the application, so an event arriving afterwards writes
    // nothing.
    void forget() { app_ = nullptr; }
    HRESULT STDMETHODCALLTYPE AfterActiveDocumentChange(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterCommandRun(long id) override {
        // Does nothing once forget has cleared the pointer.
        if (app_) putString(app_, did::application::StatusBar, L"test add-in: AfterCommandRun " + std::to_wstring(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AfterDocumentOpen(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterDocumentPrint(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterDocumentSave(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterEnvironmentActivate(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterNewDocumentOpen(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterNewWindow(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AfterWindowActivate(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeCommandRun(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeDocumentClose(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeforeDocumentPrint(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeEnvironmentDeactivate(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeWindowDeactivate(IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeQuit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeforeDocumentSave(IDispatch*) override { return E_NOTIMPL; }

private:
    IDispatch* app_;  // not counted: the add-in holds the application
};

class addInSinkC final : public seUnknownT<addInSinkC, fw::ISEAddInEvents, fw::IID_ISEAddInEvents> {
public:
    addInSinkC(testAddInC* owner, roleE role);
    ~addInSinkC();
    HRESULT STDMETHODCALLTYPE OnCommand(long commandId) override;
    HRESULT STDMETHODCALLTYPE OnCommandHelp(long, long, long) override { return E_NOTIMPL; }
    // Clears the text so the host keeps its own menu text, and returns success.
    HRESULT STDMETHODCALLTYPE OnCommandUpdateUI(long, long*, BSTR* menuItemText, long*) override {
        if (menuItemText) *menuItemText = nullptr;
        return S_OK;
    }

private:
    // The add-in also holds this sink, so the two keep each other alive until OnDisconnection
    // releases the sink.
    testAddInC* owner_;  // counted: the sink keeps its add-in alive
    roleE role_;
};

// One connection of an add-in class. OnConnection takes the application and AddIn objects and
// advises sinks according to role; OnConnectToEnvironment registers commands; OnDisconnection
// undoes the connection in reverse order.
class testAddInC final : public seUnknownT<testAddInC, fw::ISolidEdgeAddIn, fw::IID_ISolidEdgeAddIn> {
public:
    explicit testAddInC(const classS& cls) : cls_(cls) { InterlockedIncrement(&objects); }
    // Releases what OnDisconnection has not already released and set to null.
    ~testAddInC() {
        if (addInSource_) addInSource_->Release();
        if (app_) app_->Release();
        if (addIn_) addIn_->Release();
        InterlockedDecrement(&objects);
    }

    HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, long, IDispatch* addIn) override {
        // Either pointer missing refuses the connection before any reference is taken.
        if (!application || !addIn) return E_POINTER;
        app_ = application;
        app_->AddRef();
        addIn_ = addIn;
        addIn_->AddRef();
        // The description is stored with a leading newline.
        putString(addIn_, did::addIn::Description, std::wstring(L"\n") + cls_.description);
        // The tick count is masked to 0..32767, so each connection stores a non-negative value
        // that usually differs from the last.
        invoke(addIn_, did::addIn::GuiVersion, DISPATCH_PROPERTYPUT, {longArg(long(GetTickCount() & 0x7FFF))}, nullptr);
        invoke(addIn_, did::addIn::Visible, DISPATCH_PROPERTYPUT, {boolArg(true)}, nullptr);
        // The loader takes no application events, so it never writes status text.
        if (cls_.role != roleE::loader) {
            if (IConnectionPoint* p = pointOf(app_, fw::IID_ISEApplicationEvents)) {
                appSink_ = new appSinkC(app_);
                if (FAILED(p->Advise(appSink_, &appCookie_))) appCookie_ = 0;
                p->Release();
            }
        }
        // The main add-in takes no add-in events, so it has no commands to receive.
        if (cls_.role != roleE::main) {
            fw::ISEAddIn* seAddIn = nullptr;
            // Returns early with E_NOINTERFACE. An application sink already advised stays advised
            // until OnDisconnection.
            if (FAILED(addIn_->QueryInterface(fw::IID_ISEAddIn, reinterpret_cast<void**>(&seAddIn)))) return E_NOINTERFACE;
            IUnknown* source = nullptr;
            HRESULT hr = seAddIn->get_AddInEvents(&source);
            seAddIn->Release();
            if (SUCCEEDED(hr) && source) {
                if (IConnectionPoint* p = pointOf(source, fw::IID_ISEAddInEvents)) {
                    addInSink_ = new addInSinkC(this, cls_.role);
                    // A failed Advise leaves cookie 0, and OnDisconnection still calls Unadvise
                    // with it.
                    if (FAILED(p->Advise(addInSink_, &addInCookie_))) addInCookie_ = 0;
                    p->Release();
                }
                addInSource_ = source;  // kept: the sink leaves it again
            }
        }
        return S_OK;
    }

    // Called for each environment. An environment without a name is refused with E_FAIL before any
    // role-specific work.
    HRESULT STDMETHODCALLTYPE OnConnectToEnvironment(BSTR category, IDispatch* environment, VARIANT_BOOL first) override {
        if (!environment) return E_POINTER;
        std::wstring name = getString(environment, did::environment::Name);
        if (name.empty()) return E_FAIL;
        if (cls_.role == roleE::main) return S_OK;
        if (cls_.role == roleE::loader) {
            IDispatch* addIns = getObject(app_, did::application::AddIns);
            IDispatch* mainAddIn = addIns ? findAddIn(addIns, mainText) : nullptr;
            VARIANT connected;
            VariantInit(&connected);
            // Counts as connected only for a VT_BOOL that is not VARIANT_FALSE. A missing item or
            // a failed get counts as not connected.
            bool mainConnected = mainAddIn && SUCCEEDED(invoke(mainAddIn, did::addIn::Connect, DISPATCH_PROPERTYGET, {}, &connected)) &&
                                 V_VT(&connected) == VT_BOOL && V_BOOL(&connected);
            if (mainAddIn) mainAddIn->Release();
            if (addIns) addIns->Release();
            // With the main add-in already connected, command 42 is not registered in this
            // environment.
            if (mainConnected) return S_OK;
            return registerCommand(category, L"Stand-in test loader", 42, L"CommandName42\nStart test main\nStarts the test main add-in\nStart test main\n", false);
        }
        // The plain roles register 7001 in every environment, but add a toolbar button only when
        // first is set.
        return registerCommand(category, L"Test commands", 7001, L"CommandName0\nTest command\nRuns the test command\nTest command\n", first != VARIANT_FALSE);
    }

    HRESULT STDMETHODCALLTYPE OnDisconnection(long) override {
        // The loader first turns the main add-in off while it still holds the application.
        if (cls_.role == roleE::loader && app_) {
            if (IDispatch* addIns = getObject(app_, did::application::AddIns)) {
                setConnect(addIns, mainText, false);
                addIns->Release();
            }
        }
        if (appSink_) {
            // The sink is unadvised first, then told to forget the application, then released. An
            // event arriving in between would find a null pointer rather than a released one.
            if (IConnectionPoint* p = pointOf(app_, fw::IID_ISEApplicationEvents)) {
                p->Unadvise(appCookie_);
                p->Release();
            }
            appSink_->forget();
            appSink_->Release();
            appSink_ = nullptr;
        }
        if (addInSink_) {
            // Through the connection point of the event source it was advised on.
            if (IConnectionPoint* p = pointOf(addInSource_, fw::IID_ISEAddInEvents)) {
                p->Unadvise(addInCookie_);
                p->Release();
            }
            // Releasing the sink drops its reference to this add-in and ends the cycle between
            // them.
            addInSink_->Release();
            addInSink_ = nullptr;
        }
        if (addInSource_) {
            addInSource_->Release();
            addInSource_ = nullptr;
        }
        if (app_) {
            app_->Release();
            app_ = nullptr;
        }
        return S_OK;
    }

    IDispatch* application() const { return app_; }

private:
    // Registers one command in one environment category, optionally with a command bar button. It
    // returns the result of the last call that ran.
    HRESULT registerCommand(BSTR category, const wchar_t* group, long id, const wchar_t* text, bool button) {
        fw::ISEAddInEx* ex = nullptr;
        if (FAILED(addIn_->QueryInterface(fw::IID_ISEAddInEx, reinterpret_cast<void**>(&ex)))) return E_NOINTERFACE;
        wchar_t path[520] = {0};
        // A path longer than 520 characters is cut short by GetModuleFileNameW.
        GetModuleFileNameW(module, path, 520);
        // One-element arrays indexed from 0, one for the command text and one for the id.
        // SetAddInInfoEx receives their addresses.
        SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
        SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 1);
        LONG index = 0;
        BSTR t = SysAllocString(text);
        // SafeArrayPutElement stores its own copy of a BSTR, so the local string is freed at once.
        SafeArrayPutElement(texts, &index, t);
        SysFreeString(t);
        LONG lid = id;
        SafeArrayPutElement(ids, &index, &lid);
        BSTR file = SysAllocString(path);
        BSTR groupName = SysAllocString(group);
        HRESULT hr = ex->SetAddInInfoEx(file, category, groupName, 135, -1, -1, -1, 1, &texts, &ids);
        if (SUCCEEDED(hr) && button) {
            // The bar name is the group name twice, separated by a newline.
            std::wstring bar = std::wstring(group) + L"\n" + group;
            BSTR barName = SysAllocString(bar.c_str());
            IDispatch* b = nullptr;
            // A failure here becomes the return value even though the command itself was
            // registered.
            hr = ex->AddCommandBarButton(category, barName, id, &b);
            if (b) {
                invoke(b, did::commandBarButton::Style, DISPATCH_PROPERTYPUT, {longArg(4)}, nullptr);
                b->Release();
            }
            SysFreeString(barName);
        }
        SysFreeString(file);
        SysFreeString(groupName);
        SafeArrayDestroy(texts);
        SafeArrayDestroy(ids);
        ex->Release();
        return hr;
    }

    // Refers into the static classes array.
    const classS& cls_;
    IDispatch* app_ = nullptr;
    IDispatch* addIn_ = nullptr;
    appSinkC* appSink_ = nullptr;
    DWORD appCookie_ = 0;
    addInSinkC* addInSink_ = nullptr;
    DWORD addInCookie_ = 0;
    // Released both in OnDisconnection and, if still set, in the destructor.
    IUnknown* addInSource_ = nullptr;  // the AddIn's event source the sink is advised on
};

addInSinkC::addInSinkC(testAddInC* owner, roleE role) : owner_(owner), role_(role) {
    owner_->AddRef();
    InterlockedIncrement(&objects);
}

addInSinkC::~addInSinkC() {
    owner_->Release();
    InterlockedDecrement(&objects);
}

// Each role answers only its own command id. Every other id, including another role's, returns
// S_OK and does nothing.
HRESULT addInSinkC::OnCommand(long commandId) {
    if (role_ == roleE::plain && commandId == 7001) {
        MessageBoxW(nullptr, L"Test command ran", L"Test add-in", MB_OK);
        return S_OK;
    }
    if (role_ == roleE::loader && commandId == 42) {
        // The collection is taken once: the loader's own application
        // reference goes away when it is disconnected below.
        IDispatch* app = owner_->application();
        IDispatch* addIns = app ? getObject(app, did::application::AddIns) : nullptr;
        if (!addIns) return S_OK;
        // The loader disconnects itself, then connects the main add-in, then reconnects itself.
        // The loader's OnDisconnection turns the main add-in off, so the main add-in must be
        // switched on after that step.
        setConnect(addIns, loaderText, false);
        setConnect(addIns, mainText, true);
        setConnect(addIns, loaderText, true);
        addIns->Release();
    }
    return S_OK;
}

class factoryC final : public seUnknownT<factoryC, IClassFactory, IID_IClassFactory> {
public:
    explicit factoryC(const classS& cls) : cls_(cls) {}
    // Aggregation is refused. The caller gets the reference from QueryInterface, and the factory
    // drops its own.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* addIn = new testAddInC(cls_);
        HRESULT hr = addIn->QueryInterface(iid, out);
        addIn->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&locks);
        else InterlockedDecrement(&locks);
        return S_OK;
    }

private:
    const classS& cls_;
};

// Creates the key if it is missing. A nonzero status is an error and is passed up unchanged.
LSTATUS setValue(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    HKEY h = nullptr;
    LSTATUS s = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    if (s) return s;
    // The byte count includes the terminator: "Apartment", 9 characters, takes (9+1)*2 = 20 bytes.
    s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(h);
    return s;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) module = instance;
    return TRUE;
}

// The DLL reports unloadable only when no add-in or sink is alive and no lock is held. The
// factories themselves are not counted.
HRESULT WINAPI DllCanUnloadNow() { return objects == 0 && locks == 0 ? S_OK : S_FALSE; }

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An unknown class id gets CLASS_E_CLASSNOTAVAILABLE. A factory is created anew on each
    // request.
    for (const auto& c : classes)
        if (IsEqualCLSID(clsid, c.clsid)) {
            auto* f = new factoryC(c);
            HRESULT hr = f->QueryInterface(iid, out);
            f->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllRegisterServer() {
    wchar_t path[MAX_PATH * 2] = {0};
    GetModuleFileNameW(module, path, MAX_PATH * 2);
    // Registers each class in turn. The first failure returns at once, so classes earlier in the
    // array stay registered and later ones are skipped.
    for (const auto& c : classes) {
        std::wstring key = std::wstring(L"CLSID\\") + c.text;
        LSTATUS s = setValue(key, nullptr, c.description);
        if (!s) s = setValue(key + L"\\InprocServer32", nullptr, path);
        if (!s) s = setValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
        if (!s) s = setValue(key, solidedge::addInDescriptionValue, c.description);
        // Marks the class as implementing the add-in component category with an empty subkey.
        if (!s) s = setValue(key + L"\\Implemented Categories\\" + solidedge::catidAddInText, nullptr, L"");
        for (const wchar_t* cat : c.categories)
            if (!s) s = setValue(key + L"\\" + solidedge::addInEnvironmentCategoriesKey + L"\\" + cat, nullptr, L"");
        if (!s) {
            HKEY h = nullptr;
            s = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_SET_VALUE, &h);
            if (!s) {
                // Written as REG_DWORD because setValue writes only strings.
                s = RegSetValueExW(h, solidedge::addInAutoConnectValue, 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&c.autoConnect), sizeof(DWORD));
                RegCloseKey(h);
            }
        }
        if (s) return HRESULT_FROM_WIN32(s);
    }
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer() {
    // Deletes each class key tree and ignores errors, including keys that do not exist, so it
    // always reports S_OK.
    for (const auto& c : classes) RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + c.text).c_str());
    return S_OK;
}

}  // extern "C"
