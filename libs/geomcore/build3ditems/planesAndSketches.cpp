/*
 * Makes the reference planes of a part and finds the plane each sketch stands on. The plane
 * handler keeps a record per plane node with the CAD plane, its normal and its root point: XY, YZ
 * and ZX reuse default planes 1 to 3, an offset plane is built from an earlier record found by
 * name, and any other plane comes from its matrix. The sketch handlers take a named record, a
 * planar face found by point and normal, or the sketch's matrix, and hand the plane to the part's
 * buildSketch. A plane must be handled before any offset plane or sketch naming it, or these fail
 * with plane not found. The sketches of negative parts stand instead on planes normal to an axis
 * of the placement's coordinate system.
 */
#include "planesAndSketches.h"

#include "TeskCadCommLog.h"
#include "itemHandlers.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "mDocumentCreationOptions.h"
#include "seErrors.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seIds.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

dispatchPtrT refPlanesOf(gen3dPartC* part) { return seCom::getObject(part->partDocument, did::partDocument::RefPlanes); }

// Reads the first three values of the array the member fills.
void readPlaneValues(IDispatch* plane, DISPID id, double out[3]) {
    seCom::doubleArrayC array;
    seCom::call(plane, id, {seCom::arrayRef(array.ref())});
    for (long i = 0; i < 3; ++i) out[i] = array.at(i);
}

int optionValue(mDocumentCreationOptionsC& options, const char* key) {
    return options.getSetting(mzComStringC(key), 0).getInt(0);
}

// A sketch node as both sketch handlers read it: the part, the sketch view
// (logged by name) and the two sketch options.
struct sketchNodeS {
    gen3dPartC* part;
    m3dSketchC sketch;
    int fixSketches = 0;
    int useFeatSketches = 0;

    // The part context is built first, so a missing part fails before the sketch is read; only the
    // matrix's finiteness is checked here, not its frame.
    sketchNodeS(metaTreePtrT node, void* data, const mzComStringC& key)
        : part(partContextOf(data, key)), sketch(node, 0) {
        mDocumentCreationOptionsC options = part->getCreationOptions();
        SE_LOG(5000, mzComStringC("Sketch: ") + sketch.getName());
        // The matrix places the sketch's points in every profile.
        double matrix[16];
        sketch.getMatrix(matrix);
        checkFiniteNumbers(matrix, 16, itemText(key, sketch.getName()));
        // Both options are read as integers and handed unchanged to buildSketch.
        fixSketches = optionValue(options, "fixSketches");
        useFeatSketches = optionValue(options, "useFeatSketches");
    }
};

// A sketch as the number checks name it: its key and name.
mzComStringC sketchItem(m3dSketchBaseC& sketch) {
    // The key comes from the tree node, and the name through an m3dSketchC view of the same node.
    return itemText(metaObjectC(sketch.getTreePtr(), 0).getKey(), m3dSketchC(sketch.getTreePtr(), 0).getName());
}

dispatchPtrT planeFromMatrix(gen3dPartC* part, m3dSketchBaseC& sketch) {
    double m[16];
    // The frame is checked before the plane is made; the coordinate system
    // createRefPlaneFromMatrix fills is not returned.
    sketch.getMatrix(m);
    checkFrameMatrix(m, sketchItem(sketch));
    dispatchPtrT coordinateSystem;
    return createRefPlaneFromMatrix(part->partDocument, m, coordinateSystem);
}

}  // namespace

meta3dComPlaneC::meta3dComPlaneC() : myMetaComC(m3dPlaneC::typeKey()) {}

