/*
 * Views over annotation nodes and their instances. They read their own fields by key and resolve
 * reference indices against the owning document. An annotation reaches its instances through a
 * reference family. In the other direction, it finds the features and models that list it by
 * walking every such owner in the document; an instance does the same with feature and model
 * instances. An instance takes its type and runtime-class record from its annotation, which it
 * looks up anew on each call. Scaling or transforming an annotation moves each of its instances.
 */
#include "m3dParamAnnotation.h"

#include "m3dParamDocument.h"
#include "m3dParamPasses.h"
#include "metaKeys.h"

// ---------------------------------------------------------------------------
// m3dParamAnnotationC

const mzComStringC& m3dParamAnnotationC::typeKey() { return metaKeyOnce<"PANNO">(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamAnnotationC, Instance, addInstance,
                                      m3dParamAnnotationInstanceReferencesC, m3dParamAnnotationInstanceC,
                                      getAnnotationInstance)

int m3dParamAnnotationC::indexOfInstance(int locationRef, int featureVectorRef) {
    return m3dParamIndexOfInstance(*this, locationRef, featureVectorRef);
}

int m3dParamAnnotationC::getAnnotationType() { return readInt("TYPE"); }

int m3dParamAnnotationC::getRuntimeClassRef() { return readReference("PRCCREF"); }

mRCClassInstanceC m3dParamAnnotationC::createRuntimeClassInstance() {
    m3dParamRuntimeClassC runtimeClass = getDocument().getRuntimeClass(getRuntimeClassRef());
    mRCClassInstanceC record = mRCClassInstanceC::create(0);
    record.setName(runtimeClass.getPName());
    // Any type that m3dParamSameText does not match to "S", including an empty one, takes the
    // number branch. For example, type "S" with value "12" gives a string property holding "12",
    // and type "D" with value "2.5" gives a double property holding 2.5.
    for (int i = 0; i < runtimeClass.getPropertyCount(); ++i) {
        m3dParamRuntimeClassPropertyC property = runtimeClass.getProperty(i);
        // The property list is fetched again for every class property, and each new property is
        // appended after the earlier ones, so the record keeps the class's property order.
        mRCClassInstancePropertiesC properties = record.getProperties();
        if (m3dParamSameText(property.getPType(), mzComStringC("S", -1))) {
            mRCClassInstanceStringPropertyC text(properties.appendProperty(mRCClassInstanceStringPropertyC::typeKey()),
                                                 0);
            text.setName(property.getPName());
            text.setExprString(property.getPExpr());
            text.setValue(property.getPValue());
        } else {
            mRCClassInstanceDoublePropertyC number(
                properties.appendProperty(mRCClassInstanceDoublePropertyC::typeKey()), 0);
            number.setName(property.getPName());
            number.setExprString(property.getPExpr());
            number.setValue(property.getPValue().toDouble());
        }
    }
    return record;
}

m3dParamFeatureListT m3dParamAnnotationC::getFeatures() {
    m3dParamDocumentC document = getDocument();
    // The helper gets this node to match against, the number of features to walk, a getter for the
    // i-th feature, and, per feature, the count and getter of its annotation references. The
    // document is captured by reference and lives for the whole call.
    return m3dParamOwnersListing<m3dParamFeatureC>(
        *this, document.getFeatureCount(), [&](int i) { return document.getFeature(i); },
        [](m3dParamFeatureC& f) { return f.getAnnotationCount(); },
        [](m3dParamFeatureC& f, int j) { return f.getAnnotation(j); });
}

m3dParamModelListT m3dParamAnnotationC::getModels() {
    m3dParamDocumentC document = getDocument();
    // The same owner walk as getFeatures, over the document's models and their annotation
    // references.
    return m3dParamOwnersListing<m3dParamModelC>(
        *this, document.getModelCount(), [&](int i) { return document.getModel(i); },
        [](m3dParamModelC& m) { return m.getAnnotationCount(); },
        [](m3dParamModelC& m, int j) { return m.getAnnotation(j); });
}

int m3dParamAnnotationC::scale(double factor) {
    // The qualified call runs the annotation-instance class's own scale directly, without virtual
    // dispatch, and the count is re-read on every pass. The result is 1 whatever the instances do.
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).m3dParamAnnotationInstanceC::scale(factor);
    return 1;
}

int m3dParamAnnotationC::transform(const double matrix[16]) {
    // As in scale, each instance's own transform gets the 16-value matrix, and 1 is returned
    // regardless.
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).m3dParamAnnotationInstanceC::transform(matrix);
    return 1;
}

// ---------------------------------------------------------------------------
// m3dParamAnnotationInstanceC

const mzComStringC& m3dParamAnnotationInstanceC::typeKey() { return metaKeyOnce<"PANNOI">(); }

int m3dParamAnnotationInstanceC::getAnnotationRef() { return readReference("PANNOREF"); }

m3dParamAnnotationC m3dParamAnnotationInstanceC::getAnnotation() {
    // Resolves PANNOREF against the document's annotation list on every call; the type and
    // runtime-class accessors below pay this lookup each time.
    return getDocument().getAnnotation(getAnnotationRef());
}

int m3dParamAnnotationInstanceC::getAnnotationType() { return getAnnotation().getAnnotationType(); }

mRCClassInstanceC m3dParamAnnotationInstanceC::createRuntimeClassInstance() {
    return getAnnotation().createRuntimeClassInstance();
}

m3dParamFeatureInstanceListT m3dParamAnnotationInstanceC::getFeatureInstances() {
    m3dParamDocumentC document = getDocument();
    return m3dParamOwnersListing<m3dParamFeatureInstanceC>(
        *this, document.getFeatureInstanceCount(), [&](int i) { return document.getFeatureInstance(i); },
        [](m3dParamFeatureInstanceC& f) { return f.getAnnotationInstanceCount(); },
        [](m3dParamFeatureInstanceC& f, int j) { return f.getAnnotationInstance(j); });
}

m3dParamModelInstanceListT m3dParamAnnotationInstanceC::getModelInstances() {
    m3dParamDocumentC document = getDocument();
    return m3dParamOwnersListing<m3dParamModelInstanceC>(
        *this, document.getModelInstanceCount(), [&](int i) { return document.getModelInstance(i); },
        [](m3dParamModelInstanceC& m) { return m.getAnnotationInstanceCount(); },
        [](m3dParamModelInstanceC& m, int j) { return m.getAnnotationInstance(j); });
}

int m3dParamAnnotationInstanceC::scale(double factor) {
    // The location moves before the feature vector, both by the same factor, and the result is 1
    // whatever they do.
    m3dParamScaleLocation(*this, factor);
    m3dParamScaleFeatureVector(*this, factor);
    return 1;
}

int m3dParamAnnotationInstanceC::transform(const double matrix[16]) {
    m3dParamTransformLocation(*this, matrix);
    m3dParamTransformFeatureVector(*this, matrix);
    return 1;
}
