/*
 * Implements the annotation views. Each view wraps one meta tree node, and most accessors reach
 * their children through getOrCreateChild, so reading a missing child also adds it. Point kinds
 * scale and map their one point. A thread forwards through its "ANNOTATIONTHREADSPEC" container to
 * that container's first child, which works on its lengths and points. Custom dimensions, sets and
 * the set list hand their operation to scaleChildren or transformChildren, with an empty key
 * meaning every child. Cosmetic sketches compose their plane matrix with the transform and keep it
 * right-handed. The searches parse each annotation's "FACD" text and compare the names and
 * properties of the class record.
 */
#include "m3dAnnotation.h"

#include "m3dDocument.h"
#include "m3dMatrix.h"
#include "mDocClassify.h"
#include "metaGeom.h"
#include "metaKeys.h"

namespace {

// Multiplies every value the point view holds by the factor.
void scalePoint(mObjPoint3dC point, double factor) { point.scaleValues(factor); }

}  // namespace

// ---------------------------------------------------------------------------
// Point annotations

#define M3D_POINT_ANNOTATION_BODIES(cls, keyText)                                                  \
    const mzComStringC& cls::typeKey() { return metaKeyOnce<keyText>(); }                          \
    mObjPoint3dC cls::getPoint() { return mObjPoint3dC(getOrCreateChild(mObjPoint3dC::typeKey()), 0); } \
    int cls::scale(double factor) {                                                                \
        scalePoint(getPoint(), factor);                                                            \
        return 1;                                                                                  \
    }

// Each expansion gives the class its key, a getPoint that finds or creates the "POINT3D" child,
// and a scale that returns 1 whatever the child holds.
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationPointC, "ANNOTATIONPOINT")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationEdgeC, "ANNOTATIONEDGE")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationFaceC, "ANNOTATIONFACE")
M3D_POINT_ANNOTATION_BODIES(m3dAnnotationCustomDimRefPointC, "ANNOCUSTDIMREFPOINT")

#undef M3D_POINT_ANNOTATION_BODIES

int m3dAnnotationPointC::transform(const double matrix[16]) {
    // Maps the point with the full matrix, translation included.
    getPoint().transformPoint3d(matrix);
    return 1;
}

int m3dAnnotationEdgeC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    return 1;
}

int m3dAnnotationCustomDimRefPointC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    return 1;
}

// The point is mapped as a point and the direction as a vector; a scale of the face leaves the
// direction unchanged.
int m3dAnnotationFaceC::transform(const double matrix[16]) {
    getPoint().transformPoint3d(matrix);
    getDirection().transformVector3d(matrix);
    return 1;
}

// Finds or creates the "VEC3D" child, so transform writes a direction even when none was stored.
mObjVec3dC m3dAnnotationFaceC::getDirection() { return mObjVec3dC(getOrCreateChild(mObjVec3dC::typeKey()), 0); }

// ---------------------------------------------------------------------------
// Threads: the sizes, the axis and the diameter points of a thread annotation

namespace {

// The four doubles that scale multiplies; none of them is touched by transform.
const char* const kLengths[] = {"THLEN", "THDIA", "THFEATDIA", "THPITCH"};
const char* const kAxisPoint = "ANNOTHAXISPNT";
const char* const kAxisDirection = "ANNOTHAXISDIR";
// The diameter points, which are scaled and mapped in the same way as the axis point; the axis
// direction is in neither list.
const char* const kDiameterPoints[] = {"ANNOTHDIASTARTPNT", "ANNOTHDIAENDPNT", "ANNOFTDIASTARTPNT",
                                       "ANNOFTDIAENDPNT"};

// Finds or creates the named child, so a scale or transform writes every point it touches,
// including ones that were missing.
metaObjPoint3dC pointOf(metaObjectC& thread, const char* name) {
    return metaObjPoint3dC(thread.getOrCreateChild(name), 0);
}

void readPoint(metaObjectC& thread, const char* name, double out[3]) { pointOf(thread, name).getPoint3d(out, nullptr); }

void writePoint(metaObjectC& thread, const char* name, const double p[3]) { pointOf(thread, name).setValues(p, 3); }

}  // namespace

