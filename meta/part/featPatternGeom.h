// Detection of the kind of a feature pattern from the points of its pattern
// sketch: a rectangular (possibly skewed) grid or points spaced evenly on a
// circle, with the instance index of every point, so that the builder can
// suppress the unoccupied instances.
//
// A detector reads the points once, in its constructor: the first point is
// the pattern's origin (the base feature's position in sketch coordinates
// when withBasePoint is set, else (0, 0)), followed by every target point
// of "FPSKETCHPOINTS" that does not repeat it within 1e-6. Every algorithm
// works on a copy of that list, so detect may run again after reset.
//
// Reading the results: a grid has its instances at
//   origin + i * spacing1 * direction1 + j * spacing2 * direction2
// for i < count1, j < count2, cell (i, j) having the index i + j * count1;
// a circle has instance k at the first point turned about the centre by
// k * stepAngle degrees (counter-clockwise when counterClockwise is 1).
#pragma once

#include <cstdint>

#include "blockArray.h"
#include "mGeom2d.h"

class m3dFeatGenC;

// An element of an instance index list: -1 until it is given a value, so
// that the unused places of a new block read as no instance.
struct featPatternIndexS {
    int32_t value = -1;

    featPatternIndexS() = default;
    featPatternIndexS(int32_t v) : value(v) {}
    operator int32_t() const { return value; }
};

// The instance indices of the points, one per point, ascending.
typedef blockArrayT<featPatternIndexS, 8> featPatternIndexListT;

class featPatternGeomDetectionBaseC {
public:
    // Collects the points of the pattern feature (see above). Reading adds
    // what is missing: "FPSKETCH" with "FPSKETCHPOINTS", and with
    // withBasePoint "FPBASEFEAT" with "POINT3D".
    featPatternGeomDetectionBaseC(m3dFeatGenC& feature, int withBasePoint);
    virtual ~featPatternGeomDetectionBaseC() = default;

    // Sets the result fields to their starting values; nothing here.
    virtual void reset() {}
    // 1 when the points form the detector's kind of pattern.
    virtual int detect() = 0;

    const point2dListT& points() const { return points_; }
    int hasRotationCentre() const { return hasRotationCentre_; }
    int withBasePoint() const { return withBasePoint_; }

protected:
    point2dListT points_;
    int32_t hasRotationCentre_ = 0;
    int32_t withBasePoint_ = 0;
};

// A rectangular, possibly skewed, grid that extends from the origin in the
// positive sense of both axes.
class featPatternGeomLinearC : public featPatternGeomDetectionBaseC {
public:
    featPatternGeomLinearC(m3dFeatGenC& feature, int withBasePoint);
    ~featPatternGeomLinearC() override = default;

    // found 0, both spacings 1.0; the rest stays.
    void reset() override;
    // 0 at once, touching nothing, without the base point or with a
    // rotation centre. A failure leaves the fields written so far and does
    // not clear found.
    int detect() override;
    // Empties the list and fills it with the index of every point, sorted
    // ascending; 0, the list untouched, unless found is set.
    int getInstanceIndices(featPatternIndexListT& indices) const;
    // 1 when the list (built here when null; 0 when that fails) is exactly
    // 0, 1, 2, ... up to the last cell of the count1 x count2 grid, so that
    // every cell is occupied. An empty list counts as complete.
    int isComplete(const featPatternIndexListT* indices) const;

    point2dS direction1() const { return direction1_; }
    point2dS direction2() const { return direction2_; }
    double spacing1() const { return spacing1_; }
    double spacing2() const { return spacing2_; }
    int found() const { return found_; }
    int count1() const { return count1_; }
    int count2() const { return count2_; }

private:
    // The spacing of the grid along axis u, each point moved along q onto
    // the line through the origin with direction u; max gets the largest
    // coordinate. -1 when a point lies behind the origin.
    double measureAxis(const point2dS& q, const point2dS& u, double& max) const;

    point2dS direction1_;
    point2dS direction2_;
    double spacing1_ = 1.0;
    double spacing2_ = 1.0;
    int32_t found_ = 0;
    int32_t count1_ = 0;
    int32_t count2_ = 0;
};

// Points spaced evenly on a circle.
class featPatternGeomCircleC : public featPatternGeomDetectionBaseC {
public:
    // minStepAngle (degrees): the smallest step accepted, and the tolerance
    // with which a point's angle must hit a multiple of the step.
    featPatternGeomCircleC(m3dFeatGenC& feature, int withBasePoint, double minStepAngle);
    ~featPatternGeomCircleC() override = default;

    // counterClockwise 1, radius -1.0, found 0, stepAngle 0.
    void reset() override;
    // A failure sets found to 0.
    int detect() override;
    // Empties the list; 0 unless found and withBasePoint are both set, or
    // when a point misses every multiple of the step (the list then holds
    // the indices added so far); else the sorted indices and 1.
    int getInstanceIndices(featPatternIndexListT& indices) const;
    // The highest index plus 1; 0 when getInstanceIndices fails.
    int getInstanceCount() const;
    // 1 when the list (built here when null; 0 when that fails) is exactly
    // 0, 1, 2, ...; an empty list counts as complete.
    int isComplete(const featPatternIndexListT* indices) const;

    double minStepAngle() const { return minStepAngle_; }
    double radius() const { return radius_; }
    point2dS centre() const { return centre_; }
    int found() const { return found_; }
    double stepAngle() const { return found_ ? stepAngle_ : 0.0; }
    int counterClockwise() const { return counterClockwise_; }

private:
    // The larger common step of the counter-clockwise and the clockwise
    // angles from the first point (a tie within 1e-6 goes to
    // counter-clockwise, which is recorded); 0 when both are below
    // minStepAngle.
    double findStepAngle();

    double minStepAngle_;
    double radius_ = -1.0;
    point2dS centre_;
    int32_t found_ = 0;
    double stepAngle_ = 0.0;
    int32_t counterClockwise_ = 1;
};

// The common step of the values (in any order): the tolerant greatest
// common divisor of every value above 1e-8, relative to the first such
// value; 0 when there is none.
double commonStep(const double* values, int count);
// The remainder of a by b that reads 0 when a lies within 1e-6 of a
// multiple of b.
double tolerantRemainder(double a, double b);
// Sorts ascending (insertion passes with the gaps 1, 4, 13, 40, ...).
void shellSort(double* values, int count);
