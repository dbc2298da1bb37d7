/*
 * Implements the move operations of the creation context, its local factory and the helper that
 * picks the last built document name. createForLocal binds a new context to the running
 * application inside a traced log frame; lastDocumentName returns the final entry, or an empty
 * string for an empty list.
 */
#include "gen3dContext.h"

#include "TeskCadCommLog.h"
#include "seApplicationUtils.h"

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
        creation.application = runningApplication();
        return creation;
    });
}

mzComStringC lastDocumentName(const blockArrayT<mzComStringC, 8>& names) {
    if (names.size() == 0) return mzComStringC("");
    return names[names.size() - 1];
}
