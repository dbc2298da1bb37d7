/*
 * Turns a location's TYPE and its list of doubles into a 4x4 placement matrix, reads translations
 * and Euler angles back out of it, and writes scaled or transformed placements into the values
 * that already exist. getMatrix is the hub: rotationFromAngles or axisRows builds the rotation
 * part, getValue supplies every number, and both the angle readers and transform start from its
 * result. Nothing is cached, so each reader goes back to the tree through getValue.
 */
#include "m3dParamLocation.h"

#include <cmath>

#include "m3dMatrix.h"
#include "m3dParamDocument.h"
#include "metaKeys.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

double radians(double degrees) { return degrees * 3.141592653589793 / 180; }

// a * b in the usual order: a is applied first (row vectors).
void product(const double a[16], const double b[16], double out[16]) { multMatrix4x4(b, a, out); }

// The unsigned cast turns negative types into large values, so only 0, 1 and 2 count as carrying a
// position; -1 wraps past 2 and is rejected.
bool isPositionType(int type) { return unsigned(type) <= 2u; }

// Rows u, a x u and a of an axis a as stored; an axis of exactly (0, 0, 0)
// keeps the identity rotation.
void axisRows(const double a[3], double out[16]) {
    // Only the upper-left 3x3 block is written, so the caller must pass a matrix that is identity
    // elsewhere, as getMatrix does; the early return for the zero axis leaves that identity
    // untouched.
    if (a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) return;
    double u[3];
    m3dParamLocationC::perpendicularAxis(a, u);
    // v = a x u, so u, v and a are mutually perpendicular; u has unit length but v and a keep the
    // length of a, e.g. a = (0, 0, 2) gives u = (0, -1, 0) and v = (2, 0, 0).
    const double v[3] = {a[1] * u[2] - a[2] * u[1], a[2] * u[0] - a[0] * u[2], a[0] * u[1] - a[1] * u[0]};
    for (int c = 0; c < 3; ++c) {
        out[c] = u[c];
        out[4 + c] = v[c];
        out[8 + c] = a[c];
    }
}

// Moves the -180 ... 180 output of the angle readers into 0 ... 360: -90 becomes 270, and 180
// stays 180.
double normalised(double degrees) { return degrees < 0 ? degrees + 360 : degrees; }

}  // namespace

double* makeRotationMatrix(double out[16], double angleX, double angleY, double angleZ) {
    const double a = radians(angleX), b = radians(angleY), c = radians(angleZ);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    for (int i = 0; i < 16; ++i) out[i] = 0.0;
    out[0] = cc * cb;
    out[1] = sc * ca + cc * sb * sa;
    out[2] = sc * sa - cc * sb * ca;
    out[4] = -sc * cb;
    out[5] = cc * ca - sc * sb * sa;
    out[6] = sc * sb * ca + cc * sa;
    out[8] = sb;
    out[9] = -cb * sa;
    out[10] = cb * ca;
    out[15] = 1.0;
    return out;
}

const mzComStringC& m3dParamLocationValuesC::typeKey() { return metaKeyOnce<"PLOCVALS">(); }

const mzComStringC& m3dParamLocationC::typeKey() { return metaKeyOnce<"PLOC">(); }

int m3dParamLocationC::getType() { return readInt("TYPE"); }

m3dParamLocationValuesC m3dParamLocationC::getValues() { return childList<m3dParamLocationValuesC>(); }

int m3dParamLocationC::getValueCount() { return getValues().getCount(); }

double m3dParamLocationC::getValue(int index) {
    double number = 0.0;
    metaTreePtrT child = getValues().getChild(index);
    if (child) metaTreeGetDouble(child, &number);
    return number;
}

int m3dParamLocationC::addValue(double value) {
    getValues().appendValues(&value, 1);
    return 1;
}

