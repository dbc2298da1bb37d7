// The add-in's side of the catalog's place-manager dialog: every
// interaction with the dialog is one named command of the engine's command
// manager, reached through the scripting root kept by InternalInitialize.
// The dialog calls back "OnDialogClosed".
#pragma once

#include "mzComBase.h"
#include "mzComString.h"
#include "proxyObject.h"

namespace TeskCadProxies {
class cadScriptingRootC;
class cadCommandC;
}  // namespace TeskCadProxies

namespace TeskCadXchg {

class cadPlacementStrategyC;

class cadPlacementManager2C : public proxyObjectC {
public:
    cadPlacementManager2C();
    ~cadPlacementManager2C() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();

    // The dialog's callback; 0 here.
    virtual unsigned OnDialogClosed();
    // What the dialog's call reaches: 1 when OnDialogClosed gave 0, else
    // the exception "Error in OnDialogClosed".
    int OnDialogClosedChecked();

    // Keeps the root and configures the dialog with this manager as callback.
    unsigned InternalInitialize(ProxyPtrT<TeskCadProxies::cadScriptingRootC> pScriptingRoot, int iAutoRepeatMode,
                                int iNegativePartsMode);
    // Withdraws every strategy the dialog reports (last first), resets the
    // configuration and releases the root.
    unsigned InternalDeinitialize();
    unsigned RegisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy);
    unsigned NotifyPlacementFinished(int succeeded);
    unsigned EndPlace();
    bool isDialogOpen();
    mzComStringC GetCadPlacedDocumentFileName();

protected:
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> m_scriptingRoot;
};

}  // namespace TeskCadXchg
