// Feature vectors ("PFEATVEC"): the measures of one body in five typed
// element lists, and their descriptors ("PFEATVECDESC"), which name the
// elements and say which of them scaling, rotating and translating leave
// unchanged.
//
// A vector names its descriptor by "TYPE" (the document's first descriptor
// of that TYPE). Element i of a kind pairs with descriptor entry i of the
// same kind; a name maps to the position of the first entry with that
// NAME. Without a descriptor (or entry) names read empty, positions -1 and
// every flag 0, so the element follows every operation.
#pragma once

#include "m3dParamEntity.h"
#include "metaKeys.h"
#include "metaObjValue.h"

// -- Element descriptors --------------------------------------------------------

// An element descriptor with a "NAME" and a "SCALEINV" flag.
class m3dParamFeatureVectorElementDescBaseC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorElementDescBaseC, m3dParamEntityC)
    ~m3dParamFeatureVectorElementDescBaseC() override = default;

    void setName(const mzComStringC& name);
    // A flag reads its number truncated toward zero, 0 when missing; a
    // setter writes a number, or leaves a value of another kind alone.
    int getScaleInv();
    void setScaleInv(int value);
};

// The descriptor of a double element.
class m3dParamFeatureVectorDoubleElementDescC : public m3dParamFeatureVectorElementDescBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorDoubleElementDescC, m3dParamFeatureVectorElementDescBaseC)
    ~m3dParamFeatureVectorDoubleElementDescC() override = default;
    static const mzComStringC& typeKey();
};

// A vector element descriptor, with "ROTINV" and "TRANSINV" as well.
class m3dParamFeatureVectorVectorElementDescBaseC : public m3dParamFeatureVectorElementDescBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorVectorElementDescBaseC, m3dParamFeatureVectorElementDescBaseC)
    ~m3dParamFeatureVectorVectorElementDescBaseC() override = default;

    int getRotInv();
    void setRotInv(int value);
    int getTransInv();
    void setTransInv(int value);
};

class m3dParamFeatureVectorVector2dElementDescC : public m3dParamFeatureVectorVectorElementDescBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorVector2dElementDescC, m3dParamFeatureVectorVectorElementDescBaseC)
    ~m3dParamFeatureVectorVector2dElementDescC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamFeatureVectorVector3dElementDescC : public m3dParamFeatureVectorVectorElementDescBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorVector3dElementDescC, m3dParamFeatureVectorVectorElementDescBaseC)
    ~m3dParamFeatureVectorVector3dElementDescC() override = default;
    static const mzComStringC& typeKey();
};

// The descriptor lists of the double, 2D and 3D elements count only the
// children with their descriptor key; those of the long and string
// elements are string lists and count every child.
template <class DescT>
class m3dParamFeatureVectorElementDescListT : public metaObjKeyContainerTemplateC<DescT> {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorElementDescListT, metaObjKeyContainerTemplateC<DescT>)
    ~m3dParamFeatureVectorElementDescListT() override = default;

    // A new descriptor child at the end.
    DescT addNew() { return this->add(); }
};

#define M3D_PARAM_DESC_LIST(cls, base, key)                            \
    class cls : public base {                                          \
    public:                                                            \
        META_VIEW_CONSTRUCTORS(cls, base)                              \
        ~cls() override = default;                                     \
        static const mzComStringC& typeKey() { return metaKeyOnce<key>(); } \
    };

M3D_PARAM_DESC_LIST(m3dParamFeatureVectorDoubleElementDescsC,
                    m3dParamFeatureVectorElementDescListT<m3dParamFeatureVectorDoubleElementDescC>, "PFEATELDESCSD")
M3D_PARAM_DESC_LIST(m3dParamFeatureVectorVector2dElementDescsC,
                    m3dParamFeatureVectorElementDescListT<m3dParamFeatureVectorVector2dElementDescC>, "PFEATELDESCSV2")
M3D_PARAM_DESC_LIST(m3dParamFeatureVectorVector3dElementDescsC,
                    m3dParamFeatureVectorElementDescListT<m3dParamFeatureVectorVector3dElementDescC>, "PFEATELDESCSV3")
M3D_PARAM_DESC_LIST(m3dParamFeatureVectorLongElementDescsC, metaObjListStrContainerC, "PFEATELDESCSL")
M3D_PARAM_DESC_LIST(m3dParamFeatureVectorStringElementDescsC, metaObjListStrContainerC, "PFEATELDESCSS")

