/*
 * Implements scaling and transforming for the 3D annotations and the sets that hold them, by
 * editing their keyed child nodes in place. The point kinds work on a "POINT3D" child, and the
 * face kind also works on a "VEC3D" child; both are created when missing. A thread annotation
 * passes each call down through its container to the container's first child, and that
 * specification does all the arithmetic. Each set hands its call to the registry helpers of its
 * base, so every child is handled by the class of its own key.
 */
#include "m3dAnnotation.h"

#include "metaGeom.h"

namespace {

mzComStringC key(const char* text) { return mzComStringC(text, -1); }

void scalePoint(mObjPoint3dC point, double factor) { point.scaleValues(factor); }

}  // namespace

// ---------------------------------------------------------------------------
// Point annotations

#define M3D_POINT_ANNOTATION_BODIES(cls, keyText)                                                  \
    mzComStringC cls::typeKey() { return key(keyText); }                                           \
    mObjPoint3dC cls::getPoint() { return mObjPoint3dC(getOrCreateChild(mObjPoint3dC::typeKey()), 0); } \
    int cls::scale(double factor) {                                                                \
        scalePoint(getPoint(), factor);                                                            \
        return 1;                                                                                  \
    }

// Each expansion defines typeKey, getPoint and scale for one point kind. transform is written out
// below for each kind, because only the face kind also has a direction to map.
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationPointC, "ANNOTATIONPOINT")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationEdgeC, "ANNOTATIONEDGE")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationFaceC, "ANNOTATIONFACE")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationCustomDimRefPointC, "ANNOCUSTDIMREFPOINT")

#undef M3D_POINT_ANNOTATION_BODIES

int m3dAnnotationPointC::transform(const double matrix[16]) {
    // A bare "POINT3D" receives the full mapping, translation included.
    getPoint().transformPoint3d(matrix);
    return 1;
}

int m3dAnnotationEdgeC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    return 1;
}

int m3dAnnotationCustomDimRefPointC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    return 1;
}

int m3dAnnotationFaceC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    // The direction is mapped as a vector, so a translation in the matrix leaves it unchanged. It
    // is not normalised afterwards, so a scaling matrix changes its length.
    getDirection().transformVector3d(matrix);
    return 1;
}

mObjVec3dC m3dAnnotationFaceC::getDirection() { return mObjVec3dC(getOrCreateChild(mObjVec3dC::typeKey()), 0); }

mzComStringC m3dAnnotationCosSketchC::typeKey() { return key("ANNOTATIONCOSSKETCH"); }

// ---------------------------------------------------------------------------
// Threads: the sizes, the axis and the diameter points of a thread annotation

namespace {

// These are plain lengths, so scale multiplies them and transform leaves them alone.
const char* const kLengths[] = {"THLEN", "THDIA", "THFEATDIA", "THPITCH"};
const char* const kAxisPoint = "ANNOTHAXISPNT";
const char* const kAxisDirection = "ANNOTHAXISDIR";
// Scale and transform treat these four like the axis point. The direction "ANNOTHAXISDIR" is the
// only child handled as a vector.
const char* const kDiameterPoints[] = {"ANNOTHDIASTARTPNT", "ANNOTHDIAENDPNT", "ANNOFTDIASTARTPNT",
                                       "ANNOFTDIAENDPNT"};

metaObjPoint3dC pointOf(metaObjectC& thread, const char* name) {
    return metaObjPoint3dC(thread.getOrCreateChild(name), 0);
}

// No found flag is requested, so a child that is missing or malformed simply reads as the origin.
void readPoint(metaObjectC& thread, const char* name, double out[3]) { pointOf(thread, name).getPoint3d(out, nullptr); }

void writePoint(metaObjectC& thread, const char* name, const double p[3]) { pointOf(thread, name).setValues(p, 3); }

}  // namespace

// Each length is read and written back. A missing double reads 0 and is then stored as 0, so every
// key in kLengths exists afterwards.
int m3dAnnotationThreadSpecificationC::scale(double factor) {
    for (const char* name : kLengths)
        setTypedProperty<metaObjDoubleC>(*this, name, getTypedProperty<metaObjDoubleC>(*this, name) * factor);
    // The axis point scales with the geometry. The direction is left untouched, because scaling it
    // would only change its length.
    pointOf(*this, kAxisPoint).scaleValues(factor);
    for (const char* name : kDiameterPoints) pointOf(*this, name).scaleValues(factor);
    return 1;
}

