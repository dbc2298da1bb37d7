/*
 * Wraps a Solid Edge command object in a CCommand whose sink objects forward the command's,
 * mouse's and window's events to virtual handlers through their owner pointer. Every forward runs
 * behind solidEdgeEntry. CLocateCommand uses the mouse events to hand located objects and their
 * pick points to a mySelectorC. startLocateCommand asks the Application for a command, connects
 * the sinks and starts it. stopLocateCommand finds the running command through
 * runningLocateCommand, tears it down and starts another command. raiseOnFailure turns failing
 * HRESULTs into _com_error throws that carry the interface's IID in the error info.
 */
#include "seLocateCommand.h"

#include "TeskCadCommLog.h"
#include "mySelector.h"
#include "seAddInShared.h"
#include "seCommands.h"
#include "solidedge/seDispIds.h"

namespace did = solidedge::dispid;

namespace fw = SolidEdgeFramework;

// The constructor sets this to the newest CLocateCommand. The destructor clears it only when it
// still points to that object, and stopLocateCommand clears it as well.
CLocateCommand* runningLocateCommand = nullptr;

namespace {

constexpr long kLocateCommandKind = CCommand::kMouseAndWindowEvents;

template <class Sink>
HRESULT makeSink(ATL::CComObject<Sink>*& sink) {
    HRESULT hr = Sink::create(&sink);
    // The sink pointer is left null on failure, so later null tests skip a sink that was never
    // made.
    if (FAILED(hr)) sink = nullptr;
    return hr;
}

}  // namespace

// A failing HRESULT as a COM error reported under the interface.
void raiseOnFailure(HRESULT hr, const IID& iid) {
    if (SUCCEEDED(hr)) return;
    ICreateErrorInfo* create = nullptr;
    IErrorInfo* info = nullptr;
    // Error info is optional. If CreateErrorInfo fails, the _com_error is thrown with only the
    // HRESULT.
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        create->SetGUID(iid);
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        create->Release();
    }
    // With fAddRef false, the _com_error takes over the reference that QueryInterface returned in
    // info.
    throw _com_error(hr, info, false);
}

// --- CCommand ------------------------------------------------------------------------

CCommand::~CCommand() {
    releaseSink(m_commandEvents);
    releaseSink(m_mouseEvents);
    releaseSink(m_windowEvents);
    ReleaseObjects();
}

HRESULT CCommand::SetCommandObject(IUnknown* command) {
    m_commandObject.Attach(command);  // the caller's reference passes to the command
    HRESULT hr = makeSink(m_commandEvents);
    // If the command sink cannot be made or advised, the call stops here, and the mouse and window
    // sinks are never attempted.
    if (FAILED(hr)) return hr;
    m_commandEvents->owner = this;
    hr = m_commandEvents->advise(m_commandObject);
    if (FAILED(hr)) return hr;

    hr = m_commandObject->QueryInterface(fw::IID_ISECommand, reinterpret_cast<void**>(&m_command));
    if (FAILED(hr)) m_command = nullptr;
    // Only the mouse-and-window kind goes further. For other kinds, the result of the ISECommand
    // query is returned.
    if (kind != kMouseAndWindowEvents || !m_command) return hr;

    IUnknown* mouse = nullptr;
    if (SUCCEEDED(m_command->get_Mouse(&mouse)) && mouse) {
        if (FAILED(mouse->QueryInterface(fw::IID_ISEMouse, reinterpret_cast<void**>(&m_mouse)))) m_mouse = nullptr;
        // A mouse sink that fails to be made or advised is ignored. The command still runs, but
        // without mouse events.
        if (m_mouse && SUCCEEDED(makeSink(m_mouseEvents))) {
            m_mouseEvents->owner = this;
            m_mouseEvents->advise(m_mouse);
        }
        // get_Mouse returned a reference of its own. m_mouse holds a separate reference from
        // QueryInterface, so this one is released.
        mouse->Release();
    }

    IUnknown* window = nullptr;
    hr = m_command->get_Window(&window);
    if (SUCCEEDED(hr) && window) {
        // Unlike the mouse sink, a failure to make the window sink is reported through the
        // returned HRESULT.
        if (FAILED(makeSink(m_windowEvents))) {
            hr = E_OUTOFMEMORY;
        } else {
            m_windowEvents->owner = this;
            hr = m_windowEvents->advise(window);
            if (SUCCEEDED(hr)) m_window = window;
        }
        window->Release();
    }
    return hr;
}

void CCommand::UnadviseFromEvents() {
    if (m_commandEvents && m_commandObject) m_commandEvents->unadvise(m_commandObject);
    if (m_mouseEvents && m_mouse) m_mouseEvents->unadvise(m_mouse);
    if (m_windowEvents && m_window) m_windowEvents->unadvise(m_window);
    // Clearing m_window means a second call will not unadvise the window sink again.
    m_window = nullptr;
}

void CCommand::ReleaseObjects() {
    m_command = nullptr;
    m_mouse = nullptr;
    m_window = nullptr;
    m_commandObject = nullptr;
}

