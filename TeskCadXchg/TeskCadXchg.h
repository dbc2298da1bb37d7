// The exchange between the add-in and the catalog around a build: creation
// warnings, the creation options of a meta document, catalog meta objects
// for meta tree nodes, the requests of the catalog's exchange service
// ("iface.xchgservice"), the debug dump of a meta tree, and the part data
// manager with the geometry conversions. Everything runs on the Solid Edge
// user-interface thread that owns the engine connection; every record goes
// to the channel "tarvenn.codetrack".
//
// Failures of calls into the catalog are shown through the engine's service
// framework (TeskCadComm::displayException and displayLastInvokeException),
// never by a window of the add-in's own; the call then answers false or an
// empty result.
#pragma once

#include <cstdint>

#include "TeskCadComm.h"
#include "mzComApiPtr.h"
#include "mzComDispatch.h"
#include "mzComException.h"
#include "mzComString.h"
#include "metaTreeApi.h"
#include "tesk/prxMetaBase.h"

// The catalog meta object's interface (tesk/prxMetaBase.h): the node it
// wraps and its binding to a node.
MZ_DECLARE_IID_RECORD(prxMetaBaseI)
MZ_INTERFACE_ID(prxMetaBaseI, IID_prxMetaBaseI)

namespace TeskCadXchg {

// ---------------------------------------------------------------------------
// Creation warnings.

// The severity of a creation warning, written to the log in decimal.
enum warnLevel : int32_t {
    warnLevelDocument = 0,   // a failed document creation of the conversion, place commands and entries
    warnLevelPartStep = 25,  // a failed step inside a part build or a placement selection
    warnLevelGeometry = 50,  // a failure of the geometry engine
    warnLevelProperty = 75,  // failed physical properties
};

// Records a problem met while building that does not stop the build: when
// the channel admits 5000, the four records "Creation Warning: " + message
// (at the caller's file, function and line), "Level =" + level, "Source=" +
// source and "Msg   =" + message, at 5000. Nothing is shown, kept or sent
// to the catalog; appName is not used. Always true.
bool displayCreationWarningI(warnLevel level, const mzComStringC& source, const mzComStringC& message,
                             const mzComStringC& appName, const char* file, const char* function, int line);

// ---------------------------------------------------------------------------
// Catalog meta objects and creation options.

// The catalog meta object for the node: a "Create" (key of the node) of the
// engine object "tvntools.metaobjectfactory", bound to the node through its
// "prxMetaBaseI" (setMetaTreePtr with the mode). A null dispatch when the
// factory, the object or its interface cannot be had. Callers pass mode 0.
mzIDispatchC getDispatchFromMetaObject(metaTreePtrT node, int mode);

// Completes the creation options of the document whose root is anyObject
// through "iface.metaoptionservice" ("SetupObjectWithConfigName" with the
// meta object and the configuration name; "SetupObject" with the meta
// object alone), inside an API context. True when the service answered a
// nonzero int. False with exp null when the meta object or the service
// cannot be had or the service answers 0; false with the catalog's
// exception in exp when the call fails or answers no int.
bool setupMetaCreationOptions(metaTreePtrT anyObject, const mzComStringC& appName, mzComPtrT<mzIException>& exp);
bool setupMetaCreationOptions(metaTreePtrT anyObject, mzComPtrT<mzIException>& exp);
// The same with an exception holder of their own; a failure with an
// exception is shown once (displayException).
bool setupMetaCreationOptions(metaTreePtrT anyObject);
bool setupMetaCreationOptionsShowError(metaTreePtrT anyObject, const mzComStringC& appName);

// ---------------------------------------------------------------------------
// Requests of the exchange service. Each is false on any failure; a failed
// call is shown once (displayLastInvokeException) and not passed on.

// "StartFlushlynDialog" / "CloseFlushlynDialog": true when the service
// answers the int 1. A missing service is logged and not shown; an answer
// that is no int is shown as the conversion error.
bool startFlushlynDialog();
bool closeFlushlynDialog();
// "ExportFileFromNerrowdesk" with the four texts in this order; the answer
// as a truth value.
bool exportFileFromNerrowdesk(const mzComStringC& cadDescription, const mzComStringC& formatName,
                              const mzComStringC& versionName, const mzComStringC& outputTarget);
// "NativeCheckin" (name), inside an API context; a missing service is
// logged and not shown.
bool nativeCheckin(const mzComStringC& name);
// "postProcessNativeCheckin" (catalog meta object of the node, text), inside
// an API context; false without a message when the node yields no meta
// object.
bool postProcessNativeCheckin(metaTreePtrT& node, const mzComStringC& text);
// "startShapeSeek" (fileName, startupFolder), inside an API context.
bool startShapeSeek(const mzComStringC& fileName, const mzComStringC& startupFolder);

// Writes the tree below the node into a new file of the temporary directory
// ("dumpmeta*.kx3") and returns its path; the file stays for the caller.
mzComStringC dumpMeta(metaTreePtrT node);
// Deletes the file; failures are ignored.
void removeFile(mzComStringC path);

// ---------------------------------------------------------------------------
// The part data manager ("Nerrowdesk.application") and the geometry format
// manager ("tvntools.geoformatmgr").

// The part data manager (a new reference), or a null dispatch; with raise
// nonzero its main window is raised ("MainWindow"."RaiseWindow").
mzIDispatchC getNerrowdesk(int raise);
// Lower ("MainWindow"."Widget"."lower") or raise the main window of the
// running part data manager; false when it cannot be had.
bool lowerNerrowdesk();
bool raiseNerrowdesk();
// "OpenProjectFileByMident" (mident) on the part data manager; true when it
// answers a nonzero int.
bool openNerrowdeskProjectByMIdent(const mzComStringC& mident, int raise);
// "Export" (first, second, third) on the part data manager's
// "ActiveDocument"; true when it answers a nonzero int.
bool exportCurrentProject(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third);

// An application held in an API pointer ("activateApplication",
// "ExportFile", "OpenProjectFileByMident"): true when the call answers the
// int 1; a failed call (or an answer that is no int) is shown. A null
// pointer counts as a failed call.
typedef TeskCadComm::mzComApiPtrT<mzIDispatchC> heldApplicationT;
bool activateApplication(heldApplicationT* app);
bool exportFileFromApplication(heldApplicationT* app, const mzComStringC& first, const mzComStringC& second,
                               const mzComStringC& third);
bool openProjectFileByMident(heldApplicationT* app, const mzComStringC& mident, int activate);

// "convertFile" with the four texts on a geometry format manager made in
// this process, respectively inside the surrogate application
// "dllhost64.application" ("CreateObject"); true when it answers a nonzero
// int, false when a manager cannot be made.
bool convertGeometryFile(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third,
                         const mzComStringC& fourth);
bool convertGeometryFileOutOfProcess(const mzComStringC& first, const mzComStringC& second,
                                     const mzComStringC& third, const mzComStringC& fourth);

// The geometry format manager made in this process (empty when it cannot be
// made), and its "convertFile" with the four texts as an int (0 when the
// call fails or answers no int).
mzIDispatchC geoFormatManagerCreate();
int geoFormatManagerConvertFile(const mzIDispatchC& manager, const mzComStringC& first, const mzComStringC& second,
                                const mzComStringC& third, const mzComStringC& fourth);

}  // namespace TeskCadXchg
