#include "seLoaderCommands.h"

#include "seLoaderDispatch.h"

namespace {

template <class Sink>
void dropSink(ATL::CComObject<Sink>*& sink, IUnknown* source) {
    if (!sink) return;
    sink->releaseOwner();
    if (source) sink->unadvise(source);
    sink->Release();
    sink = nullptr;
}

template <class Sink>
HRESULT connectSink(ATL::CComObject<Sink>*& sink, IUnknown* source, CSEAddIn* owner) {
    if (sink) dropSink(sink, source);
    HRESULT hr = Sink::create(&sink);
    if (FAILED(hr)) {
        sink = nullptr;
        return hr;
    }
    sink->holdOwner(owner);
    return sink->advise(source);
}

}  // namespace

CCommands::~CCommands() {
    if (m_addIn) m_addIn->Release();
    if (m_application) m_application->Release();
}

HRESULT CCommands::SetApplicationObject(IDispatch* application, CSEAddIn* owner) {
    if (application != m_application) {
        if (application) application->AddRef();
        if (m_application) m_application->Release();
        m_application = application;
    }
    if (!m_application) return E_POINTER;
    connectSink(m_applicationEvents, m_application, owner);
    return connectSink(m_fileUIEvents, m_application, owner);
}

void CCommands::SetAddInObject(sefw::ISEAddIn* addIn, CSEAddIn* owner) {
    if (addIn != m_addIn) {
        if (addIn) addIn->AddRef();
        if (m_addIn) m_addIn->Release();
        m_addIn = addIn;
    }
    if (!m_addIn) return;
    IUnknown* source = nullptr;
    if (FAILED(m_addIn->get_AddInEvents(&source)) || !source) return;
    connectSink(m_addInEvents, source, owner);
    source->Release();
}

void CCommands::UnadviseFromEvents() {
    dropSink(m_applicationEvents, m_application);
    dropSink(m_fileUIEvents, m_application);
    // The add-in events go through the connection point of the ISEAddIn
    // object itself.
    if (m_addIn) dropSink(m_addInEvents, m_addIn);
}

HRESULT CCommands::XAddInEvents::raw_OnCommand(long commandId) {
    if (commandId != loader::kCommandId) return S_OK;
    // Switching the loader off disconnects this sink and releases the
    // owner from inside this call: both stay alive until it returns.
    AddRef();
    CSEAddIn* self = owner();
    if (self) static_cast<sefw::ISolidEdgeAddIn*>(self)->AddRef();
    HRESULT hr = loader::entryGuard("raw_OnCommand", [self]() -> HRESULT {
        if (!self || !self->application()) loader::raise(E_POINTER);
        // One collection object throughout: the loader's own Application
        // reference goes with its disconnection.
        loader::refT<IDispatch> addIns = loader::getObject(self->application(), loader::did::application::AddIns);
        loader::connectFirst(addIns.get(), loader::kLoaderText, false);
        loader::connectFirst(addIns.get(), loader::kMainAddInText, true);
        loader::connectFirst(addIns.get(), loader::kLoaderText, true);
        return S_OK;
    });
    if (self) static_cast<sefw::ISolidEdgeAddIn*>(self)->Release();
    Release();
    return hr;
}
