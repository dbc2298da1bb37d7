/*
 * Implements the mesh document views: bounding boxes, the forwarding interface mMeshDocC, assembly
 * members with their document pool, assemblies, and the representation that wraps a mesh document.
 * Calls on mMeshDocC do no work of their own. metaForwardToPrototype hands them to the class
 * registered for the node, so an assembly's unit change, scale and transform arrive at the
 * mMeshAsmC overrides. An assembly reaches its member documents through each member's POOLID into
 * MESHDOCPOOL, and its unit change and scale recurse into those documents inside m3dRunPass. The
 * box of an assembly is rebuilt from its members' boxes by updateSize.
 */
#include "mMeshDoc.h"

#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "metaGeom.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

// Multiplies the translation of the matrix list; a list that is no matrix
// is written as the identity.
void scaleListTranslation(metaObjMatrix4x4C list, double factor) {
    double m[16];
    list.getMatrix4x4(m, nullptr);
    // Only the translation changes. For example, a translation of (2, 0, 4) with a factor of 0.5
    // becomes (1, 0, 2), while the rotation part stays as it was.
    scaleMatrixTranslation(m, factor);
    list.setValues(m, 16);
}

}  // namespace

// A point (1, 2, 3) with a factor of 10 maps to (10, 20, 30). The translation stays zero, so
// scaling is about the origin.
void meshScaleMatrix(double factor, double out[16]) {
    identityMatrix4x4(out);
    out[0] = out[5] = out[10] = factor;
}

const mzComStringC& mMeshAsmPrefsC::typeKey() { return metaKeyOnce<"MESHASMPREFS">(); }
const mzComStringC& mMeshPartPrefsC::typeKey() { return metaKeyOnce<"MESHPARTPREFS">(); }
const mzComStringC& mMeshSizeMinPkC::typeKey() { return metaKeyOnce<"MINPK">(); }
const mzComStringC& mMeshSizeMaxPkC::typeKey() { return metaKeyOnce<"MAXPK">(); }
const mzComStringC& mMeshSizeC::typeKey() { return metaKeyOnce<"MESHSIZE">(); }
const mzComStringC& mMemberExplosionMatrixC::typeKey() { return metaKeyOnce<"EXPMAT">(); }
const mzComStringC& mMeshMemberC::typeKey() { return metaKeyOnce<"MESHMEM">(); }
const mzComStringC& mMeshMembersC::typeKey() { return metaKeyOnce<"MESHMEMS">(); }
const mzComStringC& mMeshDocPoolC::typeKey() { return metaKeyOnce<"MESHDOCPOOL">(); }
const mzComStringC& mMeshAsmC::typeKey() { return metaKeyOnce<"MESHASM">(); }
const mzComStringC& mMeshGeomRepContentC::typeKey() { return metaKeyOnce<"MESHREPCONTENT">(); }

// ---------------------------------------------------------------------------
// Size

mMeshSizeMinPkC mMeshSizeC::getMinPk() { return mMeshSizeMinPkC(getOrCreateChild(mMeshSizeMinPkC::typeKey()), 0); }
mMeshSizeMaxPkC mMeshSizeC::getMaxPk() { return mMeshSizeMaxPkC(getOrCreateChild(mMeshSizeMaxPkC::typeKey()), 0); }
void mMeshSizeC::getMin(double out[3]) { getMinPk().getPoint3d(out, nullptr); }
void mMeshSizeC::getMax(double out[3]) { getMaxPk().getPoint3d(out, nullptr); }
bool mMeshSizeC::hasMinPk() const { return hasChild(mMeshSizeMinPkC::typeKey()); }
bool mMeshSizeC::hasMaxPk() const { return hasChild(mMeshSizeMaxPkC::typeKey()); }

void mMeshSizeC::transform(const double matrix[16]) {
    getMinPk().transformPoint3d(matrix);
    getMaxPk().transformPoint3d(matrix);
}

