/*
 * Reads and edits the mates under an assembly's "MATES" list. It covers the two member references
 * stored in a mate's "MEMBER" child, the members and connection points those references resolve to
 * in the assembly, the relative direction of the two points' Z axes, and the value children of a
 * translational mate. A mate reaches its assembly through two parent steps (mate to mates list to
 * assembly), so every path lookup depends on that layout. The list's scale and transform hand each
 * child to its registered class through the shared child pass. The grouping and selection helpers
 * compare paths and names read from each mate, in list order.
 */
#include "m3dMate.h"

#include "m3dMatrix.h"
#include "m3dMemberPath.h"
#include "m3dPart.h"
#include "metaKeys.h"

#include <vector>

namespace {

// The double of a value child; 0 (found 0) when it is absent. Reading
// creates nothing.
double valueOf(const m3dMateTransZC& mate, const char* name, int* found) {
    metaTreePtrT node = mate.findChild(metaKey(name));
    int got = 0;
    // A child that exists but holds no readable double also gives 0, with found 0.
    double value = node ? metaObjDoubleC(node, 0).get(&got) : 0.0;
    if (found) *found = got;
    return got ? value : 0.0;
}

void scaleValue(m3dMateTransZC& mate, const char* name, double factor) {
    // Only a child that exists and holds a readable value is rewritten, so scaling never creates a
    // value or turns an unreadable one into 0.
    metaTreePtrT node = mate.findChild(metaKey(name));
    if (!node) return;
    metaObjDoubleC value(node, 0);
    int found = 0;
    double v = value.get(&found);
    if (found) value.set(v * factor);
}

// What a mate joins: both member paths and both connection-point names.
struct mateKeyS {
    // Equality is exact on all four strings, so two mates with the same paths but a different
    // point name land in different groups.
    mzComStringC path0, path1, name0, name1;

    bool operator==(const mateKeyS& other) const {
        return path0 == other.path0 && path1 == other.path1 && name0 == other.name0 && name1 == other.name1;
    }
};

mateKeyS keyOfMate(m3dMateC& mate) {
    // Both getConnPoints and getMateMembers go through getOrCreateChild, so building a key adds a
    // "MEMBER" child to a mate that has none. The names are those of the points actually found,
    // not the names written in the references; when the lookup fails the points stay default
    // views.
    mateKeyS k;
    m3dConnPointC point0, point1;
    mate.getConnPoints(point0, point1);
    mate.getMateMembers().getMemberPaths(k.path0, k.path1);
    k.name0 = point0.getName();
    k.name1 = point1.getName();
    return k;
}

mzComStringC memberPath(m3dMateC& mate, int side) {
    // Any side other than 0 selects the second path.
    mzComStringC path0, path1;
    mate.getMateMembers().getMemberPaths(path0, path1);
    return side == 0 ? path0 : path1;
}

}  // namespace

const mzComStringC& m3dMateMembersC::typeKey() { return metaKeyOnce<"MEMBER">(); }

void m3dMateMembersC::getReferences(mzComStringC& reference0, mzComStringC& reference1) const {
    reference0 = getString(0, nullptr);
    reference1 = getString(1, nullptr);
}

bool m3dMateMembersC::getMemberPaths(mzComStringC& path0, mzComStringC& path1) const {
    if (!isMemberNode(getTreePtr())) return false;
    mzComStringC reference0, reference1;
    getReferences(reference0, reference1);
    path0 = splitReference(reference0);
    path1 = splitReference(reference1);
    return true;
}

bool m3dMateMembersC::getConnPointNames(mzComStringC& name0, mzComStringC& name1) const {
    if (!isMemberNode(getTreePtr())) return false;
    mzComStringC reference0, reference1;
    getReferences(reference0, reference1);
    name0 = referenceConnPointName(reference0);
    name1 = referenceConnPointName(reference1);
    return true;
}

void m3dMateMembersC::setReferences(const mzComStringC& reference0, const mzComStringC& reference1) {
    if (!getTreePtr()) return;
    // Padding first makes indices 0 and 1 exist before setString writes them.
    ensureCount(2, mzComStringC());
    setString(0, reference0, nullptr);
    setString(1, reference1, nullptr);
}

void m3dMateMembersC::setConnPointNames(const mzComStringC& name0, const mzComStringC& name1) {
    mzComStringC reference0, reference1;
    // The current references are read and rewritten, so the member paths survive. Without a tree
    // node, setReferences writes nothing.
    getReferences(reference0, reference1);
    setReferences(setReferenceConnPointName(reference0, name0), setReferenceConnPointName(reference1, name1));
}

m3dMateMembersC m3dMateC::getMateMembers() {
    return m3dMateMembersC(getOrCreateChild(m3dMateMembersC::typeKey()), 0);
}

// An invalid mate gives an empty list view, and the assembly lookup that follows then finds
// nothing.
m3dMatesC m3dMateC::getMates() const { return m3dMatesC(isValid() ? getTreePtr().getParent() : metaTreePtrT(), 0); }