// --- Sinks -------------------------------------------------------------------------------
//
// Solid Edge calls each of them: every one runs its handler behind the
// add-in's entry guard, so a handler that throws answers a failure and
// nothing leaves the sink.

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::Activate() {
    return solidEdgeEntry("Activate", [this] { return owner ? owner->OnCommandEvent1() : S_OK; });
}
COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::Deactivate() {
    return solidEdgeEntry("Deactivate", [this] { return owner ? owner->OnCommandEvent2() : S_OK; });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::Terminate() {
    // The owner is read once, so the teardown below works on one command even if owner changes
    // during the call.
    CCommand* command = owner;
    if (!command) return S_OK;
    // The sink may go with the command: keep it until the end of the call,
    // and drop both references however the handler ends.
    AddRef();
    // The guard's destructor drops the sink's extra reference and one reference of the command.
    // For a locate command, that is the reference startLocateCommand adds.
    struct releaseS {
        CCommand* command;
        XCommandEvents* sink;
        ~releaseS() {
            command->Release();
            sink->Release();
        }
    } release{command, this};
    return solidEdgeEntry("Terminate", [command] {
        // The sinks are unadvised and the objects released before the handler runs, so no further
        // events reach a command that is terminating.
        command->UnadviseFromEvents();
        command->ReleaseObjects();
        return command->OnCommandEvent3();
    });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::Idle(long idleCount, VARIANT_BOOL* more) {
    // more is false before the handler runs and false again if the handler fails, so Solid Edge
    // never reads an unset value.
    sinkOut::clear(more);
    HRESULT hr =
        solidEdgeEntry("Idle", [&] { return owner ? owner->OnCommandEvent4(idleCount, more) : HRESULT(S_OK); });
    if (FAILED(hr)) sinkOut::clear(more);
    return hr;
}
COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::KeyDown(short* keyCode, short shift) {
    return solidEdgeEntry("KeyDown", [&] { return owner ? owner->OnCommandEvent5(keyCode, shift) : S_OK; });
}
COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::KeyPress(short* keyAscii) {
    return solidEdgeEntry("KeyPress", [&] { return owner ? owner->OnCommandEvent6(keyAscii) : S_OK; });
}
COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XCommandEvents::KeyUp(short* keyCode, short shift) {
    return solidEdgeEntry("KeyUp", [&] { return owner ? owner->OnCommandEvent7(keyCode, shift) : S_OK; });
}

#define VELARIX_MOUSE_FORWARD(method, handler)                                                                 \
    COM_DECLSPEC_NOTHROW                                                                                       \
    STDMETHODIMP CCommand::XMouseEvents::method(short b, short s, double x, double y, double z, IDispatch* w,  \
                                                long k, IDispatch* o) {                                        \
        return solidEdgeEntry(#method, [&] { return owner ? owner->handler(b, s, x, y, z, w, k, o) : S_OK; }); \
    }
// Each of these five events has the same argument list, so one macro forwards them. MouseDrag
// carries an extra state and is written out separately below.
VELARIX_MOUSE_FORWARD(MouseDown, OnMouseEvent1)
VELARIX_MOUSE_FORWARD(MouseUp, OnMouseEvent2)
VELARIX_MOUSE_FORWARD(MouseMove, OnMouseEvent3)
VELARIX_MOUSE_FORWARD(MouseClick, OnMouseEvent4)
VELARIX_MOUSE_FORWARD(MouseDblClick, OnMouseEvent5)
#undef VELARIX_MOUSE_FORWARD

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XMouseEvents::MouseDrag(short b, short s, double x, double y, double z, IDispatch* w,
                                               short state, long k, IDispatch* o) {
    return solidEdgeEntry("MouseDrag",
                          [&] { return owner ? owner->OnMouseEvent6(b, s, x, y, z, w, state, k, o) : S_OK; });
}

// The message's result is 0 unless the handler writes one, and 0 again when
// the handler fails.
COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommand::XWindowEvents::WindowProc(IDispatch* document, IDispatch* view, UINT message, WPARAM wParam,
                                                 LPARAM lParam, LRESULT* result) {
    if (result) *result = 0;
    HRESULT hr = solidEdgeEntry("WindowProc", [&] {
        return owner ? owner->OnWindowEvent1(document, view, message, wParam, lParam, result) : S_OK;
    });
    if (FAILED(hr) && result) *result = 0;
    return hr;
}

// --- CLocateCommand -----------------------------------------------------------------------

CLocateCommand::CLocateCommand() { runningLocateCommand = this; }

CLocateCommand::~CLocateCommand() {
    if (runningLocateCommand == this) runningLocateCommand = nullptr;
    if (selector) {
        // The selection is cleared when the command object goes away.
        selector->clearSelectionQuietly("~CLocateCommand");
        selector = nullptr;
    }
}

void CLocateCommand::ClearLocateFilter() {
    if (m_mouse) raiseOnFailure(m_mouse->ClearLocateFilter(), fw::IID_ISEMouse);
}

void CLocateCommand::AddLocateFilter(int entry) {
    if (m_mouse) raiseOnFailure(m_mouse->AddToLocateFilter(entry), fw::IID_ISEMouse);
}

void CLocateCommand::SetLocateOption(int value) {
    // Unlike the two filter calls above, this ignores the HRESULT, so a failed mode change never
    // throws.
    if (m_mouse) m_mouse->put_LocateMode(value);
}

// The mouse settings, in this order: position 3 := 1, the window types
// (32) := 1, EnabledMove (6) := true, the locate mode (37) := 2, quick pick.
HRESULT CLocateCommand::OnCommandEvent1() {
    if (m_mouse) {
        m_mouse->put_ScaleMode(1);
        m_mouse->put_WindowTypes(1);
        m_mouse->put_EnabledMove(VARIANT_TRUE);
        m_mouse->put_LocateMode(2);
    }
    return 0;
}

HRESULT CLocateCommand::OnMouseEvent1(short, short, double, double, double, IDispatch*, long, IDispatch*) {
    // A click is accepted only after a mouse-down in this command. OnMouseEvent4 disarms again
    // after each click it handles.
    armed = 1;
    return 0;
}

HRESULT CLocateCommand::OnMouseEvent4(short button, short, double, double, double, IDispatch* window, long,
                                      IDispatch* located) {
    // A click with no located object returns here and leaves armed as it is.
    if (!located) return 0;
    // Nothing may leave towards Solid Edge: a failure ignores the click.
    try {
        long found = 0;
        double x = 0, y = 0, z = 0;
        // Without m_mouse, the point stays at 0,0,0, and the selection gets that point. For
        // example, button 1 gives AddSelection(located, 1, 0, 0, 0, window).
        if (m_mouse) {
            fw::ISEMouseEx* mouseEx = nullptr;
            // If the query fails, the throw happens before mouseEx is used. The handler below logs
            // it, and the click is dropped.
            raiseOnFailure(m_mouse->QueryInterface(fw::IID_ISEMouseEx, reinterpret_cast<void**>(&mouseEx)),
                           fw::IID_ISEMouseEx);
            HRESULT hr = mouseEx->PointOnGraphic(&found, &x, &y, &z);
            mouseEx->Release();
            raiseOnFailure(hr, fw::IID_ISEMouseEx);
        }
        if (armed && selector) selector->AddSelection(located, int(button), x, y, z, window);
    } catch (const _com_error& e) {
        ADDIN_LOG(40000, mzComStringC("the pick failed: 0x") + mzComStringC::number(int(e.Error()), 16));
    } catch (...) {
        ADDIN_LOG(40000, mzComStringC("the pick failed"));
    }
    armed = 0;
    return 0;
}

// --- Start and stop ---------------------------------------------------------------------------

void startLocateCommand(seCom::dispatchPtrT application, mySelectorC* selector) {
    _variant_t result;
    try {
        result = seCom::call(application, did::application::CreateCommand, {seCom::i4(kLocateCommandKind)});
    } catch (const _com_error&) {
        return;
    }
    // Only a non-null dispatch or unknown result is taken as a command object. Any other result,
    // and any COM error from CreateCommand, returns without starting anything.
    if ((V_VT(&result) != VT_DISPATCH && V_VT(&result) != VT_UNKNOWN) || !V_UNKNOWN(&result)) return;
    IUnknown* commandObject = nullptr;
    // The reference from this query is handed over to the command by SetCommandObject's Attach, or
    // released below if the wrapper cannot be made.
    if (FAILED(V_UNKNOWN(&result)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&commandObject))))
        return;
    ATL::CComObject<CLocateCommand>* command = nullptr;
    if (FAILED(ATL::CComObject<CLocateCommand>::CreateInstance(&command)) || !command) {
        commandObject->Release();
        return;
    }
    // kind must be set before SetCommandObject, because it decides whether the mouse and window
    // sinks are connected.
    command->selector = selector;
    command->owner = CCommands::current();
    command->kind = kLocateCommandKind;
    command->SetCommandObject(commandObject);
    // CreateInstance returns an object with no references. This reference keeps it alive until
    // stopLocateCommand or Terminate releases one.
    command->AddRef();
    fw::ISECommand* seCommand = nullptr;
    if (SUCCEEDED(commandObject->QueryInterface(fw::IID_ISECommand, reinterpret_cast<void**>(&seCommand)))) {
        HRESULT hr = seCommand->Start();
        seCommand->Release();
        // A failed Start throws to the caller after the command has been set up and
        // runningLocateCommand already points to it.
        raiseOnFailure(hr, fw::IID_ISECommand);
    }
}

void stopLocateCommand(seCom::dispatchPtrT application) {
    CLocateCommand* command = runningLocateCommand;
    if (!command) return;
    // The filter and the locate mode are reset while m_mouse is still held. ReleaseObjects clears
    // m_mouse, after which both calls would do nothing.
    command->ClearLocateFilter();
    command->SetLocateOption(3);  // locate mode off
    command->UnadviseFromEvents();
    command->ReleaseObjects();
    // If this was the last reference, the destructor has already cleared runningLocateCommand. The
    // next line clears it in every case.
    command->Release();
    runningLocateCommand = nullptr;
    seCom::needObject(application.GetInterfacePtr());
    seCom::call(application, did::application::StartCommand, {seCom::i4(45000)});
}
