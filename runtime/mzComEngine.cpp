#include "mzComEngine.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>

#if defined(__GNUC__)
#include <cxxabi.h>  // the Itanium ABI's demangler: GCC's type names are mangled
#endif

#include "baseRuntime.h"
#include "moduleRegistry.h"
#include "mzComServerState.h"
#include "rwSpinLock.h"
#include "startupLoader.h"

namespace {

// Guards the binding, the start count and the marks of a start-up, start or
// stop under way. The engine itself is always called without it: a call out
// may wait for other threads of the catalog, and they for the add-in.
lazyCriticalSectionC engineLock;
mzIComEngineRemote* cachedEngine = nullptr;  // with a reference of its own
bool cleanupRegistered = false;
int startCount = 0;
FARPROC engineExportSlot = nullptr;
// The thread running the module's start-up for the engine it has just bound
// (0 when none runs).
volatile LONG startupThread = 0;
// The thread running a start or a stop of the server (0 when none runs).
// The start or stop calls the engine without the lock; meanwhile the engine
// stays cached for every other thread, and other starts, stops and new
// bindings wait for it. The unload cleanup does not wait: it leaves the
// engine to the start or stop under way (see engineCleanup).
volatile LONG transitionThread = 0;
// How long they wait at most; a start or stop that takes longer is taken
// for hung, and the waiter goes on without it (see awaitTransitionLocked).
constexpr ULONGLONG kTransitionWaitMilliseconds = 120000;

mzIUnknown** cachedEngineCell() { return reinterpret_cast<mzIUnknown**>(&cachedEngine); }

// With the engine lock held once by the caller: while another thread runs
// the module's start-up for the engine it has just bound, the lock is let
// go and the caller waits, so that no thread is handed an engine whose
// class factory and proxy classes are not registered yet. The thread doing
// the start-up passes at once: its inits call the engine themselves.
void awaitStartupLocked() {
    const LONG self = LONG(GetCurrentThreadId());
    for (;;) {
        LONG running = atomicCompareExchangeInt(&startupThread, 0, 0).value;
        if (running == 0 || running == self) return;
        engineLock.leave();
        Sleep(1);
        engineLock.enter();
    }
}

// With the engine lock held once by the caller: while another thread runs a
// start or a stop, the lock is let go and the caller waits, at most
// kTransitionWaitMilliseconds. The thread running it passes at once (the
// engine may call the add-in back from inside the start or the stop). False
// when the bound passed with the other still under way.
bool awaitTransitionLocked() {
    const LONG self = LONG(GetCurrentThreadId());
    const ULONGLONG end = GetTickCount64() + kTransitionWaitMilliseconds;
    for (;;) {
        LONG running = atomicCompareExchangeInt(&transitionThread, 0, 0).value;
        if (running == 0 || running == self) return true;
        if (GetTickCount64() >= end) return false;
        engineLock.leave();
        Sleep(1);
        engineLock.enter();
    }
}

// Marks this thread's start or stop as under way, under the lock, from
// construction to destruction (unless another mark of this thread was
// there first: a start or stop made from inside one is part of it).
class transitionMarkC {
public:
    transitionMarkC() {
        lazyCriticalSectionLockC hold(engineLock);
        owner_ = atomicCompareExchangeInt(&transitionThread, 0, LONG(GetCurrentThreadId())).exchanged;
    }
    ~transitionMarkC() {
        if (!owner_) return;
        lazyCriticalSectionLockC hold(engineLock);
        InterlockedExchange(&transitionThread, 0);
    }
    transitionMarkC(const transitionMarkC&) = delete;
    transitionMarkC& operator=(const transitionMarkC&) = delete;

private:
    bool owner_ = false;
};

// Whether another thread runs the module's start-up or a start or stop now
// (with the engine lock held by the caller).
bool otherThreadUnderWayLocked() {
    const LONG self = LONG(GetCurrentThreadId());
    for (volatile LONG* mark : {&startupThread, &transitionThread}) {
        LONG running = atomicCompareExchangeInt(mark, 0, 0).value;
        if (running != 0 && running != self) return true;
    }
    return false;
}

// At unload: withdraw the block and drop the engine, unless the process is
// terminating, when the core library may already be gone; then the pointer
// is only forgotten. The unload runs under the loader lock, where no thread
// may be waited for: while another thread runs the module's start-up, a
// start or a stop, the engine is that thread's to drop (a stop drops it
// itself), and the cleanup leaves it alone rather than release it twice.
void engineCleanup() {
    lazyCriticalSectionLockC hold(engineLock);
    // The runner has taken the cleanup out of its list: a binding made after
    // this one registers it again.
    cleanupRegistered = false;
    mzIComEngineRemote* engine = cachedEngine;
    if (!engine) return;
    if (mzComProcessTerminating()) {
        cachedEngine = nullptr;
        return;
    }
    if (otherThreadUnderWayLocked()) return;
    engine->detachServerState(mzComServerStateBlock());
    cachedEngine = nullptr;
    engine->disconnect(cachedEngineCell());
    engine->Release();
}

void emptyCell(mzIUnknown** cell) {
    if (!cell) return;
    mzIUnknown* old = *cell;
    *cell = nullptr;
    if (old) old->Release();
}

// The result, with the cell left empty on failure.
unsigned finish(unsigned rc, mzIUnknown** cell) {
    if (rc != 0 || (cell && !*cell)) {
        emptyCell(cell);
        return 1;
    }
    return 0;
}

// The cached engine object (binding it first when needed).
unsigned bindEngine(mzComPtrT<mzIComEngineRemote>& engineOut, mzComPtrT<mzIComEngine>* engineIface);

unsigned engineObject(mzComPtrT<mzIComEngineRemote>& out) {
    if (bindEngine(out, nullptr) != 0) return 1;
    return out ? 0 : 1;
}

// The client pattern: the engine, its interface I, one call.
template <class I, class F>
unsigned withEngine(F&& call) {
    mzComPtrT<mzIComEngineRemote> engine;
    if (engineObject(engine) != 0) return 1;
    mzComPtrT<I> iface;
    if (engine->QueryInterface(mzInterfaceIdT<I>::id(), iface.cell()) != 0 || !iface) return 1;
    return call(iface.get());
}

// The thread marshaller object asked for its interface I, and one call.
template <class I, class F>
unsigned withMarshaller(F&& call) {
    mzComPtrT<I> iface;
    if (mzComCreateObject(IID_mzISystemMarshaller(), mzInterfaceIdT<I>::id(), iface.cell()) != 0 || !iface) return 1;
    return call(iface.get());
}

}  // namespace

