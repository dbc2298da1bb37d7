// Negative catalog parts built into the part the user picked: the rewrite
// of the negative part's meta tree for the picked position, and the hole
// frame at a pick (SEBaseStrategy::startReader builds through it, in
// placementStrategiesNegative.cpp; the insertions at picked circles and
// points are in placementStrategiesNegativeHoles.cpp).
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

// The hole frame at origin o for the face normal n: rows n, u, w, o with
// u the unit vector of n x (1, 0, 0), or of n x (0, 1, 0) when that is
// shorter than 0.7, and w the unit vector of n x u.
TeskCadProxies::matrixC4x4<double> holeFrame(const vectorC3d<double>& n, const vectorC3d<double>& o);

// out = (x, y, z) times the 3 x 3 matrix m (nine doubles in rows).
void transformDirection(const double m[9], double out[3], double x, double y, double z);

}  // namespace PlacementStrategies
