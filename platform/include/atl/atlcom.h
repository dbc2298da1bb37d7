// The part of the compiler's COM class library that the add-ins use for
// their COM objects, for a toolchain that does not ship it: the
// single-threaded object root, the creatable-class base, the counted object
// around a class, the module with its lock count and object map, the class
// factory, and the connection-point advise and unadvise of event sinks.
//
// A class derives from CComObjectRootEx<CComSingleThreadModel> and
// implements _InternalQueryInterface: the interfaces it answers, each handed
// out with a reference taken for the caller, the out pointer null when it
// refuses (E_POINTER without one). CComObject<T> adds the counted IUnknown;
// its QueryInterface is _InternalQueryInterface and adds nothing.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <unknwn.h>

#include <new>

#include "atlbase.h"

namespace ATL {

class CComSingleThreadModel {
public:
    static ULONG Increment(LONG* p) noexcept { return ULONG(++*p); }
    static ULONG Decrement(LONG* p) noexcept { return ULONG(--*p); }
};

// The module: counts the objects alive and the server locks, and keeps the
// per-user registration switch.
class CAtlModule {
public:
    LONG Lock() noexcept { return InterlockedIncrement(&m_nLockCnt); }
    LONG Unlock() noexcept { return InterlockedDecrement(&m_nLockCnt); }
    LONG GetLockCount() const noexcept { return m_nLockCnt; }
    bool perUser = false;

private:
    LONG m_nLockCnt = 0;
};

// The one module of the library; each library defines it.
CAtlModule& AtlModule();

template <class ThreadModel>
class CComObjectRootEx {
public:
    CComObjectRootEx() = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;
    virtual ~CComObjectRootEx() = default;

    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

protected:
    LONG m_dwRef = 0;
};

// The counted object around Base. Creation counts a module lock until the
// object is destroyed.
template <class Base>
class CComObject final : public Base {
public:
    CComObject() { AtlModule().Lock(); }
    ~CComObject() override { AtlModule().Unlock(); }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = this->InternalRelease();
        if (left == 0) {
            // A reference taken during the clean-up must not destroy twice.
            this->m_dwRef = 1;
            this->FinalRelease();
            delete this;
        }
        return left;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return this->_InternalQueryInterface(iid, out); }

    // A new object with the count 0; FinalConstruct's failure destroys it.
    static HRESULT CreateInstance(CComObject<Base>** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto* object = new (std::nothrow) CComObject<Base>();
        if (!object) return E_OUTOFMEMORY;
        object->m_dwRef = 1;
        HRESULT hr = object->FinalConstruct();
        object->m_dwRef = 0;
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        *out = object;
        return S_OK;
    }
};

// The creatable-class base: the class id and the creation of a new object
// asked for an interface.
template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static HRESULT CreateInstance(REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        CComObject<T>* object = nullptr;
        HRESULT hr = CComObject<T>::CreateInstance(&object);
        if (FAILED(hr)) return hr;
        object->AddRef();
        hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
};

// One entry of a library's object map.
struct atlObjectEntryS {
    const CLSID* clsid;
    HRESULT (*create)(REFIID iid, void** out);
};

// The class factory of one entry; it counts a module lock while it lives.
class CComClassFactory final : public IClassFactory {
public:
    explicit CComClassFactory(const atlObjectEntryS& entry) : entry_(entry) { AtlModule().Lock(); }
    ~CComClassFactory() { AtlModule().Unlock(); }

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(InterlockedIncrement(&count_)); }
    STDMETHOD_(ULONG, Release)() override {
        LONG left = InterlockedDecrement(&count_);
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return entry_.create(iid, out);
    }
    STDMETHOD(LockServer)(BOOL lock) override {
        if (lock) AtlModule().Lock();
        else AtlModule().Unlock();
        return S_OK;
    }

private:
    atlObjectEntryS entry_;
    LONG count_ = 0;
};

// DllGetClassObject over an object map of count entries.
inline HRESULT AtlGetClassObject(const atlObjectEntryS* map, size_t count, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (!IsEqualCLSID(*map[i].clsid, clsid)) continue;
        auto* factory = new (std::nothrow) CComClassFactory(map[i]);
        if (!factory) return E_OUTOFMEMORY;
        factory->AddRef();
        HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The source's connection point for the interface (a reference for the
// caller).
inline HRESULT AtlFindConnectionPoint(IUnknown* source, REFIID iid, IConnectionPoint** point) {
    if (!source) return E_INVALIDARG;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr)) return hr;
    hr = container->FindConnectionPoint(iid, point);
    container->Release();
    return hr;
}

// Connects a sink to the connection point of the interface on the source;
// the cookie identifies the connection.
inline HRESULT AtlAdvise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie) {
    if (!cookie) return E_INVALIDARG;
    IConnectionPoint* point = nullptr;
    HRESULT hr = AtlFindConnectionPoint(source, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Advise(sink, cookie);
    point->Release();
    return hr;
}

inline HRESULT AtlUnadvise(IUnknown* source, REFIID iid, DWORD cookie) {
    IConnectionPoint* point = nullptr;
    HRESULT hr = AtlFindConnectionPoint(source, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}

}  // namespace ATL
