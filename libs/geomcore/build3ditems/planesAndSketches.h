// The reference planes and sketches of a part: where a sketch lies (a
// built plane, a planar face of the body, or its own matrix), the face
// search that decides it, and the sketch handler the placement code uses
// when it builds a negative part into a picked part.
#pragma once

#include "gen3dHandlerBase.h"
#include "gen3dPart.h"
#include "m3dSketchShapes.h"
#include "mzComNativeType.h"
#include "seCall.h"

// The reference plane the sketch is drawn on and the plane record it came
// from (null when it came from a face or from the sketch's matrix).
// "plane not found: " + the name for a plane without record.
void getSketchPlane(m3dSketchBaseC& sketch, gen3dPartC* part, seCom::dispatchPtrT& refPlane, sePlaneDataC*& plane,
                    bool forceDirection);

// The face of the model's body through point whose normal there is norm
// (dot product at least 0.999999); null when none, or without a model.
seCom::dispatchPtrT findPlanarFace(const seCom::dispatchPtrT& model, const vectorC3d<double>& point,
                                   const vectorC3d<double>& norm);

// What the handlers of a negative part (its sketches and drillings) share:
// the placement their features go into and the coordinate system of it
// that places them.
class meta3dComNegPlacementC : public myMetaComC {
public:
    using myMetaComC::myMetaComC;

    // The coordinate system numbered coordinateSystemNumber of the part
    // document that the placement's active document answers.
    seCom::dispatchPtrT getPlacementCoordinateSystem();

    // The 1-based number of the placement's coordinate system, and the
    // Application whose active document the features go into (a reference
    // is added to the new one and the former one released).
    void setCoordinateSystemNumber(long number) { coordinateSystemNumber = number; }
    void setApplication(const seCom::dispatchPtrT& application) { placement = application; }

    long coordinateSystemNumber = 0;
    seCom::dispatchPtrT placement;
};

// "SKETCH" of a negative part: the sketch plane is normal to an axis of the
// placement's coordinate system ("Plane XY", "Plane YZ", "Plane ZX").
class meta3dComNegSketchC : public meta3dComNegPlacementC {
public:
    meta3dComNegSketchC();
    void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};
