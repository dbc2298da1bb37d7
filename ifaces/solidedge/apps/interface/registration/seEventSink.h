// The add-ins' sink template for Solid Edge's event interfaces: a plain
// vtable implementation of one custom event interface over an ATL object
// with a single-threaded count. QueryInterface answers IUnknown and the
// event interface only. The sink keeps the cookie of its connection; advise
// and unadvise go through the source's connection point for the interface.
// Header-only; both add-ins use it.
#pragma once

#include <windows.h>

#include "atlcom.h"

template <class Interface, const IID* Iid, class Derived>
class XEventHandler : public Interface, public ATL::CComObjectRootEx<ATL::CComSingleThreadModel> {
public:
    // The sink's interface with a reference for the caller; null and
    // E_NOINTERFACE for any other.
    HRESULT _InternalQueryInterface(REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, *Iid)) return E_NOINTERFACE;
        Interface* answer = static_cast<Interface*>(this);
        answer->AddRef();
        *out = answer;
        return S_OK;
    }

    // A new sink with one reference held by the caller.
    static HRESULT create(ATL::CComObject<Derived>** out) {
        HRESULT hr = ATL::CComObject<Derived>::CreateInstance(out);
        if (SUCCEEDED(hr)) (*out)->AddRef();
        return hr;
    }

    HRESULT advise(IUnknown* source) { return ATL::AtlAdvise(source, static_cast<Interface*>(this), *Iid, &m_cookie); }
    HRESULT unadvise(IUnknown* source) {
        if (!m_cookie) return S_FALSE;
        HRESULT hr = ATL::AtlUnadvise(source, *Iid, m_cookie);
        m_cookie = 0;
        return hr;
    }
    DWORD cookie() const { return m_cookie; }

protected:
    DWORD m_cookie = 0;
};

// Drops the add-in's reference on a sink object and forgets it.
template <class Sink>
void releaseSink(ATL::CComObject<Sink>*& sink) {
    if (!sink) return;
    sink->Release();
    sink = nullptr;
}
