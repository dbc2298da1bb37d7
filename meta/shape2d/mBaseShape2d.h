// The 2D base shapes: typed views over the shape nodes that sketches and
// drawings share.
//
//   "LINE"        first "POINT" start, second "POINT" end
//   "ARC"         "POINT" start, "POINT" on the arc between them, "POINT" end
//   "CIRCLE"      "POINT" centre, "RAD" radius
//   "ELLIPSE"     "POINT" centre, "ANGLE" direction of the first semi-axis
//                 (degrees, counter-clockwise from x), "RAD1" and "RAD2" the
//                 semi-axes (the second at ANGLE + 90)
//   "ELLIPSEARC"  as the ellipse, plus "ANGLE1" and "ANGLE2": the parameter
//                 angles (degrees) of start and end; the arc runs
//                 counter-clockwise in the parameter from ANGLE1 to ANGLE2
//   "ICRV2D"      the curve's points as "POINT" children in order
//   "SPOINT"      "POINT" the point
//
// The parameter t of an ellipse gives centre + R(ANGLE)*(RAD1 cos t,
// RAD2 sin t), R the counter-clockwise rotation. Angles in the nodes are
// degrees; the step of polygonize is in radians, 0 meaning 5 degrees.
//
// mBaseShape2dC is the interface of all of them. Its slots dispatch by the
// node's key: a slot that a class does not answer itself looks up the
// calling thread's prototype registered under "mBaseShape2dC" for the key,
// binds it to the node for the call and asks it, so a plain mBaseShape2dC
// view over any shape node behaves as the class of its key. With no key, no
// registered class, or on the prototype itself, the slot's neutral default
// answers: length 0.0, the box of the own polygon, transform 0, polygonize 0
// (the list untouched), scale 1, the approximation of the own polygon, the
// first and last polygon point as end points (0 with fewer than two),
// setEndPoints 0, reverse 0.
//
// Reading a point of a line or an arc creates the missing "POINT" children
// up to it; reading the single point or a scalar of the other shapes creates
// that child when it is missing. Missing values read as 0. Nothing logs or
// throws on bad data.
#pragma once

#include "mGeom2d.h"
#include "metaObjScalar.h"
#include "metaObjValue.h"
#include "metaObject.h"

class mBaseShapes2dC;

// The step a polygonize of 0 stands for: 5 degrees in radians.
constexpr double kShapeDefaultStep = 0.08726646259971647;

// The regular points of a closed or elliptic polygon run from the start
// parameter in steps while a further step still stays below the end, then
// the end point follows. A step that reaches the end only up to rounding
// counts as staying below it, so that a step dividing the sweep gives every
// point (a circle at 5 degrees: 0, 5, ..., 355 and the closing point) however
// the sum of the steps rounds.
inline double regularPointLimit(double end, double step) { return end - step * (1.0 - 1e-9); }

// A polygon never gets more points than this; a step that would need more
// (or a negative or non-finite one) gives no polygon.
constexpr uint64_t kShapeMaxPolygonPoints = uint64_t(1) << 20;

class mBaseShape2dC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mBaseShape2dC, metaObjectC)
    ~mBaseShape2dC() override;

    // The name the shape classes are registered under.
    static constexpr const char* kInterfaceName = "mBaseShape2dC";

    // Slot 0.
    virtual double length();
    // Slot 1: 1 when the shape has a box.
    virtual int getBoundingBox(point2dS& min, point2dS& max);
    // Slot 2: 1 when done, 0 when unsupported.
    virtual int transform(const matrix3x3S& matrix);
    // Slot 3: empties the list and writes the polygon; the number of points.
    virtual int polygonize(point2dListT& out, double step);
    // Slot 4: multiplies every coordinate and length by the factor; 1.
    virtual int scale(double factor);
    // Slot 5: appends lines, arcs and circles that approximate the shape to
    // the target list; how many.
    virtual int approximate(double step, double tolerance, mBaseShapes2dC& target);
    // Slot 6: 1, or 0 when the shape has no two ends.
    virtual int getEndPoints(point2dS& start, point2dS& end);
    // Slot 7: 1, or 0 when unsupported.
    virtual int setEndPoints(const point2dS& start, const point2dS& end);
    // Slot 8: 1, or 0 when unsupported.
    virtual int reverse();

    // The calling thread's prototype registered under "mBaseShape2dC" for
    // the node's key; null for a node without key or an unregistered key.
    static mBaseShape2dC* findShapePrototype(metaTreePtrT node);

