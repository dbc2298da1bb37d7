/*
 * Implements the mesh part views: the point and normal lists, patches that index into those lists,
 * threads with start and end points and a diameter, and the part that owns them all. A patch finds
 * its part through its parent chain (MESHPATCHES, then MESHPART) and reads points and normals from
 * there. Scaling and unit changes on a part end in transform, which moves the points, maps and
 * renormalizes the normals, and maps the size box. Part transform leaves threads alone;
 * transformThreads moves them separately.
 */
#include "mMeshPart.h"

#include <cmath>

#include "m3dMatrix.h"
#include "metaKeys.h"

namespace {

// The vector divided by its length; (0, 0, 0) for a length of 0, which has
// no direction to keep.
void normalizeOrZero(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // For example, (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    double r = length == 0.0 ? 0.0 : 1.0 / length;
    for (int i = 0; i < 3; ++i) v[i] *= r;
}

// The index-th number of the list truncated toward zero; 0 when missing.
int numberAt(const metaObjListContainerC& list, int index) {
    double number = 0.0;
    metaTreeGetDouble(list.getChild(index), &number);
    return metaNumberToInt(number);
}

void pointAt(const metaObjListPoint3dContainerC& list, int index, double out[3]) {
    list.getPoint(index).getPoint3d(out, nullptr);
}

}  // namespace

const mzComStringC& mMeshPartPointsC::typeKey() { return metaKeyOnce<"MESH3DPKS">(); }
const mzComStringC& mMeshPartNormalsC::typeKey() { return metaKeyOnce<"MESH3DNORS">(); }
const mzComStringC& mMeshPointNumbersC::typeKey() { return metaKeyOnce<"MPKNRS">(); }
const mzComStringC& mMeshNormalNumbersC::typeKey() { return metaKeyOnce<"MNORNRS">(); }
const mzComStringC& mMeshPatchC::typeKey() { return metaKeyOnce<"MESHPATCH">(); }
const mzComStringC& mMeshPatchesC::typeKey() { return metaKeyOnce<"MESHPATCHES">(); }
const mzComStringC& mMeshPartThreadStartPointC::typeKey() { return metaKeyOnce<"MPTS">(); }
const mzComStringC& mMeshPartThreadEndPointC::typeKey() { return metaKeyOnce<"MPTE">(); }
const mzComStringC& mMeshPartThreadC::typeKey() { return metaKeyOnce<"MESHPARTTHR">(); }
const mzComStringC& mMeshPartThreadsC::typeKey() { return metaKeyOnce<"MESHPARTTHRS">(); }
const mzComStringC& mMeshPartC::typeKey() { return metaKeyOnce<"MESHPART">(); }

// ---------------------------------------------------------------------------
// Points

void mMeshPartPointsC::setCount(int n) { ensureCount(mObjPoint3dC::typeKey(), n); }

void mMeshPartPointsC::getFirstTwo(double first[3], double second[3]) const {
    pointAt(*this, 0, first);
    pointAt(*this, 1, second);
}

void mMeshPartPointsC::setFirstTwo(const double first[3], const double second[3]) {
    // Both entries must exist before setPoint writes them, which is why setCount runs first.
    setCount(2);
    setPoint(0, first);
    setPoint(1, second);
}

// ---------------------------------------------------------------------------
// Patches

mMeshPointNumbersC mMeshPatchC::getPointNumbers() {
    return mMeshPointNumbersC(getOrCreateChild(mMeshPointNumbersC::typeKey()), 0);
}

mMeshNormalNumbersC mMeshPatchC::getNormalNumbers() {
    return mMeshNormalNumbersC(getOrCreateChild(mMeshNormalNumbersC::typeKey()), 0);
}

// The patches list is the patch's parent node; its key is not checked.
mMeshPatchesC mMeshPatchC::getPatches() { return mMeshPatchesC(getParent(), 0); }

void mMeshPatchC::computeNormal(const metaObjListPoint3dContainerC& points,
                                const metaObjListPoint3dContainerC& normals, double out[3]) {
    mMeshPointNumbersC numbers = getPointNumbers();
    double p[3][3];
    // Point numbers are truncated to integers. A patch with fewer than three numbers reads 0 for
    // each missing one and uses point 0 in its place.
    for (int i = 0; i < 3; ++i) pointAt(points, numberAt(numbers, i), p[i]);
    double a[3], b[3];
    geomSubtract3d(p[1], p[0], a);
    geomSubtract3d(p[2], p[0], b);
    // This is the cross product of p1 - p0 and p2 - p0. For example, p0 (0, 0, 0), p1 (1, 0, 0)
    // and p2 (0, 1, 0) give (0, 0, 1).
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    normalizeOrZero(out);

    double reference[3];
    pointAt(normals, numberAt(getNormalNumbers(), 0), reference);
    // The stored normal picked by the first normal number fixes the side. A negative dot product
    // flips the result, so with a reference of (0, 0, -1) the normal becomes (0, 0, -1). A dot
    // product of zero, as with a degenerate face, leaves the normal as it is.
    if (out[0] * reference[0] + out[1] * reference[1] + out[2] * reference[2] < 0.0)
        for (int i = 0; i < 3; ++i) out[i] = -out[i];
}

