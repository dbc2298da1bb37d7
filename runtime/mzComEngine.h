// Access to the catalog's object engine of the core library: the engine
// accessor, the client functions that each make one engine call (creation by
// class name, the named services of the running-object table, class factory
// registration, waiting, the thread marshaller's flag), the type-name
// function through which proxy classes are found, and a few helpers offered
// for modules that serve classes themselves.
//
// Every function returns 0 for success and 1 for failure, also when the core
// library or its engine is not available. Out cells are mzComPtrT cells; on
// failure they are left empty.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "mzComBase.h"
#include "mzComString.h"
#include "tesk/engineService.h"

MZ_INTERFACE_ID(mzIComEngine, IID_mzIComEngine)
MZ_INTERFACE_ID(mzIComEngineFactory, IID_mzIComEngineFactory)
MZ_INTERFACE_ID(mzIComEngineROT, IID_mzIComEngineROT)
MZ_INTERFACE_ID(mzIComEngineROT2, IID_mzIComEngineROT2)
MZ_INTERFACE_ID(mzIComServiceFramework, IID_mzIComServiceFramework)
MZ_INTERFACE_ID(mzISystemMarshaller, IID_mzISystemMarshaller)
MZ_INTERFACE_ID(mzIExternalConState, IID_mzIExternalConState)
MZ_INTERFACE_ID(mzIExternalConStateV2, IID_mzIExternalConStateV2)
MZ_INTERFACE_ID(mzIComMutexMgr, IID_mzIComMutexMgr)
MZ_INTERFACE_ID(mzIComSharedMemoryMgr, IID_mzIComSharedMemoryMgr)
MZ_INTERFACE_ID(mzIComObjectStub, IID_mzIComObjectStub)
MZ_INTERFACE_ID(mzIComRemoteApi, IID_mzIComRemoteApi)

// Binds the engine on first use (the core export "mzComGetEngineRemote"),
// caches it until the last server stop or unload, and answers its
// "mzIComEngine" interface into out. The call that binds hands the module's
// server-state block to the engine once the engine lock is left. Returns 0
// whenever an engine is bound, also when it does not answer "mzIComEngine"
// (out then stays empty: test it before use).
unsigned mzComGetEngineRemote(mzComPtrT<mzIComEngine>& out);

// A new object of the class, asked for the interface.
unsigned mzComCreateObject(const mzIIDS& classId, const mzIIDS& iid, mzIUnknown** cell);
// The class named by at most 31 characters of the name.
unsigned mzComCreateObjectByName(const char* className, const mzIIDS& iid, mzIUnknown** cell);
unsigned mzComCreateObjectWithContext(mzIUnknown* context, const mzIIDS& classId, const mzIIDS& iid,
                                      mzIUnknown** cell);
unsigned mzComCreateObjectWithContext(mzIUnknown* context, const char* className, const mzIIDS& iid,
                                      mzIUnknown** cell);

// A named component of the running-object table (a null name is the empty
// ID "MZIIDEMTPY"), asked for the interface; "mzIComEngineROT2" is used when
// the engine answers it, else "mzIComEngineROT" (the extra value is lost).
unsigned mzComCreateComponent(const char* name, const mzIIDS& iid, int mode, mzIUnknown** cell, int extra = 0);
unsigned mzComCreateComponentById(const mzIIDS& name, const mzIIDS& iid, int mode, mzIUnknown** cell, int extra = 0);

unsigned mzComRegisterRunningObject(mzIUnknown* object, const char* name, int mode, unsigned* cookie);
unsigned mzComRevokeRunningObject(unsigned cookie);

// Registers the factory's "mzIUnknown" as class factory; the cookie revokes it.
unsigned mzComRegisterClassObject(mzIUnknown* factory, unsigned* cookie);
unsigned mzComRevokeClassObject(unsigned cookie);

// Waits while the engine serves calls carried to this thread.
unsigned mzComEngineWait(unsigned milliseconds, unsigned reserved = 0, int flags = 0);

// The flag of the thread marshaller (class "mzISystemMarshaller").
unsigned mzComMarshallerSetFlag(int flag);
unsigned mzComMarshallerGetFlag(int& flag);

// The cleaned name of a type ("TeskCadComm::cadApplicationProxyC" gives
// "cadApplicationProxyC"); computed once per type. Always 0.
unsigned mzComTypeName(const std::type_info& type, mzComStringC& out);
// The cleaning applied to a type's name text (compiler decorations already
// removed): "class ", "struct ", "const " and blanks go; then the text after
// the last "::" is the result, unless a "<" precedes that "::": then only
// the namespace of the last template argument goes.
mzComStringC mzComCleanTypeName(const char* typeName);

// Typed forms of the creation functions.
template <class T>
unsigned mzComCreateObjectByName(const char* className, mzComPtrT<T>& out) {
    return mzComCreateObjectByName(className, mzComPtrT<T>::iid(), out.cell());
}
template <class T>
unsigned mzComCreateComponent(const char* name, int mode, mzComPtrT<T>& out, int extra = 0) {
    return mzComCreateComponent(name, mzComPtrT<T>::iid(), mode, out.cell(), extra);
}

// ---------------------------------------------------------------------------
// Further client functions, offered for modules that need them; each returns
// 1 when the engine or the interface is missing.

unsigned mzComCreateObjectEx(void* a, unsigned b, void* c, void* d);
unsigned mzComFrameworkCall3(unsigned a, void* b);
unsigned mzComFrameworkCall4(unsigned a, unsigned b);
unsigned mzComFrameworkQuit();
unsigned mzComMarshallerRegisterEntry(const mzIIDS& id, void* handler, void* classModule);
unsigned mzComMarshallerRegisterEntry2(const mzIIDS& id, void* handler, void* classModule);
unsigned mzComCreateMutex(const mzIIDS& id, unsigned flags, void* module, mzIUnknown** cell);
// The empty ID and the flags 0x8000.
unsigned mzComCreateMutex(void* module, mzIUnknown** cell);
unsigned mzComSharedMemory(void* a, unsigned b, unsigned c, void* d);
unsigned mzComObjectStubCall(unsigned a);
unsigned mzComExternalConnectionStateV2(int& state);
unsigned mzComExternalConnectionState(int& state);
unsigned mzComExternalConnectionInfo(int& state, void*& info);
unsigned mzComCreateRemote(const mzIIDS& classId, void* a, unsigned b, mzIUnknown** cell);

// A deadline: an absolute time in seconds and milliseconds; seconds -1 means
// none (the timeout 4294967295).
struct mzComDeadlineS {
    int64_t seconds = -1;
    int milliseconds = 0;
    bool passed = false;
};
mzComDeadlineS mzComDeadlineFromTimeout(unsigned timeoutMs);
// False when there is none; once it has answered true it keeps answering true.
bool mzComDeadlinePassed(mzComDeadlineS& deadline);
// Milliseconds left: 0 once passed, 4294967295 when there is none.
unsigned mzComDeadlineRemaining(mzComDeadlineS& deadline);

// The file path of the module that contains the code address (at most 2048
// characters); empty when the address lies in no module.
mzComStringC mzComModulePath(const void* codeAddress);
// The same into a buffer of size characters, cut to fit and always ended.
void mzComModuleFileName(const void* codeAddress, wchar_t* buffer, unsigned size);

// True while the process is terminating: the core library may already be
// gone, so the unload cleanups make no engine or service calls then.
bool mzComProcessTerminating();