protected:
    // The default box: that of the own polygon for step 0.
    int polygonBoundingBox(point2dS& min, point2dS& max);

    // The step polygonize works with: the default for 0.
    static double effectiveStep(double step) { return step == 0.0 ? kShapeDefaultStep : step; }
    // The point of the keyed single "POINT" child (created when missing).
    point2dS readPointChild();
    void writePointChild(const point2dS& p);
    double readDouble(const char* key);
    void writeDouble(const char* key, double value);
};

// A shape class with a second view base has two metaObjectC bases over its
// one node handle. The node queries used most are taken from the shape's
// side; for the others, name the base (view.mBaseShape2dC::copyNode(0)).
#define META_SHAPE_NODE_MEMBERS()                                                          \
    bool isValid() const { return mBaseShape2dC::isValid(); }                              \
    bool hasKey() const { return mBaseShape2dC::hasKey(); }                                \
    mzComStringC getKey() const { return mBaseShape2dC::getKey(); }                        \
    bool keyEquals(const mzComStringC& text) const { return mBaseShape2dC::keyEquals(text); } \
    int getChildCount() const { return mBaseShape2dC::getChildCount(); }                   \
    metaTreePtrT getChildAt(int index) const { return mBaseShape2dC::getChildAt(index); }  \
    metaTreePtrT findChild(const mzComStringC& key) const { return mBaseShape2dC::findChild(key); }

// "LINE".
class mBaseLine2dC : public mBaseShape2dC, public metaObjListPoint2dContainerC {
public:
    mBaseLine2dC() = default;
    mBaseLine2dC(metaTreePtrT node, int owned) : mBaseShape2dC(node, owned) {}
    mBaseLine2dC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseShape2dC(source, owned) {}
    ~mBaseLine2dC() override;

    static const mzComStringC& typeKey();
    // A view over a new unattached "LINE" node, owning it when owned is 1.
    static mBaseLine2dC newShapeNode(int owned);

    point2dS getStartPoint();
    point2dS getEndPoint();
    mObjPoint2dC startPointView();
    mObjPoint2dC endPointView();

    double length() override;
    int getBoundingBox(point2dS& min, point2dS& max) override;
    int transform(const matrix3x3S& matrix) override;
    int polygonize(point2dListT& out, double step) override;
    int scale(double factor) override;
    int getEndPoints(point2dS& start, point2dS& end) override;
    int setEndPoints(const point2dS& start, const point2dS& end) override;
    int reverse() override;

    META_SHAPE_NODE_MEMBERS()
};

// "ARC": start, a point on the arc, end.
class mBaseArc2dC : public mBaseShape2dC, public metaObjListPoint2dContainerC {
public:
    mBaseArc2dC() = default;
    mBaseArc2dC(metaTreePtrT node, int owned) : mBaseShape2dC(node, owned) {}
    mBaseArc2dC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseShape2dC(source, owned) {}
    ~mBaseArc2dC() override;

    static const mzComStringC& typeKey();
    static mBaseArc2dC newShapeNode(int owned);

    point2dS getStartPoint();
    point2dS getMidPoint();
    point2dS getEndPoint();
    mObjPoint2dC startPointView();
    mObjPoint2dC midPointView();
    mObjPoint2dC endPointView();

