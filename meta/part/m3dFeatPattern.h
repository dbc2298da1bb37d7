// Feature patterns: the base feature reference, the pattern sketch with
// its target points and rotation centre, and the pattern feature.
#pragma once

#include <array>

#include "m3dFeature.h"

// -- Patterns -----------------------------------------------------------------------

// "FPBASEFEAT": the name and reference position of a pattern's base feature.
class m3dFeatPatternBaseFeatC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternBaseFeatC, m3dGeomOpBaseC)
    ~m3dFeatPatternBaseFeatC() override = default;
    static const mzComStringC& typeKey();
    mzComStringC getName();
    void setName(const mzComStringC& name);
    // "POINT3D" (found or created).
    mObjPoint3dC getPosition();
    mObjPoint3dC getPositionPoint() { return getPosition(); }
    // The three values of "POINT3D" (found or created); (0, 0, 0) with
    // found 0 unless it holds exactly three.
    void getPositionValue(double out[3], int* found = nullptr);
    void setPosition(const double xyz[3]);

    // The position times the factor. 1.
    int scale(double factor) override;
    // The position mapped as a point. 1.
    int transform(const double matrix[16]) override;
};

// "FPSKETCHPOINTS": the target points of a pattern, "POINT" children in
// sketch coordinates.
class m3dFeatPatternSketchPointsC : public metaObjListPoint2dContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternSketchPointsC, metaObjListPoint2dContainerC)
    ~m3dFeatPatternSketchPointsC() override = default;
    static const mzComStringC& typeKey();
};

// "FPSKETCHROTCP": the rotation centre of a pattern, two doubles.
class m3dFeatPatternRotCenterPointC : public metaObjPoint2dC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternRotCenterPointC, metaObjPoint2dC)
    ~m3dFeatPatternRotCenterPointC() override = default;
    static const mzComStringC& typeKey();
};

// "FPSKETCH": the sketch plane of a pattern with its points.
class m3dFeatPatternSketchC : public m3dSketchBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternSketchC, m3dSketchBaseC)
    ~m3dFeatPatternSketchC() override = default;
    static const mzComStringC& typeKey();
    // "FPSKETCHPOINTS" (found or created).
    m3dFeatPatternSketchPointsC getSketchPoints();
    bool hasRotationCenter() const;
    // "FPSKETCHROTCP" (found or created).
    m3dFeatPatternRotCenterPointC getRotationCenter();
    m3dFeatPatternSketchPointsC getPoints() { return getSketchPoints(); }

    // The index-th target point (the "POINT" child, found or created like
    // getSketchPoints, nothing beyond it); (0, 0) with found 0 unless it
    // holds exactly two values.
    void getPointValue(int index, double out[2], int* found = nullptr);
    // The rotation centre's two values (the child found or created); (0, 0)
    // with found 0 unless it holds exactly two.
    void getRotationCenterValue(double out[2], int* found = nullptr);

    // The sketch's own geometry, every target point and the rotation centre
    // times the factor. 1.
    int scale(double factor) override;
    // The sketch's own transform: the frame moves, the points keep their
    // sketch coordinates. When the moved frame mirrors, the sketch turns
    // its Y axis round to stay right-handed, and the y of every point and
    // of the rotation centre is negated with it, so that each point stays
    // where the matrix puts it. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
};

struct m3dNestingStopS;

