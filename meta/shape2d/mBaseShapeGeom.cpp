// The geometry of the curved shapes: the three-point arc, the ellipse and
// the ellipse arc.
#include <cmath>
#include <numbers>
#include <utility>

#include "mBaseShape2d.h"
#include "metaKeys.h"

namespace {

const double kFullTurn = 6.283185307179586;
const double kRadiansPerDegree = std::numbers::pi / 180.0;

// The direction of (x, y) in degrees, in [0, 360).
double directionDegrees(double y, double x) {
    double a = std::atan2(y, x) / std::numbers::pi * 180.0;
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;  // a tiny negative angle rounds up to 360
    return a + 0.0;              // no negative zero
}

// An angle in degrees brought into [0, 360).
double normalDegrees(double a) {
    if (!std::isfinite(a)) return a;
    a = std::fmod(a, 360.0);
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a + 0.0;
}

// Whether a polygon over the sweep (radians) at the step stays within the
// point limit; false for a negative or non-finite step or sweep.
bool polygonFits(double sweep, double step) {
    return step > 0.0 && std::isfinite(step) && sweep >= 0.0 && sweep / step <= double(kShapeMaxPolygonPoints);
}

// v rotated counter-clockwise by the angle in radians.
point2dS rotated(const point2dS& v, double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return point2dS{v.x * c - v.y * s, v.x * s + v.y * c};
}

point2dS minus(const point2dS& a, const point2dS& b) { return point2dS{a.x - b.x, a.y - b.y}; }

// The values of an ellipse read once: centre, direction and semi-axes.
struct ellipseFrameS {
    point2dS centre;
    double cosA = 1.0, sinA = 0.0;
    double rad1 = 0.0, rad2 = 0.0;