// The record is added and attached before the plane is chosen, so it exists even when building the
// plane throws; its normal, root point and plane are filled in last.
void meta3dComPlaneC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        metaTreePtrT planeNode = node.getParent();
        if (!planeNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dPlaneC plane(planeNode, 0);
        SE_LOG(5000, mzComStringC("Plane: ") + plane.getName());
        double matrix[16];
        plane.getMatrix(matrix);
        mzComStringC type = plane.getType();
        sePlaneDataC* record = part->addPlaneData();
        record->attach(planeNode, 0);
        dispatchPtrT refPlanes = refPlanesOf(part);

        dispatchPtrT chosen;
        long principal = type.compare(mzComStringC("XY")) == 0   ? 1
                         : type.compare(mzComStringC("YZ")) == 0 ? 2
                         : type.compare(mzComStringC("ZX")) == 0 ? 3
                                                                  : 0;
        if (principal) {
            // XY, YZ and ZX take items 1, 2 and 3 of the document's reference planes.
            chosen = seCom::item(refPlanes, principal);
        } else if (type.compare(mzComStringC("OFF_TO_PLANE")) == 0) {
            int flip = 0;
            double distance = 0;
            mzComStringC parentName;
            // Without an offset definition, the error names no plane.
            if (!plane.getOffsetDefinition(flip, distance, parentName)) throw errorC(mzComStringC("plane not found: "));
            sePlaneDataC* parent = part->findPlaneData(parentName);
            // The parent must have been recorded by an earlier plane node.
            if (!parent) throw errorC(mzComStringC("plane not found: ") + parentName);
            checkFiniteNumbers(&distance, 1, itemText(key, plane.getName()));
            // An offset smaller than 1e-6 in size reuses the parent's plane rather than making a
            // new one.
            if (std::fabs(distance) < 1e-6) {
                chosen = parent->refPlane;
            } else {
                // The side starts from flip and flips once for a negative distance and once for a
                // reversed parent: flip 0, distance -5 and a reversed parent give side false,
                // distance 5 and the value 2.
                bool side = flip != 0;
                if (distance < 0) {
                    side = !side;
                    distance = -distance;
                }
                if (parent->isReversed()) side = !side;
                // The side goes in as 1 or 2, together with the positive distance.
                chosen = seCom::callObject(refPlanes, did::refPlanes::AddParallelByDistance,
                                           {seCom::disp(parent->refPlane), seCom::r8(distance), seCom::i4(side ? 1 : 2),
                                            seCom::missing(), seCom::missing(), seCom::i4(0), seCom::missing()});
            }
        } else {
            // Any other type is built from the plane's matrix, which is checked as a frame first.
            checkFrameMatrix(matrix, itemText(key, plane.getName()));
            dispatchPtrT coordinateSystem;
            chosen = createRefPlaneFromMatrix(part->partDocument, matrix, coordinateSystem);
        }
        seCom::needObject(chosen.GetInterfacePtr());
        readPlaneValues(chosen, did::refPlane::GetNormal, record->normal);
        readPlaneValues(chosen, did::refPlane::GetRootPoint, record->point);
        record->refPlane = chosen;
    });
}

meta3dComSketchC::meta3dComSketchC() : myMetaComC(m3dSketchC::typeKey()) {}

// getSketchPlane is called without forcing direction, so a reversed named plane is used as it is.
void meta3dComSketchC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        metaTreePtrT sketchNode = node.getParent();
        if (!sketchNode) return;
        sketchNodeS s(sketchNode, data, key);
        dispatchPtrT refPlane;
        sePlaneDataC* plane = nullptr;
        getSketchPlane(s.sketch, s.part, refPlane, plane, false);
        s.part->buildSketch(reader, s.sketch, s.part, plane, s.useFeatSketches, s.fixSketches, refPlane);
    });
}

void getSketchPlane(m3dSketchBaseC& sketch, gen3dPartC* part, dispatchPtrT& refPlane, sePlaneDataC*& plane,
                    bool forceDirection) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "getSketchPlane(sketch,actPart,refPlanePtr,plane,forceDirection)", 5000,
                    [&]() {
                        m3dSketchOnC on = sketch.getSketchOn();
                        // plane stays null unless the sketch names a plane; only that case returns
                        // a record.
                        plane = nullptr;
                        if (on.hasPlane()) {
                            mzComStringC name = on.getPlaneName();
                            plane = part->findPlaneData(name);
                            if (!plane) throw errorC(mzComStringC("plane not found: ") + name);
                            // Forcing direction on a reversed plane builds a new plane from the
                            // sketch's matrix, while plane still points to the named record.
                            if (forceDirection && plane->isReversed())
                                refPlane = planeFromMatrix(part, sketch);
                            else
                                refPlane = plane->refPlane;
                            return;
                        }
                        point3dS p = on.getFacePoint(), n = on.getFaceDirection();
                        const double facePoint[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
                        // The point and direction are checked as one block of six numbers.
                        checkFiniteNumbers(facePoint, 6, sketchItem(sketch));
                        // Before the first body there is no face to find:
                        // the sketch's matrix places it.
                        dispatchPtrT face;
                        if (part->model) face = findPlanarFace(part->model, {p.x, p.y, p.z}, {n.x, n.y, n.z});
                        if (face) {
                            // A found face gives a plane at distance 0 from it.
                            refPlane = seCom::callObject(refPlanesOf(part), did::refPlanes::AddParallelByDistance,
                                                         {seCom::disp(face), seCom::r8(0.0), seCom::i4(2),
                                                          seCom::missing(), seCom::missing(), seCom::i4(1),
                                                          seCom::missing()});
                        } else {
                            // With no model or no matching face, the sketch's matrix places the
                            // plane.
                            refPlane = planeFromMatrix(part, sketch);
                        }
                    });
}

