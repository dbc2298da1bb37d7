// Arithmetic on 3D points and directions (vectorC3d<double>): sums,
// differences, multiples, dot and cross products, length and direction.
// The builders and the placement strategies share them.
#pragma once

#include <cmath>

#include "mzComNativeType.h"

namespace metaVector3d {

typedef vectorC3d<double> vec3T;

inline vec3T plus(const vec3T& a, const vec3T& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3T minus(const vec3T& a, const vec3T& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3T times(double s, const vec3T& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(const vec3T& a, const vec3T& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3T cross(const vec3T& a, const vec3T& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const vec3T& a) { return std::sqrt(dot(a, a)); }

// The direction of a as a unit vector; the zero vector when a has no
// direction (zero length, or a length that is not a finite number).
inline vec3T normalised(const vec3T& a) {
    double l = length(a);
    if (!std::isfinite(l) || l == 0) return {0, 0, 0};
    return times(1 / l, a);
}

}  // namespace metaVector3d
