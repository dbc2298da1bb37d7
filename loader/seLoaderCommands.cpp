#include "seLoaderCommands.h"

#include "seLoaderDispatch.h"

namespace {

template <class Sink>
using sinkRefT = loader::refT<ATL::CComObject<Sink>>;

template <class Sink>
void dropSink(sinkRefT<Sink>& sink, IUnknown* source) {
    if (!sink) return;
    sink->releaseOwner();
    if (source) sink->unadvise(source);
    loader::letGo(sink);
}

// The sink must be empty: one handed over before is dropped from its own
// source first.
template <class Sink>
HRESULT connectSink(sinkRefT<Sink>& sink, IUnknown* source, CSEAddIn* owner) {
    ATL::CComObject<Sink>* made = nullptr;
    HRESULT hr = Sink::create(&made);
    if (FAILED(hr)) return hr;
    sink.reset(made);  // the reference create took
    sink->holdOwner(owner);
    return sink->advise(source);
}

}  // namespace

CCommands::~CCommands() {
    loader::letGo(m_addInEventSource);
    loader::letGo(m_addIn);
    loader::letGo(m_application);
}

HRESULT CCommands::SetApplicationObject(IDispatch* application, CSEAddIn* owner) {
    // Handed over again, the sinks are connected anew: the earlier ones
    // leave the Application they were connected to, or Solid Edge would
    // call both.
    dropSink(m_applicationEvents, m_application.get());
    dropSink(m_fileUIEvents, m_application.get());
    loader::keep(m_application, application);
    if (!m_application) return E_POINTER;
    connectSink(m_applicationEvents, m_application.get(), owner);
    return connectSink(m_fileUIEvents, m_application.get(), owner);
}

// The add-in events are connected to the event source the AddIn hands out
// (position 4), which need not be the AddIn itself: the source is kept, and
// the sink leaves that source again, where its cookie was made.
void CCommands::SetAddInObject(sefw::ISEAddIn* addIn, CSEAddIn* owner) {
    dropSink(m_addInEvents, m_addInEventSource.get());
    loader::letGo(m_addInEventSource);
    loader::keep(m_addIn, addIn);
    if (!m_addIn) return;
    if (FAILED(m_addIn->get_AddInEvents(m_addInEventSource.put())) || !m_addInEventSource) {
        loader::letGo(m_addInEventSource);
        return;
    }
    connectSink(m_addInEvents, m_addInEventSource.get(), owner);
}

void CCommands::UnadviseFromEvents() {
    dropSink(m_applicationEvents, m_application.get());
    dropSink(m_fileUIEvents, m_application.get());
    dropSink(m_addInEvents, m_addInEventSource.get());
    loader::letGo(m_addInEventSource);
}

HRESULT CCommands::XAddInEvents::raw_OnCommand(long commandId) {
    if (commandId != loader::kCommandId) return S_OK;
    // Switching the loader off disconnects this sink and releases the
    // owner from inside this call: both stay alive until it returns.
    loader::refT<XAddInEvents> keepSink = loader::shared(this);
    CSEAddIn* self = owner();
    loader::refT<sefw::ISolidEdgeAddIn> keepOwner = loader::shared(static_cast<sefw::ISolidEdgeAddIn*>(self));
    return loader::entryGuard("raw_OnCommand", [self]() -> HRESULT {
        if (!self || !self->application()) loader::raise(E_POINTER);
        // One collection object throughout: the loader's own Application
        // reference goes with its disconnection.
        loader::refT<IDispatch> addIns = loader::getObject(self->application(), loader::did::application::AddIns);
        loader::connectFirst(addIns.get(), loader::kLoaderText, false);
        loader::connectFirst(addIns.get(), loader::kMainAddInText, true);
        loader::connectFirst(addIns.get(), loader::kLoaderText, true);
        return S_OK;
    });
}
