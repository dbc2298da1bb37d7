// The application scripting object of the CAD system: it holds the
// Application, names the CAD system ("solidedge") and its version ("107"),
// and hands out the document-management object under the name
// "iface.solidedgeinsight" (any letter case); every other name goes to the
// engine's running objects. It adds no script methods of its own: scripts
// reach these operations through the base's method table.
#pragma once

#include "cadApplicationProxy.h"
#include "seCall.h"

class SolidEdgeBaseProxyC : public TeskCadComm::cadApplicationProxyC {
public:
    explicit SolidEdgeBaseProxyC(seCom::dispatchPtrT app);
    ~SolidEdgeBaseProxyC() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();

    unsigned getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) override;
    void CadName(mzComStringC& out) override;
    void CadVersion(mzComStringC& out) override;

protected:
    seCom::dispatchPtrT application;
};
