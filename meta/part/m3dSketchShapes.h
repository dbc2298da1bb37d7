// The sketch side of the part model that does not depend on the feature
// views: the 3D-side sketch shapes over the 2D base shapes, the shape lists
// (profile loops, the sketch's further shape collection, the shapes of a
// cosmetic sketch), the placement reference of a sketch ("SKETCHON" with a
// plane name or a face) and m3dSketchBaseC, the matrix, centre line and
// loops every sketch shares, with the sketch geometry queries and the
// profile loop normalisation.
//
// A shape has no placement of its own: its points are sketch coordinates,
// and a sketch point (x, y) lies in part space at (x, y, 0, 1) * MAT of the
// sketch that holds it (row vectors, translation in elements 12 to 14).
//
// The sketch feature m3dSketchC (m3dSketch.h) joins m3dSketchBaseC to the
// feature interface; the feature and annotation headers include this file,
// not m3dSketch.h, so that the headers do not include each other.
#pragma once

#include "blockArray.h"
#include "m3dGeomOpBase.h"
#include "mBaseShapes2d.h"
#include "metaGeom.h"
#include "metaObjMatrix.h"
#include "metaObjScalar.h"
#include "metaObjValue.h"

// ---------------------------------------------------------------------------
// Sketch shapes

// The 3D-side part of every sketch shape.
class m3dShapeBaseC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dShapeBaseC, m3dBaseObjC)
    ~m3dShapeBaseC() override;
};

// A sketch line ("LINE"); the builder also reads centre lines through it.
class m3dLineC : public mBaseLine2dC, public m3dShapeBaseC {
public:
    m3dLineC() = default;
    m3dLineC(metaTreePtrT node, int owned) : mBaseLine2dC(node, owned) {}
    m3dLineC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseLine2dC(source, owned) {}
    ~m3dLineC() override;

    static const mzComStringC& typeKey();
    // A new unattached "LINE" node with the two points, viewed with the
    // owned flag; an empty view when the node cannot be made.
    static m3dLineC createFromPoints(const point2dS& start, const point2dS& end, int owned);

    META_SHAPE_NODE_MEMBERS()
};

// The centre line of a sketch ("CENTER"): a line in every respect.
class m3dCenterLineC : public m3dLineC {
public:
    m3dCenterLineC() = default;
    m3dCenterLineC(metaTreePtrT node, int owned) : m3dLineC(node, owned) {}
    m3dCenterLineC(const metaObjectVirtualDataBaseC& source, int owned) : m3dLineC(source, owned) {}
    ~m3dCenterLineC() override;

    static const mzComStringC& typeKey();
};

// A sketch arc ("ARC"): start, a point on the arc, end.
class m3dArcC : public mBaseArc2dC, public m3dShapeBaseC {
public:
    m3dArcC() = default;
    m3dArcC(metaTreePtrT node, int owned) : mBaseArc2dC(node, owned) {}
    m3dArcC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseArc2dC(source, owned) {}
    ~m3dArcC() override;

    static const mzComStringC& typeKey();
    // A new unattached "ARC" node through the three points, viewed with the
    // owned flag; an empty view when the node cannot be made.
    static m3dArcC createFromPoints(const point2dS& start, const point2dS& mid, const point2dS& end, int owned);

    META_SHAPE_NODE_MEMBERS()
};

// A sketch circle ("CIRCLE"): centre "POINT", radius "RAD". Binding does
// not test the key.
class m3dCircleC : public mBaseCircle2dC, public m3dShapeBaseC {
public:
    m3dCircleC() = default;
    m3dCircleC(metaTreePtrT node, int owned) : mBaseCircle2dC(node, owned) {}
    m3dCircleC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseCircle2dC(source, owned) {}
    ~m3dCircleC() override;

    static const mzComStringC& typeKey();

    META_SHAPE_NODE_MEMBERS()
};

// ---------------------------------------------------------------------------
// Shape lists

