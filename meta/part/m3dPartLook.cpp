#include "m3dPartLook.h"

#include "metaObjScalar.h"

mzComStringC m3dColorRGBC::typeKey() { return mzComStringC("RGBCOLOR", -1); }
mzComStringC m3dMaterialC::typeKey() { return mzComStringC("MATERIAL", -1); }

bool m3dMaterialC::hasMaterialTransparency() const { return hasChild(mzComStringC("MATTRANSPARENCY", -1)); }

double m3dMaterialC::getTransparency(int* found) {
    return metaObjDoubleC(getOrCreateChild("MATTRANSPARENCY"), 0).get(found);
}

m3dColorRGBC m3dPartC::getColor() { return m3dColorRGBC(m3dGeomOpBaseC::getOrCreateChild(m3dColorRGBC::typeKey()), 0); }
m3dMaterialC m3dPartC::getMaterial() { return m3dMaterialC(m3dGeomOpBaseC::getOrCreateChild(m3dMaterialC::typeKey()), 0); }
