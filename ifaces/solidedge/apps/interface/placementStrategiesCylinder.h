// The hole road the constrain-by-cylinder strategy takes after each
// positive pick, held as a function so that a test can stand in for it.
#pragma once

#include <functional>

#include "TeskCadXchgPlacementParameter.h"
#include "placementStrategies.h"

namespace PlacementStrategies {

// The twelve arguments of ApplyDrillings, in its order.
typedef std::function<bool(cadPlacementParameterC connectionPointNameParam, dispatchT insDoc, dispatchT cpOcc,
                           dispatchT pickedReference, dispatchT drillDocument, dispatchT pickedOccurrence,
                           cadPlacementC& placement, dispatchT assemblyDocument, bool directionNotNegative,
                           dispatchT relation, vectorC3d<double>& pickedPoint, dispatchT orientationOccurrence)>
    cylinderDrillingsF;

// ApplyDrillings unless another function was put in; an empty function
// puts ApplyDrillings back.
cylinderDrillingsF& cylinderDrillings();

}  // namespace PlacementStrategies