// Each length is read (0 when missing), multiplied and written back, so a missing length then
// appears as 0. For example, "THDIA" 10 with factor 2.54 becomes 25.4.
int m3dAnnotationThreadSpecificationC::scale(double factor) {
    for (const char* name : kLengths)
        setTypedProperty<metaObjDoubleC>(*this, name, getTypedProperty<metaObjDoubleC>(*this, name) * factor);
    pointOf(*this, kAxisPoint).scaleValues(factor);
    for (const char* name : kDiameterPoints) pointOf(*this, name).scaleValues(factor);
    return 1;
}

int m3dAnnotationThreadSpecificationC::transform(const double matrix[16]) {
    // A null matrix returns 0 before any child is read or created.
    if (!matrix) return 0;
    double direction[3], point[3];
    readPoint(*this, kAxisDirection, direction);
    readPoint(*this, kAxisPoint, point);
    // The tip is the axis point plus the direction. Mapping both and subtracting cancels the
    // translation and leaves the linear part applied to the direction. For example, point (1,0,0),
    // direction (0,0,1) and a translation by (5,0,0): the tip goes from (1,0,1) to (6,0,1), the
    // point to (6,0,0), and the direction stays (0,0,1).
    double tip[3] = {point[0] + direction[0], point[1] + direction[1], point[2] + direction[2]};
    applyMatrix4x4(matrix, tip, tip);
    applyMatrix4x4(matrix, point, point);
    writePoint(*this, kAxisPoint, point);
    // The subtraction uses the axis point as stored, read back after the write.
    readPoint(*this, kAxisPoint, point);
    geomSubtract3d(tip, point, direction);
    writePoint(*this, kAxisDirection, direction);
    for (const char* name : kDiameterPoints) pointOf(*this, name).transformPoint3d(matrix);
    return 1;
}

const mzComStringC& m3dAnnotationCylinderThreadSpecificationC::typeKey() { return metaKeyOnce<"ANNOTATIONCYLTHREADSPEC">(); }

const mzComStringC& m3dAnnotationConicThreadSpecificationC::typeKey() { return metaKeyOnce<"ANNOTATIONCONTHREADSPEC">(); }

const mzComStringC& m3dAnnotationThreadSpecificationContainerC::typeKey() { return metaKeyOnce<"ANNOTATIONTHREADSPEC">(); }

// Uses getChildAt(0), so nothing is created and the first child counts whatever its key; the const
// method cannot add a container child.
m3dAnnotationThreadSpecificationC m3dAnnotationThreadSpecificationContainerC::getSpecification() const {
    return m3dAnnotationThreadSpecificationC(getChildAt(0), 0);
}

int m3dAnnotationThreadSpecificationContainerC::scale(double factor) { return getSpecification().scale(factor); }

int m3dAnnotationThreadSpecificationContainerC::transform(const double matrix[16]) {
    return getSpecification().transform(matrix);
}

const mzComStringC& m3dAnnotationThreadC::typeKey() { return metaKeyOnce<"ANNOTATIONTHREAD">(); }

// Finds or creates the container, so asking for a thread's specification adds an empty
// "ANNOTATIONTHREADSPEC" when there is none.
m3dAnnotationThreadSpecificationContainerC m3dAnnotationThreadC::getSpecificationContainer() {
    return m3dAnnotationThreadSpecificationContainerC(
        getOrCreateChild(m3dAnnotationThreadSpecificationContainerC::typeKey()), 0);
}

m3dAnnotationThreadSpecificationC m3dAnnotationThreadC::getThreadSpecification() {
    return getSpecificationContainer().getSpecification();
}

int m3dAnnotationThreadC::scale(double factor) { return getThreadSpecification().scale(factor); }

int m3dAnnotationThreadC::transform(const double matrix[16]) { return getThreadSpecification().transform(matrix); }

// ---------------------------------------------------------------------------
// Annotation sets

#define M3D_ANNOTATION_SET_BODIES(cls, keyText, childKey)                 \
    const mzComStringC& cls::typeKey() { return metaKeyOnce<keyText>(); } \
    int cls::scale(double factor) {                                       \
        return scaleChildren(factor, childKey) ? 1 : 0;                   \
    }                                                                     \
    int cls::transform(const double matrix[16]) {                         \
        return transformChildren(matrix, childKey) ? 1 : 0;               \
    }