bool m3dMateC::getMembers(m3dMemberC& member0, m3dMemberC& member1) {
    m3dAsmC assembly = getMates().getAssembly();
    if (!isAssemblyNode(assembly.getTreePtr())) return false;
    mzComStringC path0, path1;
    getMateMembers().getMemberPaths(path0, path1);
    // Both outputs are assigned even when only one path resolves. The result reports whether both
    // did.
    member0 = resolveMemberPath(path0, assembly);
    member1 = resolveMemberPath(path1, assembly);
    return isMemberNode(member0.getTreePtr()) && isMemberNode(member1.getTreePtr());
}

bool m3dMateC::getConnPoints(m3dConnPointC& point0, m3dConnPointC& point1) {
    if (!isValid()) return false;
    mzComStringC path0, path1;
    // The references are checked before the assembly is resolved. A mate whose "MEMBER" child is
    // not a member node fails here without touching the outputs.
    if (!getMateMembers().getMemberPaths(path0, path1)) return false;
    m3dAsmC assembly = getMates().getAssembly();
    m3dMemberC member0 = resolveMemberPath(path0, assembly);
    m3dMemberC member1 = resolveMemberPath(path1, assembly);
    if (!isMemberNode(member0.getTreePtr()) || !member0.hasPart()) return false;
    if (!isMemberNode(member1.getTreePtr()) || !member1.hasPart()) return false;
    mzComStringC name0, name1;
    getMateMembers().getConnPointNames(name0, name1);
    point0 = member0.getPart().getConnections().findByName(name0);
    point1 = member1.getPart().getConnections().findByName(name1);
    return true;
}

bool m3dMateC::setMembers(const m3dMemberC& member0, const mzComStringC& name0, const m3dMemberC& member1,
                          const mzComStringC& name1) {
    if (!isValid()) return false;
    m3dAsmC assembly = getMates().getAssembly();
    // Both references are built before either is written, so a failure on the second leaves the
    // stored pair as it was.
    mzComStringC reference0 = buildMateMemberReference(assembly, member0, name0);
    if (reference0.isEmpty()) return false;
    mzComStringC reference1 = buildMateMemberReference(assembly, member1, name1);
    if (reference1.isEmpty()) return false;
    getMateMembers().setReferences(reference0, reference1);
    return true;
}

int m3dMateC::getOrientation() {
    if (!isValid()) return 0;
    m3dAsmC assembly = getMates().getAssembly();
    if (!isAssemblyNode(assembly.getTreePtr())) return 0;
    m3dMemberC member0, member1;
    // The result is not checked here. An unresolved member makes computeMemberMatrix fail just
    // below, giving 0.
    getMembers(member0, member1);
    double m0[16], m1[16];
    if (!computeMemberMatrix(member0, assembly, m0) || !computeMemberMatrix(member1, assembly, m1)) return 0;
    m3dConnPointC point0, point1;
    if (!getConnPoints(point0, point1)) return 0;
    double p0[16], p1[16], w0[16], w1[16];
    // An empty point reads as the identity: its lookup of "MAT" finds nothing.
    mObjMatrix4x4C(point0.findChild(mObjMatrix4x4C::typeKey()), 0).getMatrix4x4(p0, nullptr);
    mObjMatrix4x4C(point1.findChild(mObjMatrix4x4C::typeKey()), 0).getMatrix4x4(p1, nullptr);
    // With out = B * A, w0 is p0 applied first and then m0. This places the point's frame, given
    // in its part, into the assembly's frame, so row 2 (elements 8 to 10) is the point's Z axis
    // there.
    multMatrix4x4(m0, p0, w0);
    multMatrix4x4(m1, p1, w1);
    // This is the dot product of the two Z rows. For example, Z axes (0,0,1) and (0,0,-1) give -1
    // and so 1 (opposed); perpendicular axes give 0 and so 2, like aligned ones.
    double d = w0[8] * w1[8] + w0[9] * w1[9] + w0[10] * w1[10];
    return d < 0.0 ? 1 : 2;
}

const mzComStringC& m3dMateTransZC::typeKey() { return metaKeyOnce<"TRANSZ">(); }

double m3dMateTransZC::getValue(int* found) const { return valueOf(*this, "VALUE", found); }
double m3dMateTransZC::getFreeValue(int* found) const { return valueOf(*this, "FREEVAL", found); }
double m3dMateTransZC::getMinValue(int* found) const { return valueOf(*this, "MINVAL", found); }
double m3dMateTransZC::getMaxValue(int* found) const { return valueOf(*this, "MAXVAL", found); }

// The setters write through setTypedProperty, unlike valueOf, which only reads.
void m3dMateTransZC::setValue(double value) { setTypedProperty<metaObjDoubleC>(*this, "VALUE", value); }
void m3dMateTransZC::setFreeValue(double value) { setTypedProperty<metaObjDoubleC>(*this, "FREEVAL", value); }
void m3dMateTransZC::setMinValue(double value) { setTypedProperty<metaObjDoubleC>(*this, "MINVAL", value); }
void m3dMateTransZC::setMaxValue(double value) { setTypedProperty<metaObjDoubleC>(*this, "MAXVAL", value); }

