// The loader of the catalog's libraries: finds the catalog's library
// directory once ("$TARVENN/bin/x86/64"), loads a library by name on its first
// use and binds exported functions by name into function slots that the
// callers keep. Every service of the core library TeskCore is reached this
// way, through coreServiceT.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <string>

#include "baseRuntime.h"
#include "startupError.h"
#include "tesk/mzBase.h"

class TeskStartupLoader : public singletonT<TeskStartupLoader, -100000> {
    friend class singletonT<TeskStartupLoader, -100000>;

public:
    static constexpr const char* singletonName = "TeskStartupLoader";

    // The catalog's library directory as resolved when the loader was
    // created; the unexpanded text when no source knows TARVENN.
    const std::wstring& libraryDirectory() const { return directory_; }

    // The module's handle, loading it on its first use; null when it could
    // not be loaded, then and later (a failed library is not tried again).
    // The caller holds the loader lock.
    HMODULE module(const std::wstring& name);

    // Loads a module of the library directory without entering it in the
    // module map. Null when the directory is not an absolute path or the
    // library does not load.
    HMODULE loadModule(const std::wstring& name) const;

private:
    TeskStartupLoader();
    ~TeskStartupLoader() = default;

    std::map<std::wstring, HMODULE> modules_;
    std::wstring directory_;
};

// Binds the export of a module (name as the caller passes it; ".dll" is
// appended unless it ends so) into slot: true when the slot holds the export
// afterwards. A slot that is already set is kept as it is. With a null
// export name the module is only loaded, outside the module map, and the
// result tells whether that succeeded. Shows no message.
bool bindModuleExport(const wchar_t* moduleName, const char* exportName, FARPROC* slot);

// bindModuleExport of the core library "TeskCore"; true at once when the
// slot is already set.
bool bindCoreExport(const char* exportName, FARPROC* slot);

// How every caller reaches a service object of the core library. One static
// instance per service:
//
//   coreServiceT<mzIStringService> stringService("getStringService");
//   unsigned rc = stringService.call([&](mzIStringService* s) { return s->createEmpty(&h); });
//
// The first use binds the export and lets it fill the service pointer; the
// service is then used until the process ends and never released. When the
// export cannot be bound, the fatal start-up message "Error Load Service:"
// followed by the export name is shown (unless the service is quiet) and the
// operation ends with result 1; the next use tries again and shows the
// message again. The service is never called while it is absent.
//
// The constructor is constexpr, so a static instance is usable while the
// library's static objects are being built.
template <class ServiceT>
class coreServiceT {
public:
    constexpr explicit coreServiceT(const char* exportName, bool quiet = false) noexcept
        : exportName_(exportName), quiet_(quiet) {}
    coreServiceT(const coreServiceT&) = delete;
    coreServiceT& operator=(const coreServiceT&) = delete;

    // The service object, or null when it is not available.
    ServiceT* get() {
        mzIUnknown* service = service_.load(std::memory_order_acquire);
        if (service) return static_cast<ServiceT*>(service);
        if (!bindCoreExport(exportName_, &slot_)) {
            if (!quiet_) {
                std::string text = "Error Load Service:";
                text += exportName_ ? exportName_ : "";
                showFatalStartupError(text.c_str());
            }
            return nullptr;
        }
        // Through the generic function type, which converts to any other.
        auto generic = reinterpret_cast<void (*)()>(std::atomic_ref<FARPROC>(slot_).load(std::memory_order_acquire));
        auto fill = reinterpret_cast<mzServiceExportF>(generic);
        mzIUnknown* cell = nullptr;
        fill(&cell);
        if (cell) service_.store(cell, std::memory_order_release);
        return static_cast<ServiceT*>(cell);
    }

    // Runs op(service) and returns its result, or 1 without calling op when
    // the service is not available.
    template <class OpF>
    unsigned call(OpF&& op) {
        ServiceT* service = get();
        if (!service) return 1;
        return static_cast<unsigned>(op(service));
    }

    const char* exportName() const { return exportName_; }

private:
    const char* exportName_;
    bool quiet_;
    FARPROC slot_ = nullptr;
    std::atomic<mzIUnknown*> service_{nullptr};
};
