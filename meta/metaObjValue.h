// Point and vector views: value lists whose number children are the
// coordinates, and the keyed lists of 2D and 3D points.
//
// A point or vector is a keyed node whose children, in order, are number
// nodes without keys. A list that does not hold the expected number of
// values reads as the origin with found 0 (metaObjListValContainerT). The
// views are temporary: accessors build them on the stack, bound non-owning
// to a child found or created under its key, and drop them after one read
// or write.
#pragma once

#include <cstdint>

#include "metaObjContainer.h"

// A list of 2 values.
class metaObjPoint2dC : public metaObjListValContainerT<double> {
public:
    META_VIEW_CONSTRUCTORS(metaObjPoint2dC, metaObjListValContainerT<double>)
};

// A list of 3 values.
class metaObjPoint3dC : public metaObjListValContainerT<double> {
public:
    META_VIEW_CONSTRUCTORS(metaObjPoint3dC, metaObjListValContainerT<double>)
};

// A 2D point under "POINT".
class mObjPoint2dC : public metaObjPoint2dC {
public:
    META_VIEW_CONSTRUCTORS(mObjPoint2dC, metaObjPoint2dC)
    static mzComStringC typeKey();
};

// A 3D point under "POINT3D".
class mObjPoint3dC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mObjPoint3dC, metaObjPoint3dC)
    static mzComStringC typeKey();
};

// A 3D direction under "VEC3D"; transformed with transformVector3d.
class mObjVec3dC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mObjVec3dC, metaObjPoint3dC)
    static mzComStringC typeKey();
};

// The "POINT" children of a node.
class metaObjListPoint2dContainerC : public metaObjKeyContainerTemplateC<mObjPoint2dC> {
public:
    META_VIEW_CONSTRUCTORS(metaObjListPoint2dContainerC, metaObjKeyContainerTemplateC<mObjPoint2dC>)
};

// The "POINT3D" children of a node.
class metaObjListPoint3dContainerC : public metaObjKeyContainerTemplateC<mObjPoint3dC> {
public:
    META_VIEW_CONSTRUCTORS(metaObjListPoint3dContainerC, metaObjKeyContainerTemplateC<mObjPoint3dC>)

    // The index-th "POINT3D" child; an empty view when there is none.
    mObjPoint3dC getPoint(int index) const;
    // Writes the three coordinates into the index-th "POINT3D" child (in
    // place when it holds three values); nothing when there is no such child.
    void setPoint(int index, double x, double y, double z);
    void setPoint(int index, const double xyz[3]);
};

// The position of text in s from start on, case-sensitive; -1 when absent.
int findText(const mzComStringC& s, const mzComStringC& text, int start);

// The decimal text of an 8-bit value ("0" and "1" for a boolean result).
mzComStringC byteValueText(uint8_t value);
