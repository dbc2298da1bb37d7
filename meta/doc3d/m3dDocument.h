// The 3D document interface, shared by parts, assemblies and parametric
// documents, with the document attribute and preference views and the
// holder of a document (an assembly member or a tool document).
//
// A plain m3dDocumentC view may stand on any document node: each of its
// thirteen operations looks up the class registered for the node's key
// under "m3dDocumentC", binds the calling thread's prototype of that class
// to the node for the call and runs the operation there. Without such a
// class (or on the prototype itself) an operation answers neutrally: an
// empty list, nothing, or an empty view. scale and transform are the
// m3dGeomOpBaseC defaults, which forward under "m3dGeomOpBaseC".
#pragma once

#include "blockArray.h"
#include "m3dGeomOpBase.h"
#include "metaGeom.h"
#include "metaObjMatrix.h"

class m3dAnnotationSetsC;
class m3dAsmC;
class m3dBoundingBoxC;
class m3dConnectionsC;
class m3dMemberC;
class m3dMembersC;
class m3dPartC;
class m3dPartDetailLevelC;
class m3dPartItemsC;
class mGeomRepresentationsC;

// The attributes of a 3D document ("ASMATTR", "PARTATTR").
class m3dDocAttrC : public m3dBaseObjC, public mDocumentAttrC {
public:
    META_VIEW_CONSTRUCTORS(m3dDocAttrC, m3dBaseObjC)
};

// The preferences of a 3D document ("ASMPREFS", "PARTPREFS").
class m3dDocPrefsC : public mDocumentPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m3dDocPrefsC, mDocumentPrefsC)

    // The double "DESIGNUNITBASE" (found or created): 0.0 with *found 0
    // when it holds no number.
    double getDesignUnitBase(int* found);
};

typedef blockArrayT<featureAxisS, 8> featureAxisListT;

class m3dDocumentC : public m3dGeomOpBaseC, public mDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dDocumentC, m3dGeomOpBaseC)
    ~m3dDocumentC() override = default;

    static constexpr const char* kInterfaceName = "m3dDocumentC";

    // The part documents of the tree (a part itself, an assembly those of
    // its members); the caller owns the list, not the nodes.
    virtual metaNodeListT getPartNodes();
    // The document's own node first, then those of the documents below.
    virtual metaNodeListT getDocumentNodes();
    // Appends the cosmetic sketches to the container, in the frame of this
    // document; the matrix is a reference frame in its coordinates.
    virtual void getCosmeticSketches(const double matrix[16], metaObjectC& container);
    // Appends the axis records of the features, in the frame of this
    // document, classified against the reference frame; all keeps every
    // record, not only the classified ones.
    virtual void getAxes(const double matrix[16], featureAxisListT& axes, bool all);
    // Converts the document to a new unit base (with the documents below
    // it when asked).
    virtual void setUnitBase(double unit, bool withSubDocuments);
    virtual void resolvePatterns(bool withSubDocuments);
    virtual void copyBodySketches(bool withSubDocuments);
    virtual void copySweepSketches(bool withSubDocuments);
    virtual void buildTaperAlternates(bool withSubDocuments);
    virtual m3dDocAttrC getDocAttr();
    virtual m3dDocPrefsC getDocPrefs();

    // Replaces every "FEATPATTERN" item of the "ITEMS" of every part node of
    // getPartNodes by its copies (the pattern's slot 4); the number of
    // patterns replaced (m3dFeatPatternExpand.cpp).
    int expandAllPatterns();

    // The int "DOCNR" (found or created); 0 when it holds none.
    int getDocNr();
    void setDocNr(int number);

    // The child views, found or created and appended; the predicates create
    // nothing. The annotation sets are reached through their own views.
    m3dConnectionsC getConnections();
    m3dBoundingBoxC getBoundingBox();
    // "ANNOTATIONSETS", found or created (m3dAnnotation.cpp).
    m3dAnnotationSetsC getAnnotationSets();
    mGeomRepresentationsC getGeomRepresentations();
    // The part's "ITEMS" and "PARTLOD" children, found or created
    // (m3dFeature.cpp).
    m3dPartItemsC getPartItems();
    m3dPartDetailLevelC getPartDetailLevel();
    // Applies the first detail level named name ("PARTLOD" found or
    // created): the items of "ITEMS" it excludes are removed and freed,
    // then every detail level. False, changing nothing, when no level has
    // the name or the document is no part (m3dPartDetailLevel.cpp).
    bool applyDetailLevel(const mzComStringC& name);
    bool hasAnnotationSets() const;
    bool hasConnections() const;
    bool hasBoundingBox() const;
    bool hasGeomRepresentations() const;

    // The first node of getDocumentNodes whose "DOCNR" equals the number
    // (a node without one reads 0); null when none does.
    metaTreePtrT findDocumentByNumber(int number);
    // Writes start, start + 1, ... into "DOCNR" of the nodes of
    // getDocumentNodes, in order; the last number written (start - 1 for an
    // empty list).
    int renumberDocuments(int start);

    // The model type: the key of the first child of "MTYP" (found or
    // created), empty with *found 0 when it has none (m3dPart.cpp).
    void getModelType(mzComStringC& out, int* found);
    // Whether the model type "MTYP" is "NEG" (a negative part); creates
    // nothing.
    bool isNegative() const;

    // The member holding this document: a view on the parent node (empty
    // when there is none).
    m3dMemberC getParentMember() const;
    // The outermost assembly reached by climbing from document to holding
    // member to the assembly holding that member; a document that is not
    // held by a member gives a view on itself.
    m3dAsmC getTopAssembly() const;
};

// A document of any kind handled through the document interface: every
// operation goes to the class registered for its node's key.
class m3dMemberDocumentC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dMemberDocumentC, m3dDocumentC)
    ~m3dMemberDocumentC() override = default;
};

// The holder of one document: a "PART" child, else an "ASSEMBLY" child.
class m3dDocumentContainerC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dDocumentContainerC, m3dGeomOpBaseC)
    ~m3dDocumentContainerC() override = default;

    // A non-owning view of the "PART" child, else of the "ASSEMBLY" child
    // ("PART" wins when both exist), else an empty view; nothing is created.
    m3dDocumentC getDocument() const;

    // The "PART" ("ASSEMBLY") child, found or created.
    m3dPartC getPart();
    m3dAsmC getAssembly();
    bool hasPart() const;
    bool hasAssembly() const;
    // "NAME" of the document getDocument answers (empty without one).
    mzComStringC getDocumentName() const;

    // The "MAT" child (found or created) and its 16 values: the identity
    // when it does not hold exactly 16.
    mObjMatrix4x4C getMatrixList();
    void getMatrix(double out[16]);
    // The translation of the matrix times the factor, written back as 16
    // values (a missing matrix is written as the scaled identity).
    void scalePlacement(double factor);
    // "MAT" := "MAT" x matrix, written back as 16 values.
    void transformPlacement(const double matrix[16]);
    // Replaces the held document: the one getDocument finds is detached and
    // released, then the node (or a copy of it) is appended. A null node
    // only removes the old document.
    void setDocument(metaTreePtrT document, bool copy);
    // The members of the assembly holding this node.
    m3dMembersC getParentMembers() const;

    // The held document scaled through the document interface, then the
    // placement's translation; 1.
    int scale(double factor) override;
    // The held document transformed, then "MAT" := "MAT" x matrix; 1.
    int transform(const double matrix[16]) override;
};

// Hands a document's new unit base to its geometry representations, when
// it has a "GEOMREPS" child; creates nothing.
void giveUnitToGeomRepresentations(m3dDocumentC& document, double unit, bool flag);
