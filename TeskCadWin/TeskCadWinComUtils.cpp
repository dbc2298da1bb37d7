/*
 * Connects COM objects of the CAD host to the catalog engine and wraps a few COM and window calls,
 * most of them traced on the codetrack channel. A COM dispatch is attached to an engine wrapper
 * component so that scripts can call it, and can be recovered from that wrapper again. Type checks
 * go through the dispatch's own ITypeInfo. The SAFEARRAY helpers report failures as ATL exceptions
 * rather than as codes. The message filter, the apartment guards, the per-thread initialiser and
 * the ROT pair each pair a registration or CoInitialize with its undo at destruction, at thread
 * end or through the returned cookie.
 */
#include "TeskCadWinComUtils.h"

#include <cstring>

#include "TeskCadCommLog.h"
#include "mzComEngine.h"
#include "threadSlots.h"

namespace TeskCadWin {

namespace {

const char* const kUtilSource = "TeskCadWin\\TeskCadWinCOM";

// Writes a trace line only when the channel lets trace level through, so a silent channel costs no
// string conversion.
void utilRecord(const char* signature, int line, const char* text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, logLevelTrace))
        logChannelWrite(channel, unsigned(logLevelTrace), kUtilSource, signature, line, mzComStringC(text));
}

}  // namespace

// ---------------------------------------------------------------------------
// Scripting proxies.

mzIDispatchC createScriptingProxy(IDispatch* dispatch) {
    static const char* const signature = "class mzIDispatchC __cdecl TeskCadWin::createScriptingProxy(struct IDispatch *)";
    // The steps run in order: the component is made by its registered name, then queried for the
    // wrapper interface, and only then given the COM dispatch. A failing step answers an empty
    // dispatch, so no half-made wrapper is handed out.
    return logTracedCallT(kUtilSource, signature, __LINE__, "createScriptingProxy(inDsp)", logLevelTrace, [&] {
        mzComPtrT<mzIDispatch> created;
        if (mzComCreateObjectByName("comadapter.dspwrapper", created) != 0 || !created) return mzIDispatchC();
        mzComPtrT<mzIComDispatchWrapper> wrapper;
        if (wrapper.queryAssign(created.get()) != 0 || !wrapper) return mzIDispatchC();
        wrapper->setWrappedDispatch(dispatch);
        utilRecord(signature, __LINE__, "create ok");
        // The caller receives the created component itself, not the queried wrapper interface.
        return mzIDispatchC(created);
    });
}

bool resolveScriptingProxy(const mzIDispatchC& dispatch, IDispatch** out) {
    static const char* const signature =
        "bool __cdecl TeskCadWin::resolveScriptingProxy(const class mzIDispatchC &,struct IDispatch **)";
    return logTracedCallT(kUtilSource, signature, __LINE__, "resolveScriptingProxy(inDsp,out)", logLevelTrace, [&] {
        // Cleared before any check, so a caller never sees a stale pointer after a false answer.
        if (out) *out = nullptr;
        if (!out || !dispatch) return false;
        mzComPtrT<mzIComDispatchWrapper> wrapper;
        // An engine dispatch that is not a wrapper fails this query, which is how a plain engine
        // object is told apart from a wrapped COM one.
        if (wrapper.queryAssign(dispatch.get()) != 0 || !wrapper) return false;
        wrapper->getWrappedDispatch(out);
        return true;
    });
}

namespace {

// The dispatch's own type information with a reference for the caller, or
// null.
ITypeInfo* typeInfoOf(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    ITypeInfo* info = nullptr;
    // Index 0 and locale 0 ask for the dispatch's own type, the only one IDispatch::GetTypeInfo
    // exposes.
    if (FAILED(dispatch->GetTypeInfo(0, 0, &info))) {
        // A failing object may still have written something.
        info = nullptr;
    }
    return info;
}

}  // namespace

int TestObjectGUIDCOM(IDispatch* dispatch, const GUID& guid) {
    static const char* const signature = "int __cdecl TeskCadWin::TestObjectGUIDCOM(struct IDispatch *,const struct _GUID &)";
    logFrameC frame(kUtilSource, signature, __LINE__, "TestObjectGUIDCOM", logLevelTrace);
    ITypeInfo* info = typeInfoOf(dispatch);
    if (!info) return 0;
    TYPEATTR* attributes = nullptr;
    // The attributes belong to the type information, so ReleaseTypeAttr must come before the final
    // Release.
    if (FAILED(info->GetTypeAttr(&attributes)) || !attributes) {
        info->Release();
        return 0;
    }
    // A byte comparison of the 16-byte GUIDs, the same test IsEqualGUID makes.
    bool equal = std::memcmp(&attributes->guid, &guid, sizeof(GUID)) == 0;
    info->ReleaseTypeAttr(attributes);
    info->Release();
    return equal ? 1 : 0;
}