void mMeshSizeC::merge(mMeshSizeC& other) {
    // The sentinels 1e10 and -1e10 lose every comparison, so a side this box lacks takes the other
    // box's value. For example, with no MINPK here and another minimum of (1, -2, 0), the result
    // is (1, -2, 0). Reading the other box's corners creates them on it when they are missing.
    double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
    if (hasMinPk()) getMin(lo);
    if (hasMaxPk()) getMax(hi);
    double otherLo[3], otherHi[3];
    other.getMin(otherLo);
    other.getMax(otherHi);
    for (int i = 0; i < 3; ++i) {
        lo[i] = geomMin(lo[i], otherLo[i]);
        hi[i] = geomMax(hi[i], otherHi[i]);
    }
    // Both corners are written even when this box had neither, so after merge MINPK and MAXPK both
    // exist.
    getMinPk().setValues(lo, 3);
    getMaxPk().setValues(hi, 3);
}

// ---------------------------------------------------------------------------
// The interface

void mMeshDocC::setUnitBase(double unit, bool withMembers) {
    // The second argument is the answer used when no class is registered. Here 0 only fills the
    // lambda's return type; the getPreferences forwarder below passes an empty view instead.
    metaForwardToPrototype<mMeshDocC>(this, 0, [&](mMeshDocC* p) {
        p->setUnitBase(unit, withMembers);
        return 0;
    });
}

void mMeshDocC::transform(const double matrix[16]) {
    metaForwardToPrototype<mMeshDocC>(this, 0, [&](mMeshDocC* p) {
        p->transform(matrix);
        return 0;
    });
}

void mMeshDocC::scale(double factor) {
    metaForwardToPrototype<mMeshDocC>(this, 0, [&](mMeshDocC* p) {
        p->scale(factor);
        return 0;
    });
}

mMeshPrefsC mMeshDocC::getPreferences() {
    return metaForwardToPrototype<mMeshDocC>(this, mMeshPrefsC(), [](mMeshDocC* p) { return p->getPreferences(); });
}

// getSize is not forwarded, because parts and assemblies both keep MESHSIZE directly below their
// node. The call creates MESHSIZE when it is missing.
mMeshSizeC mMeshDocC::getSize() { return mMeshSizeC(mMesh3dBaseC::getOrCreateChild(mMeshSizeC::typeKey()), 0); }
// The kind is read from the node's own key. A node with any key other than MESHASM or MESHPART is
// neither an assembly nor a part.
bool mMeshDocC::isAssembly() const { return mMesh3dBaseC::keyEquals(mMeshAsmC::typeKey()); }
bool mMeshDocC::isPart() const { return mMesh3dBaseC::keyEquals(metaKey("MESHPART")); }

// ---------------------------------------------------------------------------
// Members and pool

int mMeshMemberC::getPoolId() { return getTypedProperty<metaObjIntC>(*this, "POOLID"); }
void mMeshMemberC::setPoolId(int id) { setTypedProperty<metaObjIntC>(*this, "POOLID", id); }

mMeshDocC mMeshMemberC::getDocument() {
    // The member's parent is the members node, and that node's parent is taken as the assembly. A
    // member without such a grandparent yields an empty document.
    metaTreePtrT assembly = getParent().getParent();
    if (!assembly) return mMeshDocC();
    mMeshDocPoolC pool = mMeshAsmC(assembly, 0).getDocPool();
    // A missing POOLID reads as 0, so such a member refers to the first pool entry.
    return mMeshDocC(pool.getChild(getPoolId()), 0);
}

void mMeshMemberC::setDocument(metaTreePtrT node, bool copy) {
    // Without a grandparent, nothing is appended and POOLID stays as it was.
    metaTreePtrT assembly = getParent().getParent();
    if (!assembly) return;
    int position = mMeshAsmC(assembly, 0).getDocPool().add(node, copy);
    if (position >= 0) setPoolId(position);
}

