// Features ("PFEAT": one standard body, its kind and its instances) and
// feature instances ("PFEATI": a feature bound to one value vector and one
// location, one concrete body of one or more family members).
#pragma once

#include "m3dParamEntity.h"

class m3dParamFeatureC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureC, m3dParamEntityC)
    ~m3dParamFeatureC() override = default;

    static const mzComStringC& typeKey();

    // "PFEATIREFS": the feature's instances in "PFEATIS".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstance, m3dParamFeatureInstanceReferencesC, m3dParamFeatureInstanceC)
    // The position held by the entry of the first instance with that
    // location and that value vector; -1 when none has both.
    int indexOfInstance(int locationRef, int featureVectorRef);

    // "PANNOREFS": the feature's annotations in "PANNOS".
    M3D_PARAM_REFERENCE_FAMILY(Annotation, addAnnotation, m3dParamAnnotationReferencesC, m3dParamAnnotationC)

    // "PMODELREF": the model the feature belongs to.
    int getModelRef();
    m3dParamModelC getModel();

    // Each instance of the feature, moved in place (m3dParamPasses.h).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamFeatureInstanceC : public m3dParamPlacedInstanceC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureInstanceC, m3dParamPlacedInstanceC)
    ~m3dParamFeatureInstanceC() override = default;

    static const mzComStringC& typeKey();

    // "PFEATUREREF" resolved in "PFEATS", with that feature's NAME and TYPE.
    int getFeatureRef();
    m3dParamFeatureC getFeature();
    mzComStringC getFeatureName();
    mzComStringC getFeatureType();

    // "PANNOIREFS": the instance's annotation instances in "PANNOIS".
    M3D_PARAM_REFERENCE_FAMILY(AnnotationInstance, addAnnotationInstance, m3dParamAnnotationInstanceReferencesC,
                               m3dParamAnnotationInstanceC)

    // The model instances of the document, in order, whose feature instance
    // for this instance's feature NAME is this very node.
    m3dParamModelInstanceListT getModelInstances();

    // The location and the feature vector, copied on write, then the
    // annotation instances (m3dParamPasses.h).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
