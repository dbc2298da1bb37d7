/*
 * Holds the fixed registration tables the library reports, counts the server-state events actually
 * linked so the two can be compared, keeps a per-thread COM initialisation flag in a slot of the
 * thread-slot manager, and tracks the load phase in which a fatal message must be kept instead of
 * shown. The tables are constant arrays handed out with their element counts. The COM slot is
 * allocated once under a mutex and freed through a global clean-up. The kept message lives in a
 * function-local static, so it exists whatever order the units' load-time objects are built in.
 */
#include "startupRegistrations.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "baseRuntime.h"
#include "mzComServerState.h"
#include "startupError.h"
#include "threadSlots.h"

namespace {

// The row count also gives the priority 80 entry of eventCounts, so adding a row here raises the
// expected event count with it.
const startupProxyClassS proxyClasses[] = {
    {"TeskCadComm", "cadApplicationProxyC"},
    {"TeskCadXchg", "ownerTargetC"},
    {"TeskCadXchg", "cadMeasureProxyC"},
    {"TeskCadXchg", "cadPlacementManager2C"},
    {"TeskCadXchg", "cadPlacementStrategyC"},
    {"TeskCadProxies", "cadAttributeC"},
    {"TeskCadProxies", "cadAttributeUtilsC"},
    {"TeskCadProxies", "cadCommandC"},
    {"TeskCadProxies", "cadCommandManagerC"},
    {"TeskCadProxies", "cadConstantFactoryC"},
    {"TeskCadProxies", "cadDialogC"},
    {"TeskCadProxies", "cadDialogCallbackC"},
    {"TeskCadProxies", "cadDialogManagerC"},
    {"TeskCadProxies", "cadDistanceAnalysisC"},
    {"TeskCadProxies", "cadDocumentC"},
    {"TeskCadProxies", "cadArcEdgeC"},
    {"TeskCadProxies", "cadEdgeC"},
    {"TeskCadProxies", "cadLineEdgeC"},
    {"TeskCadProxies", "cadUnknownEdgeC"},
    {"TeskCadProxies", "cadEventC"},
    {"TeskCadProxies", "cadEventManagerC"},
    {"TeskCadProxies", "cadExportHistoryEntryC"},
    {"TeskCadProxies", "cadExportManagerC"},
    {"TeskCadProxies", "cadConeFaceC"},
    {"TeskCadProxies", "cadCylinderFaceC"},
    {"TeskCadProxies", "cadFaceC"},
    {"TeskCadProxies", "cadPlaneFaceC"},
    {"TeskCadProxies", "cadUnknownFaceC"},
    {"TeskCadProxies", "cadAxisFeatureDefinitionC"},
    {"TeskCadProxies", "cadComponentFeatureDefinitionC"},
    {"TeskCadProxies", "cadCsysFeatureDefinitionC"},
    {"TeskCadProxies", "cadFeatureDefinitionC"},
    {"TeskCadProxies", "cadImportFeatureDefinitionC"},
    {"TeskCadProxies", "cadPlaneFeatureDefinitionC"},
    {"TeskCadProxies", "cadFeatureDefinitionGeometryC"},
    {"TeskCadProxies", "cadGeometryC"},
    {"TeskCadProxies", "cadGeometryItemC"},
    {"TeskCadProxies", "cadManagerC"},
    {"TeskCadProxies", "cadModelDefinitionC"},
    {"TeskCadProxies", "cadModelRepresentationC"},
    {"TeskCadProxies", "cadModelRepresentationGeometryC"},
    {"TeskCadProxies", "cadNativeCheckinC"},
    {"TeskCadProxies", "cadObjectC"},
    {"TeskCadProxies", "cadObjectBuilderC"},
    {"TeskCadProxies", "cadObjectFactoryC"},
    {"TeskCadProxies", "cadOptionCallbackC"},
    {"TeskCadProxies", "cadOptionManagerC"},
    {"TeskCadProxies", "cadOptionsProviderC"},
    {"TeskCadProxies", "cadProxyInfoC"},
    {"TeskCadProxies", "cadScriptingRootC"},
    {"TeskCadProxies", "cadSelectionC"},
    {"TeskCadProxies", "cadSelectionContextC"},
    {"TeskCadProxies", "cadSelectionContextFinishedC"},
    {"TeskCadProxies", "cadSelectionFilterC"},
    {"TeskCadProxies", "cadSelectionFilterCallbackC"},
    {"TeskCadProxies", "cadSelectionManagerC"},
    {"TeskCadProxies", "cadSelectionQueryC"},
    {"TeskCadProxies", "cadSelectionQueryCallbackC"},
    {"TeskCadProxies", "cadSelectionQueryFinishedC"},
    {"TeskCadProxies", "cadSelectionWorkflowC"},
    {"TeskCadProxies", "cadStartInfoC"},
    {"TeskCadProxies", "cadVertexC"},
    {"TeskCadProxies", "cadApplicationWindowC"},
    {"TeskCadProxies", "cadDocumentWindowC"},
    {"TeskCadProxies", "cadWindowC"},
    {"TeskCadProxies::SE", "SECommandManagerProxyC"},
    {"TeskCadProxies::SE", "SECommandProxyC"},
    {"TeskCadProxies::SE", "SEModelChangedEventProxyC"},
    {"TeskCadProxies::SE", "SEModelSavedEventProxyC"},
    {"TeskCadProxies::SE", "SEScriptingRootProxyC"},
    {"", "cppProxyModuleC"},
    {"", "vbsProxyModuleC"},
    {"", "SolidEdgeBaseProxyC"},
    {"", "insightProxyC"},
    {"", "myAppProxy"},
    {"", "myDistanceProxyC"},
    {"", "mySelectionProxyC"},
};

const startupViewInterfaceS viewInterfaces[] = {
    {"m3dGeomOpBaseC", 45},   {"m3dParamEntityC", 21},        {"mBaseShape2dC", 9},
    {"m3dFeatGenC", 8},       {"m3dDocumentC", 3},            {"mExtAttrBaseC", 3},
    {"m2dDocumentC", 2},      {"m3dParamModelC", 2},          {"m3dParamModelInstanceC", 2},
    {"mGeomRepresentationC", 2}, {"mMeshDocC", 2},           {"metaObjectCustomStorageC", 2},
};

// 100: the two resource bundles; 90: the two translation domains; 80: one
// per proxy class; 0: the three dispatch holders, the connection layer's
// clean-up listener and the clearing of the last exceptions; -5000: the view
// registry.
const startupEventCountS eventCounts[] = {
    {100, 2}, {90, 2}, {80, int(sizeof proxyClasses / sizeof proxyClasses[0])}, {0, 5}, {-5000, 1},
};

// A thread's COM initialisation flag. The owning thread is kept beside the
// result: the slot's values are also destroyed on other threads (when the
// slot is freed, at unload, or when a thread is found ended), and
// CoUninitialize there would undo that thread's own initialisation instead.
struct comInitFlagS {
    // The value CoInitializeEx returned on the owning thread; only S_OK leads to CoUninitialize in
    // destroyComInitFlag.
    HRESULT result;
    DWORD thread;
};

// Runs as the slot's destructor for each non-null cell, on whichever thread the slot manager
// destroys it; the record is deleted in every case.
void destroyComInitFlag(void* value) {
    auto* flag = static_cast<comInitFlagS*>(value);
    if (flag->result == S_OK && flag->thread == GetCurrentThreadId()) CoUninitialize();
    delete flag;
}

// The slot index plus one, so that zero can mean "not allocated" while index zero stays a valid
// slot: slot 0 is stored as 1, slot 4 as 5.
std::atomic<unsigned> comSlotPlusOne{0};

void freeComInitFlagSlot() {
    // Swapping zero in first means a second call finds nothing to free, and a later
    // comInitFlagSlot allocates a fresh slot.
    unsigned plusOne = comSlotPlusOne.exchange(0);
    if (plusOne) mzTlsFree(plusOne - 1);
}

// Set by the start-up unit once the load-time objects are built.
std::atomic<bool> attachEnded{false};

// The fatal start-up message kept for the first entry point. It is kept by
// the load-time objects of other units, which may be built before this
// unit's: the state is made when it is first used.
struct deferredErrorS {
    std::mutex lock;
    std::string text;
    bool pending = false;
};

deferredErrorS& deferredError() {
    static deferredErrorS state;
    return state;
}

// Asks which module contains this very function without taking a reference; true only when that is
// a loaded library and not the executable, false when the lookup fails and own stays null.
bool codeIsInLibrary() {
    HMODULE own = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&codeIsInLibrary), &own);
    return own && own != GetModuleHandleW(nullptr);
}

}  // namespace