// The empty key makes scaleChildren and transformChildren visit every child. The cosmetic-draws
// set passes the sketch key, so only its "ANNOTATIONCOSSKETCH" children are handled. Each method
// answers 1 when that call succeeds, else 0.
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetPointC, "ANNOTATIONSETPOINT", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetEdgeC, "ANNOTATIONSETEDGE", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetFaceC, "ANNOTATIONSETFACE", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetCustomDimC, "ANNOTATIONSETCUSTOMDIM", mzComStringC())
M3D_ANNOTATION_SET_BODIES(m3dAnnotationSetCosmeticDrawsC, "ANNOTATIONSETCOSDRAWS", m3dAnnotationCosSketchC::typeKey())

#undef M3D_ANNOTATION_SET_BODIES

// ---------------------------------------------------------------------------
// Annotations and their class records

void m3dAnnotationC::getFacd(mzComStringC& out, int* found) {
    // found reports whether a string was there; out takes the property's value either way.
    out = getTypedProperty<metaObjStrC>(*this, "FACD", found);
}

mRCClassInstanceC m3dAnnotationC::getClassRecord() {
    mzComStringC text;
    int found = 0;
    getFacd(text, &found);
    // Without a "FACD" string, or with an empty one, nothing is parsed and an empty record is
    // returned.
    if (!found || text.isEmpty()) return mRCClassInstanceC();
    // The parsed root (with any top-level siblings the text had) belongs to
    // the returned view, which releases it.
    return mRCClassInstanceC(metaTreeParseText(text), 1);
}

const mzComStringC& m3dAnnotationFeatureC::typeKey() { return metaKeyOnce<"ANNOTATIONFEAT">(); }

// The array overload reads through the view overload, so it too creates "POINT3D" when missing.
void m3dAnnotationFaceC::getPoint(double out[3]) { getPoint().getPoint3d(out, nullptr); }

void m3dAnnotationFaceC::getDirection(double out[3]) { getDirection().getPoint3d(out, nullptr); }

// ---------------------------------------------------------------------------
// Thread accessors

#define M3D_THREAD_POINT_KEY(cls, keyText) \
    const mzComStringC& cls::typeKey() { return metaKeyOnce<keyText>(); }

M3D_THREAD_POINT_KEY(m3dAnnotationThreadAxisStartPointC, "ANNOTHAXISPNT")
M3D_THREAD_POINT_KEY(m3dAnnotationThreadAxisDirectionC, "ANNOTHAXISDIR")
M3D_THREAD_POINT_KEY(m3dAnnotationThreadDiameterStartPointC, "ANNOTHDIASTARTPNT")
M3D_THREAD_POINT_KEY(m3dAnnotationThreadDiameterEndPointC, "ANNOTHDIAENDPNT")
M3D_THREAD_POINT_KEY(m3dAnnotationThreadFeatureDiameterStartPointC, "ANNOFTDIASTARTPNT")
M3D_THREAD_POINT_KEY(m3dAnnotationThreadFeatureDiameterEndPointC, "ANNOFTDIAENDPNT")

#undef M3D_THREAD_POINT_KEY

double threadSizeValue(metaObjectC& sizes, const char* key, int* found) {
    // Free helpers, so the specification's inline getters and setters share one read and one write
    // path per length.
    return getTypedProperty<metaObjDoubleC>(sizes, key, found);
}

void setThreadSizeValue(metaObjectC& sizes, const char* key, double value) {
    setTypedProperty<metaObjDoubleC>(sizes, key, value);
}

mzComStringC m3dAnnotationThreadC::getThreadDescription(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "THDESC", found);
}

mzComStringC m3dAnnotationThreadC::getStandardName(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "THSTDNAME", found);
}

double m3dAnnotationThreadC::getDesignUnitBase(int* found) {
    return getTypedProperty<metaObjDoubleC>(*this, "DESIGNUNITBASE", found);
}

// Read as an int through the same typed-property path as the doubles.
int m3dAnnotationThreadSpecificationC::getThreadDirection(int* found) {
    return getTypedProperty<metaObjIntC>(*this, "THDIR", found);
}

// ---------------------------------------------------------------------------
// Custom dimensions

