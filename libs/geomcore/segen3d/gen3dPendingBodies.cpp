// The execute bodies whose builders are not in the library yet: each runs
// its trace frame and builds nothing. A builder that brings its handler's
// body removes that handler's line here.
#include "TeskCadCommLog.h"
#include "gen3dHandlers.h"

#define GEN3D_PENDING(name) \
    void name::execute(metaReaderC&, metaTreePtrT, void*) { GEN3D_EXECUTE_FRAME({}); }


GEN3D_PENDING(meta3dComConnectionsC)
GEN3D_PENDING(meta3dComPatternC)
GEN3D_PENDING(meta3dComFeatSweepC)
GEN3D_PENDING(meta3dComAnnotationSetsC)
GEN3D_PENDING(meta3dComFeatDrillingC)
GEN3D_PENDING(meta3dComFeatDrillingHistoryC)
GEN3D_PENDING(meta3dComFeatBlendC)

// The pattern check before a part's items are built and the face colours
// of its features come with their builders; until then they leave the part
// as it is.
#include "featureColors.h"
#include "m3dPart.h"

void meta3dComPartC::checkPatterns(const m3dPartC&) {}

int setFeatureColor(gen3dPartC* part, seFeatureDataC* feature, vectorC3d<double>) { return part && feature ? 1 : 0; }
