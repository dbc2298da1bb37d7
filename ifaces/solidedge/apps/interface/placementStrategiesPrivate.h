// What the placement strategies' units share among themselves.
#pragma once

#include <vector>

#include "TeskCadXchgPlacement.h"
#include "TeskCadXchgPlacementParameter.h"
#include "placementStrategies.h"
#include "solidedge/seDispIds.h"

class sePlacementManager;

namespace PlacementStrategies {

namespace did = solidedge::dispid;

// The text of the resource key in the user application's language.
mzComStringC translated(const char* key);
// The faces of an edge ("GetFaces"), in the order Solid Edge gives them.
std::vector<dispatchT> edgeFaces(IDispatch* edge);
using seCom::arrayObjects;
// A new SAFEARRAY of the three doubles; the caller owns it.
SAFEARRAY* newPointArray(const vectorC3d<double>& v);
// Two circles (normal, centre) lie in one plane (isSameCirclePlane on
// arrays made for the call).
bool sameCirclePlane(const vectorC3d<double>& normal1, const vectorC3d<double>& centre1,
                     const vectorC3d<double>& normal2, const vectorC3d<double>& centre2);
// Three doubles a geometry member fills into an array by reference;
// (0, 0, 0) when it fills none.
vectorC3d<double> geometryVector(IDispatch* geometry, DISPID id);
// The first three doubles of an array; missing ones stay 0.
vectorC3d<double> arrayVector(SAFEARRAY* array);

// --- what the cylinder and point strategies' Execute share ----------------------------

// The placement parameters both read: "PointName" (the parameter itself),
// "DirectionNegative" as an integer (0 when its value is no integer) and
// the text of "DirectionName".
struct pickPlacementParamsS {
    cadPlacementParameterC pointName;
    int directionNegative = 0;
    mzComStringC axisName;
};
// false, after the log line of what is missing ("PointName access failed",
// "CP Name value access failed" for an unreadable or empty "PointName",
// "DirectionNegative access failed", missingAxisText), when a parameter is
// missing.
bool readPickPlacementParams(cadPlacementC& placement, const char* missingAxisText, pickPlacementParamsS& out);
// Nothing was picked: the dialog is told the placement failed, the status
// line shows "Msg_placement_012" and the dialog is unlocked; true then.
bool reportNothingPicked(sePlacementManager& m, IDispatch* application);

// The value of a parameter of the placement; false when it is missing or
// its value cannot be read or is empty.
bool parameterValue(cadPlacementC& placement, const char* name, mzComVariantC& value);

// The placed document (the dialog's file, read as a meta tree) is a
// negative part; false without a placement manager or a readable file.
bool placedDocumentIsNegative();

}  // namespace PlacementStrategies
