// The guard of every method that Solid Edge, OLE or the catalog calls into
// the add-in through COM: no C++ exception leaves such a method, whatever its
// body throws, and a failure is never answered as success.
//
//   HRESULT STDMETHODCALLTYPE myObjectC::Drop(...) {
//       return TeskCadWin::comEntryGuardT(
//           [&]() -> HRESULT { ...; return S_OK; },
//           [](const mzComStringC* description) { record the failure; });
//   }
//
// The answers:
// - a COM error (_com_error) or an HRESULT thrown by the COM class library
//   (ATL::CAtlException): its HRESULT, nothing recorded (the thrower has
//   reported it); one that carries a success code gives E_FAIL;
// - a failed scripting call (proxyExecuteExceptionC): E_FAIL, recorded with
//   its description;
// - any other exception: E_FAIL, recorded without a description (null).
// The recorder runs inside the handler; an exception that leaves it (a log or
// an error box that fails) is dropped, and the method still answers E_FAIL.
#pragma once

#include <windows.h>
#include <comdef.h>

#include "atlbase.h"
#include "mzComString.h"
#include "proxyAutoTypeCast.h"

namespace TeskCadWin {

namespace comEntryDetail {

inline HRESULT failureOf(HRESULT hr) noexcept { return FAILED(hr) ? hr : E_FAIL; }

template <class Record>
void recordQuietly(Record& record, const mzComStringC* description) noexcept {
    try {
        record(description);
    } catch (...) {
    }
}

}  // namespace comEntryDetail

template <class Body, class Record>
HRESULT comEntryGuardT(Body&& body, Record&& record) noexcept {
    try {
        return body();
    } catch (const _com_error& e) {
        return comEntryDetail::failureOf(e.Error());
    } catch (const ATL::CAtlException& e) {
        return comEntryDetail::failureOf(HRESULT(e));
    } catch (const proxyExecuteExceptionC& e) {
        comEntryDetail::recordQuietly(record, &e.description);
        return E_FAIL;
    } catch (...) {
        comEntryDetail::recordQuietly(record, nullptr);
        return E_FAIL;
    }
}

}  // namespace TeskCadWin
