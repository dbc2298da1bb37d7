// The add-in's native place commands. "PlaceDocument" (parameters
// "MetaDocument", "CadDocument", "CadDocumentFileName") draws a drawing or
// figure into the active draft, or places a part or assembly into the
// active assembly by a mouse drag of its file or through Solid Edge's
// place-part command (option Placement/PL_UseDragDropHandler).
// "LoadKx2AndPlace" ("FileName") loads a 2D meta file and draws it into the
// active draft. Errors while placing are reported as one creation warning
// and make the command answer 0.
#pragma once

#include "SECommandProxy.h"
#include "metaObject.h"

namespace TeskCadProxies {
namespace SE {

class SEPlaceDocumentCommandProxyC : public SECommandProxyC {
public:
    SEPlaceDocumentCommandProxyC();
    ProxyPtrT<cadCommandC> onClone() override;
    int onExecute() override;
};

class SEPlace2dDocumentCommandProxyC : public SECommandProxyC {
public:
    SEPlace2dDocumentCommandProxyC();
    ProxyPtrT<cadCommandC> onClone() override;
    int onExecute() override;
};

}  // namespace SE
}  // namespace TeskCadProxies

// The root keys that decide the road.
const mzComStringC& checkInOutKey();
bool isDrawingNode(const metaObjectC& object);
bool isCheckInOutNode(const metaObjectC& object);
