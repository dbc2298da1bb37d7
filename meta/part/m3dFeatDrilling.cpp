// The drilling feature: its values and points, its frame, turning it end for
// end, its scale, transform, axes and axis test; and the thread annotation
// set of a feature.
#include <cmath>

#include "m3dAnnotation.h"
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "metaGeom.h"
#include "metaKeys.h"

namespace {

// The optional lengths that scale and transform multiply, in the order they
// are visited.
const char* const kOptionalLengths[] = {
    "COUNTERBOREDEPTH",    "COUNTERBOREDIAMETER", "COUNTERSINKDEPTH",
    "ENDCOUNTERSINKDEPTH", "ENDCOUNTERBOREDEPTH", "ENDCOUNTERBOREDIAMETER",
};

// The pairs that trade places when the drilling is turned end for end.
const char* const kEndTwins[][2] = {
    {"COUNTERBOREDEPTH", "ENDCOUNTERBOREDEPTH"},
    {"COUNTERBOREDIAMETER", "ENDCOUNTERBOREDIAMETER"},
    {"COUNTERSINKDEPTH", "ENDCOUNTERSINKDEPTH"},
    {"COUNTERSINKANGLE", "ENDCOUNTERSINKANGLE"},
};

// Reads the double child under childKey; found, when given, reports whether it held a number. The
// drilling getters create an absent child empty, so callers that must not add children test
// hasChild first.
double getLength(m3dFeatDrillingC& drilling, const char* childKey, int* found) {
    return getTypedProperty<metaObjDoubleC>(drilling, childKey, found);
}

// Writes value into the double child under childKey. It is shared by every generated setter and by
// scale, transform and invert.
void setLength(m3dFeatDrillingC& drilling, const char* childKey, double value) {
    setTypedProperty<metaObjDoubleC>(drilling, childKey, value);
}

// Every optional length that exists and holds a number, times the factor.
// A child without a number is left as it is: there is no value to scale.
void scaleOptionalLengths(m3dFeatDrillingC& drilling, double factor) {
    for (const char* childKey : kOptionalLengths) {
        // Tested before reading because the getter would otherwise append an empty child for each
        // absent key, and a plain drilling would gain six empty lengths on every scale.
        if (!drilling.hasChild(metaKey(childKey))) continue;
        int found = 0;
        double value = getLength(drilling, childKey, &found);
        if (found) setLength(drilling, childKey, value * factor);
    }
}

// The direction through the upper left 3x3 block, plus elements 3, 7 and
// 11, brought to unit length. False, out untouched, when the result has no
// length (or no finite one): a zero direction stays as it was instead of
// becoming NaN.
bool transformUnitDirection(const double m[16], const double d[3], double out[3]) {
    double v[3];
    // Example: the identity matrix and d = (0, 0, 2) give v = (0, 0, 2), length 2 and out (0, 0,
    // 1).
    for (int j = 0; j < 3; ++j) v[j] = d[0] * m[j] + d[1] * m[4 + j] + d[2] * m[8 + j] + m[4 * j + 3];
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated comparison also rejects a NaN length, since NaN compares false with everything.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    for (int j = 0; j < 3; ++j) out[j] = v[j] / length;
    return true;
}

// The three results are kept in locals before any write, so out may be the same array as a or b.
void vectorCross(const double a[3], const double b[3], double out[3]) {
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// 0 - v rather than -v, so that a zero coordinate stays +0.
void vectorNegate(double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = 0.0 - v[i];
}

void vectorMultiply(double v[3], double factor) {
    for (int i = 0; i < 3; ++i) v[i] *= factor;
}

// found is not asked for, so a point without exactly three values reads as (0, 0, 0), the same as
// a real origin.
void readPoint(const metaObjPoint3dC& point, double out[3]) { point.getPoint3d(out, nullptr); }

// The caller's get...Point has already found or created the child, so a null xyz still leaves the
// point child in the tree.
void writePoint(metaObjPoint3dC&& point, const double xyz[3]) {
    if (xyz) point.setValues(xyz, 3);
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

const mzComStringC& mDrillingStartPointC::typeKey() { return metaKeyOnce<"STARTPOINT">(); }
const mzComStringC& mDrillingDirectionC::typeKey() { return metaKeyOnce<"DIRECTION">(); }
const mzComStringC& mDrillingOrientationC::typeKey() { return metaKeyOnce<"ORIENTATION">(); }

// ---------------------------------------------------------------------------
// Values

#define DRILLING_DOUBLE_VALUE(name, keyText)                                                            \
    double m3dFeatDrillingC::get##name(int* found) { return getLength(*this, keyText, found); }          \
    void m3dFeatDrillingC::set##name(double value) { setLength(*this, keyText, value); }

// Each expansion gives a getter and setter pair that reads and writes one double child by key
// through getLength and setLength.
DRILLING_DOUBLE_VALUE(Depth, "DEPTH")
DRILLING_DOUBLE_VALUE(Diameter, "DIAMETER")
DRILLING_DOUBLE_VALUE(CounterboreDepth, "COUNTERBOREDEPTH")
DRILLING_DOUBLE_VALUE(CounterboreDiameter, "COUNTERBOREDIAMETER")
DRILLING_DOUBLE_VALUE(CountersinkDepth, "COUNTERSINKDEPTH")
DRILLING_DOUBLE_VALUE(CountersinkAngle, "COUNTERSINKANGLE")
DRILLING_DOUBLE_VALUE(EndCounterboreDepth, "ENDCOUNTERBOREDEPTH")
DRILLING_DOUBLE_VALUE(EndCounterboreDiameter, "ENDCOUNTERBOREDIAMETER")
DRILLING_DOUBLE_VALUE(EndCountersinkDepth, "ENDCOUNTERSINKDEPTH")
DRILLING_DOUBLE_VALUE(EndCountersinkAngle, "ENDCOUNTERSINKANGLE")
DRILLING_DOUBLE_VALUE(ConeAngle, "CONEANGLE")

#undef DRILLING_DOUBLE_VALUE

int m3dFeatDrillingC::getInverted(int* found) { return getTypedProperty<metaObjIntC>(*this, "INVERTED", found); }
int m3dFeatDrillingC::getConic(int* found) { return getTypedProperty<metaObjIntC>(*this, "CONIC", found); }
double m3dFeatDrillingC::getSinkAngle(int* found) {
    return getTypedProperty<metaObjDoubleC>(*this, "SINKANGLE", found);
}
void m3dFeatDrillingC::setInverted(int value) { setTypedProperty<metaObjIntC>(*this, "INVERTED", value); }
void m3dFeatDrillingC::setConic(int value) { setTypedProperty<metaObjIntC>(*this, "CONIC", value); }

// hasChild only looks, so these tests add nothing, unlike the getters of the same values.
bool m3dFeatDrillingC::hasCounterboreDepth() const { return hasChild(metaKey("COUNTERBOREDEPTH")); }
bool m3dFeatDrillingC::hasCounterboreDiameter() const { return hasChild(metaKey("COUNTERBOREDIAMETER")); }
bool m3dFeatDrillingC::hasCountersinkDepth() const { return hasChild(metaKey("COUNTERSINKDEPTH")); }
bool m3dFeatDrillingC::hasEndCounterboreDepth() const { return hasChild(metaKey("ENDCOUNTERBOREDEPTH")); }
bool m3dFeatDrillingC::hasEndCounterboreDiameter() const { return hasChild(metaKey("ENDCOUNTERBOREDIAMETER")); }
bool m3dFeatDrillingC::hasEndCountersinkDepth() const { return hasChild(metaKey("ENDCOUNTERSINKDEPTH")); }

// ---------------------------------------------------------------------------
// Points

mDrillingStartPointC m3dFeatDrillingC::getStartPointPoint() {
    // Found or created, so asking for a point of a drilling that lacks it appends the child.
    return mDrillingStartPointC(getOrCreateChild(mDrillingStartPointC::typeKey()), 0);
}
mDrillingDirectionC m3dFeatDrillingC::getDirectionPoint() {
    return mDrillingDirectionC(getOrCreateChild(mDrillingDirectionC::typeKey()), 0);
}
mDrillingOrientationC m3dFeatDrillingC::getOrientationPoint() {
    return mDrillingOrientationC(getOrCreateChild(mDrillingOrientationC::typeKey()), 0);
}

void m3dFeatDrillingC::getStartPoint(double out[3]) { readPoint(getStartPointPoint(), out); }
void m3dFeatDrillingC::getDirection(double out[3]) { readPoint(getDirectionPoint(), out); }
void m3dFeatDrillingC::getOrientation(double out[3]) { readPoint(getOrientationPoint(), out); }
void m3dFeatDrillingC::setStartPoint(const double xyz[3]) { writePoint(getStartPointPoint(), xyz); }
void m3dFeatDrillingC::setDirection(const double xyz[3]) { writePoint(getDirectionPoint(), xyz); }
void m3dFeatDrillingC::setOrientation(const double xyz[3]) { writePoint(getOrientationPoint(), xyz); }

// ---------------------------------------------------------------------------
// Frame and inversion

void m3dFeatDrillingC::getCoordinateSystem(double out[16]) {
    double origin[3], direction[3], orientation[3], yAxis[3];
    getStartPoint(origin);
    getDirection(direction);
    getOrientation(orientation);
    // Example: direction (0, 0, 1) and orientation (1, 0, 0) give yAxis (0, 1, 0).
    vectorCross(direction, orientation, yAxis);
    matrixFromAxes(origin, orientation, yAxis, out);
}

void m3dFeatDrillingC::invert() {
    // An invalid view is left alone, so nothing is created or toggled on it.
    if (!isValid()) return;
    double start[3], direction[3], orientation[3];
    getStartPoint(start);
    getDirection(direction);
    getOrientation(orientation);
    double depth = getDepth();
    // The new start is the old far end. Start (0, 0, 0), direction (0, 0, 1) and depth 5 give (0,
    // 0, 5). The step is depth times the direction as stored, so it equals DEPTH only for a unit
    // direction.
    for (int i = 0; i < 3; ++i) start[i] += direction[i] * depth;
    vectorNegate(direction);
    vectorNegate(orientation);
    setStartPoint(start);
    setDirection(direction);
    setOrientation(orientation);

    // An absent INVERTED reads 0 and becomes 1. Any nonzero value, not only 1, becomes 0.
    setInverted(getInverted() == 0 ? 1 : 0);

    // Both values are read before either is written. Example: COUNTERBOREDEPTH 3 with no
    // ENDCOUNTERBOREDEPTH ends as 0 and 3.
    for (const auto& twins : kEndTwins) {
        double atStart = getLength(*this, twins[0], nullptr);
        double atEnd = getLength(*this, twins[1], nullptr);
        setLength(*this, twins[0], atEnd);
        setLength(*this, twins[1], atStart);
    }
}

// ---------------------------------------------------------------------------
// Feature slots

int m3dFeatDrillingC::scale(double factor) {
    // The edits run inside m3dRunPass on this node's tree, and .value hands back what the lambda
    // returned.
    return m3dRunPass(getTreePtr(), "m3dFeatDrillingC::scale", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        // An invalid view returns 1 with nothing scaled.
        if (!isValid()) return 1;
        scaleFeatureContent(factor);
        // Depth and diameter are read through the creating getters, so an absent one is written
        // back as 0.
        setDepth(getDepth() * factor);
        setDiameter(getDiameter() * factor);
        double start[3];
        getStartPoint(start);
        // The start point is scaled about the coordinate origin: (1, 2, 3) with factor 2 becomes
        // (2, 4, 6).
        vectorMultiply(start, factor);
        setStartPoint(start);
        // Only the optional lengths that are present change. The angles are not in
        // kOptionalLengths and keep their values.
        scaleOptionalLengths(*this, factor);
        return 1;
    }).value;
}

int m3dFeatDrillingC::transform(const double matrix[16]) {
    return m3dRunPass(getTreePtr(), "m3dFeatDrillingC::transform", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        // A null matrix gives 0 and touches nothing. It is tested before validity, so an invalid
        // view also reports it.
        if (!matrix) return 0;
        if (!isValid()) return 1;
        transformFeatureContent(matrix);

        double start[3];
        getStartPoint(start);
        // start is both the input and the output of this call.
        applyMatrix4x4(matrix, start, start);

        double direction[3], moved[3];
        getDirection(direction);
        // When the moved direction has no finite nonzero length, setDirection is skipped and the
        // old value stays.
        if (transformUnitDirection(matrix, direction, moved)) setDirection(moved);
        double orientation[3];
        getOrientation(orientation);
        if (transformUnitDirection(matrix, orientation, moved)) setOrientation(moved);

        // Element 15 scales the lengths and the start point already moved.
        double s = matrix[15];
        // With element 15 equal to 1 the lengths stay as they are. With 2, a depth of 5 becomes 10
        // and the moved start point is doubled.
        setDepth(getDepth() * s);
        setDiameter(getDiameter() * s);
        vectorMultiply(start, s);
        setStartPoint(start);
        scaleOptionalLengths(*this, s);
        return 1;
    }).value;
}

unsigned m3dFeatDrillingC::getAxes(featureAxisListT& axes) {
    // Asked first, so that a drilling without a history is not given an
    // empty one by the lookup.
    if (!hasAlternateHistory()) return unsigned(axes.size());
    // Returns whatever count the history's getAxes gives after adding its features' axes.
    return getAlternateHistory().getAxes(axes);
}

// Delegates to replaceByAlternateHistory and returns its result unchanged.
int m3dFeatDrillingC::buildAlternateHistory() { return replaceByAlternateHistory(); }

bool m3dFeatDrillingC::isAxisParallel(const double vector[3]) {
    // A null vector gives false before DIRECTION is read.
    if (!vector) return false;
    double direction[3];
    getDirection(direction);
    // Compares DIRECTION as stored; it is not brought to unit length here.
    return vectorsParallel(direction, vector);
}

// ---------------------------------------------------------------------------
// The thread annotation set

const mzComStringC& m3dAnnotationSetThreadC::typeKey() { return metaKeyOnce<"ANNOTATIONSETTHREAD">(); }

int m3dAnnotationSetThreadC::scale(double factor) {
    // The bool from scaleChildren is mapped to 1 or 0.
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dAnnotationSetThreadC::transform(const double matrix[16]) {
    // The matrix is passed on as given, and the bool from transformChildren is mapped to 1 or 0.
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

m3dAnnotationSetThreadC m3dFeatGenC::getAnnotationSetThread() {
    // Without annotation sets, an empty view comes back and getAnnotationSets is never called.
    if (!hasAnnotationSets()) return m3dAnnotationSetThreadC();
    m3dAnnotationSetC set = getAnnotationSets().getAnnotationSet(m3dAnnotationSetThreadC::typeKey());
    // The found set's node is rebound as a thread annotation set view.
    return m3dAnnotationSetThreadC(set.getTreePtr(), 0);
}
