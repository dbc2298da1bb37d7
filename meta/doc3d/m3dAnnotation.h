// Annotations of 3D documents and features and the annotation sets that
// group them.
//
// A document or feature keeps its annotations under one "ANNOTATIONSETS"
// child, grouped into one set per kind. Every annotation may carry a
// "FACD" text, the meta tree text of a runtime class instance that tells
// what the annotation means; the sets are searched by that record's class
// name or by the classified object it refers to.
//
// The point kinds (point, edge, face, reference point of a custom
// dimension) carry a "POINT3D"; the face also a direction "VEC3D", which a
// transform maps without translation and does not normalise, and which a
// scale leaves alone. A thread annotation holds an "ANNOTATIONTHREADSPEC"
// container whose first child holds the thread's sizes and points; that
// child scales its lengths and points and transforms its points and its axis
// direction. Custom dimensions move their reference points and text
// positions; cosmetic sketches their plane placement and 2D shapes. A set
// applies its operation to its children through the registry, so that each
// child is handled by the class of its key.
#pragma once

#include "blockArray.h"
#include "m3dGeomOpBase.h"
#include "m3dSketchShapes.h"
#include "mBaseShape2d.h"
#include "mBaseShapes2d.h"
#include "mRuntimeClass.h"
#include "metaObjContainer.h"
#include "metaObjValue.h"

class mDocClassifyIdInfoC;

// A view with a container base besides m3dGeomOpBaseC has two metaObjectC
// bases over its one node handle; the node operations used most are taken
// from the geometric side.
#define M3D_GEOMOP_NODE_MEMBERS() M_VIEW_NODE_MEMBERS(m3dGeomOpBaseC)

// The base of every annotation; scale and transform forward by key.
//
// What an annotation means is told by its "FACD" text: the meta tree text
// of one runtime class instance ("RCCINS"), whose "NAME" is the class name.
class m3dAnnotationC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationC, m3dGeomOpBaseC)
    ~m3dAnnotationC() override = default;

    // The "FACD" string (the child is found or created); empty with found 0
    // when it holds no string.
    void getFacd(mzComStringC& out, int* found = nullptr);
    // Writes the "FACD" string (found or created).
    void setFacd(const mzComStringC& text);
    // The instance parsed from the "FACD" text, owned by the returned view
    // (so the parsed tree goes with it); an empty view when the text is
    // empty or cannot be parsed.
    mRCClassInstanceC getClassRecord();
};

typedef blockArrayT<m3dAnnotationC, 8> m3dAnnotationListT;

// "ANNOTATIONFEAT": the "FACD" text alone. No class is registered for the
// key, so scale and transform change nothing.
class m3dAnnotationFeatureC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationFeatureC, m3dAnnotationC)
    ~m3dAnnotationFeatureC() override = default;
    static const mzComStringC& typeKey();
};

// scale multiplies the point by the factor, transform maps it as a point;
// both return 1.
#define M3D_POINT_ANNOTATION_MEMBERS()                  \
    int scale(double factor) override;                  \
    int transform(const double matrix[16]) override;    \
    /* The "POINT3D" child (found or created). */       \
    mObjPoint3dC getPoint();

class m3dAnnotationPointC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationPointC, m3dAnnotationC)
    ~m3dAnnotationPointC() override = default;
    static const mzComStringC& typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
};

class m3dAnnotationEdgeC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationEdgeC, m3dAnnotationC)
    ~m3dAnnotationEdgeC() override = default;
    static const mzComStringC& typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
};

// transform also maps the direction "VEC3D"; scale leaves it.
class m3dAnnotationFaceC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationFaceC, m3dAnnotationC)
    ~m3dAnnotationFaceC() override = default;
    static const mzComStringC& typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
    // The "VEC3D" child (found or created).
    mObjVec3dC getDirection();
    // The point and the direction as three doubles; (0, 0, 0) when the
    // child does not hold exactly three values.
    void getPoint(double out[3]);
    void getDirection(double out[3]);
};

