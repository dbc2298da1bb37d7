// The add-in's application object for the catalog engine: the object
// through which the engine and the catalog's scripts reach the CAD side.
// The add-in object makes it while Solid Edge connects the add-in and hands
// it to the engine as the user application; the engine keeps it (the
// add-in holds no reference). It shows the engine's messages in Solid Edge:
// a message box owned by Solid Edge's main window; window messages are
// taken and not shown.
#pragma once

#include "mzComVariant.h"
#include "seApplicationProxy.h"

class CSEAddIn;

class myAppProxy : public SolidEdgeBaseProxyC {
public:
    // Takes the add-in's Application, keeps the add-in (not owned) and
    // registers the object in the engine's running-object table under
    // "tvntools.solidedge107" (flags 4); the cookie is kept process-wide.
    explicit myAppProxy(CSEAddIn* addIn);
    ~myAppProxy() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();

    // The named service objects: "iface.distance" a new distance object,
    // "iface.measure" a new measure object, "iface.selection" a new
    // selection object, "iface.placement" the
    // placement manager singleton (none before the add-in connects),
    // "iface.cadapplication" the catalog's own Solid Edge object (told the
    // Application the first time); any other name goes to the base. 1 only
    // when "iface.solidedge" cannot be made.
    unsigned getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) override;

    // Traced; answers 1. The other notifications keep the base's 0.
    unsigned OnApplicationInitialized() override;

    // The message part: a Windows message box owned by Solid Edge's main
    // window (Application 28), captioned with the translation of
    // "Quorvane", the type as its style; the button pressed into result;
    // 0. Without an Application the COM error E_POINTER is raised.
    unsigned showMessageBox(const mzStringCellS* text, int type, int* result) override;
    // Traced; nothing is shown; 1.
    unsigned showWindowMessage(const mzStringCellS* text) override;

    // The script method "StartFlushlyn": the catalog's view, as the
    // engine's own window or in an edge-bar page (the edge-bar
    // controller's StartFlushlyn); without a connected add-in the engine's
    // own window and its result. Traced as a call.
    int StartFlushlyn();
    // The script method "ConvertFile": converts the meta file the argument
    // object names under "source" into Solid Edge documents (a part or
    // assembly through the 3D builder with "target" as every document's pool
    // path, a part family through the part-family builder, a drawing or
    // figure into a new draft saved into "target" and closed when
    // "batched"), and adds "targetFile" or "errorMsg" to the object. 1 on
    // success, else 0. The add-in's event handling is off meanwhile and the
    // shown windows keep their states. A component exception of the 3D
    // builder and any exception of the part-family builder propagate.
    // With "$TARVENN_KXCLIENTMODE" "1" the process ends silently on a
    // fault from then on.
    int ConvertFile(mzComVariantC args);
    // Checks the file in through Solid Edge's document server: 1 when the
    // server answers S_OK, else 0 with a record at 40000.
    int uploadAndCheckin(const mzComStringC& fileName);
    // The liveness check: 1.
    int Verify();

    CSEAddIn* addIn() const { return addIn_; }

    // The running-object cookie of the last registration (0 when none).
    static unsigned runningObjectCookie();

private:
    CSEAddIn* addIn_;
};