std::wstring getDispatchTypeName(IDispatch* dispatch) {
    ITypeInfo* info = typeInfoOf(dispatch);
    if (!info) return {};
    BSTR name = nullptr;
    std::wstring out;
    // MEMBERID_NIL asks for the type's own name rather than a member's; the length is taken from
    // the BSTR, not from a terminator.
    if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) && name)
        out.assign(name, SysStringLen(name));
    // SysFreeString accepts null, so the failing path needs no branch of its own.
    SysFreeString(name);
    info->Release();
    return out;
}

bool isDispatchOfType(IDispatch* dispatch, const wchar_t* typeName) {
    // A null or empty name is refused first. Otherwise a dispatch without type information, whose
    // name comes back empty, would match the empty string.
    return typeName && *typeName && getDispatchTypeName(dispatch) == typeName;
}

// ---------------------------------------------------------------------------
// SAFEARRAYs.

void copySafeArrayDoubles(const ATL::CComSafeArray<double>& array, int count, double* out) {
    // Without an underlying SAFEARRAY there is nothing to read from.
    if (!static_cast<SAFEARRAY*>(array)) ATL::AtlThrow(E_FAIL);
    if (!out && count > 0) ATL::AtlThrow(E_POINTER);
    // Reading starts at the array's own lower bound. With bound 1 and count 3, elements 1, 2 and 3
    // land in out[0], out[1] and out[2].
    LONG lower = array.GetLowerBound(0);
    for (int i = 0; i < count; ++i) out[i] = array.GetAt(lower + i);
}

// Fixed counts: 16 for a 4x4 matrix, 2 and 3 for points. The caller's buffer must hold that many
// doubles.
void safeArrayToMatrix(const ATL::CComSafeArray<double>& array, double* out16) { copySafeArrayDoubles(array, 16, out16); }
void safeArrayToPoint2d(const ATL::CComSafeArray<double>& array, double* out2) { copySafeArrayDoubles(array, 2, out2); }
void safeArrayToPoint3d(const ATL::CComSafeArray<double>& array, double* out3) { copySafeArrayDoubles(array, 3, out3); }

void makeDoubleSafeArray(const double* values, unsigned count, ATL::CComSafeArray<double>& array) {
    // An array that cannot be destroyed keeps its content: appending behind
    // it would mix the old values with the new ones.
    HRESULT destroyed = array.Destroy();
    // Raising here, before any Add, leaves an array that cannot be emptied untouched.
    if (FAILED(destroyed)) ATL::AtlThrow(destroyed);
    if (!values && count > 0) ATL::AtlThrow(E_POINTER);
    for (unsigned i = 0; i < count; ++i) {
        // Add on the emptied array creates it with lower bound 0 and appends one element at a
        // time; values {1, 2, 3} become elements 0, 1 and 2.
        HRESULT hr = array.Add(values[i]);
        if (FAILED(hr)) ATL::AtlThrow(hr);
    }
}

// ---------------------------------------------------------------------------
// The message filter.

IMessageFilterImpl::IMessageFilterImpl() { CoRegisterMessageFilter(this, &previous_); }

IMessageFilterImpl::~IMessageFilterImpl() {
    // Puts back the filter that was in force before construction. The reference that
    // CoRegisterMessageFilter handed out for it is dropped only after it has been registered
    // again.
    CoRegisterMessageFilter(previous_, nullptr);
    if (previous_) previous_->Release();
}

HRESULT STDMETHODCALLTYPE IMessageFilterImpl::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
        *out = static_cast<IMessageFilter*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE IMessageFilterImpl::AddRef() { return ULONG(++count_); }
ULONG STDMETHODCALLTYPE IMessageFilterImpl::Release() { return ULONG(--count_); }

DWORD STDMETHODCALLTYPE IMessageFilterImpl::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    // Every incoming call is accepted, so the filter never holds back calls into this thread.
    return SERVERCALL_ISHANDLED;
}

DWORD STDMETHODCALLTYPE IMessageFilterImpl::RetryRejectedCall(HTASK, DWORD, DWORD rejectType) {
    return rejectType == SERVERCALL_REJECTED ? DWORD(-1) : 5000;
}

// While an outgoing call waits, pending messages stay queued instead of being dispatched.
DWORD STDMETHODCALLTYPE IMessageFilterImpl::MessagePending(HTASK, DWORD, DWORD) { return PENDINGMSG_WAITNOPROCESS; }

// ---------------------------------------------------------------------------
// Apartment guards.

comInitGuardC::comInitGuardC() : hr_(CoInitialize(nullptr)) {}

comInitGuardC::~comInitGuardC() {
    // Only a call that answered S_OK is undone; a failed CoInitialize such as RPC_E_CHANGED_MODE
    // leaves nothing to undo.
    if (hr_ == S_OK) CoUninitialize();
}

// Passing releaseThreadComInit with the slot ties each thread's cell to its cleanup.
threadComInitC::threadComInitC() : slot_(mzTlsAlloc(&releaseThreadComInit)) {}

threadComInitC::~threadComInitC() { mzTlsFree(slot_); }

HRESULT* threadComInitC::ensure() {
    void** cell = mzTlsValue(slot_);
    if (!cell) return nullptr;
    // The first call on a thread runs CoInitialize and keeps its answer in a heap cell; later
    // calls find the cell and do not initialise again. Without slot storage the answer is null.
    if (!*cell) *cell = new HRESULT(CoInitialize(nullptr));
    return static_cast<HRESULT*>(*cell);
}

