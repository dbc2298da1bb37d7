// Rounds and chamfers of a part: the faces a blend names by a point and the
// normal there are found in the model's body, and their edges (all of a
// face, or those two faces share) are rounded or chamfered.
#pragma once

#include "mzComNativeType.h"
#include "seCall.h"

// The point or direction of three values as a vector.
vectorC3d<double> vectorOf(const double v[3]);

// The first face among the body's faces along the normal from the point
// whose nearest point lies within 1e-6 of it; null when none does.
seCom::dispatchPtrT findFace(seCom::dispatchPtrT& model, const vectorC3d<double>& point, const vectorC3d<double>& norm);
