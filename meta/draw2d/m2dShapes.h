// The 2D-model side of the shapes of a figure and the records around them:
// shape attributes, the shape views the 2D builder makes directly over the
// nodes ("LINE", "ARC", "CIRCLE", "ELLIPSE", "ELLIPSEARC"), dimensions with
// their reference points, connection points, the insertion point and the
// hatches with their fill lines, boundary loops and loop references.
//
// Every value is a keyed child: getters find or create it (so reading may
// add an empty child), has-tests create nothing, missing values read 0, an
// empty text or (0, 0). A "POINT" that does not hold exactly two values
// reads (0, 0); rewriting it makes it hold two.
//
// Scaling multiplies coordinates and lengths; angles, rotations and
// directions stay. Matrices act on row vectors: a 3x3 maps (x, y) to
// x*r0 + y*r1 + r2, a 4x4 maps (x, y, z) to x*r0 + y*r1 + z*r2 + r3.
#pragma once

#include "baseRuntime.h"
#include "blockArray.h"
#include "metaKeys.h"
#include "mBaseShapes2d.h"
#include "mDocument.h"
#include "mExtAttr.h"
#include "metaObjectRef.h"
#include "metaObjValue.h"

// The 2D-model side of every shape view.
class m2dShapeBaseC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dShapeBaseC, m2dBaseObjC)
    ~m2dShapeBaseC() override = default;

    // The classification of a shape-list item: the "CLASSIFICATION" text of
    // a "SHAPEATTR" item, else the value of the extended attribute
    // "TVN_CLASSIFICATION" when the item has an "EXTATTRLIST", else empty.
    mzComStringC getClassification();
    mExtAttrListC getExtAttributes();
    bool hasExtAttributes() const;

    // The item's "MOREF" child as a reference, the shape it points to, and
    // pointing it at a node.
    metaObjectRefC getReference();
    m2dShapeBaseC getReferencedShape();
    void setReferenceTarget(metaTreePtrT node);
};

// A figure shape seen as the boundary of a hatch loop.
class m2dHatchShapeC : public m2dShapeBaseC {
public:
    META_VIEW_CONSTRUCTORS(m2dHatchShapeC, m2dShapeBaseC)
    ~m2dHatchShapeC() override = default;
    // The integer "HATCHIDX".
    void setHatchIndex(int index);
};

// The attribute item of a shape list ("SHAPEATTR"): it sets the drawing
// attributes of the shapes after it up to the next one.
class m2dShapeAttrC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dShapeAttrC, m2dBaseObjC)
    ~m2dShapeAttrC() override = default;

    static const mzComStringC& typeKey();

    // The string "CLASSIFICATION" (found or created); empty with *found 0
    // when it holds none.
    mzComStringC getClassification(int* found);
    // "SHAPETYP": 1 hidden, 2 center, 4 cosmetic, any other solid.
    int getShapeType();
    int getShapeWidth();
};

// The shape classes the 2D builder makes over its items. Each has the shape
// operations of its base shape class.
#define M2D_SHAPE_VIEW(cls, base)                                                                       \
    cls() = default;                                                                                    \
    cls(metaTreePtrT node, int owned) : m2dShapeBaseC(node, owned), base(node, 0) {}                  \
    cls(const metaObjectVirtualDataBaseC& source, int owned) : m2dShapeBaseC(source, owned), base(source, 0) {} \
    ~cls() override = default;                                                                          \
    static const mzComStringC& typeKey() { return base::typeKey(); }                                          \
    META_SHAPE_NODE_MEMBERS()

class m2dLineC : public m2dShapeBaseC, public mBaseLine2dC {
public:
    M2D_SHAPE_VIEW(m2dLineC, mBaseLine2dC)
};

class m2dArcC : public m2dShapeBaseC, public mBaseArc2dC {
public:
    M2D_SHAPE_VIEW(m2dArcC, mBaseArc2dC)
};

class m2dCircleC : public m2dShapeBaseC, public mBaseCircle2dC {
public:
    M2D_SHAPE_VIEW(m2dCircleC, mBaseCircle2dC)
};

class m2dEllipseC : public m2dShapeBaseC, public mBaseEllipse2dC {
public:
    M2D_SHAPE_VIEW(m2dEllipseC, mBaseEllipse2dC)
};

class m2dEllipseArcC : public m2dShapeBaseC, public mBaseEllipseArc2dC {
public:
    M2D_SHAPE_VIEW(m2dEllipseArcC, mBaseEllipseArc2dC)
};

// Shape lists of the 2D model: every child, of any key, by position.
class m2dFigurItemsC : public mBaseShapes2dC, public m2dBaseObjC {
public:
    m2dFigurItemsC() = default;
    m2dFigurItemsC(metaTreePtrT node, int owned) : mBaseShapes2dC(node, owned) {}
    m2dFigurItemsC(const metaObjectVirtualDataBaseC& source, int owned) : mBaseShapes2dC(source, owned) {}
    ~m2dFigurItemsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"FIGURITEMS">(); }
    bool isValid() const { return mBaseShapes2dC::isValid(); }
};

