// The annotation sets of a feature.
#include "m3dAnnotation.h"
#include "m3dFeature.h"

m3dAnnotationSetsC m3dFeatGenC::getAnnotationSets() {
    return m3dAnnotationSetsC(getOrCreateChild("ANNOTATIONSETS"), 0);
}
