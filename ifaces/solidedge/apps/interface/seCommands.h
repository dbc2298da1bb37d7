// The owner of the add-in's Solid Edge event sinks: one sink per event
// interface, connected to the Application, to the AddIn's event source and
// (on request) to a model's recompute events, and disconnected again. The
// sinks reach the add-in object through currentAddIn; a sink called with no
// add-in object does nothing.
#pragma once

#include <windows.h>

#include "TeskCadCommMenu.h"
#include "atlcom.h"
#include "seCall.h"
#include "seEventSink.h"
#include "seSinkOutArgs.h"
#include "solidedge/seInterfaces.h"

namespace sefw = SolidEdgeFramework;

class CCommands : public IUnknown, public ATL::CComObjectRootEx<ATL::CComSingleThreadModel> {
public:
    class XApplicationEvents
        : public XEventHandler<sefw::ISEApplicationEvents, &sefw::IID_ISEApplicationEvents, XApplicationEvents> {
    public:
        STDMETHOD(AfterActiveDocumentChange)(IDispatch* document) override;
        STDMETHOD(AfterCommandRun)(long commandId) override;
        STDMETHOD(AfterDocumentOpen)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterDocumentPrint)(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
        STDMETHOD(AfterDocumentSave)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterEnvironmentActivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterNewDocumentOpen)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterNewWindow)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterWindowActivate)(IDispatch* window) override;
        STDMETHOD(BeforeCommandRun)(long) override { return E_NOTIMPL; }
        STDMETHOD(BeforeDocumentClose)(IDispatch* document) override;
        STDMETHOD(BeforeDocumentPrint)(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeEnvironmentDeactivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeWindowDeactivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeQuit)() override { return E_NOTIMPL; }
        STDMETHOD(BeforeDocumentSave)(IDispatch*) override { return E_NOTIMPL; }
    };

    class XFileUIEvents : public XEventHandler<sefw::ISEFileUIEvents, &sefw::IID_ISEFileUIEvents, XFileUIEvents> {
    public:
        // Every out argument is written on every way out (a null text, 0).
        STDMETHOD(OnFileOpenUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileSaveAsUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileNewUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileSaveAsImageUI)(BSTR* file, BSTR* title, long* width, long* height, long* quality) override {
            return sinkOut::notHandled(file, title, width, height, quality);
        }
        // The pending placement's file in both texts (S_OK), or nothing.
        STDMETHOD(OnPlacePartUI)(BSTR* fileName, BSTR* appendToTitle) override;
        STDMETHOD(OnCreateInPlacePartUI)(BSTR* file, BSTR* title, BSTR* templateName) override {
            return sinkOut::notHandled(file, title, templateName);
        }
    };

    class XShortCutMenuEvents
        : public XEventHandler<sefw::ISEShortCutMenuEvents, &sefw::IID_ISEShortCutMenuEvents, XShortCutMenuEvents> {
    public:
        STDMETHOD(BuildMenu)(BSTR environmentCategory, long menuContext, IDispatch* locatedObject,
                             SAFEARRAY** entryTexts, SAFEARRAY** commandIds) override;
    };

    class XAddInEvents : public XEventHandler<sefw::ISEAddInEvents, &sefw::IID_ISEAddInEvents, XAddInEvents> {
    public:
        XAddInEvents();
        ~XAddInEvents() override;
        STDMETHOD(OnCommand)(long commandId) override { return raw_OnCommand(commandId); }
        STDMETHOD(OnCommandHelp)(long, long, long) override { return E_NOTIMPL; }
        // Not handled: the menu text is left null for the caller.
        STDMETHOD(OnCommandUpdateUI)(long, long*, BSTR* menuItemText, long*) override {
            if (menuItemText) *menuItemText = nullptr;
            return E_NOTIMPL;
        }
        HRESULT raw_OnCommand(long commandId);
    };

    // Listens to a model's recompute events and lets each pass.
    class XModelRecomputeEvents
        : public XEventHandler<sefw::ISEModelRecomputeEvents, &sefw::IID_ISEModelRecomputeEvents,
                               XModelRecomputeEvents> {
    public:
        STDMETHOD(BeforeRecompute)() override { return S_OK; }
        STDMETHOD(AfterFeatureIsAdded)(long, IDispatch*) override { return S_OK; }
        STDMETHOD(BeforeFeatureIsDeleted)(long, IDispatch*) override { return S_OK; }
        STDMETHOD(AfterFeatureIsModified)(long, IDispatch*) override { return S_OK; }
        STDMETHOD(AfterRecompute)() override { return S_OK; }
        STDMETHOD(BeforeModelIsDeleted)(IDispatch*) override { return S_OK; }
    };

    CCommands();
    ~CCommands() override;

    HRESULT _InternalQueryInterface(REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        IUnknown* answer = static_cast<IUnknown*>(this);
        answer->AddRef();
        *out = answer;
        return S_OK;
    }

    // Keeps the Application and connects the application-events, the
    // shortcut-menu and the file-UI sinks to it.
    void SetApplicationObject(IDispatch* application);
    // Keeps the add-in's ISEAddIn and connects the add-in-events sink to its
    // event source (position 4), which it keeps for the disconnection.
    void SetAddInObject(sefw::ISEAddIn* addIn);
    // Connects the model-recompute sink to the first model of the document.
    void SetDocumentObject(IDispatch* document);
    // Disconnects every sink that exists, each from the source it was
    // connected to.
    void UnadviseFromEvents();

    // The one CCommands object (null when none).
    static CCommands* current();
    // The catalog's opened menu taken at construction.
    static TeskCadComm::cadIfaceUIC& menu();

private:
    // A sink object held by its owner: one counted reference, empty until
    // the sink is made and again once it is disconnected.
    template <class Sink>
    using heldSinkT = _com_ptr_t<_com_IIID<ATL::CComObject<Sink>, &IID_IUnknown>>;

    // One counted reference each.
    seCom::dispatchPtrT m_application;
    _com_ptr_t<_com_IIID<sefw::ISEAddIn, &sefw::IID_ISEAddIn>> m_addIn;
    seCom::dispatchPtrT m_model;
    // The sources the add-in events and the model's recompute events are
    // connected to, kept until their sinks leave them.
    _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>> m_addInEventSource;
    seCom::dispatchPtrT m_modelEvents;
    heldSinkT<XShortCutMenuEvents> m_shortCutMenuEvents;
    heldSinkT<XModelRecomputeEvents> m_modelRecomputeEvents;
    heldSinkT<XApplicationEvents> m_applicationEvents;
    heldSinkT<XFileUIEvents> m_fileUIEvents;
    heldSinkT<XAddInEvents> m_addInEvents;
};

// The error box of the sinks: "Fehler in Quorvane Addin" under the title
// "Quorvane", both translated, through the catalog's dialog manager. It
// throws nothing: when the box cannot be shown, an error record is written.
void showAddinErrorBox() noexcept;
