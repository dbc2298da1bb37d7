/*
 * Drives one 3D build of a meta tree. create3d checks the creation-option setup, sets the unit
 * base and reads the occurrence properties. Then, under the application flag guards, it runs the
 * "AppBeforeCreate" callback, a reader walk with all handlers registered, and the "AppAfterCreate"
 * callback, each step separated by DoIdle calls. Every failure in that sequence is written to
 * options.message and leaves as one exception. Both seCreate3d overloads wrap the build in a
 * traced log frame; the file overload loads the tree first.
 */
#include "seCreate3d.h"

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "TeskCadXchgRT.h"
#include "applicationFlagOff.h"
#include "gen3dHandlers.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "mzComVariant.h"
#include "proxyAutoTypeCast.h"
#include "seApplicationUtils.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {


// The text of a creation option setting; empty when absent (the setting is
// then created empty).
mzComStringC optionText(mDocumentCreationOptionsC& options, const char* key) {
    return options.getSettings().getSetting(mzComStringC(key), 1).getValue();
}

// Runs one application callback; an abort without an exception becomes a
// proxyExecuteExceptionC with the abort text.
void applicationCallback(mDocumentCreationOptionsC& options, const char* key, metaTreePtrT root,
                         const char* abortText) {
    mzComVariantC result;
    mzComVariantC defaultResult;
    mzComPtrT<mzIException> exception;
    // A true answer from executeCallback ends the call; result and defaultResult are only
    // out-cells and are never read.
    if (TeskCadXchg::executeCallback(optionText(options, key), root, mzIDispatchC(), result, defaultResult, exception))
        return;
    // An exception object set by the callback is rethrown as it is, so the caller sees its own
    // code, description and source.
    if (exception) throw exception;
    throwProxyExecuteException(mzComStringC(abortText), mzComStringC("Error"), 1);
}

// Formats as "code: description, source" with the code in base 10, e.g. code 5, description "x",
// source "y" give "5: x, y"; the pointer must be non-null, which the caller checks.
mzComStringC exceptionMessage(mzIException* exception) {
    int code = 0;
    mzComStringC description, source;
    exception->getCode(code);
    exception->getDescription(description);
    exception->getSource(source);
    return mzComStringC::number(code, 10) + ": " + description + ", " + source;
}

// Every catch branch below ends by throwing, so the return is reached only after result was set to
// 1.
int create3d(seCreation3dS& options, metaTreePtrT& root, OccurrenceProps& occProps) {
    SE_LOG(5000, mzComStringC("-------------Start Creation-----------"));
    int result = 0;
    // The guard lives for the whole function, so it covers setup, callbacks and walk and ends on
    // every exit path, exceptions included.
    applicationFlagGuardC displayGuard(false, options.application);
    m3dDocumentC document(root, 0);
    mzComPtrT<mzIException> setupException;
    // This check sits outside the try, so a setup failure leaves without setting options.message.
    if (!TeskCadXchg::setupMetaCreationOptions(root, options.moduleName, setupException)) {
        SE_LOG(5000, mzComStringC("Error: setupMetaCreationOptions failed"));
        if (setupException) throw setupException;
        throwProxyExecuteException(mzComStringC("setupMetaCreationOptions failed"), mzComStringC("Error"), 1);
    }
    document.setUnitBase(1000.0, true);
    mDocumentCreationOptionsC creationOptions = document.getCreationOptions();
    // occProps is filled before the walk and stays filled even when a later step throws.
    readOccurrenceProps(occProps, metaObjectC(root, 0));
    applicationFlagOffGuardC interactiveGuard;
    setApplicationFlagOff(interactiveGuard, options.application);
    try {
        seCom::call(options.application, solidedge::dispid::application::DoIdle);
        applicationCallback(creationOptions, "AppBeforeCreate", root, "App before create abort");
        seCom::call(options.application, solidedge::dispid::application::DoIdle);
        {
            // The reader keeps a pointer to local; declaring the reader after it makes the reader
            // be destroyed first.
            gen3dLocalDataC local;
            local.creation = &options;
            local.depth = 0;
            local.mode = 5;
            myMetaReaderC reader;
            reader.setContext(&local);
            // Handlers must be registered before execute; the null data pointer starts the walk at
            // root.
            registerGen3dHandlers(reader);
            reader.execute(root, nullptr);
        }
        seCom::call(options.application, solidedge::dispid::application::DoIdle);
        applicationCallback(creationOptions, "AppAfterCreate", root, "App after create abort");
        seCom::call(options.application, solidedge::dispid::application::DoIdle);
        SE_LOG(5000, mzComStringC("-------------Creation finished-----------"));
        result = 1;
    } catch (const errorC& error) {
        options.message = error.text;
        SE_LOG(5000, error.text);
        throwProxyExecuteException(error.text, mzComStringC("Error"), 1);
    } catch (const _com_error& error) {
        _bstr_t description = error.Description();
        options.message =
            translateAddinString("Fehler bei der Erstellung von Geometrie: %1").arg(mzComStringC::fromBstr(description));
        SE_LOG(5000, options.message);
        throwProxyExecuteException(options.message, mzComStringC("Error"), 1);
    } catch (const mzComPtrT<mzIException>& exception) {
        // A null exception pointer leaves options.message unchanged before the rethrow.
        if (exception) options.message = exceptionMessage(exception.get());
        throw;
    } catch (...) {
        // Any other exception gets a resource text, which is shown as a document-level creation
        // warning with this source position and then raised as "unhandled exception".
        options.message = TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"),
                                                             TeskCadComm::getUserApplicationName());
        SE_LOG(5000, options.message);
        TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelDocument, mzComStringC("Create Document"),
                                             options.message, TeskCadComm::getUserApplicationName(), __FILE__,
                                             __func__, __LINE__);
        throwProxyExecuteException(mzComStringC("unhandled exception"), mzComStringC("Error"), 1);
    }
    return result;
}

}  // namespace

// Forwards every node unchanged to the base reader's dispatch.
void myMetaReaderC::exeNode(metaTreePtrT node, void* data, int forceClass) {
    metaReaderC::exeNode(node, data, forceClass);
}

int seCreate3d(seCreation3dS& options, metaTreePtrT& root, OccurrenceProps& occProps) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "seCreate3d(options,root,occProps)", 5000,
                           [&]() { return create3d(options, root, occProps); });
}

int seCreate3d(seCreation3dS& options, mzComStringC fileName, OccurrenceProps& occProps) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "seCreate3d( options, fName, occProps )", 5000, [&]() {
        metaObjectC tree(metaLoadFileS(), fileName, 1, 1);
        metaTreePtrT root = tree.getTreePtr();
        // A failed load returns 0 without starting a build, the only way either entry yields 0.
        if (!root) return 0;
        return seCreate3d(options, root, occProps);
    });
}
