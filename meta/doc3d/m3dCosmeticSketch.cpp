// The accessors of a cosmetic sketch's centre line and the lists of the
// cosmetic sketches of an annotation set and of a sketch feature.
#include "m3dAnnotation.h"
#include "m3dMatrix.h"
#include "m3dSketch.h"
#include "metaGeom.h"

int m3dAnnotationCosSketchC::getCenterLineEndPoints(point2dS& start, point2dS& end) {
    return getCenterLine().getEndPoints(start, end);
}

int m3dAnnotationCosSketchC::getCenterLinePoints3d(point3dS& start, point3dS& end) {
    m3dCenterLineC line = getCenterLine();
    point2dS s = line.getStartPoint(), e = line.getEndPoint();
    double m[16];
    getMatrix(m);
    sketchLineToSpace(m, s, e, start, end);
    return 1;
}

m3dCosSketchListT m3dAnnotationSetCosmeticDrawsC::getCosmeticSketches() const {
    m3dCosSketchListT sketches;
    for (metaTreePtrT child = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT(); child; child = child.getNext())
        sketches.pushBack(m3dAnnotationCosSketchC(child, 0));
    return sketches;
}

m3dCosSketchListT m3dSketchC::getCosmeticSketches() {
    m3dAnnotationSetC set =
        m3dFeatGenC::getAnnotationSets().getAnnotationSet(m3dAnnotationSetCosmeticDrawsC::typeKey());
    if (!set.isValid()) return m3dCosSketchListT();
    return m3dAnnotationSetCosmeticDrawsC(set.getTreePtr(), 0).getCosmeticSketches();
}