// An ordered list of 2D shapes of any key. The node queries are those of
// the shape list side.
class m3dShapesC : public mBaseShapes2dC, public m3dBaseObjC {
public:
    m3dShapesC() = default;
    m3dShapesC(metaTreePtrT node, int owned) : mBaseShapes2dC(node, owned) {}
    m3dShapesC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseShapes2dC(source, owned) {}
    ~m3dShapesC() override;

    // The index-th child of any key; an empty view when there is none.
    mBaseShape2dC getShapeAt(int index) const;
    // Appends the view's node as the last child: with copy 0 the node
    // itself, which must be unattached (an attached node is refused, since
    // linking it twice would break its tree), with copy 1 a copy of that
    // node alone. The node appended, or null.
    metaTreePtrT appendShape(const metaObjectVirtualDataBaseC& view, int copy);
    // A new child with the key at the end, viewed as a shape.
    mBaseShape2dC appendNewShape(const mzComStringC& key);
    // The list holding the view's node (a view on its parent).
    static m3dShapesC getParentShapes(const metaObjectVirtualDataBaseC& view);

    bool isValid() const { return mBaseShapes2dC::isValid(); }
    bool hasKey() const { return mBaseShapes2dC::hasKey(); }
    mzComStringC getKey() const { return mBaseShapes2dC::getKey(); }
    bool keyEquals(const mzComStringC& text) const { return mBaseShapes2dC::keyEquals(text); }
    int getChildCount() const { return mBaseShapes2dC::getChildCount(); }
    metaTreePtrT getChildAt(int index) const { return mBaseShapes2dC::getChildAt(index); }
    metaTreePtrT findChild(const mzComStringC& key) const { return mBaseShapes2dC::findChild(key); }
    void removeChildren() { mBaseShapes2dC::clear(); }
};

// A profile loop of a sketch ("LOOP").
class m3dLoopC : public m3dShapesC {
public:
    META_VIEW_CONSTRUCTORS(m3dLoopC, m3dShapesC)
    ~m3dLoopC() override;

    static const mzComStringC& typeKey();

    // Merges each line into the line before it when both are parallel (or
    // antiparallel) and the earlier one ends where the later one starts; the
    // walk is cyclic, so the last line can merge into the first. A shape
    // that is no line breaks the chain.
    void mergeCollinearLines();
    // A loop of exactly one circle becomes its upper and its lower half
    // arc, both counter-clockwise; 1.
    int splitFullCircle();
};

// The further shapes of a sketch ("SKETCHSHAPECOL").
class m3dSketchShapeCollectionC : public m3dShapesC {
public:
    META_VIEW_CONSTRUCTORS(m3dSketchShapeCollectionC, m3dShapesC)
    ~m3dSketchShapeCollectionC() override;

    static const mzComStringC& typeKey();
};

// The shapes of a cosmetic sketch ("COSSHAPES").
class m3dCosShapesC : public m3dShapesC {
public:
    META_VIEW_CONSTRUCTORS(m3dCosShapesC, m3dShapesC)
    ~m3dCosShapesC() override;

    static const mzComStringC& typeKey();
};

// The "LOOP" children of a sketch; stands on the sketch node itself.
class m3dLoopsC : public metaObjKeyContainerTemplateC<m3dLoopC>, public m3dBaseObjC {
public:
    m3dLoopsC() = default;
    m3dLoopsC(metaTreePtrT node, int owned) : metaObjKeyContainerTemplateC<m3dLoopC>(node, owned) {}
    m3dLoopsC(const metaObjectVirtualDataBaseC& source, int owned)
        : metaObjKeyContainerTemplateC<m3dLoopC>(source, owned) {}
    ~m3dLoopsC() override;

    // The index-th loop; an empty view when there is none (nothing is
    // created).
    m3dLoopC getLoop(int index) const { return getAt(index); }
    int getLoopCount() const { return getCount(); }
    // Scales the shapes of every loop, from the last loop to the first.
    void scale(double factor);
    // Transforms the shapes of every loop, in order.
    void transform(const matrix3x3S& matrix);
    // splitFullCircle on every loop in order; 1.
    int splitFullCircles();