namespace {

// The cached engine object (binding it and running the module's start-up
// first when needed) and, when asked, its "mzIComEngine" interface (left
// empty when the engine does not answer it).
unsigned bindEngine(mzComPtrT<mzIComEngineRemote>& engineOut, mzComPtrT<mzIComEngine>* engineIface) {
    mzComPtrT<mzIComEngineRemote> boundNow;
    {
        lazyCriticalSectionLockC hold(engineLock);
        awaitStartupLocked();
        // With the engine cached, a start or stop under way on another thread
        // is not waited for: its calls out may wait for this thread's call.
        // Without it, a stop under way has just dropped it: a new binding
        // comes after that stop.
        if (!cachedEngine) {
            if (!awaitTransitionLocked()) {
                engineOut.release();
                if (engineIface) engineIface->release();
                return 1;
            }
            awaitStartupLocked();
        }
        if (!cachedEngine) {
            if (!bindCoreExport("mzComGetEngineRemote", &engineExportSlot)) {
                engineOut.release();
                if (engineIface) engineIface->release();
                return 1;
            }
            auto generic = reinterpret_cast<void (*)()>(std::atomic_ref<FARPROC>(engineExportSlot).load());
            auto engineExport = reinterpret_cast<mzEngineExportF>(generic);
            mzComPtrT<mzIUnknown> temporary;
            if (engineExport(temporary.cell()) != 0 || !temporary) {
                engineOut.release();
                if (engineIface) engineIface->release();
                return 1;
            }
            cachedEngine = static_cast<mzIComEngineRemote*>(temporary.get());
            cachedEngine->AddRef();
            if (!cleanupRegistered) {
                registerGlobalCleanup(&engineCleanup, -30000);
                cleanupRegistered = true;
            }
            boundNow = cachedEngine;
            // Other threads wait from here until the start-up has run.
            InterlockedExchange(&startupThread, LONG(GetCurrentThreadId()));
        }
        engineOut = cachedEngine;
        if (engineIface) {
            engineIface->release();
            if (cachedEngine->QueryInterface(IID_mzIComEngine(), engineIface->cell()) != 0) engineIface->release();
        }
    }
    if (boundNow) {
        // Outside the lock: the engine runs the module's inits now, and they
        // may call the engine themselves. Only then do other threads go on.
        struct startupDoneC {
            ~startupDoneC() {
                lazyCriticalSectionLockC hold(engineLock);
                InterlockedExchange(&startupThread, 0);
            }
        } done;
        boundNow->attachServerState(mzComServerStateBlock());
    }
    return 0;
}

}  // namespace

