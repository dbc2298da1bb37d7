/*
 * Works out whether the points of a pattern sketch form a grid growing from the origin or evenly
 * spaced points on a circle, and gives each point an instance index. The base constructor gathers
 * the points once; each detector's detect derives its geometry (directions, spacings and counts,
 * or centre, step and sense), and getInstanceIndices and isComplete read those results, so they
 * need a successful detect first. Both detectors turn measured distances or angles into one step
 * through commonStep, a tolerant Euclid built on tolerantRemainder.
 */
#include "featPatternGeom.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dMatrix.h"

namespace {

// Used both to drop sketch points that repeat the reference point and to decide whether two circle
// centres agree.
constexpr double kPatternPointTolerance = 1e-6;

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

point2dS minus(const point2dS& a, const point2dS& b) { return point2dS{a.x - b.x, a.y - b.y}; }
double cross(const point2dS& a, const point2dS& b) { return a.x * b.y - a.y * b.x; }
double dot(const point2dS& a, const point2dS& b) { return a.x * b.x + a.y * b.y; }

// The angle of the vector in degrees, in [0, 360).
double angleOf(const point2dS& v) {
    double a = degrees(std::atan2(v.y, v.x));
    // atan2 yields (-180, 180] degrees, so one turn maps it into [0, 360); the second test catches
    // a tiny negative angle that rounds to exactly 360 after the addition.
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// The perpendicular bisector of a and b: its point and direction.
void bisector(const point2dS& a, const point2dS& b, point2dS& point, point2dS& direction) {
    point = point2dS{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    point2dS d = minus(b, a);
    // The vector from a to b turned a quarter counter-clockwise, so it is perpendicular to ab; it
    // is not normalised.
    direction = point2dS{-d.y, d.x};
}

// The intersection of the lines p + s * d and q + t * e; false when the
// determinant of the directions is below 1e-16 in magnitude.
bool intersectLines(const point2dS& p, const point2dS& d, const point2dS& q, const point2dS& e, point2dS& out) {
    double det = cross(d, e);
    // Written as a negated test so that a NaN determinant also returns false.
    if (!(std::fabs(det) >= 1e-16)) return false;
    // Crossing p + s * d = q + t * e with e removes t: cross(q - p, e) = s * cross(d, e).
    double s = cross(minus(q, p), e) / det;
    out = point2dS{p.x + s * d.x, p.y + s * d.y};
    return true;
}

// Ascending by repeated neighbour swaps until a pass swaps nothing.
void sortIndices(featPatternIndexListT& list) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (uint64_t i = 1; i < list.size(); ++i) {
            if (list[i - 1].value > list[i].value) {
                featPatternIndexS t = list[i - 1];
                list[i - 1] = list[i];
                list[i] = t;
                swapped = true;
            }
        }
    }
}

// Whether the list is exactly 0, 1, 2, ... (an empty list is).
bool isRunFromZero(const featPatternIndexListT& list) {
    for (uint64_t i = 0; i < list.size(); ++i)
        if (list[i].value != int32_t(i)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

double tolerantRemainder(double a, double b) {
    // The divisor is nudged down and up by 1e-6. Near a multiple, one remainder lands near 0 and
    // the other near b: a = 3.0000001, b = 1 gives about 0.0000031 and 0.9999981, which differ by
    // more than 0.5, so 0.
    double r1 = std::fmod(a, b - 1e-6), r2 = std::fmod(a, b + 1e-6);
    if (std::fabs(r2 - r1) > b / 2.0) return 0.0;  // a lies within 1e-6 of a multiple of b
    double f = (r1 + r2) / 2.0;
    // A negative f comes from a negative a, since fmod keeps the sign of a; both cases and an f
    // within 1e-6 of b read as 0.
    if (f < 0.0 || std::fabs(f - b) < 1e-6) return 0.0;
    return f;
}

double commonStep(const double* values, int count) {
    if (!values || count <= 0) return 0.0;
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (values[i] > 1e-8) first = i;
    if (first < 0) return 0.0;
    const double s0 = values[first];
    double g = 1.0;
    for (int i = 0; i < count; ++i) {
        if (i == first || !(values[i] > 1e-8)) continue;
        // Values are scaled by the first positive value, so g starts at 1, which stands for that
        // value itself. Example 2, 3, 5: s0 = 2, x = 1.5 gives r = 0.5, then tolerantRemainder(1,
        // 0.5) = 0, so g = 0.5; x = 2.5 leaves it, and 0.5 * 2 = 1 is returned.
        double x = values[i] / s0;
        double r = tolerantRemainder(x, g);
        // The tolerant Euclid shrinks the remainder at every step; the cap
        // only guards against values that are no numbers at all.
        for (int step = 0; r >= 1e-8 && step < 10000; ++step) {
            double next = tolerantRemainder(g, r);
            g = r;
            r = next;
        }
    }
    return g * s0;
}

void shellSort(double* values, int count) {
    if (!values || count < 2) return;
    int gap = 1;
    while (gap < count / 9) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < count; ++i) {
            double v = values[i];
            int j = i;
            for (; j >= gap && values[j - gap] > v; j -= gap) values[j] = values[j - gap];
            values[j] = v;
        }
    }
}

// ---------------------------------------------------------------------------
// Collecting the points

featPatternGeomDetectionBaseC::featPatternGeomDetectionBaseC(m3dFeatGenC& feature, int withBasePoint)
    : withBasePoint_(withBasePoint) {
    m3dFeatPatternSketchC sketch = feature.getPatternSketch();
    hasRotationCentre_ = sketch.hasRotationCenter() ? 1 : 0;

    point2dS reference;
    if (withBasePoint_) {
        double matrix[16], inverse[16], position[3];
        sketch.getMatrix(matrix);
        invertMatrix4x4(matrix, inverse);
        feature.getPatternBaseFeature().getPosition().getPoint3d(position, nullptr);
        double local[2];
        // The position is multiplied by the inverse sketch matrix with the translation in elements
        // 12 to 14; only the in-plane x and y are kept, the sketch-normal coordinate is dropped.
        for (int c = 0; c < 2; ++c)
            local[c] = position[0] * inverse[c] + position[1] * inverse[4 + c] + position[2] * inverse[8 + c] +
                       inverse[12 + c];
        reference = point2dS{local[0], local[1]};
        points_.pushBack(reference);
    }

    metaTreePtrT list = sketch.getSketchPoints().getTreePtr();
    for (metaTreePtrT point = list ? list.getFirstChild() : metaTreePtrT(); point; point = point.getNext()) {
        double p[2];
        metaObjListValContainerT<double>(point, 0).getPoint2d(p, nullptr);
        // Without the base point, reference keeps its default value and is never pushed, yet it
        // still filters the sketch points here.
        if (std::fabs(p[0] - reference.x) > kPatternPointTolerance || std::fabs(p[1] - reference.y) > kPatternPointTolerance)
            points_.pushBack(point2dS{p[0], p[1]});
    }
}

// ---------------------------------------------------------------------------
// Grids

featPatternGeomLinearC::featPatternGeomLinearC(m3dFeatGenC& feature, int withBasePoint)
    : featPatternGeomDetectionBaseC(feature, withBasePoint) {}

void featPatternGeomLinearC::reset() {
    found_ = 0;
    spacing1_ = 1.0;
    spacing2_ = 1.0;
}

double featPatternGeomLinearC::measureAxis(const point2dS& q, const point2dS& u, double& max) const {
    max = 0.0;
    const point2dListT points = points_;
    if (points.size() < 2) return 0.0;
    const point2dS origin = points[0];
    std::vector<double> coordinates;
    const double c = cross(u, q);
    // Counts down from the last point to 1; the size check above keeps the unsigned index from
    // wrapping.
    for (uint64_t i = points.size() - 1; i >= 1; --i) {
        point2dS p = points[i];
        point2dS moved = p;
        if (std::fabs(c) >= 1e-16) {
            // Solving origin + t * u + s * q = p by crossing with q gives t; when u and q are
            // parallel the point stays put and is only projected onto u.
            double t = cross(minus(p, origin), q) / c;
            moved = point2dS{origin.x + t * u.x, origin.y + t * u.y};
        }
        // Equals t because both directions come from cos and sin and have unit length; points on
        // the other axis give about 0, which commonStep skips.
        double coordinate = dot(minus(moved, origin), u);
        if (coordinate < -1e-6) return -1.0;  // the grid grows from the origin only
        coordinates.push_back(coordinate);
    }
    shellSort(coordinates.data(), int(coordinates.size()));
    max = coordinates.back();
    return commonStep(coordinates.data(), int(coordinates.size()));
}

int featPatternGeomLinearC::detect() {
    // The origin must be the base point, since every grid coordinate is measured from points[0].
    if (!withBasePoint_ || hasRotationCentre_) return 0;
    const point2dListT points = points_;
    if (points.size() == 0) return 0;
    const point2dS origin = points[0];
    const int m = int(points.size()) - 1;

    std::vector<double> angles;
    for (int i = 1; i <= m; ++i) {
        point2dS d = minus(points[uint64_t(i)], origin);
        double a = degrees(std::atan2(d.y, d.x));
        if (a > 360.0) a -= 360.0;
        if (a < 0.0) a += 360.0;
        // Angles within 1e-6 of a whole degree are snapped to it, so directions such as 89.9999999
        // and 90 match.
        double fraction = std::fmod(a, 1.0);
        if (fraction < 1e-6)
            a = std::floor(a);
        else if (fraction > 0.999999)
            a = std::floor(a) + 1.0;
        angles.push_back(a);
    }
    shellSort(angles.data(), m);

    double d = 0.0, e = 0.0;
    if (m > 0) {
        d = angles.front();
        e = angles.back();
        for (int i = 0; i + 1 < m; ++i) {
            // A gap of more than 180 degrees between sorted neighbours means the points fill the
            // sector on the far side of it, and its two bounding angles become the axes. Example
            // 0, 45, 300: gaps 45 and 255, so d = 45, e = 300.
            if (angles[size_t(i) + 1] - angles[size_t(i)] > 180.0) {
                d = angles[size_t(i)];
                e = angles[size_t(i) + 1];
                break;
            }
        }
    }
    double spread = std::fabs(d - e);
    // All points on one ray, or on two opposite rays, define only one axis; the second is put 90
    // degrees away.
    if (spread < 1e-6 || (spread > 179.999999 && spread < 180.000001)) e = d + 90.0;  // one line

    direction1_ = point2dS{std::cos(radians(d)), std::sin(radians(d))};
    direction2_ = point2dS{std::cos(radians(e)), std::sin(radians(e))};

    double max1 = 0.0, max2 = 0.0;
    // The spacing along direction1 is measured with the points slid parallel to direction2, and
    // the reverse on the next call.
    spacing1_ = measureAxis(direction2_, direction1_, max1);
    if (spacing1_ < 0.0) return 0;
    spacing2_ = measureAxis(direction1_, direction2_, max2);
    if (spacing2_ < 0.0) return 0;

    // A grid may extend at most four steps per point along either axis; with m = 3 the limit is
    // 12, which rejects a step too small against the extent.
    const double limit = 4.0 * m;
    for (double s : {spacing1_, spacing2_})
        if (s > 0.0 && s < 1e-6) return 0;
    if (spacing1_ > 0.0 && max1 / spacing1_ > limit) return 0;
    if (spacing2_ > 0.0 && max2 / spacing2_ > limit) return 0;

    // max / spacing rounded, plus 1 for the origin cell: max 20 and spacing 5 give trunc(4 + 0.5 +
    // 1) = 5. Spacing 0 means the axis holds only the origin.
    count1_ = spacing1_ == 0.0 ? 1 : int32_t(std::trunc(max1 / spacing1_ + 0.5 + 1.0));
    count2_ = spacing2_ == 0.0 ? 1 : int32_t(std::trunc(max2 / spacing2_ + 0.5 + 1.0));
    if (count1_ > limit || count2_ > limit) return 0;

    found_ = 1;
    return 1;
}

int featPatternGeomLinearC::getInstanceIndices(featPatternIndexListT& indices) const {
    if (!found_) return 0;
    indices.resize(0);
    const point2dListT points = points_;
    if (points.size() == 0) return 1;
    const point2dS origin = points[0];
    indices.pushBack(0);
    const double skew = cross(direction1_, direction2_);
    for (uint64_t i = points.size() - 1; i >= 1; --i) {
        point2dS d = minus(points[i], origin);
        // Cramer's rule writes d = a * direction1 + b * direction2: crossing with direction2 gives
        // a, crossing with direction1 gives b times -skew.
        double a = std::fabs(cross(d, direction2_) / skew);
        double b = std::fabs(cross(d, direction1_) / -skew);
        int32_t column = spacing1_ == 0.0 ? 0 : int32_t(std::trunc(a / spacing1_ + 0.5));
        int32_t row = spacing2_ == 0.0 ? 0 : int32_t(std::trunc(b / spacing2_ + 0.5));
        // Row-major cell index: with count1 3, column 1 and row 1 give 4.
        indices.pushBack(column + row * count1_);
    }
    sortIndices(indices);
    return 1;
}

int featPatternGeomLinearC::isComplete(const featPatternIndexListT* indices) const {
    featPatternIndexListT own;
    if (!indices) {
        if (!getInstanceIndices(own)) return 0;
        indices = &own;
    }
    if (indices->size() == 0) return 1;
    // Every cell of the grid must be occupied, not only a run from 0: the
    // indices 0 to 3 of a 3 x 2 grid leave two cells empty.
    if (int64_t(indices->size()) != int64_t(count1_) * int64_t(count2_)) return 0;
    return isRunFromZero(*indices) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Circles

featPatternGeomCircleC::featPatternGeomCircleC(m3dFeatGenC& feature, int withBasePoint, double minStepAngle)
    : featPatternGeomDetectionBaseC(feature, withBasePoint), minStepAngle_(minStepAngle) {}

void featPatternGeomCircleC::reset() {
    counterClockwise_ = 1;
    radius_ = -1.0;
    found_ = 0;
    stepAngle_ = 0.0;
}

double featPatternGeomCircleC::findStepAngle() {
    const point2dListT points = points_;
    // points[0] is read unchecked; detect calls this only with three points or more.
    const double first = angleOf(minus(points[0], centre_));
    std::vector<double> ccw, cw;
    for (uint64_t i = points.size() - 1; i >= 1; --i) {
        double a = angleOf(minus(points[i], centre_)) - first;
        // Counter-clockwise angle from the first point in [0, 360); the clockwise angle is its
        // complement. Points at 0, 90 and 180 degrees give steps of 90 both ways, and the tie goes
        // to counter-clockwise.
        if (a < 0.0) a += 360.0;
        ccw.push_back(a);
        cw.push_back(360.0 - a);
    }
    double e = commonStep(ccw.data(), int(ccw.size()));
    double g = commonStep(cw.data(), int(cw.size()));
    if (minStepAngle_ > e && minStepAngle_ > g) return 0.0;
    if (e - g > -1e-6) {
        counterClockwise_ = 1;
        return e;
    }
    counterClockwise_ = 0;
    return g;
}

int featPatternGeomCircleC::detect() {
    const point2dListT points = points_;
    const uint64_t n = points.size();
    if (n < 3) {
        found_ = 0;
        return 0;
    }
    // The centre is the circumcentre of the last three points: the intersection of the bisectors
    // of p1p2 and p3p2.
    const point2dS p1 = points[n - 1], p2 = points[n - 2], p3 = points[n - 3];
    point2dS b1, d1, b2, d2;
    bisector(p1, p2, b1, d1);
    bisector(p3, p2, b2, d2);
    if (!intersectLines(b1, d1, b2, d2, centre_)) {
        found_ = 0;  // collinear points
        return 0;
    }
    radius_ = std::hypot(p1.x - centre_.x, p1.y - centre_.y);
    // Every remaining point, down to points[0], must give a bisector with p2 that meets the p1p2
    // bisector within tolerance of the centre, that is, lie on the same circle.
    for (uint64_t i = n - 3; i-- > 0;) {
        point2dS bq, dq, c;
        bisector(points[i], p2, bq, dq);
        if (!intersectLines(b1, d1, bq, dq, c) ||
            !(std::hypot(c.x - centre_.x, c.y - centre_.y) <= kPatternPointTolerance)) {
            found_ = 0;
            return 0;
        }
    }
    double step = findStepAngle();
    if (step >= minStepAngle_ && step > 0.0) {
        found_ = 1;
        stepAngle_ = step;
        return 1;
    }
    found_ = 0;
    return 0;
}

int featPatternGeomCircleC::getInstanceIndices(featPatternIndexListT& indices) const {
    indices.resize(0);
    if (!found_ || !withBasePoint_) return 0;
    const point2dListT points = points_;
    if (points.size() == 0) return 0;
    const point2dS f = minus(points[0], centre_);
    indices.pushBack(0);
    const double s = stepAngle_;
    for (uint64_t i = points.size() - 1; i >= 1; --i) {
        point2dS p = minus(points[i], centre_);
        // Signed angle from the first point to this one via atan2 of cross and dot, turned into
        // [0, 360) and mirrored for a clockwise pattern.
        double a = degrees(std::atan2(cross(f, p), dot(f, p)));
        if (a < 0.0) a += 360.0;
        if (a >= 360.0) a -= 360.0;
        if (!counterClockwise_) a = 360.0 - a;
        double r = std::fmod(a, s);
        if (std::fabs(r - s) < 1e-10) r = 0.0;
        // The angle must lie within minStepAngle of a multiple of the step, measured as a
        // remainder near 0 or near the step itself.
        if (!(std::fabs(r) < minStepAngle_) && !(std::fabs(r - s) < minStepAngle_)) return 0;
        // Rounds to the nearest multiple: a = 179.99 with s = 90 gives ceil(1.4999) = 2.
        indices.pushBack(int32_t(std::ceil(a / s - 0.5)));
    }
    sortIndices(indices);
    return 1;
}

int featPatternGeomCircleC::getInstanceCount() const {
    featPatternIndexListT indices;
    if (!getInstanceIndices(indices) || indices.size() == 0) return 0;
    // The list is sorted, so its last element is the highest index.
    return indices.back().value + 1;
}

int featPatternGeomCircleC::isComplete(const featPatternIndexListT* indices) const {
    featPatternIndexListT own;
    if (!indices) {
        if (!getInstanceIndices(own)) return 0;
        indices = &own;
    }
    // Unlike the grid, no cell count is known, so any run 0, 1, 2, ... is complete.
    return isRunFromZero(*indices) ? 1 : 0;
}
