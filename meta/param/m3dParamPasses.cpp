/*
 * Scales and transforms the placements of feature and annotation instances without editing shared
 * data. Each placed pass computes the moved location matrix or feature vector values, looks for an
 * existing document entry equal to them, and otherwise appends a moved copy and points the
 * instance at the last index. The instance-list passes copy each listed feature or annotation
 * instance, run the copy's own scale or transform, and then point the owner's list entry at the
 * copy, at an equal instance its definition already lists, or leave it when neither reference
 * changed. Every append is checked through the node's parent, and a node the document did not take
 * is released.
 */
#include "m3dParamPasses.h"

#include <vector>

#include "m3dMatrix.h"
#include "m3dParamDocument.h"

namespace {

// The view is appended to the list when it now has a parent.
bool wasAppended(const metaObjectC& view) { return bool(view.getParent()); }

}  // namespace

// ---------------------------------------------------------------------------
// Locations

void m3dParamSetLocationMatrix(m3dParamPlacedInstanceC& instance, const double m[16]) {
    m3dParamLocationC location = instance.getLocation();
    if (!location.isValid()) return;
    m3dParamDocumentC document = instance.getDocument();
    // findLocation gives the index of a location of the same TYPE whose matrix is m, or a negative
    // value; reusing it keeps a shared location untouched and avoids a duplicate.
    const int found = document.findLocation(location.getType(), m);
    if (found >= 0) {
        instance.setLocationRef(found);
        return;
    }
    // A copy moved from its own placement to m: its values then give m
    // within what its TYPE can hold.
    m3dParamLocationC copy(location.copyNode(1), 0);
    if (!copy.isValid()) return;
    double placed[16], inverse[16], step[16];
    // step is m times the inverse of the copy's matrix, so transforming the copy by it gives step
    // times placed, which is m; this is the same product order as m3dParamTransformLocation.
    copy.getMatrix(placed);
    invertMatrix4x4(placed, inverse);
    multMatrix4x4(m, inverse, step);
    // The class-qualified call skips any override and uses the location's own transform.
    copy.m3dParamLocationC::transform(step);
    document.addLocation(copy);
    // addLocation may leave the node unattached; it is then released and the instance keeps its
    // old reference.
    if (!wasAppended(copy)) {
        metaTreeRelease(copy.getTreePtr());
        return;
    }
    // The copy is taken to be the last location: with five locations before the append, the
    // instance now points at index 5.
    instance.setLocationRef(document.getLocationCount() - 1);
}

void m3dParamScaleLocation(m3dParamPlacedInstanceC& instance, double factor) {
    m3dParamLocationC location = instance.getLocation();
    if (!location.isValid()) return;
    double m[16];
    location.getMatrix(m);
    // Only the translation is multiplied: a translation of (10, 0, 0) with factor 2 becomes (20,
    // 0, 0), and the rotation part is left as it was.
    scaleMatrixTranslation(m, factor);
    m3dParamSetLocationMatrix(instance, m);
}

void m3dParamTransformLocation(m3dParamPlacedInstanceC& instance, const double matrix[16]) {
    m3dParamLocationC location = instance.getLocation();
    if (!location.isValid()) return;
    double m[16], moved[16];
    location.getMatrix(m);
    // moved is the product of matrix and m in that order, the same order used when a copy is moved
    // in m3dParamSetLocationMatrix.
    multMatrix4x4(matrix, m, moved);
    m3dParamSetLocationMatrix(instance, moved);
}

// ---------------------------------------------------------------------------
// Feature vectors

