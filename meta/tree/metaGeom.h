// Geometry values and the small functions on them.
//
// Points, vectors and matrices are plain arrays of doubles: 2 or 3 for a
// point or vector, 4 for four coordinates in a row (a 2D box as two points),
// 9 for a 3x3 matrix and 16 for a 4x4 matrix, both row-major (element
// cols * r + c in row r, column c).
//
// One convention for every matrix of the model: points are row vectors
// multiplied from the left,
//   p'[c] = x*m[c] + y*m[4+c] + z*m[8+c] + m[12+c]     (3D, c = 0, 1, 2)
//   p'[c] = x*m[c] + y*m[3+c] + m[6+c]                 (2D, c = 0, 1)
// so the translation sits in elements 12 to 14 (6 and 7 in 2D). The fourth
// column only yields a fourth result, which is dropped: there is no
// division by it. A direction is transformed with the translation taken as
// 0 and is not normalised afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <std::size_t N>
concept metaGeomSizeC = N == 2 || N == 3 || N == 4 || N == 9 || N == 16;

template <std::size_t N>
    requires metaGeomSizeC<N>
void geomFill(double (&value)[N], double v) {
    for (double& e : value) e = v;
}

template <std::size_t N>
    requires metaGeomSizeC<N>
void geomZero(double (&value)[N]) {
    geomFill(value, 0.0);
}

inline void geomMake(double (&out)[2], double a, double b) {
    out[0] = a;
    out[1] = b;
}

inline void geomMake(double (&out)[4], double a, double b, double c, double d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

inline void geomCopy(double (&out)[3], const double (&in)[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
}

// a when a > b, else b.
inline double geomMax(double a, double b) { return a > b ? a : b; }
// b when b < a, else a.
inline double geomMin(double a, double b) { return b < a ? b : a; }

// Exchanges two 8-byte values.
template <class T>
    requires(sizeof(T) == 8 && std::is_trivially_copyable_v<T>)
void geomSwap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

inline void geomAdd2d(const double a[2], const double b[2], double out[2]) {
    double x = a[0] + b[0], y = a[1] + b[1];
    out[0] = x;
    out[1] = y;
}

inline void geomSubtract2d(const double a[2], const double b[2], double out[2]) {
    double x = a[0] - b[0], y = a[1] - b[1];
    out[0] = x;
    out[1] = y;
}

inline void geomScale2d(const double a[2], double factor, double out[2]) {
    out[0] = a[0] * factor;
    out[1] = a[1] * factor;
}

inline void geomScale2d(double v[2], double factor) { geomScale2d(v, factor, v); }

inline void geomSubtract3d(const double a[3], const double b[3], double out[3]) {
    double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The 2D point p transformed by the 3x3 matrix m; out may be p.
void applyMatrix3x3(const double m[9], const double p[2], double out[2]);
// The 3D point p transformed by the 4x4 matrix m; out may be p.
void applyMatrix4x4(const double m[16], const double p[3], double out[3]);
// The direction d transformed by the 4x4 matrix m without its translation,
// not normalised; out may be d.
void applyMatrix4x4ToDirection(const double m[16], const double d[3], double out[3]);

// One axis of a feature: start and end point, the alignment class (1
// parallel to the reference direction, 2 perpendicular to it, the
// producer's value otherwise), the DOCNR of the document that holds the
// feature (set by the collecting document; -1 in a default record) and the
// diameter of the cylinder around the axis.
struct featureAxisS {
    double startPoint[3] = {0.0, 0.0, 0.0};
    double endPoint[3] = {0.0, 0.0, 0.0};
    int32_t alignment = 0;
    int32_t documentNumber = -1;
    double diameter = 0.0;

    // The record of a feature's axis: alignment 0, the rest as given.
    static featureAxisS make(const double start[3], const double end[3], double diameter, int32_t documentNumber) {
        featureAxisS axis;
        for (int i = 0; i < 3; ++i) {
            axis.startPoint[i] = start[i];
            axis.endPoint[i] = end[i];
        }
        axis.documentNumber = documentNumber;
        axis.diameter = diameter;
        return axis;
    }

    static constexpr int32_t kParallel = 1;
    static constexpr int32_t kPerpendicular = 2;

    // Classifies the axis against the Z axis of a placement matrix (its
    // third row, elements 8 to 10, taken as a unit vector): perpendicular
    // when the absolute cosine is below 1e-8, parallel when it is above
    // 0.99999999 (both strict). True when it set the alignment class; false,
    // the class untouched, for an axis in between, of zero length or with
    // no finite direction.
    bool classify(const double matrix[16]);
};

// The counter-clockwise angle from one 2D direction to another, in degrees,
// in [0, 360).
double angleBetween2d(const double from[2], const double to[2]);

// The second coordinate of a 2D vector.
inline double vector2dY(const double v[2]) { return v[1]; }
