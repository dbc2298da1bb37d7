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
__declspec(dllexport) void getVariantArrayService(mzIUnknown** cell) { fill(cell, theVariantArrayService()); }
// A variant of the library built without an export defines TESKCORE_OMIT_<export>.
#ifndef TESKCORE_OMIT_getBinaryService
__declspec(dllexport) void getBinaryService(mzIUnknown** cell) { fill(cell, theBinaryService()); }
#endif
#ifndef TESKCORE_OMIT_getDataStreamService
__declspec(dllexport) void getDataStreamService(mzIUnknown** cell) { fill(cell, theDataStreamService()); }
#endif
#ifndef TESKCORE_OMIT_getPathService
__declspec(dllexport) void getPathService(mzIUnknown** cell) { fill(cell, thePathService()); }
#endif
#ifndef TESKCORE_OMIT_getFileService
__declspec(dllexport) void getFileService(mzIUnknown** cell) { fill(cell, theFileService()); }
#endif
#ifndef TESKCORE_OMIT_getEnvService
__declspec(dllexport) void getEnvService(mzIUnknown** cell) { fill(cell, theEnvService()); }
#endif
#ifndef TESKCORE_OMIT_getTextStreamService
__declspec(dllexport) void getTextStreamService(mzIUnknown** cell) { fill(cell, theTextStreamService()); }
#endif
#ifndef TESKCORE_OMIT_getLogService
__declspec(dllexport) void getLogService(mzIUnknown** cell) { fill(cell, theLogService()); }
#endif
#ifndef TESKCORE_OMIT_getResolverService
__declspec(dllexport) void getResolverService(mzIUnknown** cell) { fill(cell, theResolverService()); }
#endif

// The object engine, stored with a reference of the caller's; 0 when stored.
#ifndef TESKCORE_OMIT_mzComGetEngineRemote
__declspec(dllexport) unsigned mzComGetEngineRemote(mzIUnknown** cell) { return engineExport(cell); }
#endif

// Test instrumentation: where this library was loaded from, how many
// string objects are alive and how many strings were made from 8-bit text.
__declspec(dllexport) const wchar_t* tcTestModulePath() {
    static wchar_t path[MAX_PATH * 4];
    if (!path[0]) GetModuleFileNameW(selfModule(), path, DWORD(sizeof path / sizeof path[0]));
    return path;
}
__declspec(dllexport) int tcTestLiveStrings() { return liveStringCount(); }
__declspec(dllexport) int tcTestStringsFromBytes() { return stringsMadeFromBytes(); }
__declspec(dllexport) int tcTestStringsMade() { return stringObjectsMade(); }

}  // extern "C"
