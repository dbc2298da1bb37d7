// Holes of a placed part's negative members: the references the hole road
// makes in the assembly, and the choice of the negative member whose
// drilling belongs to the placed part's connection point.
#pragma once

#include "m3dFeatDrilling.h"
#include "placementStrategies.h"

class m3dAsmC;

namespace PlacementStrategies {

// The occurrence (or occurrence reference) through which the referenced
// object was picked: the reference's 7.
dispatchT getReferenceOccurrence(IDispatch* reference);

// A reference, valid in the top assembly, to an object of the occurrence:
// "CreateReference" on the document that holds the occurrence, then again
// one level up with that reference until the top assembly holds it.
// Sub-assemblies are found with getParentOcc. The reference may stay
// empty when Solid Edge makes none.
void createNestedReference(IDispatch* assembly, IDispatch* occurrence, IDispatch* object, dispatchT& reference);

// The negative member whose drilling belongs to the connection point.
// The placed assembly and its documents are at unit base 1000 (Solid Edge
// lengths); the negative parts are brought there as they are read.
struct cpDrillingChoiceS {
    // A negative member's drilling is missing: nothing is to be built.
    bool invalidDrilling = false;
    // A member was matched (first or second pass).
    bool matched = false;
    // The member used; the caller's value when none matched.
    int memberIndex = -1;
    // The depth of the connection point along the drilling, the offset to
    // report for the relation and the shift of the hole's start plane.
    double t = 0, offset = 0, shift = 0;
    // The drilling to build (the last examined when none matched); unbound
    // when the assembly has no negative member.
    m3dFeatDrillingC drilling;
};

// First pass, in member order: a negative member matches when the
// connection point lies on its drilling's axis range, 0 <= t <= DEPTH
// (t = dW . (cpPos - sW), dW the drilling's DIRECTION turned by the
// member's matrix, sW its STARTPOINT placed by it); the first negative
// member without a drilling ends the search. Second pass, when none
// matched: the first whose direction opposes the connection point's Z axis.
// Offsets and shifts:
//   same direction (|Z - dW| <= 1e-6), directionNotNegative: 0 and t;
//   same direction, not directionNotNegative: t and 0;
//   otherwise, and in the second pass: -t and -t.
cpDrillingChoiceS chooseConnectionPointDrilling(m3dAsmC& placed, const double cpMatrix[16], bool directionNotNegative,
                                                int memberIndex);

// The placed document and its assembly view in Solid Edge lengths (unit
// base 1000, member documents included), so that member matrices and
// drillings are read in one unit; a tree already at 1000 is unchanged.
void bringToSolidEdgeUnits(m3dDocumentC& placedDocument, m3dAsmC& placed);

}  // namespace PlacementStrategies