void m3dAnnotationCustomDimRefPointC::getPoint(double out[3]) { getPoint().getPoint3d(out, nullptr); }

mzComStringC m3dAnnotationCustomDimRefPointC::getPointName(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "ANNOCUSTDIMREFPOINTCN", found);
}

const mzComStringC& mObjAnnotationCustomDimViewTextPosC::typeKey() { return metaKeyOnce<"ANNOCUSTOMDIMVIEWTEXTPOST">(); }

const mzComStringC& m3dAnnotationCustomDimViewC::typeKey() { return metaKeyOnce<"ANNOCUSTDIMVIEW">(); }

int m3dAnnotationCustomDimViewC::getViewNumber(int* found) {
    return getTypedProperty<metaObjIntC>(*this, "VIEWNR", found);
}

mzComStringC m3dAnnotationCustomDimViewC::getViewText(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "VIEWTEXT", found);
}

int m3dAnnotationCustomDimViewC::getTextAlignment(int* found) {
    return getTypedProperty<metaObjIntC>(*this, "VIEWTEXTALIGN", found);
}

mObjAnnotationCustomDimViewTextPosC m3dAnnotationCustomDimViewC::getTextPositionView() {
    return mObjAnnotationCustomDimViewTextPosC(getOrCreateChild(mObjAnnotationCustomDimViewTextPosC::typeKey()), 0);
}

void m3dAnnotationCustomDimViewC::getTextPosition(double out[3]) { getTextPositionView().getPoint3d(out, nullptr); }

void m3dAnnotationCustomDimViewC::getViewMatrix(double out[16]) {
    // The rows of the upper 3x3 block of the standard views 0 to 5.
    static const double rows[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},    // front
        {-1, 0, 0, 0, 1, 0, 0, 0, -1},  // back
        {0, 0, -1, 0, 1, 0, 1, 0, 0},   // right
        {0, 0, 1, 0, 1, 0, -1, 0, 0},   // left
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   // top
        {1, 0, 0, 0, 0, 1, 0, -1, 0},   // bottom
    };
    // The identity is written first, so a missing or out-of-range view number leaves out as the
    // identity.
    identityMatrix4x4(out);
    int found = 0;
    int view = getViewNumber(&found);
    if (!found || view < 0 || view > 5) return;
    // Copies the 3x3 rows into the upper-left block of the 4x4, with a stride of 4. The
    // translation and the last row keep their identity values. For view 2 (right) this gives
    // out[2] = -1 and out[8] = 1, while out[0] and out[10] become 0.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r * 4 + c] = rows[view][r * 3 + c];
}

// Only the text position changes; "VIEWNR", "VIEWTEXT" and "VIEWTEXTALIGN" stay.
int m3dAnnotationCustomDimViewC::scale(double factor) {
    getTextPositionView().scaleValues(factor);
    return 1;
}

int m3dAnnotationCustomDimViewC::transform(const double matrix[16]) {
    getTextPositionView().transformPoint3d(matrix);
    return 1;
}

const mzComStringC& m3dAnnotationCustomDimRefPointListC::typeKey() { return metaKeyOnce<"ANNOCUSTDIMREFPOINTS">(); }