unsigned mzComGetEngineRemote(mzComPtrT<mzIComEngine>& out) {
    mzComPtrT<mzIComEngineRemote> engine;
    return bindEngine(engine, &out);
}

unsigned mzComCreateObject(const mzIIDS& classId, const mzIIDS& iid, mzIUnknown** cell) {
    return mzComCreateObjectWithContext(nullptr, classId, iid, cell);
}

unsigned mzComCreateObjectByName(const char* className, const mzIIDS& iid, mzIUnknown** cell) {
    return mzComCreateObject(mzIIDS(className), iid, cell);
}

unsigned mzComCreateObjectWithContext(mzIUnknown* context, const mzIIDS& classId, const mzIIDS& iid,
                                      mzIUnknown** cell) {
    if (!cell) return 1;
    emptyCell(cell);
    unsigned rc = withEngine<mzIComEngineFactory>([&](mzIComEngineFactory* factory) -> unsigned {
        mzComPtrT<mzIUnknown> object;
        if (factory->createObject(context, classId, object.cell()) != 0 || !object) return 1;
        return object->QueryInterface(iid, cell);
    });
    return finish(rc, cell);
}

unsigned mzComCreateObjectWithContext(mzIUnknown* context, const char* className, const mzIIDS& iid,
                                      mzIUnknown** cell) {
    return mzComCreateObjectWithContext(context, mzIIDS(className), iid, cell);
}

unsigned mzComCreateComponent(const char* name, const mzIIDS& iid, int mode, mzIUnknown** cell, int extra) {
    return mzComCreateComponentById(name ? mzIIDS(name) : IID_MZIIDEMTPY(), iid, mode, cell, extra);
}

unsigned mzComCreateComponentById(const mzIIDS& name, const mzIIDS& iid, int mode, mzIUnknown** cell, int extra) {
    if (!cell) return 1;
    emptyCell(cell);
    mzComPtrT<mzIComEngineRemote> engine;
    if (engineObject(engine) != 0) return 1;
    unsigned rc = 1;
    mzComPtrT<mzIComEngineROT2> rot2;
    mzComPtrT<mzIComEngineROT> rot;
    if (engine->QueryInterface(IID_mzIComEngineROT2(), rot2.cell()) == 0 && rot2)
        rc = rot2->getObject2(name, iid, mode, extra, cell);
    else if (engine->QueryInterface(IID_mzIComEngineROT(), rot.cell()) == 0 && rot)
        rc = rot->getObject(name, iid, mode, cell);
    return finish(rc, cell);
}

unsigned mzComRegisterRunningObject(mzIUnknown* object, const char* name, int mode, unsigned* cookie) {
    if (!object || !cookie) return 1;
    mzIIDS id(name);
    return withEngine<mzIComEngineROT>(
        [&](mzIComEngineROT* rot) { return rot->registerObject(object, id, mode, cookie); });
}

