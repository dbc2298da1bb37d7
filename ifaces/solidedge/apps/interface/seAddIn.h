// The add-in object: the COM object that Solid Edge creates from the add-in
// class of velarix.dll and drives through ISolidEdgeAddIn. Its connection
// road starts the engine connection, announces the application object,
// checks the catalog environment, marks the AddIn object, advises the event
// sinks, makes the scripting objects and the model events, announces the
// CAD instance and attaches the edge bar; per environment it builds the
// buttons. The disconnection undoes it and stops the engine connection.
//
// No exception leaves a method Solid Edge calls: a COM error ends it with
// its HRESULT, any other exception is logged at 40000 and gives E_FAIL.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>

#include "TeskCadWinDragDrop.h"
#include "atlcom.h"
#include "cadProxies.h"
#include "seAddInForwarding.h"
#include "seAddInShared.h"
#include "seCall.h"
#include "seOccurrences.h"
#include "solidedge/seInterfaces.h"

// {B6EB5901-E978-11D0-B9E9-080136230602}
inline constexpr CLSID CLSID_SEAddIn = {0xB6EB5901, 0xE978, 0x11D0, {0xB9, 0xE9, 0x08, 0x01, 0x36, 0x23, 0x06, 0x02}};

class CCommands;
class CEdgeBarController;

class CSEAddIn : public solidEdgeAddInForwardT<CSEAddIn>,
                 public ISupportErrorInfo,
                 public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                 public ATL::CComCoClass<CSEAddIn, &CLSID_SEAddIn> {
public:
    // The drop handler of the active Solid Edge window: takes a drop of the
    // catalog's private format without reading it.
    struct myDragDropHandlerS : public TeskCadWin::TeskDropHandlerC {
        explicit myDragDropHandlerS(HWND window) : TeskCadWin::TeskDropHandlerC(window) {}
        bool onDrop(const mzComStringC& formatName, void* data) override;
    };

    CSEAddIn();
    ~CSEAddIn() override;

    HRESULT _InternalQueryInterface(REFIID iid, void** out);

    // ISolidEdgeAddIn hands these on unchanged.
    HRESULT raw_OnConnection(IDispatch* application, long connectMode, IDispatch* addInInstance);
    HRESULT raw_OnConnectToEnvironment(BSTR environmentCategory, IDispatch* environment, VARIANT_BOOL firstTime);
    HRESULT raw_OnDisconnection(long disconnectMode);

    // ISupportErrorInfo: S_FALSE for every interface.
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

    // The Application itself (null before the connection and after the
    // disconnection).
    seCom::dispatchPtrT& GetEdgeApp();

    // The buttons of one environment from the catalog's menu service.
    HRESULT CreateUserInterface(BSTR environmentCategory, IDispatch* environment, VARIANT_BOOL firstTime);

    // Handlers of the Solid Edge events; each does nothing and answers 0
    // while eventsEnabled is 0.
    HRESULT EVT_AfterActiveDocumentChange(const mzComStringC& unused);
    HRESULT EVT_AfterCommandRun(long commandId);
    HRESULT EVT_AfterWindowActivate(IDispatch* window);
    HRESULT EVT_BeforeDocumentClose(IDispatch* document);
    HRESULT EVT_BeforeCommandRun(long commandId);
    // The place-part request: S_OK after handing the pending placement
    // over (both strings replaced by its file, props by its options; the
    // pending placement is then empty), else E_NOTIMPL and nothing changed.
    HRESULT EVT_OnPlacePartUI(BSTR* fileName, BSTR* configuration, OccurrenceProps& props);
    // Keeps the file and the two flags as the pending placement and starts
    // Solid Edge's place-part command (E_POINTER without an Application).
    static void preparePlacementI(const mzComStringC& fileName, OccurrenceProps props);

    // What the handlers and the shortcut menu read.
    int state() const { return m_state; }
    const std::map<std::wstring, long>& commandIds() const { return m_commandIds; }
    myDragDropHandlerS* dropHandler() const { return m_dropHandler; }
    int geometricVersion() const { return m_geometricVersion; }
    std::wstring documentName() const { return m_documentName ? std::wstring(m_documentName) : std::wstring(); }
    ProxyPtrT<TeskCadProxies::cadEventC> modelChangedEvent() const { return m_modelChangedEvent; }
    ProxyPtrT<TeskCadProxies::cadEventC> modelSavedEvent() const { return m_modelSavedEvent; }

    // The edge-bar controller of the connection (null when not connected).
    CEdgeBarController* edgeBarController() const;

    // The scripting root as a scripting reference (null when there is none).
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> scriptingRoot();

private:
    HRESULT connectionRoad(IDispatch* application, IDispatch* addInInstance);
    HRESULT disconnectionRoad();
    void initScriptingProxies();
    void cleanUpScriptingProxies();

    seCom::dispatchPtrT m_addIn;
    seCom::dispatchPtrT m_application;
    int m_state = 0;
    myDragDropHandlerS* m_dropHandler = nullptr;
    ProxyPtrT<TeskCadProxies::cadEventC> m_modelChangedEvent;
    ProxyPtrT<TeskCadProxies::cadEventC> m_modelSavedEvent;
    int m_geometricVersion = 0;
    BSTR m_documentName = nullptr;
    std::map<std::wstring, long> m_commandIds;
    template <class Object>
    using heldObjectT = _com_ptr_t<_com_IIID<ATL::CComObject<Object>, &IID_IUnknown>>;
    heldObjectT<CEdgeBarController> m_edgeBarController;
    heldObjectT<CCommands> m_commands;
    // Whether "RegisterCadInstance" ran in this connection.
    bool m_instanceRegistered = false;
};