// The empty key makes every reference point go through the registry.
int m3dAnnotationCustomDimRefPointListC::scale(double factor) {
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dAnnotationCustomDimRefPointListC::transform(const double matrix[16]) {
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

const mzComStringC& m3dAnnotationCustomDimViewListC::typeKey() { return metaKeyOnce<"ANNOCUSTDIMVIEWLIST">(); }

// The empty key makes every view entry go through the registry.
int m3dAnnotationCustomDimViewListC::scale(double factor) {
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dAnnotationCustomDimViewListC::transform(const double matrix[16]) {
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

// Found or created, so a scale or transform of a dimension adds both lists when they are missing.
m3dAnnotationCustomDimRefPointListC m3dAnnotationCustomDimBaseC::getRefPoints() {
    return m3dAnnotationCustomDimRefPointListC(getOrCreateChild(m3dAnnotationCustomDimRefPointListC::typeKey()), 0);
}

m3dAnnotationCustomDimViewListC m3dAnnotationCustomDimBaseC::getViews() {
    return m3dAnnotationCustomDimViewListC(getOrCreateChild(m3dAnnotationCustomDimViewListC::typeKey()), 0);
}

mzComStringC m3dAnnotationCustomDimBaseC::getType(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "ANNOCUSTDIMTYPE", found);
}

int m3dAnnotationCustomDimBaseC::scale(double factor) {
    // Both calls run into named bools before the test, so the view entries are scaled even when
    // the points fail; writing && over the calls would skip the second call.
    const bool points = getRefPoints().scaleChildren(factor, mzComStringC());
    const bool views = getViews().scaleChildren(factor, mzComStringC());
    return points && views ? 1 : 0;
}

int m3dAnnotationCustomDimBaseC::transform(const double matrix[16]) {
    // As in scale, both lists are transformed before their results are combined.
    const bool points = getRefPoints().transformChildren(matrix, mzComStringC());
    const bool views = getViews().transformChildren(matrix, mzComStringC());
    return points && views ? 1 : 0;
}

const mzComStringC& m3dAnnotationCustomDimP2PC::typeKey() { return metaKeyOnce<"ANNOCUSTDIMP2P">(); }

// ---------------------------------------------------------------------------
// Cosmetic sketches

namespace {

// The 2D matrix that maps y to -y.
matrix3x3S planeMirror() {
    matrix3x3S mirror;
    // Sets the middle element, the y scale, to -1 and leaves the rest of the matrix as
    // constructed.
    mirror.m[4] = -1.0;
    return mirror;
}

}  // namespace

const mzComStringC& m3dAnnotationCosSketchC::typeKey() { return metaKeyOnce<"ANNOTATIONCOSSKETCH">(); }

void m3dAnnotationCosSketchC::getMatrix(double out[16]) {
    // Reads "MAT" as a list of doubles; the child is created when missing.
    metaObjListValContainerT<double>(getOrCreateChild("MAT"), 0).getMatrix4x4(out, nullptr);
}

void m3dAnnotationCosSketchC::setMatrix(const double matrix[16]) {
    metaObjListValContainerT<double>(getOrCreateChild("MAT"), 0).setValues(matrix, 16);
}

m3dCosShapesC m3dAnnotationCosSketchC::getShapes() {
    return m3dCosShapesC(getOrCreateChild(m3dCosShapesC::typeKey()), 0);
}

m3dCenterLineC m3dAnnotationCosSketchC::getCenterLine() {
    return m3dCenterLineC(getOrCreateChild(m3dCenterLineC::typeKey()), 0);
}

// Does not create "CENTER", so scale and transform never add a centre line to a sketch that has
// none.
bool m3dAnnotationCosSketchC::hasCenterLine() const { return hasChild(m3dCenterLineC::typeKey()); }

void m3dAnnotationCosSketchC::setOwnerPartNr(int partNr) {
    setTypedProperty<metaObjIntC>(*this, "COSSKETCHOWNERPARTNR", partNr);
}

int m3dAnnotationCosSketchC::scale(double factor) {
    double m[16];
    getMatrix(m);
    // Only the translation of the placement is multiplied, which moves the plane origin while its
    // axes keep their length; for example, a translation of (10,0,0) with factor 2 becomes
    // (20,0,0). The shapes are scaled in plane coordinates.
    scaleMatrixTranslation(m, factor);
    setMatrix(m);
    getShapes().scale(factor);
    if (hasCenterLine()) getCenterLine().scale(factor);
    return 1;
}

int m3dAnnotationCosSketchC::transform(const double matrix[16]) {
    // A null matrix returns 0 before "MAT" is read or created.
    if (!matrix) return 0;
    double m[16], result[16];
    getMatrix(m);
    // The sketch's own placement first, then the transform.
    multMatrix4x4(matrix, m, result);
    // A negative handedness means the composed frame mirrors.
    if (matrixHandedness(result) < 0) {
        // A mirrored plane frame: turn it right-handed again by negating
        // its Y axis, and mirror the shapes in y so that (x, -y) in the new
        // frame lands where (x, y) in the mirrored one would.
        for (int i = 4; i < 7; ++i) result[i] = -result[i];
        // The same y-to-minus-y mirror is applied to every shape and to the centre line, so their
        // plane coordinates match the negated Y axis.
        getShapes().transform(planeMirror());
        if (hasCenterLine()) getCenterLine().transform(planeMirror());
    }
    // The composed matrix is written in both cases, flipped or not.
    setMatrix(result);
    return 1;
}

// ---------------------------------------------------------------------------
// Annotation sets and their searches

const mzComStringC& m3dAnnotationSetFeatureC::typeKey() { return metaKeyOnce<"ANNOTATIONSETFEAT">(); }

// Appends a child under the key and returns it as an annotation view.
m3dAnnotationC m3dAnnotationSetC::appendAnnotation(const mzComStringC& annotationKey) {
    return m3dAnnotationC(m3dGeomOpBaseC::appendNewChild(annotationKey), 0);
}

m3dAnnotationListT m3dAnnotationSetC::getAnnotationsByClassName(const char* className) {
    m3dAnnotationListT result;
    // A null className is searched as the empty string.
    mzComStringC wanted(className ? className : "", -1);
    for (int i = 0; i < getCount(); ++i) {
        m3dAnnotationC annotation = getAt(i);
        // Each annotation's "FACD" text is parsed anew on every search, and the record goes when
        // the view leaves the loop body.
        mRCClassInstanceC record = annotation.getClassRecord();
        if (record.getName() == wanted) result.pushBack(annotation);
    }
    return result;
}

m3dAnnotationListT m3dAnnotationSetC::getAnnotationsByClassReference(const char* className,
                                                                     const mDocClassifyIdInfoC& record) {
    m3dAnnotationListT result;
    mzComStringC wanted(className ? className : "", -1);
    // The 0, unlike the 1 in getClassRecord, leaves the record's tree with the caller.
    mDocClassifyIdInfoC reference(record.getTreePtr(), 0);
    mzComStringC classId = reference.getClassId();
    mzComStringC instanceId = getTypedProperty<metaObjStrC>(reference, "INSTID");
    // Searches the instance for the property, base-class instances included, and yields the empty
    // string when the property is missing.
    auto valueOf = [](mRCClassInstanceC& instance, const char* name) {
        mRCClassInstancePropertyC property = instance.findProperty(metaKey(name), true);
        if (!property.isValid()) return mzComStringC();
        return mRCClassInstanceStringPropertyC(property.getTreePtr(), 0).getValue();
    };
    for (int i = 0; i < getCount(); ++i) {
        m3dAnnotationC annotation = getAt(i);
        mRCClassInstanceC classRecord = annotation.getClassRecord();
        // Only "ECLASSREF" records are compared. The three properties are checked in turn, and the
        // first mismatch moves on to the next annotation.
        if (classRecord.getName() != metaKey("ECLASSREF")) continue;
        if (valueOf(classRecord, "CLASSNAME") != wanted) continue;
        if (valueOf(classRecord, "CLASSID") != classId) continue;
        if (valueOf(classRecord, "INSTID") != instanceId) continue;
        result.pushBack(annotation);
    }
    return result;
}

const mzComStringC& m3dAnnotationSetsC::typeKey() { return metaKeyOnce<"ANNOTATIONSETS">(); }

// Returns the first set with the key, creating an empty one when there is none.
m3dAnnotationSetC m3dAnnotationSetsC::getAnnotationSet(const mzComStringC& setKey) {
    return m3dAnnotationSetC(m3dGeomOpBaseC::getOrCreateChild(setKey), 0);
}

m3dAnnotationListT m3dAnnotationSetsC::getAnnotationsByClassName(const char* className) {
    m3dAnnotationListT result;
    for (int i = 0; i < getCount(); ++i) {
        // Each set's matches are appended in set order, so the result keeps the order of sets
        // first and then annotations.
        m3dAnnotationListT part = getAt(i).getAnnotationsByClassName(className);
        result.append(part);
    }
    return result;
}

int m3dAnnotationSetsC::scale(double factor) {
    // Every set goes through the class registered for its key, so a feature set with no registered
    // class changes nothing.
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dAnnotationSetsC::transform(const double matrix[16]) {
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

m3dAnnotationSetsC m3dDocumentC::getAnnotationSets() {
    // Finds or creates the document's "ANNOTATIONSETS" child.
    return m3dAnnotationSetsC(m3dGeomOpBaseC::getOrCreateChild(m3dAnnotationSetsC::typeKey()), 0);
}
