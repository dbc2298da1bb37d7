/*
 * Derives a document's target folder and full name from the creation options, tests whether that
 * target is already open or on disk, and runs a creation callback with abort handling. Handlers
 * call targetOfOptions first and pass its result to targetPresent to decide whether to build.
 */
#include "gen3dBuildSteps.h"

#include "TeskCadSystem.h"
#include "TeskCadWinComUtils.h"
#include "TeskCadXchgRT.h"
#include "gen3dDocumentSave.h"
#include "mzComVariant.h"
#include "seErrors.h"
#include "seOpenDocuments.h"

gen3dTargetS targetOfOptions(const mDocumentCreationOptionsC& opts) {
    gen3dTargetS target;
    target.folder = mzComPathC(TeskCadSystem::resolveEnvironment(creationOptionText(opts, "poolPath")));
    target.fullName = (target.folder + creationOptionText(opts, "FileName")).normalized().toString();
    return target;
}

bool targetPresent(IDispatch* application, const gen3dTargetS& target) {
    seCom::dispatchPtrT loaded;
    bool open = docIsLoaded(application, target.fullName, loaded) != 0;
    return open || TeskCadSystem::fileExists(target.fullName);
}

void runCreationCallback(const mDocumentCreationOptionsC& opts, const char* key, metaTreePtrT node,
                         IDispatch* document, const char* abortText) {
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    mzIDispatchC proxy = TeskCadWin::createScriptingProxy(document);
    bool done = TeskCadXchg::executeCallbackIgnoreResult(creationOptionText(opts, key), node, proxy, result, exception);
    bool truth = true;
    // Only an answer whose Boolean conversion returns 0 with a false value counts as refusal; an
    // empty answer passes.
    bool answeredFalse = !result.isEmpty() && result.toBool(&truth) == 0 && !truth;
    if (done && !answeredFalse) return;
    if (exception) throw exception;
    throw errorC(mzComStringC(abortText));
}