    // The crossing of the perpendicular bisectors of start-mid and end-mid;
    // (0, 0) when the three points lie on a line or two of them coincide.
    point2dS getCenter();
    // The distance from the centre to the start point.
    double getRadius();
    // The angles of start and end point about the centre, degrees in [0, 360).
    void getAngles(double& startAngle, double& endAngle);
    double getStartAngle();
    double getEndAngle();
    // Whether the arc runs clockwise from start through mid to end.
    bool isClockwise();
    // Start and end angle in the arc's counter-clockwise order, the end
    // raised by 360 until it is above the start.
    void getSweepRange(double& start, double& end);
    // The swept angle in degrees, in [0, 360).
    double getSweepAngle();

    double length() override;
    int getBoundingBox(point2dS& min, point2dS& max) override;
    int transform(const matrix3x3S& matrix) override;
    int polygonize(point2dListT& out, double step) override;
    int scale(double factor) override;
    int getEndPoints(point2dS& start, point2dS& end) override;
    int setEndPoints(const point2dS& start, const point2dS& end) override;
    int reverse() override;

    META_SHAPE_NODE_MEMBERS()

private:
    // The three angles of start, mid and end.
    void threeAngles(const point2dS& centre, double& s, double& m, double& e);
};

// "CIRCLE".
class mBaseCircle2dC : public mBaseShape2dC {
public:
    META_VIEW_CONSTRUCTORS(mBaseCircle2dC, mBaseShape2dC)
    ~mBaseCircle2dC() override;

    static const mzComStringC& typeKey();
    static mBaseCircle2dC newShapeNode(int owned);

    point2dS getCenter();
    mObjPoint2dC centerView();
    double getRadius();
    void setRadius(double radius);

    double length() override;
    int getBoundingBox(point2dS& min, point2dS& max) override;
    // Moves the centre; the radius stays (scale changes it).
    int transform(const matrix3x3S& matrix) override;
    int polygonize(point2dListT& out, double step) override;
    int scale(double factor) override;
};

// The accessors and the scaling the ellipse and the ellipse arc share.
class mBaseEllipseCore2dC : public mBaseShape2dC {
public:
    META_VIEW_CONSTRUCTORS(mBaseEllipseCore2dC, mBaseShape2dC)
    ~mBaseEllipseCore2dC() override;

    point2dS getCenter();
    mObjPoint2dC centerView();
    double getAngle();
    void setAngle(double degrees);
    double getRad1();
    void setRad1(double radius);
    double getRad2();
    void setRad2(double radius);
    // The ends of the first and the second semi-axis.
    void getAxisPoints(point2dS& first, point2dS& second);
    // The same as vectors from the centre.
    void getAxisVectors(point2dS& first, point2dS& second);
    // RAD1 / RAD2; 0 when RAD2 is 0.
    double getRadiusRatio();

    // Centre, RAD1 and RAD2; the angles stay.
    int scale(double factor) override;

protected:
    // The point of parameter t (radians).
    point2dS pointAt(double t);
    // Points of parameter from t0 on, the step added up, while below
    // tEnd - step, then the point at tEnd; the number written (0 for a step
    // that is negative, not finite or too fine).
    int polygonizeRange(point2dListT& out, double t0, double tEnd, double step);
    // The transformed centre and the direction (degrees in [0, 360)) of the
    // transformed first semi-axis; with RAD1 0 its unit direction is used.
    void transformFrame(const matrix3x3S& matrix, point2dS& centre, double& angle);
};

// "ELLIPSE".
class mBaseEllipse2dC : public mBaseEllipseCore2dC {
public:
    META_VIEW_CONSTRUCTORS(mBaseEllipse2dC, mBaseEllipseCore2dC)
    ~mBaseEllipse2dC() override;

    static const mzComStringC& typeKey();

    // Moves the centre and turns ANGLE with the first semi-axis; the radii
    // stay (scale changes them).
    int transform(const matrix3x3S& matrix) override;
    int polygonize(point2dListT& out, double step) override;
};

// "ELLIPSEARC".
class mBaseEllipseArc2dC : public mBaseEllipseCore2dC {
public:
    META_VIEW_CONSTRUCTORS(mBaseEllipseArc2dC, mBaseEllipseCore2dC)
    ~mBaseEllipseArc2dC() override;

