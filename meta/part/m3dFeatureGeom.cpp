// Scale and transform of the features: the generic feature (annotation
// sets, then the alternate history), the body features with their extent,
// the blend and its records, and the rotation matrix of the feature unit.
#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"

#include <cmath>
#include <typeinfo>

#include "m3dAnnotation.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

// ---------------------------------------------------------------------------
// Generic feature

void m3dFeatGenC::scaleFeatureContent(double factor) {
    metaTreePtrT sets = findChild(metaKey("ANNOTATIONSETS"));
    if (sets) m3dAnnotationSetsC(sets, 0).scale(factor);
    if (hasAlternateHistory()) getAlternateHistory().scale(factor);
}

void m3dFeatGenC::transformFeatureContent(const double matrix[16]) {
    if (!matrix) return;
    metaTreePtrT sets = findChild(metaKey("ANNOTATIONSETS"));
    if (sets) m3dAnnotationSetsC(sets, 0).transform(matrix);
    if (hasAlternateHistory()) getAlternateHistory().transform(matrix);
}

// Unlike the other slots, scale and transform of a plain feature view do not
// forward by node key: they move the generic content only. A caller that
// wants an item's class behaviour goes through its collection or a typed
// view.
int m3dFeatGenC::scale(double factor) {
    return m3dRunPass(getTreePtr(), "m3dFeatGenC::scale", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        scaleFeatureContent(factor);
        return 1;
    }).value;
}

int m3dFeatGenC::transform(const double matrix[16]) {
    return m3dRunPass(getTreePtr(), "m3dFeatGenC::transform", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        if (!matrix) return 0;
        transformFeatureContent(matrix);
        return 1;
    }).value;
}

// ---------------------------------------------------------------------------
// Body features

int m3dFeatBodyC::scale(double factor) {
    return m3dRunPass(getTreePtr(), "m3dFeatBodyC::scale", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        scaleFeatureContent(factor);
        // The extent of an extrusion is a length; the angle of a revolution is
        // not.
        if (isExtrude()) setExtent(getFirstParam() * factor);
        return 1;
    }).value;
}

// ---------------------------------------------------------------------------
// Blends

int m3dFeatBlendChamferC::scale(double factor) {
    setOffset1(getOffset1() * factor);
    setOffset2(getOffset2() * factor);
    return 1;
}

int m3dFeatBlendChamferC::transform(const double*) { return 1; }

int m3dFeatBlendRoundC::scale(double factor) {
    setRadius(getRadius() * factor);
    return 1;
}

int m3dFeatBlendRoundC::transform(const double*) { return 1; }

int m3dBlendRefSurfaceC::scale(double factor) {
    getPoint3d().scaleValues(factor);
    return 1;
}

int m3dBlendRefSurfaceC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    getPoint3d().transformPoint3d(matrix);
    getVec3d().transformDirection3d(matrix);
    return 1;
}

int m3dFeatBlendFacesC::scale(double factor) {
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dFeatBlendFacesC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

int m3dFeatBlendFacesIntersectionC::scale(double factor) {
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dFeatBlendFacesIntersectionC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

int m3dFeatBlendC::scale(double factor) {
    if (!isValid()) return 1;
    if (hasChamfer())
        getChamfer().scale(factor);
    else
        getRound().scale(factor);
    return getSelection().scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dFeatBlendC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    if (hasChamfer())
        getChamfer().transform(matrix);
    else
        getRound().transform(matrix);
    return getSelection().transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Rotation matrix

void rotationMatrix(double x, double y, double z, double angleDegrees, double out[16]) {
    if (!out) return;
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
    double length = std::sqrt(x * x + y * y + z * z);
    // Without a direction there is nothing to turn about: the identity
    // rather than a matrix of NaNs.
    if (!(length > 0.0) || !std::isfinite(length)) return;
    double theta = angleDegrees * 3.141592653589793 / 180.0;
    double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    double a = x / length, b = y / length, d = z / length;
    out[0] = a * a + (1.0 - a * a) * c;
    out[1] = a * b * t + d * s;
    out[2] = a * d * t - b * s;
    out[4] = a * b * t - d * s;
    out[5] = b * b + (1.0 - b * b) * c;
    out[6] = b * d * t + a * s;
    out[8] = a * d * t + b * s;
    out[9] = b * d * t - a * s;
    out[10] = d * d + (1.0 - d * d) * c;
}

std::array<double, 16> rotationMatrix(double x, double y, double z, double angleDegrees) {
    std::array<double, 16> m{};
    rotationMatrix(x, y, z, angleDegrees, m.data());
    return m;
}