// A reference point of a custom dimension: "POINT3D" and its name
// "ANNOCUSTDIMREFPOINTCN".
class m3dAnnotationCustomDimRefPointC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimRefPointC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimRefPointC() override = default;
    static const mzComStringC& typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
    // (0, 0, 0) unless "POINT3D" holds exactly three values.
    void getPoint(double out[3]);
    mzComStringC getPointName(int* found = nullptr);
};

#undef M3D_POINT_ANNOTATION_MEMBERS

// "ANNOTATIONCOSSKETCH": a flat drawing on a plane of a part. "MAT" (16
// doubles) places the plane in the part; "COSSHAPES" holds the 2D shapes
// in plane coordinates; "CENTER" is an optional centre line (a 2D line);
// "COSSKETCHOWNERPARTNR" marks collected copies with the part they came
// from.
class m3dAnnotationCosSketchC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCosSketchC, m3dAnnotationC)
    ~m3dAnnotationCosSketchC() override = default;
    static const mzComStringC& typeKey();

    // "MAT" (found or created); the identity unless it holds exactly 16
    // values.
    void getMatrix(double out[16]);
    void setMatrix(const double matrix[16]);
    // "COSSHAPES" (found or created).
    m3dCosShapesC getShapes();
    m3dCosShapesC getCosShapes() { return getShapes(); }
    // "CENTER" (found or created).
    m3dCenterLineC getCenterLine();
    bool hasCenterLine() const;
    void setOwnerPartNr(int partNr);
    // The first and second "POINT" of the centre line and the line's
    // getEndPoints answer; "CENTER" and its points are found or created.
    int getCenterLineEndPoints(point2dS& start, point2dS& end);
    // Both ends of the centre line (found or created, so a line without
    // points starts from (0, 0)) mapped through "MAT", (x, y, 0, 1) x MAT.
    // 1 (m3dCosmeticSketch.cpp).
    int getCenterLinePoints3d(point3dS& start, point3dS& end);

    // The translation of "MAT", every shape and the centre line (when
    // there is one) times the factor. 1.
    int scale(double factor) override;
    // "MAT" := "MAT" x matrix. When that mirrors, its Y row is negated and
    // the shapes and centre line are mirrored in the plane (y to -y), so
    // that the frame stays right-handed and every shape keeps the place the
    // transform gives it. 1.
    int transform(const double matrix[16]) override;
};

// The element view of a collected cosmetic sketch.
class m3dCosSketchRetC : public m3dAnnotationCosSketchC {
public:
    META_VIEW_CONSTRUCTORS(m3dCosSketchRetC, m3dAnnotationCosSketchC)
    ~m3dCosSketchRetC() override = default;
};

// The point children of a thread's sizes, each a view of three values
// under its own key.
#define M3D_THREAD_POINT_CLASS(cls)                      \
    class cls : public metaObjPoint3dC {                  \
    public:                                              \
        META_VIEW_CONSTRUCTORS(cls, metaObjPoint3dC)      \
        static const mzComStringC& typeKey();            \
    };

M3D_THREAD_POINT_CLASS(m3dAnnotationThreadAxisStartPointC)
M3D_THREAD_POINT_CLASS(m3dAnnotationThreadAxisDirectionC)
M3D_THREAD_POINT_CLASS(m3dAnnotationThreadDiameterStartPointC)
M3D_THREAD_POINT_CLASS(m3dAnnotationThreadDiameterEndPointC)
M3D_THREAD_POINT_CLASS(m3dAnnotationThreadFeatureDiameterStartPointC)
M3D_THREAD_POINT_CLASS(m3dAnnotationThreadFeatureDiameterEndPointC)

#undef M3D_THREAD_POINT_CLASS

// A length of a thread's sizes (0 when missing) and its writer.
double threadSizeValue(metaObjectC& sizes, const char* key, int* found);
void setThreadSizeValue(metaObjectC& sizes, const char* key, double value);
// A point of a thread's sizes, the child of the point class's key (found or
// created), as three values (the origin unless it holds three), and its
// writer.
template <class PointT>
void threadSizePoint(metaObjectC& sizes, double out[3]) {
    PointT(sizes.getOrCreateChild(PointT::typeKey()), 0).getPoint3d(out, nullptr);
}
template <class PointT>
void setThreadSizePoint(metaObjectC& sizes, const double p[3]) {
    PointT(sizes.getOrCreateChild(PointT::typeKey()), 0).setValues(p, 3);
}

