// The placement reference of a sketch and the sketch base: matrix, centre
// line, loops, and how a sketch's own geometry scales and moves.
#include "m3dMatrix.h"
#include "m3dSketchShapes.h"
#include "metaKeys.h"

namespace {

// Writes the 4x4 identity: i % 5 == 0 holds only for indices 0, 5, 10 and 15, the diagonal of a
// 16-value matrix.
void identity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// The values start at zero, so a null node reads as the origin (0, 0, 0) and no child is ever
// created.
point3dS readPoint3d(metaTreePtrT node) {
    double v[3] = {0, 0, 0};
    if (node) metaObjPoint3dC(node, 0).getPoint3d(v, nullptr);
    return point3dS{v[0], v[1], v[2]};
}

}  // namespace

// ---------------------------------------------------------------------------
// Placement reference

m3dSketchOnPlaneParamC::~m3dSketchOnPlaneParamC() = default;

const mzComStringC& m3dSketchOnPlaneParamC::typeKey() { return metaKeyOnce<"PLANE">(); }

// The node is new and belongs to no tree, so a caller must attach it or leave it to the owned
// flag.
m3dSketchOnFaceParamC::m3dSketchOnFaceParamC(int owned) : m3dBaseObjC(metaTreeNewKeyNode(typeKey()), owned) {}

m3dSketchOnFaceParamC::~m3dSketchOnFaceParamC() = default;

const mzComStringC& m3dSketchOnFaceParamC::typeKey() { return metaKeyOnce<"FACE">(); }

// Uses findChild, so reading a face record never adds a "NAME" child.
mzComStringC m3dSketchOnFaceParamC::getName() const {
    metaTreePtrT name = findChild(metaKey("NAME"));
    return name ? metaObjStrC(name, 0).getValue() : mzComStringC();
}

// An empty view writes nothing; otherwise "NAME" is created on first use.
void m3dSketchOnFaceParamC::setName(const mzComStringC& name) {
    if (isValid()) metaObjStrC(getOrCreateChild("NAME"), 0).set(name);
}

mObjPoint3dC m3dSketchOnFaceParamC::pointView() { return mObjPoint3dC(getOrCreateChild(mObjPoint3dC::typeKey()), 0); }

mObjVec3dC m3dSketchOnFaceParamC::directionView() { return mObjVec3dC(getOrCreateChild(mObjVec3dC::typeKey()), 0); }

// Goes through findChild rather than pointView, so the const read leaves a missing "POINT3D"
// missing.
point3dS m3dSketchOnFaceParamC::getPoint() const { return readPoint3d(findChild(mObjPoint3dC::typeKey())); }

point3dS m3dSketchOnFaceParamC::getDirection() const { return readPoint3d(findChild(mObjVec3dC::typeKey())); }

