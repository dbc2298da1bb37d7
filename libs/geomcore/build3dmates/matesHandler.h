// The mates of a built assembly as relations between the "_SYS" coordinate
// systems of its occurrences, checked against the placements they must
// keep.
#pragma once

#include "gen3dHandlerBase.h"
#include "m3dMemberPath.h"
#include "seCall.h"

// The occurrence a member path selects (numbers from the last "@" inward,
// each among the occurrences of the sub-assembly before); null for a
// number below 1 or a nested number on an occurrence that is no
// sub-assembly. A number beyond the count throws errorC (code 50).
seCom::dispatchPtrT getOccFromPath(IDispatch* document, memberPathC& path);
// The ground relations of the occurrences along the path are removed, once
// the whole path is found: a number beyond the count throws errorC (code
// 50) before any is.
void removeGroundMates(IDispatch* document, memberPathC& path);
// A reference in the top document to the object seen through the
// occurrence (which may lie in a sub-assembly), built from the occurrence's
// own document outwards.
void createOccurrenceReference(IDispatch* topDocument, IDispatch* occurrence, IDispatch* object,
                               seCom::dispatchPtrT& out);
// The angle of a rotational mate for the orientation: 1 turns it by half a
// revolution.
double adjustMateAngle(double angle, int orientation);

// The MATES handler; its data is the assembly build context.
GEN3D_HANDLER(meta3dComMatesC)