    point2dS at(double t) const {
        double x = rad1 * std::cos(t), y = rad2 * std::sin(t);
        return point2dS{centre.x + x * cosA - y * sinA, centre.y + x * sinA + y * cosA};
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// mBaseArc2dC

mBaseArc2dC::~mBaseArc2dC() = default;

const mzComStringC& mBaseArc2dC::typeKey() { return metaKeyOnce<"ARC">(); }

mBaseArc2dC mBaseArc2dC::newShapeNode(int owned) { return mBaseArc2dC(metaTreeNewKeyNode(typeKey()), owned); }

point2dS mBaseArc2dC::getStartPoint() { return readPoint2d(getPoint(0)); }
point2dS mBaseArc2dC::getMidPoint() { return readPoint2d(getPoint(1)); }
point2dS mBaseArc2dC::getEndPoint() { return readPoint2d(getPoint(2)); }
mObjPoint2dC mBaseArc2dC::startPointView() { return getPoint(0); }
mObjPoint2dC mBaseArc2dC::midPointView() { return getPoint(1); }
mObjPoint2dC mBaseArc2dC::endPointView() { return getPoint(2); }

point2dS mBaseArc2dC::getCenter() {
    point2dS centre;
    circumCentre2d(getStartPoint(), getMidPoint(), getEndPoint(), centre);
    return centre;
}

double mBaseArc2dC::getRadius() { return pointDistance2d(getCenter(), getStartPoint()); }

void mBaseArc2dC::threeAngles(const point2dS& centre, double& s, double& m, double& e) {
    point2dS ps = getStartPoint(), pm = getMidPoint(), pe = getEndPoint();
    s = directionDegrees(ps.y - centre.y, ps.x - centre.x);
    m = directionDegrees(pm.y - centre.y, pm.x - centre.x);
    e = directionDegrees(pe.y - centre.y, pe.x - centre.x);
}

void mBaseArc2dC::getAngles(double& startAngle, double& endAngle) {
    double mid;
    threeAngles(getCenter(), startAngle, mid, endAngle);
}

double mBaseArc2dC::getStartAngle() {
    double s, e;
    getAngles(s, e);
    return s;
}

double mBaseArc2dC::getEndAngle() {
    double s, e;
    getAngles(s, e);
    return e;
}

namespace {

// Counter-clockwise when the mid angle lies on the way from start to end.
bool clockwiseFromAngles(double s, double m, double e) {
    bool counterClockwise = s < m ? (m < e || s > e) : (m < e && s > e);
    return !counterClockwise;
}

// The counter-clockwise sweep in degrees from `from` to `to`, both in
// [0, 360); 0 when they are equal.
double sweepDegrees(double from, double to) {
    if (to < from) to += 360.0;
    return to - from;
}

}  // namespace

bool mBaseArc2dC::isClockwise() {
    double s, m, e;
    threeAngles(getCenter(), s, m, e);
    return clockwiseFromAngles(s, m, e);
}

void mBaseArc2dC::getSweepRange(double& start, double& end) {
    double s, m, e;
    threeAngles(getCenter(), s, m, e);
    if (clockwiseFromAngles(s, m, e)) std::swap(s, e);
    // Both lie in [0, 360): two raises at most.
    while (e <= s) e += 360.0;
    start = s;
    end = e;
}

double mBaseArc2dC::getSweepAngle() {
    double s, m, e;
    threeAngles(getCenter(), s, m, e);
    return clockwiseFromAngles(s, m, e) ? sweepDegrees(e, s) : sweepDegrees(s, e);
}

double mBaseArc2dC::length() {
    if (!isValid()) return 0.0;
    point2dS centre = getCenter();
    double s, m, e;
    threeAngles(centre, s, m, e);
    double sweep = clockwiseFromAngles(s, m, e) ? sweepDegrees(e, s) : sweepDegrees(s, e);
    return pointDistance2d(centre, getStartPoint()) * sweep / 180.0 * std::numbers::pi;
}

int mBaseArc2dC::getBoundingBox(point2dS& min, point2dS& max) {
    if (!isValid()) return 0;
    return polygonBoundingBox(min, max);
}

int mBaseArc2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    point2dS s = getStartPoint(), m = getMidPoint(), e = getEndPoint();
    writePoint2d(getPoint(0), matrix.apply(s));
    writePoint2d(getPoint(1), matrix.apply(m));
    writePoint2d(getPoint(2), matrix.apply(e));
    return 1;
}

int mBaseArc2dC::polygonize(point2dListT& out, double step) {
    out.resize(0);
    if (!isValid()) return 0;
    double s = effectiveStep(step);
    point2dS centre = getCenter();
    double as, am, ae;
    threeAngles(centre, as, am, ae);
    bool clockwise = clockwiseFromAngles(as, am, ae);
    double from = as * kRadiansPerDegree, to = ae * kRadiansPerDegree;
    if (clockwise) std::swap(from, to);
    double sweep = (to < from ? to + kFullTurn : to) - from;
    if (!polygonFits(sweep, s)) return 0;
    int n = int(std::ceil(sweep / s));
    if (n == 0) {
        // Start and end at one angle: nothing is swept, the polygon is the
        // start point.
        out.pushBack(getStartPoint());
        return 1;
    }
    double radius = pointDistance2d(centre, getStartPoint());
    double spacing = sweep / n;
    // From the start point to the end point: a clockwise arc's points,
    // computed from its end, are taken in reverse order.
    for (int k = 0; k <= n; ++k) {
        int i = clockwise ? n - k : k;
        double t = from + i * spacing;
        out.pushBack(point2dS{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return int(out.size());
}

int mBaseArc2dC::scale(double factor) {
    // The first three children, whatever their key.
    for (int i = 0; i < 3; ++i) {
        metaTreePtrT child = getChildAt(i);
        if (child) metaObjListValContainerT<double>(child, 0).scaleValues(factor);
    }
    return 1;
}

int mBaseArc2dC::getEndPoints(point2dS& start, point2dS& end) {
    if (!isValid()) return 0;
    start = getStartPoint();
    end = getEndPoint();
    return 1;
}

int mBaseArc2dC::setEndPoints(const point2dS& start, const point2dS& end) {
    if (!isValid()) return 0;
    writePoint2d(getPoint(0), start);
    writePoint2d(getPoint(2), end);
    return 1;
}

int mBaseArc2dC::reverse() {
    if (!isValid()) return 0;
    point2dS s = getStartPoint(), e = getEndPoint();
    writePoint2d(getPoint(0), e);
    writePoint2d(getPoint(2), s);
    return 1;
}

// ---------------------------------------------------------------------------
// mBaseEllipseCore2dC

namespace {

ellipseFrameS readFrame(mBaseEllipseCore2dC& e) {
    ellipseFrameS frame;
    frame.centre = e.getCenter();
    double a = e.getAngle() * kRadiansPerDegree;
    frame.cosA = std::cos(a);
    frame.sinA = std::sin(a);
    frame.rad1 = e.getRad1();
    frame.rad2 = e.getRad2();
    return frame;
}

}  // namespace

mBaseEllipseCore2dC::~mBaseEllipseCore2dC() = default;

point2dS mBaseEllipseCore2dC::getCenter() { return readPointChild(); }
mObjPoint2dC mBaseEllipseCore2dC::centerView() { return mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey()), 0); }
double mBaseEllipseCore2dC::getAngle() { return readDouble("ANGLE"); }
void mBaseEllipseCore2dC::setAngle(double degrees) { writeDouble("ANGLE", degrees); }
double mBaseEllipseCore2dC::getRad1() { return readDouble("RAD1"); }
void mBaseEllipseCore2dC::setRad1(double radius) { writeDouble("RAD1", radius); }
double mBaseEllipseCore2dC::getRad2() { return readDouble("RAD2"); }
void mBaseEllipseCore2dC::setRad2(double radius) { writeDouble("RAD2", radius); }

void mBaseEllipseCore2dC::getAxisVectors(point2dS& first, point2dS& second) {
    ellipseFrameS f = readFrame(*this);
    first = point2dS{f.rad1 * f.cosA, f.rad1 * f.sinA};
    second = point2dS{-f.rad2 * f.sinA, f.rad2 * f.cosA};
}

void mBaseEllipseCore2dC::getAxisPoints(point2dS& first, point2dS& second) {
    point2dS c = getCenter();
    getAxisVectors(first, second);
    first = point2dS{c.x + first.x, c.y + first.y};
    second = point2dS{c.x + second.x, c.y + second.y};
}

double mBaseEllipseCore2dC::getRadiusRatio() {
    double rad2 = getRad2();
    return rad2 == 0.0 ? 0.0 : getRad1() / rad2;
}

int mBaseEllipseCore2dC::scale(double factor) {
    centerView().scaleValues(factor);
    if (!isValid()) return 1;
    setRad1(getRad1() * factor);
    setRad2(getRad2() * factor);
    return 1;
}

point2dS mBaseEllipseCore2dC::pointAt(double t) { return readFrame(*this).at(t); }

int mBaseEllipseCore2dC::polygonizeRange(point2dListT& out, double t0, double tEnd, double step) {
    out.resize(0);
    if (!isValid() || !polygonFits(tEnd - t0, step)) return 0;
    ellipseFrameS frame = readFrame(*this);
    for (double t = t0; t < regularPointLimit(tEnd, step); t += step) out.pushBack(frame.at(t));
    out.pushBack(frame.at(tEnd));
    return int(out.size());
}

void mBaseEllipseCore2dC::transformFrame(const matrix3x3S& matrix, point2dS& centre, double& angle) {
    ellipseFrameS frame = readFrame(*this);
    centre = matrix.apply(frame.centre);
    // The end of the first semi-axis; a zero semi-axis has no end apart
    // from the centre, so its unit direction stands in for it.
    double reach = frame.rad1 != 0.0 ? frame.rad1 : 1.0;
    point2dS axisEnd{frame.centre.x + reach * frame.cosA, frame.centre.y + reach * frame.sinA};
    point2dS axis = minus(matrix.apply(axisEnd), centre);
    angle = directionDegrees(axis.y, axis.x);
}

// ---------------------------------------------------------------------------
// mBaseEllipse2dC

mBaseEllipse2dC::~mBaseEllipse2dC() = default;

const mzComStringC& mBaseEllipse2dC::typeKey() { return metaKeyOnce<"ELLIPSE">(); }

int mBaseEllipse2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    point2dS centre;
    double angle;
    transformFrame(matrix, centre, angle);
    writePointChild(centre);
    setAngle(angle);
    return 1;
}

int mBaseEllipse2dC::polygonize(point2dListT& out, double step) {
    return polygonizeRange(out, 0.0, kFullTurn, effectiveStep(step));
}

// ---------------------------------------------------------------------------
// mBaseEllipseArc2dC

mBaseEllipseArc2dC::~mBaseEllipseArc2dC() = default;

const mzComStringC& mBaseEllipseArc2dC::typeKey() { return metaKeyOnce<"ELLIPSEARC">(); }

double mBaseEllipseArc2dC::getAngle1() { return readDouble("ANGLE1"); }
void mBaseEllipseArc2dC::setAngle1(double degrees) { writeDouble("ANGLE1", degrees); }
double mBaseEllipseArc2dC::getAngle2() { return readDouble("ANGLE2"); }
void mBaseEllipseArc2dC::setAngle2(double degrees) { writeDouble("ANGLE2", degrees); }

void mBaseEllipseArc2dC::getArcEndPoints(point2dS& start, point2dS& end) {
    ellipseFrameS frame = readFrame(*this);
    start = frame.at(getAngle1() * kRadiansPerDegree);
    end = frame.at(getAngle2() * kRadiansPerDegree);
}

double mBaseEllipseArc2dC::getSweepAngle() {
    double a1 = getAngle1(), a2 = getAngle2();
    // As many whole turns as bring ANGLE2 up to ANGLE1, counted at once
    // rather than one by one, so that no stored value makes this loop long.
    if (a1 > a2) a2 += 360.0 * std::ceil((a1 - a2) / 360.0);
    if (a1 > a2) a2 += 360.0;
    return a2 - a1;
}

int mBaseEllipseArc2dC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 0;
    ellipseFrameS frame = readFrame(*this);
    double angle1 = getAngle1(), angle2 = getAngle2();
    point2dS start = frame.at(angle1 * kRadiansPerDegree), end = frame.at(angle2 * kRadiansPerDegree);

