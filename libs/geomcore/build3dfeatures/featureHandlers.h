// The handlers of a part's extruded, revolved, swept and patterned
// features, and the pattern check the part handler runs before the items.
#pragma once

#include "gen3dHandlerBase.h"

class m3dPartC;

GEN3D_HANDLER(meta3dComFeatBaseC)
GEN3D_HANDLER(meta3dComFeatCutC)
GEN3D_HANDLER(meta3dComPatternC)
GEN3D_HANDLER(meta3dComFeatSweepC)

// Before the items are built: expands each pattern of the part's items
// that will not become a pattern feature.
void checkPatterns(const m3dPartC& part);
