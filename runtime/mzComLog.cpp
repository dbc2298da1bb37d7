/*
 * Implements the logging client. logServiceGet binds the service once: it takes the core library's
 * "getLogService" export or, failing that, a stand-by logger that is kept for the module's life. A
 * compare-and-swap lets the first binder win. Channel calls forward to whichever service was
 * bound. The per-thread trace toggle uses a thread-local slot that is allocated lazily under a
 * lock, and the toggle's value in the slot is only a marker.
 */
#include "mzComLog.h"

#include <atomic>

#include "baseRuntime.h"
#include "mzComEngine.h"
#include "startupLoader.h"
#include "threadSlots.h"

// Level -2 means the level has not been fetched; logChannelAllows fetches it on first use.
logChannelS logChannelCodetrack = {-2, "tarvenn.codetrack"};
logChannelS logChannelProxyObj = {-2, "tarvenn.libs.TeskCore.mzcom.proxyobj"};

namespace {

// Null until the first bind; afterwards it holds the winning service and is never reset.
std::atomic<mzILogService*> boundService{nullptr};
FARPROC logExportSlot = nullptr;

// Both channels are released from the service when the module unloads;
// not while the process terminates, when the core library may be gone.
struct channelReleaseC {
    ~channelReleaseC() {
        if (mzComProcessTerminating()) return;
        logChannelRelease(logChannelCodetrack);
        logChannelRelease(logChannelProxyObj);
    }
} channelRelease;

mzILogService* bindService() {
    mzILogService* service = nullptr;
    if (bindCoreExport("getLogService", &logExportSlot)) {
        // The slot is read atomically because other threads may bind at the same time.
        auto generic = reinterpret_cast<void (*)()>(std::atomic_ref<FARPROC>(logExportSlot).load());
        mzIUnknown* cell = nullptr;
        reinterpret_cast<mzServiceExportF>(generic)(&cell);
        service = static_cast<mzILogService*>(cell);
    }
    bool fallback = service == nullptr;
    if (fallback) {
        auto* standBy = new mzILogServiceFallback();
        standBy->AddRef();  // kept for the module's life
        service = standBy;
    }
    mzILogService* expected = nullptr;
    // Only the first binder stores its service; on failure, expected holds the service that was
    // stored.
    if (!boundService.compare_exchange_strong(expected, service)) {
        // Another thread bound it meanwhile; keep that one.
        if (fallback) service->Release();
        return expected;
    }
    return service;
}

// The per-thread trace toggle: the slot's cell holds a non-null value while
// the toggle is set; the value owns nothing.
lazyCriticalSectionC toggleSlotLock;
// Holds the slot plus one, so 0 means "not allocated" even though 0 is a valid slot.
volatile LONG toggleSlotPlusOne = 0;

// The toggle value is a marker, not a pointer, so there is nothing to free.
void dropToggle(void*) {}

unsigned toggleSlot() {
    LONG slot = toggleSlotPlusOne;
    // Fast path without the lock; the lock below re-checks, so only one thread allocates the slot.
    if (slot) return unsigned(slot - 1);
    lazyCriticalSectionLockC hold(toggleSlotLock);
    if (!toggleSlotPlusOne) InterlockedExchange(&toggleSlotPlusOne, LONG(mzTlsAlloc(&dropToggle)) + 1);
    return unsigned(toggleSlotPlusOne - 1);
}

}  // namespace

unsigned mzILogServiceFallback::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    // A null cell returns 1 before any ID is compared.
    if (!cell) return 1;
    if (id == IID_mzILogService()) {
        mzComStoreInCell(cell, static_cast<mzILogService*>(this));
        return 0;
    }
    // Every other ID is answered by mzComBaseC.
    return mzComBaseC::QueryInterface(id, cell);
}

mzILogService* logServiceGet() {
    mzILogService* service = boundService.load();
    return service ? service : bindService();
}

unsigned logChannelFetchLevel(logChannelS& channel) { return logServiceGet()->fetchLevel(&channel); }

unsigned logChannelWrite(logChannelS& channel, unsigned level, const char* sourceFile, const char* signature,
                         int line, const mzComStringC& text) {
    return logServiceGet()->write(&channel, level, sourceFile, signature, line, text.cell());
}

unsigned logChannelWriteArgs(logChannelS& channel, unsigned level, const char* sourceFile, const char* signature,
                             int line, const void* a1, const void* a2, const void* a3, const void* a4) {
    return logServiceGet()->writeArgs(&channel, level, sourceFile, signature, line, a1, a2, a3, a4);
}

unsigned logChannelRelease(logChannelS& channel) {
    // Channels that were never fetched, or that are set to logLevelNothing, are skipped without a
    // service call.
    if (channel.level == -2 || channel.level == logLevelNothing) return 0;
    return logServiceGet()->releaseChannel(&channel);
}

bool toggleThreadTraceFlag() {
    void** cell = mzTlsValue(toggleSlot());
    // When the slot has no cell, nothing is flipped and the result is false.
    if (!cell) return false;
    *cell = *cell ? nullptr : reinterpret_cast<void*>(uintptr_t(1));
    return *cell != nullptr;
}
