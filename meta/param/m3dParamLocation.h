// Locations ("PLOC"): where a body's coordinate system stands and how it is
// turned, as one of five location types.
//
//   TYPE  "PLOCVALS"              placement
//   0     x y z  aZ bY cX         rotationFromAngles(aZ, bY, cX), then the translation
//   1     x y z  ax ay az         rows u, a x u, a (u = perpendicularAxis(a)), then the translation
//   2     x y z                   the translation alone
//   3     ax ay az                as type 1 at the origin
//   4     aZ bY cX                rotationFromAngles at the origin
//
// Any other TYPE is accepted and places nothing: the zero matrix. Angles
// are degrees; matrices are 16 doubles in row order with row vectors and
// the translation in elements 12 to 14. The axis of types 1 and 3 is used
// as stored, not normalised; an axis of exactly (0, 0, 0) has no direction
// to turn to and keeps the identity rotation.
#pragma once

#include "m3dParamEntity.h"

// The rotation that turns a row vector about Z by angleZ first, then about
// Y by angleY, then about X by angleX (degrees): Rz * Ry * Rx. Returns out.
double* makeRotationMatrix(double out[16], double angleX, double angleY, double angleZ);

// The values of a location: every child of "PLOCVALS", in order.
class m3dParamLocationValuesC : public metaObjListValContainerT<double> {
public:
    META_VIEW_CONSTRUCTORS(m3dParamLocationValuesC, metaObjListValContainerT<double>)
    ~m3dParamLocationValuesC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamLocationC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamLocationC, m3dParamEntityC)
    ~m3dParamLocationC() override = default;

    static const mzComStringC& typeKey();

    // The integer "TYPE"; 0 when missing.
    int getType();
    m3dParamLocationValuesC getValues();
    int getValueCount();
    // The i-th value; 0.0 when there is none.
    double getValue(int index);
    // A new value at the end; 1.
    int addValue(double value);

    bool isPositionAndAngles();
    bool isPositionAndAxis();
    bool isPositionOnly();
    bool isAxisOnly();
    bool isAnglesOnly();

    void getMatrix(double out[16]);
    // Values 0, 1 and 2 for the types with a position (0, 1 and 2); else 0.
    double getTranslationX();
    double getTranslationY();
    double getTranslationZ();
    // The angles of getMatrix, in 0 ... 360.
    double getRotationX();
    double getRotationY();
    double getRotationZ();

    // The angles of a rotation matrix in degrees: about Y in -90 ... 90, the
    // others in -180 ... 180; at Y = +-90 the Z angle is 0 and X takes all.
    static double angleAboutX(const double m[16]);
    static double angleAboutY(const double m[16]);
    static double angleAboutZ(const double m[16]);
    // Rx(angleX) * Ry(angleY) * Rz(angleZ): a row vector turns about X
    // first, then Y, then Z.
    static void rotationFromAngles(double angleZ, double angleY, double angleX, double out[16]);
    // A unit vector perpendicular to the axis (of any length). A direction
    // too short to tell (x and y below 1e-8, z 0) answers (0, -1, 0).
    static void perpendicularAxis(const double axis[3], double out[3]);

    // The feature instances of the document, in order, whose location is
    // this very node.
    m3dParamFeatureInstanceListT getFeatureInstances();

    // Multiplies the position of types 0, 1 and 2 by the factor; axes and
    // angles stay. Only existing values are written. 1.
    int scale(double factor) override;
    // Places the location by getMatrix * matrix and writes back what its
    // type can hold (types 3 and 4 lose the translation; angles are written
    // as computed). Only existing values are written. 1.
    int transform(const double matrix[16]) override;
};
