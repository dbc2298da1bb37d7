/*
 * Implements the 2D-model operations over shape, text, dimension, connection, insertion-point and
 * hatch nodes as thin views that read and write keyed children through the small helpers in the
 * anonymous namespace. Scaling and transforming go down from a container to its children: a
 * dimension list passes to each dimension, then to its reference points and exploded shapes; a
 * hatch list passes to each hatch, then to its fill lines and loop geometry. Dimension operations
 * first try a prototype registered for the node's key, then act on the node itself. Hatch
 * numbering walks the hatches in order and stamps each position into the figure shapes their loops
 * reference.
 */
#include "metaKeys.h"
#include "m2dShapes.h"

#include <cmath>

#include "m2dText.h"
#include "metaObjScalar.h"
#include "metaViewRegistry.h"

namespace {

// The node of a view as a plain view, for the child operations that a view
// with several view bases would name ambiguously.
metaObjectC nodeView(const metaObjectVirtualDataBaseC& view) { return metaObjectC(view.getTreePtr(), 0); }

// Reads through a plain view of the node, so a value that is missing reads 0 and leaves a child
// behind.
double keyedDouble(const metaObjectVirtualDataBaseC& owner, const char* key) {
    metaObjectC node = nodeView(owner);
    return getTypedProperty<metaObjDoubleC>(node, key);
}
void setKeyedDouble(const metaObjectVirtualDataBaseC& owner, const char* key, double value) {
    metaObjectC node = nodeView(owner);
    setTypedProperty<metaObjDoubleC>(node, key, value);
}
// Only tests: unlike keyedChild it adds no child, which is why the has-tests can stay const.
bool hasKeyedChild(const metaObjectVirtualDataBaseC& owner, const char* key) {
    return nodeView(owner).hasChild(mzComStringC(key, -1));
}
// Finds or creates the child, so every view built from it stands on a node.
metaTreePtrT keyedChild(const metaObjectVirtualDataBaseC& owner, const char* key) {
    metaObjectC node = nodeView(owner);
    return node.getOrCreateChild(key);
}
// A keyed double multiplied by the factor when the owner has it.
void scaleDoubleIfPresent(const metaObjectVirtualDataBaseC& owner, const char* key, double factor) {
    // The has-test comes first so scaling never creates a missing size: "DIMARSZ" 2.5 with factor
    // 4 becomes 10, and a dimension without "DIMARSZ" still has none afterwards.
    if (hasKeyedChild(owner, key)) setKeyedDouble(owner, key, keyedDouble(owner, key) * factor);
}
// A "POINT" read as two values, mapped and written back as two.
void transformPoint(mObjPoint2dC point, const matrix3x3S& matrix) {
    // Goes through writePoint2dExact, so a "POINT" that held three values or none comes out
    // holding two.
    writePoint2dExact(point, matrix.apply(readPoint2d(point)));
}

}  // namespace

// Writes the two values, rebuilding a list that does not hold two.
void writePoint2dExact(mObjPoint2dC point, const point2dS& p) {
    double values[2] = {p.x, p.y};
    // Writing with a count of 2 replaces the whole list, which is what restores a malformed point
    // to exactly two values.
    point.setValues(values, 2);
}

// --- Shape base ----------------------------------------------------------------------

mzComStringC m2dShapeBaseC::getClassification() {
    // A "SHAPEATTR" item keeps its classification as a direct string child, read here without a
    // found flag; other items go through the extended attributes.
    if (keyEquals(m2dShapeAttrC::typeKey())) return m2dShapeAttrC(getTreePtr(), 0).getClassification(nullptr);
    // The test comes before getExtAttributes so that reading a classification does not add an
    // empty "EXTATTRLIST".
    if (!hasExtAttributes()) return mzComStringC("", -1);
    mExtAttrBaseC attribute = getExtAttributes().findAttribute(mzComStringC("TVN_CLASSIFICATION", -1));
    if (!attribute.isValid()) return mzComStringC("", -1);
    return attribute.getValueText();
}

mExtAttrListC m2dShapeBaseC::getExtAttributes() { return mExtAttrListC(getOrCreateChild("EXTATTRLIST"), 0); }

bool m2dShapeBaseC::hasExtAttributes() const { return hasChild(mzComStringC("EXTATTRLIST", -1)); }

metaObjectRefC m2dShapeBaseC::getReference() { return metaObjectRefC(getOrCreateChild("MOREF"), 0); }

// The reference's target as a shape: defined here, where the shape is known.
m2dShapeBaseC metaObjectRefC::getTargetShape() const { return m2dShapeBaseC(getTarget(), 0); }

