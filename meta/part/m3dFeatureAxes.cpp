// The cylinder axes of the body features: the axis of a revolved body and
// the axes of the circular loops of an extrusion, the parallelism tests of
// both, and the parallelism test of two 3D directions.
#include <cmath>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dSketch.h"
#include "metaKeys.h"

namespace {

// The item named by "USED" in the feature's own collection (alternate
// histories searched too), seen as a sketch; unbound when none.
m3dSketchC profileSketchOf(m3dFeatGenC& feature) { return feature.getProfileSketch(); }

double length3d(const double v[3]) { return std::hypot(v[0], std::hypot(v[1], v[2])); }

bool isFinite2d(const double p[2]) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

double distance2d(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// One loop of exactly two shapes whose arc (the first shape when it is an
// arc, else the second) has its start, centre and end on the line through
// s and e: a half disc revolved about its own diameter.
bool isHalfDiscOnLine(m3dSketchBaseC& sketch, const double s[2], const double e[2]) {
    if (sketch.getLoopCount() != 1) return false;
    m3dLoopC loop = sketch.getLoop(0);
    if (loop.getChildCount() != 2) return false;
    metaTreePtrT shape = loop.getChildAt(0);
    if (!nodeKeyIs(shape, "ARC")) shape = loop.getChildAt(1);
    if (!nodeKeyIs(shape, "ARC")) return false;
    m3dArcC arc(shape, 0);
    point2dS points[3] = {arc.getStartPoint(), arc.getCenter(), arc.getEndPoint()};
    for (const point2dS& p : points) {
        const double xy[2] = {p.x, p.y};
        if (!(pointLineDistance2d(xy, s, e) < 1e-6)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parallelism

bool vectorsParallel(const double a[3], const double b[3]) {
    double la = length3d(a), lb = length3d(b);
    // A zero vector has no direction; it passes as parallel to every one.
    if (la == 0.0 || lb == 0.0) return true;
    // Each direction made a unit vector first, so that neither very long
    // nor very short vectors leave the range of doubles.
    double c = 0.0;
    for (int i = 0; i < 3; ++i) c += (a[i] / la) * (b[i] / lb);
    return !(std::fabs(1.0 - std::fabs(c)) > 1e-10);
}

// ---------------------------------------------------------------------------
// Body features

unsigned m3dFeatBodyC::getAxes(featureAxisListT& axes) {
    mzComStringC type = getType();
    if (type == metaKey("ROTATE")) {
        double start[3], end[3], diameter = 0.0;
        if (m3dFeatRotateC(getTreePtr(), 0).getRevolveAxis(start, end, diameter))
            axes.pushBack(featureAxisS::make(start, end, diameter, 0));
    } else if (type == metaKey("EXTRUDE")) {
        m3dFeatExtrudeC(getTreePtr(), 0).getCircularAxes(axes);
    }
    return unsigned(axes.size());
}

bool m3dFeatBodyC::isAxisParallel(const double vector[3]) {
    if (!vector) return false;
    if (isRotate()) {
        m3dSketchC sketch = profileSketchOf(*this);
        // Without "CENTER" both points stay at the origin: a zero direction,
        // parallel to every vector.
        double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
        sketch.getCenterLine3d(start, end);
        double direction[3];
        geomSubtract3d(end, start, direction);
        return vectorsParallel(direction, vector);
    }
    if (isExtrude()) {
        m3dSketchC sketch = profileSketchOf(*this);
        double m[16];
        sketch.getMatrix(m);
        const double normal[3] = {m[8], m[9], m[10]};
        if (!vectorsParallel(normal, vector)) return false;
        return sketch.isCircularProfile(nullptr, nullptr) != 0;
    }
    return false;
}

bool m3dFeatRotateC::getRevolveAxis(double start[3], double end[3], double& diameter) {
    m3dSketchC sketch = profileSketchOf(*this);
    if (!nodeKeyIs(sketch.getTreePtr(), "SKETCH")) return false;

    double s[2], e[2];
    if (!sketch.getCenterLine(s, e)) return false;
    // A centre line without a direction (both points the same, or not
    // numbers) gives no axis: every projection on it would be a guess.
    if (!isFinite2d(s) || !isFinite2d(e) || distance2d(s, e) == 0.0) return false;

    if (isHalfDiscOnLine(sketch, s, e)) return false;

    double min[2] = {0, 0}, max[2] = {0, 0};
    sketch.getLoopsBoundingBox(min, max);
    const double corners[4][2] = {{min[0], min[1]}, {max[0], max[1]}, {min[0], max[1]}, {max[0], min[1]}};
    double feet[4][2];
    double farthest = 0.0;
    for (int i = 0; i < 4; ++i) {
        projectPointOnLine2d(corners[i], e, s, feet[i]);
        double d = distance2d(corners[i], feet[i]);
        if (d > farthest) farthest = d;
    }
    diameter = 2.0 * farthest;

    // The longer of the two diagonals' projections; the second on a tie.
    const int first = distance2d(feet[0], feet[1]) > distance2d(feet[2], feet[3]) ? 0 : 2;
    double m[16];
    sketch.getMatrix(m);
    sketchPointTo3d(m, feet[first], start);
    sketchPointTo3d(m, feet[first + 1], end);
    return true;
}

unsigned m3dFeatExtrudeC::getCircularAxes(featureAxisListT& axes) {
    m3dSketchC sketch = profileSketchOf(*this);
    double m[16];
    sketch.getMatrix(m);

    const double depth = getFirstParam();
    const int mode = getExtentMode();
    const double d[3] = {depth * m[8], depth * m[9], depth * m[10]};

    const bool isCut = nodeKeyIs(getTreePtr(), "CUT");
    const int loopCount = sketch.getLoopCount();
    for (int i = 0; i < loopCount; ++i) {
        m3dLoopC loop = sketch.getLoop(i);
        if (loop.getChildCount() != 1) continue;
        metaTreePtrT shape = loop.getChildAt(0);
        if (!nodeKeyIs(shape, "CIRCLE")) continue;
        // The first of several loops of a cut is its outline, not a bore.
        if (isCut && i == 0 && loopCount > 1) continue;

        m3dCircleC circle(shape, 0);
        point2dS centre2d = circle.getCenter();
        const double xy[2] = {centre2d.x, centre2d.y};
        double c[3];
        sketchPointTo3d(m, xy, c);
        double start[3], end[3];
        for (int k = 0; k < 3; ++k) {
            if (mode == 2) {
                start[k] = c[k] - d[k];
                end[k] = c[k] + d[k];
            } else if (mode == 1) {
                start[k] = c[k];
                end[k] = c[k] - d[k];
            } else {
                start[k] = c[k];
                end[k] = c[k] + d[k];
            }
        }
        axes.pushBack(featureAxisS::make(start, end, 2.0 * circle.getRadius(), 0));
    }
    return unsigned(axes.size());
}
