// A small library that links the runtime, as a library of the catalog does:
// the start-up tests copy it into a fixture directory and load it from
// there, so that its resolver searches start.env from that directory and its
// loader binds from the catalog those files (or its override table) name.
// Every copy has tables, a loader and service accessors of its own, made on
// its first use and gone when it is unloaded.
#include <windows.h>

#include <cstring>
#include <string>

#include "moduleRegistry.h"
#include "startupEnv.h"
#include "startupLoader.h"
#include "startupRegistrations.h"

#define PROBE_EXPORT extern "C" __declspec(dllexport)

namespace {

// Ends the attach phase once the probe's load-time objects are built, as
// the add-in's start-up unit does: from then on a fatal start-up message is
// shown at once instead of being kept for later.
struct attachEndC {
    attachEndC() { endModuleAttach(); }
} attachEnd;

// Copies text into the caller's buffer (cut to fit, always terminated when
// there is room) and returns its whole length.
size_t copyOut(const std::wstring& text, wchar_t* out, size_t capacity) {
    if (out && capacity > 0) {
        size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
        std::memcpy(out, text.data(), n * sizeof(wchar_t));
        out[n] = L'\0';
    }
    return text.size();
}

// The accessors the loader cases use; the log service's is quiet.
coreServiceT<mzIUnknown> stringService("getStringService");
coreServiceT<mzIUnknown> variantService("getVariantService");
coreServiceT<mzIUnknown> logService("getLogService", true);

coreServiceT<mzIUnknown>* serviceNamed(const char* exportName) {
    for (coreServiceT<mzIUnknown>* service : {&stringService, &variantService, &logService})
        if (exportName && std::strcmp(service->exportName(), exportName) == 0) return service;
    return nullptr;
}

}  // namespace

// The resolver of this copy.
PROBE_EXPORT size_t probeResolveLocal(const wchar_t* text, unsigned sources, wchar_t* out, size_t capacity) {
    return copyOut(resolveLocal(text ? text : L"", sources), out, capacity);
}
PROBE_EXPORT void probeSetOverride(const wchar_t* name, const wchar_t* value) { mzSysTables::setOverride(name, value); }
PROBE_EXPORT void probeSetOverrideA(const char* name, const char* value) { mzSysTables::setOverride(name, value); }
PROBE_EXPORT void probeSetOsValue(const wchar_t* name, const wchar_t* value) { mzSysTables::setOsValue(name, value); }
PROBE_EXPORT void probeSetOsValueA(const char* name, const char* value) { mzSysTables::setOsValue(name, value); }

// The loader of this copy: its library directory (which creates it), its
// state word, and its binds.
PROBE_EXPORT size_t probeLibraryDirectory(wchar_t* out, size_t capacity) {
    return copyOut(TeskStartupLoader::instance()->libraryDirectory(), out, capacity);
}
PROBE_EXPORT long probeLoaderState() { return TeskStartupLoader::state(); }
PROBE_EXPORT int probeBindModuleExport(const wchar_t* module, const char* exportName, FARPROC* slot) {
    return bindModuleExport(module, exportName, slot) ? 1 : 0;
}
PROBE_EXPORT int probeBindCoreExport(const char* exportName, FARPROC* slot) {
    return bindCoreExport(exportName, slot) ? 1 : 0;
}

// The service accessor of "getStringService", "getVariantService" or
// "getLogService" (null for any other name): get answers the service, call
// runs an operation that counts its calls in *calls and asks the service for
// "mzIUnknown" into *queried.
PROBE_EXPORT mzIUnknown* probeServiceGet(const char* exportName) {
    coreServiceT<mzIUnknown>* service = serviceNamed(exportName);
    return service ? service->get() : nullptr;
}
PROBE_EXPORT unsigned probeServiceCall(const char* exportName, int* calls, mzIUnknown** queried) {
    coreServiceT<mzIUnknown>* service = serviceNamed(exportName);
    if (!service) return 2;
    return service->call([&](mzIUnknown* s) {
        ++*calls;
        return s->QueryInterface(mzIIDS("mzIUnknown"), queried);
    });
}
