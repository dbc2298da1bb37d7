/*
 * Views over a 3D bounding box, whose "POINTS3D" list holds corner 0 and corner 1. Scaling
 * multiplies every "POINT3D" child. Transforming reads both corners, maps the eight corners they
 * span, and writes back the componentwise minimum and maximum.
 */
#include "m3dBoundingBox.h"

#include "metaGeom.h"
#include "metaKeys.h"

const mzComStringC& mObjPoints3dC::typeKey() { return metaKeyOnce<"POINTS3D">(); }

void mObjPoints3dC::scalePoints(double factor) {
    // An invalid view has no children to walk, so it returns at once.
    if (!isValid()) return;
    mzComStringC pointKey = mObjPoint3dC::typeKey();
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext())
        if (metaTreeKeyEquals(child, pointKey)) mObjPoint3dC(child, 0).scaleValues(factor);
}

const mzComStringC& m3dBoundingBoxC::typeKey() { return metaKeyOnce<"BBOX3D">(); }

mObjPoints3dC m3dBoundingBoxC::getPoints() { return mObjPoints3dC(getOrCreateChild(mObjPoints3dC::typeKey()), 0); }

bool m3dBoundingBoxC::hasPoints() const { return hasChild(mObjPoints3dC::typeKey()); }

int m3dBoundingBoxC::scale(double factor) {
    getPoints().scalePoints(factor);
    return 1;
}

int m3dBoundingBoxC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    // Checked before getPoints, which would create "POINTS3D"; a box without one is left untouched
    // and still reports success.
    if (!hasPoints()) return 1;
    mObjPoints3dC points = getPoints();
    double corner[2][3];
    points.getPoint(0).getPoint3d(corner[0], nullptr);
    points.getPoint(1).getPoint3d(corner[1], nullptr);

    double low[3], high[3];
    for (int i = 0; i < 8; ++i) {
        // Bits of i choose, per axis, which stored corner supplies that coordinate: bit 0 for x,
        // bit 1 for y, bit 2 for z. For example, i = 5 (binary 101) takes x and z from corner 1
        // and y from corner 0.
        const double p[3] = {corner[i & 1][0], corner[(i >> 1) & 1][1], corner[(i >> 2) & 1][2]};
        double t[3];
        applyMatrix4x4(matrix, p, t);
        for (int c = 0; c < 3; ++c) {
            // The first mapped corner seeds low and high, so neither is read before it is set.
            low[c] = i == 0 ? t[c] : geomMin(low[c], t[c]);
            high[c] = i == 0 ? t[c] : geomMax(high[c], t[c]);
        }
    }
    points.setPoint(0, low);
    points.setPoint(1, high);
    return 1;
}