void m3dSketchOnFaceParamC::getPoint3dValue(double out[3]) const {
    point3dS p = getPoint();
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

void m3dSketchOnFaceParamC::getVec3dValue(double out[3]) const {
    point3dS d = getDirection();
    out[0] = d.x, out[1] = d.y, out[2] = d.z;
}

// A null array or an empty view writes nothing; otherwise pointView creates "POINT3D" if needed.
void m3dSketchOnFaceParamC::setPoint3d(const double xyz[3]) {
    if (isValid() && xyz) pointView().setValues(xyz, 3);
}

void m3dSketchOnFaceParamC::setVec3d(const double xyz[3]) {
    if (isValid() && xyz) directionView().setValues(xyz, 3);
}

m3dSketchOnC::~m3dSketchOnC() = default;

const mzComStringC& m3dSketchOnC::typeKey() { return metaKeyOnce<"SKETCHON">(); }

// Creates "PLANE" even when the caller only reads, so pure queries should use hasPlane or
// getPlaneName instead.
m3dSketchOnPlaneParamC m3dSketchOnC::getPlaneParam() {
    return m3dSketchOnPlaneParamC(getOrCreateChild(m3dSketchOnPlaneParamC::typeKey()), 0);
}

bool m3dSketchOnC::hasPlane() const { return hasChild(m3dSketchOnPlaneParamC::typeKey()); }

mzComStringC m3dSketchOnC::getPlaneName() const {
    metaTreePtrT plane = findChild(m3dSketchOnPlaneParamC::typeKey());
    return plane ? m3dSketchOnPlaneParamC(plane, 0).getValue() : mzComStringC();
}

// The "FACE" child is dropped before the name is written, so the sketch ends up referenced by the
// plane name rather than by the face.
void m3dSketchOnC::setPlaneName(const mzComStringC& name) {
    if (!isValid()) return;
    metaTreePtrT face = findChild(m3dSketchOnFaceParamC::typeKey());
    if (face) {
        m3dSketchOnFaceParamC removed(face, 0);
        removed.detach(1);  // released with the view
    }
    getPlaneParam().set(name);
}

m3dSketchOnFaceParamC m3dSketchOnC::getFace() {
    return m3dSketchOnFaceParamC(getOrCreateChild(m3dSketchOnFaceParamC::typeKey()), 0);
}

int m3dSketchOnC::hasFace() const { return hasChild(m3dSketchOnFaceParamC::typeKey()) ? 1 : 0; }

// Both views must be valid; the record's content is copied into this sketch's "FACE", which is
// created when absent.
void m3dSketchOnC::setFace(const m3dSketchOnFaceParamC& record) {
    if (!isValid() || !record.isValid()) return;
    getFace().assignContent(record.getTreePtr(), 0);
}

// Returns the default point3dS when there is no "FACE", and creates nothing.
point3dS m3dSketchOnC::getFacePoint() const {
    metaTreePtrT face = findChild(m3dSketchOnFaceParamC::typeKey());
    return face ? m3dSketchOnFaceParamC(face, 0).getPoint() : point3dS();
}

point3dS m3dSketchOnC::getFaceDirection() const {
    metaTreePtrT face = findChild(m3dSketchOnFaceParamC::typeKey());
    return face ? m3dSketchOnFaceParamC(face, 0).getDirection() : point3dS();
}

// Only the face point is scaled; the direction keeps its value and a plane name has no geometry. A
// sketch without "FACE" still answers 1.
int m3dSketchOnC::scale(double factor) {
    metaTreePtrT face = findChild(m3dSketchOnFaceParamC::typeKey());
    if (!face) return 1;
    metaTreePtrT point = m3dSketchOnFaceParamC(face, 0).findChild(mObjPoint3dC::typeKey());
    if (point) mObjPoint3dC(point, 0).scaleValues(factor);
    return 1;
}

// A null matrix is the only case that answers 0. The point and the direction go through different
// matrix calls, each in place in its own array, and are then written back.
int m3dSketchOnC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    metaTreePtrT face = findChild(m3dSketchOnFaceParamC::typeKey());
    if (!face) return 1;
    m3dSketchOnFaceParamC record(face, 0);
    point3dS p = record.getPoint(), d = record.getDirection();
    double point[3] = {p.x, p.y, p.z}, direction[3] = {d.x, d.y, d.z};
    applyMatrix4x4(matrix, point, point);
    applyMatrix4x4ToDirection(matrix, direction, direction);
    record.setPoint3d(point);
    record.setVec3d(direction);
    return 1;
}

// ---------------------------------------------------------------------------
// Sketch base

bool isMirrored(const double matrix[16]) { return matrix && matrixHandedness(matrix) < 0.0; }

// Only element 4, the middle of the 3x3, is set to -1; every other element keeps its value from
// the default-constructed matrix3x3S.
matrix3x3S mirrorYMatrix3x3() {
    matrix3x3S mirror;
    mirror.m[4] = -1.0;
    return mirror;
}

m3dSketchBaseC::~m3dSketchBaseC() = default;

// Goes through findChild, so reading the placement never adds "MAT".
void m3dSketchBaseC::getMatrix(double out[16]) const {
    metaTreePtrT mat = findChild(mObjMatrix4x4C::typeKey());
    if (mat)
        mObjMatrix4x4C(mat, 0).getMatrix4x4(out, nullptr);
    else
        identity(out);
}

mObjMatrix4x4C m3dSketchBaseC::matrixView() { return mObjMatrix4x4C(getOrCreateChild(mObjMatrix4x4C::typeKey()), 0); }

void m3dSketchBaseC::setMatrix(const double matrix[16]) {
    if (isValid() && matrix) matrixView().setValues(matrix, 16);
}

m3dSketchOnC m3dSketchBaseC::getSketchOn() { return m3dSketchOnC(getOrCreateChild(m3dSketchOnC::typeKey()), 0); }

bool m3dSketchBaseC::hasSketchOn() const { return hasChild(m3dSketchOnC::typeKey()); }

// getSketchOn creates "SKETCHON" even when the answer is 0. For example, with "PLANE" holding
// "P1", renaming "P1" to "P2" writes "P2" and answers 1, while renaming "P3" changes nothing and
// answers 0.
int m3dSketchBaseC::renamePlaneReference(const mzComStringC& oldName, const mzComStringC& newName) {
    m3dSketchOnC on = getSketchOn();
    if (!on.hasPlane() || !(on.getPlaneName() == oldName)) return 0;
    on.setPlaneName(newName);
    return 1;
}

// The loops view stands on the sketch node itself, so its "LOOP" entries are direct children of
// the sketch.
m3dLoopsC m3dSketchBaseC::getLoops() const { return m3dLoopsC(getTreePtr(), 0); }

int m3dSketchBaseC::getLoopCount() const { return getLoops().getLoopCount(); }

m3dLoopC m3dSketchBaseC::getLoop(int index) const { return getLoops().getLoop(index); }

m3dCenterLineC m3dSketchBaseC::getCenterLine() {
    return m3dCenterLineC(getOrCreateChild(m3dCenterLineC::typeKey()), 0);
}