    bool isValid() const { return metaObjKeyContainerTemplateC<m3dLoopC>::isValid(); }
};

// Element lists of the sketch algorithms.
typedef blockArrayT<m3dLineC, 8> m3dLineListT;
typedef blockArrayT<m3dLoopC, 8> m3dLoopListT;
typedef blockArrayT<mBaseShape2dC, 8> mBaseShape2dListT;
typedef blockArrayT<int, 8> intListT;
typedef blockArrayT<intListT, 8> intListListT;
typedef blockArrayT<mzComStringC, 8> m3dNameListT;

// ---------------------------------------------------------------------------
// Placement reference

// The name of the reference plane a sketch lies on ("PLANE").
class m3dSketchOnPlaneParamC : public metaObjStrC {
public:
    META_VIEW_CONSTRUCTORS(m3dSketchOnPlaneParamC, metaObjStrC)
    ~m3dSketchOnPlaneParamC() override;

    static const mzComStringC& typeKey();
};

// A face of an existing feature a sketch lies on ("FACE"): the feature's
// "NAME", a point on the face "POINT3D" and a direction on it "VEC3D".
class m3dSketchOnFaceParamC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dSketchOnFaceParamC, m3dBaseObjC)
    // A view over a new unattached "FACE" node with the owned flag.
    explicit m3dSketchOnFaceParamC(int owned);
    ~m3dSketchOnFaceParamC() override;

    static const mzComStringC& typeKey();

    // "NAME"; empty when absent (nothing is created).
    mzComStringC getName() const;
    void setName(const mzComStringC& name);
    // The "POINT3D" ("VEC3D") child, found or created.
    mObjPoint3dC pointView();
    mObjVec3dC directionView();
    mObjPoint3dC getPoint3d() { return pointView(); }
    mObjVec3dC getVec3d() { return directionView(); }
    // The three values; (0, 0, 0) unless the list holds exactly three
    // (nothing is created).
    point3dS getPoint() const;
    point3dS getDirection() const;
    void getPoint3dValue(double out[3]) const;
    void getVec3dValue(double out[3]) const;
    // Writes the three values (the child found or created).
    void setPoint3d(const double xyz[3]);
    void setVec3d(const double xyz[3]);
};

// The placement reference of a sketch ("SKETCHON"): a "PLANE" name or a
// "FACE".
class m3dSketchOnC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dSketchOnC, m3dGeomOpBaseC)
    ~m3dSketchOnC() override;

    static const mzComStringC& typeKey();

    // The "PLANE" child, found or created.
    m3dSketchOnPlaneParamC getPlaneParam();
    bool hasPlane() const;
    // The "PLANE" string when the child exists, else empty (nothing is
    // created).
    mzComStringC getPlaneName() const;
    void getPlaneName(mzComStringC& out) const { out = getPlaneName(); }
    // Moves the sketch onto the named plane: an existing "FACE" is removed,
    // then the name is written into "PLANE" (found or created). Nothing for
    // an empty view.
    void setPlaneName(const mzComStringC& name);

    // The "FACE" child, found or created.
    m3dSketchOnFaceParamC getFace();
    int hasFace() const;
    // The content of "FACE" (found or created) becomes a copy of the
    // record's content, its value included.
    void setFace(const m3dSketchOnFaceParamC& record);
    // The face's point and direction; (0, 0, 0) without "FACE".
    point3dS getFacePoint() const;
    point3dS getFaceDirection() const;

    // The face point times the factor; the direction and the plane stay. 1.
    int scale(double factor) override;
    // The face point as a point, the face direction as a direction. 1.
    int transform(const double matrix[16]) override;
};

// ---------------------------------------------------------------------------
// The sketch base