const startupProxyClassS* startupProxyClasses(std::size_t* count) {
    if (count) *count = sizeof proxyClasses / sizeof proxyClasses[0];
    return proxyClasses;
}

// A linear scan that compares the class name only; the namespace column is ignored, so "cadEdgeC"
// matches whatever its namespace.
bool isStartupProxyClass(const char* className) {
    if (!className) return false;
    for (const auto& row : proxyClasses)
        if (std::strcmp(row.className, className) == 0) return true;
    return false;
}

const startupViewInterfaceS* startupViewInterfaces(std::size_t* count) {
    if (count) *count = sizeof viewInterfaces / sizeof viewInterfaces[0];
    return viewInterfaces;
}

const startupEventCountS* startupEventCounts(std::size_t* count) {
    if (count) *count = sizeof eventCounts / sizeof eventCounts[0];
    return eventCounts;
}

// Walks the list from oldest to newer, holding the block's list lock when the block supplies one;
// three linked events of priority 80 and one of 0 give {0:1, 80:3}.
std::map<int, int> linkedEventHistogram() {
    std::map<int, int> histogram;
    mzServerStateBlockS* block = mzComServerStateBlock();
    if (block->lockList) block->lockList();
    for (mzServerStateEventBaseC* e = block->oldest; e; e = e->newer) ++histogram[e->priority];
    if (block->unlockList) block->unlockList();
    return histogram;
}

