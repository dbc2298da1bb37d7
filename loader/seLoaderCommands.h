// The owner of the loader's Solid Edge event sinks: the application events
// and the file-UI events on the Application, the add-in events on the
// AddIn's event source. Each sink holds a reference on the loader's add-in
// object while it is connected. Only the add-in events do anything: their
// OnCommand runs command 42.
#pragma once

#include <windows.h>

#include <utility>

#include "atlcom.h"
#include "seEventSink.h"
#include "seLoaderAddIn.h"
#include "seLoaderDispatch.h"
#include "seSinkOutArgs.h"
#include "solidedge/seInterfaces.h"

// {5B0F64D6-2C1B-4C86-9E6D-7E1B2E4C0A42}
inline constexpr CLSID CLSID_Commands = {0x5B0F64D6, 0x2C1B, 0x4C86, {0x9E, 0x6D, 0x7E, 0x1B, 0x2E, 0x4C, 0x0A, 0x42}};

namespace sefw = SolidEdgeFramework;

// What every loader sink keeps: one counted reference on the add-in object.
class loaderSinkOwnerC {
public:
    void holdOwner(CSEAddIn* owner) { owner_ = loader::shared(static_cast<sefw::ISolidEdgeAddIn*>(owner)); }
    void releaseOwner() { loader::letGo(owner_); }
    CSEAddIn* owner() const { return static_cast<CSEAddIn*>(owner_.get()); }

protected:
    ~loaderSinkOwnerC() = default;

private:
    loader::refT<sefw::ISolidEdgeAddIn> owner_;
};

class CCommands : public IUnknown,
                  public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                  public ATL::CComCoClass<CCommands, &CLSID_Commands> {
public:
    class XApplicationEvents
        : public XEventHandler<sefw::ISEApplicationEvents, &sefw::IID_ISEApplicationEvents, XApplicationEvents>,
          public loaderSinkOwnerC {
    public:
        STDMETHOD(AfterActiveDocumentChange)(IDispatch*) override { return S_OK; }
        STDMETHOD(AfterCommandRun)(long) override { return S_OK; }
        STDMETHOD(AfterDocumentOpen)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterDocumentPrint)(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
        STDMETHOD(AfterDocumentSave)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterEnvironmentActivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterNewDocumentOpen)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterNewWindow)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(AfterWindowActivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeCommandRun)(long) override { return E_NOTIMPL; }
        STDMETHOD(BeforeDocumentClose)(IDispatch*) override { return S_OK; }
        STDMETHOD(BeforeDocumentPrint)(IDispatch*, long, double*, long*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeEnvironmentDeactivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeWindowDeactivate)(IDispatch*) override { return E_NOTIMPL; }
        STDMETHOD(BeforeQuit)() override { return E_NOTIMPL; }
        STDMETHOD(BeforeDocumentSave)(IDispatch*) override { return E_NOTIMPL; }
    };

    class XFileUIEvents : public XEventHandler<sefw::ISEFileUIEvents, &sefw::IID_ISEFileUIEvents, XFileUIEvents>,
                          public loaderSinkOwnerC {
    public:
        // Every out argument is written, also where the loader gives no answer.
        STDMETHOD(OnFileOpenUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileSaveAsUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileNewUI)(BSTR* file, BSTR* title) override { return sinkOut::notHandled(file, title); }
        STDMETHOD(OnFileSaveAsImageUI)(BSTR* file, BSTR* title, long* width, long* height, long* quality) override {
            return sinkOut::notHandled(file, title, width, height, quality);
        }
        STDMETHOD(OnPlacePartUI)(BSTR* file, BSTR* title) override {
            sinkOut::clearAll(file, title);
            return S_OK;
        }
        STDMETHOD(OnCreateInPlacePartUI)(BSTR* file, BSTR* title, BSTR* templateName) override {
            return sinkOut::notHandled(file, title, templateName);
        }
    };

    class XAddInEvents : public XEventHandler<sefw::ISEAddInEvents, &sefw::IID_ISEAddInEvents, XAddInEvents>,
                         public loaderSinkOwnerC {
    public:
        STDMETHOD(OnCommand)(long commandId) override { return raw_OnCommand(commandId); }
        STDMETHOD(OnCommandHelp)(long, long, long) override { return E_NOTIMPL; }
        // Every command stays as it is; the loader has no menu text.
        STDMETHOD(OnCommandUpdateUI)(long, long*, BSTR* menuItemText, long*) override {
            if (menuItemText) *menuItemText = nullptr;
            return S_OK;
        }
        // Command 42 switches the loader off, the main add-in on and the
        // loader on again through the add-in collection; any other id does
        // nothing.
        HRESULT raw_OnCommand(long commandId);
    };

    CCommands() = default;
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

    // Keeps the Application and connects the application-events sink and
    // then the file-UI sink to it; the result of the last connection.
    HRESULT SetApplicationObject(IDispatch* application, CSEAddIn* owner);
    // Keeps the ISEAddIn and connects the add-in-events sink to its event
    // source (position 4) when that can be read; the source is kept for the
    // disconnection.
    void SetAddInObject(sefw::ISEAddIn* addIn, CSEAddIn* owner);
    // Disconnects the sinks, each from the source it was connected to, and
    // lets go of their owner references.
    void UnadviseFromEvents();

private:
    // One counted reference each; a sink is empty until it is made and again
    // once it is disconnected.
    loader::refT<IDispatch> m_application;
    loader::refT<sefw::ISEAddIn> m_addIn;
    // The event source the add-in events are connected to, kept until the
    // sink leaves it.
    loader::refT<IUnknown> m_addInEventSource;
    loader::refT<ATL::CComObject<XApplicationEvents>> m_applicationEvents;
    loader::refT<ATL::CComObject<XFileUIEvents>> m_fileUIEvents;
    loader::refT<ATL::CComObject<XAddInEvents>> m_addInEvents;
};
