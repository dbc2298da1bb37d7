#include "placementStrategiesNegative.h"

#include "m3dAnnotation.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dPart.h"
#include "m3dSketch.h"

namespace PlacementStrategies {

int prepareNegativePart(m3dPartC& part, const TeskCadProxies::matrixC4x4<double>& placement) {
    part.invertSolidOperations();

    // The placement with its translation in the tree's unit.
    double scaled[16];
    for (int i = 0; i < 16; ++i) scaled[i] = placement.m[i];
    scaleMatrixTranslation(scaled, 1000.0);

    m3dPartItemsC items = part.getPartItems();
    for (int i = 0; i < items.getCount(); ++i) {
        m3dFeatGenC item = items.getAt(i);
        if (item.keyEquals("SKETCH")) {
            m3dSketchC sketch(item, 0);
            double own[16], placed[16];
            sketch.getMatrix(own);
            multMatrix4x4(placement.m, own, placed);  // the sketch's matrix first, then the placement
            scaleMatrixTranslation(placed, 1000.0);
            sketch.setMatrix(placed);
        } else if (item.keyEquals("DRILLING")) {
            // The drilling itself is placed by its negative handler.
            if (item.hasAlternateHistory()) item.getAlternateHistory().transform(scaled);
        } else if (item.keyEquals("CUT")) {
            m3dAnnotationSetThreadC threads = item.getAnnotationSetThread();
            if (!threads.isValid()) continue;
            for (int t = 0; t < threads.getCount(); ++t) {
                m3dAnnotationThreadC thread(threads.getAt(t), 0);
                m3dAnnotationThreadSpecificationC threadSpecification = thread.getThreadSpecification();
                if (threadSpecification.isValid()) threadSpecification.transform(scaled);
            }
        }
    }
    return 1;
}

}  // namespace PlacementStrategies
