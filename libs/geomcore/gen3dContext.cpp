/*
 * Holds the creation state of a 3D build. The move operations move the application, module name
 * and message, and copy the watchdog and document names. createForLocal attaches to a CAD
 * application that is already running.
 */
#include "gen3dContext.h"

#include "TeskCadCommLog.h"
#include "solidedge/seIds.h"

seCreation3dS::seCreation3dS(seCreation3dS&& other) noexcept
    : watchdog(other.watchdog),
      application(std::move(other.application)),
      moduleName(std::move(other.moduleName)),
      documentNames(other.documentNames),
      message(std::move(other.message)) {}

seCreation3dS& seCreation3dS::operator=(seCreation3dS&& other) noexcept {
    watchdog = other.watchdog;
    application = std::move(other.application);
    moduleName = std::move(other.moduleName);
    documentNames = other.documentNames;
    message = std::move(other.message);
    return *this;
}

seCreation3dS seCreation3dS::createForLocal() {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "createForLocal()", 5000, []() {
        seCreation3dS creation;
        CLSID cls;
        // If the class cannot be resolved or no instance is running, the returned creation holds
        // no application; no new instance is started.
        if (FAILED(CLSIDFromProgID(solidedge::progIdApplication, &cls))) return creation;
        IUnknown* running = nullptr;
        if (FAILED(GetActiveObject(cls, nullptr, &running)) || !running) return creation;
        try {
            creation.application = seCom::queryDispatch(running, SolidEdgeFramework::IID_Application);
        } catch (...) {
            // The running object's reference is released on both paths, so a failed interface
            // query does not keep it alive.
            running->Release();
            throw;
        }
        running->Release();
        return creation;
    });
}

mzComStringC lastDocumentName(const blockArrayT<mzComStringC, 8>& names) {
    if (names.size() == 0) return mzComStringC("");
    return names[names.size() - 1];
}