// The fast path is a lock-free load; the second load under allocLock keeps two first callers from
// allocating two slots.
unsigned comInitFlagSlot() {
    unsigned plusOne = comSlotPlusOne.load();
    if (plusOne) return plusOne - 1;
    static std::mutex allocLock;
    std::lock_guard<std::mutex> hold(allocLock);
    plusOne = comSlotPlusOne.load();
    if (!plusOne) {
        plusOne = mzTlsAlloc(&destroyComInitFlag) + 1;
        comSlotPlusOne.store(plusOne);
        // Before the slot manager, which goes last.
        registerGlobalCleanup(&freeComInitFlagSlot, 0);
    }
    return plusOne - 1;
}

// Null when the slot manager yields no cell, reported as E_FAIL. Only the first call on a thread
// calls CoInitializeEx; later calls return the stored result, failures included, without trying
// again.
long ensureThreadComInitialised() {
    void** cell = mzTlsValue(comInitFlagSlot());
    if (!cell) return E_FAIL;
    if (!*cell) *cell = new comInitFlagS{CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), GetCurrentThreadId()};
    return static_cast<comInitFlagS*>(*cell)->result;
}

// False once endModuleAttach has run, and always false when this code is linked into the
// executable itself.
bool moduleAttachInProgress() { return !attachEnded.load() && codeIsInLibrary(); }

void endModuleAttach() { attachEnded.store(true); }

void keepStartupErrorForLater(const char* text) {
    deferredErrorS& kept = deferredError();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.pending) return;  // the first failure is the one to tell
    kept.text = text ? text : "";
    kept.pending = true;
}

// The text is taken out under the lock and shown after it is released, so a message box never
// holds the lock; pending is cleared first, so a later failure can be kept and shown again.
void showDeferredStartupError() {
    deferredErrorS& kept = deferredError();
    std::string text;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        if (!kept.pending) return;
        text.swap(kept.text);
        kept.pending = false;
    }
    showFatalStartupError(text.c_str());
}
