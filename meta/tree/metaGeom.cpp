#include "metaGeom.h"

#include <cmath>

void applyMatrix3x3(const double m[9], const double p[2], double out[2]) {
    double x = p[0], y = p[1];
    for (int c = 0; c < 2; ++c) out[c] = x * m[c] + y * m[3 + c] + m[6 + c];
}

void applyMatrix4x4(const double m[16], const double p[3], double out[3]) {
    double x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

void applyMatrix4x4ToDirection(const double m[16], const double d[3], double out[3]) {
    double x = d[0], y = d[1], z = d[2];
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c];
}

bool featureAxisS::classify(const double matrix[16]) {
    double d[3];
    geomSubtract3d(endPoint, startPoint, d);
    // hypot and the division (rather than a product with 1 / length) keep
    // very long and very short axes from overflowing into a false class.
    double length = std::hypot(d[0], d[1], d[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    double cosine = std::fabs(d[0] / length * matrix[8] + d[1] / length * matrix[9] + d[2] / length * matrix[10]);
    if (cosine < 1e-8) {
        alignment = kPerpendicular;
        return true;
    }
    if (cosine > 0.99999999 && std::isfinite(cosine)) {
        alignment = kParallel;
        return true;
    }
    return false;
}

double angleBetween2d(const double from[2], const double to[2]) {
    double dot = from[0] * to[0] + from[1] * to[1];
    double cross = from[0] * to[1] - from[1] * to[0];
    double angle = std::atan2(cross, dot) * 180.0 / 3.141592653589793;
    if (angle < 0.0) angle += 360.0;
    // A tiny negative angle rounds up to 360 when it is lifted; it is 0.
    if (angle >= 360.0) angle = 0.0;
    return angle;
}
