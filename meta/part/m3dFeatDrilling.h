// The drilling feature and its three-value points.
#pragma once

#include "m3dFeature.h"

// The node exists and its key is "DRILLING".
bool isDrillingNode(metaTreePtrT node);

// The three-value points of a drilling: its start point, the direction it
// runs in and the reference direction across its axis.
class mDrillingStartPointC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingStartPointC, metaObjPoint3dC)
    ~mDrillingStartPointC() override = default;
    static const mzComStringC& typeKey();
};

class mDrillingDirectionC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingDirectionC, metaObjPoint3dC)
    ~mDrillingDirectionC() override = default;
    static const mzComStringC& typeKey();
};

class mDrillingOrientationC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingOrientationC, metaObjPoint3dC)
    ~mDrillingOrientationC() override = default;
    static const mzComStringC& typeKey();
};

// "DRILLING": a hole of DIAMETER and DEPTH from STARTPOINT along DIRECTION,
// with optional counterbores and countersinks at its start and, under keys
// beginning with "END", at its far end.
//
// The getters find or create their child (an absent one is appended empty)
// and read its value: 0 with found 0 unless it holds a number. The "has"
// tests create nothing.
class m3dFeatDrillingC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatDrillingC, m3dFeatGenC)
    ~m3dFeatDrillingC() override = default;
    static const mzComStringC& typeKey();

    // -- Values -------------------------------------------------------------------
    double getDepth(int* found = nullptr);
    double getDiameter(int* found = nullptr);
    double getCounterboreDepth(int* found = nullptr);
    double getCounterboreDiameter(int* found = nullptr);
    double getCountersinkDepth(int* found = nullptr);
    double getCountersinkAngle(int* found = nullptr);
    double getEndCounterboreDepth(int* found = nullptr);
    double getEndCounterboreDiameter(int* found = nullptr);
    double getEndCountersinkDepth(int* found = nullptr);
    double getEndCountersinkAngle(int* found = nullptr);
    double getConeAngle(int* found = nullptr);
    int getInverted(int* found = nullptr);
    int getConic(int* found = nullptr);
    // "SINKANGLE": the full angle of a V-shaped hole bottom in degrees; 0
    // for a flat bottom.
    double getSinkAngle(int* found = nullptr);

    void setDepth(double value);
    void setDiameter(double value);
    void setCounterboreDepth(double value);
    void setCounterboreDiameter(double value);
    void setCountersinkDepth(double value);
    void setCountersinkAngle(double value);
    void setEndCounterboreDepth(double value);
    void setEndCounterboreDiameter(double value);
    void setEndCountersinkDepth(double value);
    void setEndCountersinkAngle(double value);
    void setConeAngle(double value);
    void setInverted(int value);
    void setConic(int value);

    bool hasCounterboreDepth() const;
    bool hasCounterboreDiameter() const;
    bool hasCountersinkDepth() const;
    bool hasEndCounterboreDepth() const;
    bool hasEndCounterboreDiameter() const;
    bool hasEndCountersinkDepth() const;

    // -- Points (found or created) ----------------------------------------------------
    mDrillingStartPointC getStartPointPoint();
    mDrillingDirectionC getDirectionPoint();
    mDrillingOrientationC getOrientationPoint();
    // The three values; (0, 0, 0) unless the child holds exactly three.
    void getStartPoint(double out[3]);
    void getDirection(double out[3]);
    void getOrientation(double out[3]);
    // Three values, in place when the child holds three, else rebuilt.
    void setStartPoint(const double xyz[3]);
    void setDirection(const double xyz[3]);
    void setOrientation(const double xyz[3]);

    // The drilling's frame: origin STARTPOINT, X axis ORIENTATION, Y axis
    // DIRECTION x ORIENTATION, Z their cross product.
    void getCoordinateSystem(double out[16]);
    // Turns the drilling end for end: the start moves by DEPTH along
    // DIRECTION, both directions are negated, INVERTED toggles and the
    // counterbore and countersink values trade places with their "END"
    // twins (all eight are written, 0 where one was absent).
    void invert();

    // -- Feature slots ------------------------------------------------------------------
    // Slot 0: the generic feature scale, then DEPTH, DIAMETER and STARTPOINT
    // (always written) and the present optional lengths times the factor.
    // Directions and angles stay. 1.
    int scale(double factor) override;
    // Slot 1: the generic feature transform, STARTPOINT as a point,
    // DIRECTION and ORIENTATION as directions of unit length (one that
    // comes out zero is left as it was), then the lengths and the moved
    // start point times element 15 of the matrix. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
    // Slot 2: the axes of the features of an existing alternate history; a
    // drilling without one adds none and gets no "HISTORY". The list's count.
    unsigned getAxes(featureAxisListT& axes) override;
    // 1: a drilling removes material.
    int getSolidOperation() override;
    // Slot 4: replaced by its alternate history; 0 without one.
    int buildAlternateHistory() override;
    // Slot 7: DIRECTION is parallel or antiparallel to the vector (true for
    // a zero vector on either side).
    bool isAxisParallel(const double vector[3]) override;
};
