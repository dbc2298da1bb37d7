/*
 * Binds the colour and material views to their keys, gives a part its "RGBCOLOR" and "MATERIAL"
 * nodes (created on first access) and gives a material its "MATTRANSPARENCY" double.
 */
#include "metaKeys.h"
#include "m3dPartLook.h"

#include "metaObjScalar.h"

const mzComStringC& m3dColorRGBC::typeKey() { return metaKeyOnce<"RGBCOLOR">(); }
const mzComStringC& m3dMaterialC::typeKey() { return metaKeyOnce<"MATERIAL">(); }

// Only checks whether the child is there, so unlike getTransparency it never adds a
// "MATTRANSPARENCY" child.
bool m3dMaterialC::hasMaterialTransparency() const { return hasChild(mzComStringC("MATTRANSPARENCY", -1)); }

double m3dMaterialC::getTransparency(int* found) {
    return metaObjDoubleC(getOrCreateChild("MATTRANSPARENCY"), 0).get(found);
}

m3dColorRGBC m3dPartC::getColor() { return m3dColorRGBC(m3dGeomOpBaseC::getOrCreateChild(m3dColorRGBC::typeKey()), 0); }
m3dMaterialC m3dPartC::getMaterial() { return m3dMaterialC(m3dGeomOpBaseC::getOrCreateChild(m3dMaterialC::typeKey()), 0); }
