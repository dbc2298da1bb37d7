// The shape interface with its dispatch by node key, the registration of
// the shape classes, and the line, circle, point and curve views. The arc
// and ellipse geometry is in mBaseShapeGeom.cpp, the approximation in
// mBaseShapeApprox.cpp.
#include <cmath>

#include "mBaseShape2d.h"
#include "mBaseShapes2d.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

// A full turn in radians; circle length and circle polygons use it, and polygons end exactly at
// this parameter.
const double kTwoPi = 6.283185307179586;

// The shape classes are registered in the table of the view classes
// (metaViewClasses.cpp).

}  // namespace

point2dS readPoint2d(const mObjPoint2dC& view) {
    double xy[2];
    view.getPoint2d(xy, nullptr);
    return point2dS{xy[0], xy[1]};
}

void writePoint2d(mObjPoint2dC view, const point2dS& p) {
    const double xy[2] = {p.x, p.y};
    // The view is taken by value, so callers can pass the temporary views that getPoint and
    // centerView return.
    view.setValues(xy, 2);
}

// Runs the slot on the calling thread's prototype of the class registered
// for the node's key, bound to the node for the call, unless there is none
// or this object is that prototype.
#define META_SHAPE_FORWARD(call)                                            \
    {                                                                       \
        metaPrototypeRefT<mBaseShape2dC> registered(getTreePtr());          \
        mBaseShape2dC* prototype = registered.get();                        \
        if (prototype && prototype != this) {                               \
            metaPrototypeGuardT<mBaseShape2dC> bound = registered.bind();   \
            bound.activate();                                               \
            return prototype->call;                                         \
        }                                                                   \
    }

// ---------------------------------------------------------------------------
// mBaseShape2dC

mBaseShape2dC::~mBaseShape2dC() = default;

// Only looks the prototype up; unlike META_SHAPE_FORWARD, it does not bind it to the node.
mBaseShape2dC* mBaseShape2dC::findShapePrototype(metaTreePtrT node) {
    return metaPrototypeRefT<mBaseShape2dC>(node).get();
}

// polygonize is virtual, so a subclass's polygon at the default step gives the box.
int mBaseShape2dC::polygonBoundingBox(point2dS& min, point2dS& max) {
    point2dListT points;
    polygonize(points, 0.0);
    return pointListBoundingBox(points, min, max);
}

point2dS mBaseShape2dC::readPointChild() {
    // getOrCreateChild makes even a read add the "POINT" child when it is missing, so reading
    // changes the node.
    return readPoint2d(mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey()), 0));
}

void mBaseShape2dC::writePointChild(const point2dS& p) {
    writePoint2d(mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey()), 0), p);
}

// Created on read as well, so a shape whose "RAD" was never set reads and then stores that child.
double mBaseShape2dC::readDouble(const char* key) { return metaObjDoubleC(getOrCreateChild(key), 0).get(nullptr); }

void mBaseShape2dC::writeDouble(const char* key, double value) { metaObjDoubleC(getOrCreateChild(key), 0).set(value); }

double mBaseShape2dC::length() {
    META_SHAPE_FORWARD(length())
    return 0.0;
}

// Reached only with no usable prototype or on the prototype itself; the polygon then comes from
// this object's own polygonize.
int mBaseShape2dC::getBoundingBox(point2dS& min, point2dS& max) {
    META_SHAPE_FORWARD(getBoundingBox(min, max))
    return polygonBoundingBox(min, max);
}

int mBaseShape2dC::transform(const matrix3x3S& matrix) {
    META_SHAPE_FORWARD(transform(matrix))
    return 0;
}

// Without a prototype, nothing is written or cleared, so callers must not rely on the list being
// emptied.
int mBaseShape2dC::polygonize(point2dListT& out, double step) {
    META_SHAPE_FORWARD(polygonize(out, step))
    return 0;
}

// Reports 1 even though nothing was scaled.
int mBaseShape2dC::scale(double factor) {
    META_SHAPE_FORWARD(scale(factor))
    return 1;
}

int mBaseShape2dC::approximate(double step, double tolerance, mBaseShapes2dC& target) {
    META_SHAPE_FORWARD(approximate(step, tolerance, target))
    point2dListT points;
    // An unregistered shape polygonizes to 0 points, so nothing is appended to the target and the
    // result is 0.
    if (polygonize(points, step) <= 0) return 0;
    return approximatePolyline(points, tolerance, target);
}

// On a prototype, the fallback uses the subclass's polygonize at step 0: a line gives its two
// points, while a point shape's single point gives 0.
int mBaseShape2dC::getEndPoints(point2dS& start, point2dS& end) {
    META_SHAPE_FORWARD(getEndPoints(start, end))
    point2dListT points;
    polygonize(points, 0.0);
    if (points.size() < 2) return 0;
    start = points[0];
    end = points[points.size() - 1];
    return 1;
}

int mBaseShape2dC::setEndPoints(const point2dS& start, const point2dS& end) {
    META_SHAPE_FORWARD(setEndPoints(start, end))
    return 0;
}