namespace {

// The elements of a vector, as the lookup and the appenders take them.
struct vectorValuesS {
    std::vector<int> longs;
    std::vector<double> doubles;
    std::vector<mzComStringC> strings;
    std::vector<point2dS> points2d;
    std::vector<point3dS> points3d;
};

// The longs and strings as they are; the other kinds are filled by the
// caller.
vectorValuesS unchangedTexts(m3dParamFeatureVectorC& vector) {
    vectorValuesS values;
    // Neither pass scales or transforms longs and strings, so they are read once here for both.
    for (int i = 0; i < vector.getLongCount(); ++i) values.longs.push_back(vector.getLong(i));
    for (int i = 0; i < vector.getStringCount(); ++i) values.strings.push_back(vector.getString(i));
    return values;
}

// Points the instance at the first vector of the vector's TYPE with the
// values; false when there is none.
bool pointAtEqualVector(m3dParamPlacedInstanceC& instance, m3dParamDocumentC& document, const mzComStringC& type,
                        const vectorValuesS& values) {
    // Returns the index of a document vector with the TYPE and all five lists as given, or a
    // negative value.
    const int found = document.findFeatureVector(type, values.longs, values.doubles, values.strings,
                                                 values.points2d, values.points3d);
    if (found < 0) return false;
    instance.setFeatureVectorRef(found);
    return true;
}

// Appends the vector's node to the document and points the instance at it;
// a node that could not be appended is released.
bool appendVector(m3dParamPlacedInstanceC& instance, m3dParamDocumentC& document, m3dParamFeatureVectorC& vector) {
    // The append is judged afterwards by the node's parent, and the instance takes the last index
    // only when it succeeded.
    document.addFeatureVector(vector);
    if (!wasAppended(vector)) {
        metaTreeRelease(vector.getTreePtr());
        return false;
    }
    instance.setFeatureVectorRef(document.getFeatureVectorCount() - 1);
    return true;
}

}  // namespace

void m3dParamScaleFeatureVector(m3dParamPlacedInstanceC& instance, double factor) {
    m3dParamFeatureVectorC vector = instance.getFeatureVector();
    if (!vector.isValid()) return;
    m3dParamDocumentC document = instance.getDocument();
    vectorValuesS wanted = unchangedTexts(vector);
    for (int i = 0; i < vector.getDoubleCount(); ++i)
        wanted.doubles.push_back(vector.getDouble(i) * (vector.getDoubleScaleInv(i) ? 1.0 : factor));
    for (int i = 0; i < vector.getVector2dCount(); ++i) {
        double p[2];
        vector.getVector2d(i, p);
        const double f = vector.getVector2dScaleInv(i) ? 1.0 : factor;
        wanted.points2d.push_back(point2dS{p[0] * f, p[1] * f});
    }
    for (int i = 0; i < vector.getVector3dCount(); ++i) {
        double p[3];
        vector.getVector3d(i, p);
        const double f = vector.getVector3dScaleInv(i) ? 1.0 : factor;
        wanted.points3d.push_back(point3dS{p[0] * f, p[1] * f, p[2] * f});
    }
    // When a vector of the TYPE already has these values, the instance is pointed at it and no
    // copy is made.
    if (pointAtEqualVector(instance, document, vector.getType(), wanted)) return;
    // The copy is scaled once it is in the document, where it finds its
    // descriptor.
    m3dParamFeatureVectorC copy(vector.copyNode(1), 0);
    // The copy is scaled only when it was appended; a failed append has already released it.
    if (copy.isValid() && appendVector(instance, document, copy)) copy.m3dParamFeatureVectorC::scale(factor);
}