bool m3dParamLocationC::isPositionAndAngles() { return getType() == 0; }
bool m3dParamLocationC::isPositionAndAxis() { return getType() == 1; }
bool m3dParamLocationC::isPositionOnly() { return getType() == 2; }
bool m3dParamLocationC::isAxisOnly() { return getType() == 3; }
bool m3dParamLocationC::isAnglesOnly() { return getType() == 4; }

// product(rx, ry) puts X before Y and the second product adds Z last; out is overwritten in full,
// so the identity getMatrix writes beforehand plays no part here.
void m3dParamLocationC::rotationFromAngles(double angleZ, double angleY, double angleX, double out[16]) {
    double rx[16], ry[16], rz[16], xy[16];
    makeRotationMatrix(rx, angleX, 0, 0);
    makeRotationMatrix(ry, 0, angleY, 0);
    makeRotationMatrix(rz, 0, 0, angleZ);
    product(rx, ry, xy);
    product(xy, rz, out);
}

void m3dParamLocationC::perpendicularAxis(const double axis[3], double out[3]) {
    const double x = axis[0], y = axis[1], z = axis[2];
    // (y, -x, 0) / |(x, y)| dots to zero with the axis, e.g. axis (3, 4, 0) gives (0.8, -0.6, 0);
    // the absolute 1e-8 test also keeps the divisor away from zero, and the next branch does the
    // same with (0, z, -y).
    if (std::fabs(x) >= 1e-8) {
        const double length = std::sqrt(y * y + x * x);
        out[0] = y / length;
        out[1] = -x / length;
        out[2] = 0;
    } else if (std::fabs(y) >= 1e-8) {
        const double length = std::sqrt(z * z + y * y);
        out[0] = 0;
        out[1] = z / length;
        out[2] = -y / length;
    } else {
        // Below 1e-8 in x and y the axis is taken along z; without z at all
        // the frame turns towards -y rather than dividing by zero.
        out[0] = 0;
        out[1] = z < 0 ? 1.0 : -1.0;
        out[2] = 0;
    }
}

void m3dParamLocationC::getMatrix(double out[16]) {
    const int type = getType();
    identityMatrix4x4(out);
    switch (type) {
    case 0:
    case 4: {
        // Type 0 (and type 1 below) stores the position first, so its angles or axis begin at
        // value 3; types 3 and 4 have no position and begin at value 0.
        const int first = type == 0 ? 3 : 0;
        rotationFromAngles(getValue(first), getValue(first + 1), getValue(first + 2), out);
        break;
    }
    case 1:
    case 3: {
        const int first = type == 1 ? 3 : 0;
        const double axis[3] = {getValue(first), getValue(first + 1), getValue(first + 2)};
        axisRows(axis, out);
        break;
    }
    case 2:
        break;
    default:
        for (int i = 0; i < 16; ++i) out[i] = 0.0;
        return;
    }
    // The position is written into row 3 after the rotation is built, because rotationFromAngles
    // overwrites all sixteen elements.
    if (isPositionType(type))
        for (int c = 0; c < 3; ++c) out[12 + c] = getValue(c);
}

double m3dParamLocationC::getTranslationX() { return isPositionType(getType()) ? getValue(0) : 0.0; }
double m3dParamLocationC::getTranslationY() { return isPositionType(getType()) ? getValue(1) : 0.0; }
double m3dParamLocationC::getTranslationZ() { return isPositionType(getType()) ? getValue(2) : 0.0; }

double m3dParamLocationC::getRotationX() {
    double m[16];
    getMatrix(m);
    return normalised(angleAboutX(m));
}

double m3dParamLocationC::getRotationY() {
    double m[16];
    getMatrix(m);
    return normalised(angleAboutY(m));
}

double m3dParamLocationC::getRotationZ() {
    double m[16];
    getMatrix(m);
    return normalised(angleAboutZ(m));
}