#undef M3D_PARAM_DESC_LIST

// -- The descriptor -------------------------------------------------------------

class m3dParamFeatureVectorDescC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorDescC, m3dParamEntityC)
    ~m3dParamFeatureVectorDescC() override = default;

    static const mzComStringC& typeKey();

    // Per kind: the list (found or created), the number of entries, the
    // NAME of entry i (empty when there is none) and the first position
    // whose NAME equals name exactly (-1 when none).
    m3dParamFeatureVectorDoubleElementDescsC getDoubleElementDescs();
    int getDoubleElementDescCount();
    mzComStringC getDoubleElementName(int index);
    int getDoubleElementIndex(const mzComStringC& name);
    m3dParamFeatureVectorLongElementDescsC getLongElementDescs();
    int getLongElementDescCount();
    mzComStringC getLongElementName(int index);
    int getLongElementIndex(const mzComStringC& name);
    m3dParamFeatureVectorStringElementDescsC getStringElementDescs();
    int getStringElementDescCount();
    mzComStringC getStringElementName(int index);
    int getStringElementIndex(const mzComStringC& name);
    m3dParamFeatureVectorVector2dElementDescsC getVector2dElementDescs();
    int getVector2dElementDescCount();
    mzComStringC getVector2dElementName(int index);
    int getVector2dElementIndex(const mzComStringC& name);
    m3dParamFeatureVectorVector3dElementDescsC getVector3dElementDescs();
    int getVector3dElementDescCount();
    mzComStringC getVector3dElementName(int index);
    int getVector3dElementIndex(const mzComStringC& name);

    // The flags of entry i, or of the entry that name gives: 0 when there
    // is none. The setters change nothing then; they answer 1.
    int getDoubleElementScaleInv(int index);
    int getDoubleElementScaleInv(const mzComStringC& name);
    int setDoubleElementScaleInv(int index, int value);
    int setDoubleElementScaleInv(const mzComStringC& name, int value);
#define M3D_PARAM_VECTOR_DESC_FLAGS(Kind)                                      \
    int get##Kind##ElementScaleInv(int index);                                 \
    int get##Kind##ElementScaleInv(const mzComStringC& name);                  \
    int get##Kind##ElementRotInv(int index);                                   \
    int get##Kind##ElementRotInv(const mzComStringC& name);                    \
    int get##Kind##ElementTransInv(int index);                                 \
    int get##Kind##ElementTransInv(const mzComStringC& name);                  \
    int set##Kind##ElementScaleInv(int index, int value);                      \
    int set##Kind##ElementScaleInv(const mzComStringC& name, int value);       \
    int set##Kind##ElementRotInv(int index, int value);                        \
    int set##Kind##ElementRotInv(const mzComStringC& name, int value);         \
    int set##Kind##ElementTransInv(int index, int value);                      \
    int set##Kind##ElementTransInv(const mzComStringC& name, int value);
    M3D_PARAM_VECTOR_DESC_FLAGS(Vector2d)
    M3D_PARAM_VECTOR_DESC_FLAGS(Vector3d)
#undef M3D_PARAM_VECTOR_DESC_FLAGS

    // New entries at the end; the fields are written in the order of the
    // arguments. Each answers 1.
    int addDoubleElementDesc(const mzComStringC& name, int scaleInv);
    int addLongElementDesc(const mzComStringC& name);
    int addStringElementDesc(const mzComStringC& name);
    int addVector2dElementDesc(const mzComStringC& name, int scaleInv, int transInv, int rotInv);
    int addVector3dElementDesc(const mzComStringC& name, int scaleInv, int transInv, int rotInv);

    // A descriptor is no geometry: 1, nothing changes.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// -- Element lists ----------------------------------------------------------------

#define M3D_PARAM_ELEMENT_LIST(cls, base, key)                         \
    class cls : public base {                                          \
    public:                                                            \
        META_VIEW_CONSTRUCTORS(cls, base)                              \
        ~cls() override = default;                                     \
        static const mzComStringC& typeKey() { return metaKeyOnce<key>(); } \
    };

