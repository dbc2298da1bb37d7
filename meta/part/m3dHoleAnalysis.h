// Holes among the cut features of a part: the analysis that decides whether
// one extruded or revolved feature with its profile sketch is a hole and
// describes it (m3dHoleAnalysis.cpp), and the pass that replaces every such
// cut of a part or assembly tree by a drilling feature
// (m3dHoleRecognition.cpp).
//
// An extruded hole is one circle extruded to one side. A revolved hole is a
// closed profile of lines that touches the revolution axis twice and turns
// a full 360 degrees; it is read as a chain of segments from one axis point
// to the other, each segment classified by how its radius changes, and the
// sequence of segment kinds is looked up in a fixed table of hole shapes
// with 3 to 9 segments.
//
// The analysis reads the feature and the sketch and changes nothing, except
// that reading the feature's "PARAM" values creates an empty "PARAM" when
// the feature has none.
#pragma once

#include "blockArray.h"
#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dFeature.h"
#include "m3dPart.h"
#include "m3dSketch.h"

class m3dFeatDrillingC;
class m3dFeatExtrudeC;
class m3dFeatRotateC;

// The description of a hole. Owned by the caller and reused from feature to
// feature; every analysis resets it first. Lengths and points are in part
// units and coordinates, angles in degrees (included cone angles).
struct holeDescriptionS {
    unsigned char conic;           // the hole body is a cone
    unsigned char inverted;        // the profile was read from the far end
    unsigned char counterbore;     // counterbore at the start
    unsigned char countersink;     // countersink at the start
    unsigned char sinkBottom;      // cone-shaped bottom
    unsigned char endCountersink;  // countersink at the far end
    unsigned char endCounterbore;  // counterbore at the far end
    double depth;                  // total length along the axis
    double radius;                 // radius of the hole body
    double startPoint[3];          // where the hole starts, on its axis
    double direction[3];           // unit, from the start into the material
    double orientation[3];         // unit, a reference direction across the axis
    double counterboreDepth;
    double counterboreRadius;
    double countersinkDepth;
    double countersinkAngle;
    double sinkAngle;
    double endCountersinkDepth;
    double endCountersinkAngle;
    double endCounterboreDepth;
    double endCounterboreRadius;
    double coneAngle;
};

// All numbers 0; conic, inverted and sinkBottom 0; counterbore,
// countersink, endCountersink and endCounterbore 1 (with zero values, so
// that they write zeros unless a shape sets them).
void resetHoleDescription(holeDescriptionS& hole);

// One point of a revolved profile: the sketch point, its foot on the axis,
// the axial position of the foot, its distance from the axis and its side
// (its offset from the axis dotted with the axis direction turned clockwise
// by 90 degrees).
struct profilePointS {
    double point[2];
    double foot[2];
    double axial;
    double radius;
    double side;
};
typedef blockArrayT<profilePointS, 8> profilePointListT;

// One segment between consecutive chain points: its kind (0 step out, 1
// step in, 2 cylinder, 3 narrowing cone, 4 widening cone), its axial length,
// the larger radius of its two ends and the included angle of the cone it
// sweeps (180 for a step, 0 for a cylinder).
struct profileSegmentS {
    int kind;
    double length;
    double radius;
    double angle;
};

// The most segments a hole profile may have (10 chain points).
constexpr int kMaxHoleSegments = 9;

// A single circle extruded to one side without draft: true and the hole
// described. False for a drafted or two-sided extrusion, a sketch without
// exactly one loop of exactly one "CIRCLE".
bool analyseExtrudedHole(holeDescriptionS& hole, m3dFeatExtrudeC& feature, const m3dSketchBaseC& sketch);
// A closed profile of lines revolved by exactly 360 degrees about the
// sketch's centre line whose kind sequence is one of the hole shapes: true
// and the hole described. The sketch is read through a copy of its loops.
bool analyseRevolvedHole(holeDescriptionS& hole, m3dFeatRotateC& feature, const m3dSketchBaseC& sketch);

