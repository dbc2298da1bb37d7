// The part model's lines in a document file (seDocumentState.h), written
// after the document's own lines:
//
//   model 1 2 0                          has a model, profile sets, sketches
//   refplane "XY" 1 0 0 0 0 0 1 1 0 0    name, visible, origin, normal, U
//   coordinatesystem "Base" 1 1 0 0 0 ... name, visible, the 16 values
//   profile 1 1 0 0 0 0 1 0 1 0 0        set, visible, origin, normal, U
//   element line 0 0 20 0 0 0 0 0 0 0 0  kind, x1 y1 x2 y2 xm ym cx cy r a0 sweep
//   axis line 0 0 0 -10 0 0 0 0 0 0 0    the last profile's axis
//   fixed 0                              an element fixed in place
//   relation 0 1 1 0                     element, key point, element, key point
//   holepoint 0 0                        a hole point (x, y)
//   holedata 35 6                        type, diameter
//   holenumber 13 9                      a member put by dispatch id: a number,
//   holetext 39 "M8x1"                   a text,
//   holesetting "VBottomDimType" "146"   or by name
//   feature extrudedprotrusion "ExtrudedProtrusion1" 13 2 5 44 1 0 0 0 0 1 0
//                                        kind (or hole), name, extent, side,
//                                        distance, extent 2, side 2, distance
//                                        2, angle, draft, forced status,
//                                        profiles (count and 0-based indices)
//   featureholedata 0                    a hole's hole data (0-based)
//   featurevariable 0 "H"                a driving dimension's variable
//   thread 1 12 1 0 "M8x1"               hole data, face id, on a cylinder,
//                                        removed, its info's text
//   variable "H" 15                      name, value
//   dimensionvariable "H" "15"           a pair given to 24721's 101
//
// Elements, the axis, fixed elements, relations and hole points belong to
// the profile before them, hole settings to the hole data before them, the
// feature lines to the feature before them; features name profiles and hole
// data written before them, threads hole data. The body is not written: it is rebuilt from
// the features in order, so faces, edges and vertices (and their ids) come
// back as they were. Numbers are written with 17 digits, so they read back
// exactly.
#pragma once

#include <string>
#include <vector>

#include "seSolid.h"

namespace sestandin {

std::wstring writeModelText(const sePartModelS& model);
// The keys of the model's lines.
bool isModelKey(const std::wstring& key);
// Reads one line (its words) into the model; "model" starts it anew. False
// with the reason in error.
bool readModelLine(const std::vector<std::wstring>& words, sePartModelS& model, std::wstring& error);

}  // namespace sestandin
