// Negative catalog parts built into the part the user picked: the rewrite
// of the negative part's meta tree for the picked position.
#pragma once

#include "cadNativeTypes.h"

class m3dPartC;

namespace PlacementStrategies {

// Rewrites the negative part's meta tree for the placement (row vectors,
// translation in elements 12 to 14, Solid Edge lengths): base features
// become cuts and cuts base features (also inside alternate histories);
// every sketch's "MAT" is followed by the placement, a drilling's
// alternate history and the thread specifications of a former base feature
// are moved by it. The placement's translation is taken times 1000, the
// unit the tree is built in. Always 1.
int prepareNegativePart(m3dPartC& part, const TeskCadProxies::matrixC4x4<double>& placement);

}  // namespace PlacementStrategies