bool mMeshMemberC::isAssembly() { return getDocument().isAssembly(); }
bool mMeshMemberC::isPart() { return getDocument().isPart(); }

void mMeshMemberC::getMatrix(double out[16]) {
    mObjMatrix4x4C(getOrCreateChild(mObjMatrix4x4C::typeKey()), 0).getMatrix4x4(out, nullptr);
}

void mMeshMemberC::setMatrix(const double matrix[16]) {
    mObjMatrix4x4C(getOrCreateChild(mObjMatrix4x4C::typeKey()), 0).setValues(matrix, 16);
}

mMemberExplosionMatrixC mMeshMemberC::getExplosionMatrix() {
    return mMemberExplosionMatrixC(getOrCreateChild(mMemberExplosionMatrixC::typeKey()), 0);
}

// The members list is simply the member's parent node; its key is not checked.
mMeshMembersC mMeshMemberC::getMembers() { return mMeshMembersC(getParent(), 0); }

mMeshAsmC mMeshMembersC::getAssembly() { return mMeshAsmC(mMesh3dBaseC::getParent(), 0); }

int mMeshDocPoolC::add(metaTreePtrT node, bool copy) {
    // The new child goes last, so its position is the count minus one. For example, appending to a
    // pool of 3 gives position 3.
    if (!metaObjListContainerC::appendChild(node, copy ? 1 : 0)) return -1;
    return getCount() - 1;
}

metaTreePtrT mMeshDocPoolC::addView(const metaObjectVirtualDataBaseC& view) {
    // Unlike add, this returns the appended node rather than its position, and the copy flag comes
    // from the view's ownership.
    return metaObjListContainerC::appendChild(view.getTreePtr(), view.isOwned() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Assembly

mMeshMembersC mMeshAsmC::getMembers() {
    return mMeshMembersC(mMesh3dBaseC::getOrCreateChild(mMeshMembersC::typeKey()), 0);
}

mMeshDocPoolC mMeshAsmC::getDocPool() {
    return mMeshDocPoolC(mMesh3dBaseC::getOrCreateChild(mMeshDocPoolC::typeKey()), 0);
}

mMeshAsmPrefsC mMeshAsmC::getAsmPreferences() {
    return mMeshAsmPrefsC(mMesh3dBaseC::getOrCreateChild(mMeshAsmPrefsC::typeKey()), 0);
}

mMeshPrefsC mMeshAsmC::getPreferences() { return getAsmPreferences(); }

// The unit change and the scale recurse once per assembly held in a pool:
// each such assembly is one more level of the pass.
void mMeshAsmC::setUnitBase(double unit, bool withMembers) {
    m3dRunPass(getTreePtr(), "mMeshAsmC::setUnitBase", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (unit == 0.0 || !getTreePtr()) return;
        mMeshAsmPrefsC prefs = getAsmPreferences();
        // With a stored unit of 1 and a new unit of 0.001, the factor old / unit is 1000, and
        // every translation and box corner becomes 1000 times larger.
        double old = prefs.getUnitBase(nullptr);
        if (old == 0.0) old = 1.0;
        prefs.setUnitBase(unit);
        if (unit != old) scaleMembersAndSize(old / unit);
        if (!withMembers) return;
        mMeshMembersC members = getMembers();
        int count = members.getCount();
        // Member documents are reached through POOLID, so a pool document that no member points at
        // is not converted. A document shared by several members converts only on its first visit,
        // because later visits find the new unit already stored.
        for (int i = 0; i < count; ++i) members.getMember(i).getDocument().setUnitBase(unit, withMembers);
    });
}

void mMeshAsmC::scaleMembersAndSize(double factor) {
    if (!getTreePtr()) return;
    mMeshMembersC members = getMembers();
    int count = members.getCount();
    for (int i = 0; i < count; ++i) {
        mMeshMemberC member = members.getMember(i);
        // MAT is created if it is missing, and EXPMAT through its accessor. Only translations
        // scale, because the rotation part of a placement carries no length.
        scaleListTranslation(mObjMatrix4x4C(member.getOrCreateChild(mObjMatrix4x4C::typeKey()), 0), factor);
        scaleListTranslation(member.getExplosionMatrix(), factor);
    }
    double m[16];
    // The box corners scale as points about the origin; with a factor of 2, a corner at (1, 1, 1)
    // moves to (2, 2, 2).
    meshScaleMatrix(factor, m);
    getSize().transform(m);
}

void mMeshAsmC::scale(double factor) {
    m3dRunPass(getTreePtr(), "mMeshAsmC::scale", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!getTreePtr()) return;
        scaleMembersAndSize(factor);
        mMeshDocPoolC pool = getDocPool();
        int count = pool.getCount();
        // Unlike setUnitBase, this scales every pool document directly, whether or not a member
        // points at it, and it changes no unit.
        for (int i = 0; i < count; ++i) mMeshDocC(pool.getChild(i), 0).scale(factor);
    });
}