class m2dExplodedDimsC : public mBaseShapes2dC, public m2dBaseObjC {
public:
    m2dExplodedDimsC() = default;
    m2dExplodedDimsC(metaTreePtrT node, int owned) : mBaseShapes2dC(node, owned) {}
    ~m2dExplodedDimsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"EXPLDIMS">(); }
    bool isValid() const { return mBaseShapes2dC::isValid(); }
};

class m2dHatchLoopShapeListC : public mBaseShapes2dC {
public:
    META_VIEW_CONSTRUCTORS(m2dHatchLoopShapeListC, mBaseShapes2dC)
    ~m2dHatchLoopShapeListC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHLOOPGEOM">(); }
};

// --- Dimensions ----------------------------------------------------------------

class m2dDimRefC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dDimRefC, m2dBaseObjC)
    ~m2dDimRefC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"DIMREF">(); }

    mObjPoint2dC pointView();
    point2dS getPoint();
    double getRadius();
    void setRadius(double radius);
    bool hasRadius() const;
};

class m2dDimRefsC : public metaObjKeyContainerTemplateC<m2dDimRefC>, public m2dBaseObjC {
public:
    m2dDimRefsC() = default;
    m2dDimRefsC(metaTreePtrT node, int owned) : metaObjKeyContainerTemplateC<m2dDimRefC>(node, owned) {}
    ~m2dDimRefsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"DIMREFS">(); }
    using metaObjKeyContainerTemplateC<m2dDimRefC>::getCount;
    using metaObjKeyContainerTemplateC<m2dDimRefC>::getAt;
};

// One dimension, a child of "DIMS" under any key. Its two operations look
// for a class registered for the dimension's key under "m2dDimBaseC" first
// (none is), then act on the dimension itself; both return 1.
class m2dDimBaseC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dDimBaseC, m2dBaseObjC)
    ~m2dDimBaseC() override = default;

    static constexpr const char* kInterfaceName = "m2dDimBaseC";

    // Maps "POINT", every reference point and the exploded shapes.
    virtual int transform(const matrix3x3S& matrix);
    // Multiplies the arrow and font sizes (where present), "POINT" (where
    // present), every reference point and radius, and the exploded shapes.
    virtual int scale(double factor);

    mObjPoint2dC pointView();
    bool hasPoint() const;
    double getArrowSize();
    void setArrowSize(double size);
    bool hasArrowSize() const;
    double getFontSize();
    void setFontSize(double size);
    bool hasFontSize() const;
    m2dExplodedDimsC getExplodedDims();
    m2dDimRefsC getDimRefs();
};

class m2dDimsC : public m2dBaseObjC, public metaObjListObjectCommonBaseTemplateC<m2dDimBaseC> {
public:
    m2dDimsC() = default;
    m2dDimsC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dDimsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"DIMS">(); }
    bool isValid() const { return m2dBaseObjC::isValid(); }
    using metaObjListObjectCommonBaseTemplateC<m2dDimBaseC>::getAt;
    using metaObjListObjectCommonBaseTemplateC<m2dDimBaseC>::getCount;

    void scale(double factor);
    void transform(const matrix3x3S& matrix);
};

// --- Connection and insertion points ------------------------------------------------

class m2dConnPointC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dConnPointC, m2dBaseObjC)
    ~m2dConnPointC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"CONNPOINT2D">(); }

    mObjPoint3dC pointView();
    mObjVec3dC vectorView();
    // "VEC3D" as three doubles; (0, 0, 0) unless it holds three.
    void getVector(double out[3]);
    // "POINT3D" times the factor; the direction stays.
    void scale(double factor);
    // "POINT3D" mapped with the translation, "VEC3D" without.
    void transform(const double matrix[16]);
};

class m2dConnectionsC : public metaObjKeyContainerTemplateC<m2dConnPointC>, public m2dBaseObjC {
public:
    m2dConnectionsC() = default;
    m2dConnectionsC(metaTreePtrT node, int owned) : metaObjKeyContainerTemplateC<m2dConnPointC>(node, owned) {}
    ~m2dConnectionsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"CONNPOINTS2D">(); }
    using metaObjKeyContainerTemplateC<m2dConnPointC>::getCount;
    using metaObjKeyContainerTemplateC<m2dConnPointC>::getAt;
    bool isValid() const { return metaObjKeyContainerTemplateC<m2dConnPointC>::isValid(); }

    void scale(double factor);
    void transform(const double matrix[16]);
};

class m2dInsertPointC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dInsertPointC, m2dBaseObjC)
    ~m2dInsertPointC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"INSERTPOINT">(); }

    mObjPoint2dC pointView();
    point2dS getPoint();
    // "ROTATION" in degrees.
    double getRotation();
    // The point times the factor; the rotation stays.
    void scale(double factor);
};

// --- Hatches ------------------------------------------------------------------------