// The sizes and points of a thread: the lengths "THDIA", "THFEATDIA", "THLEN" and
// "THPITCH", the axis point "ANNOTHAXISPNT" and direction "ANNOTHAXISDIR",
// and the points "ANNOTHDIASTARTPNT", "ANNOTHDIAENDPNT",
// "ANNOFTDIASTARTPNT", "ANNOFTDIAENDPNT". A missing double reads 0, a point
// that does not hold three values reads as the origin; the operations write
// every value they read, so missing ones appear.
class m3dAnnotationThreadSpecificationC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationThreadSpecificationC, m3dGeomOpBaseC)
    ~m3dAnnotationThreadSpecificationC() override = default;

    // The four lengths and the five points times the factor; the direction
    // stays. 1.
    int scale(double factor) override;
    // The five points mapped as points; the direction becomes the
    // difference of the mapped tip (axis point + direction) and the mapped
    // axis point (linear part, scaling included, not normalised); the
    // lengths stay. 1.
    int transform(const double matrix[16]) override;

    double getDiameter(int* found = nullptr) { return threadSizeValue(*this, "THDIA", found); }
    void setDiameter(double value) { setThreadSizeValue(*this, "THDIA", value); }
    double getFeatureDiameter(int* found = nullptr) { return threadSizeValue(*this, "THFEATDIA", found); }
    void setFeatureDiameter(double value) { setThreadSizeValue(*this, "THFEATDIA", value); }
    double getLength(int* found = nullptr) { return threadSizeValue(*this, "THLEN", found); }
    void setLength(double value) { setThreadSizeValue(*this, "THLEN", value); }
    double getPitch(int* found = nullptr) { return threadSizeValue(*this, "THPITCH", found); }
    // "THDIR": 0 right-hand, any other value left-hand.
    int getThreadDirection(int* found = nullptr);
    void setPitch(double value) { setThreadSizeValue(*this, "THPITCH", value); }

    void getAxisPoint(double out[3]) { threadSizePoint<m3dAnnotationThreadAxisStartPointC>(*this, out); }
    void setAxisPoint(const double p[3]) { setThreadSizePoint<m3dAnnotationThreadAxisStartPointC>(*this, p); }
    void getAxisDirection(double out[3]) { threadSizePoint<m3dAnnotationThreadAxisDirectionC>(*this, out); }
    void setAxisDirection(const double d[3]) { setThreadSizePoint<m3dAnnotationThreadAxisDirectionC>(*this, d); }
    void getDiameterStartPoint(double out[3]) { threadSizePoint<m3dAnnotationThreadDiameterStartPointC>(*this, out); }
    void setDiameterStartPoint(const double p[3]) {
        setThreadSizePoint<m3dAnnotationThreadDiameterStartPointC>(*this, p);
    }
    void getDiameterEndPoint(double out[3]) { threadSizePoint<m3dAnnotationThreadDiameterEndPointC>(*this, out); }
    void setDiameterEndPoint(const double p[3]) { setThreadSizePoint<m3dAnnotationThreadDiameterEndPointC>(*this, p); }
    void getFeatureDiameterStartPoint(double out[3]) {
        threadSizePoint<m3dAnnotationThreadFeatureDiameterStartPointC>(*this, out);
    }
    void setFeatureDiameterStartPoint(const double p[3]) {
        setThreadSizePoint<m3dAnnotationThreadFeatureDiameterStartPointC>(*this, p);
    }
    void getFeatureDiameterEndPoint(double out[3]) {
        threadSizePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(*this, out);
    }
    void setFeatureDiameterEndPoint(const double p[3]) {
        setThreadSizePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(*this, p);
    }
};

class m3dAnnotationCylinderThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCylinderThreadSpecificationC, m3dAnnotationThreadSpecificationC)
    ~m3dAnnotationCylinderThreadSpecificationC() override = default;
    static const mzComStringC& typeKey();
};