void mMeshPatchC::computeNormal(double out[3]) {
    // The patch must sit in a patches list below a part. The part's point and normal lists are
    // created if they are missing.
    mMeshPartC part = getPatches().getPart();
    computeNormal(part.getPoints(), part.getNormals(), out);
}

mMeshPartC mMeshPatchesC::getPart() { return mMeshPartC(mMesh3dBaseC::getParent(), 0); }

// ---------------------------------------------------------------------------
// Threads

mMeshPartThreadStartPointC mMeshPartThreadC::getStart() {
    return mMeshPartThreadStartPointC(getOrCreateChild(mMeshPartThreadStartPointC::typeKey()), 0);
}

mMeshPartThreadEndPointC mMeshPartThreadC::getEnd() {
    return mMeshPartThreadEndPointC(getOrCreateChild(mMeshPartThreadEndPointC::typeKey()), 0);
}

double mMeshPartThreadC::getDiameter(int* found) { return getTypedProperty<metaObjDoubleC>(*this, "MPTD", found); }

void mMeshPartThreadC::setDiameter(double diameter) { setTypedProperty<metaObjDoubleC>(*this, "MPTD", diameter); }

void mMeshPartThreadC::transform(const double matrix[16]) {
    if (!getTreePtr() || !matrix) return;
    getStart().transformPoint3d(matrix);
    getEnd().transformPoint3d(matrix);
    // The diameter scales by the length of the matrix's first row, which is the image of the x
    // axis. A uniform scale by 2 gives a factor of 2, and a pure rotation gives 1.
    double factor = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1] + matrix[2] * matrix[2]);
    setDiameter(getDiameter(nullptr) * factor);
}

void mMeshPartThreadsC::transform(const double matrix[16]) {
    int count = getCount();
    for (int i = 0; i < count; ++i) getThread(i).transform(matrix);
}

// ---------------------------------------------------------------------------
// Part

mMeshPartPrefsC mMeshPartC::getPartPreferences() {
    return mMeshPartPrefsC(mMesh3dBaseC::getOrCreateChild(mMeshPartPrefsC::typeKey()), 0);
}

mMeshPrefsC mMeshPartC::getPreferences() { return getPartPreferences(); }

mMeshPartPointsC mMeshPartC::getPoints() {
    return mMeshPartPointsC(mMesh3dBaseC::getOrCreateChild(mMeshPartPointsC::typeKey()), 0);
}

mMeshPartNormalsC mMeshPartC::getNormals() {
    return mMeshPartNormalsC(mMesh3dBaseC::getOrCreateChild(mMeshPartNormalsC::typeKey()), 0);
}

mMeshPartThreadsC mMeshPartC::getThreads() {
    return mMeshPartThreadsC(mMesh3dBaseC::getOrCreateChild(mMeshPartThreadsC::typeKey()), 0);
}

void mMeshPartC::transformThreads(const double matrix[16]) { getThreads().transform(matrix); }

void mMeshPartC::setUnitBase(double unit, bool) {
    // A stored unit of 0, or none, counts as 1. Unlike the assembly, the part writes the new unit
    // only when it differs, and only after scaling. The second argument is ignored. For example,
    // going from 1 to 10 scales by 0.1.
    if (unit == 0.0 || !getTreePtr()) return;
    mMeshPartPrefsC prefs = getPartPreferences();
    double old = prefs.getUnitBase(nullptr);
    if (old == 0.0) old = 1.0;
    if (unit == old) return;
    scale(old / unit);
    prefs.setUnitBase(unit);
}

void mMeshPartC::scale(double factor) {
    double m[16];
    // This is a uniform scaling applied through transform, so normals keep their direction for a
    // positive factor, and threads are not scaled.
    meshScaleMatrix(factor, m);
    transform(m);
}

void mMeshPartC::transform(const double matrix[16]) {
    if (!getTreePtr() || !matrix) return;
    // The writes change only the entries' own children, so one walk along
    // each list meets every entry present at the start once.
    for (metaTreePtrT entry = getPoints().getTreePtr().getFirstChild(); entry; entry = entry.getNext())
        metaObjPoint3dC(entry, 0).transformPoint3d(matrix);

    // Normals are mapped as directions and then renormalized, so a scaling leaves a unit normal
    // unchanged. A normal mapped to zero stays zero.
    for (metaTreePtrT entry = getNormals().getTreePtr().getFirstChild(); entry; entry = entry.getNext()) {
        metaObjPoint3dC normal(entry, 0);
        double n[3];
        normal.getPoint3d(n, nullptr);
        applyMatrix4x4ToDirection(matrix, n, n);
        normalizeOrZero(n);
        normal.setValues(n, 3);
    }

    // The box goes last, as two corner points, and is reached through the mMeshDocC base.
    getSize().transform(matrix);
}