int mBaseShape2dC::reverse() {
    META_SHAPE_FORWARD(reverse())
    return 0;
}

// ---------------------------------------------------------------------------
// mBaseLine2dC

mBaseLine2dC::~mBaseLine2dC() = default;

const mzComStringC& mBaseLine2dC::typeKey() { return metaKeyOnce<"LINE">(); }

mBaseLine2dC mBaseLine2dC::newShapeNode(int owned) { return mBaseLine2dC(metaTreeNewKeyNode(typeKey()), owned); }

// getPoint comes from the list base; index 0 is the first "POINT" child and index 1 the second.
point2dS mBaseLine2dC::getStartPoint() { return readPoint2d(getPoint(0)); }
point2dS mBaseLine2dC::getEndPoint() { return readPoint2d(getPoint(1)); }
mObjPoint2dC mBaseLine2dC::startPointView() { return getPoint(0); }
mObjPoint2dC mBaseLine2dC::endPointView() { return getPoint(1); }

// Straight distance between the ends, e.g. (0, 0) to (3, 4) gives 5.
double mBaseLine2dC::length() { return pointDistance2d(getStartPoint(), getEndPoint()); }

// From (3, 1) and (1, 4), the box is min (1, 1) and max (3, 4).
int mBaseLine2dC::getBoundingBox(point2dS& min, point2dS& max) {
    if (!isValid()) return 0;
    point2dS a = getStartPoint(), b = getEndPoint();
    min = point2dS{geomMin(a.x, b.x), geomMin(a.y, b.y)};
    max = point2dS{geomMax(a.x, b.x), geomMax(a.y, b.y)};
    return 1;
}

int mBaseLine2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    // Both points are read before either is written, so each is mapped from its original value.
    point2dS a = getStartPoint(), b = getEndPoint();
    writePoint2d(getPoint(0), matrix.apply(a));
    writePoint2d(getPoint(1), matrix.apply(b));
    return 1;
}

// The step is ignored; a valid line always gives exactly its two end points, and an invalid one an
// empty list.
int mBaseLine2dC::polygonize(point2dListT& out, double step) {
    out.resize(0);
    if (!isValid()) return 0;
    out.pushBack(getStartPoint());
    out.pushBack(getEndPoint());
    return 2;
}

// There is no isValid check, and the result is always 1.
int mBaseLine2dC::scale(double factor) {
    getPoint(0).scaleValues(factor);
    getPoint(1).scaleValues(factor);
    return 1;
}

int mBaseLine2dC::getEndPoints(point2dS& start, point2dS& end) {
    if (!isValid()) return 0;
    start = getStartPoint();
    end = getEndPoint();
    return 1;
}

int mBaseLine2dC::setEndPoints(const point2dS& start, const point2dS& end) {
    if (!isValid()) return 0;
    writePoint2d(getPoint(0), start);
    writePoint2d(getPoint(1), end);
    return 1;
}

int mBaseLine2dC::reverse() {
    if (!isValid()) return 0;
    // Both ends are copied first; writing the start before reading the end would lose the old
    // start.
    point2dS a = getStartPoint(), b = getEndPoint();
    writePoint2d(getPoint(0), b);
    writePoint2d(getPoint(1), a);
    return 1;
}

// ---------------------------------------------------------------------------
// mBaseCircle2dC

mBaseCircle2dC::~mBaseCircle2dC() = default;

const mzComStringC& mBaseCircle2dC::typeKey() { return metaKeyOnce<"CIRCLE">(); }

mBaseCircle2dC mBaseCircle2dC::newShapeNode(int owned) {
    return mBaseCircle2dC(metaTreeNewKeyNode(typeKey()), owned);
}

point2dS mBaseCircle2dC::getCenter() { return readPointChild(); }
mObjPoint2dC mBaseCircle2dC::centerView() { return mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey()), 0); }
double mBaseCircle2dC::getRadius() { return readDouble("RAD"); }
void mBaseCircle2dC::setRadius(double radius) { writeDouble("RAD", radius); }

// Circumference 2 pi r, e.g. radius 2 gives about 12.566.
double mBaseCircle2dC::length() { return kTwoPi * getRadius(); }

// Centre (1, 2) with radius 3 gives a box from (-2, -1) to (4, 5).
int mBaseCircle2dC::getBoundingBox(point2dS& min, point2dS& max) {
    if (!isValid()) return 0;
    point2dS c = getCenter();
    double r = getRadius();
    min = point2dS{c.x - r, c.y - r};
    max = point2dS{c.x + r, c.y + r};
    return 1;
}

int mBaseCircle2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    // Only the centre is mapped, so a scaling matrix leaves the radius unchanged.
    writePointChild(matrix.apply(getCenter()));
    return 1;
}

