/*
 * Collects two flags over the geometry a call would make: any number that is not finite clears
 * finite_, and any coordinate farther than seSizeBoxHalf from the origin sets outside_. Points
 * count coordinate by coordinate. Arcs count their two ends and each per-axis extreme their sweep
 * reaches. A body is walked through its vertices, edges and faces, and then its volume and moment.
 * checkGeometry turns the flags into a refusal. The argument helpers convert a call's numbers and
 * refuse one that is not finite, before any geometry is made from it.
 */
#include "seSizeBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sePart.h"

namespace sestandin {

void seExtentC::number(double v) {
    // Both flags only ever move one way, so a single seExtentC accumulates over every part of a
    // call and cannot be reset.
    if (!std::isfinite(v)) finite_ = false;
}

void seExtentC::coordinate(double v) {
    number(v);
    // Written as a negated <= so that NaN, for which every comparison is false, also marks the
    // extent as outside.
    if (!(std::fabs(v) <= seSizeBoxHalf)) outside_ = true;
}

void seExtentC::numbers(seVec3 v) {
    number(v.x);
    number(v.y);
    number(v.z);
}

void seExtentC::point(seVec3 p) {
    coordinate(p.x);
    coordinate(p.y);
    coordinate(p.z);
}

void seExtentC::arc(seVec3 centre, double r, seVec3 u, seVec3 v, double a0, double sweep) {
    // The centre is no point of the arc: a flat arc's may lie far off.
    for (double d : {r, a0, sweep}) number(d);
    for (const seVec3& d : {centre, u, v}) numbers(d);
    // Once any input is not finite, inside() is already false, so there is no point in computing
    // trigonometry on it.
    if (!finite_) return;
    // A negative radius stands the arc half a turn on.
    if (r < 0) r = -r, a0 += std::numbers::pi;
    auto at = [&](double t) { return centre + (r * std::cos(t)) * u + (r * std::sin(t)) * v; };
    point(at(a0));
    point(at(a0 + sweep));
    // Along each axis the arc is centre + R cos(t - phase): its extremes
    // stand at the phase and half a turn on, where the sweep reaches them.
    const double turn = 2 * std::numbers::pi;
    bool full = std::fabs(sweep) >= turn - 1e-12;
    double lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
    const double cs[3] = {centre.x, centre.y, centre.z}, us[3] = {u.x, u.y, u.z}, vs[3] = {v.x, v.y, v.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The axis coordinate is centre + r(u cos t + v sin t), so its amplitude is r·hypot(u, v)
        // and its phase is atan2(v, u). For u = (1,0,0), v = (0,1,0) on x: amplitude r, phase 0,
        // so the maximum is at t = 0 and the minimum at pi.
        double amplitude = r * std::hypot(us[axis], vs[axis]);
        if (amplitude == 0) continue;
        double phase = std::atan2(vs[axis], us[axis]);
        for (int side = 0; side < 2; ++side) {
            double t = phase + side * std::numbers::pi;
            // t + turn·ceil((lo − t)/turn) is the first angle at or after lo that equals t modulo
            // a turn. Example: t = 0, lo = pi/2, hi = 5pi/2 gives 2pi ≤ 5pi/2, so this extreme is
            // reached.
            bool reached = full || t + turn * std::ceil((lo - t) / turn) <= hi;
            if (reached) coordinate(cs[axis] + (side == 0 ? amplitude : -amplitude));
        }
    }
}

void seExtentC::frame(const seFrameS& f) {
    point(f.o);
    // A frame's directions are only checked for finiteness. Unit vectors never reach the box edge,
    // so only the origin is bounded.
    for (const seVec3& d : {f.n, f.u, f.v}) numbers(d);
}

void seExtentC::element(const seFrameS& f, const seElement2dS& e) {
    // Every field is checked whatever the kind, so a field the kind does not use still marks the
    // extent not finite.
    for (double d : {e.x1, e.y1, e.x2, e.y2, e.xm, e.ym, e.cx, e.cy, e.r, e.a0, e.sweep}) number(d);
    if (e.kind == seElement2dS::kindE::line) {
        point(f.at(e.x1, e.y1));
        point(f.at(e.x2, e.y2));
    } else {
        // Every kind other than line goes through arc, using the element's own a0 and sweep.
        arc(f.at(e.cx, e.cy), e.r, f.u, f.v, e.a0, e.sweep);
    }
}

void seExtentC::body(const seBodyS& b) {
    for (const seVertexS& v : b.vertices) point(v.p);
    for (const seEdgeS& e : b.edges) {
        if (e.kind == seEdgeS::kindE::straight) {
            point(e.p0);
            point(e.p1);
        } else {
            arc(e.frame.o, e.r, e.frame.u, e.frame.v, e.a0, e.sweep);
        }
    }
    for (const seFaceS& face : b.faces) {
        // A face's frame only places it: its extent is that of its bounds.
        const seFrameS& f = face.frame;
        for (const seVec3& d : {f.o, f.n, f.u, f.v}) numbers(d);
        // All seven face numbers are checked for every surface kind, even those the switch below
        // does not read.
        for (double d : {face.radius, face.slope, face.ring, face.p0min, face.p0max, face.p1min, face.p1max}) number(d);
        switch (face.surface) {
            case seFaceS::surfaceE::plane:
                for (const auto& loop : face.loops)
                    for (const seBoundary2dS& s : loop) {
                        if (s.arc) {
                            arc(f.at(s.cx, s.cy), s.r, f.u, f.v, s.a0, s.sweep);
                        } else {
                            point(f.at(s.x1, s.y1));
                            point(f.at(s.x2, s.y2));
                        }
                    }
                break;
            case seFaceS::surfaceE::cylinder:
            case seFaceS::surfaceE::cone:
                // The circles at both ends of its height.
                for (double h : {face.p1min, face.p1max})
                    arc(f.o + h * f.n, face.radius + face.slope * h, f.u, f.v, face.p0min, face.p0max - face.p0min);
                break;
            default: {
                // A sphere or torus stays within its ring plus its radius
                // across the axis and its radius along it.
                auto reach = [&](double u, double v, double n) {
                    // Example: n along z, ring 3 and radius 1 give a half-extent of 4 on x and y
                    // and 1 on z about the frame origin.
                    return (face.ring + face.radius) * std::hypot(u, v) + face.radius * std::fabs(n);
                };
                seVec3 half{reach(f.u.x, f.v.x, f.n.x), reach(f.u.y, f.v.y, f.n.y), reach(f.u.z, f.v.z, f.n.z)};
                point(f.o + half);
                point(f.o - half);
            }
        }
    }
    // Volume and moment take no place in space; they are only checked for finiteness.
    number(b.volume);
    for (double d : {b.moment.x, b.moment.y, b.moment.z}) number(d);
}

HRESULT checkGeometry(seCallC& c, const seExtentC& extent, bool partGeometry) {
    // The finiteness test comes first and applies to every kind of geometry. The box test applies
    // only when partGeometry is set.
    if (!extent.finite()) return c.refuse(E_INVALIDARG, L"the geometry it makes holds a number that is not finite");
    if (partGeometry && !extent.inside())
        return c.refuse(E_INVALIDARG, L"the geometry lies outside the size box (500 m from the origin on each axis)");
    return S_OK;
}

HRESULT refuseNotFiniteArg(seCallC& c, size_t i) {
    // Indices are zero-based here but counted from 1 in the message, so index 0 is reported as
    // argument 1.
    return c.refuse(E_INVALIDARG, L"argument " + std::to_wstring(i + 1) + L" is not a finite number");
}

HRESULT geometryArgs(seCallC& c, std::initializer_list<std::pair<size_t, double*>> args, HRESULT mismatch) {
    for (const auto& [i, out] : args) {
        // Arguments are taken in list order, and the first failure returns. Outputs for earlier
        // pairs may already have been written by then.
        if (i >= c.count() || FAILED(variantToDouble(*c.args[i], *out))) return mismatch;
        if (!std::isfinite(*out)) return refuseNotFiniteArg(c, i);
    }
    return S_OK;
}

HRESULT geometryValue(seCallC& c, double& out) {
    if (!c.value) return DISP_E_PARAMNOTFOUND;
    if (HRESULT hr = variantToDouble(*c.value, out); FAILED(hr)) return hr;
    return std::isfinite(out) ? S_OK : c.refuse(E_INVALIDARG, L"the value put is not a finite number");
}

HRESULT geometryArray(seCallC& c, size_t i, std::vector<double>& out, HRESULT bad) {
    bool notFinite = false;
    // When reading fails, the flag readArrayArgument set decides between the finiteness refusal
    // and the caller's bad code.
    if (readArrayArgument(c, i, out, &notFinite)) return S_OK;
    return notFinite ? refuseNotFiniteArg(c, i) : bad;
}

}  // namespace sestandin
