// The extruded and revolved features of a part (BASE adds material, CUT
// removes it): the first body feature of a new part creates the model,
// later ones join its collections. Each new feature is recorded in the part
// build context, may bind its driving dimension to a part variable, and
// carries the threads of its annotations.
#pragma once

#include "gen3dPart.h"
#include "m3dAnnotation.h"
#include "m3dFeatBody.h"
#include "seCall.h"

void buildExtrudeFeat(m3dFeatExtrudeC& extFeat, gen3dPartC* actPart, int isBaseFeature, int makeAdjustable);
void buildRotateFeat(m3dFeatRotateC& rotFeat, gen3dPartC* actPart, int isBaseFeature, int makeAdjustable);
// Binds the first dimension whose 3 reads 1 to the part variable that the
// part expression of the driving value names, creating the variable with
// value when the part has none of that name.
void makeFeatureAdjustable(gen3dPartC* part, metaTreePtrT drivingValue, SAFEARRAY* dimensions, double value);
// The profiles of a collection, items 1 to count (a new array of objects).
void collectProfiles(IDispatch* profiles, SAFEARRAY*& out);

// The threads of the feature's thread annotations, on the last feature
// record's feature.
void buildFeatureThreads(gen3dPartC* part, m3dFeatBodyC& feature);
// 1 when the thread was built and kept.
int buildNativeThread(gen3dPartC* part, m3dAnnotationThreadC thread);