    static const mzComStringC& typeKey();

    double getAngle1();
    void setAngle1(double degrees);
    double getAngle2();
    void setAngle2(double degrees);
    // The points of ANGLE1 and ANGLE2.
    void getArcEndPoints(point2dS& start, point2dS& end);
    // ANGLE2, raised by 360 while ANGLE1 is above it, minus ANGLE1.
    double getSweepAngle();

    // As the ellipse; ANGLE1 and ANGLE2 become the parameters of the mapped
    // end points, exchanged for a mirroring matrix so that the arc covers
    // the mapped part of the ellipse.
    int transform(const matrix3x3S& matrix) override;
    // From ANGLE1 counter-clockwise to ANGLE2 (raised by 360 once when
    // below ANGLE1); always holds both end points.
    int polygonize(point2dListT& out, double step) override;
};

// The point data of an interpolated curve.
class mBaseIntCrvC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mBaseIntCrvC, metaObjectC)
    ~mBaseIntCrvC() override;

    // More than one "POINT3D" child, the first and the last equal within
    // 1e-8 per coordinate.
    bool isClosed3d() const;
};

// "ICRV2D".
class mBaseIntCrv2dC : public mBaseShape2dC, public mBaseIntCrvC {
public:
    mBaseIntCrv2dC() = default;
    mBaseIntCrv2dC(metaTreePtrT node, int owned) : mBaseShape2dC(node, owned) {}
    mBaseIntCrv2dC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseShape2dC(source, owned) {}
    ~mBaseIntCrv2dC() override;

    static const mzComStringC& typeKey();
    static mBaseIntCrv2dC newShapeNode(int owned);

    // The curve's "POINT" children.
    metaObjListPoint2dContainerC pointList() const;
    // More than one "POINT" child, the first and the last equal within 1e-8
    // per coordinate.
    bool isClosed() const;

    int getBoundingBox(point2dS& min, point2dS& max) override;
    int transform(const matrix3x3S& matrix) override;
    // The stored points in order.
    int polygonize(point2dListT& out, double step) override;
    int scale(double factor) override;
    // Approximates the stored points; the step is not used.
    int approximate(double step, double tolerance, mBaseShapes2dC& target) override;

    // Lines, arcs and circles through the stored points appended to the
    // target; how many (0 for a view without node).
    int approximateCurve(double tolerance, mBaseShapes2dC& target);

    META_SHAPE_NODE_MEMBERS()
};

// "SPOINT".
class mBasePoint2dC : public mBaseShape2dC {
public:
    META_VIEW_CONSTRUCTORS(mBasePoint2dC, mBaseShape2dC)
    ~mBasePoint2dC() override;

    static const mzComStringC& typeKey();

    point2dS getPoint();
    mObjPoint2dC pointView();

    double length() override;
    int getBoundingBox(point2dS& min, point2dS& max) override;
    int transform(const matrix3x3S& matrix) override;
    int polygonize(point2dListT& out, double step) override;
    int scale(double factor) override;
};

// The coordinates of a "POINT" view ((0, 0) unless it holds exactly two
// values), and writing them (in place when it holds two values).
point2dS readPoint2d(const mObjPoint2dC& view);
void writePoint2d(mObjPoint2dC view, const point2dS& p);

// The approximation of a point list by lines, arcs and circles.
//
// segmentPolyline fills kinds, one entry per remaining point (0 a line to
// the next point, 1 an arc through the next two, 2 a full circle through
// this and the next two; the entry of an arc's or circle's middle point
// repeats its kind), and removes the points it merged. tolerance is the
// distance of the circle fit and, as a percentage, the collinearity of two
// lines.
void segmentPolyline(point2dListT& points, blockArrayT<int32_t, 8>& kinds, double tolerance);
// Segments a copy of the points and appends the shapes to the target in
// the order of the points; how many.
int approximatePolyline(const point2dListT& points, double tolerance, mBaseShapes2dC& target);
