// Mesh documents: tessellated parts and assemblies kept in a meta tree.
//
// A mesh document travels inside a 3D document as the geometry
// representation "MESHREPCONTENT" and is reached only through the view
// registry: the representation's class (mMeshGeomRepContentC) hands each
// call to its content through the interface mMeshDocC, which runs the class
// registered for the content's key ("MESHASM": mMeshAsmC, "MESHPART":
// mMeshPartC, mMeshPart.h).
//
//   MESHASM
//     MESHASMPREFS  UNITBASE (double; missing or 0 counts as 1)
//     MESHSIZE      MINPK, MAXPK (3 doubles each)
//     MESHMEMS      MESHMEM children, in order:
//       MESHMEM     POOLID (0-based position in MESHDOCPOOL, missing: 0),
//                   MAT and EXPMAT (16 doubles each)
//     MESHDOCPOOL   the documents of the members, children of any key
//
// Matrices are 16 doubles in row order with the translation in elements 12
// to 14; points are row vectors (p' = p * M), and applying A then B is A * B.
// A list read as a matrix that does not hold 16 values is the identity, one
// read as a point that does not hold 3 values is the origin. Every accessor
// finds or creates its keyed child; views handed out do not own their nodes.
#pragma once

#include "mDocument.h"
#include "mGeomRepresentation.h"
#include "metaObjContainer.h"
#include "metaObjMatrix.h"
#include "metaObjValue.h"

// diag(factor, factor, factor, 1): the matrix of a scaling.
void meshScaleMatrix(double factor, double out[16]);

// Common base of the mesh views.
class mMesh3dBaseC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mMesh3dBaseC, metaObjectC)
    ~mMesh3dBaseC() override = default;
};

// The preferences of a mesh document: the unit base of mDocumentPrefsC.
class mMeshPrefsC : public mMesh3dBaseC, public mDocumentPrefsC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPrefsC, mMesh3dBaseC)
    ~mMeshPrefsC() override = default;
};

class mMeshAsmPrefsC : public mMeshPrefsC {
public:
    META_VIEW_CONSTRUCTORS(mMeshAsmPrefsC, mMeshPrefsC)
    ~mMeshAsmPrefsC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshPartPrefsC : public mMeshPrefsC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartPrefsC, mMeshPrefsC)
    ~mMeshPartPrefsC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshSizeMinPkC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mMeshSizeMinPkC, metaObjPoint3dC)
    ~mMeshSizeMinPkC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshSizeMaxPkC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mMeshSizeMaxPkC, metaObjPoint3dC)
    ~mMeshSizeMaxPkC() override = default;
    static const mzComStringC& typeKey();
};

// The bounding box "MESHSIZE" of a part or an assembly.
class mMeshSizeC : public mMesh3dBaseC {
public:
    META_VIEW_CONSTRUCTORS(mMeshSizeC, mMesh3dBaseC)
    ~mMeshSizeC() override = default;
    static const mzComStringC& typeKey();

    mMeshSizeMinPkC getMinPk();
    mMeshSizeMaxPkC getMaxPk();
    // The corner read as a point (created when missing).
    void getMin(double out[3]);
    void getMax(double out[3]);
    // Whether the corner exists; nothing is created.
    bool hasMinPk() const;
    bool hasMaxPk() const;
    // Both corners mapped as points, each on its own: after a rotation
    // "MINPK" need not be the smaller corner.
    void transform(const double matrix[16]);
    // The box of both: a missing corner of this box does not count; the
    // other's corners are read through its accessors.
    void merge(mMeshSizeC& other);
};

class mMeshAsmC;
class mMeshMembersC;

// The interface of mesh documents. Its slots run the class registered under
// "mMeshDocC" for the node's key; without one they do nothing and
// getPreferences is an empty view.
class mMeshDocC : public mMesh3dBaseC, public mDocumentC {
public:
    static constexpr const char* kInterfaceName = "mMeshDocC";

    META_VIEW_CONSTRUCTORS(mMeshDocC, mMesh3dBaseC)
    ~mMeshDocC() override = default;

    // Slot 0: a new unit base; the lengths are converted by old / new. A
    // unit of 0 is ignored.
    virtual void setUnitBase(double unit, bool withMembers);
    // Slot 1.
    virtual void transform(const double matrix[16]);
    // Slot 2: lengths times the factor.
    virtual void scale(double factor);
    // Slot 3.
    virtual mMeshPrefsC getPreferences();