void m3dParamTransformFeatureVector(m3dParamPlacedInstanceC& instance, const double matrix[16]) {
    m3dParamFeatureVectorC vector = instance.getFeatureVector();
    if (!vector.isValid()) return;
    m3dParamDocumentC document = instance.getDocument();
    // Elements 12 to 14 hold the translation; the rotation is read from elements 0 to 2, 4 to 6
    // and 8 to 10.
    const double* t = matrix + 12;
    vectorValuesS wanted = unchangedTexts(vector);
    // Doubles are left unchanged by a transform; they are still collected so the lookup compares
    // them too.
    for (int i = 0; i < vector.getDoubleCount(); ++i) wanted.doubles.push_back(vector.getDouble(i));
    for (int i = 0; i < vector.getVector2dCount(); ++i) {
        double p[2];
        vector.getVector2d(i, p);
        point2dS r{p[0], p[1]};
        // The point is turned as (x, y, 0); its third component is dropped.
        if (!vector.getVector2dRotInv(i)) r = point2dS{p[0] * matrix[0] + p[1] * matrix[4], p[0] * matrix[1] + p[1] * matrix[5]};
        if (!vector.getVector2dTransInv(i)) r = point2dS{r.x + t[0], r.y + t[1]};
        wanted.points2d.push_back(r);
    }
    for (int i = 0; i < vector.getVector3dCount(); ++i) {
        double p[3];
        vector.getVector3d(i, p);
        double r[3] = {p[0], p[1], p[2]};
        // Rotation comes before translation: with identity rotation and translation (0, 0, 5), the
        // point (1, 0, 0) becomes (1, 0, 5); with TRANSINV set it stays (1, 0, 0).
        if (!vector.getVector3dRotInv(i))
            for (int c = 0; c < 3; ++c) r[c] = p[0] * matrix[c] + p[1] * matrix[4 + c] + p[2] * matrix[8 + c];
        if (!vector.getVector3dTransInv(i))
            for (int c = 0; c < 3; ++c) r[c] += t[c];
        wanted.points3d.push_back(point3dS{r[0], r[1], r[2]});
    }
    const mzComStringC type = vector.getType();
    if (pointAtEqualVector(instance, document, type, wanted)) return;
    // A new vector with the TYPE and the five lists, and nothing else.
    m3dParamFeatureVectorC created = m3dParamFeatureVectorC::create(0);
    if (!created.isValid()) return;
    created.setType(type);
    for (int value : wanted.longs) created.addLong(value);
    for (double value : wanted.doubles) created.addDouble(value);
    for (const mzComStringC& value : wanted.strings) created.addString(value);
    for (const point2dS& p : wanted.points2d) created.addVector2d(p.x, p.y);
    for (const point3dS& p : wanted.points3d) created.addVector3d(p.x, p.y, p.z);
    // A failed append releases this node, and the instance keeps its old vector.
    appendVector(instance, document, created);
}

// Defines the per-type functions the header declares; each takes its instance by value and passes
// it as the placed-instance reference the shared function expects.
#define M3D_PARAM_PLACED_PASSES(InstanceC)                                                          \
    void setLocationMatrix(InstanceC instance, const double m[16]) {                                \
        m3dParamSetLocationMatrix(instance, m);                                                     \
    }                                                                                               \
    void scaleLocation(InstanceC instance, double factor) { m3dParamScaleLocation(instance, factor); } \
    void transformLocation(InstanceC instance, const double matrix[16]) {                           \
        m3dParamTransformLocation(instance, matrix);                                                \
    }                                                                                               \
    void scaleFeatureVector(InstanceC instance, double factor) {                                    \
        m3dParamScaleFeatureVector(instance, factor);                                               \
    }                                                                                               \
    void transformFeatureVector(InstanceC instance, const double matrix[16]) {                      \
        m3dParamTransformFeatureVector(instance, matrix);                                           \
    }
M3D_PARAM_PLACED_PASSES(m3dParamFeatureInstanceC)
M3D_PARAM_PLACED_PASSES(m3dParamAnnotationInstanceC)
#undef M3D_PARAM_PLACED_PASSES

// ---------------------------------------------------------------------------
// Instance lists