int mBaseCircle2dC::polygonize(point2dListT& out, double step) {
    out.resize(0);
    double s = effectiveStep(step);
    // Written as negated comparisons so that a NaN step fails too; the step must be positive and
    // need at most 2^20 points per turn.
    if (!isValid() || !(s > 0.0) || !(kTwoPi / s <= double(kShapeMaxPolygonPoints))) return 0;
    point2dS c = getCenter();
    double r = getRadius();
    // The parameter is added up step by step, then the closing point at 2 pi.
    for (double t = 0.0; t < regularPointLimit(kTwoPi, s); t += s)
        out.pushBack(point2dS{c.x + r * std::cos(t), c.y + r * std::sin(t)});
    // Computed at exactly 2 pi rather than copied from the first point, so it matches the start
    // only up to rounding.
    out.pushBack(point2dS{c.x + r * std::cos(kTwoPi), c.y + r * std::sin(kTwoPi)});
    return int(out.size());
}

int mBaseCircle2dC::scale(double factor) {
    // The centre is scaled even on an invalid view; the radius only on a valid one.
    centerView().scaleValues(factor);
    if (isValid()) setRadius(getRadius() * factor);
    return 1;
}

// ---------------------------------------------------------------------------
// mBasePoint2dC

mBasePoint2dC::~mBasePoint2dC() = default;

const mzComStringC& mBasePoint2dC::typeKey() { return metaKeyOnce<"SPOINT">(); }

point2dS mBasePoint2dC::getPoint() { return readPointChild(); }
mObjPoint2dC mBasePoint2dC::pointView() { return mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey()), 0); }

double mBasePoint2dC::length() { return 0.0; }

int mBasePoint2dC::getBoundingBox(point2dS& min, point2dS& max) {
    if (!isValid()) return 0;
    // A degenerate box: min and max are both the point.
    min = max = getPoint();
    return 1;
}

int mBasePoint2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    writePointChild(matrix.apply(getPoint()));
    return 1;
}

// A single point, so the inherited getEndPoints finds fewer than two and returns 0.
int mBasePoint2dC::polygonize(point2dListT& out, double step) {
    out.resize(0);
    if (!isValid()) return 0;
    out.pushBack(getPoint());
    return 1;
}

// No validity check; always 1.
int mBasePoint2dC::scale(double factor) {
    pointView().scaleValues(factor);
    return 1;
}

// ---------------------------------------------------------------------------
// mBaseIntCrvC, mBaseIntCrv2dC

namespace {

// An absolute tolerance: a difference of 1e-9 counts as equal whatever the size of the
// coordinates.
bool sameWithin(double a, double b) { return std::fabs(a - b) <= 1e-8; }

}  // namespace

mBaseIntCrvC::~mBaseIntCrvC() = default;

bool mBaseIntCrvC::isClosed3d() const {
    point3dListT points;
    // The 3D container is built over the same node; with fewer than two points, the curve is never
    // closed.
    if (metaObjListPoint3dContainerC(getTreePtr(), 0).getPoints(points) < 2) return false;
    const point3dS &a = points[0], &b = points[points.size() - 1];
    return sameWithin(a.x, b.x) && sameWithin(a.y, b.y) && sameWithin(a.z, b.z);
}

mBaseIntCrv2dC::~mBaseIntCrv2dC() = default;

const mzComStringC& mBaseIntCrv2dC::typeKey() { return metaKeyOnce<"ICRV2D">(); }

mBaseIntCrv2dC mBaseIntCrv2dC::newShapeNode(int owned) {
    return mBaseIntCrv2dC(metaTreeNewKeyNode(typeKey()), owned);
}

// A fresh container over this node on each call, created with owned 0.
metaObjListPoint2dContainerC mBaseIntCrv2dC::pointList() const { return metaObjListPoint2dContainerC(getTreePtr(), 0); }

bool mBaseIntCrv2dC::isClosed() const {
    point2dListT points;
    if (pointList().getPoints(points) < 2) return false;
    const point2dS &a = points[0], &b = points[points.size() - 1];
    return sameWithin(a.x, b.x) && sameWithin(a.y, b.y);
}

// polygonize returns the stored points, so the box is that of the points as stored.
int mBaseIntCrv2dC::getBoundingBox(point2dS& min, point2dS& max) { return polygonBoundingBox(min, max); }

int mBaseIntCrv2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    pointList().transform(matrix);
    return 1;
}

// The step is ignored; the result is the count getPoints reports.
int mBaseIntCrv2dC::polygonize(point2dListT& out, double step) { return pointList().getPoints(out); }

// No validity check; always 1.
int mBaseIntCrv2dC::scale(double factor) {
    pointList().scale(factor);
    return 1;
}

// The step is dropped, since the stored points are used directly rather than a polygon at some
// step.
int mBaseIntCrv2dC::approximate(double step, double tolerance, mBaseShapes2dC& target) {
    return approximateCurve(tolerance, target);
}

int mBaseIntCrv2dC::approximateCurve(double tolerance, mBaseShapes2dC& target) {
    // The stored points are read directly; approximatePolyline then returns 0 for fewer than two
    // of them.
    if (!isValid()) return 0;
    point2dListT points;
    pointList().getPoints(points);
    return approximatePolyline(points, tolerance, target);
}
