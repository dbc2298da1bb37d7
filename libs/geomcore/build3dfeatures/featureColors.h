// The face colour of a built feature.
#pragma once

#include "gen3dPart.h"
#include "mzComNativeType.h"

// Gives the feature's faces the colour; 0 without a part or record.
int setFeatureColor(gen3dPartC* part, seFeatureDataC* feature, vectorC3d<double> colour);
