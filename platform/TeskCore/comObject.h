// The COM objects of the stand-in's script host (the site, the facades over
// the stand-in's objects, the test item): reference counted, deleted when the
// count returns to 0, answering IUnknown and their interface with themselves.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>

namespace teskcore {

template <class I, const IID& Id>
class comObjectT : public I {
public:
    comObjectT() = default;
    comObjectT(const comObjectT&) = delete;
    comObjectT& operator=(const comObjectT&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (id != IID_IUnknown && id != Id && !answers(id)) return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count_); }
    ULONG STDMETHODCALLTYPE Release() override {
        long n = --count_;
        if (n == 0) delete this;
        return ULONG(n);
    }

protected:
    virtual ~comObjectT() = default;
    // A further interface id answered with the object itself.
    virtual bool answers(REFIID) const { return false; }

private:
    std::atomic<long> count_{0};
};

// An IDispatch without type information.
class dispatchObjectC : public comObjectT<IDispatch, IID_IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
};

}  // namespace teskcore
