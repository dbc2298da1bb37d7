// The in-memory values of the 2D shapes: points, point lists and the 3x3
// and 2x2 matrices, with the few functions on them.
//
// Matrices are row-major and act on row vectors, as every matrix of the
// model (metaGeom.h): a 2D point (x, y) becomes
//   (x*m0 + y*m3 + m6, x*m1 + y*m4 + m7)
// so a translation sits in m6 and m7; the third column would only give a
// third component, which is not used (there is no division by it).
#pragma once

#include <cstdint>

#include "blockArray.h"

struct point2dS {
    double x = 0.0;
    double y = 0.0;

    // Whether p3 lies on the circle through this point, p1 and p2 within
    // tolerance (its distance from the centre differs from that of p1 by at
    // most the tolerance). False when this point, p1 and p2 run along one
    // line in one direction, have no common circle, or two of them coincide.
    bool fitsCircle(const point2dS& p1, const point2dS& p2, const point2dS& p3, double tolerance) const;
};

struct point3dS {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Lists handed to an operation are filled by it and freed by their owner.
typedef blockArrayT<point2dS, 8> point2dListT;
typedef blockArrayT<point3dS, 8> point3dListT;

struct matrix3x3S {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static matrix3x3S identity() { return matrix3x3S(); }
    // The identity with m6 = dx, m7 = dy.
    static matrix3x3S translation(double dx, double dy);
    // The counter-clockwise rotation about the origin by the angle in radians.
    static matrix3x3S rotation(double radians);

    // The point mapped by the row-vector rule.
    point2dS apply(const point2dS& p) const;
    // The determinant of the linear 2x2 block (m0 m1 / m3 m4): negative for
    // a matrix that mirrors.
    double linearDeterminant() const { return m[0] * m[4] - m[1] * m[3]; }
};

// result[i] = x*m[i] + y*m[i + 2].
struct matrix2x2S {
    double m[4] = {0, 0, 0, 0};

    point2dS apply(const point2dS& p) const;
};

matrix2x2S matrix2x2Zero();
matrix2x2S matrix2x2Identity();
// The counter-clockwise rotation by the angle in degrees: (cos, sin, -sin, cos).
matrix2x2S matrix2x2Rotation(double degrees);

// The bounding box of a point list: per-coordinate minimum and maximum,
// starting from min (1e10, 1e10) and max (-1e10, -1e10). 1 when the list
// has a point, else 0 (min and max then keep those start values).
int pointListBoundingBox(const point2dListT& points, point2dS& min, point2dS& max);

// The centre of the circle through p0, p1 and p2 (the crossing of the
// perpendicular bisectors of p0-p1 and p1-p2). False, the centre untouched,
// when the bisectors are parallel within 1e-16 (the points on one line, or
// two of them equal).
bool circumCentre2d(const point2dS& p0, const point2dS& p1, const point2dS& p2, point2dS& centre);

double pointDistance2d(const point2dS& a, const point2dS& b);
