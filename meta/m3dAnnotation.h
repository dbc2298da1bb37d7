// Annotations of 3D documents and features and the annotation sets that
// group them, as far as their geometric operations go.
//
// The point kinds (point, edge, face, reference point of a custom
// dimension) carry a "POINT3D"; the face also a direction "VEC3D", which a
// transform maps without translation and does not normalise, and which a
// scale leaves alone. A thread annotation holds an "ANNOTATIONTHREADSPEC"
// container whose first child holds the thread's sizes and points; that
// child scales its lengths and points and transforms its points and its axis
// direction. A set applies its operation to its children through
// the registry, so that each child is handled by the class of its key.
#pragma once

#include "m3dGeomOpBase.h"
#include "metaObjContainer.h"
#include "metaObjValue.h"

// The base of every annotation; scale and transform forward by key.
class m3dAnnotationC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationC, m3dGeomOpBaseC)
    ~m3dAnnotationC() override = default;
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
    static mzComStringC typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
};

class m3dAnnotationEdgeC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationEdgeC, m3dAnnotationC)
    ~m3dAnnotationEdgeC() override = default;
    static mzComStringC typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
};

// transform also maps the direction "VEC3D"; scale leaves it.
class m3dAnnotationFaceC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationFaceC, m3dAnnotationC)
    ~m3dAnnotationFaceC() override = default;
    static mzComStringC typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
    // The "VEC3D" child (found or created).
    mObjVec3dC getDirection();
};

class m3dAnnotationCustomDimRefPointC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCustomDimRefPointC, m3dGeomOpBaseC)
    ~m3dAnnotationCustomDimRefPointC() override = default;
    static mzComStringC typeKey();
    M3D_POINT_ANNOTATION_MEMBERS()
};

#undef M3D_POINT_ANNOTATION_MEMBERS

// A cosmetic sketch of a part; its own operations arrive with the sketch
// model.
class m3dAnnotationCosSketchC : public m3dAnnotationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCosSketchC, m3dAnnotationC)
    ~m3dAnnotationCosSketchC() override = default;
    static mzComStringC typeKey();
};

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
};

class m3dAnnotationCylinderThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationCylinderThreadSpecificationC, m3dAnnotationThreadSpecificationC)
    ~m3dAnnotationCylinderThreadSpecificationC() override = default;
    static mzComStringC typeKey();
};

class m3dAnnotationConicThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationConicThreadSpecificationC, m3dAnnotationThreadSpecificationC)
    ~m3dAnnotationConicThreadSpecificationC() override = default;
    static mzComStringC typeKey();
};

// "ANNOTATIONTHREADSPEC": its first child, of either thread key, holds the
// thread's sizes and points.
class m3dAnnotationThreadSpecificationContainerC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationThreadSpecificationContainerC, m3dGeomOpBaseC)
    ~m3dAnnotationThreadSpecificationContainerC() override = default;
    static mzComStringC typeKey();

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
    static mzComStringC typeKey();

    // The "ANNOTATIONTHREADSPEC" child (found or created).
    m3dAnnotationThreadSpecificationContainerC getSpecificationContainer();
    // The container's first child; an empty view when it has none.
    m3dAnnotationThreadSpecificationC getThreadSpecification();
    // That child's scale (transform) and its result (1 also for an empty
    // view).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// The base of the annotation sets: the annotations of one kind, in order.
class m3dAnnotationSetC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dAnnotationC> {
public:
    META_VIEW_CONSTRUCTORS(m3dAnnotationSetC, m3dGeomOpBaseC)
    ~m3dAnnotationSetC() override = default;
};

// Sets whose scale and transform run on every child through the registry
// and return 1.
#define M3D_ANNOTATION_SET_CLASS(cls)                        \
    class cls : public m3dAnnotationSetC {                   \
    public:                                                  \
        META_VIEW_CONSTRUCTORS(cls, m3dAnnotationSetC)       \
        ~cls() override = default;                           \
        static mzComStringC typeKey();                       \
        int scale(double factor) override;                   \
        int transform(const double matrix[16]) override;     \
    };

M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetPointC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetEdgeC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetFaceC)
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetCustomDimC)
// Only the "ANNOTATIONCOSSKETCH" children.
M3D_ANNOTATION_SET_CLASS(m3dAnnotationSetCosmeticDrawsC)

#undef M3D_ANNOTATION_SET_CLASS
