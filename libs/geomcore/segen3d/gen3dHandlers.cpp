/*
 * Registers the 3D element handlers on a reader before a 3D walk. Each handler is created with new
 * and passed to addHandler, one instance per kind. Together they cover items, assemblies, parts,
 * planes, sketch elements, mates, connections, features, patterns and annotation sets.
 */
#include "gen3dHandlers.h"

#include "seCreate3d.h"

void registerGen3dHandlers(metaReaderC& reader) {
    reader.addHandler(new meta3dComItemsC());
    reader.addHandler(new meta3dComAssC());
    reader.addHandler(new meta3dComPartC());
    reader.addHandler(new meta3dComPlaneC());
    reader.addHandler(new meta3dComSketchC());
    reader.addHandler(new meta3dComCircleC());
    reader.addHandler(new meta3dComLoopC());
    reader.addHandler(new meta3dComMatesC());
    reader.addHandler(new meta3dComConnectionsC());
    reader.addHandler(new meta3dComLineC());
    reader.addHandler(new meta3dComCenterLineC());
    reader.addHandler(new meta3dComArcC());
    reader.addHandler(new meta3dComFeatBaseC());
    reader.addHandler(new meta3dComFeatCutC());
    reader.addHandler(new meta3dComPatternC());
    reader.addHandler(new meta3dComFeatSweepC());
    reader.addHandler(new meta3dComAnnotationSetsC());
    reader.addHandler(new meta3dComFeatDrillingC());
    reader.addHandler(new meta3dComFeatDrillingHistoryC());
    reader.addHandler(new meta3dComFeatBlendC());
}