M3D_PARAM_ELEMENT_LIST(m3dParamFeatureVectorDoubleElementsC, metaObjListValContainerT<double>, "PDELS")
M3D_PARAM_ELEMENT_LIST(m3dParamFeatureVectorLongElementsC, metaObjListValContainerT<long>, "PLELS")
M3D_PARAM_ELEMENT_LIST(m3dParamFeatureVectorStringElementsC, metaObjListStrContainerC, "PSELS")
M3D_PARAM_ELEMENT_LIST(m3dParamFeatureVectorVector2dElementsC, metaObjListPoint2dContainerC, "PV2ELS")
M3D_PARAM_ELEMENT_LIST(m3dParamFeatureVectorVector3dElementsC, metaObjListPoint3dContainerC, "PV3ELS")

#undef M3D_PARAM_ELEMENT_LIST

// -- The vector -----------------------------------------------------------------------

class m3dParamFeatureVectorC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamFeatureVectorC, m3dParamEntityC)
    ~m3dParamFeatureVectorC() override = default;

    static const mzComStringC& typeKey();
    // A view of a new unattached "PFEATVEC" node, held with the flag.
    static m3dParamFeatureVectorC create(int owned);

    void setType(const mzComStringC& type);
    // The document's descriptor of this vector's TYPE; empty when none.
    m3dParamFeatureVectorDescC getDescriptor();

    // Per kind: the list (found or created), the number of elements, the
    // value at a position or of a name (the neutral value when there is
    // none), the position of a name and the name of a position through the
    // descriptor, and the append (1). Doubles, longs and strings count every
    // child of their list, 2D and 3D vectors only the "POINT" and "POINT3D"
    // children.
    m3dParamFeatureVectorDoubleElementsC getDoubleElements();
    int getDoubleCount();
    double getDouble(int index);
    double getDouble(const mzComStringC& name);
    int getDoubleIndex(const mzComStringC& name);
    mzComStringC getDoubleName(int index);
    int addDouble(double value);

    m3dParamFeatureVectorLongElementsC getLongElements();
    int getLongCount();
    int getLong(int index);
    int getLong(const mzComStringC& name);
    int getLongIndex(const mzComStringC& name);
    mzComStringC getLongName(int index);
    int addLong(int value);

    m3dParamFeatureVectorStringElementsC getStringElements();
    int getStringCount();
    mzComStringC getString(int index);
    mzComStringC getString(const mzComStringC& name);
    int getStringIndex(const mzComStringC& name);
    mzComStringC getStringName(int index);
    int addString(const mzComStringC& value);

    // A point whose list does not hold exactly two (three) numbers reads as
    // the origin.
    m3dParamFeatureVectorVector2dElementsC getVector2dElements();
    int getVector2dCount();
    void getVector2d(int index, double out[2]);
    void getVector2d(const mzComStringC& name, double out[2]);
    int getVector2dIndex(const mzComStringC& name);
    mzComStringC getVector2dName(int index);
    int addVector2d(double x, double y);

    m3dParamFeatureVectorVector3dElementsC getVector3dElements();
    int getVector3dCount();
    void getVector3d(int index, double out[3]);
    void getVector3d(const mzComStringC& name, double out[3]);
    int getVector3dIndex(const mzComStringC& name);
    mzComStringC getVector3dName(int index);
    int addVector3d(double x, double y, double z);

    // The descriptor's flags of an element, by position or by name; 0 when
    // there is no descriptor entry.
    int getDoubleScaleInv(int index);
    int getDoubleScaleInv(const mzComStringC& name);
    int getVector2dScaleInv(int index);
    int getVector2dScaleInv(const mzComStringC& name);
    int getVector2dRotInv(int index);
    int getVector2dRotInv(const mzComStringC& name);
    int getVector2dTransInv(int index);
    int getVector2dTransInv(const mzComStringC& name);
    int getVector3dScaleInv(int index);
    int getVector3dScaleInv(const mzComStringC& name);
    int getVector3dRotInv(int index);
    int getVector3dRotInv(const mzComStringC& name);
    int getVector3dTransInv(int index);
    int getVector3dTransInv(const mzComStringC& name);

    // The feature instances of the document, in order, whose vector is this
    // very node.
    m3dParamFeatureInstanceListT getFeatureInstances();

    // Multiplies every double, 2D and 3D element whose "SCALEINV" reads 0 by
    // the factor; longs and strings stay. 1.
    int scale(double factor) override;
    // Vectors are moved per feature instance by the document's transform:
    // 1, nothing changes here.
    int transform(const double matrix[16]) override;
};