int m3dAnnotationThreadSpecificationC::transform(const double matrix[16]) {
    // The function returns before anything is read, so a null matrix creates no children.
    if (!matrix) return 0;
    double direction[3], point[3];
    readPoint(*this, kAxisDirection, direction);
    readPoint(*this, kAxisPoint, point);
    // Mapping two points and subtracting them cancels the translation. For example, take axis
    // point (1,0,0), direction (0,0,1) and a shift by (5,0,0): the tip (1,0,1) maps to (6,0,1),
    // the point maps to (6,0,0), and the direction stays (0,0,1).
    double tip[3] = {point[0] + direction[0], point[1] + direction[1], point[2] + direction[2]};
    applyMatrix4x4(matrix, tip, tip);
    applyMatrix4x4(matrix, point, point);
    writePoint(*this, kAxisPoint, point);
    // The point is read back, so the direction is computed from the value as it is stored.
    readPoint(*this, kAxisPoint, point);
    geomSubtract3d(tip, point, direction);
    writePoint(*this, kAxisDirection, direction);
    for (const char* name : kDiameterPoints) pointOf(*this, name).transformPoint3d(matrix);
    return 1;
}

mzComStringC m3dAnnotationCylinderThreadSpecificationC::typeKey() { return key("ANNOTATIONCYLTHREADSPEC"); }

mzComStringC m3dAnnotationConicThreadSpecificationC::typeKey() { return key("ANNOTATIONCONTHREADSPEC"); }

mzComStringC m3dAnnotationThreadSpecificationContainerC::typeKey() { return key("ANNOTATIONTHREADSPEC"); }

m3dAnnotationThreadSpecificationC m3dAnnotationThreadSpecificationContainerC::getSpecification() const {
    // The key of the child is not checked, so the cylinder and conic kinds both pass through this
    // view.
    return m3dAnnotationThreadSpecificationC(getChildAt(0), 0);
}

int m3dAnnotationThreadSpecificationContainerC::scale(double factor) { return getSpecification().scale(factor); }

int m3dAnnotationThreadSpecificationContainerC::transform(const double matrix[16]) {
    return getSpecification().transform(matrix);
}

mzComStringC m3dAnnotationThreadC::typeKey() { return key("ANNOTATIONTHREAD"); }

m3dAnnotationThreadSpecificationContainerC m3dAnnotationThreadC::getSpecificationContainer() {
    // The container is found or created here, so scaling or transforming a thread always leaves an
    // "ANNOTATIONTHREADSPEC" child behind.
    return m3dAnnotationThreadSpecificationContainerC(
        getOrCreateChild(m3dAnnotationThreadSpecificationContainerC::typeKey()), 0);
}

m3dAnnotationThreadSpecificationC m3dAnnotationThreadC::getThreadSpecification() {
    return getSpecificationContainer().getSpecification();
}

int m3dAnnotationThreadC::scale(double factor) { return getThreadSpecification().scale(factor); }

int m3dAnnotationThreadC::transform(const double matrix[16]) { return getThreadSpecification().transform(matrix); }

// ---------------------------------------------------------------------------
// Annotation sets

#define M3D_ANNOTATION_SET_BODIES(cls, keyText, childKey)                 \
    mzComStringC cls::typeKey() { return key(keyText); }                  \
    int cls::scale(double factor) {                                       \
        scaleChildren(factor, childKey);                                  \
        return 1;                                                         \
    }                                                                     \
    int cls::transform(const double matrix[16]) {                         \
        transformChildren(matrix, childKey);                              \
        return 1;                                                         \
    }

// The third argument is the child key handed to scaleChildren and transformChildren. The cosmetic
// draws set passes the cosmetic sketch key in it.
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetPointC, "ANNOTATIONSETPOINT", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetEdgeC, "ANNOTATIONSETEDGE", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetFaceC, "ANNOTATIONSETFACE", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetCustomDimC, "ANNOTATIONSETCUSTOMDIM", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetCosmeticDrawsC, "ANNOTATIONSETCOSDRAWS", m3dAnnotationCosSketchC::typeKey())

#undef M3D_ANNOTATION_SET_BODIES
