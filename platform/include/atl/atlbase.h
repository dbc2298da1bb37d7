// The part of the compiler's COM class library that the add-in uses, for a
// toolchain that does not ship it: the exception that carries an HRESULT and
// the function that throws it. Only what the add-in uses is here.
#pragma once

#include <windows.h>

namespace ATL {

// An HRESULT thrown as an exception.
class CAtlException {
public:
    CAtlException() noexcept : m_hr(E_FAIL) {}
    CAtlException(HRESULT hr) noexcept : m_hr(hr) {}
    operator HRESULT() const noexcept { return m_hr; }

    HRESULT m_hr;
};

[[noreturn]] inline void AtlThrow(HRESULT hr) { throw CAtlException(hr); }

}  // namespace ATL