namespace {

// What the pass needs of one kind of instance: its document list and its
// definition.
struct featureInstanceKindS {
    // Each kind gives instancePass its document list (at, count, append) and the definition whose
    // listed instances are searched for an equal one.
    typedef m3dParamFeatureInstanceC instanceT;
    static instanceT at(m3dParamDocumentC& d, int position) { return d.getFeatureInstance(position); }
    static int count(m3dParamDocumentC& d) { return d.getFeatureInstanceCount(); }
    static void append(m3dParamDocumentC& d, const instanceT& i) { d.addFeatureInstance(i); }
    static m3dParamFeatureC definition(instanceT& i) { return i.getFeature(); }
};

struct annotationInstanceKindS {
    typedef m3dParamAnnotationInstanceC instanceT;
    static instanceT at(m3dParamDocumentC& d, int position) { return d.getAnnotationInstance(position); }
    static int count(m3dParamDocumentC& d) { return d.getAnnotationInstanceCount(); }
    static void append(m3dParamDocumentC& d, const instanceT& i) { d.addAnnotationInstance(i); }
    static m3dParamAnnotationC definition(instanceT& i) { return i.getAnnotation(); }
};

// The copy-on-write pass over the owner's list of instances of the kind:
// each instance is copied into the document and the copy moved by op; the
// entry then points at the copy, or at an equal instance its definition
// lists (the copy is dropped), or keeps its value when nothing moved.
template <class KindT, class ListT, class OpF>
void instancePass(m3dParamEntityC& owner, ListT list, OpF&& op) {
    typedef typename KindT::instanceT instanceT;
    m3dParamDocumentC document = owner.getDocument();
    for (int i = 0; i < list.getCount(); ++i) {
        metaTreePtrT entry = list.getChild(i);
        // The list entry holds a document index; an index that names no instance is skipped.
        instanceT original = KindT::at(document, list.get(i));
        if (!original.isValid()) continue;
        // Read before the copy is moved, so that afterwards the pass can tell whether op changed
        // anything.
        const int location = original.getLocationRef(), vector = original.getFeatureVectorRef();
        instanceT copy(original.copyNode(1), 0);
        if (!copy.isValid()) continue;
        KindT::append(document, copy);
        if (!wasAppended(copy)) {
            metaTreeRelease(copy.getTreePtr());
            continue;
        }
        // Taken before op runs, so instances op may append to the same document list cannot shift
        // it.
        const int position = KindT::count(document) - 1;
        op(copy);
        const int movedLocation = copy.getLocationRef(), movedVector = copy.getFeatureVectorRef();
        // For example, an instance with neither a location nor a vector keeps both references, so
        // the owner's entry stays and the copy is detached.
        if (movedLocation == location && movedVector == vector) {
            copy.detach(1);  // released with the view
            continue;
        }
        auto definition = KindT::definition(original);
        // indexOfInstance looks among the instances the definition lists for one with these two
        // references; -1 means there is none.
        const int equal = definition.indexOfInstance(movedLocation, movedVector);
        if (equal == -1) {
            // The entry is rewritten in place, so the owner's list keeps its length and order.
            metaTreeSetInt(entry, position);
            definition.addInstance(position);
        } else {
            metaTreeSetInt(entry, equal);
            // The equal instance is reused, and the appended copy is detached as an unmoved one
            // is.
            copy.detach(1);
        }
    }
}

template <class KindT, class ListT>
void scalePass(m3dParamEntityC& owner, ListT list, double factor) {
    // The copy's own scale is called, so the pass does whatever that instance kind does when
    // scaled.
    instancePass<KindT>(owner, list, [&](typename KindT::instanceT& c) { c.scale(factor); });
}

template <class KindT, class ListT>
void transformPass(m3dParamEntityC& owner, ListT list, const double matrix[16]) {
    instancePass<KindT>(owner, list, [&](typename KindT::instanceT& c) { c.transform(matrix); });
}

}  // namespace

// A feature instance's annotation instances go through the same pass as a model instance's; both
// lists hold indices into the document's annotation instances.
void scaleAnnotationInstances(m3dParamFeatureInstanceC owner, double factor) {
    scalePass<annotationInstanceKindS>(owner, owner.getAnnotationInstanceReferences(), factor);
}

void transformAnnotationInstances(m3dParamFeatureInstanceC owner, const double matrix[16]) {
    transformPass<annotationInstanceKindS>(owner, owner.getAnnotationInstanceReferences(), matrix);
}

void scaleAnnotationInstances(m3dParamModelInstanceC owner, double factor) {
    scalePass<annotationInstanceKindS>(owner, owner.getAnnotationInstanceReferences(), factor);
}

void transformAnnotationInstances(m3dParamModelInstanceC owner, const double matrix[16]) {
    transformPass<annotationInstanceKindS>(owner, owner.getAnnotationInstanceReferences(), matrix);
}

// A model instance's feature instances are copied into the document's feature instance list, and
// its entries are pointed at them in the same way.
void scaleFeatureInstances(m3dParamModelInstanceC owner, double factor) {
    scalePass<featureInstanceKindS>(owner, owner.getFeatureInstanceReferences(), factor);
}

void transformFeatureInstances(m3dParamModelInstanceC owner, const double matrix[16]) {
    transformPass<featureInstanceKindS>(owner, owner.getFeatureInstanceReferences(), matrix);
}
