// The face colour of a built feature: a face style named after the colour,
// found among the part's face styles or made from the default style, on
// every face of the feature.
#pragma once

#include "gen3dPart.h"
#include "mzComNativeType.h"
#include "seCall.h"

// 0 without a part or record; else 1.
int setFeatureColor(gen3dPartC* part, seFeatureDataC* featureData, vectorC3d<double> color);
// The multiple of step nearest to value, halves away from zero.
double roundToMultiple(double value, double step);
// "RGB(r,g,b)", each component written with "%f".
_bstr_t faceStyleName(double red, double green, double blue);
// A part document's face style of a kind (24708, its out-argument an object
// by reference): 0 the body's, 1 the default one. _com_error when the call
// fails or gives no style.
seCom::dispatchPtrT partFaceStyle(IDispatch* document, long kind);
// The four colour members of a new style, each with (r, g, b) as floats,
// in the order the styles are given their colour.
void setFaceStyleColours(IDispatch* style, double red, double green, double blue);
