// The lookups of a feature that answer sketches: its profile sketch.
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dSketch.h"

m3dSketchC m3dFeatGenC::findProfileSketch(m3dFeatureBaseCollectionC& collection) {
    // No key check: whatever item carries the name is viewed as a sketch.
    m3dFeatGenC item = collection.findFeature(getUsed());
    return m3dSketchC(item.getTreePtr(), 0);
}

m3dSketchC m3dFeatGenC::getProfileSketch() {
    m3dPartItemsC items(getCollection().getTreePtr(), 0);
    return findProfileSketch(items);
}
