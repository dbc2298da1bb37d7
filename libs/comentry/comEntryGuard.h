// The guard of a method that a caller outside the library calls through
// COM (Solid Edge, OLE or the catalog calling into either add-in or into the
// catalog window's drag and drop): no C++ exception leaves such a method,
// whatever its body throws, a failure is never answered as success, and
// every failure that ends the body goes to the caller's recorder.
//
//   HRESULT STDMETHODCALLTYPE myObjectC::Drop(...) {
//       return comEntryGuardT(
//           [&]() -> HRESULT { ...; return S_OK; },
//           [](HRESULT answer) { record the failure; });
//   }
//
// The answers:
// - a COM error (_com_error) or an HRESULT thrown by the COM class library
//   (ATL::CAtlException): its HRESULT; one that carries a success code
//   gives E_FAIL;
// - any other exception: E_FAIL.
// The recorder runs inside the handler with the answer the method gives, so
// that it may look at the exception itself (`throw;` in a try block of its
// own, see describeCurrentException). An exception that leaves the recorder
// (a log or an error box that fails) is dropped, and the method still
// answers. Header-only; it knows nothing of Solid Edge or the catalog, so
// that every library with COM entries may use it.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <exception>
#include <new>
#include <string>

#include "atlbase.h"

namespace comEntryDetail {

inline HRESULT failureOf(HRESULT hr) noexcept { return FAILED(hr) ? hr : E_FAIL; }

template <class Record>
void recordQuietly(Record& record, HRESULT answer) noexcept {
    try {
        record(answer);
    } catch (...) {
    }
}

}  // namespace comEntryDetail

template <class Body, class Record>
HRESULT comEntryGuardT(Body&& body, Record&& record) noexcept {
    try {
        return body();
    } catch (const _com_error& e) {
        const HRESULT answer = comEntryDetail::failureOf(e.Error());
        comEntryDetail::recordQuietly(record, answer);
        return answer;
    } catch (const ATL::CAtlException& e) {
        const HRESULT answer = comEntryDetail::failureOf(HRESULT(e));
        comEntryDetail::recordQuietly(record, answer);
        return answer;
    } catch (...) {
        comEntryDetail::recordQuietly(record, E_FAIL);
        return E_FAIL;
    }
}

// From inside a recorder (or any other handler): what the exception being
// handled is, in a few words ("COM error 0x80070005", "out of memory", the
// text of a standard exception, "an exception of another kind"). A library
// that knows further kinds tells them apart itself before it asks this.
inline std::string describeCurrentException() {
    char code[16];
    try {
        throw;
    } catch (const _com_error& e) {
        wsprintfA(code, "%08lX", static_cast<unsigned long>(e.Error()));
        return std::string("COM error 0x") + code;
    } catch (const ATL::CAtlException& e) {
        wsprintfA(code, "%08lX", static_cast<unsigned long>(HRESULT(e)));
        return std::string("COM error 0x") + code;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of another kind";
    }
}
