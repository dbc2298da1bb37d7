// Exports of the core library stand-in. Each service export fills the cell it
// is given with a service object that lives until the process ends.
#include <windows.h>

#include "services.h"

using namespace teskcore;

namespace {

HMODULE selfModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&selfModule), &module);
    return module;
}

void fill(mzIUnknown** cell, mzIUnknown* service) {
    if (cell) *cell = service;
}

}  // namespace

extern "C" {

__declspec(dllexport) void getStringService(mzIUnknown** cell) { fill(cell, theStringService()); }
__declspec(dllexport) void getVariantService(mzIUnknown** cell) { fill(cell, theVariantService()); }
__declspec(dllexport) void getVariantArrayService(mzIUnknown** cell) { fill(cell, stubService("mzIVariantArrayService")); }
__declspec(dllexport) void getBinaryService(mzIUnknown** cell) { fill(cell, stubService("mzIBinaryService")); }
__declspec(dllexport) void getDataStreamService(mzIUnknown** cell) { fill(cell, stubService("mzIDataStreamService")); }
__declspec(dllexport) void getPathService(mzIUnknown** cell) { fill(cell, stubService("mzIPathService")); }
__declspec(dllexport) void getFileService(mzIUnknown** cell) { fill(cell, stubService("mzIFileService")); }
__declspec(dllexport) void getEnvService(mzIUnknown** cell) { fill(cell, stubService("mzIEnvService")); }
__declspec(dllexport) void getTextStreamService(mzIUnknown** cell) { fill(cell, stubService("mzITextStreamService")); }
__declspec(dllexport) void getLogService(mzIUnknown** cell) { fill(cell, stubService("mzILogService")); }
__declspec(dllexport) void getResolverService(mzIUnknown** cell) { fill(cell, stubService("mzIResolverService")); }

// The object engine arrives with the engine stand-in; until then there is none.
__declspec(dllexport) unsigned mzComGetEngineRemote(mzIUnknown** cell) {
    (void)cell;
    return 1;
}

// Test instrumentation: where this library was loaded from, and how many
// string objects are alive.
__declspec(dllexport) const wchar_t* tcTestModulePath() {
    static wchar_t path[MAX_PATH * 4];
    if (!path[0]) GetModuleFileNameW(selfModule(), path, DWORD(sizeof path / sizeof path[0]));
    return path;
}
__declspec(dllexport) int tcTestLiveStrings() { return liveStringCount(); }

}  // extern "C"
