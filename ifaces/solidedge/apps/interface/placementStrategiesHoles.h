// Holes of a placed part's negative members: the connection-point hole cut
// into the picked part and one dependent hole into the part a ray from the
// pick meets, each on an interpart construction that copies the placed
// part's insertion face into the part to drill; the references the hole
// road makes in the assembly, and the choice of the negative member whose
// drilling belongs to the placed part's connection point.
#pragma once

#include "TeskCadXchgPlacementParameter.h"
#include "m3dFeatDrilling.h"
#include "mzComNativeType.h"
#include "placementStrategies.h"
#include "seplacementmanager.h"

class m3dAsmC;

namespace PlacementStrategies {

// Cuts the holes of the placed part's negative members after a cylinder or
// point placement: the connection-point hole into drillDocument (the picked
// part), the relation's "Offset" moved by the hole's offset, then one
// dependent hole into the part a ray from pickedPoint along the connection
// point's Z axis meets at the dependent drilling's distance. Option
// Interface/LinkAssemblyHoles 0 breaks the constructions' links.
// false: no negative parts, a write-protected picked part, the
// connection-point hole or the dependent hole failed, no assembly or no
// dependent drilling; true: both holes, no part found by the ray, a
// write-protected found part, or a build error reported as a creation
// warning. Other errors (COM errors) leave it.
bool ApplyDrillings(cadPlacementParameterC connectionPointNameParam, dispatchT insDoc, dispatchT cpOcc,
                    dispatchT pickedReference, dispatchT drillDocument, dispatchT pickedOccurrence,
                    cadPlacementC& placement, dispatchT assemblyDocument, bool directionNotNegative, dispatchT relation,
                    vectorC3d<double>& pickedPoint, dispatchT orientationOccurrence);

// The record the ray search gets through the occurrence walk: the ray from
// the picked point along the connection point's Z axis in the assembly,
// the dependent drilling's radius, the occurrences to pass over, the
// reference to the placed part's insertion face and the distance at which
// the part to drill lies from it.
struct drillingRayS {
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};
    double radius = 0;
    dispatchT pickedOccurrence;
    dispatchT placedOccurrence;
    dispatchT insertionFaceReference;
    double expectedDistance = 0;
};

// An interpart construction in the document of occurrence (an occurrence
// or a reference to one) that copies the referenced face into it; the
// assembly is updated. Empty when a call by name fails.
dispatchT createInterpartConstruction(IDispatch* occurrence, IDispatch* faceReference, IDispatch* assemblyDocument);

// The connection-point hole in partDocument on the construction: the
// negative member chosen as chooseConnectionPointDrilling does, its
// DIRECTION set from the construction's last face (negated when
// directionNotNegative), the hole's coordinate system tied to the
// construction's edge and, for an offset, a second system shifted along the
// axis with a plane normal to it. memberIndex becomes the member used;
// offset the offset when it is not near 0 (part documents only). False,
// after the creation warning, when a negative member has no drilling or
// Solid Edge cannot build it.
bool handleCPDrilling(mzComObjPtrT<sePlacementManager>& manager, dispatchT& partDocument, dispatchT construction,
                      TeskCadProxies::matrixC4x4<double>& cpMatrix, bool directionNotNegative, double& offset,
                      int& memberIndex);
// The hole of the first negative member other than memberIndex, in
// partDocument on the construction, started |t| along its axis. False when
// there is no such member (status text), its drilling is missing (prompt
// line) or Solid Edge cannot build it (creation warning).
bool handleDrilling(mzComObjPtrT<sePlacementManager>& manager, dispatchT& partDocument, dispatchT construction,
                    TeskCadProxies::matrixC4x4<double>& cpMatrix, bool directionNotNegative, int memberIndex);
// The occurrence walk's callback: the occurrence when the ray (a
// drillingRayS), shifted to the drilling's rim, meets a face of its part at
// the expected distance from the insertion face (within 0.001); empty for
// the picked and the placed occurrence and for any other part. A
// sub-assembly occurrence raises _com_error(E_POINTER).
dispatchT findByRay(void* ray, dispatchT occurrence);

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