// Goes through getReference, so an item without "MOREF" gains an empty reference child first.
m2dShapeBaseC m2dShapeBaseC::getReferencedShape() { return getReference().getTargetShape(); }

void m2dShapeBaseC::setReferenceTarget(metaTreePtrT node) { getReference().setTarget(node); }

void m2dHatchShapeC::setHatchIndex(int index) { setTypedProperty<metaObjIntC>(*this, "HATCHIDX", index); }

const mzComStringC& m2dShapeAttrC::typeKey() { return metaKeyOnce<"SHAPEATTR">(); }

mzComStringC m2dShapeAttrC::getClassification(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "CLASSIFICATION", found);
}

int m2dShapeAttrC::getShapeType() { return getTypedProperty<metaObjIntC>(*this, "SHAPETYP"); }

int m2dShapeAttrC::getShapeWidth() { return getTypedProperty<metaObjIntC>(*this, "SHAPEWIDTH"); }

// --- Text ------------------------------------------------------------------------------

mObjPoint2dC m2dTextC::pointView() { return mObjPoint2dC(keyedChild(*this, "POINT"), 0); }
double m2dTextC::getTextBH() { return keyedDouble(*this, "TEXTBH"); }
void m2dTextC::setTextBH(double value) { setKeyedDouble(*this, "TEXTBH", value); }
double m2dTextC::getHeight() { return keyedDouble(*this, "HEIGHT"); }
void m2dTextC::setHeight(double value) { setKeyedDouble(*this, "HEIGHT", value); }

// Multiplies both heights and the point: "HEIGHT" 3.5 with factor 2 becomes 7. An invalid view is
// left as it is but still reports 1.
int m2dTextC::scale(double factor) {
    if (!isValid()) return 1;
    setTextBH(getTextBH() * factor);
    setHeight(getHeight() * factor);
    point2dS p = readPoint2d(pointView());
    writePoint2dExact(pointView(), point2dS{p.x * factor, p.y * factor});
    return 1;
}

// Only the point moves; heights stay as they are.
int m2dTextC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return 1;
    transformPoint(pointView(), matrix);
    return 1;
}

// --- Dimensions ---------------------------------------------------------------------------

mObjPoint2dC m2dDimRefC::pointView() { return mObjPoint2dC(keyedChild(*this, "POINT"), 0); }
point2dS m2dDimRefC::getPoint() { return readPoint2d(pointView()); }
double m2dDimRefC::getRadius() { return keyedDouble(*this, "DIMRAD"); }
void m2dDimRefC::setRadius(double radius) { setKeyedDouble(*this, "DIMRAD", radius); }
bool m2dDimRefC::hasRadius() const { return hasKeyedChild(*this, "DIMRAD"); }

mObjPoint2dC m2dDimBaseC::pointView() { return mObjPoint2dC(keyedChild(*this, "POINT"), 0); }
bool m2dDimBaseC::hasPoint() const { return hasKeyedChild(*this, "POINT"); }
double m2dDimBaseC::getArrowSize() { return keyedDouble(*this, "DIMARSZ"); }
void m2dDimBaseC::setArrowSize(double size) { setKeyedDouble(*this, "DIMARSZ", size); }
bool m2dDimBaseC::hasArrowSize() const { return hasKeyedChild(*this, "DIMARSZ"); }
double m2dDimBaseC::getFontSize() { return keyedDouble(*this, "DIMFNTSZ"); }
void m2dDimBaseC::setFontSize(double size) { setKeyedDouble(*this, "DIMFNTSZ", size); }
bool m2dDimBaseC::hasFontSize() const { return hasKeyedChild(*this, "DIMFNTSZ"); }
m2dExplodedDimsC m2dDimBaseC::getExplodedDims() { return m2dExplodedDimsC(keyedChild(*this, "EXPLDIMS"), 0); }
m2dDimRefsC m2dDimBaseC::getDimRefs() { return m2dDimRefsC(keyedChild(*this, "DIMREFS"), 0); }