unsigned mzComRevokeRunningObject(unsigned cookie) {
    return withEngine<mzIComEngineROT>([&](mzIComEngineROT* rot) { return rot->revokeObject(cookie); });
}

unsigned mzComRegisterClassObject(mzIUnknown* factory, unsigned* cookie) {
    if (!factory || !cookie) return 1;
    mzComPtrT<mzIUnknown> unknown;
    if (factory->QueryInterface(IID_mzIUnknown(), unknown.cell()) != 0 || !unknown) return 1;
    return withEngine<mzIComEngineFactory>([&](mzIComEngineFactory* engineFactory) {
        return engineFactory->registerClassObject(IID_mzIClassFactory(), unknown.get(), 0, cookie);
    });
}

unsigned mzComRevokeClassObject(unsigned cookie) {
    return withEngine<mzIComEngineFactory>(
        [&](mzIComEngineFactory* engineFactory) { return engineFactory->revokeClassObject(cookie); });
}

unsigned mzComEngineWait(unsigned milliseconds, unsigned reserved, int flags) {
    return withEngine<mzIComEngine>([&](mzIComEngine* engine) { return engine->wait(milliseconds, reserved, flags); });
}

unsigned mzComMarshallerSetFlag(int flag) {
    return withMarshaller<mzISystemMarshaller>([&](mzISystemMarshaller* m) { return m->setFlag(flag); });
}

unsigned mzComMarshallerGetFlag(int& flag) {
    return withMarshaller<mzISystemMarshaller>([&](mzISystemMarshaller* m) { return m->getFlag(&flag); });
}

// ---------------------------------------------------------------------------
// Type names.

namespace {

// Lookups by the address of a type's name text.
class mzComTypeLookupCache : public singletonT<mzComTypeLookupCache, 0> {
    friend class singletonT<mzComTypeLookupCache, 0>;

public:
    static constexpr const char* singletonName = "mzComTypeLookupCache";

