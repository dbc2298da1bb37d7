#include "m3dParamAnnotation.h"

#include "m3dParamDocument.h"

mzComStringC m3dParamAnnotationC::typeKey() { return mzComStringC("PANNO", -1); }

int m3dParamAnnotationC::scale(double) { return 1; }

int m3dParamAnnotationC::transform(const double*) { return 1; }

mzComStringC m3dParamAnnotationInstanceC::typeKey() { return mzComStringC("PANNOI", -1); }

int m3dParamAnnotationInstanceC::getAnnotationRef() { return readReference("PANNOREF"); }

m3dParamAnnotationC m3dParamAnnotationInstanceC::getAnnotation() {
    return getDocument().getAnnotation(getAnnotationRef());
}

int m3dParamAnnotationInstanceC::scale(double) { return 1; }

int m3dParamAnnotationInstanceC::transform(const double*) { return 1; }