void mMeshAsmC::transform(const double matrix[16]) {
    // This runs outside any pass, and pool documents are not visited. A member's placement changes
    // only through its MAT.
    if (!getTreePtr() || !matrix) return;
    getSize().transform(matrix);
    mMeshMembersC members = getMembers();
    int count = members.getCount();
    for (int i = 0; i < count; ++i) {
        mMeshMemberC member = members.getMember(i);
        double placement[16], moved[16];
        member.getMatrix(placement);
        multMatrix4x4(matrix, placement, moved);  // placement, then the transformation
        member.setMatrix(moved);
    }
}

void mMeshAsmC::updateSize() {
    if (!getTreePtr()) return;
    double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
    mMeshMembersC members = getMembers();
    int count = members.getCount();
    // Each member contributes the two stored corners of its document's box, each placed by the
    // member's MAT. For example, corners (0, 0, 0) and (1, 1, 1) under a translation by (5, 0, 0)
    // give (5, 0, 0) and (6, 1, 1).
    for (int i = 0; i < count; ++i) {
        mMeshMemberC member = members.getMember(i);
        // getSize creates MESHSIZE on the member's document when it is missing.
        mMeshSizeC size = member.getDocument().getSize();
        double placement[16], corners[2][3];
        member.getMatrix(placement);
        size.getMin(corners[0]);
        size.getMax(corners[1]);
        for (double* corner : corners) {
            applyMatrix4x4(placement, corner, corner);
            for (int k = 0; k < 3; ++k) {
                lo[k] = geomMin(lo[k], corner[k]);
                hi[k] = geomMax(hi[k], corner[k]);
            }
        }
    }
    // The box is written whole, replacing the previous one rather than merging into it.
    mMeshSizeC size = getSize();
    size.getMinPk().setValues(lo, 3);
    size.getMaxPk().setValues(hi, 3);
}

// ---------------------------------------------------------------------------
// The representation

metaObjectC mMeshGeomRepContentC::getContent() {
    // MESHPART is looked up first, so a representation that holds both kinds yields its part.
    metaTreePtrT content = findChild(metaKey("MESHPART"));
    if (!content) content = findChild(mMeshAsmC::typeKey());
    return metaObjectC(content, 0);
}

int mMeshGeomRepContentC::scale(double factor) {
    mMeshDocC(getContent().getTreePtr(), 0).scale(factor);
    return 1;
}

int mMeshGeomRepContentC::transform(const double matrix[16]) {
    mMeshDocC(getContent().getTreePtr(), 0).transform(matrix);
    return 1;
}

void mMeshGeomRepContentC::setUnitBase(double unit, bool flag) {
    // The flag is passed on as withMembers, so an assembly content converts its member documents
    // only when the flag is set.
    mMeshDocC(getContent().getTreePtr(), 0).setUnitBase(unit, flag);
}