bool m3dSketchBaseC::hasCenterLine() const { return hasChild(m3dCenterLineC::typeKey()); }

// Uses findChild, so unlike getCenterLine() this query never creates "CENTER".
int m3dSketchBaseC::getCenterLinePoints(point2dS& start, point2dS& end) const {
    metaTreePtrT centre = findChild(m3dCenterLineC::typeKey());
    if (!centre) return 0;
    m3dCenterLineC line(centre, 0);
    start = line.getStartPoint();
    end = line.getEndPoint();
    return 1;
}

// A null output array answers 0 before anything is read.
int m3dSketchBaseC::getCenterLine(double start[2], double end[2]) const {
    point2dS s, e;
    if (!start || !end || !getCenterLinePoints(s, e)) return 0;
    start[0] = s.x, start[1] = s.y;
    end[0] = e.x, end[1] = e.y;
    return 1;
}

// Each sketch point is given z = 0 and is mapped in place. With the identity matrix, (1, 2)
// becomes (1, 2, 0).
void sketchLineToSpace(const double m[16], const point2dS& s, const point2dS& e, point3dS& start, point3dS& end) {
    double a[3] = {s.x, s.y, 0.0}, b[3] = {e.x, e.y, 0.0};
    applyMatrix4x4(m, a, a);
    applyMatrix4x4(m, b, b);
    start = point3dS{a[0], a[1], a[2]};
    end = point3dS{b[0], b[1], b[2]};
}

// getMatrix falls back to the identity, so a sketch without "MAT" yields its 2D centre line with z
// = 0.
int m3dSketchBaseC::getCenterLinePoints3d(point3dS& start, point3dS& end) const {
    point2dS s, e;
    if (!getCenterLinePoints(s, e)) return 0;
    double m[16];
    getMatrix(m);
    sketchLineToSpace(m, s, e, start, end);
    return 1;
}

int m3dSketchBaseC::getCenterLine3d(double start[3], double end[3]) const {
    point3dS s, e;
    if (!start || !end || !getCenterLinePoints3d(s, e)) return 0;
    start[0] = s.x, start[1] = s.y, start[2] = s.z;
    end[0] = e.x, end[1] = e.y, end[2] = e.z;
    return 1;
}

// The radius goes into a local first, so either output may be null.
int m3dSketchBaseC::isCircularProfile(double centre[2], double* radius) const {
    point2dS c;
    double r = 0.0;
    if (!getSingleCircleProfile(*this, &c, &r)) return 0;
    if (centre) centre[0] = c.x, centre[1] = c.y;
    if (radius) *radius = r;
    return 1;
}

// getSketchBoundingBox answers the loop count; here any nonzero count becomes 1.
int m3dSketchBaseC::getLoopsBoundingBox(double min[2], double max[2]) const {
    point2dS lo, hi;
    if (!min || !max || !getSketchBoundingBox(*this, lo, hi)) return 0;
    min[0] = lo.x, min[1] = lo.y;
    max[0] = hi.x, max[1] = hi.y;
    return 1;
}

// forEachFixed walks the loops as they stood when the pass began; merging edits only inside each
// loop.
void m3dSketchBaseC::mergeCollinearLines() {
    getLoops().forEachFixed([](m3dLoopC loop) { loop.mergeCollinearLines(); });
}

int m3dSketchBaseC::splitFullCircles() { return getLoops().splitFullCircles(); }

// An empty view is treated as done (1). Only the translation is scaled; for example, (10, 0, 5)
// with factor 2 becomes (20, 0, 10). The loop shapes are scaled by m3dSketchC::scale, not here,
// and getSketchOn creates "SKETCHON".
int m3dSketchBaseC::scale(double factor) {
    if (!isValid()) return 1;
    // A missing or malformed matrix is written as the scaled identity.
    mObjMatrix4x4C view = matrixView();
    double m[16];
    view.getMatrix4x4(m, nullptr);
    scaleMatrixTranslation(m, factor);
    view.setValues(m, 16);
    if (hasCenterLine()) getCenterLine().scale(factor);
    getSketchOn().scale(factor);
    return 1;
}

// A null matrix answers 0 even for an empty view, which otherwise answers 1 without change.
int m3dSketchBaseC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    double m[16], placed[16];
    getMatrix(m);
    multMatrix4x4(matrix, m, placed);  // the old placement first, then the matrix
    // Negating one row flips the sign of the determinant. A product with determinant -1 therefore
    // turns into one with +1.
    if (isMirrored(placed)) {
        // Keep the frame right-handed: its Y axis turns round, and the centre
        // line is mirrored in sketch y so that it stays where T puts it.
        for (int i = 4; i < 7; ++i) placed[i] = -placed[i];
        if (hasCenterLine()) getCenterLine().transform(mirrorYMatrix3x3());
    }
    // The product is written whether or not it was mirrored; the loops are left to
    // m3dSketchC::transform.
    setMatrix(placed);
    return 1;
}