    point2dS centre;
    double phi;
    transformFrame(matrix, centre, phi);
    bool mirrors = matrix.linearDeterminant() < 0.0;

    double newAngle1, newAngle2;
    if (frame.rad1 != 0.0 && frame.rad2 != 0.0) {
        // The parameters of the mapped end points on the ellipse turned to phi.
        double back = -phi * kRadiansPerDegree;
        point2dS s = rotated(minus(matrix.apply(start), centre), back);
        point2dS e = rotated(minus(matrix.apply(end), centre), back);
        newAngle1 = directionDegrees(s.y / frame.rad2, s.x / frame.rad1);
        newAngle2 = directionDegrees(e.y / frame.rad2, e.x / frame.rad1);
    } else {
        // A zero semi-axis leaves the points no parameter to read back: the
        // parameters stay as they are, negated when the matrix mirrors.
        newAngle1 = normalDegrees(mirrors ? -angle1 : angle1);
        newAngle2 = normalDegrees(mirrors ? -angle2 : angle2);
    }
    // A mirror reverses the sense of the parameter: the mapped start is the
    // end of the counter-clockwise arc.
    if (mirrors) std::swap(newAngle1, newAngle2);

    setAngle(phi);
    writePointChild(centre);
    setAngle1(newAngle1);
    setAngle2(newAngle2);
    return 1;
}

int mBaseEllipseArc2dC::polygonize(point2dListT& out, double step) {
    out.resize(0);
    if (!isValid()) return 0;
    double s = effectiveStep(step);
    double t1 = getAngle1() * kRadiansPerDegree, t2 = getAngle2() * kRadiansPerDegree;
    if (t1 > t2) t2 += kFullTurn;
    int n = polygonizeRange(out, t1, t2, s);
    if (n == 1) {
        // The sweep is not above the step: only the end point came out.
        // The start point leads, so both ends stay in the polygon.
        point2dS endPoint = out[0];
        out.resize(0);
        out.pushBack(pointAt(t1));
        out.pushBack(endPoint);
        n = 2;
    }
    return n;
}
