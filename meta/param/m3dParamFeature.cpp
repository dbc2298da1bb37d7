/*
 * Implements the feature and feature-instance views: reference lookups, the back-links from
 * feature to model and from instance to feature, and the scale and transform passes. A feature's
 * scale or transform forwards to each of its instances. An instance moves its location, then its
 * feature vector, then its annotation instances. getModelInstances scans every model instance in
 * the document and keeps those whose feature instance, found by this instance's feature name, is
 * this node.
 */
#include "m3dParamFeature.h"

#include "m3dParamDocument.h"
#include "m3dParamPasses.h"
#include "metaKeys.h"

// ---------------------------------------------------------------------------
// m3dParamFeatureC

const mzComStringC& m3dParamFeatureC::typeKey() { return metaKeyOnce<"PFEAT">(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureC, Instance, addInstance, m3dParamFeatureInstanceReferencesC,
                                      m3dParamFeatureInstanceC, getFeatureInstance)

int m3dParamFeatureC::indexOfInstance(int locationRef, int featureVectorRef) {
    // The search over the instance references is done by the shared helper in m3dParamPasses.h.
    return m3dParamIndexOfInstance(*this, locationRef, featureVectorRef);
}

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureC, Annotation, addAnnotation, m3dParamAnnotationReferencesC,
                                      m3dParamAnnotationC, getAnnotation)

int m3dParamFeatureC::getModelRef() { return readReference("PMODELREF"); }

m3dParamModelC m3dParamFeatureC::getModel() { return getDocument().getModel(getModelRef()); }

int m3dParamFeatureC::scale(double factor) {
    // The qualified call runs m3dParamFeatureInstanceC's own scale, with no virtual dispatch on
    // the returned view. The count is re-read on each pass, and 1 is returned whatever the
    // instances report.
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).m3dParamFeatureInstanceC::scale(factor);
    return 1;
}

int m3dParamFeatureC::transform(const double matrix[16]) {
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).m3dParamFeatureInstanceC::transform(matrix);
    return 1;
}

// ---------------------------------------------------------------------------
// m3dParamFeatureInstanceC

const mzComStringC& m3dParamFeatureInstanceC::typeKey() { return metaKeyOnce<"PFEATI">(); }

int m3dParamFeatureInstanceC::getFeatureRef() { return readReference("PFEATUREREF"); }

m3dParamFeatureC m3dParamFeatureInstanceC::getFeature() { return getDocument().getFeature(getFeatureRef()); }

mzComStringC m3dParamFeatureInstanceC::getFeatureName() { return getFeature().getName(); }

mzComStringC m3dParamFeatureInstanceC::getFeatureType() { return getFeature().getType(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureInstanceC, AnnotationInstance, addAnnotationInstance,
                                      m3dParamAnnotationInstanceReferencesC, m3dParamAnnotationInstanceC,
                                      getAnnotationInstance)

m3dParamModelInstanceListT m3dParamFeatureInstanceC::getModelInstances() {
    m3dParamModelInstanceListT result;
    m3dParamDocumentC document = getDocument();
    mzComStringC name = getFeatureName();
    for (int i = 0; i < document.getModelInstanceCount(); ++i) {
        m3dParamModelInstanceC instance = document.getModelInstance(i);
        // The lookup is by name, so an instance of another feature with the same NAME does not
        // match here. Only the node found for that name counts, compared by identity, not by
        // content.
        if (m3dParamSameNode(instance.findFeatureInstance(name), *this)) result.pushBack(instance);
    }
    return result;
}

// The three steps return nothing that is checked, so the result is 1 even if one of them does
// nothing.
int m3dParamFeatureInstanceC::scale(double factor) {
    m3dParamScaleLocation(*this, factor);
    m3dParamScaleFeatureVector(*this, factor);
    scaleAnnotationInstances(*this, factor);
    return 1;
}

int m3dParamFeatureInstanceC::transform(const double matrix[16]) {
    m3dParamTransformLocation(*this, matrix);
    m3dParamTransformFeatureVector(*this, matrix);
    transformAnnotationInstances(*this, matrix);
    return 1;
}