// The two points of a line in sketch coordinates, taken into the space
// of the sketch frame m (4x4, row vectors).
void sketchLineToSpace(const double m[16], const point2dS& s, const point2dS& e, point3dS& start, point3dS& end);

class m3dSketchBaseC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dSketchBaseC, m3dGeomOpBaseC)
    ~m3dSketchBaseC() override;

    // -- Placement ----------------------------------------------------------
    // The 16 values of "MAT"; the identity when it is missing or does not
    // hold 16 values (nothing is created).
    void getMatrix(double out[16]) const;
    // The "MAT" child, found or created.
    mObjMatrix4x4C matrixView();
    mObjMatrix4x4C getMatrixNode() { return matrixView(); }
    void setMatrix(const double matrix[16]);
    // The "SKETCHON" child, found or created.
    m3dSketchOnC getSketchOn();
    bool hasSketchOn() const;
    // renamePlaneReference.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
        return renamePlaneReference(oldName, newName);
    }
    // When "SKETCHON" has a "PLANE" equal to the old name (exact), writes
    // the new one and answers 1; else 0. "SKETCHON" is found or created.
    int renamePlaneReference(const mzComStringC& oldName, const mzComStringC& newName);

    // -- Loops ----------------------------------------------------------------
    m3dLoopsC getLoops() const;
    int getLoopCount() const;
    // The index-th "LOOP"; an empty view when there is none.
    m3dLoopC getLoop(int index) const;

    // -- Centre line ------------------------------------------------------------
    // The "CENTER" child, found or created.
    m3dCenterLineC getCenterLine();
    bool hasCenterLine() const;
    // 0 without "CENTER" (the outputs untouched); else its first and
    // second "POINT" and 1.
    int getCenterLinePoints(point2dS& start, point2dS& end) const;
    int getCenterLine(double start[2], double end[2]) const;
    // The same mapped to part space, (x, y, 0, 1) * MAT.
    int getCenterLinePoints3d(point3dS& start, point3dS& end) const;
    int getCenterLine3d(double start[3], double end[3]) const;

    // -- Geometry queries ---------------------------------------------------------
    // Whether the profile is one full circle (one loop holding one circle,
    // or two arcs of one centre and one radius); the present outputs get
    // its centre and radius. Changes nothing.
    int isCircularProfile(double centre[2], double* radius) const;
    // 0, the outputs unchanged, without loops; else the box of all loops
    // (see getSketchBoundingBox) and 1.
    int getLoopsBoundingBox(double min[2], double max[2]) const;

    // -- Profile normalisation --------------------------------------------------
    // mergeCollinearLines on every loop in order.
    void mergeCollinearLines();
    // splitFullCircle on every loop in order; 1.
    int splitFullCircles();

    // -- Geometry operations ----------------------------------------------------
    // The translation of "MAT" (found or created) times the factor, the
    // centre line when there is one, and the placement reference (found or
    // created). 1.
    int scale(double factor) override;
    // "MAT" := "MAT" * matrix; a mirrored result gets its Y row negated and
    // the centre line mirrored in y, so that the frame stays right-handed.
    // The loops keep their sketch coordinates. 1.
    int transform(const double matrix[16]) override;

    bool isValid() const { return m3dGeomOpBaseC::isValid(); }
};

// The placement matrix mirrors: the determinant of its 3x3 block is below 0.
bool isMirrored(const double matrix[16]);
// The 2D mirror that maps (x, y) to (x, -y).
matrix3x3S mirrorYMatrix3x3();

// ---------------------------------------------------------------------------
// Sketch geometry queries

