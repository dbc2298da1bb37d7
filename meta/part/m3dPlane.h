// Reference planes: principal, absolute, offset and rotated planes and
// the two "PARAM" forms that define them.
#pragma once

#include "m3dFeature.h"

// -- Reference planes ----------------------------------------------------------------
// Every plane operation decides by "TYP", so a plane node behaves the same
// whichever of the plane views is put on it.

class m3dPlaneC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dPlaneC, m3dFeatGenC)
    // A new unattached "PLANE" node, owned when owned is set.
    explicit m3dPlaneC(int owned);
    ~m3dPlaneC() override = default;
    static const mzComStringC& typeKey();

    // The token of "TYP" (found or created).
    mzComStringC getType(int* found = nullptr);
    void getType(mzComStringC& out, int* found) { out = getType(found); }
    // "TYP" equals "ABS_PLANE", "OFF_TO_PLANE", "ROT_TO_PLANE"; "XY", "ZX"
    // or "YZ"; each principal kind alone. They create nothing.
    bool isAbsolute() const;
    bool isOffset() const;
    bool isRotated() const;
    bool isBasic() const;
    bool isPlaneXY() const;
    bool isPlaneYZ() const;
    bool isPlaneZX() const;
    // The view's node is a "PLANE" node.
    bool isPlane() const;

    // The generic feature scale, then the origin of "MAT" times the factor
    // and, for an offset plane, its distance (a PARAM that cannot be read
    // stays as it is). 1.
    int scale(double factor) override;
    // The generic feature transform, then "MAT" := "MAT" * matrix kept
    // right-handed (a mirrored result gets its Y row negated); the plane
    // becomes "ABS_PLANE". 0 for an unbound view.
    int transform(const double matrix[16]) override;
    // The reference plane of an offset or rotated plane (as far as PARAM
    // could be read: the empty name when nothing could); nothing for the
    // other kinds. 1.
    int getUsedFeatures(m3dNameListT& names) override;
    // The reference of an offset or rotated plane when it is oldName (1),
    // plus the feature default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
};

// A principal plane.
class m3dBasicPlaneC : public m3dPlaneC {
public:
    m3dBasicPlaneC(const m3dBasicPlaneC& source) = default;
    m3dBasicPlaneC(const metaObjectVirtualDataBaseC& source, int owned) : m3dPlaneC(source, owned) {}
    // A new plane of the kind "XY", "ZX" or "YZ" (case-sensitive); any other
    // kind gives a plane node without children.
    m3dBasicPlaneC(const mzComStringC& kind, int owned);
    ~m3dBasicPlaneC() override = default;

    // NAME, TYP and the 16 values of MAT of the principal plane, on any
    // feature view over a plane node.
    static void initPlaneXY(m3dFeatGenC& plane);
    static void initPlaneYZ(m3dFeatGenC& plane);
    static void initPlaneZX(m3dFeatGenC& plane);
};

// A plane given by its matrix alone.
class m3dAbsPlaneC : public m3dPlaneC {
public:
    m3dAbsPlaneC(const m3dAbsPlaneC& source) = default;
    m3dAbsPlaneC(const metaObjectVirtualDataBaseC& source, int owned) : m3dPlaneC(source, owned) {}
    // A new plane: NAME, MAT, then TYP "ABS_PLANE".
    m3dAbsPlaneC(const mzComStringC& name, const double matrix[16], int owned);
    ~m3dAbsPlaneC() override = default;
};

// "PARAM" of an offset plane: flip (int), distance (double), reference name.
class m3dOffsetPlaneParamC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dOffsetPlaneParamC, metaObjListContainerC)
    ~m3dOffsetPlaneParamC() override = default;
    static const mzComStringC& typeKey();
    // 0, the outputs untouched, unless there are exactly three children.
    int getOffset(int& flip, double& distance, mzComStringC& referenceName) const;
    void setOffset(int flip, double distance, const mzComStringC& referenceName);
};

// "PARAM" of a rotated plane: angle, reference name, axis token.
class m3dRotPlaneParamC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dRotPlaneParamC, metaObjListContainerC)
    ~m3dRotPlaneParamC() override = default;
    static const mzComStringC& typeKey();
    // Child 0 a number (angle), child 1 a string (reference name), child 2
    // a key "PA_X", "PA_Y" or "PA_Z" (axis 0, 1, 2). Each output is set
    // right after its child is read; 0 at the first child that is missing
    // or fails its test, else 1.
    int getRotation(double& angle, mzComStringC& referenceName, int& axis) const;
    // The children replaced by the angle, the name and the axis token (an
    // empty key for an axis other than 0, 1, 2). Nothing on an unbound view.
    void setRotation(double angle, const mzComStringC& referenceName, int axis);
};

// A plane parallel to a reference plane.
class m3dOffsetPlaneC : public m3dPlaneC {
public:
    META_VIEW_CONSTRUCTORS(m3dOffsetPlaneC, m3dPlaneC)
    // A new plane at the distance from the reference plane (against its
    // normal with flip); an empty view, creating nothing, when the reference
    // is no plane.
    m3dOffsetPlaneC(const m3dFeatGenC& reference, const mzComStringC& name, int flip, double distance, int owned);
    ~m3dOffsetPlaneC() override = default;
};

// A plane rotated about an axis of a reference plane.
class m3dRotPlaneC : public m3dPlaneC {
public:
    m3dRotPlaneC(metaTreePtrT node, int owned) : m3dPlaneC(node, owned) {}
    ~m3dRotPlaneC() override = default;
};

// The view's node is keyed "PLANE" and, as a plane, principal (offset).
bool isBasicPlaneView(const m3dGeomOpBaseC& view);
bool isOffsetPlaneView(const m3dGeomOpBaseC& view);
