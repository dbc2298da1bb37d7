/*
 * Implements the 2D creation context: moving it, attaching it to the running application, and
 * pinging its catalog callback. attachToRunning fills in only the application, so the callback and
 * module name stay empty until a caller sets them. The 2D reader calls pingCatalogCallback before
 * it dispatches each node.
 */
#include "gen2dCreation.h"

#include "mzComVariant.h"
#include "seApplicationUtils.h"

seCreation2dS::seCreation2dS(seCreation2dS&& other) noexcept
    : catalogCallback(std::move(other.catalogCallback)),
      application(std::move(other.application)),
      moduleName(std::move(other.moduleName)) {
    // The move constructor explicitly resets the moved-from module name to an empty string. The
    // move assignment below does not.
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
    context.application = runningApplication();
    return context;
}

int pingCatalogCallback(seCreation2dS& context) {
    if (!context.catalogCallback) return 0;
    mzComVariantC result;
    // A failed call or a result that does not convert to an integer also gives 0, so callers
    // cannot tell these cases from a missing callback.
    if (dispatchCallT<mzComVariantC()>(context.catalogCallback, mzComStringC("ping"), 1, result) != 0) return 0;
    int value = 0;
    if (result.toInt(&value) != 0) return 0;
    return value;
}
