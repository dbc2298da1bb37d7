#include "m3dParamFeature.h"

#include "m3dParamDocument.h"

// ---------------------------------------------------------------------------
// m3dParamFeatureC

mzComStringC m3dParamFeatureC::typeKey() { return mzComStringC("PFEAT", -1); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureC, Instance, addInstance, m3dParamFeatureInstanceReferencesC,
                                      m3dParamFeatureInstanceC, getFeatureInstance)

int m3dParamFeatureC::indexOfInstance(int locationRef, int featureVectorRef) {
    for (int i = 0; i < getInstanceCount(); ++i) {
        m3dParamFeatureInstanceC instance = getInstance(i);
        // An entry that names no instance has no location nor vector: it
        // must not pass for an instance at location 0 with vector 0.
        if (!instance.isValid()) continue;
        if (instance.getLocationRef() == locationRef && instance.getFeatureVectorRef() == featureVectorRef)
            return getInstanceReferences().get(i);
    }
    return -1;
}

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureC, Annotation, addAnnotation, m3dParamAnnotationReferencesC,
                                      m3dParamAnnotationC, getAnnotation)

int m3dParamFeatureC::getModelRef() { return readReference("PMODELREF"); }

m3dParamModelC m3dParamFeatureC::getModel() { return getDocument().getModel(getModelRef()); }

int m3dParamFeatureC::scale(double) { return 1; }

int m3dParamFeatureC::transform(const double*) { return 1; }

// ---------------------------------------------------------------------------
// m3dParamFeatureInstanceC

mzComStringC m3dParamFeatureInstanceC::typeKey() { return mzComStringC("PFEATI", -1); }

int m3dParamFeatureInstanceC::getFeatureRef() { return readReference("PFEATUREREF"); }

m3dParamFeatureC m3dParamFeatureInstanceC::getFeature() { return getDocument().getFeature(getFeatureRef()); }

mzComStringC m3dParamFeatureInstanceC::getFeatureName() { return getFeature().getName(); }

mzComStringC m3dParamFeatureInstanceC::getFeatureType() { return getFeature().getType(); }

m3dParamFeatureVectorC m3dParamFeatureInstanceC::getFeatureVector() {
    return getDocument().getFeatureVector(getFeatureVectorRef());
}

int m3dParamFeatureInstanceC::getFeatureVectorRef() { return readReference("PFEATUREVECTORREF"); }

void m3dParamFeatureInstanceC::setFeatureVectorRef(int position) { writeReference("PFEATUREVECTORREF", position); }

m3dParamLocationC m3dParamFeatureInstanceC::getLocation() { return getDocument().getLocation(getLocationRef()); }

int m3dParamFeatureInstanceC::getLocationRef() { return readReference("PLOCATIONREF"); }

void m3dParamFeatureInstanceC::setLocationRef(int position) { writeReference("PLOCATIONREF", position); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamFeatureInstanceC, AnnotationInstance, addAnnotationInstance,
                                      m3dParamAnnotationInstanceReferencesC, m3dParamAnnotationInstanceC,
                                      getAnnotationInstance)

m3dParamModelInstanceListT m3dParamFeatureInstanceC::getModelInstances() {
    m3dParamModelInstanceListT result;
    m3dParamDocumentC document = getDocument();
    mzComStringC name = getFeatureName();
    for (int i = 0; i < document.getModelInstanceCount(); ++i) {
        m3dParamModelInstanceC instance = document.getModelInstance(i);
        if (m3dParamSameNode(instance.findFeatureInstance(name), *this)) result.pushBack(instance);
    }
    return result;
}

int m3dParamFeatureInstanceC::scale(double) { return 1; }

int m3dParamFeatureInstanceC::transform(const double*) { return 1; }
