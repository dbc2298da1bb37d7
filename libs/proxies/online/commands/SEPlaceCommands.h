// The add-in's native place commands: "PlaceDocument" (parameters
// "MetaDocument", "CadDocument", "CadDocumentFileName") and
// "LoadKx2AndPlace" ("FileName"). Their placement work is not offered yet:
// executing them reports "Not Implemented" to the observers.
#pragma once

#include "SECommandProxy.h"

namespace TeskCadProxies {
namespace SE {

class SEPlaceDocumentCommandProxyC : public SECommandProxyC {
public:
    SEPlaceDocumentCommandProxyC();
    int onExecute() override;
};

class SEPlace2dDocumentCommandProxyC : public SECommandProxyC {
public:
    SEPlace2dDocumentCommandProxyC();
    int onExecute() override;
};

}  // namespace SE
}  // namespace TeskCadProxies