class m3dAnnotationConicThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationConicThreadSpecificationC, m3dAnnotationThreadSpecificationC)
    ~m3dAnnotationConicThreadSpecificationC() override = default;
    static const mzComStringC& typeKey();
};

// "ANNOTATIONTHREADSPEC": its first child, of either thread key, holds the
// thread's sizes and points.
class m3dAnnotationThreadSpecificationContainerC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationThreadSpecificationContainerC, m3dGeomOpBaseC)
    ~m3dAnnotationThreadSpecificationContainerC() override = default;
    static const mzComStringC& typeKey();

    // The first child, whatever its key; an empty view when there is none.
    m3dAnnotationThreadSpecificationC getSpecification() const;
    // The first child's scale (transform) and its result.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dAnnotationThreadC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationThreadC, m3dAnnotationC)
    ~m3dAnnotationThreadC() override = default;
    static const mzComStringC& typeKey();

    // The "ANNOTATIONTHREADSPEC" child (found or created).
    m3dAnnotationThreadSpecificationContainerC getSpecificationContainer();
    // The container's first child; an empty view when it has none.
    m3dAnnotationThreadSpecificationC getThreadSpecification();
    // "THDESC" and "THSTDNAME".
    mzComStringC getThreadDescription(int* found = nullptr);
    mzComStringC getStandardName(int* found = nullptr);
    // "DESIGNUNITBASE": the length of the unit the thread was designed in.
    double getDesignUnitBase(int* found = nullptr);
    // That child's scale (transform) and its result (1 also for an empty
    // view).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// ---------------------------------------------------------------------------
// Custom dimensions: "ANNOCUSTDIMP2P" with its type "ANNOCUSTDIMTYPE", its
// reference points "ANNOCUSTDIMREFPOINTS" and its view entries
// "ANNOCUSTDIMVIEWLIST".

// The text position of a view entry.
class mObjAnnotationCustomDimViewTextPosC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mObjAnnotationCustomDimViewTextPosC, metaObjPoint3dC)
    static const mzComStringC& typeKey();
};

// "ANNOCUSTDIMVIEW": the standard view "VIEWNR" a dimension text is shown
// in, with the text "VIEWTEXT", its alignment "VIEWTEXTALIGN" and its
// position "ANNOCUSTOMDIMVIEWTEXTPOST".
class m3dAnnotationCustomDimViewC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimViewC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimViewC() override = default;
    static const mzComStringC& typeKey();

    int getViewNumber(int* found = nullptr);
    mzComStringC getViewText(int* found = nullptr);
    int getTextAlignment(int* found = nullptr);
    // (0, 0, 0) unless the position holds exactly three values.
    void getTextPosition(double out[3]);
    mObjAnnotationCustomDimViewTextPosC getTextPositionView();
    // The matrix of the standard view: 0 front, 1 back, 2 right, 3 left,
    // 4 top, 5 bottom; the identity for any other number.
    void getViewMatrix(double out[16]);

    // The text position times the factor (transformed as a point); the
    // number, text and alignment stay. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// The keyed lists of a custom dimension; their operations run on every