int m2dDimBaseC::transform(const matrix3x3S& matrix) {
    // When a prototype is registered for this key and is not this object, the guard binds it to
    // this node for the call and its override runs instead. The identity check lets the prototype
    // fall through to the code below rather than dispatch to itself again.
    metaPrototypeRefT<m2dDimBaseC> ref(getTreePtr());
    if (ref.get() && ref.get() != this) {
        metaPrototypeGuardT<m2dDimBaseC> guard = ref.bind();
        guard.activate();
        return ref.get()->transform(matrix);
    }
    // Reached on the prototype itself or when no prototype exists.
    if (!isValid()) return 1;
    transformPoint(pointView(), matrix);
    m2dDimRefsC refs = getDimRefs();
    for (int i = 0; i < refs.getCount(); ++i) transformPoint(refs.getAt(i).pointView(), matrix);
    getExplodedDims().transform(matrix);
    return 1;
}

// Same dispatch as transform; the fallback below scales only values that are present.
int m2dDimBaseC::scale(double factor) {
    metaPrototypeRefT<m2dDimBaseC> ref(getTreePtr());
    if (ref.get() && ref.get() != this) {
        metaPrototypeGuardT<m2dDimBaseC> guard = ref.bind();
        guard.activate();
        return ref.get()->scale(factor);
    }
    if (!isValid()) return 1;
    scaleDoubleIfPresent(*this, "DIMARSZ", factor);
    scaleDoubleIfPresent(*this, "DIMFNTSZ", factor);
    // Unlike transform, which creates "POINT" through pointView, scaling touches it only when
    // present. Reference points are scaled in every case, but their radius only when present.
    if (hasPoint()) pointView().scaleValues(factor);
    m2dDimRefsC refs = getDimRefs();
    for (int i = 0; i < refs.getCount(); ++i) {
        m2dDimRefC dimRef = refs.getAt(i);
        dimRef.pointView().scaleValues(factor);
        scaleDoubleIfPresent(dimRef, "DIMRAD", factor);
    }
    getExplodedDims().scale(factor);
    return 1;
}

void m2dDimsC::scale(double factor) {
    // Each dimension gets the same factor; the 1 it returns is dropped.
    forEachFixed([&](m2dDimBaseC dim) { dim.scale(factor); });
}

void m2dDimsC::transform(const matrix3x3S& matrix) {
    forEachFixed([&](m2dDimBaseC dim) { dim.transform(matrix); });
}

// --- Connection and insertion points ------------------------------------------------------

mObjPoint3dC m2dConnPointC::pointView() { return mObjPoint3dC(keyedChild(*this, "POINT3D"), 0); }
mObjVec3dC m2dConnPointC::vectorView() { return mObjVec3dC(keyedChild(*this, "VEC3D"), 0); }
void m2dConnPointC::getVector(double out[3]) { vectorView().getPoint3d(out, nullptr); }
void m2dConnPointC::scale(double factor) { pointView().scaleValues(factor); }

void m2dConnPointC::transform(const double matrix[16]) {
    // The point takes the translation row and the vector does not, so a direction turns but never
    // moves.
    pointView().transformPoint3d(matrix);
    vectorView().transformVector3d(matrix);
}

void m2dConnectionsC::scale(double factor) {
    for (int i = 0; i < getCount(); ++i) getAt(i).scale(factor);
}

void m2dConnectionsC::transform(const double matrix[16]) {
    for (int i = 0; i < getCount(); ++i) getAt(i).transform(matrix);
}

mObjPoint2dC m2dInsertPointC::pointView() { return mObjPoint2dC(keyedChild(*this, "POINT"), 0); }
point2dS m2dInsertPointC::getPoint() { return readPoint2d(pointView()); }
double m2dInsertPointC::getRotation() { return keyedDouble(*this, "ROTATION"); }
// The rotation is an angle, so only the point is multiplied.
void m2dInsertPointC::scale(double factor) { pointView().scaleValues(factor); }

// --- Hatches --------------------------------------------------------------------------------

void m2dHatchLoopRefListC::setHatchIndex(int index) {
    for (int i = 0; i < getCount(); ++i) {
        metaTreePtrT target = getAt(i).getTarget();
        // References without a target are skipped.
        if (target) m2dHatchShapeC(target, 0).setHatchIndex(index);
    }
}

m2dHatchLoopShapeListC m2dHatchLoopC::getGeometry() {
    return m2dHatchLoopShapeListC(keyedChild(*this, "M2DHATCHLOOPGEOM"), 0);
}
m2dHatchLoopRefListC m2dHatchLoopC::getShapeRefs() {
    return m2dHatchLoopRefListC(keyedChild(*this, "M2DHATCHLOOPSHREFS"), 0);
}
void m2dHatchLoopC::setHatchIndex(int index) { getShapeRefs().setHatchIndex(index); }