class m2dHatchLoopRefListEntryC : public m2dBaseObjC, public metaObjectRefC {
public:
    m2dHatchLoopRefListEntryC() = default;
    m2dHatchLoopRefListEntryC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dHatchLoopRefListEntryC() override = default;
    static const mzComStringC& typeKey() { return metaObjectRefC::typeKey(); }
};

class m2dHatchLoopRefListC : public m2dBaseObjC, public metaObjKeyContainerTemplateC<m2dHatchLoopRefListEntryC> {
public:
    m2dHatchLoopRefListC() = default;
    m2dHatchLoopRefListC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dHatchLoopRefListC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHLOOPSHREFS">(); }
    using metaObjKeyContainerTemplateC<m2dHatchLoopRefListEntryC>::getCount;
    using metaObjKeyContainerTemplateC<m2dHatchLoopRefListEntryC>::getAt;

    // "HATCHIDX" of every shape an entry points to.
    void setHatchIndex(int index);
};

class m2dHatchLoopC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dHatchLoopC, m2dBaseObjC)
    ~m2dHatchLoopC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHLOOP">(); }

    m2dHatchLoopShapeListC getGeometry();
    m2dHatchLoopRefListC getShapeRefs();
    void setHatchIndex(int index);
};

class m2dHatchLoopsC : public m2dBaseObjC, public metaObjKeyContainerTemplateC<m2dHatchLoopC> {
public:
    m2dHatchLoopsC() = default;
    m2dHatchLoopsC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dHatchLoopsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHLOOPS">(); }
    using metaObjKeyContainerTemplateC<m2dHatchLoopC>::getCount;
    using metaObjKeyContainerTemplateC<m2dHatchLoopC>::getAt;

    // Every child's own shapes scaled.
    void scale(double factor);
    void setHatchIndex(int index);
};

class m2dHatchLinesC : public m2dBaseObjC, public metaObjKeyContainerTemplateC<m2dLineC> {
public:
    m2dHatchLinesC() = default;
    m2dHatchLinesC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dHatchLinesC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHLINES">(); }
    using metaObjKeyContainerTemplateC<m2dLineC>::getCount;
    using metaObjKeyContainerTemplateC<m2dLineC>::getAt;

    void scale(double factor);
};

class m2dHatchC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dHatchC, m2dBaseObjC)
    ~m2dHatchC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCH">(); }

    m2dHatchLinesC getHatchLines();
    bool hasHatchLines() const;
    m2dHatchLoopsC getLoops();
    // The fill lines, then the loops' own shapes.
    void scale(double factor);
    void setHatchIndex(int index);
};

class m2dHatchesC : public m2dBaseObjC, public metaObjKeyContainerTemplateC<m2dHatchC> {
public:
    m2dHatchesC() = default;
    m2dHatchesC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    ~m2dHatchesC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"M2DHATCHES">(); }
    using metaObjKeyContainerTemplateC<m2dHatchC>::getCount;
    using metaObjKeyContainerTemplateC<m2dHatchC>::getAt;
    bool isValid() const { return m2dBaseObjC::isValid(); }

    // Every child, whatever its key, scaled as a hatch.
    void scale(double factor);
    // Writes each hatch's position (from 0) as "HATCHIDX" into the figure
    // shapes its loops reference; the number of hatches.
    int numberHatches();
};

// Writes the two values into the "POINT", rebuilding a list that does not
// hold two.
void writePoint2dExact(mObjPoint2dC point, const point2dS& p);

// --- Node tests and vector utilities ----------------------------------------------------

bool isShapeAttrNode(metaTreePtrT node);
bool isShapeAttr(const metaObjectC& view);
bool isFigure(const metaObjectC& view);
bool isLine(const metaObjectC& view);

// The row vector times the matrix stored row by row; both return 1.
int vecMulMatrix3x3(const double m[9], double x, double y, double z, double out[3]);
int vecMulMatrix4x4(const double m[16], double x, double y, double z, double w, double out[4]);

double vectorLength2d(const point2dS& v);
// Each component times length / own length; a zero vector stays.
point2dS vectorScaledTo2d(const point2dS& v, double length);
point2dS vectorPerpendicular2d(const point2dS& v);
double vectorDot2d(const point2dS& a, const point2dS& b);
// The counter-clockwise rotation matrix by degrees; the translation row of a
// 3x3 matrix set from a point.
matrix3x3S rotationMatrix2d(double degrees);
void setMatrixTranslation2d(matrix3x3S& matrix, const point2dS& p);

// Gives up one of the count holds of a lock that was entered once for them:
// the count drops by one, and the lock is left when that was the last hold.
// A count of 0 or less (nothing held through it) stays as it is and leaves
// nothing.
void releaseCountedLock(lazyCriticalSectionC& lock, int& count);

// A list of node views kept in blocks of 8. A new list is empty; a copy holds
// as many views, each copy-assigned from the other's: a view that owns its
// node owns a copy of it in the new list, a view that shares its node shares
// it there too.
typedef blockArrayT<metaObjectC, 8> m2dNodeViewListT;
