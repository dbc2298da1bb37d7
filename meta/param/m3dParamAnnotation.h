// Annotations ("PANNO"), definitions shared by features and models, and
// their instances ("PANNOI"), each placing its annotation with a location
// and a feature vector of its own.
#pragma once

#include "m3dParamEntity.h"
#include "mRuntimeClass.h"

class m3dParamFeatureC;
typedef blockArrayT<m3dParamFeatureC, 8> m3dParamFeatureListT;
typedef blockArrayT<m3dParamModelC, 8> m3dParamModelListT;

class m3dParamAnnotationC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAnnotationC, m3dParamEntityC)
    ~m3dParamAnnotationC() override = default;

    static const mzComStringC& typeKey();

    // "PANNOIREFS": the annotation's instances in "PANNOIS".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstance, m3dParamAnnotationInstanceReferencesC,
                               m3dParamAnnotationInstanceC)
    // The position held by the entry of the first instance, in this list's
    // order, with that location and that vector; -1 when none.
    int indexOfInstance(int locationRef, int featureVectorRef);

    // The integer "TYPE".
    int getAnnotationType();
    // "PRCCREF": the runtime class in "PRCCS".
    int getRuntimeClassRef();
    // A new unattached "RCCINS" record of the runtime class: its NAME and
    // one property per class property, in order ("RCIPS" for the type "S",
    // else "RCIPD" with the value read as a number). The view does not own
    // the record: the caller attaches or releases it.
    mRCClassInstanceC createRuntimeClassInstance();

    // The features (models) of the document, in order, once per entry of
    // their "PANNOREFS" that names this very node.
    m3dParamFeatureListT getFeatures();
    m3dParamModelListT getModels();

    // Each instance of the annotation, moved in place.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAnnotationInstanceC : public m3dParamPlacedInstanceC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAnnotationInstanceC, m3dParamPlacedInstanceC)
    ~m3dParamAnnotationInstanceC() override = default;

    static const mzComStringC& typeKey();

    // "PANNOREF" and the annotation there in "PANNOS".
    int getAnnotationRef();
    m3dParamAnnotationC getAnnotation();
    // Those of its annotation.
    int getAnnotationType();
    mRCClassInstanceC createRuntimeClassInstance();

    // The feature instances (model instances) of the document, in order,
    // once per entry of their "PANNOIREFS" that names this very node.
    m3dParamFeatureInstanceListT getFeatureInstances();
    m3dParamModelInstanceListT getModelInstances();

    // The location and the feature vector, copied on write.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
