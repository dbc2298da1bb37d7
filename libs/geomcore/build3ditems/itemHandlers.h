// The handlers of a part's item list, planes, sketches and sketch elements,
// connection points, drillings and blends (the annotation sets in
// annotationSets.h).
#pragma once

#include "gen3dHandlerBase.h"

GEN3D_HANDLER(meta3dComItemsC)
GEN3D_HANDLER(meta3dComPlaneC)
GEN3D_HANDLER(meta3dComSketchC)
GEN3D_HANDLER(meta3dComCircleC)
GEN3D_HANDLER(meta3dComLoopC)
GEN3D_HANDLER(meta3dComConnectionsC)
GEN3D_HANDLER(meta3dComLineC)
GEN3D_HANDLER(meta3dComCenterLineC)
GEN3D_HANDLER(meta3dComArcC)
GEN3D_HANDLER(meta3dComFeatDrillingC)
GEN3D_HANDLER(meta3dComFeatDrillingHistoryC)
GEN3D_HANDLER(meta3dComFeatBlendC)
