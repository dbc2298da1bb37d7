// What the placement strategies' units share among themselves.
#pragma once

#include <vector>

#include "placementStrategies.h"

namespace PlacementStrategies {

// The faces of an edge (its member 75), in the order Solid Edge gives them.
std::vector<dispatchT> edgeFaces(IDispatch* edge);
// Three doubles a geometry member fills into an array by reference;
// (0, 0, 0) when it fills none.
vectorC3d<double> geometryVector(IDispatch* geometry, DISPID id);
// The first three doubles of an array; missing ones stay 0.
vectorC3d<double> arrayVector(SAFEARRAY* array);

}  // namespace PlacementStrategies