// child through the registry and answer 1.
class m3dAnnotationCustomDimRefPointListC : public m3dGeomOpBaseC,
                                            public metaObjKeyContainerTemplateC<m3dAnnotationCustomDimRefPointC> {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimRefPointListC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimRefPointListC() override = default;
    M3D_GEOMOP_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimRefPointC>::getAt;
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimRefPointC>::getChild;
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimRefPointC>::getCount;
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dAnnotationCustomDimViewListC : public m3dGeomOpBaseC,
                                        public metaObjKeyContainerTemplateC<m3dAnnotationCustomDimViewC> {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimViewListC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimViewListC() override = default;
    M3D_GEOMOP_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimViewC>::getAt;
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimViewC>::getChild;
    using metaObjKeyContainerTemplateC<m3dAnnotationCustomDimViewC>::getCount;
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dAnnotationCustomDimBaseC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimBaseC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimBaseC() override = default;

    // Each found or created.
    m3dAnnotationCustomDimRefPointListC getRefPoints();
    m3dAnnotationCustomDimViewListC getViews();
    // "HORIZONTAL", "VERTICAL" or "PARALLEL".
    mzComStringC getType(int* found = nullptr);

    // Every reference point, then every view entry. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dAnnotationCustomDimP2PC : public m3dAnnotationCustomDimBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimP2PC, m3dAnnotationCustomDimBaseC)
    ~m3dAnnotationCustomDimP2PC() override = default;
    static const mzComStringC& typeKey();
};

// ---------------------------------------------------------------------------
// Annotation sets

// The base of the annotation sets: the annotations of one kind, in order.
class m3dAnnotationSetC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dAnnotationC> {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationSetC, m3dGeomOpBaseC)
    ~m3dAnnotationSetC() override = default;
    M3D_GEOMOP_NODE_MEMBERS()
    using metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>::getAt;
    using metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>::getCount;

    // A new last child with the key; an empty view for an empty set.
    m3dAnnotationC appendAnnotation(const mzComStringC& key);
    // The annotations whose class record is named className (exact), in
    // the order of the set.
    m3dAnnotationListT getAnnotationsByClassName(const char* className);
    // The annotations whose class record is an "ECLASSREF" with the
    // properties "CLASSNAME" equal to className and "CLASSID" and "INSTID"
    // equal to the record's (searched through the base-class instances too;
    // a missing one reads as the empty string).
    m3dAnnotationListT getAnnotationsByClassReference(const char* className, const mDocClassifyIdInfoC& record);
};

// Sets whose scale and transform run on every child through the registry
// and return 1.
#define M3D_ANNOTATION_SET_CLASS(cls)                        \
    class cls : public m3dAnnotationSetC {                   \
    public:                                                  \
        META_VIEW_CONSTRUCTORS(cls, m3dAnnotationSetC)       \
        ~cls() override = default;                           \
        static const mzComStringC& typeKey();                \
        int scale(double factor) override;                   \
        int transform(const double matrix[16]) override;     \
    };

M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetPointC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetEdgeC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetFaceC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetCustomDimC)
// "ANNOTATIONSETTHREAD": the thread annotations of a feature, every child.
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetThreadC)

#undef M3D_ANNOTATION_SET_CLASS

typedef blockArrayT<m3dAnnotationCosSketchC, 8> m3dCosSketchListT;

// "ANNOTATIONSETCOSDRAWS": the cosmetic sketches of a part or a feature.
// scale and transform run on the "ANNOTATIONCOSSKETCH" children only.
class m3dAnnotationSetCosmeticDrawsC : public m3dAnnotationSetC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationSetCosmeticDrawsC, m3dAnnotationSetC)
    ~m3dAnnotationSetCosmeticDrawsC() override = default;
    static const mzComStringC& typeKey();
    int scale(double factor) override;
    int transform(const double matrix[16]) override;

    // A cosmetic-sketch view of every child, whatever its key, in order
    // (m3dCosmeticSketch.cpp).
    m3dCosSketchListT getCosmeticSketches() const;
};

// "ANNOTATIONSETFEAT": the feature annotations of a feature. No class is
// registered for the key: scale and transform keep the forwarding
// defaults and change nothing.
class m3dAnnotationSetFeatureC : public m3dAnnotationSetC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationSetFeatureC, m3dAnnotationSetC)
    ~m3dAnnotationSetFeatureC() override = default;
    static const mzComStringC& typeKey();
};

// "ANNOTATIONSETS": the sets of a document or feature, in order, any key.
class m3dAnnotationSetsC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC> {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationSetsC, m3dGeomOpBaseC)
    ~m3dAnnotationSetsC() override = default;
    M3D_GEOMOP_NODE_MEMBERS()
    static const mzComStringC& typeKey();
    using metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>::getAt;
    using metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>::getCount;

    // The first set with the key; appended (empty) when there is none.
    m3dAnnotationSetC getAnnotationSet(const mzComStringC& key);
    // The class-name search over every set, in order.
    m3dAnnotationListT getAnnotationsByClassName(const char* className);

    // Every set through the class registered for its key. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