// The steps of the revolved analysis.
// The point projected on the axis through a with the unit direction u.
profilePointS projectOnAxis(const double point[2], const double a[2], const double u[2]);
// The segments between consecutive chain points; -1 when the profile turns
// back along the axis (an axial length below -1e-6) or holds more than
// kMaxHoleSegments segments. Fewer than 2 points give 0 segments.
int classifySegments(const profilePointListT& chain, profileSegmentS segments[kMaxHoleSegments]);
// Looks the kind sequence up in the shape table and, on a match, sets the
// radius, depth and features of the row (what the row does not list is
// cleared). False, the description unchanged, when no row matches.
bool matchHoleShape(holeDescriptionS& hole, const profileSegmentS* segments, int count);
// Turns the description end for end: the start moves by the depth along
// the direction, both directions are negated, and the start counterbore and
// countersink trade places with the end ones. inverted stays as it is.
void reverseHole(holeDescriptionS& hole);

// -- The hole recognition pass ------------------------------------------------
//
// Every candidate feature whose profile is a hole is replaced by a
// "DRILLING" item inserted right after it, named "Drilling 1", "Drilling
// 2", ... within one part. The replaced feature and a copy of its profile
// sketch live on in the drilling's alternate history; the feature's thread
// annotations and the sketch's cosmetic drawings are copied to the
// drilling's annotation sets; a pattern repeating the feature repeats the
// drilling instead; the detail levels exclude the drilling where they
// excluded what it replaced. The candidates are the "CUT" items, in a
// negative part the "BASE" items.

// A part document converts its own items; any other document is walked as
// an assembly. False when the pass was refused or stopped: documents nested
// deeper than the nesting bound, or a lookup on the way that passed it or
// ran the thread's stack low (an error record; the tree is left as it
// was).
bool convertHoles(holeDescriptionS& hole, m3dDocumentC& document);
// Every member's document in order: a part is converted, anything else is
// walked as an assembly again, under the nesting bound. False as above.
bool convertAssemblyHoles(holeDescriptionS& hole, m3dAsmC& assembly);
// The pass over one part's "ITEMS" (created when missing), then the update
// of its detail levels ("PARTLOD" > "PARTLODENTS", created when missing).
// False as above: a stop on the way takes the part's conversion back.
bool convertPartHoles(holeDescriptionS& hole, m3dPartC& part);
// False when the feature has two or more thread annotations or is neither
// a revolution nor an extrusion; else the answer of the matching analysis.
bool recogniseHole(holeDescriptionS& hole, const m3dSketchBaseC& sketch, m3dFeatGenC& feature);
// The new unattached drilling for the described hole, owned by the returned
// view: its values, its alternate history (a copy of the sketch, then of
// the feature) and its annotation sets; turned end for end when its first
// thread annotation points against its direction.
m3dFeatDrillingC writeDrilling(const holeDescriptionS& hole, int counter, const m3dSketchBaseC& sketch,
                               m3dFeatGenC& feature);
// For every drilling of the items, the names of the features of its
// alternate history are replaced, in every detail level's exclusion list,
// by the drilling's name: the one listed first takes it, the others go.
void updateDetailLevels(m3dPartC& part);

// The node exists and its key is "DRILLING".
bool isDrilling(metaTreePtrT node);
// A new unattached "DRILLING" node, owned by the returned view.
m3dFeatDrillingC newDrillingFeature();
// A new set with the key appended to the list; an empty view when the list
// is empty or the set cannot be made.
m3dAnnotationSetC appendAnnotationSet(m3dAnnotationSetsC& sets, const mzComStringC& key);
// The first loop of the loops; an empty view without one.
m3dLoopC getFirstLoop(const m3dLoopsC& loops);
// Appends a copy of the loop node to the node; the copy, or null.
metaTreePtrT appendLoop(metaTreePtrT loops, const m3dLoopC& loop);

// A thread annotation keeps its sizes in the first child of its container,
// the child whose key extends the annotation's own key. The sizes node of
// the annotation; null when it has none. Creates nothing.
metaTreePtrT threadSizesNode(metaTreePtrT threadAnnotation);
// The key of the sizes of a thread of the kind ("CYL" cylindrical, "CON"
// conic) under a container with the key: the kind is put after the
// container key's leading "ANNOTATION".
mzComStringC threadSizesKey(const char* kind, const mzComStringC& containerKey);
// Whether the sizes node is that of a cylindrical thread: its key is the
// cylindrical sizes key for its parent's key.
bool isCylindricalThreadSpec(metaTreePtrT sizes);