    mMeshSizeC getSize();
    bool isAssembly() const;
    bool isPart() const;
};

// The explosion matrix "EXPMAT" of a member.
class mMemberExplosionMatrixC : public metaObjMatrix4x4C {
public:
    META_VIEW_CONSTRUCTORS(mMemberExplosionMatrixC, metaObjMatrix4x4C)
    ~mMemberExplosionMatrixC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshMemberC : public mMesh3dBaseC {
public:
    META_VIEW_CONSTRUCTORS(mMeshMemberC, mMesh3dBaseC)
    ~mMeshMemberC() override = default;
    static const mzComStringC& typeKey();

    int getPoolId();
    void setPoolId(int id);
    // The pool entry at POOLID of the assembly above the members node (the
    // keys of the two are not checked); an empty view when there is none.
    mMeshDocC getDocument();
    // Appends the node (or its copy) to the assembly's pool and points
    // POOLID at it. Every call adds an entry; a node that cannot be appended
    // leaves POOLID as it was.
    void setDocument(metaTreePtrT node, bool copy);
    bool isAssembly();
    bool isPart();
    // "MAT" as a matrix (the identity unless it holds 16 values).
    void getMatrix(double out[16]);
    void setMatrix(const double matrix[16]);
    mMemberExplosionMatrixC getExplosionMatrix();
    mMeshMembersC getMembers();
};

class mMeshMembersC : public mMesh3dBaseC, public metaObjKeyContainerTemplateC<mMeshMemberC> {
public:
    META_VIEW_CONSTRUCTORS(mMeshMembersC, mMesh3dBaseC)
    ~mMeshMembersC() override = default;
    static const mzComStringC& typeKey();

    using metaObjKeyContainerTemplateC<mMeshMemberC>::getCount;
    // The index-th member; an empty view past the end.
    mMeshMemberC getMember(int index) const { return getAt(index); }
    mMeshAsmC getAssembly();
};

// The document pool: children of any key, addressed by position.
class mMeshDocPoolC : public mMesh3dBaseC, public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(mMeshDocPoolC, mMesh3dBaseC)
    ~mMeshDocPoolC() override = default;
    static const mzComStringC& typeKey();

    using metaObjListContainerC::getCount;
    // Appends the node, or its copy, as last child; its position, or -1
    // when it could not be appended.
    int add(metaTreePtrT node, bool copy);
    // Appends the other view's node, a copy when that view owns it; the
    // appended node (null when nothing was appended).
    metaTreePtrT addView(const metaObjectVirtualDataBaseC& view);
};

class mMeshAsmC : public mMeshDocC {
public:
    META_VIEW_CONSTRUCTORS(mMeshAsmC, mMeshDocC)
    ~mMeshAsmC() override = default;
    static const mzComStringC& typeKey();

    // "UNITBASE" is written on every call; an unchanged unit scales
    // nothing. withMembers: each member's document then converts itself,
    // so a document shared by members is converted once.
    void setUnitBase(double unit, bool withMembers) override;
    // The corners, then each member's "MAT" becomes MAT * matrix; the
    // explosion matrices and the pool stay.
    void transform(const double matrix[16]) override;
    // Members and size, then every pool document once.
    void scale(double factor) override;
    mMeshPrefsC getPreferences() override;

    mMeshMembersC getMembers();
    mMeshDocPoolC getDocPool();
    mMeshAsmPrefsC getAsmPreferences();
    // The translations of every "MAT" and "EXPMAT" (a missing one is
    // written as the identity) and the corners of the size, times factor.
    void scaleMembersAndSize(double factor);
    // The box over every member's document box placed by its "MAT"; the
    // initial box (1e10 ... -1e10) without members.
    void updateSize();
};

// The representation "MESHREPCONTENT": its content is its first "MESHPART"
// child, else its first "MESHASM" child.
class mMeshGeomRepContentC : public mGeomRepresentationC {
public:
    META_VIEW_CONSTRUCTORS(mMeshGeomRepContentC, mGeomRepresentationC)
    ~mMeshGeomRepContentC() override = default;
    static const mzComStringC& typeKey();

    // Both hand the call to the content and answer 1, also without one.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
    void setUnitBase(double unit, bool flag) override;
    metaObjectC getContent() override;
};
