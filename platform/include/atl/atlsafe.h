// The one-dimensional safe array wrapper of the compiler's COM class library,
// as far as the add-in uses it, for a toolchain that does not ship it. The
// wrapper owns its SAFEARRAY; failures throw ATL::CAtlException with the
// HRESULT.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "atlbase.h"

namespace ATL {

template <class T>
struct CComSafeArrayVarTypeT;
template <>
struct CComSafeArrayVarTypeT<double> {
    static constexpr VARTYPE vt = VT_R8;
};
template <>
struct CComSafeArrayVarTypeT<float> {
    static constexpr VARTYPE vt = VT_R4;
};
template <>
struct CComSafeArrayVarTypeT<LONG> {
    static constexpr VARTYPE vt = VT_I4;
};
template <>
struct CComSafeArrayVarTypeT<int> {
    static constexpr VARTYPE vt = VT_INT;
};

template <class T>
class CComSafeArray {
public:
    CComSafeArray() noexcept = default;
    // A one-dimensional array of count elements from the lower bound.
    explicit CComSafeArray(ULONG count, LONG lowerBound = 0) {
        HRESULT hr = Create(count, lowerBound);
        if (FAILED(hr)) AtlThrow(hr);
    }
    // A copy of the array (none for null).
    CComSafeArray(const SAFEARRAY* source) {
        if (source) {
            HRESULT hr = CopyFrom(source);
            if (FAILED(hr)) AtlThrow(hr);
        }
    }
    CComSafeArray(const CComSafeArray& other) : CComSafeArray(other.m_psa) {}
    CComSafeArray& operator=(const CComSafeArray& other) {
        if (this != &other) {
            HRESULT hr = CopyFrom(other.m_psa);
            if (FAILED(hr)) AtlThrow(hr);
        }
        return *this;
    }
    ~CComSafeArray() { Destroy(); }

    // A new array, locked while the wrapper holds it.
    HRESULT Create(ULONG count = 0, LONG lowerBound = 0) {
        HRESULT hr = Destroy();
        if (FAILED(hr)) return hr;
        SAFEARRAYBOUND bound{count, lowerBound};
        SAFEARRAY* created = SafeArrayCreate(CComSafeArrayVarTypeT<T>::vt, 1, &bound);
        if (!created) return E_OUTOFMEMORY;
        hr = SafeArrayLock(created);
        if (FAILED(hr)) {
            SafeArrayDestroy(created);
            return hr;
        }
        m_psa = created;
        return S_OK;
    }
    // Unlocks and destroys the held array; the pointer is cleared only when
    // both succeed.
    HRESULT Destroy() {
        if (!m_psa) return S_OK;
        HRESULT hr = SafeArrayUnlock(m_psa);
        if (FAILED(hr)) return hr;
        hr = SafeArrayDestroy(m_psa);
        if (FAILED(hr)) return hr;
        m_psa = nullptr;
        return S_OK;
    }
    // Takes over the array (locked from now on).
    HRESULT Attach(SAFEARRAY* source) {
        if (!source) return E_INVALIDARG;
        HRESULT hr = Destroy();
        if (FAILED(hr)) return hr;
        hr = SafeArrayLock(source);
        if (FAILED(hr)) return hr;
        m_psa = source;
        return S_OK;
    }
    // Hands the array out, unlocked, owned by the caller.
    SAFEARRAY* Detach() {
        SAFEARRAY* out = m_psa;
        if (out) SafeArrayUnlock(out);
        m_psa = nullptr;
        return out;
    }
    HRESULT CopyFrom(const SAFEARRAY* source) {
        HRESULT hr = Destroy();
        if (FAILED(hr) || !source) return hr;
        SAFEARRAY* copy = nullptr;
        hr = SafeArrayCopy(const_cast<SAFEARRAY*>(source), &copy);
        if (FAILED(hr)) return hr;
        hr = SafeArrayLock(copy);
        if (FAILED(hr)) {
            SafeArrayDestroy(copy);
            return hr;
        }
        m_psa = copy;
        return S_OK;
    }

    LONG GetLowerBound(UINT dimension = 0) const {
        LONG bound = 0;
        HRESULT hr = m_psa ? SafeArrayGetLBound(m_psa, dimension + 1, &bound) : E_FAIL;
        if (FAILED(hr)) AtlThrow(hr);
        return bound;
    }
    LONG GetUpperBound(UINT dimension = 0) const {
        LONG bound = 0;
        HRESULT hr = m_psa ? SafeArrayGetUBound(m_psa, dimension + 1, &bound) : E_FAIL;
        if (FAILED(hr)) AtlThrow(hr);
        return bound;
    }
    ULONG GetCount(UINT dimension = 0) const { return ULONG(GetUpperBound(dimension) - GetLowerBound(dimension) + 1); }

    // The element at the index (counted from the lower bound's value, not
    // from 0); E_FAIL without an array, E_INVALIDARG outside its bounds.
    T& GetAt(LONG index) const {
        if (!m_psa) AtlThrow(E_FAIL);
        LONG lower = GetLowerBound(), upper = GetUpperBound();
        if (index < lower || index > upper) AtlThrow(E_INVALIDARG);
        return static_cast<T*>(m_psa->pvData)[index - lower];
    }
    HRESULT SetAt(LONG index, const T& value) {
        if (!m_psa) return E_FAIL;
        LONG lower = GetLowerBound(), upper = GetUpperBound();
        if (index < lower || index > upper) return E_INVALIDARG;
        static_cast<T*>(m_psa->pvData)[index - lower] = value;
        return S_OK;
    }
    // Appends one element; the first append creates the array with lower
    // bound 0.
    HRESULT Add(const T& value) {
        if (!m_psa) {
            HRESULT hr = Create(1, 0);
            if (FAILED(hr)) return hr;
            static_cast<T*>(m_psa->pvData)[0] = value;
            return S_OK;
        }
        ULONG count = GetCount();
        HRESULT hr = SafeArrayUnlock(m_psa);
        if (FAILED(hr)) return hr;
        SAFEARRAYBOUND bound{count + 1, GetLowerBound()};
        hr = SafeArrayRedim(m_psa, &bound);
        HRESULT relock = SafeArrayLock(m_psa);
        if (FAILED(hr)) return hr;
        if (FAILED(relock)) return relock;
        static_cast<T*>(m_psa->pvData)[count] = value;
        return S_OK;
    }

    operator SAFEARRAY*() const noexcept { return m_psa; }
    SAFEARRAY** GetSafeArrayPtr() noexcept { return &m_psa; }

    SAFEARRAY* m_psa = nullptr;
};

}  // namespace ATL
