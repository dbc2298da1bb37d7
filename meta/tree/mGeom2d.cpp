/*
 * Builds the translation and rotation matrices, maps points by the row-vector rule, and supplies
 * the bounding-box, circumcentre, distance and circle-fit helpers. fitsCircle chains the others:
 * it rejects neighbours that coincide with this point or lie in nearly one direction from it. It
 * then finds the circumcentre of this point, p1 and p2 with circumCentre2d, and compares the
 * distances of p3 and p1 from it using pointDistance2d. No function keeps state between calls.
 */
#include "mGeom2d.h"

#include <cmath>

namespace {

const double kDegreesToRadians = 3.141592653589793 / 180.0;

}  // namespace

matrix3x3S matrix3x3S::translation(double dx, double dy) {
    matrix3x3S t;
    t.m[6] = dx;
    t.m[7] = dy;
    return t;
}

// Example: at pi/2, c is 0 and s is 1, so apply maps (1, 0) to (1*0 + 0*(-1), 1*1 + 0*0) = (0, 1),
// a counter-clockwise quarter turn.
matrix3x3S matrix3x3S::rotation(double radians) {
    matrix3x3S r;
    double c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    r.m[8] = 1.0;
    return r;
}

point2dS matrix3x3S::apply(const point2dS& p) const {
    return point2dS{p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]};
}

point2dS matrix2x2S::apply(const point2dS& p) const { return point2dS{p.x * m[0] + p.y * m[2], p.x * m[1] + p.y * m[3]}; }

matrix2x2S matrix2x2Zero() { return matrix2x2S(); }

matrix2x2S matrix2x2Identity() { return matrix2x2S{{1, 0, 0, 1}}; }

matrix2x2S matrix2x2Rotation(double degrees) {
    double a = degrees * kDegreesToRadians;
    double c = std::cos(a), s = std::sin(a);
    return matrix2x2S{{c, s, -s, c}};
}

int pointListBoundingBox(const point2dListT& points, point2dS& min, point2dS& max) {
    min = point2dS{1e10, 1e10};
    max = point2dS{-1e10, -1e10};
    for (uint64_t i = 0; i < points.size(); ++i) {
        const point2dS& p = points[i];
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
    return points.size() > 0 ? 1 : 0;
}

bool circumCentre2d(const point2dS& p0, const point2dS& p1, const point2dS& p2, point2dS& centre) {
    // Midpoints of p0-p1 and p2-p1 and the directions of their bisectors.
    double m1x = p0.x + 0.5 * (p1.x - p0.x), m1y = p0.y + 0.5 * (p1.y - p0.y);
    double m2x = p2.x + 0.5 * (p1.x - p2.x), m2y = p2.y + 0.5 * (p1.y - p2.y);
    double d1x = -(p1.y - p0.y), d1y = p1.x - p0.x;
    double d2x = -(p1.y - p2.y), d2y = p1.x - p2.x;
    double det = d1x * d2y - d2x * d1y;
    // Also refuses a NaN determinant, so no NaN centre comes out of it.
    if (!(std::fabs(det) >= 1e-16)) return false;
    // Cramer's rule for m1 + t*d1 = m2 + u*d2. Example: p0 (0,0), p1 (1,1), p2 (2,0) give m1
    // (0.5,0.5), m2 (1.5,0.5), d1 (-1,1), d2 (-1,-1), det 2, t -0.5 and centre (1,0).
    double t = ((m2x - m1x) * d2y - (m2y - m1y) * d2x) / det;
    centre = point2dS{m1x + t * d1x, m1y + t * d1y};
    return true;
}

double pointDistance2d(const point2dS& a, const point2dS& b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool point2dS::fitsCircle(const point2dS& p1, const point2dS& p2, const point2dS& p3, double tolerance) const {
    double l1 = pointDistance2d(*this, p1), l2 = pointDistance2d(*this, p2);
    // A point that coincides with this one gives no direction to compare.
    if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
    // The cosine of the angle at this point between p1 and p2; above 0.99999999 they lie in nearly
    // one direction. Opposite directions pass here, but circumCentre2d then refuses them as
    // collinear.
    double dot = ((p1.x - x) / l1) * ((p2.x - x) / l2) + ((p1.y - y) / l1) * ((p2.y - y) / l2);
    if (dot > 0.99999999) return false;
    point2dS centre;
    if (!circumCentre2d(*this, p1, p2, centre)) return false;
    return std::fabs(pointDistance2d(p3, centre) - pointDistance2d(p1, centre)) <= tolerance;
}
