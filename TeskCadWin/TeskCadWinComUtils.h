// Bridges between Windows COM objects and the catalog engine's components,
// and a few Windows helpers:
// - a COM IDispatch wrapped into an engine dispatch ("comadapter.dspwrapper")
//   so that the catalog's scripts call it by name, and the COM object behind
//   such a wrapper obtained again;
// - whether a dispatch is of a COM type (by the GUID of its type information);
// - one-dimensional SAFEARRAYs of doubles read into and written from plain
//   arrays (points, vectors, 4x4 matrices);
// - a COM message filter, apartment-initialisation guards, the running
//   object table;
// - the calling thread's main window, bringing a window to the foreground,
//   and the window handle values of 32 bits that the CAD system delivers.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <atlsafe.h>

#include <string>

#include "mzComBase.h"
#include "mzComDispatch.h"

// The engine component that wraps a COM dispatch.
struct mzIComDispatchWrapper : mzIUnknown {
    // The attached COM dispatch with a reference for the caller.
    virtual unsigned getWrappedDispatch(IDispatch** out) = 0;  // 3
    virtual unsigned reserved4() = 0;                          // 4
    virtual unsigned setWrappedDispatch(IDispatch* dispatch) = 0;  // 5
};
MZ_INTERFACE_ID(mzIComDispatchWrapper, IID_mzIComDispatchWrapper)

namespace TeskCadWin {

// ---------------------------------------------------------------------------
// Scripting proxies.

// A new wrapper around the COM dispatch; empty when the wrapper cannot be
// made.
mzIDispatchC createScriptingProxy(IDispatch* dispatch);
// True with the attached COM dispatch (the caller releases it) when the
// engine dispatch is a wrapper; false and null otherwise.
bool resolveScriptingProxy(const mzIDispatchC& dispatch, IDispatch** out);

// 1 when the GUID of the dispatch's type information equals the GUID, else 0.
int TestObjectGUIDCOM(IDispatch* dispatch, const GUID& guid);

// The name of the dispatch's type in its own type information (the
// documentation of MEMBERID_NIL of its IDispatch::GetTypeInfo): the name a
// script's TypeName shows, "RefPlane" for a reference plane. Empty for a null
// dispatch or one without type information.
std::wstring getDispatchTypeName(IDispatch* dispatch);
// The dispatch's type carries that name (compared exactly, as type names are).
bool isDispatchOfType(IDispatch* dispatch, const wchar_t* typeName);

// ---------------------------------------------------------------------------
// SAFEARRAYs of doubles. The readers throw ATL::CAtlException: E_FAIL
// without an array, E_INVALIDARG for an element outside the array's bounds
// (the elements before it are copied), the HRESULT of a failed bound query.

void copySafeArrayDoubles(const ATL::CComSafeArray<double>& array, int count, double* out);
void safeArrayToMatrix(const ATL::CComSafeArray<double>& array, double* out16);
void safeArrayToPoint2d(const ATL::CComSafeArray<double>& array, double* out2);
void safeArrayToPoint3d(const ATL::CComSafeArray<double>& array, double* out3);
// Replaces the array's content by the values (lower bound 0). An array that
// cannot be destroyed raises its HRESULT and is left as it was.
void makeDoubleSafeArray(const double* values, unsigned count, ATL::CComSafeArray<double>& array);

// ---------------------------------------------------------------------------
// The message filter of the constructing thread, in force until destruction.

class IMessageFilterImpl : public IMessageFilter {
public:
    IMessageFilterImpl();
    virtual ~IMessageFilterImpl();
    IMessageFilterImpl(const IMessageFilterImpl&) = delete;
    IMessageFilterImpl& operator=(const IMessageFilterImpl&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    // The count never destroys the object: its owner's scope does.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // SERVERCALL_ISHANDLED.
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                               LPINTERFACEINFO info) override;
    // -1 (cancel) for SERVERCALL_REJECTED, else 5000 (retry after 5 s).
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType) override;
    // PENDINGMSG_WAITNOPROCESS.
    DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) override;

private:
    IMessageFilter* previous_ = nullptr;
    LONG count_ = 1;
};

// ---------------------------------------------------------------------------
// Apartment guards.

// CoInitialize for the guard's scope; CoUninitialize only when it answered S_OK.
class comInitGuardC {
public:
    comInitGuardC();
    ~comInitGuardC();
    comInitGuardC(const comInitGuardC&) = delete;
    comInitGuardC& operator=(const comInitGuardC&) = delete;
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// COM initialised once per thread, undone when the thread ends.
class threadComInitC {
public:
    threadComInitC();
    ~threadComInitC();
    threadComInitC(const threadComInitC&) = delete;
    threadComInitC& operator=(const threadComInitC&) = delete;

    // The calling thread's cell holding the HRESULT of its CoInitialize;
    // made on the thread's first call.
    HRESULT* ensure();

private:
    unsigned slot_;
};

// ensure on the global instance; always true.
bool ensureThreadComInit();
// The per-thread cleanup: CoUninitialize when the cell holds S_OK, then the
// cell is freed.
void releaseThreadComInit(void* cell);

// ---------------------------------------------------------------------------
// Running object table: registered under the item moniker "!" + the GUID's
// registry text with braces.

int RegisterWithROT(IUnknown* object, int flags, GUID guid, unsigned long& cookie);
bool RevokeFromROT(unsigned long cookie);

// ---------------------------------------------------------------------------
// Windows.

// The first visible window without an owner among the calling thread's
// top-level windows; null when there is none.
HWND getApplicationMainWindow();
// Restores a minimised window and brings it to the foreground.
bool setApplicationForegroundWindow(HWND window);
// A 32-bit window handle value sign-extended to a full handle.
HWND toWindowHandle(int value);
// The text to the debugger output; null does nothing.
void outputDebugText(const mzComStringC* text);

}  // namespace TeskCadWin