class m3dFeatPatternC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternC, m3dFeatGenC)
    ~m3dFeatPatternC() override = default;
    static const mzComStringC& typeKey();
    m3dFeatPatternBaseFeatC getBaseFeatureRef() { return getPatternBaseFeature(); }

    // Slot 0: the annotation sets, then the cached copies ("HISTORY") are
    // dropped, then the base position and the pattern sketch are scaled.
    // The base feature is an item of its own and stays. 1.
    int scale(double factor) override;
    // Slot 1: the same order with the transform: annotation sets, cache
    // dropped, pattern sketch, base position. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
    // Slot 2: the axes of the copies in the alternate history.
    unsigned getAxes(featureAxisListT& axes) override;
    // Slot 3: the base feature's answer (2 for a base that cannot be found,
    // and for a chain of patterns that leads back to this one).
    int getSolidOperation() override;
    // Slot 4: the copies (slot 8) move into the part's "ITEMS" at the
    // pattern's place, the detail levels that excluded the pattern exclude
    // them instead, and the pattern node leaves the part (this view then
    // owns and releases it). 1; 0, changing nothing, when the pattern does
    // not stand in the "ITEMS" of a "PART".
    int buildAlternateHistory() override;
    // Slot 4, and what stopped the expansion of the copies when it stopped
    // (stop then names the pass, and the pattern is left as it was).
    int expand(m3dNestingStopS& stop);
    // Slot 5: the base feature's NAME (nothing when it cannot be found). 1.
    int getUsedFeatures(m3dNameListT& names) override;
    // Slot 6: the base name when it is oldName (1; the cached copies are
    // dropped then), the pattern sketch's plane reference (1 when renamed),
    // then the feature default (the renames inside the alternate history).
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
    // Slot 8: the cached copies, "HISTORY" as it is when it exists; else
    // it is created and filled with the copies for every pattern point.
    m3dFeatAlternateHistoryC getAlternateHistory() override;
    // Slot 9: a pattern always has an alternate history.
    bool hasAlternateHistory() override;
    // Removes the cached copies (every "HISTORY" child), so that the next
    // slot 8 computes them anew; for whoever changes, replaces or renames
    // the base feature or the pattern's values.
    void dropAlternateHistory();
    // The matrix that carries the base feature to the pattern point (x, y)
    // of the pattern sketch: a translation from the base position to the
    // point and, with a rotation centre the point is not on, the turn about
    // the sketch normal that the point's angle round the centre asks
    // (m3dFeatPatternExpand.cpp).
    std::array<double, 16> computeCopyTransform(const double point[2]);

    // The pattern's own face colour, else its base feature's; false, rgb
    // untouched, when neither has one.
    bool getFaceColor(double rgb[3]);

    // The feature of the pattern's collection named by "FPBASEFEAT" (found
    // through the alternate histories too); unbound when there is none.
    m3dFeatGenC getBaseFeature();
    // The profile sketch of the base feature: the item named by "USED" of a
    // "BASE" or "CUT" base, the first sketch of a "SWEEP" base's list; an
    // empty sketch for any other base.
    m3dSketchC getBaseFeatureSketch();

    // Tests between the pattern sketch (normal n, origin o from its "MAT")
    // and the base feature.
    // |n . (POINT3D - o)| < 1e-8.
    bool isBasePositionInSketchPlane();
    // The profile sketch's normal is parallel or antiparallel to n.
    bool isProfileSketchNormalParallel();
    // Parallel normals and the profile origin within 1e-8 of the plane.
    bool isProfileSketchCoplanar();
    // The unit normals point the same way: dot product above 0.999999.
    bool isProfileSketchParallel();
    // |n_profile . n| < 1e-10.
    bool isProfileSketchPerpendicular();
    // The base feature's slot 7 with n.
    bool isBaseAxisParallelToSketchNormal();

private:
    // Slot 8, and what stopped the expansion when it stopped (an unbound
    // history then, and no cache left behind).
    m3dFeatAlternateHistoryC copies(m3dNestingStopS* stop);
};

// Small geometry of the pattern code: the distance of p from the plane
// through o with the unit normal n, |(p - o) . n|; the foot of p on that
// plane, p - n ((p - o) . n); all three coordinates within the tolerance;
// the dot product; |a . b| < 1e-10.
double pointPlaneDistance(const double p[3], const double o[3], const double n[3]);
void projectPointOnPlane(const double p[3], const double o[3], const double n[3], double out[3]);
bool pointsEqualWithin(const double a[3], const double b[3], double tolerance);
double vectorDot(const double a[3], const double b[3]);
bool areVectorsPerpendicular(const double a[3], const double b[3]);
