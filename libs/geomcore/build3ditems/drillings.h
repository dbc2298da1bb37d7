// The drillings of a part: a hole where the CAD system can make one, else
// the drilling's replacement features (its alternate history), which the
// HISTORY handler builds; and the drilling handler the placement code uses
// when it cuts a negative part's holes into a picked part.
#pragma once

#include "gen3dHandlerBase.h"
#include "gen3dPart.h"
#include "m3dFeatDrilling.h"
#include "planesAndSketches.h"
#include "seCall.h"

// "DRILLING" of a negative part: the hole stands on a plane normal to the
// first axis of the placement's coordinate system.
class meta3dComNegFeatDrillingC : public meta3dComNegPlacementC {
public:
    meta3dComNegFeatDrillingC();
    void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// The hole's record: the drilling's node and the hole as IDispatch.
void recordDrilling(gen3dPartC* part, m3dFeatDrillingC& drilling, const seCom::dispatchPtrT& hole);
// A drilling the CAD system cannot make: logged, one creation warning
// ("Msg_3dExport_002" with the document's name) and its alternate history
// written into the tree in its place.
void replaceDrilling(gen3dPartC* part, m3dFeatDrillingC& drilling);
