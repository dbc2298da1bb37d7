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

#include "mGeom2d.h"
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
    static const mzComStringC& typeKey();
};

// A 3D point under "POINT3D".
class mObjPoint3dC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mObjPoint3dC, metaObjPoint3dC)
    static const mzComStringC& typeKey();
};

// A 3D direction under "VEC3D"; transformed with transformVector3d.
class mObjVec3dC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mObjVec3dC, metaObjPoint3dC)
    static const mzComStringC& typeKey();
};

// The "POINT" children of a node.
class metaObjListPoint2dContainerC : public metaObjKeyContainerTemplateC<mObjPoint2dC> {
public:
    META_VIEW_CONSTRUCTORS(metaObjListPoint2dContainerC, metaObjKeyContainerTemplateC<mObjPoint2dC>)

    // Whether the node (the view's own node) is a "POINT".
    static bool isPointNode(metaTreePtrT node);
    bool isPointNode() const { return isPointNode(getTreePtr()); }

    // The index-th "POINT", after appending empty "POINT" children (in one
    // chain) until there are index + 1; an empty view for a negative index
    // or an empty container.
    mObjPoint2dC getPoint(int index);
    // The index-th existing "POINT"; an empty view when there is none.
    mObjPoint2dC getPointAt(int index) const;
    mObjPoint2dC getLastPoint() const;
    // The coordinates of every "POINT" child in order into out (emptied
    // first; a point not holding exactly two values reads as (0, 0)); their
    // number.
    int getPoints(point2dListT& out) const;
    // Multiplies every value of every "POINT" child by the factor.
    void scale(double factor);
    // Maps every "POINT" child by the matrix and writes it back.
    void transform(const matrix3x3S& matrix);
    // A new "POINT" child at the end holding the coordinates; false when it
    // could not be added.
    bool appendPoint(const point2dS& point);
    // A new empty "POINT" child at the end; an empty view for an empty
    // container.
    mObjPoint2dC appendPoint();
    // A new "POINT" child at the end holding the two numbers.
    void setPoint2d(double x, double y);
    // The number of "POINT" children.
    int getPointCount() const;
    // Writes the two numbers into the index-th "POINT" child (in place when
    // it holds two values); nothing when there is no such child.
    void setPoint(int index, double x, double y);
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

    // Whether the node (the view's own node) is a "POINT3D".
    static bool isPoint3dNode(metaTreePtrT node);
    bool isPoint3dNode() const { return isPoint3dNode(getTreePtr()); }

    mObjPoint3dC getLastPoint() const;
    // The coordinates of every "POINT3D" child in order into out (emptied
    // first; a point not holding exactly three values reads as the origin);
    // their number.
    int getPoints(point3dListT& out) const;
    // Multiplies every value of every "POINT3D" child by the factor.
    void scale(double factor);
    // Maps every "POINT3D" child by the 4x4 matrix (row vectors, the
    // translation in elements 12 to 14) and writes it back.
    void transform(const double matrix[16]);
    // New "POINT3D" children holding the points, linked in order and
    // appended after the existing children in one step; nothing for an
    // empty container or no points.
    void appendPoints(const point3dListT& points);
    void appendPoints(const point3dS* points, int count);
    // A new empty "POINT3D" child at the end; an empty view for an empty
    // container.
    mObjPoint3dC appendPoint();
    // A new "POINT3D" child at the end holding the three numbers.
    void setPoint3d(double x, double y, double z);
    // The number of "POINT3D" children.
    int getPointCount() const;
};

// The position of text in s from start on, case-sensitive; -1 when absent.
int findText(const mzComStringC& s, const mzComStringC& text, int start);

// The decimal text of an 8-bit value ("0" and "1" for a boolean result).
mzComStringC byteValueText(uint8_t value);