double m3dParamLocationC::angleAboutY(const double m[16]) {
    // The second atan2 argument is never negative, which keeps the result in -90 ... 90; a
    // rotation about Y alone by 30 has m[2] = -sin 30 and m[0] = cos 30 and gives back 30.
    return std::atan2(-m[2], std::sqrt(m[0] * m[0] + m[1] * m[1])) * kDegreesPerRadian;
}

double m3dParamLocationC::angleAboutZ(const double m[16]) {
    const double beta = angleAboutY(m);
    // Within 1e-8 of +-90, m[0] and m[1] vanish and their atan2 would mean nothing, so Z is pinned
    // to 0 and angleAboutX takes the whole remaining turn from m[4] and m[5], with its sign
    // flipped at -90.
    if (std::fabs(beta - 90) < 1e-8 || std::fabs(beta + 90) < 1e-8) return 0.0;
    return std::atan2(m[1], m[0]) * kDegreesPerRadian;
}

double m3dParamLocationC::angleAboutX(const double m[16]) {
    const double beta = angleAboutY(m);
    if (std::fabs(beta - 90) < 1e-8) return std::atan2(m[4], m[5]) * kDegreesPerRadian;
    if (std::fabs(beta + 90) < 1e-8) return std::atan2(m[4], m[5]) * -kDegreesPerRadian;
    return std::atan2(m[6], m[10]) * kDegreesPerRadian;
}

m3dParamFeatureInstanceListT m3dParamLocationC::getFeatureInstances() {
    m3dParamFeatureInstanceListT result;
    m3dParamDocumentC document = getDocument();
    for (int i = 0; i < document.getFeatureInstanceCount(); ++i) {
        m3dParamFeatureInstanceC instance = document.getFeatureInstance(i);
        if (m3dParamSameNode(instance.getLocation(), *this)) result.pushBack(instance);
    }
    return result;
}

namespace {

// Writes the values from first on into the children that exist; none is
// created.
void writeExisting(m3dParamLocationValuesC& values, int first, const double* numbers, int count) {
    // Writing only children that exist keeps the value count unchanged: a type-0 location with
    // four values receives the translation and just the first angle.
    for (int i = 0; i < count; ++i) {
        metaTreePtrT child = values.getChild(first + i);
        if (child) metaTreeSetDouble(child, numbers[i]);
    }
}

}  // namespace

int m3dParamLocationC::scale(double factor) {
    if (!isPositionType(getType())) return 1;
    // All three products are taken before any write; a missing value reads 0.0 and stays missing.
    const double position[3] = {getValue(0) * factor, getValue(1) * factor, getValue(2) * factor};
    m3dParamLocationValuesC values = getValues();
    writeExisting(values, 0, position, 3);
    return 1;
}

int m3dParamLocationC::transform(const double matrix[16]) {
    const int type = getType();
    if (unsigned(type) > 4u) return 1;
    double placed[16], moved[16];
    getMatrix(placed);
    product(placed, matrix, moved);
    const double translation[3] = {moved[12], moved[13], moved[14]};
    // Row 2 of the placement is the stored axis, so the axis is carried through the rotation part
    // of matrix with its length; a zero axis under an identity matrix comes back as (0, 0, 1),
    // because axisRows left the identity in place.
    const double axis[3] = {moved[8], moved[9], moved[10]};
    // Listed Z, Y, X to match the stored order aZ bY cX, and left in -180 ... 180 rather than
    // normalised as getRotationX and its siblings do.
    const double angles[3] = {angleAboutZ(moved), angleAboutY(moved), angleAboutX(moved)};
    m3dParamLocationValuesC values = getValues();
    if (isPositionType(type)) writeExisting(values, 0, translation, 3);
    if (type == 0) writeExisting(values, 3, angles, 3);
    if (type == 1) writeExisting(values, 3, axis, 3);
    if (type == 3) writeExisting(values, 0, axis, 3);
    if (type == 4) writeExisting(values, 0, angles, 3);
    return 1;
}
