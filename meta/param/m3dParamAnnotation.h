// Annotations ("PANNO") and their instances ("PANNOI").
#pragma once

#include "m3dParamEntity.h"

class m3dParamAnnotationC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAnnotationC, m3dParamEntityC)
    ~m3dParamAnnotationC() override = default;

    static mzComStringC typeKey();

    // Slots of their own that the document's passes build on; until then
    // they answer 1 and change nothing.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAnnotationInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAnnotationInstanceC, m3dParamEntityC)
    ~m3dParamAnnotationInstanceC() override = default;

    static mzComStringC typeKey();

    // "PANNOREF" and the annotation there in "PANNOS".
    int getAnnotationRef();
    m3dParamAnnotationC getAnnotation();

    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
