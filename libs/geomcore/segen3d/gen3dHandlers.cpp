#include "gen3dHandlers.h"

#include <cmath>

#include "annotationSets.h"

#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dPlane.h"
#include "m3dMate.h"
#include "m3dSketch.h"
#include "m3dPart.h"
#include "m3dSketchShapes.h"
#include "seCreate3d.h"
#include "seErrors.h"

meta3dComItemsC::meta3dComItemsC() : myMetaComC(m3dPartItemsC::typeKey()) {}
meta3dComAssC::meta3dComAssC() : myMetaComC(m3dAsmC::typeKey()) {}
meta3dComPartC::meta3dComPartC() : myMetaComC(m3dPartC::typeKey()) {}
meta3dComPlaneC::meta3dComPlaneC() : myMetaComC(m3dPlaneC::typeKey()) {}
meta3dComSketchC::meta3dComSketchC() : myMetaComC(m3dSketchC::typeKey()) {}
meta3dComCircleC::meta3dComCircleC() : myMetaComC(m3dCircleC::typeKey()) {}
meta3dComLoopC::meta3dComLoopC() : myMetaComC(m3dLoopC::typeKey()) {}
meta3dComMatesC::meta3dComMatesC() : myMetaComC(m3dMatesC::typeKey()) {}
meta3dComConnectionsC::meta3dComConnectionsC() : myMetaComC(m3dConnectionsC::typeKey()) {}
meta3dComLineC::meta3dComLineC() : myMetaComC(m3dLineC::typeKey()) {}
meta3dComCenterLineC::meta3dComCenterLineC() : myMetaComC(m3dCenterLineC::typeKey()) {}
meta3dComArcC::meta3dComArcC() : myMetaComC(m3dArcC::typeKey()) {}
meta3dComFeatBaseC::meta3dComFeatBaseC() : myMetaComC(m3dFeatBaseC::typeKey()) {}
meta3dComFeatCutC::meta3dComFeatCutC() : myMetaComC(m3dFeatCutC::typeKey()) {}
meta3dComPatternC::meta3dComPatternC() : myMetaComC(m3dFeatPatternC::typeKey()) {}
meta3dComFeatSweepC::meta3dComFeatSweepC() : myMetaComC(m3dFeatSweepC::typeKey()) {}
meta3dComFeatDrillingC::meta3dComFeatDrillingC() : myMetaComC(m3dFeatDrillingC::typeKey()) {}
meta3dComFeatDrillingHistoryC::meta3dComFeatDrillingHistoryC() : myMetaComC(m3dFeatAlternateHistoryC::typeKey()) {}
meta3dComFeatBlendC::meta3dComFeatBlendC() : myMetaComC(m3dFeatBlendC::typeKey()) {}

gen3dPartC* partContextOf(void* data, const mzComStringC& key) {
    if (!data) throw errorC(mzComStringC("item outside a part: ") + key);
    return static_cast<gen3dPartC*>(data);
}

void checkFiniteNumbers(const double* values, size_t count, const mzComStringC& item) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) throw errorC(mzComStringC("not a finite number: ") + item);
}

void checkFrameMatrix(const double matrix[16], const mzComStringC& item) {
    checkFiniteNumbers(matrix, 16, item);
    const double* u = matrix;
    const double* n = matrix + 8;
    double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double cx = u[1] * n[2] - u[2] * n[1], cy = u[2] * n[0] - u[0] * n[2], cz = u[0] * n[1] - u[1] * n[0];
    // U along the normal leaves no direction in the plane.
    if (lu == 0 || ln == 0 || std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-9 * lu * ln)
        throw errorC(mzComStringC("degenerate frame: ") + item);
}

mzComStringC itemText(const mzComStringC& key, const mzComStringC& name) {
    return name.isEmpty() ? key : key + " " + name;
}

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