void m2dHatchLoopsC::scale(double factor) {
    // Walks the raw children, so each child is taken as a loop whatever its key; a view without a
    // node gives an empty walk.
    for (metaTreePtrT c = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        m2dHatchLoopC(c, 0).getGeometry().scale(factor);
}

void m2dHatchLoopsC::setHatchIndex(int index) {
    for (metaTreePtrT c = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        m2dHatchLoopC(c, 0).setHatchIndex(index);
}

void m2dHatchLinesC::scale(double factor) {
    // Calls the line's mBaseLine2dC scale directly on each entry.
    for (int i = 0; i < getCount(); ++i) getAt(i).mBaseLine2dC::scale(factor);
}

m2dHatchLinesC m2dHatchC::getHatchLines() { return m2dHatchLinesC(keyedChild(*this, "M2DHATCHLINES"), 0); }
bool m2dHatchC::hasHatchLines() const { return hasKeyedChild(*this, "M2DHATCHLINES"); }
m2dHatchLoopsC m2dHatchC::getLoops() { return m2dHatchLoopsC(keyedChild(*this, "M2DHATCHLOOPS"), 0); }

// Both getters create their lists, so scaling a hatch adds empty "M2DHATCHLINES" and
// "M2DHATCHLOOPS" children when they are missing.
void m2dHatchC::scale(double factor) {
    getHatchLines().scale(factor);
    getLoops().scale(factor);
}

void m2dHatchC::setHatchIndex(int index) { getLoops().setHatchIndex(index); }

void m2dHatchesC::scale(double factor) {
    for (metaTreePtrT c = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        m2dHatchC(c, 0).scale(factor);
}

// Three hatches receive 0, 1 and 2 and the result is 3; an empty or nodeless list returns 0.
int m2dHatchesC::numberHatches() {
    int index = 0;
    for (metaTreePtrT c = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        m2dHatchC(c, 0).setHatchIndex(index++);
    return index;
}

// --- Node tests and vector utilities ----------------------------------------------------------

bool isShapeAttrNode(metaTreePtrT node) { return node && node.hasKey() && node.getKey() == m2dShapeAttrC::typeKey(); }
bool isShapeAttr(const metaObjectC& view) { return isShapeAttrNode(view.getTreePtr()); }
bool isFigure(const metaObjectC& view) { return view.keyEquals(mzComStringC("FIGURE", -1)); }
bool isLine(const metaObjectC& view) { return view.keyEquals(mzComStringC("LINE", -1)); }

int vecMulMatrix3x3(const double m[9], double x, double y, double z, double out[3]) {
    // out[j] takes column j of the matrix stored row by row. With z = 1, m[6] and m[7] act as
    // translation: an identity matrix with m[6] = 5 maps (1, 2, 1) to (6, 2, 1).
    for (int j = 0; j < 3; ++j) out[j] = x * m[j] + y * m[3 + j] + z * m[6 + j];
    return 1;
}

int vecMulMatrix4x4(const double m[16], double x, double y, double z, double w, double out[4]) {
    // w = 1 adds the translation row m[12..14]; w = 0 drops it, as for direction vectors.
    for (int j = 0; j < 4; ++j) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + w * m[12 + j];
    return 1;
}

double vectorLength2d(const point2dS& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

point2dS vectorScaledTo2d(const point2dS& v, double length) {
    double own = vectorLength2d(v);
    // A zero vector is returned unchanged, which avoids dividing by zero.
    if (own == 0.0) return v;
    // (3, 4) scaled to length 10: own is 5, so the result is (6, 8).
    return point2dS{v.x * length / own, v.y * length / own};
}

// Turns a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
point2dS vectorPerpendicular2d(const point2dS& v) { return point2dS{-v.y, v.x}; }

double vectorDot2d(const point2dS& a, const point2dS& b) { return a.x * b.x + a.y * b.y; }

// Converts degrees to radians, so 90 becomes pi/2.
matrix3x3S rotationMatrix2d(double degrees) { return matrix3x3S::rotation(degrees * 3.141592653589793 / 180.0); }

void setMatrixTranslation2d(matrix3x3S& matrix, const point2dS& p) {
    // m[6] and m[7] are the first two entries of the third row, the translation row under the
    // row-vector convention; every other entry is left as it is.
    matrix.m[6] = p.x;
    matrix.m[7] = p.y;
}

void releaseCountedLock(lazyCriticalSectionC& lock, int& count) {
    if (count <= 0) return;
    // Compares the value before the decrement: a count of 2 drops to 1 and keeps the lock, while a
    // count of 1 drops to 0 and leaves it.
    if (count-- == 1) lock.leave();
}
