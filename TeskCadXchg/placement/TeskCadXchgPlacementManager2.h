// The add-in's side of the catalog's place-manager dialog
// ("cadPlacementManager2C"). The dialog, its list of strategies and its
// choice dialog belong to the catalog engine; every exchange with them is a
// fresh command handed out by the scripting root's command manager:
// parameters set by name, one Execute, results read by name.
//
// The dialog calls one script method on the manager: "OnDialogClosed" ()
// -> 1, or the exception (1, "OnDialogClosed", "Error in OnDialogClosed")
// when the virtual OnDialogClosed answers nonzero.
//
// Also here: what the dialog holds about the placement under way (the
// placed catalog part as CAD objects, names and meta document, the target
// assembly, the negative parts of the placed part, collected in a
// pageMemC).
#pragma once

#include "TeskCadXchgPlacementStrategy.h"
#include "blockArray.h"
#include "cadDocument.h"
#include "cadModelDefinition.h"
#include "cadModelRepresentation.h"
#include "cadScriptingRoot.h"
#include "m3dAsm.h"
#include "m3dDocument.h"
#include "m3dPart.h"
#include "pShell.h"

namespace TeskCadXchg {

// The translation of a German user text in the module "DarOdoZiziro_do".
mzComStringC translateCadLibText(const char* text);
// The same for a text beyond ASCII (the 8-bit form is read in the system's
// code page).
mzComStringC translateCadLibText(const wchar_t* text);

class cadPlacementManager2C : public proxyObjectC {
public:
    cadPlacementManager2C() = default;
    ~cadPlacementManager2C() override;

    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    // Called when the user closes the dialog; 0 here.
    virtual unsigned OnDialogClosed();
    // The script method's body: 1 when OnDialogClosed answers 0, else the
    // exception (1, "OnDialogClosed", "Error in OnDialogClosed").
    int OnDialogClosedChecked();

    // Stores the root and configures the dialog with this manager as its
    // callback ("AllowAutoRepeat", "NegativePartsHandlingMode",
    // "DisplayPreviewImages" = option Placement/PL_DisplayPreviewImages is
    // exactly "1"). Every operation below needs the stored root.
    unsigned InternalInitialize(ProxyPtrT<TeskCadProxies::cadScriptingRootC> pScriptingRoot, int iAutoRepeatMode,
                                int iNegativePartsMode);
    // Unregisters every strategy the dialog reports (last first), resets
    // the configuration and releases the root.
    unsigned InternalDeinitialize();
    unsigned RegisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy);
    unsigned UnregisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy);
    unsigned EndPlace();
    unsigned LockUI();
    unsigned UnlockUI();
    // "Success" = succeeded, unchanged.
    unsigned NotifyPlacementFinished(int succeeded);
    // "IsOpen" / "IsLocked" read as ints without conversion.
    bool isDialogOpen();
    bool isDialogLocked();
    // The two yes/no questions: option 1 (yes), 0 (no) or -1; 0 when the
    // user chose, 1 otherwise.
    unsigned DisplayQueryFillPatternsDialog(int& option);
    unsigned askCreateHoles(int& option);

    // The placed catalog part and the target assembly, read from the
    // dialog afresh on every call. A missing or mistyped answer gives a
    // null proxy or an empty text.
    ProxyPtrT<TeskCadProxies::cadDocumentC> GetCadPlacedDocument();
    mzComStringC GetCadPlacedDocumentFileName();
    // "CadModelDefinition", else the root definition of "CadDocument".
    ProxyPtrT<TeskCadProxies::cadModelDefinitionC> GetCadPlacedModelDefinition();
    mzComStringC GetCadPlacedModelDefinitionName();
    // "CadModelRepresentation", else the default representation of the
    // definition found as above.
    ProxyPtrT<TeskCadProxies::cadModelRepresentationC> GetCadPlacedModelRepresentation();
    mzComStringC GetCadPlacedModelRepresentationName();
    ProxyPtrT<TeskCadProxies::cadDocumentC> GetCadTargetAssemblyDocument();
    ProxyPtrT<TeskCadProxies::cadModelDefinitionC> GetCadTargetAssemblyModelDefinition();
    ProxyPtrT<TeskCadProxies::cadModelRepresentationC> GetCadTargetAssemblyModelRepresentation();
    // Views on the node of the dialog's "MetaDocument" that do not own it;
    // unbound when the answer holds no meta object.
    m3dDocumentC GetM3dDocument();
    pShellDocBaseC GetShellDocument();

    // Negative parts (model type "NEG") of the placed document. The flag
    // is written only at part documents; callers set it false first.
    unsigned HasModelNegativeParts(bool& pResult);
    unsigned InternalHasModelNegativeParts(const m3dDocumentC& document, bool& pResult);
    // Every negative part, depth first through the members.
    unsigned InternalGetModelNegativeParts(const m3dDocumentC& document, pageMemC<m3dPartC>& pResults);
    unsigned GetModelNegativeParts(pageMemC<m3dPartC>& pResults);
    // Whether the placed document itself is a negative part (assemblies
    // are not looked into).
    bool IsNegativeObjectPlacement();
    // The offset of the placed negative parts along the connection
    // direction of the placement, in target units.
    unsigned CalculatePartConnectionPlacementOffset(const cadPlacementC& placement, double targetUnitFactor,
                                                    double& pOutResult);

    // The stored root (null when unconfigured).
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> scriptingRoot() const { return scriptingRoot_; }

    // The class record "cadPlacementManager2C" (filled once, on first use).
    static const proxyClassInfoS& classInfo();
    static const mzIIDS& getClassId();

private:
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> scriptingRoot_;
};

}  // namespace TeskCadXchg