// Two 2D directions are parallel when |1 - |cos a|| <= 1e-10 (antiparallel
// included); a zero direction is parallel to nothing.
bool isParallel2d(const point2dS& a, const point2dS& b);
// End point minus start point.
point2dS lineDirection2d(mBaseLine2dC& line);
// The foot of p on the infinite line through a and b and its distance
// from p; a line of zero length has the foot a.
double projectPointOnLine2d(const point2dS& p, const point2dS& a, const point2dS& b, point2dS& foot);
// Both coordinates differ by at most the tolerance.
bool pointsEqual2d(const point2dS& p, const point2dS& q, double tolerance);
// Divides both coordinates by the value.
inline void dividePoint2d(point2dS& p, double value) {
    p.x /= value;
    p.y /= value;
}
// Writes the second point of an axis record.
inline void setAxisEndPoint(featureAxisS& axis, const double point[3]) {
    for (int i = 0; i < 3; ++i) axis.endPoint[i] = point[i];
}

// 1 when the sketch's profile is one full circle: exactly one loop, holding
// one "CIRCLE", or two "ARC"s whose centres and radii agree within 1e-6.
// The present outputs get the circle's (the first arc's) centre and radius.
int getSingleCircleProfile(const m3dSketchBaseC& sketch, point2dS* centre, double* radius);
// The line is parallel to the sketch's centre line and its start point lies
// within 1e-8 of it; false without a centre line.
bool isLineOnCenterLine(const m3dSketchBaseC& sketch, mBaseLine2dC& line);
// Every "LINE" of every loop that lies on the centre line, in order.
m3dLineListT getLinesOnCenterLine(const m3dSketchBaseC& sketch);
// The number of loops; with loops, min and max span the boxes of every
// loop that has one (a loop without a box, such as an empty loop, is left
// out; when no loop has one the corners are (1e10, 1e10) and (-1e10,
// -1e10)).
int getSketchBoundingBox(const m3dSketchBaseC& sketch, point2dS& min, point2dS& max);
// Empties the list, then appends a view of every loop shape in order and of
// the centre line last; the list's count.
int collectSketchShapes(const m3dSketchBaseC& sketch, mBaseShape2dListT& shapes);
// The number of children of all loops.
int countSketchShapes(const m3dSketchBaseC& sketch);
// The child after the shape in the list, the first after the last (and for
// a shape that is not in the list); empty for an empty list.
m3dShapeBaseC getNextShape(const m3dShapesC& list, const metaObjectVirtualDataBaseC& shape);
// The child before it, the last before the first (and for a shape that is
// not in the list).
m3dShapeBaseC getPreviousShape(const m3dShapesC& list, const metaObjectVirtualDataBaseC& shape);
// The node exists, has a key and the key is "LINE".
bool isLineNode(metaTreePtrT node);
// Calls f with a view of every "LINE" of every loop of the sketch, loop by
// loop in order.
template <class F>
void forEachLoopLine(const m3dSketchBaseC& sketch, F&& f) {
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) {
        for (metaTreePtrT c = loop.getTreePtr().getFirstChild(); c; c = c.getNext()) {
            if (!isLineNode(c)) continue;
            m3dLineC line(c, 0);
            f(line);
        }
    });
}
// The view's node is keyed "LINE" ("ITEMS").
bool isLineView(const metaObjectVirtualDataBaseC& view);
bool isItemsView(const metaObjectVirtualDataBaseC& view);

// ---------------------------------------------------------------------------
// Profile loop normalisation (all answer 1)

// The end points of every loop line closer than the tolerance (strictly) to
// the infinite centre line are moved onto it.
int snapLinesToCenterLine(m3dSketchBaseC& sketch, double tolerance);
// Every loop is rotated to begin with its last line lying (both ends
// closer than the tolerance) on the centre line.
int startLoopsAtAxisLine(m3dSketchBaseC& sketch, double tolerance);
// Chains the shapes of the list end to end (reversing where needed),
// bridges the chains with lines, closes each chain with a line and, when
// one chain results, brings the children into its order.
int chainAndCloseShapes(m3dShapesC& list);
// Every loop, the shape collection and the centre line (both found or
// created) transformed by the matrix.
int transformSketchShapes2d(m3dSketchBaseC& sketch, const matrix3x3S& matrix);
