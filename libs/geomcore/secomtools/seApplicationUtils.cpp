/*
 * Implements the application services on top of seCom dispatch calls. The two guards read an
 * Application property, write a new value, and put the read value back when the scope ends. The
 * status text and the mouse placement both call DoIdle before writing StatusBar. Translated texts
 * go through mzComStringC::translate in one fixed domain. A process-wide connected Application,
 * guarded by a mutex, is preferred over the running object table when the running application is
 * looked up.
 */
#include "seApplicationUtils.h"

#include <mutex>

#include "TeskCadWinDragDrop.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace app = solidedge::dispid::application;

// application_ is moved into the member, so every later step uses the member. A null one leaves
// the guard inert, and its destructor writes nothing.
applicationFlagGuardC::applicationFlagGuardC(bool value, seCom::dispatchPtrT application)
    : application_(std::move(application)) {
    if (!application_) return;
    try {
        _variant_t current = seCom::get(application_, app::DisplayAlerts);
        // The current value is read before the new one is written, so the destructor writes back
        // exactly what was there. toBool throws if the read value cannot become a Boolean.
        saved_ = seCom::toBool(current) ? VARIANT_TRUE : VARIANT_FALSE;
        seCom::put(application_, app::DisplayAlerts, seCom::vbool(value));
    } catch (...) {
        application_ = nullptr;  // the guard is not made: nothing to restore
        throw;
    }
}

applicationFlagGuardC::~applicationFlagGuardC() {
    if (!application_) return;
    try {
        // saved_ holds VARIANT_TRUE (-1) or VARIANT_FALSE, so any nonzero value restores true.
        seCom::put(application_, app::DisplayAlerts, seCom::vbool(saved_ != VARIANT_FALSE));
    } catch (...) {
        // A destructor passes nothing on; the application keeps what it has.
    }
}

applicationFlag44GuardC::applicationFlag44GuardC(const seCom::dispatchPtrT& application) : application_(application) {
    if (!application_) return;
    try {
        // read_ turns true only after the read succeeds. If the following write fails, the
        // destructor still writes the read value back; if the read itself fails, nothing is
        // restored.
        saved_ = seCom::toBool(seCom::get(application_, app::ScreenUpdating)) ? -1 : 0;
        read_ = true;
        seCom::put(application_, app::ScreenUpdating, seCom::vbool(false));
    } catch (...) {
    }
}

applicationFlag44GuardC::~applicationFlag44GuardC() {
    if (!application_ || !read_) return;
    try {
        seCom::put(application_, app::ScreenUpdating, seCom::vbool(saved_ != 0));
    } catch (...) {
    }
}

// Returns S_OK whenever the write does not throw; every failure reaches the caller as _com_error,
// not as a result code.
HRESULT setStatusText(IDispatch* application, const mzComStringC& text) {
    seCom::needObject(application);
    seCom::call(application, app::DoIdle);
    _bstr_t wide = text.toBstr();
    seCom::put(application, app::StatusBar, seCom::bstr(wide));
    return S_OK;
}

void pumpMessages() {
    MSG msg;
    // With no window and a 0,0 filter, any message of this thread is taken. The loop ends only
    // when the queue is empty, so messages posted during a dispatch are handled in the same call.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit belongs to the thread's own message loop: posted again
            // with its exit code, and nothing after it is dispatched here.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The prompt is shown in the status bar before the drag starts, and the drag's result is returned
// unchanged.
int placeFileByMouse(IDispatch* application, const mzComStringC& fileName) {
    seCom::needObject(application);
    seCom::call(application, app::DoIdle);
    _bstr_t prompt = translateAddinString("Dokument mit der Maus platzieren").toBstr();
    seCom::put(application, app::StatusBar, seCom::bstr(prompt));
    return TeskCadWin::drag_file_out(fileName);
}

// Both narrow overloads end here; the wide overload translates directly in the same domain.
void translateAddinString(mzComStringC& out, const char* text) {
    out = mzComStringC(text).translate(mzComStringC("velarix"));
}

mzComStringC translateAddinString(const char* text) {
    mzComStringC out;
    translateAddinString(out, text);
    return out;
}

mzComStringC translateAddinString(const wchar_t* text) { return mzComStringC(text).translate(mzComStringC("velarix")); }

bool isAssemblyEnvironment(const mzComStringC& environment) {
    return environment.compare(mzComStringC("Assembly")) == 0 || environment.compare(mzComStringC("DMAssembly")) == 0;
}

namespace {

// The Application the add-in is connected to, with one reference; null
// while no add-in is connected. A plain pointer, so that nothing is
// released into a CAD system that is gone when the library unloads.
std::mutex connectedLock;
IDispatch* connected = nullptr;

}  // namespace

// The new reference is taken before the lock and the old one released after it, so no Release runs
// under the lock. Setting the same pointer twice adds one reference and drops one, leaving exactly
// one held.
void setConnectedApplication(IDispatch* application) {
    if (application) application->AddRef();
    IDispatch* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(connectedLock);
        previous = connected;
        connected = application;
    }
    if (previous) previous->Release();
}

void forgetConnectedApplication(IDispatch* application) {
    IDispatch* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(connectedLock);
        // A null or a different application leaves the stored one untouched, so a late disconnect
        // of an older connection cannot clear a newer one.
        if (!application || connected != application) return;
        previous = connected;
        connected = nullptr;
    }
    previous->Release();
}

seCom::dispatchPtrT runningApplication() {
    {
        std::lock_guard<std::mutex> hold(connectedLock);
        // The smart pointer adds its own reference while the lock is held, so a concurrent forget
        // cannot drop the last reference before the caller holds one.
        if (connected) return seCom::dispatchPtrT(connected);
    }
    CLSID cls;
    if (FAILED(CLSIDFromProgID(solidedge::progIdApplication, &cls))) return {};
    IUnknown* running = nullptr;
    if (FAILED(GetActiveObject(cls, nullptr, &running)) || !running) return {};
    seCom::dispatchPtrT application;
    try {
        // queryDispatch gives null when the interface is missing and throws on other failures; the
        // running object's reference is released on both paths.
        application = seCom::queryDispatch(running, SolidEdgeFramework::IID_Application);
    } catch (...) {
        running->Release();
        throw;
    }
    running->Release();
    return application;
}

int connectSolidEdgeApplication(seCom::dispatchPtrT& out, int startIfMissing) {
    // OLE is initialised on the calling thread on each call, whatever the outcome.
    OleInitialize(nullptr);
    CLSID cls;
    if (FAILED(CLSIDFromProgID(solidedge::progIdApplication, &cls))) return -1;
    IUnknown* object = nullptr;
    if (FAILED(GetActiveObject(cls, nullptr, &object)) || !object) {
        object = nullptr;
        if (!startIfMissing) return 0;
        if (FAILED(CoCreateInstance(cls, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&object))) ||
            !object)
            return 0;
        // A freshly started local server gets five seconds before it is asked for its interface;
        // an application that is already running is used at once.
        Sleep(5000);
    }
    out = nullptr;
    IDispatch* application = nullptr;
    // Without the Application interface, out stays empty and the result is 0. Attach takes over
    // QueryInterface's reference without adding one.
    if (FAILED(object->QueryInterface(SolidEdgeFramework::IID_Application, reinterpret_cast<void**>(&application))))
        application = nullptr;
    object->Release();
    out.Attach(application);
    return out ? 1 : 0;
}
