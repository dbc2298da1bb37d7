/*
 * Supplies the keys of the point and vector views, the index accessors of the 3D point list, and
 * two small string helpers.
 */
#include "metaObjValue.h"

#include "metaKeys.h"

const mzComStringC& mObjPoint2dC::typeKey() { return metaKeyOnce<"POINT">(); }
const mzComStringC& mObjPoint3dC::typeKey() { return metaKeyOnce<"POINT3D">(); }
const mzComStringC& mObjVec3dC::typeKey() { return metaKeyOnce<"VEC3D">(); }

mObjPoint3dC metaObjListPoint3dContainerC::getPoint(int index) const { return getChild(index); }

void metaObjListPoint3dContainerC::setPoint(int index, double x, double y, double z) {
    const double xyz[3] = {x, y, z};
    setPoint(index, xyz);
}

void metaObjListPoint3dContainerC::setPoint(int index, const double xyz[3]) {
    // A null array is ignored. getPoint never creates children, so an index past the end does not
    // add one.
    if (!xyz) return;
    mObjPoint3dC point = getPoint(index);
    point.setValues(xyz, 3);
}

int findText(const mzComStringC& s, const mzComStringC& text, int start) { return s.indexOf(text, start, 1); }

// The value is widened to int and written in base 10.
mzComStringC byteValueText(uint8_t value) { return mzComStringC::number(int(value), 10); }