dispatchPtrT findPlanarFace(const dispatchPtrT& model, const vectorC3d<double>& point, const vectorC3d<double>& norm) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "findPlanarFace(model,point,norm)", 5000, [&]() -> dispatchPtrT {
        if (!model) return {};
        // The first face along the ray that passes both tests is returned.
        return firstFaceAlongRay(model, point, norm, [&](IDispatch* face) {
            seCom::doubleArrayC params, normals, found;
            paramsAtPoint(face, false, point, params);
            seCom::call(face, did::face::GetNormal, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
            double dot = normals.at(0) * norm.x + normals.at(1) * norm.y + normals.at(2) * norm.z;
            // The normals must agree within a dot product of 0.999999, about 0.08 degrees for a
            // unit norm.
            if (dot < 0.999999) return false;
            seCom::call(face, did::face::GetPointAtParam, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(found.ref())});
            double dx = found.at(0) - point.x, dy = found.at(1) - point.y, dz = found.at(2) - point.z;
            // The face's point at those parameters must lie within 1e-6 of the given point, so a
            // face that only lies near the ray is refused.
            return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-6;
        });
    });
}

// --- the negative part's sketches --------------------------------------------------

meta3dComNegSketchC::meta3dComNegSketchC() : meta3dComNegPlacementC(m3dSketchC::typeKey()) {}

dispatchPtrT meta3dComNegPlacementC::getPlacementCoordinateSystem() {
    // The coordinate system is item coordinateSystemNumber of the placement's active part
    // document.
    dispatchPtrT document =
        seCom::queryDispatch(seCom::getObject(placement, did::application::ActiveDocument), SolidEdgePart::IID_PartDocument);
    dispatchPtrT systems = seCom::getObject(document, did::partDocument::CoordinateSystems);
    return seCom::item(systems, coordinateSystemNumber);
}

void meta3dComNegSketchC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        metaTreePtrT sketchNode = node.getParent();
        if (!sketchNode) return;
        sketchNodeS s(sketchNode, data, key);
        dispatchPtrT refPlanes = refPlanesOf(s.part);
        dispatchPtrT system = getPlacementCoordinateSystem();
        mzComStringC name = s.sketch.getSketchOn().getPlaneName();
        long axis = 0;
        long kind = 9;
        if (name.compare(mzComStringC("Plane XY")) == 0) {
            // Plane XY stands normal to axis 3 with kind 9, YZ on axis 1 with kind 10 and ZX on
            // axis 2 with kind 9; any other name leaves axis 0, so no plane is built and
            // buildSketch gets a null reference plane and no plane record.
            axis = 3;
        } else if (name.compare(mzComStringC("Plane YZ")) == 0) {
            axis = 1;
            kind = 10;
        } else if (name.compare(mzComStringC("Plane ZX")) == 0) {
            axis = 2;
        }
        dispatchPtrT refPlane;
        if (axis) {
            dispatchPtrT axisEdge = seCom::getObject(system, did::coordinateSystem::Axis, {seCom::i4(axis)});
            // The plane is built normal to that axis of the placement's system.
            refPlane = seCom::callObject(refPlanes, did::refPlanes::AddNormalToCurve,
                                         {seCom::disp(axisEdge), seCom::i4(14), seCom::disp(system), seCom::i4(kind),
                                          seCom::i4(0), seCom::missing()});
        }
        s.part->buildSketch(reader, s.sketch, s.part, nullptr, s.useFeatSketches, s.fixSketches, refPlane);
    });
}
