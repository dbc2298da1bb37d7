// The assembly document view ("ASSEMBLY"), its members and connection
// points, its attribute and preference views, and the test whether a node
// is an assembly document.
//
// An assembly implements the document interface by walking its members in
// order and calling the same operation on each member's document with the
// member's placement folded in, so that one call reaches the whole tree.
#pragma once

#include "m3dDocument.h"
#include "metaObjContainer.h"

class m3dMatesC;

// The attributes of an assembly ("ASMATTR").
class m3dAsmAttrC : public m3dDocAttrC {
public:
    META_VIEW_CONSTRUCTORS(m3dAsmAttrC, m3dDocAttrC)

    static const mzComStringC& typeKey();

    // The int "EXCLFROMBOM" (found or created): 0 with *found 0 when it
    // holds no number.
    int getExcludeFromBom(int* found);
};

// The preferences of an assembly ("ASMPREFS").
class m3dAsmDocPrefsC : public m3dDocPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m3dAsmDocPrefsC, m3dDocPrefsC)

    static const mzComStringC& typeKey();
};

class m3dAsmC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dAsmC, m3dDocumentC)
    ~m3dAsmC() override = default;

    static const mzComStringC& typeKey();

    // Members' placements and documents, mates, box, connection points and
    // annotation sets times the factor (the geometry representations are
    // left); nothing for exactly 1. 1.
    int scale(double factor) override;
    // Every member's "MAT" := "MAT" x matrix (the member documents stay in
    // member coordinates); mates, box, connection points and annotation
    // sets through their classes. 1.
    int transform(const double matrix[16]) override;
    // The part nodes of the member documents, in member order.
    metaNodeListT getPartNodes() override;
    // The assembly's own node, then the lists of the member documents.
    metaNodeListT getDocumentNodes() override;
    // Each member document with the frame expressed in member coordinates;
    // the sketches it appends are brought into the assembly's frame.
    void getCosmeticSketches(const double matrix[16], metaObjectC& container) override;
    // The same for the axis records: both points of each appended record
    // are mapped by the member's matrix.
    void getAxes(const double matrix[16], featureAxisListT& axes, bool all) override;
    // The unit-base rule on "ASMPREFS" with the assembly's own data
    // (scaleOwnData); with withDocuments every document of the document
    // list but the assembly itself then gets setUnitBase(unit, true).
    void setUnitBase(double unit, bool withDocuments) override;
    // With the flag, the same pass on every member document; without it,
    // nothing.
    void resolvePatterns(bool withSubDocuments) override;
    void copyBodySketches(bool withSubDocuments) override;
    void copySweepSketches(bool withSubDocuments) override;
    void buildTaperAlternates(bool withSubDocuments) override;
    // The "ASMATTR" ("ASMPREFS") child, found or created.
    m3dDocAttrC getDocAttr() override;
    m3dDocPrefsC getDocPrefs() override;

    m3dMembersC getMembers() const;
    m3dMatesC getMates();
    m3dAsmAttrC getAsmAttr();
    m3dAsmDocPrefsC getAsmPrefs();
    // The strings of "DOCNAMEPRE" under "ASMATTR" (both created when
    // missing) into out, emptied first.
    void getDocNamePrefixes(blockArrayT<mzComStringC, 8>& out);

    // The assembly's own lengths without the member documents: member
    // translations, mates, connection points, box and annotation sets, and
    // with withGeomReps the geometry representations. Nothing for exactly 1.
    void scaleOwnData(double factor, bool withGeomReps);
    // Removes the members holding a negative part, also in sub-assemblies
    // (a member holding both a part and an assembly counts as its part);
    // the number removed.
    int removeNegativeMembers();
};

// True exactly when the node is not null, has a key, and the key is
// "ASSEMBLY" (case-sensitive).
bool isAssemblyNode(const metaTreePtrT& node);
// The same for "MEMBER" and "CONNPOINT".
bool isMemberNode(const metaTreePtrT& node);
bool isConnPointNode(const metaTreePtrT& node);

// A member of an assembly ("MEMBER"): a placed document.
class m3dMemberC : public m3dDocumentContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dMemberC, m3dDocumentContainerC)
    ~m3dMemberC() override = default;

    static const mzComStringC& typeKey();

    // The assembly holding the member (a view on the parent node).
    m3dAsmC getOwnerAssembly() const;
};

// The members of an assembly: stands on the "ASSEMBLY" node itself and
// hands out its "MEMBER" children.
class m3dMembersC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dMemberC> {
public:
    META_VIEW_CONSTRUCTORS(m3dMembersC, m3dGeomOpBaseC)
    ~m3dMembersC() override = default;

    // The i-th member (0-based); an empty view when out of range.
    m3dMemberC getMember(int index) const;
    int getMemberCount() const;
    // The position of the member among the "MEMBER" children; -1 when it
    // is none of them.
    int indexOfMember(const metaObjectVirtualDataBaseC& member) const;
    // transformPlacement on every member in order; 1.
    int transformPlacements(const double matrix[16]);
    m3dAsmC getAssembly() const;

    // Every member through its registered class; 1.
    int scale(double factor) override;
};

// A connection point of a document ("CONNPOINT"): a named frame whose Z row
// is the direction mates compare.
class m3dConnPointC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dConnPointC, m3dGeomOpBaseC)
    ~m3dConnPointC() override = default;

    static const mzComStringC& typeKey();

    // "NAME"; empty when absent (nothing is created).
    mzComStringC getName() const;
    // The "MAT" child (found or created) and its values (the identity when
    // it does not hold exactly 16).
    mObjMatrix4x4C getMatrixList();
    void getMatrix(double out[16]);
    // Writes the 16 values of "MAT" (found or created) (m3dPart.cpp).
    void setMatrix(const double matrix[16]);

    // The position times the factor, the axes unchanged; 1.
    int scale(double factor) override;
    // "MAT" := "MAT" x matrix; a left-handed result gets its Y row negated
    // so that the frame stays right-handed. 1.
    int transform(const double matrix[16]) override;
};

// The connection points of a document ("CONNECT").
class m3dConnectionsC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dConnPointC> {
public:
    META_VIEW_CONSTRUCTORS(m3dConnectionsC, m3dGeomOpBaseC)
    ~m3dConnectionsC() override = default;

    static const mzComStringC& typeKey();

    // The first "CONNPOINT" whose "NAME" equals the text (case-sensitive);
    // an empty view when there is none.
    m3dConnPointC findByName(const mzComStringC& name) const;
    // The nearest ancestor of the view's node keyed "CONNECT"; an empty
    // view when there is none (m3dPart.cpp).
    static m3dConnectionsC getEnclosing(const metaObjectVirtualDataBaseC& view);

    // Every "CONNPOINT" through its registered class; 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// The placement of the member's document in the coordinates of the given
// assembly, any number of levels up: MAT(member) x MAT(holding member) x ...
// False (out the product so far) when the chain breaks: a holder that is
// not a member, a parent that is not an assembly, or an assembly that never
// reaches the given one.
bool computeMemberMatrix(const metaObjectVirtualDataBaseC& member, const metaObjectVirtualDataBaseC& assembly,
                         double out[16]);
