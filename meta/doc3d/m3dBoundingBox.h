// The bounding box of a 3D object ("BBOX3D"): a list "POINTS3D" whose
// "POINT3D" 0 is the minimum corner and "POINT3D" 1 the maximum corner.
#pragma once

#include "m3dGeomOpBase.h"
#include "metaObjValue.h"

// A keyed list of "POINT3D" corners ("POINTS3D").
class mObjPoints3dC : public metaObjListPoint3dContainerC {
public:
    META_VIEW_CONSTRUCTORS(mObjPoints3dC, metaObjListPoint3dContainerC)
    ~mObjPoints3dC() override = default;

    static const mzComStringC& typeKey();

    // Multiplies the values of every "POINT3D" child by the factor; other
    // children are left.
    void scalePoints(double factor);
};

class m3dBoundingBoxC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dBoundingBoxC, m3dGeomOpBaseC)
    ~m3dBoundingBoxC() override = default;

    static const mzComStringC& typeKey();

    // The "POINTS3D" child (found or created).
    mObjPoints3dC getPoints();
    // Whether there is a "POINTS3D" child; creates nothing.
    bool hasPoints() const;

    // Every corner times the factor ("POINTS3D" is created when missing).
    // 1.
    int scale(double factor) override;
    // The box around the transformed box: all eight corners spanned by
    // corner 0 and corner 1 are mapped, and corner 0 and corner 1 become
    // the minimum and the maximum of the mapped corners, so that the box
    // still contains its object after a rotation. A missing or malformed
    // corner reads as the origin; a missing corner stays missing. Nothing
    // changes without "POINTS3D". 1.
    int transform(const double matrix[16]) override;
};