    rwSpinLockC lock;
    std::map<const char*, mzComStringC> names;

private:
    mzComTypeLookupCache() = default;
    ~mzComTypeLookupCache() = default;
};

std::string readableTypeName(const char* raw) {
#if defined(__GNUC__)
    int status = 0;
    char* text = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? std::string(text) : std::string(raw);
    std::free(text);
    return result;
#else
    return raw;  // already "class X", "struct X"
#endif
}

void removeAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

mzComStringC mzComCleanTypeName(const char* typeName) {
    std::string text = typeName ? typeName : "";
    removeAll(text, "class ");
    removeAll(text, "struct ");
    removeAll(text, "const ");
    removeAll(text, " ");
    size_t colons = text.rfind("::");
    if (colons != std::string::npos) {
        size_t angle = colons == 0 ? std::string::npos : text.rfind('<', colons - 1);
        if (angle == std::string::npos) {
            text = text.substr(colons + 2);
        } else {
            // Only the namespace of the last template argument goes: the
            // removal starts after the "<" or the "," that opens that
            // argument, so earlier arguments stay.
            size_t start = text.find_last_of("<,", colons - 1);
            text.erase(start + 1, colons + 2 - (start + 1));
        }
    }
    return mzComStringC(text.c_str());
}

unsigned mzComTypeName(const std::type_info& type, mzComStringC& out) {
    const char* key = type.name();
    mzComTypeLookupCache* cache = mzComTypeLookupCache::instance();
    {
        rwSpinLockGuardC hold(cache->lock, rwSpinLockGuardC::shared);
        auto found = cache->names.find(key);
        if (found != cache->names.end()) {
            out = found->second;
            return 0;
        }
    }
    rwSpinLockGuardC hold(cache->lock, rwSpinLockGuardC::exclusive);
    auto found = cache->names.find(key);
    if (found == cache->names.end()) {
        found = cache->names.emplace(key, mzComCleanTypeName(readableTypeName(key).c_str())).first;
    }
    out = found->second;
    return 0;
}

// ---------------------------------------------------------------------------
// Further client functions.

unsigned mzComCreateObjectEx(void* a, unsigned b, void* c, void* d) {
    return withEngine<mzIComEngineFactory>([&](mzIComEngineFactory* f) { return f->createObjectEx(a, b, c, d); });
}

namespace {
template <class F>
unsigned withFramework(F&& call) {
    mzComPtrT<mzIUnknown> framework;
    unsigned rc =
        withEngine<mzIComEngine>([&](mzIComEngine* engine) { return engine->getFramework(framework.cell()); });
    if (rc != 0 || !framework) return 1;
    mzComPtrT<mzIComServiceFramework> calls;
    if (framework->QueryInterface(IID_mzIComServiceFramework(), calls.cell()) != 0 || !calls) return 1;
    return call(calls.get());
}
}  // namespace

unsigned mzComFrameworkCall3(unsigned a, void* b) {
    return withFramework([&](mzIComServiceFramework* f) { return f->frameworkCall3(a, b); });
}
unsigned mzComFrameworkCall4(unsigned a, unsigned b) {
    return withFramework([&](mzIComServiceFramework* f) { return f->frameworkCall4(a, b); });
}
unsigned mzComFrameworkQuit() {
    return withFramework([&](mzIComServiceFramework* f) { return f->quit(); });
}

unsigned mzComMarshallerRegisterEntry(const mzIIDS& id, void* handler, void* classModule) {
    return withMarshaller<mzISystemMarshaller>(
        [&](mzISystemMarshaller* m) { return m->registerEntry(id, handler, classModule); });
}
unsigned mzComMarshallerRegisterEntry2(const mzIIDS& id, void* handler, void* classModule) {
    return withMarshaller<mzISystemMarshaller>(
        [&](mzISystemMarshaller* m) { return m->registerEntry2(id, handler, classModule); });
}

unsigned mzComCreateMutex(const mzIIDS& id, unsigned flags, void* module, mzIUnknown** cell) {
    if (!cell) return 1;
    emptyCell(cell);
    unsigned rc =
        withEngine<mzIComMutexMgr>([&](mzIComMutexMgr* m) { return m->createMutex(id, flags, module, cell); });
    return finish(rc, cell);
}
unsigned mzComCreateMutex(void* module, mzIUnknown** cell) {
    return mzComCreateMutex(IID_MZIIDEMTPY(), 0x8000, module, cell);
}

unsigned mzComSharedMemory(void* a, unsigned b, unsigned c, void* d) {
    return withEngine<mzIComSharedMemoryMgr>([&](mzIComSharedMemoryMgr* m) { return m->sharedMemory(a, b, c, d); });
}

unsigned mzComObjectStubCall(unsigned a) {
    return withEngine<mzIComObjectStub>([&](mzIComObjectStub* s) { return s->stubCall(a); });
}

unsigned mzComExternalConnectionStateV2(int& state) {
    return withMarshaller<mzIExternalConStateV2>([&](mzIExternalConStateV2* c) { return c->connectionState(&state); });
}
unsigned mzComExternalConnectionState(int& state) {
    return withMarshaller<mzIExternalConState>([&](mzIExternalConState* c) { return c->connectionState(&state); });
}
unsigned mzComExternalConnectionInfo(int& state, void*& info) {
    return withMarshaller<mzIExternalConState>(
        [&](mzIExternalConState* c) { return c->connectionInfo(&state, &info); });
}

unsigned mzComCreateRemote(const mzIIDS& classId, void* a, unsigned b, mzIUnknown** cell) {
    if (!cell) return 1;
    emptyCell(cell);
    unsigned rc = withEngine<mzIComRemoteApi>([&](mzIComRemoteApi* r) { return r->createRemote(classId, a, b, cell); });
    return finish(rc, cell);
}

// ---------------------------------------------------------------------------
// Deadlines.

namespace {
// Milliseconds since 1970.
int64_t nowMilliseconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    return int64_t((t.QuadPart - 116444736000000000ULL) / 10000ULL);
}
int64_t deadlineMilliseconds(const mzComDeadlineS& d) { return d.seconds * 1000 + d.milliseconds; }
}  // namespace

