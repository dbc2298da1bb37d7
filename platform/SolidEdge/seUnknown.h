// Reference counting and interface lookup for an object that answers a single
// COM interface besides IUnknown.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace sestandin {

// Derived is the concrete class (deleted when the count reaches zero), Iface
// the interface it implements and Iid that interface's identifier.
template <class Derived, class Iface, const IID& Iid>
class seUnknownT : public Iface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Iid)) {
            *out = static_cast<Iface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete static_cast<Derived*>(this);
        return ULONG(n);
    }
    // The references held now (a test checks what others keep of it).
    LONG references() const { return refs_; }

private:
    LONG refs_ = 1;
};

}  // namespace sestandin
