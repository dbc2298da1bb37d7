// Holes of a part document from a drilling: the hidden reference plane at
// the drilling's start normal to its direction, then a plain, countersunk
// or counterbored hole on it (with V bottom and thread), and the setters of
// the hole data that shape it.
#pragma once

#include "m3dFeatDrilling.h"
#include "seCall.h"

// The hidden plane for the hole, and in coordinateSystem the new
// coordinate system; null (nothing created) for a drilling that cannot be
// built: one isDrillingConstructable rejects, or a zero or non-finite
// DIRECTION.
seCom::dispatchPtrT createDrilling(m3dFeatDrillingC& drilling, IDispatch* part, seCom::dispatchPtrT& coordinateSystem);
// The hole on refPlane: counterbored when COUNTERBOREDEPTH is not exactly 0.
seCom::dispatchPtrT createDrilling2(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane);
seCom::dispatchPtrT createCounterBore(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane);
seCom::dispatchPtrT createSimpleHole(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane);
bool isDrillingConstructable(m3dFeatDrillingC drilling);
// createRefPlaneFromMatrix through the members' names.
seCom::dispatchPtrT createRefPlaneFromMatrixByName(IDispatch* part, const double matrix[16],
                                                   seCom::dispatchPtrT& coordinateSystem);
// A one-element array of the element type (VT_DISPATCH, VT_I4) in a variant.
_variant_t oneElementArray(VARTYPE vt, void* element);
// A new hole data of the type and diameter (24682's 10).
seCom::dispatchPtrT addHoleData(IDispatch* part, long type, double diameter);

void clearStartChamfer(seCom::dispatchPtrT& holeData);
void clearEndChamfer(seCom::dispatchPtrT& holeData);
void clearNeckChamfer(seCom::dispatchPtrT& holeData);
void resetVBottomDimType(seCom::dispatchPtrT& holeData);
void resetHoleData(seCom::dispatchPtrT& holeData);
void setTreatmentType44(seCom::dispatchPtrT& holeData);
void setHoleDataMember28(seCom::dispatchPtrT& holeData);
void setStartChamferFromCountersink(seCom::dispatchPtrT& holeData, m3dFeatDrillingC& drilling);
void setEndChamferFromEndCountersink(seCom::dispatchPtrT& holeData, m3dFeatDrillingC& drilling);
void setNeckChamferFromCountersink(seCom::dispatchPtrT& holeData, m3dFeatDrillingC& drilling);
void setHoleVBottom(seCom::dispatchPtrT& holeData, m3dFeatDrillingC& drilling);
