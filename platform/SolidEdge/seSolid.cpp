/*
 * Holds the vector and frame arithmetic, three-point arcs, the parameterisation of edges and
 * faces, and point and ray queries on faces. It also builds a part's body from its features.
 * sePartModelS::build walks the features in order and hands each one to extrude, revolve, hole or
 * patternCopies. All of them share one builderC, which merges vertices, numbers faces and adds to
 * the body's volume and first moment. Profiles are chained into closed loops and classed as outer
 * loops or holes by nesting parity. Each loop is then mapped into the frame of every face it
 * bounds. A cap that lies against an opposite planar face becomes an extra loop of that face.
 * Holes and patterns build a temporary part model and run the same builders on it.
 */
#include "seSolid.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

namespace sestandin {

namespace {
// With 256 samples per turn and at least 8 per arc, a quarter-turn arc is sampled at 64 points.
constexpr int kSamples = 256;  // per full turn when a loop is sampled
}  // namespace

seVec3 operator+(seVec3 a, seVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
seVec3 operator-(seVec3 a, seVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
seVec3 operator*(double s, seVec3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(seVec3 a, seVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
seVec3 cross(seVec3 a, seVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(seVec3 a) { return std::sqrt(dot(a, a)); }
seVec3 unit(seVec3 a) {
    double l = length(a);
    // A zero vector comes back unchanged instead of being divided by zero.
    return l > 0 ? (1.0 / l) * a : a;
}

void seFrameS::coordinates(seVec3 p, double& pu, double& pv) const {
    // Projects the offset from o onto u and v; any component along n is dropped.
    pu = dot(p - o, u);
    pv = dot(p - o, v);
}

seFrameS seFrameS::of(seVec3 o, seVec3 n, seVec3 u) {
    seFrameS f;
    f.o = o;
    f.n = unit(n);
    f.u = unit(u);
    // v = n × u is a unit vector, and the frame is orthonormal, when the given u is perpendicular
    // to n.
    f.v = cross(f.n, f.u);
    return f;
}

bool makeArc3(double x1, double y1, double xm, double ym, double x2, double y2, seElement2dS& out) {
    // d is twice the signed area of the triangle, and its centre is the circumcentre. Collinear
    // points (|d| < 1e-15) return false and leave out untouched.
    double d = 2 * (x1 * (ym - y2) + xm * (y2 - y1) + x2 * (y1 - ym));
    if (std::fabs(d) < 1e-15) return false;
    double s1 = x1 * x1 + y1 * y1, sm = xm * xm + ym * ym, s2 = x2 * x2 + y2 * y2;
    double cx = (s1 * (ym - y2) + sm * (y2 - y1) + s2 * (y1 - ym)) / d;
    double cy = (s1 * (x2 - xm) + sm * (x1 - x2) + s2 * (xm - x1)) / d;
    out.kind = seElement2dS::kindE::arc;
    out.x1 = x1, out.y1 = y1, out.xm = xm, out.ym = ym, out.x2 = x2, out.y2 = y2;
    out.cx = cx, out.cy = cy, out.r = std::hypot(x1 - cx, y1 - cy);
    double a1 = std::atan2(y1 - cy, x1 - cx), am = std::atan2(ym - cy, xm - cx), a2 = std::atan2(y2 - cy, x2 - cx);
    auto ccw = [](double from, double to) {
        double s = to - from;
        while (s < 0) s += 2 * std::numbers::pi;
        while (s >= 2 * std::numbers::pi) s -= 2 * std::numbers::pi;
        // Reduces an angle difference into [0, 2pi).
        return s;
    };
    double sweep = ccw(a1, a2);
    // Counter-clockwise when the middle point lies on the way, else clockwise.
    out.a0 = a1;
    // Example: (1,0), (0,1), (-1,0) give centre (0,0), r = 1, a1 = 0, am = pi/2, a2 = pi. The
    // sweep is pi, and pi/2 ≤ pi, so the sweep stays +pi. With the middle point at (0,-1) it would
    // be pi − 2pi = −pi.
    out.sweep = ccw(a1, am) <= sweep ? sweep : sweep - 2 * std::numbers::pi;
    return true;
}

// --- edges and faces -------------------------------------------------------------

seVec3 seEdgeS::pointAt(double t) const {
    // For a straight edge t is a distance along the edge from p0, not a 0–1 fraction. For a
    // circular edge t is the angle in the frame.
    if (kind == kindE::straight) return p0 + t * unit(p1 - p0);
    return frame.o + (r * std::cos(t)) * frame.u + (r * std::sin(t)) * frame.v;
}

namespace {
// The angle within [a0, a0 + sweep] (either sense) nearest to a.
double clampAngle(double a, double a0, double sweep) {
    double lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
    // For a full turn every angle is on the arc, so a is only brought into [lo, lo + 2pi).
    if (hi - lo >= 2 * std::numbers::pi - 1e-12) {
        while (a < lo) a += 2 * std::numbers::pi;
        while (a >= lo + 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
        return a;
    }
    while (a < lo) a += 2 * std::numbers::pi;
    while (a > lo + 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
    // After the loops a lies in [lo, lo + 2pi], so a ≤ hi means a is on the arc.
    if (a <= hi) return a;
    // Outside: the nearer end.
    double toHi = a - hi, toLo = lo + 2 * std::numbers::pi - a;
    // Example: lo = 0, hi = pi/2, a = −0.1 becomes 2pi − 0.1. toHi is about 4.61 and toLo is 0.1,
    // so lo is returned.
    return toHi <= toLo ? hi : lo;
}
}  // namespace

double seEdgeS::paramOf(seVec3 p) const {
    if (kind == kindE::straight) {
        double len = length(p1 - p0);
        // The parameter is clamped to [0, len], so points beyond the ends map to p0 or p1.
        return std::clamp(dot(p - p0, unit(p1 - p0)), 0.0, len);
    }
    double pu = dot(p - frame.o, frame.u), pv = dot(p - frame.o, frame.v);
    return clampAngle(std::atan2(pv, pu), a0, sweep);
}

seVec3 seFaceS::pointAt(double p0, double p1) const {
    seVec3 radial = std::cos(p0) * frame.u + std::sin(p0) * frame.v;
    switch (surface) {
        // For a plane, p0 and p1 are the frame's own coordinates. For the other surfaces p0 is the
        // angle about n from u.
        case surfaceE::plane: return frame.at(p0, p1);
        case surfaceE::cylinder: return frame.o + radius * radial + p1 * frame.n;
        case surfaceE::cone: return frame.o + (radius + slope * p1) * radial + p1 * frame.n;
        // Sphere and torus: p1 is the angle from the equator plane around the tube centre, which
        // lies ring from the axis. A sphere uses ring 0.
        default: return frame.o + (ring + radius * std::cos(p1)) * radial + (radius * std::sin(p1)) * frame.n;
    }
}

seVec3 seFaceS::normalAt(double p0, double p1) const {
    if (surface == surfaceE::plane) return frame.n;
    seVec3 radial = std::cos(p0) * frame.u + std::sin(p0) * frame.v;
    seVec3 out = radial;
    // The cone's radius grows by slope per unit height, so its normal leans back by slope along n.
    if (surface == surfaceE::cone) out = unit(radial - slope * frame.n);
    if (surface == surfaceE::sphere || surface == surfaceE::torus) out = std::cos(p1) * radial + std::sin(p1) * frame.n;
    // inward flips the normal for faces whose material lies on the radial-out side.
    return inward ? -1.0 * out : out;
}

namespace {

// Winding test of a point against a loop sampled as a polygon.
bool insideLoop(const std::vector<seBoundary2dS>& loop, double x, double y) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& b : loop) {
        if (!b.arc) {
            // A line adds only its start point, and an arc adds samples from a0 up to but not
            // including its end. Each end is the next element's start, so the polygon closes
            // without repeats.
            pts.push_back({b.x1, b.y1});
        } else {
            int n = std::max(8, int(std::fabs(b.sweep) / (2 * std::numbers::pi) * kSamples));
            for (int i = 0; i < n; ++i) {
                double a = b.a0 + b.sweep * i / n;
                pts.push_back({b.cx + b.r * std::cos(a), b.cy + b.r * std::sin(a)});
            }
        }
    }
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        auto [xi, yi] = pts[i];
        auto [xj, yj] = pts[j];
        // Even-odd crossing test on a ray to +x. The first condition means yi ≠ yj, so the
        // division never divides by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

void nearestOnBoundary(const seBoundary2dS& b, double x, double y, double& bx, double& by) {
    if (!b.arc) {
        double dx = b.x2 - b.x1, dy = b.y2 - b.y1, l2 = dx * dx + dy * dy;
        // A zero-length line (l2 = 0) yields its start point.
        double t = l2 > 0 ? std::clamp(((x - b.x1) * dx + (y - b.y1) * dy) / l2, 0.0, 1.0) : 0.0;
        bx = b.x1 + t * dx, by = b.y1 + t * dy;
        return;
    }
    double a = clampAngle(std::atan2(y - b.cy, x - b.cx), b.a0, b.sweep);
    bx = b.cx + b.r * std::cos(a), by = b.cy + b.r * std::sin(a);
}

bool onBoundary(const std::vector<std::vector<seBoundary2dS>>& loops, double x, double y) {
    for (const auto& loop : loops)
        for (const auto& b : loop) {
            double bx, by;
            nearestOnBoundary(b, x, y, bx, by);
            if (std::hypot(bx - x, by - y) <= seCoincidence) return true;
        }
    return false;
}

}  // namespace

bool seFaceS::insideRegion(double pu, double pv) const {
    if (loops.empty()) return false;
    // Boundary points are accepted before the loop tests, so a point on a hole's edge counts as
    // inside the face.
    if (onBoundary(loops, pu, pv)) return true;
    // The first loop is the outer boundary. Each later loop is a hole, and a point inside any of
    // them is outside the region.
    if (!insideLoop(loops[0], pu, pv)) return false;
    for (size_t i = 1; i < loops.size(); ++i)
        if (insideLoop(loops[i], pu, pv)) return false;
    return true;
}

void seFaceS::paramsOf(seVec3 p, double& p0, double& p1) const {
    if (surface == surfaceE::plane) {
        frame.coordinates(p, p0, p1);
        // A face without loops is taken as unbounded. Otherwise a point outside the region snaps
        // to the nearest point on any loop.
        if (loops.empty() || insideRegion(p0, p1)) return;
        double best = 1e300, bu = p0, bv = p1;
        for (const auto& loop : loops)
            for (const auto& b : loop) {
                double x, y;
                nearestOnBoundary(b, p0, p1, x, y);
                double d = std::hypot(x - p0, y - p1);
                if (d < best) best = d, bu = x, bv = y;
            }
        p0 = bu, p1 = bv;
        return;
    }
    seVec3 d = p - frame.o;
    double theta = std::atan2(dot(d, frame.v), dot(d, frame.u));
    p0 = clampAngle(theta, p0min, p0max - p0min);
    double h = dot(d, frame.n);
    double rho = length(d - h * frame.n);
    if (surface == surfaceE::cylinder) {
        p1 = std::clamp(h, p1min, p1max);
    } else if (surface == surfaceE::cone) {
        // The nearest point of the generating line in the plane through the axis.
        p1 = std::clamp((slope * (rho - radius) + h) / (1 + slope * slope), p1min, p1max);
    } else {
        // The torus's p1 is the angle of (rho − ring, h) seen from the tube centre.
        p1 = clampAngle(std::atan2(h, rho - ring), p1min, p1max - p1min);
    }
}

// --- rays --------------------------------------------------------------------------

namespace {

// The real roots of a t^2 + b t + c, ascending; a line lying on the surface
// (all three near 0) gives none.
void quadraticRoots(double a, double b, double c, double scale, std::vector<double>& out) {
    // The thresholds scale with |d|², so the tests do not depend on the length of the ray
    // direction.
    if (std::fabs(a) <= 1e-14 * scale) {
        if (std::fabs(b) > 1e-14 * scale) out.push_back(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) {
        // A ray grazing the surface within rounding.
        if (disc > -1e-12 * b * b) disc = 0;
        else return;
    }
    double root = std::sqrt(disc);
    // The root without cancellation, then the other from the product.
    double q = -0.5 * (b + (b >= 0 ? root : -root));
    double t1 = q / a, t2 = q != 0 ? c / q : t1;
    out.push_back(std::min(t1, t2));
    out.push_back(std::max(t1, t2));
}

// Horner's rule with c[0] the constant term.
double polynomial(const double c[5], double t) { return (((c[4] * t + c[3]) * t + c[2]) * t + c[1]) * t + c[0]; }

}  // namespace

bool seFaceS::firstHit(seVec3 p, seVec3 d, double& t) const {
    std::vector<double> ts;
    double dd = dot(d, d);
    // A zero direction has no hits.
    if (dd == 0) return false;
    if (surface == surfaceE::plane) {
        double denominator = dot(frame.n, d);
        if (std::fabs(denominator) < 1e-12) return false;
        ts.push_back(dot(frame.o - p, frame.n) / denominator);
    } else {
        seVec3 q = p - frame.o;
        double hq = dot(q, frame.n), hd = dot(d, frame.n);
        seVec3 qr = q - hq * frame.n, dr = d - hd * frame.n;  // across the axis
        if (surface == surfaceE::cylinder) {
            // |qr + t·dr|² = radius², expanded in t.
            quadraticRoots(dot(dr, dr), 2 * dot(qr, dr), dot(qr, qr) - radius * radius, dd, ts);
        } else if (surface == surfaceE::cone) {
            // The distance from the axis equals radius + slope * h.
            double k = radius + slope * hq, m = slope * hd;
            // |qr + t·dr|² = (k + m·t)², where k + m·t is the cone's radius at the point's height.
            quadraticRoots(dot(dr, dr) - m * m, 2 * (dot(qr, dr) - k * m), dot(qr, qr) - k * k, dd, ts);
        } else if (surface == surfaceE::sphere) {
            quadraticRoots(dd, 2 * dot(q, d), dot(q, q) - radius * radius, dd, ts);
        } else {
            // The torus (|x|^2 + R^2 - r^2)^2 = 4 R^2 |x across the axis|^2, a
            // quartic in t: its sign changes within the ball of radius R + r,
            // refined by bisection.
            double R = ring, r = radius;
            double a2 = dd, a1 = 2 * dot(q, d), a0 = dot(q, q), s0 = a0 + R * R - r * r;
            double b2 = dot(dr, dr), b1 = 2 * dot(qr, dr), b0 = dot(qr, qr);
            // With |x|² = a2t² + a1t + a0 and s = a2t² + a1t + s0, s² − 4R²(b2t² + b1t + b0)
            // expands into these five coefficients, constant term first.
            double c[5] = {s0 * s0 - 4 * R * R * b0, 2 * a1 * s0 - 4 * R * R * b1, a1 * a1 + 2 * a2 * s0 - 4 * R * R * b2,
                           2 * a2 * a1, a2 * a2};
            std::vector<double> ball;
            // Any torus point lies within R + r of the centre, so roots lie between the two
            // entries and exit points of that ball. A ray missing the ball gives fewer than two
            // roots and no hits.
            quadraticRoots(a2, a1, a0 - (R + r) * (R + r), dd, ball);
            if (ball.size() == 2) {
                const int steps = 4096;
                double from = ball[0], to = ball[1], h = (to - from) / steps;
                double prev = polynomial(c, from);
                for (int i = 1; i <= steps; ++i) {
                    double x0 = from + h * (i - 1), x1 = from + h * i, v1 = polynomial(c, x1);
                    // A step that starts exactly on a root takes that step's start as the hit.
                    if (prev == 0) ts.push_back(x0);
                    else if ((prev < 0) != (v1 < 0)) {
                        double lo = x0, hi = x1, vlo = prev;
                        // At most 100 halvings, each keeping the half whose ends differ in sign.
                        for (int k = 0; k < 100 && hi - lo > 0; ++k) {
                            double mid = 0.5 * (lo + hi), vm = polynomial(c, mid);
                            if ((vm < 0) == (vlo < 0)) lo = mid, vlo = vm;
                            else hi = mid;
                        }
                        ts.push_back(0.5 * (lo + hi));
                    }
                    prev = v1;
                }
            }
        }
    }
    std::sort(ts.begin(), ts.end());
    for (double candidate : ts) {
        // The small tolerance keeps a hit that starts on the face despite rounding.
        if (candidate < -1e-6) continue;
        seVec3 at = p + candidate * d;
        double p0 = 0, p1 = 0;
        paramsOf(at, p0, p1);
        // paramsOf clamps into the face's ranges and region, so a hit on the unbounded surface but
        // off the face fails this distance test.
        if (length(pointAt(p0, p1) - at) > 1e-6) continue;
        t = candidate;
        return true;
    }
    return false;
}

// --- the part --------------------------------------------------------------------

sePartModelS sePartModelS::defaults() {
    sePartModelS m;
    m.refPlanes.push_back({seFrameS::of({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), L"XY", true});
    // YZ's u is −Z, so v = n × u comes out as +Y.
    m.refPlanes.push_back({seFrameS::of({0, 0, 0}, {1, 0, 0}, {0, 0, -1}), L"YZ", true});
    m.refPlanes.push_back({seFrameS::of({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), L"ZX", true});
    seCoordinateSystemS base;
    base.name = L"Base";
    m.coordinateSystems.push_back(base);
    seFaceStyleS style;
    style.name = L"Default";
    m.faceStyles.push_back(style);
    return m;
}

long sePartModelS::styleOfFace(long faceId) const {
    for (const auto& s : faceStyleOfFace)
        if (s.first == faceId) return s.second;
    // Linear search; −1 means no style has been set for the face.
    return -1;
}

void sePartModelS::setStyleOfFace(long faceId, long style) {
    for (auto& s : faceStyleOfFace)
        if (s.first == faceId) {
            s.second = style;
            return;
        }
    // Updating in place before appending keeps one entry per face id when entries are added only
    // here.
    faceStyleOfFace.push_back({faceId, style});
}

bool seProfilePatternS::isSuppressed(long n) const {
    return std::find(suppressed.begin(), suppressed.end(), n) != suppressed.end();
}

std::vector<seProfilePatternS::motionS> seProfilePatternS::copies() const {
    std::vector<motionS> out;
    if (kind == kindE::rectangular) {
        for (long i = 0; i < count1; ++i)
            for (long j = 0; j < count2; ++j) {
                // Copies are numbered row-major from 1 as i·count2 + j + 1, so with count2 = 3 the
                // copy (1, 2) is number 6. Copy (0, 0) is the original and is never emitted.
                if ((i == 0 && j == 0) || isSuppressed(i * count2 + j + 1)) continue;
                motionS m;
                m.du = double(i) * spacing1;
                m.dv = double(j) * spacing2;
                out.push_back(m);
            }
    } else if (kind == kindE::circular && count > 0) {
        // An angle of 0 spreads the copies evenly: count 4 gives turns of pi/2, pi and 3pi/2.
        // Sense 1 turns positively and any other value turns negatively.
        double step = angle == 0 ? 2 * std::numbers::pi / double(count) : angle;
        for (long k = 1; k < count; ++k) {
            if (isSuppressed(k)) continue;
            motionS m;
            m.turn = (sense == 1 ? 1.0 : -1.0) * double(k) * step;
            out.push_back(m);
        }
    }
    return out;
}

namespace {

void endsOf(const seElement2dS& e, double& sx, double& sy, double& ex, double& ey) {
    sx = e.x1, sy = e.y1, ex = e.x2, ey = e.y2;
}

seElement2dS reversed(const seElement2dS& e) {
    seElement2dS r = e;
    std::swap(r.x1, r.x2);
    std::swap(r.y1, r.y2);
    if (e.kind == seElement2dS::kindE::arc) {
        // The reversed arc starts at the old end and sweeps back by the same amount, tracing the
        // same points. xm and ym are kept.
        r.a0 = e.a0 + e.sweep;
        r.sweep = -e.sweep;
    }
    return r;
}

bool near2(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) <= seCoincidence; }

}  // namespace

bool chainLoops(const std::vector<seElement2dS>& elements, std::vector<std::vector<seElement2dS>>& loops) {
    // Loops are appended to the caller's vector, which is not cleared.
    std::vector<bool> used(elements.size(), false);
    bool closed = true;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        if (elements[i].kind == seElement2dS::kindE::circle) {
            // A circle closes on itself and is never joined to other elements.
            loops.push_back({elements[i]});
            continue;
        }
        std::vector<seElement2dS> loop = {elements[i]};
        double sx, sy, ex, ey;
        endsOf(elements[i], sx, sy, ex, ey);
        bool grew = true;
        // An element whose own ends meet closes at once. Otherwise unused elements are attached at
        // the loop's current end, reversed when needed, until the loop closes or nothing more
        // attaches.
        while (!near2(sx, sy, ex, ey) && grew) {
            grew = false;
            // Among several elements meeting the end, the lowest index wins.
            for (size_t j = 0; j < elements.size(); ++j) {
                if (used[j] || elements[j].kind == seElement2dS::kindE::circle) continue;
                double s2x, s2y, e2x, e2y;
                endsOf(elements[j], s2x, s2y, e2x, e2y);
                if (near2(ex, ey, s2x, s2y)) {
                    loop.push_back(elements[j]);
                } else if (near2(ex, ey, e2x, e2y)) {
                    loop.push_back(reversed(elements[j]));
                } else {
                    continue;
                }
                used[j] = true;
                ex = loop.back().x2, ey = loop.back().y2;
                grew = true;
                break;
            }
        }
        // An open chain is dropped and makes the result false, but the closed loops already found
        // are kept.
        if (!near2(sx, sy, ex, ey)) closed = false;
        else loops.push_back(loop);
    }
    return closed;
}

bool seHoleDataS::hasNumber(long id) const {
    for (const auto& n : numbers)
        if (n.first == id) return true;
    return false;
}

double seHoleDataS::number(long id, double fallback) const {
    // The first entry with the id wins; fallback is returned when there is none.
    for (const auto& n : numbers)
        if (n.first == id) return n.second;
    return fallback;
}

std::wstring seHoleDataS::namedValue(const std::wstring& name) const {
    for (const auto& n : named)
        if (n.first == name) return n.second;
    // A missing name yields an empty string.
    return {};
}

namespace {

std::vector<seBoundary2dS> boundaryOf(const std::vector<seElement2dS>& loop) {
    std::vector<seBoundary2dS> out;
    for (const auto& e : loop) {
        seBoundary2dS b;
        if (e.kind == seElement2dS::kindE::line) {
            b.x1 = e.x1, b.y1 = e.y1, b.x2 = e.x2, b.y2 = e.y2;
        } else {
            b.arc = true;
            b.cx = e.cx, b.cy = e.cy, b.r = e.r, b.a0 = e.a0, b.sweep = e.sweep;
            // For arcs only the start point is filled in; ends are derived from a0 + sweep
            // wherever they are needed.
            b.x1 = e.cx + e.r * std::cos(e.a0), b.y1 = e.cy + e.r * std::sin(e.a0);
        }
        out.push_back(b);
    }
    return out;
}

// Signed area of a loop (counter-clockwise positive).
double signedArea(const std::vector<seElement2dS>& loop) {
    double a = 0;
    for (const auto& e : loop) {
        if (e.kind == seElement2dS::kindE::line) {
            // Shoelace term for the line's chord.
            a += 0.5 * (e.x1 * e.y2 - e.x2 * e.y1);
        } else {
            // Chord term plus the circular segment.
            double s0 = e.a0, s1 = e.a0 + e.sweep;
            double xs = e.cx + e.r * std::cos(s0), ys = e.cy + e.r * std::sin(s0);
            double xe = e.cx + e.r * std::cos(s1), ye = e.cy + e.r * std::sin(s1);
            a += 0.5 * (xs * ye - xe * ys);
            // The segment between chord and arc has area r²(θ − sin θ)/2, signed with the sweep.
            // For a full unit circle the chord term is 0 and this gives pi.
            a += 0.5 * e.r * e.r * (e.sweep - std::sin(e.sweep));
        }
    }
    return a;
}

// The 2D loop mapped from the profile frame into another planar frame.
std::vector<seBoundary2dS> mapBoundary(const std::vector<seBoundary2dS>& loop, const seFrameS& from, double height,
                                       const seFrameS& to) {
    auto map = [&](double x, double y, double& mx, double& my) {
        // Each 2D point is lifted into space by height along the source normal, then projected
        // into the target frame.
        to.coordinates(from.at(x, y) + height * from.n, mx, my);
    };
    std::vector<seBoundary2dS> out;
    // The angle sense flips when the target's V is opposite to the source's.
    double sense = dot(cross(to.u, to.v), cross(from.u, from.v)) >= 0 ? 1 : -1;
    // The angle of the source's U measured in the target frame, which is added to each arc angle.
    double angleShift = std::atan2(dot(from.u, to.v), dot(from.u, to.u));
    for (auto b : loop) {
        // The lambda takes x and y by value, so the same fields can be both its input and its
        // output.
        map(b.x1, b.y1, b.x1, b.y1);
        map(b.x2, b.y2, b.x2, b.y2);
        if (b.arc) {
            map(b.cx, b.cy, b.cx, b.cy);
            b.a0 = angleShift + sense * b.a0;
            b.sweep = sense * b.sweep;
        }
        out.push_back(b);
    }
    return out;
}

// The loop integral of P(x, y) dy over a boundary loop: by Green's theorem
// the integral over the region of dP/dx. Five-point Gauss-Legendre, exact on
// lines for the polynomials used here, on arcs in pieces of at most pi/16.
template <class P>
double loopIntegralDy(const std::vector<seBoundary2dS>& loop, P p) {
    static const double nodes[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831, 0.9061798459386640};
    static const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                      0.2369268850561891};
    double sum = 0;
    for (const auto& b : loop) {
        if (!b.arc) {
            double dx = b.x2 - b.x1, dy = b.y2 - b.y1;
            for (int k = 0; k < 5; ++k) {
                double s = 0.5 * (nodes[k] + 1);
                // s maps the nodes from [−1, 1] onto [0, 1], and the 0.5 is that map's Jacobian.
                // Along a line, dy = dy·ds.
                sum += 0.5 * weights[k] * p(b.x1 + s * dx, b.y1 + s * dy) * dy;
            }
            continue;
        }
        // A sweep of pi is cut into 16 pieces. Along an arc dy = r·cos t·dt, which is the factor
        // at the end of the sum.
        int pieces = std::max(1, int(std::ceil(std::fabs(b.sweep) / (std::numbers::pi / 16))));
        double step = b.sweep / pieces;
        for (int i = 0; i < pieces; ++i)
            for (int k = 0; k < 5; ++k) {
                double t = b.a0 + step * (i + 0.5 * (nodes[k] + 1));
                sum += 0.5 * step * weights[k] * p(b.cx + b.r * std::cos(t), b.cy + b.r * std::sin(t)) * b.r * std::cos(t);
            }
    }
    return sum;
}

struct builderC {
    seBodyS& body;
    long& nextId;

    int vertex(seVec3 p) {
        for (size_t i = 0; i < body.vertices.size(); ++i)
            if (length(body.vertices[i].p - p) <= seCoincidence) return int(i);
        body.vertices.push_back({p});
        return int(body.vertices.size() - 1);
    }

    int straight(seVec3 a, seVec3 b, int feature) {
        seEdgeS e;
        e.kind = seEdgeS::kindE::straight;
        e.p0 = a, e.p1 = b, e.feature = feature;
        e.start = vertex(a), e.end = vertex(b);
        body.edges.push_back(e);
        return int(body.edges.size() - 1);
    }

    int circular(const seFrameS& frame, double r, double a0, double sweep, int feature) {
        seEdgeS e;
        e.kind = seEdgeS::kindE::circular;
        e.frame = frame, e.r = r, e.a0 = a0, e.sweep = sweep, e.feature = feature;
        // A full circle has no end points, so its start and end vertices stay unset.
        if (std::fabs(sweep) < 2 * std::numbers::pi - 1e-12) {
            e.start = vertex(e.startPoint());
            e.end = vertex(e.endPoint());
        }
        body.edges.push_back(e);
        return int(body.edges.size() - 1);
    }

    // The edge of a profile element at a height along the profile's N.
    int elementEdge(const seElement2dS& e, const seFrameS& pf, double h, int feature) {
        seVec3 lift = h * pf.n;
        if (e.kind == seElement2dS::kindE::line) return straight(pf.at(e.x1, e.y1) + lift, pf.at(e.x2, e.y2) + lift, feature);
        seFrameS cf = pf;
        cf.o = pf.at(e.cx, e.cy) + lift;
        double sweep = e.kind == seElement2dS::kindE::circle ? 2 * std::numbers::pi : e.sweep;
        return circular(cf, e.r, e.kind == seElement2dS::kindE::circle ? 0 : e.a0, sweep, feature);
    }

    int addFace(seFaceS f) {
        // Ids start at the counter build passes in and rise across every feature, including
        // pattern copies.
        f.id = nextId++;
        body.faces.push_back(std::move(f));
        return int(body.faces.size() - 1);
    }

    // A planar face of the body that the cap joins: same plane, opposite
    // normal, the loop inside it.
    int joinTarget(const seFrameS& cap, const std::vector<seBoundary2dS>& loop2d, const seFrameS& pf, double h) {
        for (size_t i = 0; i < body.faces.size(); ++i) {
            seFaceS& f = body.faces[i];
            if (f.surface != seFaceS::surfaceE::plane) continue;
            // Only faces whose normal is opposite to the cap's, within 1e-9, can be joined.
            if (dot(f.frame.n, cap.n) > -1 + 1e-9) continue;
            // The cap's origin must lie on the face's plane within seCoincidence.
            if (std::fabs(dot(cap.o - f.frame.o, f.frame.n)) > seCoincidence) continue;
            std::vector<seBoundary2dS> mapped = mapBoundary(loop2d, pf, h, f.frame);
            bool inside = true;
            for (const auto& b : mapped) {
                double mx = b.arc ? b.cx + b.r * std::cos(b.a0 + b.sweep / 2) : 0.5 * (b.x1 + b.x2);
                double my = b.arc ? b.cy + b.r * std::sin(b.a0 + b.sweep / 2) : 0.5 * (b.y1 + b.y2);
                // Each mapped element's start and midpoint must lie in the face's region. The
                // first face passing all tests is returned.
                if (!f.insideRegion(b.x1, b.y1) || !f.insideRegion(mx, my)) inside = false;
            }
            if (inside) return int(i);
        }
        return -1;
    }
};

// The loops of the feature's profiles, all in the first profile's frame.
bool featureLoops(const sePartModelS& part, const seFeatureS& f, std::vector<std::vector<seElement2dS>>& loops,
                  seFrameS& frame) {
    if (f.profiles.empty()) return false;
    // The frame comes from the first profile; the loops of later profiles are used as they are.
    frame = part.profiles[size_t(f.profiles[0])].frame;
    bool closed = true;
    for (int index : f.profiles) {
        const seProfileS& p = part.profiles[size_t(index)];
        if (!chainLoops(p.elements, loops)) closed = false;
    }
    // Fails if any profile has an open chain, or if no loop was found.
    return closed && !loops.empty();
}

void extrude(sePartModelS& part, seFeatureS& f, int featureIndex, builderC& b) {
    std::vector<std::vector<seElement2dS>> loops;
    seFrameS pf;
    if (!featureLoops(part, f, loops, pf)) {
        f.status = seFeatureFailed;
        return;
    }
    // Side 1 extrudes from −distance to 0; any other side extrudes from 0 to distance.
    double lo = f.side == 1 ? -f.distance : 0, hi = f.side == 1 ? 0 : f.distance;
    if (f.extent2 == 13) {
        // The second extent adds side 2's span.
        lo = std::min(lo, 0.0);
        hi = std::max(hi, f.distance2);
    }
    // The negated comparison also rejects a NaN span.
    if (!(hi - lo > seCoincidence)) {
        f.status = seFeatureFailed;
        return;
    }
    bool cut = f.cutout();
    std::vector<bool> hole(loops.size(), false);
    std::vector<std::vector<seBoundary2dS>> bounds;
    for (auto& l : loops) bounds.push_back(boundaryOf(l));
    for (size_t i = 0; i < loops.size(); ++i) {
        int around = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (i != j && insideLoop(bounds[j], bounds[i][0].x1, bounds[i][0].y1)) ++around;
        // A loop inside an odd number of other loops is a hole, tested at its first element's
        // start. An island inside a hole is inside 2 loops and counts as solid again.
        hole[i] = around % 2 == 1;
    }
    double area = 0, mx = 0, my = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        area += (hole[i] ? -1 : 1) * std::fabs(signedArea(loops[i]));
        // The region's first moments, the loop's orientation made counter-clockwise.
        double sense = (signedArea(loops[i]) > 0 ? 1 : -1) * (hole[i] ? -1 : 1);
        // mx = ∮ x²/2 dy = ∬ x dA and my = ∮ x·y dy = ∬ y dA, made positive for solid regions and
        // negative for holes.
        mx += sense * loopIntegralDy(bounds[i], [](double x, double) { return 0.5 * x * x; });
        my += sense * loopIntegralDy(bounds[i], [](double x, double y) { return x * y; });
    }
    double solid = cut ? -1 : 1;
    b.body.volume += solid * area * (hi - lo);
    // Slab moment: height times the region's moment placed in the frame, plus area times ∫ h dh =
    // (hi² − lo²)/2 along n. A unit square at the origin with height 0..2 gives volume 2, moment u
    // + v + 2n, and centre (0.5, 0.5, 1).
    b.body.moment = b.body.moment + (solid * (hi - lo)) * (area * pf.o + mx * pf.u + my * pf.v) +
                    (solid * area * 0.5 * (hi * hi - lo * lo)) * pf.n;

    // Edges: each element at both ends, then a straight edge per vertex.
    std::vector<std::vector<int>> bottom(loops.size()), top(loops.size()), vertical(loops.size());
    for (size_t i = 0; i < loops.size(); ++i)
        for (const auto& e : loops[i]) {
            bottom[i].push_back(b.elementEdge(e, pf, lo, featureIndex));
            // Edge indices are stored in element order per loop, so bottom[i][k] and top[i][k]
            // belong to element k of loop i.
            top[i].push_back(b.elementEdge(e, pf, hi, featureIndex));
        }
    for (size_t i = 0; i < loops.size(); ++i)
        for (const auto& e : loops[i]) {
            if (e.kind == seElement2dS::kindE::circle) continue;
            seVec3 p = pf.at(e.x1, e.y1);
            // One vertical edge per element start. Circles get none, so vertical[i] can be shorter
            // than loops[i].
            vertical[i].push_back(b.straight(p + lo * pf.n, p + hi * pf.n, featureIndex));
        }

    // Caps: outward for a protrusion, into the removed space for a cutout.
    for (int end = 0; end < 2; ++end) {
        double h = end == 0 ? hi : lo;
        // End 0 is the top cap at hi. Its normal is +n for a protrusion and flips for a cutout and
        // for the bottom cap.
        seVec3 n = (end == 0) != cut ? pf.n : -1.0 * pf.n;
        seFrameS cap = seFrameS::of(pf.o + h * pf.n, n, pf.u);
        for (size_t i = 0; i < loops.size(); ++i) {
            // Hole loops get no cap of their own; they become inner loops of the outer loop that
            // contains them.
            if (hole[i]) continue;
            const std::vector<int>& edges = end == 0 ? top[i] : bottom[i];
            int target = b.joinTarget(cap, bounds[i], pf, h);
            // A cap lying against an existing opposite face becomes another loop of that face
            // instead of a new face.
            if (target >= 0) {
                seFaceS& f2 = b.body.faces[size_t(target)];
                f2.loops.push_back(mapBoundary(bounds[i], pf, h, f2.frame));
                f2.edges.insert(f2.edges.end(), edges.begin(), edges.end());
                continue;
            }
            seFaceS face;
            face.surface = seFaceS::surfaceE::plane;
            face.frame = cap;
            face.feature = featureIndex;
            face.loops.push_back(mapBoundary(bounds[i], pf, h, cap));
            face.edges = edges;
            for (size_t j = 0; j < loops.size(); ++j) {
                if (!hole[j] || !insideLoop(bounds[i], bounds[j][0].x1, bounds[j][0].y1)) continue;
                face.loops.push_back(mapBoundary(bounds[j], pf, h, cap));
                const std::vector<int>& holeEdges = end == 0 ? top[j] : bottom[j];
                face.edges.insert(face.edges.end(), holeEdges.begin(), holeEdges.end());
            }
            b.addFace(face);
        }
    }

    // Side faces.
    for (size_t i = 0; i < loops.size(); ++i) {
        // The area of a loop may have either sign, since chaining keeps the direction of its first
        // element.
        bool ccw = signedArea(loops[i]) > 0;
        // The right-hand side of a counter-clockwise outer loop is outside.
        bool rightIsOut = ccw != hole[i];
        // A cutout's material is the removed space, so outside and inside swap.
        if (cut) rightIsOut = !rightIsOut;
        size_t vi = 0;
        for (size_t k = 0; k < loops[i].size(); ++k) {
            const seElement2dS& e = loops[i][k];
            seFaceS face;
            face.feature = featureIndex;
            if (e.kind == seElement2dS::kindE::line) {
                seVec3 a = pf.at(e.x1, e.y1) + lo * pf.n, c = pf.at(e.x2, e.y2) + lo * pf.n;
                seVec3 dir = unit(c - a);
                seVec3 right = cross(dir, pf.n);
                face.surface = seFaceS::surfaceE::plane;
                // v = n × dir equals pf.n when n = right and −pf.n otherwise. vh is therefore ±(hi
                // − lo), and the rectangle spans (0, 0)–(len, vh) in the face frame.
                face.frame = seFrameS::of(a, rightIsOut ? right : -1.0 * right, dir);
                double len = length(c - a), vh = (hi - lo) * dot(face.frame.v, pf.n);
                std::vector<seBoundary2dS> rect(4);
                double xs[4] = {0, len, len, 0}, ys[4] = {0, 0, vh, vh};
                for (int q = 0; q < 4; ++q) {
                    rect[q].x1 = xs[q], rect[q].y1 = ys[q], rect[q].x2 = xs[(q + 1) % 4], rect[q].y2 = ys[(q + 1) % 4];
                }
                face.loops.push_back(rect);
            } else {
                face.surface = seFaceS::surfaceE::cylinder;
                face.frame = pf;
                face.frame.o = pf.at(e.cx, e.cy) + lo * pf.n;
                face.radius = e.r;
                double sweep = e.kind == seElement2dS::kindE::circle ? 2 * std::numbers::pi : e.sweep;
                double a0 = e.kind == seElement2dS::kindE::circle ? 0 : e.a0;
                face.p0min = std::min(a0, a0 + sweep), face.p0max = std::max(a0, a0 + sweep);
                face.p1min = 0, face.p1max = hi - lo;
                // Traversed counter-clockwise, the right-hand side is away
                // from the centre.
                bool rightIsRadialOut = sweep > 0;
                // inward is set when the side away from the centre is not the outside, so normalAt
                // points out of the material.
                face.inward = rightIsRadialOut != rightIsOut;
            }
            face.edges.push_back(bottom[i][k]);
            face.edges.push_back(top[i][k]);
            // vi counts only non-circle elements, so it indexes vertical[i]. The second edge wraps
            // round to the loop's first vertical edge.
            if (e.kind != seElement2dS::kindE::circle && !vertical[i].empty()) {
                face.edges.push_back(vertical[i][vi]);
                face.edges.push_back(vertical[i][(vi + 1) % vertical[i].size()]);
                ++vi;
            }
            b.addFace(face);
        }
    }
    f.status = seFeatureBuilt;
}

// --- revolutions ---------------------------------------------------------------

// A vector turned about the unit axis a by the angle t (right-hand rule).
seVec3 rotated(seVec3 v, seVec3 a, double t) {
    double c = std::cos(t), s = std::sin(t);
    // Rodrigues' rotation formula; a must be a unit vector.
    return c * v + s * cross(a, v) + (dot(a, v) * (1 - c)) * a;
}

seFrameS rotatedFrame(const seFrameS& f, seVec3 at, seVec3 a, double t) {
    seFrameS r;
    r.o = at + rotated(f.o - at, a, t);
    r.n = rotated(f.n, a, t);
    r.u = rotated(f.u, a, t);
    r.v = rotated(f.v, a, t);
    return r;
}

seVec3 boundaryEnd(const seBoundary2dS& b) {
    // Arcs carry only their start point, so the end is computed from a0 + sweep.
    if (!b.arc) return {b.x2, b.y2, 0};
    return {b.cx + b.r * std::cos(b.a0 + b.sweep), b.cy + b.r * std::sin(b.a0 + b.sweep), 0};
}

// Signed area of a boundary loop (counter-clockwise positive).
double boundaryArea(const std::vector<seBoundary2dS>& loop) {
    double a = 0;
    for (const auto& b : loop) {
        seVec3 e = boundaryEnd(b);
        a += 0.5 * (b.x1 * e.y - e.x * b.y1);
        // Same chord-plus-segment area as signedArea, on boundaries.
        if (b.arc) a += 0.5 * b.r * b.r * (b.sweep - std::sin(b.sweep));
    }
    return a;
}

// The loop integral of x^2 / 2 dy: the region's moment about the y axis
// (signed like the area).
double boundaryMoment(const std::vector<seBoundary2dS>& loop) {
    double m = 0;
    for (const auto& b : loop) {
        if (!b.arc) {
            double dx = b.x2 - b.x1, dy = b.y2 - b.y1;
            // With x = x1 + s·dx for s in 0..1, ∫ x²/2 dy = dy/2 · (x1² + x1·dx + dx²/3).
            m += 0.5 * dy * (b.x1 * b.x1 + b.x1 * dx + dx * dx / 3);
            continue;
        }
        // x = cx + r cos t, y = cy + r sin t, dy = r cos t dt.
        auto F = [&](double t) {
            double st = std::sin(t);
            // An antiderivative of (cx + r cos t)² cos t: the cx², the 2cx·r cos²t and the r²
            // cos³t terms, integrated.
            return b.cx * b.cx * st + 2 * b.cx * b.r * (t / 2 + std::sin(2 * t) / 4) + b.r * b.r * (st - st * st * st / 3);
        };
        m += 0.5 * b.r * (F(b.a0 + b.sweep) - F(b.a0));
    }
    return m;
}

// The lowest x a boundary loop reaches.
double lowestX(const std::vector<seBoundary2dS>& loop) {
    double lo = 1e300;
    for (const auto& b : loop) {
        if (!b.arc) {
            lo = std::min({lo, b.x1, b.x2});
            continue;
        }
        // Arcs are sampled at 65 angles, so the minimum between samples is approximate.
        for (int i = 0; i <= 64; ++i) lo = std::min(lo, b.cx + b.r * std::cos(b.a0 + b.sweep * i / 64));
    }
    return lo;
}

seBoundary2dS arcBoundary(double r, double a0, double sweep) {
    seBoundary2dS b;
    b.arc = true;
    b.r = r, b.a0 = a0, b.sweep = sweep;
    // The start point is computed as if the centre were the origin of the frame.
    b.x1 = r * std::cos(a0), b.y1 = r * std::sin(a0);
    return b;
}

seBoundary2dS lineBoundary(double x1, double y1, double x2, double y2) {
    seBoundary2dS b;
    b.x1 = x1, b.y1 = y1, b.x2 = x2, b.y2 = y2;
    return b;
}

void revolve(sePartModelS& part, seFeatureS& f, int featureIndex, builderC& b) {
    std::vector<std::vector<seElement2dS>> loops;
    seFrameS pf;
    const seProfileS* withAxis = nullptr;
    // The axis comes from the first listed profile that has one.
    for (int index : f.profiles)
        if (part.profiles[size_t(index)].hasAxis) {
            withAxis = &part.profiles[size_t(index)];
            break;
        }
    if (!featureLoops(part, f, loops, pf) || !withAxis) {
        f.status = seFeatureFailed;
        return;
    }
    seVec3 at = withAxis->frame.at(withAxis->axis.x1, withAxis->axis.y1);
    seVec3 a = withAxis->frame.at(withAxis->axis.x2, withAxis->axis.y2) - at;
    if (length(a) <= seCoincidence) {
        f.status = seFeatureFailed;
        return;
    }
    a = unit(a);

    // Angle 0 is the side of the axis the profile lies on. An arc's ends
    // may both lie on the axis (a half circle turned into a ball): its point
    // between them tells the side then.
    seVec3 u;
    for (const auto& loop : loops)
        for (const auto& e : loop) {
            std::vector<seVec3> points = {pf.at(e.x1, e.y1)};
            if (e.kind == seElement2dS::kindE::arc) points.push_back(pf.at(e.xm, e.ym));
            for (seVec3 p : points) {
                seVec3 d = p - at;
                seVec3 radial = d - dot(d, a) * a;
                // u is the direction from the axis to the first off-axis point found, so the
                // profile lies at angle 0.
                if (length(u) == 0 && length(radial) > seCoincidence) u = unit(radial);
            }
        }
    if (length(u) == 0) {
        f.status = seFeatureFailed;
        return;
    }
    // The frame of the plane through the axis: x the distance from the axis
    // (rho), y the height along it (h).
    seFrameS q = seFrameS::of(at, cross(u, a), u);
    seFrameS axisFrame = seFrameS::of(at, a, u);

    // Side 1 turns from 0 to angle; any other side turns from −angle to 0.
    double lo = f.side == 1 ? 0 : -f.angle, hi = f.side == 1 ? f.angle : 0;
    if (f.extent2 == 13) {
        // The second extent adds the other sense.
        if (f.side == 1) lo = -f.distance2;
        else hi = f.distance2;
    }
    bool full = hi - lo >= 2 * std::numbers::pi - 1e-12;
    // A full turn is normalised to 0..2pi, so its start and end coincide.
    if (full) lo = 0, hi = 2 * std::numbers::pi;
    if (!(hi - lo > 1e-12)) {
        f.status = seFeatureFailed;
        return;
    }

    std::vector<std::vector<seBoundary2dS>> bounds;
    for (auto& l : loops) {
        // In q, x is the signed distance from the axis along u.
        bounds.push_back(mapBoundary(boundaryOf(l), pf, 0, q));
        // A region across the axis turns into no solid.
        if (lowestX(bounds.back()) < -seCoincidence) {
            f.status = seFeatureFailed;
            return;
        }
    }
    bool cut = f.cutout();
    std::vector<bool> hole(loops.size(), false);
    for (size_t i = 0; i < loops.size(); ++i) {
        int around = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (i != j && insideLoop(bounds[j], bounds[i][0].x1, bounds[i][0].y1)) ++around;
        // Same nesting parity as in extrude, here in the plane through the axis.
        hole[i] = around % 2 == 1;
    }
    // In the plane through the axis x is the distance from the axis, y the
    // height along it: the volume is the angle times the integral of x, the
    // first moment adds the integrals of x y (along the axis) and of x^2
    // (turned with the angle about it).
    double moment = 0, axial = 0, radial = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        // By Pappus the volume is the angle times ∬ x dA. A square with x 1..2 and y 0..1 gives
        // 1.5, and a full turn gives 3pi, the annulus's π(4 − 1)·1.
        moment += (hole[i] ? -1 : 1) * std::fabs(boundaryMoment(bounds[i]));
        double sense = (boundaryArea(bounds[i]) > 0 ? 1 : -1) * (hole[i] ? -1 : 1);
        axial += sense * loopIntegralDy(bounds[i], [](double x, double y) { return 0.5 * x * x * y; });
        radial += sense * loopIntegralDy(bounds[i], [](double x, double) { return x * x * x / 3; });
    }
    double solid = cut ? -1 : 1;
    b.body.volume += solid * moment * (hi - lo);
    seVec3 w = cross(a, u);
    // The moment is the integral of (at + y·a + x(cos θ u + sin θ w))·x over the region and the
    // angle. The cos and sin integrals give the bracketed radial direction.
    b.body.moment = b.body.moment + (solid * moment * (hi - lo)) * at + (solid * axial * (hi - lo)) * a +
                    (solid * radial) * ((std::sin(hi) - std::sin(lo)) * u + (std::cos(lo) - std::cos(hi)) * w);

    auto onAxis = [](double rho) { return std::fabs(rho) <= seCoincidence; };
    seFrameS startFrame = rotatedFrame(pf, at, a, lo), endFrame = rotatedFrame(pf, at, a, hi);

    // Edges: the circle or arc of each off-axis loop vertex, then for a
    // partial turn the loop elements at both ends.
    std::vector<std::vector<int>> circles(loops.size()), startEdges(loops.size()), endEdges(loops.size());
    for (size_t i = 0; i < loops.size(); ++i)
        for (const auto& e : bounds[i]) {
            int edge = -1;
            // Each element start except on a full circle is a vertex, and turning it traces a
            // circle of radius x at height y.
            bool vertex = !(e.arc && std::fabs(e.sweep) >= 2 * std::numbers::pi - 1e-12);
            if (vertex && !onAxis(e.x1)) {
                seFrameS cf = axisFrame;
                cf.o = at + e.y1 * a;
                edge = b.circular(cf, e.x1, lo, hi - lo, featureIndex);
            }
            // −1 is pushed for vertices on the axis, so circles[i][k] stays aligned with element
            // k.
            circles[i].push_back(edge);
        }
    if (!full)
        for (size_t i = 0; i < loops.size(); ++i)
            for (size_t k = 0; k < loops[i].size(); ++k) {
                const seBoundary2dS& e = bounds[i][k];
                startEdges[i].push_back(b.elementEdge(loops[i][k], startFrame, 0, featureIndex));
                // An element lying on the axis does not move when turned, so its start and end
                // edges are the same and the index is reused.
                bool axial = !e.arc && onAxis(e.x1) && onAxis(e.x2);
                endEdges[i].push_back(axial ? startEdges[i].back() : b.elementEdge(loops[i][k], endFrame, 0, featureIndex));
            }

    // Adds a planar face, or joins it to a planar face of the body it lies on.
    auto planar = [&](seFaceS face) {
        // Only single-loop faces are tried for joining. Faces with holes are always added new.
        if (face.loops.size() == 1) {
            // Passing the face's own frame with height 0 maps the loop onto itself before
            // joinTarget maps it into each candidate.
            int target = b.joinTarget(face.frame, face.loops[0], face.frame, 0);
            if (target >= 0) {
                seFaceS& f2 = b.body.faces[size_t(target)];
                f2.loops.push_back(mapBoundary(face.loops[0], face.frame, 0, f2.frame));
                f2.edges.insert(f2.edges.end(), face.edges.begin(), face.edges.end());
                return;
            }
        }
        b.addFace(std::move(face));
    };

    // The turned faces, one per loop element off the axis.
    for (size_t i = 0; i < loops.size(); ++i) {
        bool ccw = boundaryArea(bounds[i]) > 0;
        bool rightIsOut = ccw != hole[i];
        if (cut) rightIsOut = !rightIsOut;
        size_t n = bounds[i].size();
        for (size_t k = 0; k < n; ++k) {
            const seBoundary2dS& e = bounds[i][k];
            seFaceS face;
            face.feature = featureIndex;
            face.frame = axisFrame;
            face.p0min = lo, face.p0max = hi;
            for (int edge : {circles[i][k], circles[i][(k + 1) % n]})
                if (edge >= 0 && std::find(face.edges.begin(), face.edges.end(), edge) == face.edges.end()) face.edges.push_back(edge);
            if (!full) {
                face.edges.push_back(startEdges[i][k]);
                if (endEdges[i][k] != startEdges[i][k]) face.edges.push_back(endEdges[i][k]);
            }
            if (e.arc) {
                // Traversed counter-clockwise, the right-hand side is away
                // from the arc's centre.
                face.inward = (e.sweep > 0) != rightIsOut;
                face.frame.o = at + e.cy * a;
                face.radius = e.r;
                // An arc centred on the axis turns into a sphere. Otherwise it gives a torus whose
                // tube centre lies e.cx from the axis.
                face.ring = onAxis(e.cx) ? 0 : e.cx;
                face.surface = onAxis(e.cx) ? seFaceS::surfaceE::sphere : seFaceS::surfaceE::torus;
                face.p1min = std::min(e.a0, e.a0 + e.sweep), face.p1max = std::max(e.a0, e.a0 + e.sweep);
                b.addFace(face);
                continue;
            }
            double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
            if (onAxis(e.x1) && onAxis(e.x2)) continue;
            // The normal out of the material in the plane through the axis.
            double nx = rightIsOut ? dy : -dy, ny = rightIsOut ? -dx : dx;
            if (std::fabs(dy) <= seCoincidence) {
                // Perpendicular to the axis: a disc or an annulus (a sector of
                // one for a partial turn).
                double sense = ny > 0 ? 1 : -1;
                face.surface = seFaceS::surfaceE::plane;
                face.frame = seFrameS::of(at + e.y1 * a, sense * a, u);
                double outer = std::max(e.x1, e.x2), inner = std::min(e.x1, e.x2);
                // When the face normal is −a, the frame's v is −w and angles run the other way, so
                // both the start and the sweep are negated.
                double s0 = sense * lo, sw = sense * (hi - lo);
                if (full) {
                    face.loops.push_back({arcBoundary(outer, 0, 2 * std::numbers::pi)});
                    if (!onAxis(inner)) face.loops.push_back({arcBoundary(inner, 0, 2 * std::numbers::pi)});
                } else {
                    // The sector runs along the outer arc, radially in at the end angle, back
                    // along the inner arc, and radially out at the start angle.
                    std::vector<seBoundary2dS> sector = {arcBoundary(outer, s0, sw)};
                    double c1 = std::cos(s0 + sw), s1 = std::sin(s0 + sw), c0 = std::cos(s0), sn0 = std::sin(s0);
                    sector.push_back(lineBoundary(outer * c1, outer * s1, inner * c1, inner * s1));
                    if (!onAxis(inner)) sector.push_back(arcBoundary(inner, s0 + sw, -sw));
                    sector.push_back(lineBoundary(inner * c0, inner * sn0, outer * c0, outer * sn0));
                    face.loops.push_back(sector);
                }
                planar(face);
                continue;
            }
            // nx is the radial part of the outward normal; a negative value means the material's
            // outside faces the axis.
            face.inward = nx < 0;
            if (std::fabs(dx) <= seCoincidence) {
                face.surface = seFaceS::surfaceE::cylinder;
                face.radius = e.x1;
            } else {
                face.surface = seFaceS::surfaceE::cone;
                face.slope = dx / dy;
                // The generating line is rho = radius + slope·h. For (1, 0)→(2, 1), slope is 1 and
                // radius is 1.
                face.radius = e.x1 - face.slope * e.y1;
            }
            face.p1min = std::min(e.y1, e.y2), face.p1max = std::max(e.y1, e.y2);
            b.addFace(face);
        }
    }

    // A partial turn ends in the profile turned to the end, then to the
    // start, each with its holes.
    if (full) {
        f.status = seFeatureBuilt;
        return;
    }
    for (int end = 0; end < 2; ++end) {
        const seFrameS& pfEnd = end == 0 ? endFrame : startFrame;
        seFrameS qEnd = rotatedFrame(q, at, a, end == 0 ? hi : lo);
        // The direction of turning at the end angle, a × u turned. The end cap faces it for a
        // protrusion, and each flip of end or cutout reverses it.
        seVec3 tangent = cross(a, rotated(u, a, end == 0 ? hi : lo));
        seVec3 n = (end == 0) != cut ? tangent : -1.0 * tangent;
        seFrameS frame = seFrameS::of(pfEnd.o, n, pfEnd.u);
        const auto& edges = end == 0 ? endEdges : startEdges;
        for (size_t i = 0; i < loops.size(); ++i) {
            if (hole[i]) continue;
            seFaceS face;
            face.surface = seFaceS::surfaceE::plane;
            face.frame = frame;
            face.feature = featureIndex;
            face.loops.push_back(mapBoundary(bounds[i], qEnd, 0, frame));
            face.edges = edges[i];
            for (size_t j = 0; j < loops.size(); ++j) {
                if (!hole[j] || !insideLoop(bounds[i], bounds[j][0].x1, bounds[j][0].y1)) continue;
                face.loops.push_back(mapBoundary(bounds[j], qEnd, 0, frame));
                face.edges.insert(face.edges.end(), edges[j].begin(), edges[j].end());
            }
            planar(face);
        }
    }
    f.status = seFeatureBuilt;
}

}  // namespace

// A hole: at each hole point of its profile a cutout turned about the
// plane's normal through the point (side 2), from an outline in the plane
// through that normal: (distance from the axis, depth below the plane).
static void hole(sePartModelS& part, seFeatureS& f, int featureIndex, builderC& b) {
    // Fails without a profile or with a hole-data index out of range.
    if (f.profiles.empty() || f.holeData < 0 || size_t(f.holeData) >= part.holeData.size()) {
        f.status = seFeatureFailed;
        return;
    }
    const seProfileS& points = part.profiles[size_t(f.profiles[0])];
    const seHoleDataS& data = part.holeData[size_t(f.holeData)];
    // The diameter: 23 once put, else the one the hole data was made with.
    double radius = 0.5 * data.number(23, data.diameter), depth = f.distance;
    bool built = !points.holePoints.empty() && radius > 0 && depth > 0;
    // Outline points are (distance from axis, depth), starting on the axis at the opening.
    std::vector<std::pair<double, double>> outline = {{0, 0}};
    double boreRadius = 0.5 * data.number(11), boreDepth = data.number(12);
    double sinkRadius = 0.5 * data.number(13), sinkAngle = data.number(14);
    if (data.type == 34 && boreDepth > 0 && boreRadius > radius) {
        // A counterbore: a wider cylinder with a planar floor.
        if (!(depth > boreDepth)) built = false;
        outline.push_back({boreRadius, 0});
        outline.push_back({boreRadius, boreDepth});
        outline.push_back({radius, boreDepth});
    } else if (data.type == 35 && sinkRadius > radius && sinkAngle > 0 && sinkAngle < 180) {
        // A countersink: a cone from the outer diameter at the opening down
        // to the hole's diameter.
        double sinkDepth = (sinkRadius - radius) / std::tan(sinkAngle * std::numbers::pi / 360);
        if (!(depth > sinkDepth)) built = false;
        outline.push_back({sinkRadius, 0});
        outline.push_back({radius, sinkDepth});
    } else {
        outline.push_back({radius, 0});
    }
    outline.push_back({radius, depth});
    double tip = 0;
    if (data.namedValue(L"VBottomDimType") == L"146") {
        double bottomAngle = std::wcstod(data.namedValue(L"BottomAngle").c_str(), nullptr);
        // The tip length is radius / tan(half the bottom angle); a 90° bottom gives a tip as long
        // as the radius.
        if (bottomAngle > 0 && bottomAngle < 180) tip = radius / std::tan(bottomAngle * std::numbers::pi / 360);
    }
    outline.push_back({0, depth + tip});
    if (!built) {
        f.status = seFeatureFailed;
        return;
    }
    for (const auto& hp : points.holePoints) {
        // The profile's U is the radial direction, its V the plane's normal.
        sePartModelS turned;
        seProfileS p;
        p.frame = seFrameS::of(points.frame.at(hp.first, hp.second), cross(points.frame.u, points.frame.n), points.frame.u);
        for (size_t i = 0; i < outline.size(); ++i) {
            seElement2dS e;
            e.x1 = outline[i].first, e.y1 = outline[i].second;
            // The last point wraps back to (0, 0), closing the outline with a segment on the axis.
            e.x2 = outline[(i + 1) % outline.size()].first, e.y2 = outline[(i + 1) % outline.size()].second;
            p.elements.push_back(e);
        }
        p.hasAxis = true;
        p.axis.x1 = 0, p.axis.y1 = 0, p.axis.x2 = 0, p.axis.y2 = depth + tip;
        turned.profiles.push_back(p);
        seFeatureS c;
        c.kind = seFeatureS::kindE::revolvedCutout;
        c.profiles = {0};
        // Side 1 with angle 2pi makes revolve turn a full circle, and 44 is not the extent2 value
        // that revolve reads as adding the other sense.
        c.extent = 13, c.side = 1, c.angle = 2 * std::numbers::pi, c.extent2 = 44;
        // Each turned cutout is built into the same body under the hole's own feature index.
        revolve(turned, c, featureIndex, b);
        if (c.status != seFeatureBuilt) built = false;
    }
    f.status = built ? seFeatureBuilt : seFeatureFailed;
}

// A zero volume gives the origin instead of dividing by zero.
seVec3 seBodyS::centre() const { return volume != 0 ? (1.0 / volume) * moment : seVec3{}; }

// A pattern: its sources built again, each profile carried by the motion
// of every copy of the pattern profile; the copies join the body like the
// originals.
static void patternCopies(sePartModelS& part, seFeatureS& f, int featureIndex, builderC& b) {
    if (f.patternProfile < 0 || size_t(f.patternProfile) >= part.profiles.size()) {
        f.status = seFeatureFailed;
        return;
    }
    const seProfileS& pattern = part.profiles[size_t(f.patternProfile)];
    const seFrameS& pf = pattern.frame;
    int copyNumber = -1;
    for (const auto& m : pattern.pattern.copies()) {
        ++copyNumber;
        // Rectangular copies shift in the pattern profile's plane. Circular copies turn about pf.n
        // through the pattern centre instead.
        seVec3 shift = m.du * pf.u + m.dv * pf.v;
        seVec3 centre = pf.at(pattern.pattern.cx, pattern.pattern.cy);
        auto moved = [&](seFrameS fr) {
            if (m.turn == 0) {
                fr.o = fr.o + shift;
                return fr;
            }
            fr.o = centre + rotated(fr.o - centre, pf.n, m.turn);
            fr.n = rotated(fr.n, pf.n, m.turn);
            fr.u = rotated(fr.u, pf.n, m.turn);
            fr.v = rotated(fr.v, pf.n, m.turn);
            return fr;
        };
        for (int source : f.patternSources) {
            // Only earlier features can be copied. Out-of-range sources and swept or pattern
            // features are skipped.
            if (source < 0 || source >= featureIndex) continue;
            const seFeatureS& original = part.features[size_t(source)];
            if (original.kind == seFeatureS::kindE::sweptProtrusion || original.kind == seFeatureS::kindE::sweptCutout ||
                original.kind == seFeatureS::kindE::pattern)
                continue;
            sePartModelS copy;
            // hole() reads hole data through the feature's index, so the temporary model needs the
            // same list.
            copy.holeData = part.holeData;
            seFeatureS g = original;
            g.profiles.clear();
            for (int index : original.profiles) {
                seProfileS p = part.profiles[size_t(index)];
                p.frame = moved(p.frame);
                copy.profiles.push_back(p);
                g.profiles.push_back(int(copy.profiles.size() - 1));
            }
            // Indices recorded before building, so only the edges and faces this copy adds are
            // tagged with it.
            size_t firstEdge = b.body.edges.size(), firstFace = b.body.faces.size();
            if (g.kind == seFeatureS::kindE::hole) hole(copy, g, featureIndex, b);
            else if (g.revolved()) revolve(copy, g, featureIndex, b);
            else extrude(copy, g, featureIndex, b);
            for (size_t e = firstEdge; e < b.body.edges.size(); ++e)
                b.body.edges[e].patternCopy = copyNumber, b.body.edges[e].patternSource = source;
            for (size_t f = firstFace; f < b.body.faces.size(); ++f)
                b.body.faces[f].patternCopy = copyNumber, b.body.faces[f].patternSource = source;
        }
    }
    f.status = seFeatureBuilt;
}

seBodyS sePartModelS::build() {
    seBodyS body;
    // Ids restart at 1 on each build.
    long nextId = 1;
    builderC b{body, nextId};
    for (size_t i = 0; i < features.size(); ++i) {
        seFeatureS& f = features[i];
        // Swept features are marked built without adding any geometry.
        if (f.kind == seFeatureS::kindE::sweptProtrusion || f.kind == seFeatureS::kindE::sweptCutout) f.status = seFeatureBuilt;
        else if (f.kind == seFeatureS::kindE::pattern) {
            // A deleted pattern adds nothing and keeps its previous status.
            if (!f.deleted) patternCopies(*this, f, int(i), b);
        } else if (f.kind == seFeatureS::kindE::hole) hole(*this, f, int(i), b);
        else if (f.revolved()) revolve(*this, f, int(i), b);
        else extrude(*this, f, int(i), b);
        // A nonzero forcedStatus overrides whatever the builder set.
        if (f.forcedStatus) f.status = f.forcedStatus;
    }
    return body;
}

}  // namespace sestandin
