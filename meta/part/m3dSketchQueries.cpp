// Questions about the 2D geometry of a sketch that change nothing: the
// single-circle profile, the lines on the centre line, the extent of the
// loops and the lists and counts of their shapes.
#include <cmath>

#include "m3dSketchShapes.h"

namespace {

// Two arcs form one circle when their centres (and radii) agree this well.
constexpr double kCircleTolerance = 1e-6;
// A point lies on a line within this distance.
constexpr double kOnLineTolerance = 1e-8;
constexpr double kParallelTolerance = 1e-10;

double lengthOf(const point2dS& v) { return std::hypot(v.x, v.y); }

// The centre of the circle through the arc's three points; false for three
// points on one line (or two equal ones), which have no circle.
bool arcCircle(metaTreePtrT node, point2dS& centre, double& radius) {
    m3dArcC arc(node, 0);
    point2dS s = arc.getStartPoint(), m = arc.getMidPoint(), e = arc.getEndPoint();
    if (!circumCentre2d(s, m, e, centre)) return false;
    centre = arc.getCenter();
    radius = arc.getRadius();
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius);
}

}  // namespace

bool isParallel2d(const point2dS& a, const point2dS& b) {
    double la = lengthOf(a), lb = lengthOf(b);
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    double cosine = (a.x * b.x + a.y * b.y) / (la * lb);
    return std::fabs(1.0 - std::fabs(cosine)) <= kParallelTolerance;
}

point2dS lineDirection2d(mBaseLine2dC& line) {
    point2dS s = line.getStartPoint(), e = line.getEndPoint();
    return point2dS{e.x - s.x, e.y - s.y};
}

double projectPointOnLine2d(const point2dS& p, const point2dS& a, const point2dS& b, point2dS& foot) {
    point2dS d{b.x - a.x, b.y - a.y};
    double length = lengthOf(d);
    foot = a;
    if (length > 0.0) {
        point2dS u{d.x / length, d.y / length};
        double t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
        foot = point2dS{a.x + u.x * t, a.y + u.y * t};
    }
    return std::hypot(p.x - foot.x, p.y - foot.y);
}

bool pointsEqual2d(const point2dS& p, const point2dS& q, double tolerance) {
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

int getSingleCircleProfile(const m3dSketchBaseC& sketch, point2dS* centre, double* radius) {
    if (sketch.getLoopCount() != 1) return 0;
    m3dLoopC loop = sketch.getLoop(0);
    int count = loop.getChildCount();
    if (count == 1 && metaTreeKeyEquals(loop.getChildAt(0), m3dCircleC::typeKey())) {
        m3dCircleC circle(loop.getChildAt(0), 0);
        if (centre) *centre = circle.getCenter();
        if (radius) *radius = circle.getRadius();
        return 1;
    }
    if (count != 2) return 0;
    metaTreePtrT first = loop.getChildAt(0), second = loop.getChildAt(1);
    if (!metaTreeKeyEquals(first, m3dArcC::typeKey()) || !metaTreeKeyEquals(second, m3dArcC::typeKey())) return 0;
    point2dS c1, c2;
    double r1 = 0.0, r2 = 0.0;
    if (!arcCircle(first, c1, r1) || !arcCircle(second, c2, r2)) return 0;
    // Concentric arcs of different radii are two circles, not one.
    if (!pointsEqual2d(c1, c2, kCircleTolerance) || std::fabs(r1 - r2) > kCircleTolerance) return 0;
    if (centre) *centre = c1;
    if (radius) *radius = r1;
    return 1;
}

bool isLineOnCenterLine(const m3dSketchBaseC& sketch, mBaseLine2dC& line) {
    point2dS cs, ce;
    if (!sketch.getCenterLinePoints(cs, ce)) return false;
    point2dS d{ce.x - cs.x, ce.y - cs.y};
    if (!isParallel2d(d, lineDirection2d(line))) return false;
    point2dS foot;
    return projectPointOnLine2d(line.getStartPoint(), cs, ce, foot) <= kOnLineTolerance;
}

m3dLineListT getLinesOnCenterLine(const m3dSketchBaseC& sketch) {
    m3dLineListT lines;
    if (!sketch.hasCenterLine()) return lines;
    forEachLoopLine(sketch, [&](m3dLineC& line) {
        if (isLineOnCenterLine(sketch, line)) lines.pushBack(line);
    });
    return lines;
}

int getSketchBoundingBox(const m3dSketchBaseC& sketch, point2dS& min, point2dS& max) {
    auto loops = sketch.getLoops().snapshot();
    int count = int(loops.size());
    if (count == 0) return 0;
    min = point2dS{1e10, 1e10};
    max = point2dS{-1e10, -1e10};
    for (int i = 0; i < count; ++i) {
        point2dS lo, hi;
        // A loop without a box (empty, or of shapes without a class) would
        // enter its start corners (1e10 and -1e10) and blow the box up.
        if (!m3dLoopC(loops[uint64_t(i)], 0).getBoundingBox(lo, hi)) continue;
        min.x = std::fmin(min.x, std::fmin(lo.x, hi.x));
        min.y = std::fmin(min.y, std::fmin(lo.y, hi.y));
        max.x = std::fmax(max.x, std::fmax(lo.x, hi.x));
        max.y = std::fmax(max.y, std::fmax(lo.y, hi.y));
    }
    return count;
}

int collectSketchShapes(const m3dSketchBaseC& sketch, mBaseShape2dListT& shapes) {
    shapes.resize(0);
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) {
        for (metaTreePtrT c = loop.getTreePtr().getFirstChild(); c; c = c.getNext())
            shapes.pushBack(mBaseShape2dC(c, 0));
    });
    metaTreePtrT centre = sketch.findChild(m3dCenterLineC::typeKey());
    if (centre) shapes.pushBack(mBaseShape2dC(centre, 0));
    return int(shapes.size());
}

int countSketchShapes(const m3dSketchBaseC& sketch) {
    int shapes = 0;
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) { shapes += loop.getChildCount(); });
    return shapes;
}