namespace {
// One instance for the module, built at static initialisation, so the slot exists before any
// thread calls ensureThreadComInit.
threadComInitC theThreadComInit;
}  // namespace

bool ensureThreadComInit() {
    // The cell's HRESULT is not inspected, so the answer is true even when CoInitialize failed.
    theThreadComInit.ensure();
    return true;
}

void releaseThreadComInit(void* cell) {
    auto* hr = static_cast<HRESULT*>(cell);
    if (!hr) return;
    // Same rule as comInitGuardC: only S_OK is undone, and the cell is freed in either case.
    if (*hr == S_OK) CoUninitialize();
    delete hr;
}

// ---------------------------------------------------------------------------
// Running object table.

int RegisterWithROT(IUnknown* object, int flags, GUID guid, unsigned long& cookie) {
    static const char* const signature =
        "int __cdecl TeskCadWin::RegisterWithROT(struct IUnknown *,int,struct _GUID,unsigned long &)";
    logFrameC frame(kUtilSource, signature, __LINE__, "RegisterWithROT", logLevelTrace);
    IRunningObjectTable* table = nullptr;
    // The table comes with a reference that every exit below releases.
    if (FAILED(GetRunningObjectTable(0, &table)) || !table) {
        utilRecord(signature, __LINE__, "RegisterWithROT: Error, cant get ROT");
        return 0;
    }
    LPOLESTR text = nullptr;
    IMoniker* moniker = nullptr;
    // StringFromCLSID allocates the text with the COM task allocator, hence the CoTaskMemFree once
    // the moniker is made.
    HRESULT hr = StringFromCLSID(guid, &text);
    if (SUCCEEDED(hr)) hr = CreateItemMoniker(L"!", text, &moniker);
    if (text) CoTaskMemFree(text);
    if (FAILED(hr) || !moniker) {
        utilRecord(signature, __LINE__, "RegisterWithROT: Error, cannot create moniker");
        table->Release();
        return 0;
    }
    DWORD registered = 0;
    // flags goes to IRunningObjectTable::Register unchanged, for example
    // ROTFLAGS_REGISTRATIONKEEPSALIVE. The local moniker and table references are dropped right
    // after.
    hr = table->Register(DWORD(flags), object, moniker, &registered);
    moniker->Release();
    table->Release();
    if (FAILED(hr)) {
        utilRecord(signature, __LINE__, "RegisterWithROT: Error, cannot register");
        return 0;
    }
    // cookie is written only on success; on any failure it keeps the caller's value.
    cookie = registered;
    return 1;
}

bool RevokeFromROT(unsigned long cookie) {
    IRunningObjectTable* table = nullptr;
    if (FAILED(GetRunningObjectTable(0, &table)) || !table) return false;
    HRESULT hr = table->Revoke(DWORD(cookie));
    table->Release();
    // Only S_OK counts as revoked; a cookie the table does not know answers false.
    return hr == S_OK;
}

// ---------------------------------------------------------------------------
// Windows.

namespace {

BOOL CALLBACK findMainWindowProc(HWND window, LPARAM param) {
    // Invisible windows and owned ones, such as dialogs, are skipped. Returning FALSE stops the
    // enumeration at the first match.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) || GetWindow(window, GW_OWNER)) return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

}  // namespace

HWND getApplicationMainWindow() {
    static const char* const signature = "struct HWND__ * __cdecl TeskCadWin::getApplicationMainWindow(void)";
    return logTracedFrameT(kUtilSource, signature, __LINE__, "getApplicationMainWindow()", logLevelTrace, [] {
        HWND found = nullptr;
        // Only windows of the calling thread are searched, so this must run on the thread that
        // created the main window.
        EnumThreadWindows(GetCurrentThreadId(), findMainWindowProc, reinterpret_cast<LPARAM>(&found));
        return found;
    });
}

bool setApplicationForegroundWindow(HWND window) {
    static const char* const signature = "bool __cdecl TeskCadWin::setApplicationForegroundWindow(struct HWND__ *)";
    return logTracedFrameT(kUtilSource, signature, __LINE__, "setApplicationForegroundWindow(hwnd)", logLevelTrace,
                           [&] {
                               if (!window) return false;
                               // The synthetic Shift press and release give the process the last
                               // input event, one of the conditions under which Windows lets
                               // SetForegroundWindow succeed.
                               keybd_event(VK_SHIFT, 0, 0, 0);
                               keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
                               if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
                               return SetForegroundWindow(window) != FALSE;
                           });
}

// Going through intptr_t sign-extends: on 64-bit Windows, an int whose top bit is set also gets
// the upper 32 bits of the handle set.
HWND toWindowHandle(int value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

void outputDebugText(const mzComStringC* text) {
    if (!text) return;
    // Converted to a narrow string for OutputDebugStringA.
    OutputDebugStringA(text->toStdString().c_str());
}

}  // namespace TeskCadWin