// Only the child's presence is checked, so a "VALUE" child without a readable double still counts.
bool m3dMateTransZC::hasValue() const { return hasChild(metaKey("VALUE")); }
bool m3dMateTransZC::hasFreeValue() const { return hasChild(metaKey("FREEVAL")); }
bool m3dMateTransZC::hasMinValue() const { return hasChild(metaKey("MINVAL")); }
bool m3dMateTransZC::hasMaxValue() const { return hasChild(metaKey("MAXVAL")); }

int m3dMateTransZC::scale(double factor) {
    // A fixed value excludes the free one. When both children exist, only "VALUE" is scaled and
    // "FREEVAL" keeps its number. With factor 25.4, a VALUE of 2 becomes 50.8.
    if (hasValue())
        scaleValue(*this, "VALUE", factor);
    else
        scaleValue(*this, "FREEVAL", factor);
    scaleValue(*this, "MINVAL", factor);
    scaleValue(*this, "MAXVAL", factor);
    // The result is 1 even when none of the four children exists.
    return 1;
}

const mzComStringC& m3dMatesC::typeKey() { return metaKeyOnce<"MATES">(); }

m3dMateC m3dMatesC::getMate(int index) const { return getAt(index); }

int m3dMatesC::getMateCount() const { return metaObjListObjectCommonBaseTemplateC<m3dMateC>::getCount(); }

m3dAsmC m3dMatesC::getAssembly() const { return m3dAsmC(getTreePtr() ? getTreePtr().getParent() : metaTreePtrT(), 0); }

int m3dMatesC::scale(double factor) {
    // An empty key sends every child to the class registered for its own key. A stopped pass gives
    // 0.
    return scaleChildren(factor, mzComStringC()) ? 1 : 0;
}

int m3dMatesC::transform(const double matrix[16]) {
    // A null matrix returns 0 before any pass opens.
    if (!matrix) return 0;
    return transformChildren(matrix, mzComStringC()) ? 1 : 0;
}

m3dMateGroupListT m3dMatesC::groupByConnection() {
    m3dMateGroupListT groups;
    // This is parallel to groups: keys[g] holds one mateKeyS per mate in groups[g].
    std::vector<std::vector<mateKeyS>> keys;  // the keys of the grouped mates, group by group
    int count = getMateCount();
    for (int i = 0; i < count; ++i) {
        m3dMateC mate = getMate(i);
        mateKeyS k = keyOfMate(mate);
        bool placed = false;
        // Each mate joins the first group holding an equal key, else starts a new one. For mates
        // A, B, A2 with A2's key equal to A's, the result is [A, A2], [B]. The break ends only the
        // inner scan; the placed test stops the outer one. The work grows with the square of the
        // count.
        for (uint64_t g = 0; g < groups.size() && !placed; ++g)
            for (const mateKeyS& other : keys[g])
                if (other == k) {
                    groups[g].pushBack(mate);
                    keys[g].push_back(k);
                    placed = true;
                    break;
                }
        if (placed) continue;
        m3dMateListT group;
        group.pushBack(mate);
        groups.pushBack(group);
        keys.push_back({k});
    }
    return groups;
}

m3dMateGroupListT m3dMatesC::groupBySecondMember() {
    m3dMateGroupListT groups;
    std::vector<mzComStringC> seen;
    int count = getMateCount();
    for (int i = 0; i < count; ++i) {
        m3dMateC mate = getMate(i);
        mzComStringC path = memberPath(mate, 1);
        bool known = false;
        // The scan covers all paths seen so far, so a path is handled only on its first
        // appearance.
        for (const mzComStringC& s : seen) known = known || s == path;
        if (known) continue;
        seen.push_back(path);
        // selectBySecondMember rescans the whole list, so the group holds every mate with that
        // path, in list order. Later mates with the path are skipped above.
        groups.pushBack(selectBySecondMember(path));
    }
    return groups;
}

m3dMateListT m3dMatesC::selectByFirstMember(const mzComStringC& path) {
    m3dMateListT mates;
    int count = getMateCount();
    for (int i = 0; i < count; ++i) {
        m3dMateC mate = getMate(i);
        // The comparison is exact, so an empty path selects the mates whose first path is empty,
        // including those without resolvable references.
        if (memberPath(mate, 0) == path) mates.pushBack(mate);
    }
    return mates;
}

m3dMateListT m3dMatesC::selectBySecondMember(const mzComStringC& path) {
    m3dMateListT mates;
    int count = getMateCount();
    for (int i = 0; i < count; ++i) {
        m3dMateC mate = getMate(i);
        if (memberPath(mate, 1) == path) mates.pushBack(mate);
    }
    return mates;
}
