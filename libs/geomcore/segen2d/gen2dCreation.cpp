#include "gen2dCreation.h"

#include "mzComVariant.h"
#include "solidedge/seIds.h"

seCreation2dS::seCreation2dS(seCreation2dS&& other) noexcept
    : catalogCallback(std::move(other.catalogCallback)),
      application(std::move(other.application)),
      moduleName(std::move(other.moduleName)) {
    other.moduleName = mzComStringC("");
}

seCreation2dS& seCreation2dS::operator=(seCreation2dS&& other) noexcept {
    catalogCallback = std::move(other.catalogCallback);
    application = std::move(other.application);
    moduleName = std::move(other.moduleName);
    return *this;
}

seCreation2dS seCreation2dS::attachToRunning() {
    seCreation2dS context;
    CLSID cls;
    if (FAILED(CLSIDFromProgID(solidedge::progIdApplication, &cls))) return context;
    IUnknown* running = nullptr;
    if (FAILED(GetActiveObject(cls, nullptr, &running)) || !running) return context;
    try {
        context.application = seCom::queryDispatch(running, SolidEdgeFramework::IID_Application);
    } catch (...) {
        running->Release();
        throw;
    }
    running->Release();
    return context;
}

int pingCatalogCallback(seCreation2dS& context) {
    if (!context.catalogCallback) return 0;
    mzComVariantC result;
    if (dispatchCallT<mzComVariantC()>(context.catalogCallback, mzComStringC("ping"), 1, result) != 0) return 0;
    int value = 0;
    if (result.toInt(&value) != 0) return 0;
    return value;
}
