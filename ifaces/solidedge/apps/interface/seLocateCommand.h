// The add-in's interactive Solid Edge commands. CCommand connects its sinks
// to the command object that Solid Edge makes (Application method 78) and
// gives every command, mouse and command-window event a default answer;
// CLocateCommand lets the user pick objects with the mouse and hands every
// accepted click, with the point on the object, to a selector.
//
// At most one locate command exists; runningLocateCommand names it. The
// command keeps itself alive (one reference of its own) until Solid Edge
// ends it (ISECommandEvents method 3) or a caller stops it
// (stopLocateCommand).
#pragma once

#include <windows.h>

#include "atlcom.h"
#include "seCall.h"
#include "seEventSink.h"
#include "seSinkOutArgs.h"
#include "solidedge/seInterfaces.h"

class CCommands;
class mySelectorC;

// {6D0B6C41-3E2A-4F8B-9C51-2B7A8E4D1F63}
inline constexpr CLSID CLSID_AddInCommand = {0x6D0B6C41, 0x3E2A, 0x4F8B, {0x9C, 0x51, 0x2B, 0x7A, 0x8E, 0x4D, 0x1F, 0x63}};

class CCommand : public IUnknown,
                 public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                 public ATL::CComCoClass<CCommand, &CLSID_AddInCommand> {
public:
    class XCommandEvents : public XEventHandler<SolidEdgeFramework::ISECommandEvents,
                                                &SolidEdgeFramework::IID_ISECommandEvents, XCommandEvents> {
    public:
        STDMETHOD(Activate)() override;
        STDMETHOD(Deactivate)() override;
        // Ends the command: disconnects it, releases its Solid Edge objects,
        // runs its handler and drops the command's own reference.
        STDMETHOD(Terminate)() override;
        // Writes "more" (false) before the handler runs, whatever it answers.
        STDMETHOD(Idle)(long idleCount, VARIANT_BOOL* more) override;
        STDMETHOD(KeyDown)(short* keyCode, short shift) override;
        STDMETHOD(KeyPress)(short* keyAscii) override;
        STDMETHOD(KeyUp)(short* keyCode, short shift) override;
        CCommand* owner = nullptr;
    };
    class XMouseEvents : public XEventHandler<SolidEdgeFramework::ISEMouseEvents,
                                              &SolidEdgeFramework::IID_ISEMouseEvents, XMouseEvents> {
    public:
        STDMETHOD(MouseDown)(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
        STDMETHOD(MouseUp)(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
        STDMETHOD(MouseMove)(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
        STDMETHOD(MouseClick)(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
        STDMETHOD(MouseDblClick)(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
        STDMETHOD(MouseDrag)(short, short, double, double, double, IDispatch*, short, long, IDispatch*) override;
        CCommand* owner = nullptr;
    };
    class XWindowEvents : public XEventHandler<SolidEdgeFramework::ISECommandWindowEvents,
                                               &SolidEdgeFramework::IID_ISECommandWindowEvents, XWindowEvents> {
    public:
        STDMETHOD(WindowProc)(IDispatch* document, IDispatch* view, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result) override;
        CCommand* owner = nullptr;
    };

    CCommand() = default;
    virtual ~CCommand();

    HRESULT _InternalQueryInterface(REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        IUnknown* answer = static_cast<IUnknown*>(this);
        answer->AddRef();
        *out = answer;
        return S_OK;
    }

    // Connects the sinks to the Solid Edge command object (its reference
    // passes to the command); the HRESULT of the last connection step.
    virtual HRESULT SetCommandObject(IUnknown* command);
    // Disconnects every sink that exists.
    virtual void UnadviseFromEvents();
    // Releases the command interface, the mouse and the command object.
    virtual void ReleaseObjects();

    virtual HRESULT OnCommandEvent1() { return 0; }
    virtual HRESULT OnCommandEvent2() { return 0; }
    virtual HRESULT OnCommandEvent3() { return 0; }
    virtual HRESULT OnCommandEvent4(long, VARIANT_BOOL* more) {
        if (more) *more = 0;
        return 0;
    }
    virtual HRESULT OnCommandEvent5(short*, short) { return 0; }
    virtual HRESULT OnCommandEvent6(short*) { return 0; }
    virtual HRESULT OnCommandEvent7(short*, short) { return 0; }
    virtual HRESULT OnMouseEvent1(short, short, double, double, double, IDispatch*, long, IDispatch*) { return 0; }
    virtual HRESULT OnMouseEvent2(short, short, double, double, double, IDispatch*, long, IDispatch*) { return 0; }
    virtual HRESULT OnMouseEvent3(short, short, double, double, double, IDispatch*, long, IDispatch*) { return 0; }
    virtual HRESULT OnMouseEvent4(short, short, double, double, double, IDispatch*, long, IDispatch*) { return 0; }
    virtual HRESULT OnMouseEvent5(short, short, double, double, double, IDispatch*, long, IDispatch*) { return 0; }
    // The drag: button, shift, point, window, drag state, key point, located object.
    virtual HRESULT OnMouseEvent6(short, short, double, double, double, IDispatch*, short, long, IDispatch*) { return 0; }
    virtual HRESULT OnWindowEvent1(IDispatch*, IDispatch*, UINT, WPARAM, LPARAM, LRESULT*) { return 0; }

    // The kind of every command of the add-in: mouse and command-window
    // events as well as the command events.
    static constexpr long kMouseAndWindowEvents = 2;

    CCommands* owner = nullptr;
    long kind = kMouseAndWindowEvents;

protected:
    typedef _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>> unknownPtrT;
    typedef _com_ptr_t<_com_IIID<SolidEdgeFramework::ISECommand, &SolidEdgeFramework::IID_ISECommand>> commandPtrT;
    typedef _com_ptr_t<_com_IIID<SolidEdgeFramework::ISEMouse, &SolidEdgeFramework::IID_ISEMouse>> mousePtrT;

    unknownPtrT m_commandObject;
    commandPtrT m_command;
    // Asked for once as ISEMouse; the point of a pick is asked of the mouse
    // as ISEMouseEx, which this pointer does not promise.
    mousePtrT m_mouse;
    // The command window the window sink is advised on: it is unadvised
    // there, as the command may answer another object at every ask.
    unknownPtrT m_window;
    ATL::CComObject<XCommandEvents>* m_commandEvents = nullptr;
    ATL::CComObject<XMouseEvents>* m_mouseEvents = nullptr;
    ATL::CComObject<XWindowEvents>* m_windowEvents = nullptr;
};

class CLocateCommand : public CCommand {
public:
    CLocateCommand();
    // Clears the running pointer and empties the selector (a failure is
    // logged at 40000: nothing leaves the destructor).
    ~CLocateCommand() override;

    // The locate filter of the mouse; a failing HRESULT raises _com_error.
    void ClearLocateFilter();
    void AddLocateFilter(int entry);
    // The locate mode of the mouse (position 37); the result is ignored.
    void SetLocateOption(int value);

    // Activation sets up the mouse; mouse event 1 arms, event 4 with a
    // located object hands the pick to the selector when armed.
    HRESULT OnCommandEvent1() override;
    HRESULT OnMouseEvent1(short, short, double, double, double, IDispatch*, long, IDispatch*) override;
    HRESULT OnMouseEvent4(short button, short shift, double x, double y, double z, IDispatch* window, long keyPoint,
                          IDispatch* located) override;

    mySelectorC* selector = nullptr;
    int armed = 0;
};

// The locate command that exists, null when none.
extern CLocateCommand* runningLocateCommand;

// Creates and starts a locate command that fills the selector. Callers
// check runningLocateCommand first. Without a command object from Solid
// Edge nothing is made and nothing is reported; a failing start raises
// _com_error.
void startLocateCommand(seCom::dispatchPtrT application, mySelectorC* selector);
// Ends the running locate command from outside: its filter is reset, it is
// disconnected and released, and Solid Edge runs its command 45000. Nothing
// when none runs; a null Application raises E_POINTER, a failing call
// _com_error.
void stopLocateCommand(seCom::dispatchPtrT application);