mzComDeadlineS mzComDeadlineFromTimeout(unsigned timeoutMs) {
    mzComDeadlineS d;
    if (timeoutMs == 0xFFFFFFFFu) return d;
    int64_t at = nowMilliseconds() + timeoutMs;
    d.seconds = at / 1000;
    d.milliseconds = int(at % 1000);
    return d;
}

bool mzComDeadlinePassed(mzComDeadlineS& deadline) {
    if (deadline.passed) return true;
    if (deadline.seconds == -1) return false;
    if (nowMilliseconds() >= deadlineMilliseconds(deadline)) deadline.passed = true;
    return deadline.passed;
}

unsigned mzComDeadlineRemaining(mzComDeadlineS& deadline) {
    if (mzComDeadlinePassed(deadline)) return 0;
    if (deadline.seconds == -1) return 0xFFFFFFFFu;
    int64_t left = deadlineMilliseconds(deadline) - nowMilliseconds();
    return left > 0 ? unsigned(left) : 0;
}

// ---------------------------------------------------------------------------
// Module paths and process state.

mzComStringC mzComModulePath(const void* codeAddress) {
    wchar_t buffer[2048];
    buffer[0] = 0;
    moduleFilePathOf(codeAddress, buffer, 2048);
    return mzComStringC(buffer);
}

void mzComModuleFileName(const void* codeAddress, wchar_t* buffer, unsigned size) {
    if (!buffer || size == 0) return;
    std::wstring path = moduleFilePathOf(codeAddress);
    size_t n = path.size() < size - 1 ? path.size() : size - 1;
    path.copy(buffer, n);
    buffer[n] = 0;
}

bool mzComProcessTerminating() {
    typedef BOOLEAN(WINAPI * shutdownInProgressF)();
    static shutdownInProgressF shutdownInProgress = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        FARPROC found = ntdll ? GetProcAddress(ntdll, "RtlDllShutdownInProgress") : nullptr;
        return reinterpret_cast<shutdownInProgressF>(reinterpret_cast<void (*)()>(found));
    }();
    return shutdownInProgress && shutdownInProgress() != 0;
}

// ---------------------------------------------------------------------------
// Start and stop of the server.

// Both count under the lock and call the engine without it, marked as under
// way: the engine's calls may run the module's events, and those call the
// catalog, which may wait for its own threads' calls into the add-in.

unsigned mzComStartServer(unsigned mode) {
    lazyCriticalSectionLockC hold(engineLock);
    awaitStartupLocked();
    if (!awaitTransitionLocked()) return mzComStartNotCounted;
    const int count = ++startCount;
    transitionMarkC underWay;
    hold.unlock();
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngineRemote(engine) != 0 || count != 1 || !engine) return mzComStartCountedNotStarted;
    return engine->startServer(cachedEngineCell(), mode) == 0 ? 0 : mzComStartCountedNotStarted;
}

unsigned mzComStopServer() {
    lazyCriticalSectionLockC hold(engineLock);
    awaitStartupLocked();
    if (!awaitTransitionLocked()) return 1;
    if (startCount == 0) return 1;
    int was = startCount--;
    if (was != 1 || !cachedEngine) return 1;
    mzIComEngineRemote* engine = cachedEngine;
    transitionMarkC underWay;
    hold.unlock();
    // The events' serverDone still find the engine cached, on this thread
    // and on every other; only then is it dropped. Nobody else drops it
    // meanwhile: the unload cleanup leaves it to the stop under way.
    engine->detachServerState(mzComServerStateBlock());
    hold.lock();
    cachedEngine = nullptr;
    hold.unlock();
    engine->disconnect(cachedEngineCell());
    engine->Release();
    return 0;
}
